/*
 * Tests SimulatorOptions::Parse on command lines split at spaces, as the program's arguments would
 * be. It covers the device count and per-device lists, address and MAC numbering, link direction,
 * faults aimed at one device or at none in particular, --write-image, the lines it refuses with an
 * error text, and that HelpText names every switch and fault. Parse returns nullopt on refusal and
 * writes the reason through its error pointer.
 */
#include "sim/SimulatorOptions.h"

#include <gtest/gtest.h>

namespace {

using vl::sim::Fault;
using vl::sim::SimulatorOptions;

std::optional<SimulatorOptions> Parse(const QString& line, QString* error = nullptr)
{
    // When the caller passes no error pointer, a local string takes the message, so Parse always
    // gets somewhere to write.
    QString ignored;
    return SimulatorOptions::Parse(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), error ? error : &ignored);
}

TEST(SimulatorOptions, DevicesGetConsecutiveAddressesAndPerDeviceLists)
{
    // A comma list such as --name A,B,C gives one value per device, while a single value such as
    // --password-status 1 reaches every device. Both "--switch value" and "--switch=value" are
    // accepted.
    const auto options = Parse(QStringLiteral("--devices 3 --name A,B,C --password-status 1 --firmware=2.25 --reboot-ms 50"));
    ASSERT_TRUE(options);
    ASSERT_EQ(options->devices.size(), 3);
    EXPECT_EQ(options->devices[2].address.toString(), QStringLiteral("10.77.0.13"));
    EXPECT_EQ(options->devices[1].vlName, QStringLiteral("B"));
    EXPECT_EQ(options->devices[2].passwordStatus, 1);
    EXPECT_EQ(options->devices[0].firmwareVersion, QStringLiteral("2.25"));
    EXPECT_EQ(options->devices[0].rebootMs, 50);
    EXPECT_NE(options->devices[0].macAddress, options->devices[1].macAddress);

    // A large installation runs on past the third octet.
    const auto large = Parse(QStringLiteral("--devices 1000"));
    ASSERT_TRUE(large);
    ASSERT_EQ(large->devices.size(), 1000);
    // Index 999 gets 11 + 999 = 1010 = 3 * 256 + 242, so its address is 10.77.3.242. Its MAC ends
    // with those two octets in hex, 03:F2.
    EXPECT_EQ(large->devices.back().address.toString(), QStringLiteral("10.77.3.242"));
    EXPECT_EQ(large->devices.back().macAddress, QStringLiteral("02:56:58:4D:03:F2"));
}

TEST(SimulatorOptions, DirectionIsLocalUnlessTold)
{
    const auto options = Parse(QStringLiteral("--devices 3 --direction local,wireless,local"));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->devices[0].direction, QStringLiteral("local"));
    EXPECT_EQ(options->devices[1].direction, QStringLiteral("wireless"));
    // Without --direction every device is local, and a single value applies to all devices.
    EXPECT_EQ(Parse(QStringLiteral("--devices 2"))->devices[1].direction, QStringLiteral("local"));
    EXPECT_EQ(Parse(QStringLiteral("--devices 2 --direction=wireless"))->devices[1].direction, QStringLiteral("wireless"));
}

TEST(SimulatorOptions, ExplicitAddressesAndFaultsAimedAtOneDevice)
{
    // "N@" is one-based: 2@ is stored as device 1 and 1@ as device 0. A fault without "N@" is
    // stored as device -1. The fields after the colon set the command, the number of times and the
    // value.
    const auto options = Parse(QStringLiteral(
        "--address 10.77.0.40,10.77.0.41 --fault 2@nak:cmd=44,times=2 --fault logged-in --fault 1@trailer:cmd=36,value=2"));
    ASSERT_TRUE(options);
    ASSERT_EQ(options->devices.size(), 2);
    EXPECT_EQ(options->devices[1].address.toString(), QStringLiteral("10.77.0.41"));
    ASSERT_EQ(options->faults.size(), 3);
    EXPECT_EQ(options->faults[0].device, 1);
    EXPECT_EQ(options->faults[0].rule.fault, Fault::Nak);
    EXPECT_EQ(options->faults[0].rule.command, 44);
    EXPECT_EQ(options->faults[0].rule.times, 2);
    EXPECT_EQ(options->faults[1].device, -1);
    EXPECT_EQ(options->faults[2].device, 0);
    EXPECT_EQ(options->faults[2].rule.fault, Fault::Trailer);
    EXPECT_EQ(options->faults[2].rule.command, 36);
    EXPECT_EQ(options->faults[2].rule.value, 2);
}

TEST(SimulatorOptions, WriteImageTakesItsFileAndTheFirstDeviceIsMadeAsUsual)
{
    // --write-image takes the next argument as its path, and the other switches still build
    // devices as usual.
    const auto options = Parse(QStringLiteral("--write-image /tmp/images/VL_316A.mem --name North,South --devices 2"));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->writeImage, QStringLiteral("/tmp/images/VL_316A.mem"));
    ASSERT_EQ(options->devices.size(), 2);
    EXPECT_EQ(options->devices[0].vlName, QStringLiteral("North"));
    EXPECT_TRUE(Parse(QStringLiteral("--devices 1"))->writeImage.isEmpty());
}

TEST(SimulatorOptions, RefusesWhatItCannotRun)
{
    // Among the refusals: 1025 devices (while 1000 passes), an address count or name count that
    // does not match --devices, a fault aimed at device 3 when there is one device, trailer values
    // 5 and -1, a negative reboot time, "Wireless" in the wrong case, --write-image without a
    // path, and an unknown switch or stray word.
    for (const char* line : {"--devices 0", "--devices 1025", "--devices 2 --address 10.77.0.11", "--devices 2 --name A,B,C",
                             "--address 0.0.0.0", "--fault 3@nak", "--fault bogus", "--fault nak:cmd=x",
                             "--fault trailer:value=5", "--fault trailer:value=-1",
                             "--reboot-ms -1", "--direction Wireless", "--direction radio", "--write-image=", "--write-image",
                             "--what", "stray"}) {
        QString error;
        EXPECT_FALSE(Parse(QString::fromLatin1(line), &error)) << line;
        EXPECT_FALSE(error.isEmpty()) << line;
    }
}

TEST(SimulatorOptions, HelpNamesEverySwitchAndFault)
{
    const QString help = SimulatorOptions::HelpText();
    for (const char* word : {"--devices", "--address", "--name", "--password-status", "--password", "--firmware",
                             "--image", "--reboot-ms", "--direction", "--fault", "--write-image", "reboot DEV", "log DEV"})
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
    // Every fault name that FaultNames lists must also appear in the help text.
    for (const QString& fault : vl::sim::FaultNames())
        EXPECT_TRUE(help.contains(fault)) << fault.toStdString();
}

}  // namespace
