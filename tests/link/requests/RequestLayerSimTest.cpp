#include "tests/support/ImageFiles.h"
#include "tests/support/ControllerOnSim.h"

#include "controller/ComponentState.h"
#include "controller/Flash.h"

#include "platform/SteadyClock.h"

#include <vl_link/clsParameter_1.h>

#include <QFile>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

const QString kSignature = QString::fromLatin1(proto::kSignature, proto::kSignatureSize);

bool IsEmpty(const Status& s) { return s.Network_Name.isEmpty() && s.Ap_Name.isEmpty() && s.RSSI == 0; }
bool IsEmpty(const IP_Settings& s) { return s.IP_Address.isEmpty() && s.MAC_Address.isEmpty(); }
bool IsEmpty(const Link_Test& s) { return s.Station_Name.isEmpty() && s.Partner_Name.isEmpty(); }

// The controller, logged in, against the simulated device; each test starts the device.
class RequestLayerSimTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings.requestWait = 500;
        timings.eraseWait = 1000;
        timings.settingsPingWait = 300;
        timings.firmwarePingWait = 300;
        timings.rebootPingWait = 200;
        timings.rebootWait = 500;  // the device acknowledges at once; a loaded machine may be slow
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
    }

    // Logs in on the first connection; empties the device's request log once connected.
    bool Connect(const QString& password = {})
    {
        if (!controller && !LogIn())
            return false;
        const bool connected = ConnectAndWait(10000, password);
        device->ClearLog();
        return connected;
    }

    // The timings in force, then the device started and connected with the communication log on,
    // the unit put in constant transmit and its request log emptied.
    void ConnectInConstantTransmit()
    {
        vl::link::SetTimings(timings);
        StartDevice();
        ASSERT_TRUE(LogIn(true));
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(controller->Set_TurnOnConstantTransmitMode());
        device->ClearLog();
    }

    QByteArray FlashBytes(quint32 address) const
    {
        return device->GetFlash().Read(address, proto::kFlashPageSize).value_or(QByteArray());
    }
};

// ---- writes started inside another request's wait ----------------------------------------------

enum class Write { Settings, Firmware, Reset };
enum class Start {
    BeforeTheReply,  // the status request is still on the wire: the write's first request waits for it
    AfterTheReply,   // its reply is stored, its waiter has not resumed yet
};

struct NestedCase {
    const char* name;
    Write write;
    Start start;
    FlashResults expected;
};

class NestedWriteTest : public RequestLayerSimTest, public ::testing::WithParamInterface<NestedCase> {};

// The operator saves, resets or flashes while the status poll waits for its reply. The write
// waits its turn: it goes out after the status reply, the status call returns its own reply, and
// the write reaches the device whole.
TEST_P(NestedWriteTest, WriteInsideAStatusWaitGoesOutAfterItsReplyAndTheStatusKeepsItsOwn)
{
    const NestedCase& c = GetParam();
    StartDevice();
    ASSERT_TRUE(Connect());
    const QByteArray image = ImageFileBytes(3 * 256 + 40);
    const QString imagePath = ImageFile(image);
    const QByteArray mainBefore = FlashBytes(proto::kMainBase);
    controller->Parameter_1()->set_strVL_Name(QStringLiteral("Quay 7"));
    const int bootsBefore = device->Boots();
    const QString networkName = device->Record().networkName;
    // The reply comes well after the write was asked for when it is still on the wire.
    const int replyDelay = c.start == Start::BeforeTheReply ? 1000 : 50;
    // The status call's own wait outlasts that delay by far, also on a loaded machine: this test
    // is about whose reply it gets, not about its time-out.
    timings.statusWait = 5000;
    vl::link::SetTimings(timings);
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=85,times=1,value=%1").arg(replyDelay)));

    FlashResults result = User_Stopped;
    bool wrote = false;
    QTimer::singleShot(0, [&] {
        if (c.start == Start::AfterTheReply)
            WaitUntil([] { return !vl::link::blnPacketPending; });
        switch (c.write) {
        case Write::Settings: result = controller->Write_Settings(); break;
        case Write::Firmware: result = controller->Write_Flash(false, imagePath, false); break;
        case Write::Reset: result = controller->Write_ResetVL(false); break;
        }
        wrote = true;
    });
    const Status status = controller->Get_Status();
    ASSERT_TRUE(wrote) << "the write did not run inside the status wait";
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(status.Network_Name, networkName) << "the status call lost its own reply";
    EXPECT_EQ(status.Ap_Name, device->Radio().apName);

    const bool rebooted = c.expected == No_Errors;
    EXPECT_TRUE(WaitUntil([&] { return device->Boots() == bootsBefore + (rebooted ? 1 : 0); }, 3000));
    if (c.write == Write::Settings && rebooted) {
        EXPECT_EQ(device->Record().vlName, QStringLiteral("Quay 7"));
    }
    if (c.write == Write::Firmware) {
        EXPECT_EQ(FlashBytes(proto::kMainBase), rebooted ? image.mid(kFileMainOffset, 256) : mainBefore);
    }
    if (!rebooted) {
        EXPECT_FALSE(device->Log().TcpCodes().contains(proto::Cmd_EraseAll)) << "erased without the wire";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, NestedWriteTest,
    ::testing::Values(NestedCase{"SettingsBeforeTheReply", Write::Settings, Start::BeforeTheReply, No_Errors},
                      NestedCase{"SettingsAfterTheReply", Write::Settings, Start::AfterTheReply, No_Errors},
                      NestedCase{"FirmwareBeforeTheReply", Write::Firmware, Start::BeforeTheReply, No_Errors},
                      NestedCase{"FirmwareAfterTheReply", Write::Firmware, Start::AfterTheReply, No_Errors},
                      NestedCase{"ResetBeforeTheReply", Write::Reset, Start::BeforeTheReply, No_Errors},
                      NestedCase{"ResetAfterTheReply", Write::Reset, Start::AfterTheReply, No_Errors}),
    [](const auto& row) { return std::string(row.param.name); });

// The other way round: a status query asked while a settings write waits. One asked while the
// write's erase is on the wire goes out after the erase's reply, one asked once a page write's
// reply is stored goes out at once; each returns its own reply, and the write is not disturbed.
TEST_F(RequestLayerSimTest, PollsInsideAWriteGetTheirOwnRepliesAndTheWriteSucceeds)
{
    StartDevice();
    ASSERT_TRUE(Connect());
    controller->Parameter_1()->set_strVL_Name(QStringLiteral("Quay 8"));
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=44,times=1,value=400")));
    std::optional<Status> duringErase;
    std::optional<Status> afterPageWrite;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code == proto::Cmd_ErasePar1 && !duringErase)
            QTimer::singleShot(0, [&] { duringErase = controller->Get_Status(); });
        if (r.code == proto::Cmd_WritePage && !afterPageWrite)
            QTimer::singleShot(0, [&] {
                WaitUntil([] { return !vl::link::blnPacketPending; });
                afterPageWrite = controller->Get_Status();
            });
    });
    EXPECT_EQ(controller->Write_Settings(), No_Errors);
    ASSERT_TRUE(duringErase && afterPageWrite);
    for (const Status& status : {*duringErase, *afterPageWrite}) {
        EXPECT_EQ(status.Ap_Name, device->Radio().apName);
        EXPECT_EQ(status.RSSI, device->Radio().rssi);
    }
    const QVector<int> codes = device->Log().TcpCodes();
    EXPECT_EQ(codes.count(proto::Cmd_Status), 2);
    const qsizetype erase = codes.indexOf(proto::Cmd_ErasePar1);
    ASSERT_GE(erase, 0);
    EXPECT_EQ(codes.value(erase + 1), proto::Cmd_Status) << "the query did not go out right after the erase's reply";
    ASSERT_TRUE(WaitUntil([this] { return device->Boots() == 2; }, 3000));
    EXPECT_EQ(device->Record().vlName, QStringLiteral("Quay 8"));
}

// ---- requests asked inside a link test's wait ---------------------------------------------------

enum class Inner { Settings, Firmware, Reset, Raw, Status };

struct InsideLinkTestCase {
    const char* name;
    Inner inner;
    int answerAfter;  // when the unit answers the link test; beyond kLinkTestWait: after its wait
};

class InsideALinkTestTest : public RequestLayerSimTest, public ::testing::WithParamInterface<InsideLinkTestCase> {};

constexpr int kLinkTestWait = 4000;  // the Diagnostic Utility's longest sample time

// The operator saves, flashes, resets, sends a raw command or the status poll asks while a link
// test waits for the unit (asked 100 ms into it, from inside its wait): the request waits its turn,
// goes out once the link test has its reply, or once its time is up and its late reply (which the
// unit still owes) has come, and is done; the link test keeps its own reply, a late one is taken by
// nobody.
TEST_P(InsideALinkTestTest, GoesOutAfterTheLinkTestAndIsDone)
{
    const InsideLinkTestCase& c = GetParam();
    StartDevice();
    ASSERT_TRUE(Connect());
    const QByteArray image = ImageFileBytes(3 * 256 + 40);
    const QString imagePath = ImageFile(image);
    controller->Parameter_1()->set_strVL_Name(QStringLiteral("Quay 9"));
    const int bootsBefore = device->Boots();
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=86,times=1,value=%1").arg(c.answerAfter)));
    const bool late = c.answerAfter > kLinkTestWait;

    std::uint32_t linkTestArrived = 0;
    std::optional<std::uint32_t> innerArrivedAfter;  // from the link test's arrival
    bool done = false;
    QString raw;
    Status status;
    FlashResults result = User_Stopped;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code == proto::Cmd_LinkTest && !linkTestArrived) {
            linkTestArrived = TickCount();
            QTimer::singleShot(100, [&] {
                switch (c.inner) {
                case Inner::Settings: result = controller->Write_Settings(); break;
                case Inner::Firmware: result = controller->Write_Flash(false, imagePath, false); break;
                case Inner::Reset: result = controller->Write_ResetVL(false); break;
                case Inner::Raw: raw = controller->Get_SpecificCommand(proto::Cmd_IPSettings, {}); break;
                case Inner::Status: status = controller->Get_Status(); break;
                }
                done = true;
            });
        } else if (linkTestArrived && !innerArrivedAfter) {
            innerArrivedAfter = TicksSince(linkTestArrived);
        }
    });
    const Link_Test linkTest = controller->Get_LinkTest(kLinkTestWait);
    ASSERT_TRUE(WaitUntil([&] { return done; }, 20000)) << "the request asked inside the link test never returned";

    EXPECT_EQ(IsEmpty(linkTest), late) << "the link test's own reply";
    ASSERT_TRUE(innerArrivedAfter.has_value()) << "nothing went out";
    // Asked 100 ms into the link test, it would arrive about then if it went out at once, and
    // about when the link test's time was up if it did not wait for the late reply. The bound
    // allows for the unit's coarse timer, which may answer a few milliseconds early.
    EXPECT_GE(*innerArrivedAfter, static_cast<std::uint32_t>(c.answerAfter * 9 / 10))
        << "sent while the link test was on the wire, or before the reply the unit owed";
    switch (c.inner) {
    case Inner::Settings:
    case Inner::Firmware:
    case Inner::Reset:
        EXPECT_EQ(result, No_Errors);
        EXPECT_TRUE(WaitUntil([&] { return device->Boots() == bootsBefore + 1; }, 5000)) << "the unit was not restarted";
        break;
    case Inner::Raw: EXPECT_TRUE(raw.contains(device->Address().toString())) << raw.toStdString(); break;
    case Inner::Status: EXPECT_EQ(status.Ap_Name, device->Radio().apName); break;
    }
    if (c.inner == Inner::Settings) {
        EXPECT_EQ(device->Record().vlName, QStringLiteral("Quay 9"));
    }
    if (c.inner == Inner::Firmware) {
        EXPECT_EQ(FlashBytes(proto::kMainBase), image.mid(kFileMainOffset, 256));
    }
}

std::vector<InsideLinkTestCase> InsideLinkTestCases()
{
    const std::pair<const char*, Inner> inners[] = {{"Settings", Inner::Settings}, {"Firmware", Inner::Firmware},
                                                    {"Reset", Inner::Reset},       {"Raw", Inner::Raw},
                                                    {"Status", Inner::Status}};
    const std::pair<const char*, int> answers[] = {{"AnsweredAtOnce", 0}, {"AnsweredAfter1500ms", 1500},
                                                   {"AnsweredAfter3500ms", 3500},
                                                   {"AnsweredAfterItsWait", kLinkTestWait + 1000}};
    static std::vector<std::string> names;
    std::vector<InsideLinkTestCase> cases;
    names.reserve(std::size(inners) * std::size(answers));
    for (const auto& [innerName, inner] : inners)
        for (const auto& [answerName, after] : answers) {
            names.push_back(std::string(innerName) + "_LinkTest" + answerName);
            cases.push_back({names.back().c_str(), inner, after});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rows, InsideALinkTestTest, ::testing::ValuesIn(InsideLinkTestCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- requests that never went out --------------------------------------------------------------

struct RefusedCase {
    const char* name;
    std::function<bool(clsEthernetController&)> failed;  // the call returned its failure value
};


// The send fails for the whole call (the command connection is gone), and the latest reply (the
// mirrors) is an acknowledgement with text: nothing goes out, and nothing of that reply is taken
// as the call's.
TEST_F(RequestLayerSimTest, CallsWhoseRequestNeverWentOutReturnTheirFailureValues)
{
    StartDevice();
    ASSERT_TRUE(Connect());
    const RefusedCase cases[] = {
        {"ping", [](clsEthernetController&) { return !vl::link::CheckConnection(300); }},
        {"load address", [](clsEthernetController&) { return !vl::link::WriteLoadAddress(proto::kPar1Base); }},
        {"status", [](clsEthernetController& c) { return IsEmpty(c.Get_Status()); }},
        {"IP settings", [](clsEthernetController& c) { return IsEmpty(c.Get_IPSettings()); }},
        {"link test", [](clsEthernetController& c) { return IsEmpty(c.Get_LinkTest(300)); }},
        {"system timer", [](clsEthernetController& c) { return c.Get_SystemTimer().isEmpty(); }},
        {"network scan", [](clsEthernetController& c) { return c.Get_ScannedNetworks().isEmpty(); }},
        {"peer scan", [](clsEthernetController& c) { return c.Get_ScannedPeerNetworks().isEmpty(); }},
        {"raw command", [](clsEthernetController& c) { return c.Get_SpecificCommand(proto::Cmd_Status, {}).isEmpty(); }},
        {"peer network", [](clsEthernetController& c) { return !c.Set_PeerNetwork(QStringLiteral("VL-Peer")); }},
        {"transmit mode", [](clsEthernetController& c) { return !c.Set_TransmitMode(); }},
        {"constant transmit on",
         [](clsEthernetController& c) { return !c.Set_TurnOnConstantTransmitMode() && !c.ConstantTransmitOn(); }},
        {"clear scan list", [](clsEthernetController& c) { return !c.Clear_ScannedNetworkList(); }},
    };
    const QByteArray otherReply = "status\nnetwork_name: [Office]\nap_name: [AP-1]\nrssi: [48]\nchannel_id: [6]\n";
    QTcpSocket* const socket = vl::link::CommandSocket();
    ASSERT_NE(socket, nullptr);
    vl::link::AttachCommandSocket(nullptr);
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        vl::link::blnACK = true;
        vl::link::strReply = otherReply;
        EXPECT_TRUE(c.failed(*controller));
    }
    vl::link::AttachCommandSocket(socket);
    Delay(50);
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "a call whose send failed sent something";
}

// The communication log's entries: the tick count and the text (without its tab).
QVector<std::pair<quint32, QString>> LogEntries(const QString& logPath)
{
    QFile log(logPath);
    QVector<std::pair<quint32, QString>> entries;
    if (!log.open(QIODevice::ReadOnly))
        return entries;
    for (const QString& line : QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        entries.push_back({line.section(QStringLiteral(": "), 0, 0).toUInt(), line.section(QStringLiteral(": "), 1).trimmed()});
    return entries;
}

// A reset that was not done is not counted done: Flash_Error, the unit not restarted, and the
// communication log says why. A reset is not done when no reboot request went out, or when the
// unit still answers once its rounds are over.
struct ResetNotDoneCase {
    const char* name;
    const char* fault;
    bool offAtTheOff;  // the unit goes off as it receives the "off", leaving it unanswered
    const char* logLine;
};

class ResetNotDoneTest : public RequestLayerSimTest, public ::testing::WithParamInterface<ResetNotDoneCase> {};

TEST_P(ResetNotDoneTest, IsAFlashErrorAndTheLogSaysWhy)
{
    const ResetNotDoneCase& c = GetParam();
    timings.rebootRounds = 3;
    // The "off" goes first; the faults bite at it or at the reboot request.
    ASSERT_NO_FATAL_FAILURE(ConnectInConstantTransmit());
    device->SetFault(*vl::sim::ParseFaultRule(QString::fromLatin1(c.fault)));
    if (c.offAtTheOff) {
        QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [this](const vl::sim::RequestRecord& r) {
            if (r.code == proto::Cmd_TestSubCommand)
                QTimer::singleShot(0, device.get(), [this] { device->PowerOff(); });
        });
    }
    EXPECT_EQ(controller->Write_ResetVL(true), Flash_Error);
    EXPECT_EQ(device->Boots(), 1);
    QStringList entries;
    for (const auto& [tick, entry] : LogEntries(HomeFile(QStringLiteral("log.txt"))))
        entries << entry;
    EXPECT_TRUE(entries.contains(QString::fromLatin1(c.logLine))) << entries.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Resets, ResetNotDoneTest,
    ::testing::Values(
        // The link is gone before the reboot request could go out.
        ResetNotDoneCase{"LinkEndedBeforeTheRebootRequest", "no-reply:cmd=95,times=1", true,
                         "% Reset not done: the connection ended before a reboot request went out"},
        ResetNotDoneCase{"UnitKeptAnswering", "ping-after-reboot", false,
                         "% Reset not done: the unit kept answering after the reboot requests"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- a request sent to let go of a unit --------------------------------------------------------

// The requests the communication log shows as sent and received, without their times.
QStringList WireLines(const QString& logPath)
{
    QStringList lines;
    for (const auto& [tick, entry] : LogEntries(logPath))
        if (entry.startsWith(QLatin1String("TX ")) || entry.startsWith(QLatin1String("RX ")))
            lines << entry;
    return lines;
}

// The tick count of the log's first entry `entry`; 0 when there is none.
quint32 TickOf(const QString& logPath, const QString& entry)
{
    for (const auto& [tick, text] : LogEntries(logPath))
        if (text == entry)
            return tick;
    return 0;
}

enum class Outer { Status, LinkTest };

struct LetGoCase {
    const char* name;
    Outer outer;
    int outerWait;         // the outer waiter's time
    int replyDelay;        // how late the unit answers the outer request
    const char* offFault;  // what the unit does to the "off", if anything
    bool nested;           // a Disconnect made inside the "off"'s own wait
    bool linkGone;         // the unit goes away while the outer request waits
    bool outerAnswered;    // the outer waiter gets its own reply
    std::optional<bool> offAcknowledged;  // not looked at where a late reply decides it
    bool unitTransmitting;  // the unit's radio afterwards
    QStringList wire;      // the communication log's requests and replies from the outer one on
};

class LetGoTest : public RequestLayerSimTest, public ::testing::WithParamInterface<LetGoCase> {};

// The log's line for an acknowledgement to a request given up: dropped when it came.
const QString kDroppedAck = QStringLiteral("RX 17 (given up before, dropped)");

// Constant transmit on; while a status query or a link test waits for a slow reply, the "off"
// is sent from inside that wait, as a close, a click or a timer tick sends it there.
TEST_P(LetGoTest, GoesOutAfterTheRequestOnTheWireWithoutTakingItsReply)
{
    const LetGoCase& c = GetParam();
    timings.statusWait = c.outerWait;
    timings.requestWait = 3000;
    ASSERT_NO_FATAL_FAILURE(ConnectInConstantTransmit());
    const QString logPath = HomeFile(QStringLiteral("log.txt"));
    QFile::remove(logPath);
    const int outerCode = c.outer == Outer::Status ? proto::Cmd_Status : proto::Cmd_LinkTest;
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(outerCode).arg(c.replyDelay)));
    if (c.offFault)
        device->SetFault(*vl::sim::ParseFaultRule(QString::fromLatin1(c.offFault)));

    std::optional<bool> off;
    std::uint32_t offTook = 0;
    bool nestedRan = false;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code == outerCode && !off)
            QTimer::singleShot(0, [&] {
                if (c.linkGone)
                    device->PowerOff();
                const std::uint32_t started = TickCount();
                off = controller->Set_TurnOffConstantTransmitMode();
                offTook = TicksSince(started);
            });
        if (r.code == proto::Cmd_TestSubCommand && c.nested && !nestedRan) {
            nestedRan = true;
            QTimer::singleShot(0, [&] { controller->Disconnect(); });
        }
    });
    bool outerAnswered = false;
    if (c.outer == Outer::Status)
        outerAnswered = !IsEmpty(controller->Get_Status());
    else
        outerAnswered = !IsEmpty(controller->Get_LinkTest(c.outerWait));
    ASSERT_TRUE(WaitUntil([&] { return off.has_value(); }, 10000)) << "the let-go never ran or never returned";
    Delay(100);  // a late reply, if any, has come

    EXPECT_EQ(outerAnswered, c.outerAnswered) << "the outer waiter's own reply";
    if (c.offAcknowledged) {
        EXPECT_EQ(*off, *c.offAcknowledged);
    }
    EXPECT_EQ(nestedRan, c.nested);
    EXPECT_EQ(WireLines(logPath).mid(0, c.wire.size()), c.wire);
    EXPECT_EQ(device->Radio().constantTransmit, c.unitTransmitting);
    if (c.linkGone) {
        EXPECT_LT(offTook, static_cast<std::uint32_t>(c.outerWait)) << "waited for a request the gone link could not answer";
        EXPECT_FALSE(device->Log().TcpCodes().contains(proto::Cmd_TestSubCommand));
    }
    if (c.replyDelay > c.outerWait) {
        // Sent once the outer request's time was up and its late reply, which the unit still
        // owed, had come and was dropped: not before.
        const quint32 outerSent = TickOf(logPath, QStringLiteral("TX %1").arg(outerCode));
        const quint32 lateReply = TickOf(logPath, kDroppedAck);
        const quint32 offSent = TickOf(logPath, QStringLiteral("TX %1").arg(proto::Cmd_TestSubCommand));
        ASSERT_NE(outerSent, 0u);
        ASSERT_NE(lateReply, 0u);
        ASSERT_NE(offSent, 0u);
        EXPECT_GE(offSent - outerSent, static_cast<quint32>(c.outerWait));
        EXPECT_GE(offSent, lateReply) << "sent before the reply the unit owed";
    }
}

const QStringList kStatusThenOff{"TX 85", "RX 17", "TX 95", "RX 17"};

INSTANTIATE_TEST_SUITE_P(
    Rows, LetGoTest,
    ::testing::Values(
        // The outer reply comes within its time: the "off" waits for it, and each gets its own.
        LetGoCase{"WaitsForASlowReply", Outer::Status, 3000, 600, nullptr, false, false, true, true, false, kStatusThenOff},
        // The outer request runs out of time first: given up then, as its waiter would; the unit
        // still owes its reply, so the "off" goes out after the late reply, which is dropped, and
        // its wait takes the "off"'s own acknowledgement.
        LetGoCase{"OuterRunsOutOfTime", Outer::LinkTest, 400, 1500, nullptr, false, false, false, true, false,
                  {"TX 86", kDroppedAck, "TX 95", "RX 17"}},
        // The unit refuses the "off": the outer request's reply, which came first, never stands in
        // for the refusal.
        LetGoCase{"OuterReplyNeverAcknowledgesTheLetGo", Outer::Status, 3000, 600, "nak:cmd=95,times=1", false, false,
                  true, false, true, {"TX 85", "RX 17", "TX 95", "RX 18"}},
        // A Disconnect inside the "off"'s wait: its own "off" goes out after the first one's reply,
        // then the link ends.
        LetGoCase{"LetGoInsideALetGo", Outer::Status, 3000, 600, "delay:cmd=95,times=1,value=300", true, false, true, true,
                  false, kStatusThenOff + QStringList{"TX 95", "RX 17"}},
        // The link goes while the outer request waits: nothing to wait for, nothing sent.
        LetGoCase{"LinkGone", Outer::Status, 3000, 600, nullptr, false, true, false, false, true, {"TX 85"}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- the end of a connection -------------------------------------------------------------------

TEST_F(RequestLayerSimTest, RestartOnAnOpenConnectionRaisesOneNotConnectedAfterTheImagesAreCleared)
{
    StartDevice();
    ASSERT_TRUE(Connect());
    ASSERT_FALSE(controller->Parameter_1()->strVL_Name().isEmpty());
    QStringList namesAtLoss;
    onState = [&](ConnectionState s) {
        if (s == vlNotConnected)
            namesAtLoss << controller->Parameter_1()->strVL_Name();
    };
    states.clear();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->RestartVL());
    EXPECT_EQ(states, QVector<ConnectionState>{vlNotConnected});
    EXPECT_EQ(namesAtLoss, QStringList{QString()}) << "the images were not cleared before the event";
}

TEST_F(RequestLayerSimTest, AConnectionClosedDuringTheKeepAlivePingIsReportedAtOnce)
{
    timings.tcpWhileConnected = 100;
    timings.keepAliveSilence = 50;
    timings.keepAlivePingWait = 20000;
    vl::link::SetTimings(timings);
    StartDevice();
    ASSERT_TRUE(Connect());
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("no-reply:cmd=19")));
    std::uint32_t closedAt = 0;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code == proto::Cmd_Ping && closedAt == 0)
            QTimer::singleShot(0, device.get(), [&] {
                closedAt = TickCount();
                device->PowerOff();
            });
    });
    ASSERT_TRUE(WaitUntil([this] { return states.contains(vlNotConnected); }, 15000));
    ASSERT_NE(closedAt, 0u) << "the loss came before the keep-alive ping";
    EXPECT_LT(TicksSince(closedAt), 5000u) << "the loss waited for the ping's time-out";
    EXPECT_TRUE(controller->Parameter_1()->strVL_Name().isEmpty());
}

// ---- the signature inside replies --------------------------------------------------------------

TEST_F(RequestLayerSimTest, ADeviceWhoseNameAndPasswordHoldTheSignatureConnectsAndShowsThem)
{
    const QString name = QStringLiteral("Dock ") + kSignature + QStringLiteral(" East");
    const QString password = kSignature + QStringLiteral("!");
    StartDevice([&](vl::sim::DeviceConfig& c) {
        c.vlName = name;
        c.networkName = kSignature;
        c.passwordStatus = 1;
        c.password = password;
    });
    ASSERT_TRUE(Connect(password));
    EXPECT_EQ(controller->Get_LogInMode(), Read_Write);
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), name);
    EXPECT_EQ(controller->Parameter_1()->strNetwork_Name(), kSignature);
    EXPECT_EQ(controller->Get_Status().Network_Name, kSignature);
}

TEST_F(RequestLayerSimTest, ANetworkNameFromTheAirHoldingAPacketIsJustItsName)
{
    StartDevice();
    ASSERT_TRUE(Connect());
    // A name that is itself a whole acknowledgement with text: cut at the signature, it would
    // end the reply early and be taken as a packet of its own.
    const QString forged = QStringLiteral("Cafe") + kSignature + QStringLiteral("\x11\xFF\xFE") +
                           QStringLiteral("x\n1.network_name: [Evil");
    device->Radio().networks[1].name = forged;
    const QVector<Network> networks = controller->Get_ScannedNetworks();
    ASSERT_EQ(networks.size(), 2);
    EXPECT_EQ(networks[0].Network_Name, QStringLiteral("Office"));
    EXPECT_EQ(networks[1].Network_Name, QString(forged).remove(QLatin1Char('\n')));
    EXPECT_EQ(networks[1].Channel_ID, 11);
    // The next request gets its own reply, not a leftover of the scan.
    EXPECT_EQ(controller->Get_Status().Ap_Name, device->Radio().apName);
}

}  // namespace
}  // namespace vl::test
