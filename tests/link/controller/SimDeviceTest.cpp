/*
 * Tests the link controller against one simulated device at a fixed address: connecting downloads
 * its flash pages and information, discovery lists it, a password logs in from the argument or the
 * dialog, a device on its backup set gives backup pages, injected faults end the download in a set
 * state and login mode, and later losses end the connection. The fixture builds each device from a
 * config, overriding its address. Tests that change `timings` must pass them to `SetTimings`
 * before `StartDevice` and `Connect`. `TcpCodes` reads back, from the device's log, the order of
 * requests it received.
 */
#include "ControllerFixture.h"

#include "controller/frmLogin.h"
#include "sim/Device.h"
#include "sim/Simulator.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>


namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::sim::Fault;
using vl::sim::FaultRule;

// Reads one flash page of the device at `address`; if the read gives nothing, the page stays all
// zeros, so a failed read shows up as a mismatch rather than a crash.
ImagePage FlashPage(const vl::sim::Device& device, quint32 address)
{
    ImagePage page{};
    const auto bytes = device.GetFlash().Read(address, proto::kFlashPageSize);
    if (bytes)
        std::copy(bytes->begin(), bytes->end(), page.begin());
    return page;
}

// The controller against the simulated device at 10.77.0.21 (the fake device keeps .11).
class SimDeviceTest : public ControllerTest {
protected:
    // Forces the fixed address and derives the identity from it; the 50 ms reboot keeps tests that
    // restart the device short.
    void StartDevice(vl::sim::DeviceConfig config)
    {
        config.address = QHostAddress(QStringLiteral("10.77.0.21"));
        config.FillIdentityFromAddress();
        config.rebootMs = 50;
        sim = std::make_unique<vl::sim::Device>(config);
        QString error;
        ASSERT_TRUE(sim->PowerOn(&error)) << error.toStdString();
    }

    // An empty password lets the controller fall back to its login dialog, which the login test
    // answers.
    bool Connect(const QString& password = {}) { return ConnectAndWait(password, QStringLiteral("10.77.0.21")); }

    QList<int> TcpCodes() const
    {
        const QVector<int> codes = sim->Log().TcpCodes();
        return QList<int>(codes.begin(), codes.end());
    }

    std::unique_ptr<vl::sim::Device> sim;
};

// Expects the exact state sequence and that the requests sent match `DownloadSequence()` in order.
TEST_F(SimDeviceTest, ConnectDownloadsTheDevicesFlashAndInformation)
{
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
    config.vlName = "Dock 3";
    StartDevice(config);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlInitializing, vlConnected}));
    EXPECT_EQ(controller->Get_LogInMode(), Read_Write);
    EXPECT_EQ(TcpCodes(), DownloadSequence());

    for (quint32 p : {0u, 1u, 2u, 3u}) {
        EXPECT_EQ(bytPar1Image[p], FlashPage(*sim, proto::kPar1Base + p * 256)) << "PAR1 page " << p;
        EXPECT_EQ(bytPar2Image[p], FlashPage(*sim, proto::kPar1Base + p * 256)) << "PAR2 image, page " << p;
    }
    // Only these boot pages are compared.
    for (quint32 p : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 16u, 17u, 18u})
        EXPECT_EQ(bytBootImage[p], FlashPage(*sim, proto::kBootBase + p * 256)) << "BOOT page " << p;

    const auto info = controller->GeneralInformation();
    EXPECT_EQ(info->strFirmware_Version(), config.firmwareVersion);
    EXPECT_EQ(info->strFirmware_Date(), config.firmwareDate);
    EXPECT_EQ(info->strFirmware_Time(), config.firmwareTime);
    EXPECT_EQ(info->strWhich_Par(), "real");
    EXPECT_EQ(info->lngEncryption_Capability(), config.wepKeySize);
    EXPECT_EQ(info->lngChannelList(), config.channelList);
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "Dock 3");
    EXPECT_EQ(controller->Boot_Block()->strMac_Address(), sim->Record().macAddress);
}

// Discovery goes through a `Simulator` rather than a lone device; one scan must find exactly this
// device, matched by IP and MAC.
TEST_F(SimDeviceTest, VLTableListsTheDeviceThroughTheControllersDiscovery)
{
    // The simulator answers discovery for its devices.
    vl::sim::Simulator simulator;
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
    config.address = QHostAddress(QStringLiteral("10.77.0.21"));
    config.FillIdentityFromAddress();
    const vl::sim::Device& device21 = simulator.AddDevice(config);
    QString error;
    ASSERT_TRUE(simulator.Start(&error)) << error.toStdString();
    CreateController();
    QVector<VL_Block> blocks;
    qint32 timeBetweenScans = 300;
    qint32 numberOfScans = 1;
    ASSERT_EQ(controller->Get_VLTable(blocks, timeBetweenScans, numberOfScans), 1);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].IP, "10.77.0.21");
    EXPECT_EQ(blocks[0].MAC, device21.Record().macAddress);
}

// Three connects on one controller: the right password gives Read_Write, a wrong one fails with
// Failed_Login, and an empty one opens the dialog.
TEST_F(SimDeviceTest, ProtectedDeviceLogsInWithThePasswordOrTheDialog)
{
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
    config.passwordStatus = 1;
    config.password = "rw-pass";
    config.masterPassword = "master-pass";
    StartDevice(config);

    ASSERT_TRUE(Connect("rw-pass"));
    EXPECT_EQ(states.back(), vlConnected);
    EXPECT_EQ(controller->Get_LogInMode(), Read_Write);

    ASSERT_TRUE(Connect("wrong"));
    EXPECT_EQ(states.back(), vlConnectionAttemptFailed);
    EXPECT_EQ(controller->Get_LogInMode(), Failed_Login);

    // With interval 0 the timer fires on every pass of the event loop until a modal `frmLogin` is
    // active; it stops before typing, so the dialog is answered once, with the master password,
    // giving Master mode.
    QTimer typer;
    QObject::connect(&typer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<vl::link::frmLogin*>(QApplication::activeModalWidget())) {
            typer.stop();
            dialog->txtPassword->setText("master-pass");
            dialog->cmdOK->click();
        }
    });
    typer.start(0);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(states.back(), vlConnected);
    EXPECT_EQ(controller->Get_LogInMode(), Master);
}

TEST_F(SimDeviceTest, DeviceRunningFromItsBackupGivesItsBackupPages)
{
    StartDevice(vl::sim::DeviceConfig::ForIndex(0));
    // Erasing PAR1 and rebooting makes the device run from its backup; the wait covers the reboot
    // time before connecting.
    ASSERT_TRUE(sim->GetFlash().Erase(proto::Area_Par1));
    sim->Reboot();
    ASSERT_TRUE(WaitUntil([this] { return sim->IsOn(); }));
    ASSERT_TRUE(sim->Record().runsFromBackup);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(states.back(), vlConnected);
    EXPECT_EQ(controller->GeneralInformation()->strWhich_Par(), "backup");
    for (quint32 p : {0u, 1u, 2u, 3u}) {
        EXPECT_EQ(bytPar1Image[p], FlashPage(*sim, proto::kPar1Base + p * 256)) << "PAR1 page " << p;
        EXPECT_EQ(bytPar2Image[p], FlashPage(*sim, proto::kPar2Base + p * 256)) << "PAR2 page " << p;
    }
    // Shows the two sets really differ, so the page checks above cannot pass by both images
    // holding the same bytes.
    EXPECT_NE(bytPar2Image[0], bytPar1Image[0]);
}

// One fault run: the rule is injected before connecting, `end` is the last state raised and `mode`
// the login mode afterwards.
struct SimFaultCase {
    const char* name;
    FaultRule rule;
    ConnectionState end;
    LoginMode mode;
};

void PrintTo(const SimFaultCase& c, std::ostream* os) { *os << c.name; }

// Unused command, value or key stay empty, so a rule carries only what its fault needs.
FaultRule Rule(Fault fault, std::optional<int> command, std::optional<int> value = {}, QString key = {})
{
    FaultRule rule;
    rule.fault = fault;
    rule.command = command;
    rule.value = value;
    rule.key = std::move(key);
    return rule;
}

const SimFaultCase kSimFaults[] = {
    {"SlowDownload", Rule(Fault::SlowDownload, {}, 40), vlConnected, Login_Timeout},
    {"TimeMissing", Rule(Fault::DropKey, proto::Cmd_GeneralInformation, {}, "time"), vlConnectionAttemptFailed, No_Login},
    {"NumberTwice", Rule(Fault::DuplicateKey, proto::Cmd_GeneralInformation, {}, "number"), vlConnectionAttemptFailed, No_Login},
    {"BootStatusKeyCase", Rule(Fault::KeyCase, proto::Cmd_BootStatus, {}, "boot_stat"), vlConnectionAttemptFailed, No_Login},
    {"CountryCodeMissing", Rule(Fault::DropKey, proto::Cmd_RadioCard, {}, "country_code"), vlConnected, Read_Write},
    {"PageReadShort", Rule(Fault::ShortPayload, proto::Cmd_ReadPage, 200), vlConnectionAttemptFailed, No_Login},
    {"PageReadSplit", Rule(Fault::SplitReply, proto::Cmd_ReadPage), vlConnected, Read_Write},
    {"TextReplySplit", Rule(Fault::SplitReply, proto::Cmd_GeneralInformation), vlConnected, Read_Write},
    {"WrongIdOnWhichPar", Rule(Fault::WrongId, proto::Cmd_ActiveParameterSet), vlConnectionAttemptFailed, No_Login},
    {"BadSignature", Rule(Fault::BadSignature, proto::Cmd_BootStatus), vlConnectionAttemptFailed, No_Login},
    {"NoRadioCardReply", Rule(Fault::NoReply, proto::Cmd_RadioCard), vlConnected, Read_Write},
    {"ClosedDuringDownload", Rule(Fault::CloseAfter, {}, 3), vlConnectionAttemptFailed, No_Login},
};

class SimFaultTest : public SimDeviceTest, public ::testing::WithParamInterface<SimFaultCase> {};

// The 300 ms request wait bounds each unanswered request, so cases such as NoRadioCardReply finish
// quickly; the timings must be set before the device starts.
TEST_P(SimFaultTest, DownloadEndsAsItMust)
{
    timings.requestWait = 300;
    timings.slowDownload = 400;
    vl::link::SetTimings(timings);
    StartDevice(vl::sim::DeviceConfig::ForIndex(0));
    sim->SetFault(GetParam().rule);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(states.back(), GetParam().end);
    EXPECT_EQ(controller->Get_LogInMode(), GetParam().mode);
    const bool connected = GetParam().end == vlConnected;
    // The VL name is empty exactly when the download did not end connected, e.g. TimeMissing
    // leaves it empty while CountryCodeMissing fills it.
    EXPECT_EQ(controller->Parameter_1()->strVL_Name().isEmpty(), !connected);
}

INSTANTIATE_TEST_SUITE_P(Faults, SimFaultTest, ::testing::ValuesIn(kSimFaults),
                         [](const auto& p) { return std::string(p.param.name); });

// Short keep-alive timings make a loss show within a few hundred milliseconds.
TEST_F(SimDeviceTest, LossesAfterTheConnectionEndIt)
{
    timings.tcpWhileConnected = 40;
    timings.keepAliveSilence = 80;
    timings.keepAlivePingWait = 200;
    vl::link::SetTimings(timings);
    StartDevice(vl::sim::DeviceConfig::ForIndex(0));

    // The device answers a ping only after the keep-alive's wait: the keep-alive ends the
    // connection.
    ASSERT_TRUE(Connect());
    ASSERT_EQ(states.back(), vlConnected);
    const QString vlName = controller->Parameter_1()->strVL_Name();
    ASSERT_FALSE(vlName.isEmpty());
    // Delayed 3 × 200 = 600 ms, past the 200 ms ping wait; `times = 1` lets the rule act on one
    // ping only.
    FaultRule latePing = Rule(Fault::Delay, proto::Cmd_Ping, 3 * timings.keepAlivePingWait);
    latePing.times = 1;
    sim->SetFault(latePing);
    ASSERT_TRUE(WaitUntil([this] { return states.back() == vlNotConnected; }));
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "");
    // The rule list empties only once the rule was used, proving the ping was sent and that the
    // delay ended the connection.
    EXPECT_TRUE(sim->Faults().Rules().isEmpty()) << "the late ping did not end it";

    // The device goes away: the socket closes and the connection ends at once. The connection
    // made before it downloads as usual: the late answer is taken by none of its requests.
    ASSERT_TRUE(Connect());
    // The second connection must download normally, giving back the same name despite the earlier
    // late answer.
    ASSERT_EQ(states.back(), vlConnected);
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), vlName);
    // Powering off closes the socket, so the end comes without waiting for the keep-alive.
    sim->PowerOff();
    ASSERT_TRUE(WaitUntil([this] { return states.back() == vlNotConnected; }));
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "");
    // Both the parameters and the general information are cleared when the connection ends.
    EXPECT_EQ(controller->GeneralInformation()->strFirmware_Version(), "");
}

}  // namespace
}  // namespace vl::test
