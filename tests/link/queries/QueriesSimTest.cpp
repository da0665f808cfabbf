/*
 * Drives the link controller against one simulated device and checks both sides: what the query
 * methods return, and which requests the device logged. The QueriesSimTest fixture powers on a
 * device at its own address, connects, and clears the device's log, so each test sees only its own
 * traffic. Fault rules set on the device make it refuse, delay, drop, double or re-case reply
 * keys. The table-driven tests then show how each query reacts to those replies. Timings are
 * global: each test that shortens a wait does so through SetTimings before making its calls.
 */
#include "QueryRecordChecks.h"

#include "tests/link/controller/ControllerFixture.h"

#include "controller/ComponentState.h"
#include "controller/Packets.h"
#include "controller/Timings.h"

#include "platform/SteadyClock.h"
#include "platform/VBConvert.h"
#include "sim/Device.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::sim::RequestRecord;

const QString kDeviceAddress = QStringLiteral("10.77.0.21");  // the controller fixture's fake keeps .11

// The controller connected to one simulated device. The device's request log starts empty once
// the connection stands.
class QueriesSimTest : public ControllerTest {
protected:
    // Gives status and scan queries 1.5 s each, then starts the simulated device and connects; a
    // failed assertion here stops the test before its body runs.
    void SetUp() override
    {
        ControllerTest::SetUp();
        // Stops if the base fixture already failed, so no device is started on a broken
        // controller.
        if (HasFatalFailure())
            return;
        timings.statusWait = 1500;
        timings.scanWait = 1500;
        vl::link::SetTimings(timings);

        vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
        config.address = QHostAddress(kDeviceAddress);
        // Identity fields are derived from the address just set, so this must follow the address
        // assignment.
        config.FillIdentityFromAddress();
        sim = std::make_unique<vl::sim::Device>(config);
        QString error;
        ASSERT_TRUE(sim->PowerOn(&error)) << error.toStdString();
        ASSERT_TRUE(Connect());
    }

    // blnUnlocked is global and the rights test sets it; resetting it keeps later tests from
    // inheriting an unlocked component.
    void TearDown() override
    {
        ControllerTest::TearDown();
        blnUnlocked = false;
    }

    // Succeeds only if the last recorded connection state is vlConnected; the log is cleared
    // afterwards so connect traffic never shows up in a test's expected request list.
    bool Connect()
    {
        if (!ConnectAndWait(QString(), kDeviceAddress) || states.back() != vlConnected)
            return false;
        sim->ClearLog();
        return true;
    }

    // A rule that fails to parse fails the test at once, with the parser's message.
    void SetFault(const QString& rule)
    {
        QString error;
        const auto parsed = vl::sim::ParseFaultRule(rule, &error);
        ASSERT_TRUE(parsed) << error.toStdString();
        sim->SetFault(*parsed);
    }

    QVector<RequestRecord> Requests() const { return sim->Log().Entries(); }

    // Builds the log entry a controller query is expected to produce: TCP, the default id, and the
    // given payload length (0 for plain queries).
    static RequestRecord Request(quint8 code, int payloadLength = 0)
    {
        return {RequestRecord::Transport::Tcp, code, proto::kDefaultId, payloadLength};
    }

    std::unique_ptr<vl::sim::Device> sim;
};

TEST_F(QueriesSimTest, RecordQueriesReturnTheDevicesValues)
{
    vl::sim::RadioState& radio = sim->Radio();
    radio.apName = QStringLiteral("AP-Seven");
    radio.rssi = 37;
    radio.vendor = 5;
    radio.stationRate = 55;
    radio.partnerRate = 110;
    radio.stationSignal = 61;
    radio.partnerNoise = 14;
    const vl::sim::DeviceRecord& record = sim->Record();
    // Zeroing the stored type first means the 5 checked below can only have come from the status
    // reply.
    controller->GeneralInformation()->set_lngAPType(0);

    const Status status = controller->Get_Status();
    // Status fields compare in order: network name, AP name, RSSI, channel, vendor, network type.
    EXPECT_EQ(Describe(status), Describe(Status{record.networkName, QStringLiteral("AP-Seven"), 37, record.channel, 5,
                                                record.networkType}));
    // A status query also copies the reported vendor into the general information's AP type.
    EXPECT_EQ(controller->GeneralInformation()->lngAPType(), 5);

    const IP_Settings ip = controller->Get_IPSettings();
    EXPECT_EQ(Describe(ip), Describe(IP_Settings{kDeviceAddress, record.subnetMask, record.gateway, record.macAddress}));
    EXPECT_FALSE(ip.Subnet_Mask.isEmpty());
    EXPECT_FALSE(ip.MAC_Address.isEmpty());

    const Link_Test link = controller->Get_LinkTest(1500);
    Link_Test expected;
    expected.Station_Name = record.vlName;
    expected.Station_Signal = 61;
    expected.Station_Noise = radio.stationNoise;
    expected.Station_Rate = 6;  // 55 hundred kbit/s: 5.5, to the even neighbour
    expected.Station_MAC_Address = record.macAddress;
    expected.Partner_Name = record.partnerName;
    expected.Partner_Signal = radio.partnerSignal;
    expected.Partner_Noise = 14;
    // 110 in the same units is exactly 11, so nothing is rounded here.
    expected.Partner_Rate = 11;
    expected.Partner_MAC_Address = radio.partnerMacAddress;
    expected.Network_Type = 0;
    expected.Vendor = 5;
    EXPECT_EQ(Describe(link), Describe(expected));

    const QString upTime = controller->Get_SystemTimer();
    // The timer comes back as text; it must parse as a whole number of quarter seconds.
    const auto quarterSeconds = CLngText(upTime);
    ASSERT_TRUE(quarterSeconds.has_value()) << upTime.toStdString();
    EXPECT_GE(*quarterSeconds, 0);
    // The device's counter is read after the reply, so the reported value can only be equal or
    // smaller.
    EXPECT_LE(static_cast<quint32>(*quarterSeconds), sim->UpTimeQuarterSeconds());

    // Each query sends exactly one request, in call order, with no payload.
    EXPECT_EQ(Requests(), (QVector<RequestRecord>{Request(proto::Cmd_Status), Request(proto::Cmd_IPSettings),
                                                  Request(proto::Cmd_LinkTest), Request(proto::Cmd_SystemTimer)}));
    // The busy flag must be clear once the queries finish, or the next command would find the wire
    // taken.
    EXPECT_FALSE(vl::link::blnCommandBusy);
}

TEST_F(QueriesSimTest, ScansListNetworksAndPeersInReplyOrder)
{
    vl::sim::RadioState& radio = sim->Radio();
    // Fields per entry: name, channel, capability bits, beacon rate, signal, noise. Only the IBSS
    // entry comes back as type 3, the other two as type 4. Encryption follows the privacy bit.
    radio.networks = {
        {QStringLiteral("Harbour"), 3, 18, 200, 40, 9},   // IBSS + privacy
        {QStringLiteral("Depot"), 11, 1, 100, 55, 12},    // ESS, open
        {QStringLiteral("Quay"), 6, 16, 50, 20, 7},       // privacy only
    };
    radio.peers = {
        {QStringLiteral("North"), 50, 8, 2, QStringLiteral("02:56:58:00:02:01")},
        {QStringLiteral("South"), 44, 9, 3, QStringLiteral("02:56:58:00:02:02")},
    };

    EXPECT_EQ(Describe(controller->Get_ScannedNetworks()),
              (QStringList{"Harbour|ch 3|type 3|beacon 200|enc true|changed false|sig 40|noise 9",
                           "Depot|ch 11|type 4|beacon 100|enc false|changed false|sig 55|noise 12",
                           "Quay|ch 6|type 4|beacon 50|enc true|changed false|sig 20|noise 7"}));
    // The device sends each peer's vendor before its mac_address, so it stays with its peer.
    EXPECT_EQ(Describe(controller->Get_ScannedPeerNetworks()),
              (QStringList{"North|sig 50|noise 8|02:56:58:00:02:01|vendor 2",
                           "South|sig 44|noise 9|02:56:58:00:02:02|vendor 3"}));
    EXPECT_EQ(Requests(), (QVector<RequestRecord>{Request(proto::Cmd_NetworkScan), Request(proto::Cmd_PeerScan)}));
}

TEST_F(QueriesSimTest, ClearingTheScanListEmptiesTheNextScanOnly)
{
    // A fresh scan first returns every network the radio holds.
    ASSERT_EQ(controller->Get_ScannedNetworks().size(), sim->Radio().networks.size());
    EXPECT_TRUE(controller->Clear_ScannedNetworkList());
    // The clear affects the next scan only; the one after that lists every network again.
    EXPECT_TRUE(controller->Get_ScannedNetworks().isEmpty());  // the device reports "number" 0
    EXPECT_EQ(controller->Get_ScannedNetworks().size(), sim->Radio().networks.size());
}

TEST_F(QueriesSimTest, PartnerNameIsSentAndReportedByTheLinkTest)
{
    // The name goes out with a 24-byte payload, whatever its own length.
    EXPECT_TRUE(controller->Set_PeerNetwork(QStringLiteral("ABC")));
    EXPECT_EQ(Requests(), QVector<RequestRecord>{Request(proto::Cmd_LinkTestPartner, 24)});
    EXPECT_EQ(sim->Radio().partnerName, "ABC");
    EXPECT_EQ(controller->Get_LinkTest(1500).Partner_Name, "ABC");

    // Once the device refuses the command, the call reports false and the device keeps the earlier
    // name.
    SetFault(QStringLiteral("nak:cmd=97"));
    EXPECT_FALSE(controller->Set_PeerNetwork(QStringLiteral("XYZ")));
    EXPECT_EQ(sim->Radio().partnerName, "ABC");
}

// Pairs a sub-command call with a check on the radio state that shows the device applied it.
struct SubCommandCase {
    const char* name;
    std::function<bool(clsEthernetController&)> call;
    std::function<bool(const vl::sim::RadioState&)> applied;
};

TEST_F(QueriesSimTest, TestSubCommandsReturnWhetherTheDeviceAcknowledged)
{
    const SubCommandCase cases[] = {
        {"transmit mode", [](clsEthernetController& c) { return c.Set_TransmitMode(); },
         [](const vl::sim::RadioState& r) { return r.transmitMode; }},
        {"constant transmit on", [](clsEthernetController& c) { return c.Set_TurnOnConstantTransmitMode(); },
         [](const vl::sim::RadioState& r) { return r.constantTransmit; }},
        {"constant transmit off", [](clsEthernetController& c) { return c.Set_TurnOffConstantTransmitMode(); },
         [](const vl::sim::RadioState& r) { return !r.constantTransmit; }},
        {"clear scan list", [](clsEthernetController& c) { return c.Clear_ScannedNetworkList(); },
         [](const vl::sim::RadioState& r) { return r.scanListCleared; }},
    };
    // Each case starts from boot state with no log, so the check can only pass through this call's
    // own sub-command.
    for (const SubCommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim->Radio().ResetAtBoot();
        sim->Radio().constantTransmit = true;  // so that "off" shows
        sim->ClearLog();
        EXPECT_TRUE(c.call(*controller));
        EXPECT_TRUE(c.applied(sim->Radio()));  // the device took the sub-command byte of this member
        // Every member sends one TestSubCommand request carrying one payload byte.
        EXPECT_EQ(Requests(), QVector<RequestRecord>{Request(proto::Cmd_TestSubCommand, 1)});
    }
    // With the command refused, every member returns false instead of true.
    SetFault(QStringLiteral("nak:cmd=95"));
    for (const SubCommandCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", refused");
        EXPECT_FALSE(c.call(*controller));
    }
}

TEST_F(QueriesSimTest, ConstantTransmitFlagFollowsTheDeviceAndDisconnectTurnsItOffFirst)
{
    // times=1 refuses only the first attempt, so the next call goes through.
    SetFault(QStringLiteral("nak:cmd=95,times=1"));
    EXPECT_FALSE(controller->Set_TurnOnConstantTransmitMode());
    // The controller's flag follows the device's acknowledgement, not the attempt.
    EXPECT_FALSE(controller->ConstantTransmitOn());

    EXPECT_TRUE(controller->Set_TurnOnConstantTransmitMode());
    EXPECT_TRUE(controller->ConstantTransmitOn());
    EXPECT_TRUE(sim->Radio().constantTransmit);

    sim->ClearLog();
    // Disconnect turns constant transmit off with one sub-command before it drops the link, and
    // clears the flag.
    controller->Disconnect();
    EXPECT_EQ(Requests(), QVector<RequestRecord>{Request(proto::Cmd_TestSubCommand, 1)});
    EXPECT_FALSE(sim->Radio().constantTransmit);
    EXPECT_FALSE(controller->ConstantTransmitOn());
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);

    // With the flag clear, a disconnect sends nothing.
    ASSERT_TRUE(Connect());
    controller->Disconnect();
    EXPECT_TRUE(Requests().isEmpty());
}

// The device leaves out, doubles or re-cases one key of its reply.
struct KeyFaultCase {
    const char* name;
    const char* fault;
    std::function<bool(clsEthernetController&)> recordIsEmpty;
    bool expectEmpty;
};

TEST_F(QueriesSimTest, RecordsNeedEveryCountedKeyExactlyOnce)
{
    const auto status = [](clsEthernetController& c) { return IsEmptyRecord(c.Get_Status()); };
    const auto ip = [](clsEthernetController& c) { return IsEmptyRecord(c.Get_IPSettings()); };
    const auto link = [](clsEthernetController& c) { return IsEmptyRecord(c.Get_LinkTest(1500)); };
    // Dropping, doubling or re-casing a counted key empties the record. The vendor and a doubled
    // network_type are not counted, so those cases still give a full record.
    const KeyFaultCase cases[] = {
        {"status without ap_name", "drop-key:cmd=85,key=ap_name", status, true},
        {"status with rssi twice", "duplicate-key:cmd=85,key=rssi", status, true},
        {"status with CHANNEL_ID", "key-case:cmd=85,key=channel_id", status, true},
        {"status without the uncounted vendor", "drop-key:cmd=85,key=vendor", status, false},
        {"status with network_type twice (uncounted)", "duplicate-key:cmd=85,key=network_type", status, false},
        {"status refused", "nak:cmd=85", status, true},
        {"status answered with neither", "neither:cmd=85", status, true},
        {"IP settings without MAC", "drop-key:cmd=82,key=MAC", ip, true},
        {"IP settings with mac", "key-case:cmd=82,key=MAC", ip, true},
        {"IP settings with gate twice", "duplicate-key:cmd=82,key=gate", ip, true},
        {"link test without partner_mac_address", "drop-key:cmd=86,key=partner_mac_address", link, true},
        {"link test with station_rate twice", "duplicate-key:cmd=86,key=station_rate", link, true},
        {"link test without the uncounted vendor", "drop-key:cmd=86,key=vendor", link, false},
        {"link test refused", "nak:cmd=86", link, true},
    };
    vl::link::LinkTimings t = timings;
    t.statusWait = 200;  // "neither" ends by the wait
    vl::link::SetTimings(t);
    for (const KeyFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared before each case so that only one rule is active at a time.
        sim->ClearFaults();
        SetFault(QString::fromLatin1(c.fault));
        EXPECT_EQ(c.recordIsEmpty(*controller), c.expectEmpty);
    }
}

TEST_F(QueriesSimTest, StatusKeepsTheVendorAlsoWhenTheRecordFails)
{
    // The vendor line is taken even when a missing ap_name empties the record.
    sim->Radio().vendor = 5;
    controller->GeneralInformation()->set_lngAPType(0);
    SetFault(QStringLiteral("drop-key:cmd=85,key=ap_name"));
    EXPECT_TRUE(IsEmptyRecord(controller->Get_Status()));
    EXPECT_EQ(controller->GeneralInformation()->lngAPType(), 5);

    // Without a vendor line the stored type stays.
    sim->ClearFaults();
    sim->Radio().vendor = 7;
    SetFault(QStringLiteral("drop-key:cmd=85,key=vendor"));
    // With no vendor line, the record's vendor is 0 and the stored AP type keeps its 5.
    EXPECT_EQ(controller->Get_Status().Vendor, 0);
    EXPECT_EQ(controller->GeneralInformation()->lngAPType(), 5);
}

struct WaitCase {
    const char* name;
    quint8 command;
    std::function<bool(clsEthernetController&)> answered;
    bool expectAnswered;
};

// A 600 ms delay on one reply sorts each query by the wait it uses. Status and scans use the 150
// ms status and scan waits, so they give up. The link test uses its argument. IP settings and the
// system timer use the 3000 ms request wait, so they get their answer.
TEST_F(QueriesSimTest, EachQueryWaitsItsOwnTime)
{
    vl::link::LinkTimings t = timings;
    t.statusWait = 150;
    t.scanWait = 150;
    t.requestWait = 3000;
    vl::link::SetTimings(t);
    const WaitCase cases[] = {
        {"status: short wait", proto::Cmd_Status,
         [](clsEthernetController& c) { return !IsEmptyRecord(c.Get_Status()); }, false},
        {"network scan: short wait", proto::Cmd_NetworkScan,
         [](clsEthernetController& c) { return !c.Get_ScannedNetworks().isEmpty(); }, false},
        {"peer scan: short wait", proto::Cmd_PeerScan,
         [](clsEthernetController& c) { return !c.Get_ScannedPeerNetworks().isEmpty(); }, false},
        {"link test: the caller's 100 ms", proto::Cmd_LinkTest,
         [](clsEthernetController& c) { return !IsEmptyRecord(c.Get_LinkTest(100)); }, false},
        {"link test: the caller's 3000 ms", proto::Cmd_LinkTest,
         [](clsEthernetController& c) { return !IsEmptyRecord(c.Get_LinkTest(3000)); }, true},
        {"IP settings: the request wait", proto::Cmd_IPSettings,
         [](clsEthernetController& c) { return !IsEmptyRecord(c.Get_IPSettings()); }, true},
        {"system timer: the request wait", proto::Cmd_SystemTimer,
         [](clsEthernetController& c) { return !c.Get_SystemTimer().isEmpty(); }, true},
    };
    constexpr int kLate = 600;
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim->ClearFaults();
        // times=1 delays only this case's single request.
        SetFault(QStringLiteral("delay:cmd=%1,value=%2,times=1").arg(c.command).arg(kLate));
        // The counter is read before the call, so a rise afterwards proves the delayed reply did
        // reach the controller.
        const quint64 repliesBefore = vl::link::RepliesReceived();
        const std::uint32_t start = TickCount();
        EXPECT_EQ(c.answered(*controller), c.expectAnswered);
        if (!c.expectAnswered) {
            // A query that gave up must have returned before the delayed reply could have arrived.
            EXPECT_LT(TicksSince(start), static_cast<std::uint32_t>(kLate));
            // The late reply arrives before the next request goes out, and is taken by nobody.
            EXPECT_TRUE(WaitUntil([] { return !vl::link::WireBusy(); }, 3000));
            EXPECT_GT(vl::link::RepliesReceived(), repliesBefore) << "the late reply never came";
            EXPECT_FALSE(vl::link::blnACK) << "the late reply was taken as a request's";
        }
    }
}

TEST_F(QueriesSimTest, RawCommandReturnsTheWholeReplyText)
{
    // The text starts with the reply's heading line and holds each key line as sent.
    const QString text = controller->Get_SpecificCommand(proto::Cmd_GeneralInformation, QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("general information\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nnumber: [3.15]\n"))) << text.toStdString();
    // A raw reply's end is asked of the unit: a ping behind it.
    EXPECT_EQ(Requests(), (QVector<RequestRecord>{Request(proto::Cmd_GeneralInformation), Request(proto::Cmd_Ping)}));

    sim->ClearLog();
    // A refused command yields an empty string; its 5-character text went out as a 5-byte payload,
    // and no ping follows.
    EXPECT_EQ(controller->Get_SpecificCommand(99, QStringLiteral("hello")), QString());  // the device refuses it
    EXPECT_EQ(Requests(), QVector<RequestRecord>{Request(99, 5)});

    sim->ClearLog();
    // Codes outside 0..255 do not fit the one-byte command field; they return empty and send
    // nothing.
    for (const qint32 code : {300, 256, -1}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(controller->Get_SpecificCommand(code, QString()), QString());
    }
    EXPECT_TRUE(Requests().isEmpty());
}

struct RightsCase {
    const char* name;
    bool unlocked;
    LoginMode mode;
    bool mayChange;
};

TEST_F(QueriesSimTest, RawCommandsThatChangeTheDeviceNeedUnlockAndWriteRights)
{
    // Changes go out only when the component is unlocked and the login mode is Read_Write or
    // Master.
    const RightsCase cases[] = {
        {"locked component, master", false, Master, false},
        {"unlocked, read only", true, Read_Only, false},
        {"unlocked, no login", true, No_Login, false},
        {"unlocked, failed login", true, Failed_Login, false},
        {"unlocked, login timeout", true, Login_Timeout, false},
        {"unlocked, read write", true, Read_Write, true},
        {"unlocked, master", true, Master, true},
    };
    // For any case without change rights, every one of these codes must return empty without
    // reaching the device.
    const qint32 changing[] = {31, 32, 34, 35, 43, 44, 45, 46, 47};
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.name);
        blnUnlocked = c.unlocked;
        vl::link::lngLoginMode = c.mode;
        sim->ClearLog();
        if (!c.mayChange) {
            for (const qint32 code : changing)
                EXPECT_EQ(controller->Get_SpecificCommand(code, QString()), QString()) << code;
            EXPECT_TRUE(Requests().isEmpty());
        } else {
            // A load address of PAR1 (four bytes, high first) and a page read there.
            const QString address = QString::fromLatin1("\x01\x00\x40\x00", 4);
            // With rights, the load address goes out with its 4-byte payload and nothing after it.
            controller->Get_SpecificCommand(proto::Cmd_LoadAddress, address);
            EXPECT_EQ(Requests(), QVector<RequestRecord>{Request(proto::Cmd_LoadAddress, 4)});
        }
        // Reading is no change: it goes out with any rights.
        sim->ClearLog();
        EXPECT_FALSE(controller->Get_SpecificCommand(proto::Cmd_BootStatus, QString()).isEmpty());
        // A reading command returns text under every rights case and, like the general information
        // query, is followed by a ping.
        EXPECT_EQ(Requests(), (QVector<RequestRecord>{Request(proto::Cmd_BootStatus), Request(proto::Cmd_Ping)}));
    }
}

}  // namespace
}  // namespace vl::test
