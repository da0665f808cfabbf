/*
 * Starts a simulator with three devices, runs one discovery run against them and checks that each
 * device is listed exactly once with the fields it was configured with. The configs are kept in a
 * list so the results can be compared with them afterwards.
 */
#include "controller/Discovery.h"

#include "sim/Simulator.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vl::VL_Block;
using vl::link::Discovery;
using vl::sim::DeviceConfig;

TEST(DiscoveryWithSimulatedDevices, ThreeDevicesAreFoundOnceEachWithTheirFields)
{
    vl::sim::Simulator sim;
    // Every row differs from the others in each field, so a value taken from the wrong device's
    // reply fails the comparison.
    const struct {
        const char* name;
        const char* network;
        qint32 type;
        qint32 passwordStatus;
        const char* firmware;
    } devices[] = {
        {"Lobby", "Office", 3, 0, "3.15"},
        {"Yard", "Plant-B", 4, 1, "3.20"},
        {"Caf\xE9", "Bridge", 6, 2, "2.80"},
    };
    QList<DeviceConfig> configs;
    for (int i = 0; i < 3; ++i) {
        DeviceConfig config = DeviceConfig::ForIndex(i);
        // The \xE9 byte is read as Latin-1, giving a non-ASCII name that has to come back one
        // character per byte.
        config.vlName = QString::fromLatin1(devices[i].name);
        config.networkName = QString::fromLatin1(devices[i].network);
        config.networkType = devices[i].type;
        config.passwordStatus = devices[i].passwordStatus;
        config.firmwareVersion = QString::fromLatin1(devices[i].firmware);
        configs << config;
        sim.AddDevice(config);
    }
    QString error;
    ASSERT_TRUE(sim.Start(&error)) << error.toStdString();

    Discovery discovery;
    ASSERT_TRUE(discovery.Bind());
    QVector<VL_Block> blocks;
    // Three requests of 300 ms each: a count of exactly three shows that a device answering every
    // request is still listed once.
    ASSERT_EQ(discovery.FillVLTable(blocks, 300, 3), 3);

    // Sorting by numeric IPv4 address pairs each block with the config at the same index, as long
    // as ForIndex gives addresses that rise with the index.
    std::sort(blocks.begin(), blocks.end(), [](const VL_Block& a, const VL_Block& b) {
        return QHostAddress(a.IP).toIPv4Address() < QHostAddress(b.IP).toIPv4Address();
    });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DeviceConfig& config = configs[i];
        const VL_Block& block = blocks[i];
        EXPECT_EQ(block.IP, config.address.toString());
        EXPECT_EQ(block.MAC, config.macAddress);
        EXPECT_EQ(block.VL_Name, config.vlName);
        EXPECT_EQ(block.Network_Name, config.networkName);
        EXPECT_EQ(block.Network_Type, config.networkType);
        EXPECT_EQ(block.Password_status, config.passwordStatus);
        EXPECT_EQ(block.Direction, "Local");
        EXPECT_EQ(block.Logged_In, 0);
        EXPECT_EQ(block.Firmware, config.firmwareVersion);
        EXPECT_EQ(block.Serial_Number, config.serialNumber);
        EXPECT_EQ(block.Which_Par, "real");
    }
}

}  // namespace
