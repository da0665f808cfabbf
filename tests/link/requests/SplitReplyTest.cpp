// Replies that reach the PC in pieces, as TCP delivers them from a real unit (a delayed
// acknowledgement, a retransmission, a reply written in parts), and replies a unit shapes its own
// way (a key it never sends, no line feed after its last line, bytes after its text), against the
// program's own request timings; only the ten-second wait of the text requests is shortened
// (kWait). Tests that wait out many gaps or late answers run on those waits scaled down, their
// gaps and lateness with them. A reply not whole for its reader has its end asked of the unit (a
// ping behind it): it is read as soon as the unit answers, never at the end of a wait.
#include "ProgramRequestTimings.h"

#include "tests/link/queries/QueryRecordChecks.h"
#include "tests/support/ControllerOnSim.h"

#include "controller/Download.h"
#include "controller/Flash.h"
#include "controller/Queries.h"

#include "platform/Latin1.h"
#include "platform/SteadyClock.h"

#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QTimer>

#include <functional>
#include <optional>
#include <span>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::sim::Fault;

// The wait of the download's and the queries' ten-second requests in these tests, and of the
// link test (its caller's).
constexpr int kWait = 2000;

// The controller connected to the simulated device with the program's request timings; the
// device's request log starts empty and its up time stands still.
class SplitReplyTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings = ProgramRequestTimings();
        timings.requestWait = kWait;
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(10000));
        device->HoldUpTime(7320);
        device->ClearLog();
    }

    void SetFault(const QString& rule)
    {
        QString error;
        const auto parsed = vl::sim::ParseFaultRule(rule, &error);
        ASSERT_TRUE(parsed) << error.toStdString();
        device->SetFault(*parsed);
    }

    // The next reply to `command` leaves in two sends `gapMs` apart, the first of `at` bytes.
    void Split(int command, qsizetype at, int gapMs)
    {
        SetFault(QStringLiteral("split:cmd=%1,times=1,value=%2,at=%3").arg(command).arg(gapMs).arg(at));
    }

    int Pings() const { return static_cast<int>(device->Log().TcpCodes().count(proto::Cmd_Ping)); }
};

// Where the latest reply (header and text) is cut right before the line of `key`.
qsizetype CutBefore(const char* key)
{
    const qsizetype line = vl::link::strReply.indexOf("\n" + QByteArray(key) + ":");
    EXPECT_GE(line, 0) << key;
    return proto::kHeaderSize + line + 1;
}

QString Joined(const QStringList& parts) { return parts.join(QLatin1Char('|')); }

// ---- the readers -------------------------------------------------------------------------------

struct ReaderCase {
    const char* name;
    int command;
    // A raw command (Send Command) has no rule: its reply is everything within its wait.
    bool raw;
    // The timing of the request's wait (in these tests kWait for the text requests, the link
    // test's too: its caller gives it the text requests' wait).
    int vl::link::LinkTimings::*wait;
    // The result, described; empty when the read failed or gave the empty result.
    std::function<QString(clsEthernetController&)> read;
};

QString GeneralInformationRead(clsEthernetController&)
{
    const auto info = CurrentGeneralInformation();
    for (auto set : {&clsGeneralInformation::set_strFirmware_Version, &clsGeneralInformation::set_strFirmware_Date,
                     &clsGeneralInformation::set_strFirmware_Time, &clsGeneralInformation::set_strPrimaryCardFirmwareVersion,
                     &clsGeneralInformation::set_strNICFirmwareVersion,
                     &clsGeneralInformation::set_strStationCardFirmwareVersion})
        ((*info).*set)(QString());
    if (!vl::link::ReadGeneralInformation())
        return {};
    return Joined({info->strFirmware_Version(), info->strFirmware_Date(), info->strFirmware_Time(),
                   info->strPrimaryCardFirmwareVersion(), info->strNICFirmwareVersion(),
                   info->strStationCardFirmwareVersion()});
}

QString BootStatusRead(clsEthernetController&)
{
    CurrentGeneralInformation()->set_blnBoot_Block_Protected(true);
    if (!vl::link::ReadBootStatus())
        return {};
    return YesNo(CurrentGeneralInformation()->blnBoot_Block_Protected());
}

QString WhichParRead(clsEthernetController&)
{
    CurrentGeneralInformation()->set_strWhich_Par(QStringLiteral("unread"));
    if (!vl::link::ReadWhichPar())
        return {};
    return QStringLiteral("which_par [%1]").arg(CurrentGeneralInformation()->strWhich_Par());
}

QString RadioCardRead(clsEthernetController&)
{
    const vl::link::PCCardSettings c = vl::link::ReadPCCardSettings();
    QStringList numbers;
    for (const qint32 n : {c.network_type, c.channel_id, c.power_management, c.wep_status, c.wep_index, c.wep_key_size,
                           c.country_code, c.int_antenna, c.which_mac, c.channel_list})
        numbers << QString::number(n);
    return c.vl_name.isEmpty() ? QString() : Joined(QStringList{c.network_name, c.vl_name, c.partner_vl_name} + numbers);
}

template <typename Record>
QString RecordRead(const Record& record)
{
    return IsEmptyRecord(record) ? QString() : Describe(record);
}

template <typename Item>
QString ListRead(const QVector<Item>& items)
{
    return Joined(Describe(items));
}

using vl::link::LinkTimings;

const ReaderCase kReaders[] = {
    {"GeneralInformation", proto::Cmd_GeneralInformation, false, &LinkTimings::requestWait, GeneralInformationRead},
    {"BootStatus", proto::Cmd_BootStatus, false, &LinkTimings::requestWait, BootStatusRead},
    {"WhichPar", proto::Cmd_ActiveParameterSet, false, &LinkTimings::requestWait, WhichParRead},
    {"RadioCard", proto::Cmd_RadioCard, false, &LinkTimings::requestWait, RadioCardRead},
    {"Status", proto::Cmd_Status, false, &LinkTimings::statusWait,
     [](clsEthernetController& c) { return RecordRead(c.Get_Status()); }},
    {"IPSettings", proto::Cmd_IPSettings, false, &LinkTimings::requestWait,
     [](clsEthernetController& c) { return RecordRead(c.Get_IPSettings()); }},
    {"LinkTest", proto::Cmd_LinkTest, false, &LinkTimings::requestWait,
     [](clsEthernetController& c) { return RecordRead(c.Get_LinkTest(vl::link::Timings().requestWait)); }},
    {"SystemTimer", proto::Cmd_SystemTimer, false, &LinkTimings::requestWait,
     [](clsEthernetController& c) { return c.Get_SystemTimer(); }},
    {"NetworkScan", proto::Cmd_NetworkScan, false, &LinkTimings::scanWait,
     [](clsEthernetController& c) { return ListRead(c.Get_ScannedNetworks()); }},
    {"PeerScan", proto::Cmd_PeerScan, false, &LinkTimings::scanWait,
     [](clsEthernetController& c) { return ListRead(c.Get_ScannedPeerNetworks()); }},
    {"SendCommand", proto::Cmd_Status, true, &LinkTimings::requestWait,
     [](clsEthernetController& c) { return c.Get_SpecificCommand(proto::Cmd_Status, QString()); }},
};

// The reader's wait in the timings in force.
int WaitOf(const ReaderCase& c) { return vl::link::Timings().*c.wait; }

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// ---- every reader, its reply cut in every place, with every gap up to its wait -------------------

// The cases run on the request timings of the other tests of this file divided by this, their
// gaps too: every wait a reply is measured against, and every gap, kSplitScale times shorter.
constexpr int kSplitScale = 4;

// A gap in ms at the timings of the other tests of this file (kSplitScale times what it is here); 0
// stands for the reader's wait less 100 ms.
struct GapCase {
    const char* name;
    int ms;
};

const GapCase kGaps[] = {{"25ms", 25}, {"300ms", 300}, {"1100ms", 1100}, {"WaitLess100ms", 0}};

class SplitReaderTest : public SplitReplyTest, public ::testing::WithParamInterface<std::tuple<ReaderCase, GapCase>> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SplitReplyTest::SetUp());
        for (int LinkTimings::*wait : {&LinkTimings::requestWait, &LinkTimings::statusWait, &LinkTimings::scanWait,
                                       &LinkTimings::replyEndPingWait, &LinkTimings::owedReplyWait})
            timings.*wait /= kSplitScale;
        vl::link::SetTimings(timings);
    }
};

// The reply is read as the unsplit reply when cut after its header, inside its first key line and
// after its header line and each of its key lines, whatever the gap up to the request's wait: a
// reader never takes the first pieces for the whole, and it has the whole as soon as the rest
// came (the ping that asks for the end is answered right after it), not at its wait's end.
// (Gaps and waits at a kSplitScale-th: the rest of a reply cut in N places costs N gaps.)
TEST_P(SplitReaderTest, ReadsTheUnsplitReplyWhereverItIsCut)
{
    const auto& [c, gapCase] = GetParam();
    const int gapMs = gapCase.ms > 0 ? gapCase.ms / kSplitScale : WaitOf(c) - 100 / kSplitScale;
    const QString whole = c.read(*controller);
    ASSERT_FALSE(whole.isEmpty()) << "the reply in one piece was not read";
    const QByteArray text = vl::link::strReply;  // the reply's text as the unit sends it
    const qsizetype headerLine = text.indexOf('\n') + 1;
    ASSERT_GT(headerLine, 0);
    ASSERT_GT(text.size(), headerLine + 3);

    QVector<qsizetype> cuts{proto::kHeaderSize, proto::kHeaderSize + headerLine + 3};
    for (qsizetype feed = text.indexOf('\n'); feed >= 0 && feed + 1 < text.size(); feed = text.indexOf('\n', feed + 1))
        cuts << proto::kHeaderSize + feed + 1;
    for (const qsizetype at : cuts) {
        SCOPED_TRACE(QStringLiteral("cut after %1 bytes: ...%2").arg(at).arg(QString::fromLatin1(text.left(at - proto::kHeaderSize).right(24))).toStdString());
        Split(c.command, at, gapMs);
        const std::uint32_t start = TickCount();
        EXPECT_EQ(c.read(*controller), whole);
        EXPECT_LT(TicksSince(start), static_cast<std::uint32_t>(gapMs + 500)) << "read long after its rest came";
        EXPECT_FALSE(device->Faults().Has(Fault::SplitReply)) << "the reply was not split";
    }
    EXPECT_EQ(device->Log().TcpCodes().count(c.command), 1 + cuts.size()) << "one request per read";
    EXPECT_LE(Pings(), static_cast<qsizetype>(cuts.size() + (c.raw ? 1 : 0))) << "more than one proof for a read";
}

INSTANTIATE_TEST_SUITE_P(Readers, SplitReaderTest, ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kGaps)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
                         });

// ---- the end of the wait -------------------------------------------------------------------------

struct LateCase {
    const char* name;
    int reader;              // index in kReaders
    const char* cutBefore;   // the cut: before the line of this key, or
    qsizetype at;            // from the reply's start (below 0: from its end)
    // The text before the cut ends at a complete line and holds every key its reader counts: it
    // is read as it stands (what a unit leaving out the rest gives); else it is no reply.
    bool readAsItStands = false;
};

const LateCase kLate[] = {
    {"GeneralInformationAfterItsHeader", 0, nullptr, proto::kHeaderSize},
    {"WhichParInsideItsValue", 2, nullptr, -5},
    {"WhichParAfterItsHeaderLine", 2, "which_par", 0},
    {"RadioCardBeforeItsChannelList", 3, "channel_list", 0, true},
    {"StatusBeforeItsNetworkType", 4, "network_type", 0, true},
    {"PeerScanBeforeItsLastItemsMac", 9, "1.mac_address", 0},
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateRestTest : public SplitReplyTest, public ::testing::WithParamInterface<LateCase> {};

// A reply whose rest comes after its request's wait, and after the wait of the ping that asks
// for its end: what came is read as it stands when it holds every key its reader counts and ends
// at a complete line, else it is no reply, wherever it was cut (the unit answers that ping only
// after the rest); neither the rest nor the ping's answer is ever read into the next reply.
TEST_P(LateRestTest, IsNoReplyAndItsRestIsNotTheNext)
{
    const LateCase& row = GetParam();
    const ReaderCase& c = kReaders[row.reader];
    const QString whole = c.read(*controller);
    ASSERT_FALSE(whole.isEmpty());
    const qsizetype at = row.cutBefore ? CutBefore(row.cutBefore) : row.at;
    QString asItStands;
    if (row.readAsItStands) {
        // The cut is before the reply's last line: the reader reads what a unit leaving it out gives.
        SetFault(QStringLiteral("drop-key:cmd=%1,times=1,key=%2").arg(c.command).arg(QLatin1String(row.cutBefore)));
        asItStands = c.read(*controller);
        ASSERT_FALSE(asItStands.isEmpty());
        ASSERT_NE(asItStands, whole);
    }
    const int late = std::max(WaitOf(c), timings.replyEndPingWait) + 400;
    SetFault(QStringLiteral("split:cmd=%1,times=1,value=%2,at=%3").arg(c.command).arg(late).arg(at));
    EXPECT_EQ(c.read(*controller), asItStands);
    EXPECT_EQ(c.read(*controller), whole);
    Delay(200);
    EXPECT_EQ(c.read(*controller), whole);
}

INSTANTIATE_TEST_SUITE_P(Rows, LateRestTest, ::testing::ValuesIn(kLate), [](const auto& row) { return std::string(row.param.name); });

// ---- what a unit sends its own way ---------------------------------------------------------------

struct OwnWayCase {
    const char* name;
    int reader;
    const char* key;  // the key the unit never sends
    bool readsEmpty;  // a counted key: the reply is malformed, the read gives its empty result
    // The unit's last line has no line feed either: a reply without keys is its header line alone.
    bool noFinalLineFeed = false;
};

const OwnWayCase kOwnWay[] = {
    {"GeneralInformationWithoutACardVersion", 0, "sta_minor", false},
    {"GeneralInformationWithoutItsTime", 0, "time", true},
    {"BootStatusWithoutItsKey", 1, "boot_stat", true},
    {"WhichParWithoutItsKey", 2, "which_par", false},
    {"RadioCardWithoutItsChannelList", 3, "channel_list", false},
    {"RadioCardWithoutItsCountryCode", 3, "country_code", true},
    {"StatusWithoutItsVendor", 4, "vendor", false},
    {"StatusWithoutItsNetworkType", 4, "network_type", false},
    {"StatusWithoutItsApName", 4, "ap_name", true},
    {"IPSettingsWithoutItsMac", 5, "MAC", true},
    {"LinkTestWithoutItsVendor", 6, "vendor", false},
    {"SystemTimerWithoutItsKey", 7, "sys_time", true},
    {"NetworkScanWithoutABeaconInterval", 8, "beacon_interval", false},
    {"PeerScanWithoutItsVendor", 9, "vendor", false},
    {"WhichParWithoutItsKeyNorAFinalLineFeed", 2, "which_par", false, true},
    {"BootStatusWithoutItsKeyNorAFinalLineFeed", 1, "boot_stat", true, true},
    {"SystemTimerWithoutItsKeyNorAFinalLineFeed", 7, "sys_time", true, true},
};

void PrintTo(const OwnWayCase& c, std::ostream* os) { *os << c.name; }

class KeyNeverSentTest : public SplitReplyTest, public ::testing::WithParamInterface<OwnWayCase> {};

// A unit that never sends a key its reader keeps: each reply is read at once, its end asked of
// the unit by one ping, without the key (a counted key: the reader's empty result); the text
// taken is all the unit sent.
TEST_P(KeyNeverSentTest, CostsOnePingEachTime)
{
    const OwnWayCase& row = GetParam();
    const ReaderCase& c = kReaders[row.reader];
    const QString plainText = controller->Get_SpecificCommand(c.command, QString());
    SetFault(QStringLiteral("drop-key:cmd=%1,key=%2").arg(c.command).arg(QLatin1String(row.key)));
    if (row.noFinalLineFeed)
        SetFault(QStringLiteral("no-final-lf:cmd=%1").arg(c.command));
    const QString sent = controller->Get_SpecificCommand(c.command, QString());
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_LT(sent.count(QLatin1String(row.key) + QLatin1String(": [")), plainText.count(QLatin1String(row.key) + QLatin1String(": [")))
        << "the unit sent every line of the key";
    device->ClearLog();
    QString first;
    for (int read = 0; read < 3; ++read) {
        const std::uint32_t start = TickCount();
        const QString result = c.read(*controller);
        EXPECT_LT(TicksSince(start), 500u) << "the read waited for what the unit does not send";
        EXPECT_EQ(vl::FromLatin1Bytes(vl::link::strReply), sent) << "the text taken is not what the unit sent";
        if (read == 0)
            first = result;
        EXPECT_EQ(result, first);
    }
    EXPECT_EQ(first.isEmpty(), row.readsEmpty) << first.toStdString();
    EXPECT_EQ(Pings(), 3) << "one proof for each read";
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyNeverSentTest, ::testing::ValuesIn(kOwnWay), [](const auto& row) { return std::string(row.param.name); });

// A key the unit sends again after it had left it out is read again, however its reply is cut.
TEST_F(SplitReplyTest, AKeyTheUnitSendsAgainIsReadAgain)
{
    SetFault(QStringLiteral("drop-key:cmd=85,key=vendor,times=1"));
    const Status without = controller->Get_Status();
    EXPECT_EQ(without.Vendor, 0);
    const Status with = controller->Get_Status();
    ASSERT_NE(with.Vendor, 0);
    Split(proto::Cmd_Status, CutBefore("vendor"), 300);
    EXPECT_EQ(controller->Get_Status().Vendor, with.Vendor);
}

// ---- bytes after the text ------------------------------------------------------------------------

struct TrailerCase {
    const char* name;
    int value;  // the simulated unit's trailer: 0 a NUL, 1 a line without a key, 2 an unfinished key line
    // Pings that ask where the reply ends: none after a NUL (the text ends at its last line), one
    // after a line of its own, two after a value left open (an answer inside a value counts only
    // when the second one's follows it at once).
    int pings;
};

const TrailerCase kTrailers[] = {{"Nul", 0, 0}, {"TrailerLine", 1, 1}, {"UnfinishedLastLine", 2, 2}};

class TrailerTest : public SplitReplyTest, public ::testing::WithParamInterface<std::tuple<ReaderCase, TrailerCase>> {};

// A unit that sends bytes after its text (a C string's NUL, a line of its own, a line it never
// finishes): its reply is read at once as the same text without them reads, its end asked of the
// unit, and what it sent is taken whole. Cut before the trailer's last byte, the reply is read
// as soon as its text is whole or the unit answered; a trailer that comes after a whole text is
// never read into the next reply.
TEST_P(TrailerTest, IsReadAtOnceAsTheTextWithoutIt)
{
    const auto& [c, trailer] = GetParam();
    const QString plain = c.read(*controller);
    ASSERT_FALSE(plain.isEmpty());
    SetFault(QStringLiteral("trailer:cmd=%1,value=%2").arg(c.command).arg(trailer.value));
    const QString sent = controller->Get_SpecificCommand(c.command, QString());
    ASSERT_GT(sent.size(), 0);
    device->ClearLog();
    std::uint32_t start = TickCount();
    EXPECT_EQ(c.read(*controller), plain);
    EXPECT_LT(TicksSince(start), 500u);
    EXPECT_EQ(vl::FromLatin1Bytes(vl::link::strReply), sent);
    EXPECT_EQ(Pings(), trailer.pings);

    Split(c.command, -1, 300);
    start = TickCount();
    EXPECT_EQ(c.read(*controller), plain);
    EXPECT_LT(TicksSince(start), 800u);
    device->ClearFaults();
    EXPECT_EQ(c.read(*controller), plain) << "the next reply";
}

INSTANTIATE_TEST_SUITE_P(Readers, TrailerTest, ::testing::Combine(::testing::ValuesIn(kReaders, kReaders + 10), ::testing::ValuesIn(kTrailers)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
                         });

// ---- bytes after the text, the ping that asks for its end answered after the reader's time -----

struct JunkCase {
    const char* name;
    int trailer;  // the simulated unit's trailer: 1 a line without a key, 3 a stray 0xFF
};

const JunkCase kJunk[] = {{"LineOfLetters", 1}, {"StrayFF", 3}};

class JunkTest : public SplitReplyTest, public ::testing::WithParamInterface<std::tuple<ReaderCase, JunkCase>> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SplitReplyTest::SetUp());
        timings.requestWait = 300;
        timings.statusWait = 300;
        timings.scanWait = 300;
        timings.replyEndPingWait = 300;
        vl::link::SetTimings(timings);
    }
};

// A unit that sends bytes after its text's last line that open no bracket, and answers the ping
// asking for the text's end only after the reader's time: the text holds every key its reader
// counts, so the reader reads what the tidy unit's reply gives, and the next reply is read too.
TEST_P(JunkTest, IsReadAsTheTidyReplyWhenTheEndsPingIsAnsweredLate)
{
    const auto& [c, junk] = GetParam();
    const QString tidy = c.read(*controller);
    ASSERT_FALSE(tidy.isEmpty());
    SetFault(QStringLiteral("trailer:cmd=%1,value=%2").arg(c.command).arg(junk.trailer));
    SetFault(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(proto::Cmd_Ping).arg(WaitOf(c) + 150));
    EXPECT_EQ(c.read(*controller), tidy);
    EXPECT_EQ(c.read(*controller), tidy) << "the next reply";
}

INSTANTIATE_TEST_SUITE_P(Readers, JunkTest, ::testing::Combine(::testing::ValuesIn(kReaders, kReaders + 10), ::testing::ValuesIn(kJunk)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
                         });

// A unit that cuts its last line inside its value, and sends a stray byte after every packet: the
// answer to the ping asking for the end begins inside that value, and the answer to a second ping
// follows it past the stray byte. The reply ends there, and every later reply is read.
TEST_F(SplitReplyTest, ACutLastLineWithAByteAfterEveryAnswerLeavesTheLaterRepliesRead)
{
    // The readers that parse (a raw reply shows the stray bytes as the unit sent them).
    const std::span<const ReaderCase> readers(kReaders, 10);
    QStringList tidy;
    for (const ReaderCase& c : readers)
        tidy << c.read(*controller);
    SetFault(QStringLiteral("trailer:cmd=%1,times=1,value=2").arg(proto::Cmd_Status));
    SetFault(QStringLiteral("packet-end:value=2"));
    device->ClearLog();
    EXPECT_EQ(kReaders[4].read(*controller), tidy[4]);
    EXPECT_EQ(Pings(), 2) << "one that asks for the end, one more for the answer inside the value";
    for (std::size_t i = 0; i < readers.size(); ++i)
        EXPECT_EQ(readers[i].read(*controller), tidy[static_cast<qsizetype>(i)]) << readers[i].name;
    EXPECT_TRUE(WaitUntil([] { return !vl::link::WireBusy(); }, 2000));
}

// A unit that leaves out every key the readers do not count and ends some texts with a NUL
// connects as fast as one that sends every key: each reply not whole costs one ping's round trip.
TEST_F(SplitReplyTest, AUnitLeavingOutUncountedKeysConnectsAsFastAsOneSendingEveryKey)
{
    controller->Disconnect();
    std::uint32_t start = TickCount();
    ASSERT_TRUE(ConnectAndWait(10000));
    const std::uint32_t plain = TicksSince(start);
    controller->Disconnect();
    SetFault(QStringLiteral("drop-key:cmd=20,key=pri_var/pri_major/pri_minor/nic_var/nic_major/nic_minor/sta_var/"
                            "sta_major/sta_minor"));
    SetFault(QStringLiteral("drop-key:cmd=83,key=channel_list"));
    SetFault(QStringLiteral("trailer:cmd=23"));
    SetFault(QStringLiteral("trailer:cmd=36"));
    device->ClearLog();
    start = TickCount();
    ASSERT_TRUE(ConnectAndWait(10000));
    const std::uint32_t leavingOut = TicksSince(start);
    EXPECT_LT(leavingOut, plain + 1000) << "plain " << plain << " ms";
    EXPECT_EQ(controller->GeneralInformation()->strStationCardFirmwareVersion(), QString());
    EXPECT_EQ(controller->GeneralInformation()->lngChannelList(), 2047) << "no list: channels 1 to 11";
    EXPECT_EQ(controller->GeneralInformation()->lngEncryption_Capability(), device->Config().wepKeySize);
    EXPECT_EQ(controller->GeneralInformation()->strWhich_Par(), QStringLiteral("real"));
    EXPECT_EQ(Pings(), 2) << "one proof for each reply that is not whole (a NUL after the last line leaves it whole)";
}

// ---- bytes after every packet -------------------------------------------------------------------

struct PacketEndCase {
    const char* name;
    const char* fault;
};

const PacketEndCase kPacketEnds[] = {{"NulAfterEveryPacket", "packet-end"},
                                     {"CrLfAfterEveryPacket", "packet-end:value=1"},
                                     {"NulAfterPingAnswers", "packet-end:cmd=19"},
                                     {"CrLfAfterPingAnswers", "packet-end:cmd=19,value=1"}};

void PrintTo(const PacketEndCase& c, std::ostream* os) { *os << c.name; }

// The keys a unit may leave out of a reader's reply (none: the reader counts every key it keeps).
QString UncountedKeys(int command)
{
    switch (command) {
    case proto::Cmd_GeneralInformation:
        return QStringLiteral("pri_var/pri_major/pri_minor/nic_var/nic_major/nic_minor/sta_var/sta_major/sta_minor");
    case proto::Cmd_RadioCard: return QStringLiteral("channel_list");
    case proto::Cmd_Status: return QStringLiteral("vendor/network_type");
    case proto::Cmd_LinkTest: return QStringLiteral("vendor");
    default: return {};
    }
}

class PacketEndReaderTest : public SplitReplyTest,
                            public ::testing::WithParamInterface<std::tuple<ReaderCase, PacketEndCase>> {};

// A unit that ends every packet (or only its ping's answers) with a NUL or CR LF in the same send,
// also one leaving out what it may leave out: each reader reads what it reads of the tidy unit,
// at once. The answer that ends a proof is a whole packet, whatever its send carries after it.
TEST_P(PacketEndReaderTest, IsReadAsTheTidyUnitsReplyAtOnce)
{
    const auto& [c, end] = GetParam();
    for (const bool leavingOut : {false, true}) {
        const QString keys = UncountedKeys(c.command);
        if (leavingOut && keys.isEmpty())
            continue;
        SCOPED_TRACE(leavingOut ? "uncounted keys left out" : "every key sent");
        device->ClearFaults();
        if (leavingOut)
            SetFault(QStringLiteral("drop-key:cmd=%1,key=%2").arg(c.command).arg(keys));
        const QString tidy = c.read(*controller);
        ASSERT_FALSE(tidy.isEmpty());
        SetFault(QString::fromLatin1(end.fault));
        for (int read = 0; read < 2; ++read) {
            const std::uint32_t start = TickCount();
            EXPECT_EQ(c.read(*controller), tidy) << "read " << read + 1;
            EXPECT_LT(TicksSince(start), 500u);
        }
        EXPECT_FALSE(vl::link::WireBusy()) << "an answer's trailing bytes left something owed";
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, PacketEndReaderTest,
                         ::testing::Combine(::testing::ValuesIn(kReaders, kReaders + 10), ::testing::ValuesIn(kPacketEnds)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
                         });

class PacketEndConnectTest : public SplitReplyTest, public ::testing::WithParamInterface<PacketEndCase> {};

// Such a unit connects within a second of the tidy one and its download reads the same values,
// also when it leaves out the card versions and the channel list.
TEST_P(PacketEndConnectTest, ConnectsAsFastAsTheTidyUnit)
{
    controller->Disconnect();
    std::uint32_t start = TickCount();
    ASSERT_TRUE(ConnectAndWait(10000));
    const std::uint32_t tidy = TicksSince(start);
    const auto info = controller->GeneralInformation();
    const QString version = info->strFirmware_Version() + info->strStationCardFirmwareVersion();
    for (const bool leavingOut : {false, true}) {
        SCOPED_TRACE(leavingOut ? "card versions and channel list left out" : "every key sent");
        controller->Disconnect();
        device->ClearFaults();
        SetFault(QString::fromLatin1(GetParam().fault));
        if (leavingOut) {
            SetFault(QStringLiteral("drop-key:cmd=20,key=%1").arg(UncountedKeys(proto::Cmd_GeneralInformation)));
            SetFault(QStringLiteral("drop-key:cmd=83,key=channel_list"));
        }
        start = TickCount();
        ASSERT_TRUE(ConnectAndWait(10000));
        EXPECT_LT(TicksSince(start), tidy + 1000) << "the tidy unit: " << tidy << " ms";
        const auto read = controller->GeneralInformation();
        EXPECT_EQ(read->strFirmware_Version() + read->strStationCardFirmwareVersion(),
                  leavingOut ? read->strFirmware_Version() : version);
        EXPECT_EQ(read->lngEncryption_Capability(), device->Config().wepKeySize);
        EXPECT_EQ(read->lngChannelList(), leavingOut ? 2047 : device->Config().channelList);
        EXPECT_EQ(read->strWhich_Par(), QStringLiteral("real"));
        EXPECT_EQ(controller->Parameter_1()->strVL_Name(), device->Record().vlName);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, PacketEndConnectTest, ::testing::ValuesIn(kPacketEnds),
                         [](const auto& row) { return std::string(row.param.name); });

// A unit slow to answer pings (up to the 4 s a ping before a write may take) that leaves out the
// status reply's uncounted keys: every status and link test keeps its reply. It runs at half the
// program's timings: the waits the pings' lateness is measured against (the end ping's, the
// status's and the link test's) and the lateness itself are half as long.
TEST_F(SplitReplyTest, PingsAnsweredLateStillEndTheirReplies)
{
    constexpr int kHalf = 2;
    for (int LinkTimings::*wait : {&LinkTimings::statusWait, &LinkTimings::replyEndPingWait, &LinkTimings::owedReplyWait})
        timings.*wait /= kHalf;
    vl::link::SetTimings(timings);
    const int linkTestWait = 1000 / kHalf;
    const Status tidy = controller->Get_Status();
    ASSERT_FALSE(IsEmptyRecord(tidy));
    const Link_Test tidyTest = controller->Get_LinkTest(linkTestWait);
    ASSERT_FALSE(IsEmptyRecord(tidyTest));
    // The last row stays 200 ms short of the ping's wait: the margin a loaded machine needs.
    for (const int late : {2500 / kHalf, 3500 / kHalf, timings.replyEndPingWait - 200}) {
        SCOPED_TRACE(QStringLiteral("pings answered %1 ms late").arg(late).toStdString());
        SetFault(QStringLiteral("drop-key:cmd=85,key=vendor/network_type,times=1"));
        SetFault(QStringLiteral("delay:cmd=19,value=%1,times=1").arg(late));
        const Status status = controller->Get_Status();
        EXPECT_EQ(status.Network_Name, tidy.Network_Name);
        EXPECT_EQ(status.Ap_Name, tidy.Ap_Name);
        EXPECT_EQ(status.RSSI, tidy.RSSI);
        EXPECT_EQ(status.Channel_ID, tidy.Channel_ID);
        SetFault(QStringLiteral("drop-key:cmd=86,key=vendor,times=1"));
        SetFault(QStringLiteral("delay:cmd=19,value=%1,times=1").arg(late));
        const Link_Test test = controller->Get_LinkTest(linkTestWait);
        EXPECT_EQ(test.Partner_Name, tidyTest.Partner_Name);
        EXPECT_EQ(test.Station_Signal, tidyTest.Station_Signal);
        EXPECT_FALSE(vl::link::WireBusy());
    }
}

// Bytes inside a value that look like a ping's answer, at the end of a piece that comes while the
// ping asking for the reply's end is out: the reply is read whole, never cut there.
TEST_F(SplitReplyTest, AnAnswerLookAlikeInsideAValueNeverEndsAReply)
{
    const QString tidy = ListRead(controller->Get_ScannedPeerNetworks());
    ASSERT_FALSE(tidy.isEmpty());
    const qsizetype headerLine = vl::link::strReply.indexOf('\n') + 1;
    // The header line first (not whole: its end is asked), then up to the look-alike's end.
    const qsizetype first = proto::kHeaderSize + headerLine;
    const qsizetype second = first + 7 + proto::kHeaderSize;
    SetFault(QStringLiteral("look-alike:cmd=87,times=1"));
    SetFault(QStringLiteral("split:cmd=87,times=1,value=150,at=%1/%2").arg(first).arg(second));
    device->ClearLog();
    EXPECT_EQ(ListRead(controller->Get_ScannedPeerNetworks()), tidy);
    EXPECT_EQ(Pings(), 2) << "one that asks for the end, one more for the answer inside the value";
    EXPECT_TRUE(WaitUntil([] { return !vl::link::WireBusy(); }, 2000));
    EXPECT_EQ(ListRead(controller->Get_ScannedPeerNetworks()), tidy) << "the next reply";
}

class NoFinalLineFeedTest : public SplitReplyTest, public ::testing::WithParamInterface<ReaderCase> {};

// A unit whose last line has no line feed: its reply is whole at that line's closing bracket and
// taken at once; cut inside that line, its end is asked of the unit once the rest came.
TEST_P(NoFinalLineFeedTest, IsReadAtOnce)
{
    const ReaderCase& c = GetParam();
    const QString whole = c.read(*controller);
    ASSERT_FALSE(whole.isEmpty());
    for (const int cutFromTheEnd : {0, -3}) {
        SCOPED_TRACE(cutFromTheEnd == 0 ? "in one piece" : "its last bytes 100 ms late");
        device->ClearLog();
        SetFault(QStringLiteral("no-final-lf:cmd=%1,times=1").arg(c.command));
        if (cutFromTheEnd < 0)
            Split(c.command, cutFromTheEnd, 100);
        const std::uint32_t start = TickCount();
        EXPECT_EQ(c.read(*controller), whole);
        EXPECT_LT(TicksSince(start), 500u);
        EXPECT_FALSE(device->Faults().Has(Fault::NoFinalLineFeed));
        EXPECT_EQ(Pings(), cutFromTheEnd == 0 ? 0 : 1) << "whole at its closing bracket: no proof needed";
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, NoFinalLineFeedTest, ::testing::ValuesIn(kReaders, kReaders + 10),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Send Command --------------------------------------------------------------------------------

// A raw command's reply is everything the unit sent before it answered the ping that asks for
// the reply's end, also what came after a line's end; it ends as soon as the unit answered, and
// whoever asks is told each piece as it arrives.
TEST_F(SplitReplyTest, ARawReplyIsEverythingBeforeTheProofsAnswerToldPieceByPiece)
{
    const QString whole = controller->Get_SpecificCommand(proto::Cmd_Status, QString());
    ASSERT_TRUE(whole.endsWith(QLatin1Char('\n')));
    const qsizetype firstLine = whole.indexOf(QLatin1Char('\n')) + 1;
    SetFault(QStringLiteral("split:cmd=%1,times=1,value=300,at=%2/%3")
                 .arg(proto::Cmd_Status)
                 .arg(proto::kHeaderSize + firstLine)
                 .arg(proto::kHeaderSize + firstLine + 5));
    QStringList told;
    const std::uint32_t start = TickCount();
    EXPECT_EQ(controller->Get_SpecificCommand(proto::Cmd_Status, QString(), [&told](const QString& s) { told << s; }), whole);
    const std::uint32_t took = TicksSince(start);
    EXPECT_GE(took, 600u) << "ended before its last piece";
    EXPECT_LT(took, 1100u) << "waited on after the unit answered";
    EXPECT_EQ(told, (QStringList{whole.left(firstLine), whole.left(firstLine + 5), whole}));
    // A unit that answers at once frees the wire at once.
    const std::uint32_t again = TickCount();
    EXPECT_EQ(controller->Get_SpecificCommand(proto::Cmd_Status, QString()), whole);
    EXPECT_LT(TicksSince(again), 300u);
}

// ---- every kind of caller meets a reply held for its rest and the ping that asks for its end ------

// A request that lets go of a unit, made while a text reply is held for its rest, goes out once
// that reply is whole; each gets its own reply.
TEST_F(SplitReplyTest, ALetGoRequestWaitsForTheHeldReplyAndEachGetsItsOwn)
{
    ASSERT_TRUE(controller->Set_TurnOnConstantTransmitMode());
    const QString status = Describe(controller->Get_Status());
    device->ClearLog();
    Split(proto::Cmd_Status, proto::kHeaderSize, 250);
    std::optional<bool> off;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code == proto::Cmd_Status && !off)
            QTimer::singleShot(60, [&] { off = controller->Set_TurnOffConstantTransmitMode(); });
    });
    EXPECT_EQ(Describe(controller->Get_Status()), status);
    ASSERT_TRUE(WaitUntil([&] { return off.has_value(); }));
    EXPECT_TRUE(*off);
    EXPECT_FALSE(device->Radio().constantTransmit);
    EXPECT_EQ(device->Log().TcpCodes(), (QVector<int>{proto::Cmd_Status, proto::Cmd_Ping, proto::Cmd_TestSubCommand}));
}

// Requests made while the ping that proves a held reply is out wait for the ping's answer and
// then go out, each with its own reply; none takes the ping's answer, and the held reply is
// still read.
TEST_F(SplitReplyTest, RequestsMadeWhileThePingIsOutNeverTakeItsAnswer)
{
    ASSERT_TRUE(controller->Set_TurnOnConstantTransmitMode());
    const QString ip = Describe(controller->Get_IPSettings());
    SetFault(QStringLiteral("drop-key:cmd=85,key=vendor"));
    // The ping's answer leaves late enough for both requests below to meet the ping on the wire.
    SetFault(QStringLiteral("delay:cmd=19,times=1,value=500"));
    device->ClearLog();
    std::optional<bool> off;
    std::optional<QString> inner;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code != proto::Cmd_Ping || off)
            return;
        QTimer::singleShot(0, [&] { inner = Describe(controller->Get_IPSettings()); });
        QTimer::singleShot(250, [&] { off = controller->Set_TurnOffConstantTransmitMode(); });
    });
    const Status status = controller->Get_Status();
    EXPECT_FALSE(IsEmptyRecord(status));
    EXPECT_EQ(status.Vendor, 0);
    ASSERT_TRUE(WaitUntil([&] { return off && inner; }));
    EXPECT_TRUE(*off);
    EXPECT_FALSE(device->Radio().constantTransmit);
    EXPECT_EQ(*inner, ip);
    const QVector<int> codes = device->Log().TcpCodes();
    ASSERT_EQ(codes.size(), 4);
    EXPECT_EQ(codes.mid(0, 2), (QVector<int>{proto::Cmd_Status, proto::Cmd_Ping}))
        << "a request went out before the ping was answered";
    EXPECT_EQ(codes.count(proto::Cmd_IPSettings), 1);
    EXPECT_EQ(codes.count(proto::Cmd_TestSubCommand), 1);
}

// A request made inside the wait of a reply held for its rest waits while the reply is on the
// wire (nothing sent meanwhile) and goes out once it is whole; the outer request keeps its whole
// reply and the inner one gets its own.
TEST_F(SplitReplyTest, NestedRequestsInsideAHeldReplysWaitNeverCutIt)
{
    const QString status = Describe(controller->Get_Status());
    const QString ip = Describe(controller->Get_IPSettings());
    Split(proto::Cmd_Status, proto::kHeaderSize, 250);
    device->ClearLog();
    std::optional<QString> duringTheGap;
    std::optional<QVector<int>> sentBeforeIt;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code != proto::Cmd_Status || duringTheGap)
            return;
        QTimer::singleShot(30, [&] {
            duringTheGap = Describe(controller->Get_IPSettings());
            sentBeforeIt = device->Log().TcpCodes();
        });
    });
    EXPECT_EQ(Describe(controller->Get_Status()), status);
    ASSERT_TRUE(WaitUntil([&] { return duringTheGap.has_value(); }));
    EXPECT_EQ(*duringTheGap, ip);
    // The held reply's end is proven (a ping) before anything else goes out.
    EXPECT_EQ(*sentBeforeIt, (QVector<int>{proto::Cmd_Status, proto::Cmd_Ping, proto::Cmd_IPSettings}))
        << "the inner request did not wait for the held reply";
}

// A window opened inside the wait of the ping that proves a held reply makes its own request
// once the ping is answered, and that reply needs a proof too: each request keeps its own
// proven reply, the outer one too.
TEST_F(SplitReplyTest, AProofMadeInsideAnotherProofsWaitLeavesEachItsReply)
{
    SetFault(QStringLiteral("drop-key:cmd=85,key=vendor"));
    SetFault(QStringLiteral("delay:cmd=19,times=1,value=300"));
    std::optional<Status> inner;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code != proto::Cmd_Ping || Pings() != 1)
            return;
        // A box over the wait: its own loop runs until it closes, and its request goes out once
        // the wire is free.
        QTimer::singleShot(0, [&] {
            WaitUntil([] { return !vl::link::blnPacketPending; }, 3000);
            inner = controller->Get_Status();
        });
    });
    const Status outer = controller->Get_Status();
    ASSERT_TRUE(inner.has_value());
    EXPECT_FALSE(IsEmptyRecord(*inner));
    EXPECT_FALSE(IsEmptyRecord(outer)) << "the outer request lost its proven reply";
    EXPECT_EQ(outer.Vendor, 0);
    EXPECT_EQ(Describe(outer), Describe(*inner));
    EXPECT_EQ(Pings(), 2);
}

// A request abandoned (Disconnect, a restart, a new download, a forced unload) while the ping
// that asks for its reply's end is out ends with no reply; the ping's late answer is not read
// into the next reply, whose end is asked again.
TEST_F(SplitReplyTest, ARequestAbandonedWhileThePingIsOutEndsWithNoReply)
{
    SetFault(QStringLiteral("drop-key:cmd=85,key=vendor"));
    SetFault(QStringLiteral("delay:cmd=19,times=1,value=300"));
    bool abandoned = false;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code == proto::Cmd_Ping && !abandoned)
            QTimer::singleShot(50, [&] {
                abandoned = true;
                vl::link::AbandonOutstandingRequest();
            });
    });
    const int statusWait = vl::link::LinkTimings().statusWait;
    const std::uint32_t start = TickCount();
    EXPECT_TRUE(IsEmptyRecord(controller->Get_Status()));
    EXPECT_TRUE(abandoned);
    EXPECT_LT(TicksSince(start), static_cast<std::uint32_t>(statusWait + 250)) << "the wait ran on after the abandon";
    Delay(400);  // the ping's late answer comes while nothing is on the wire
    const Status status = controller->Get_Status();
    EXPECT_FALSE(IsEmptyRecord(status));
    EXPECT_EQ(status.Vendor, 0);
    EXPECT_EQ(Pings(), 2);
}

// Replies whose end their shape tells are not held: a page read at its 256 bytes, an
// acknowledgement at its header, whatever gap cuts them.
TEST_F(SplitReplyTest, FixedShapeRepliesAreCutByTheirShapeWhateverTheGap)
{
    const QByteArray page = device->GetFlash().Read(proto::kBootBase, proto::kFlashPageSize).value_or(QByteArray());
    ASSERT_EQ(page.size(), proto::kFlashPageSize);
    Split(proto::Cmd_LoadAddress, 10, 250);
    ASSERT_TRUE(vl::link::WriteLoadAddress(proto::kBootBase));
    Split(proto::Cmd_ReadPage, proto::kHeaderSize + 100, 250);
    ImagePage read{};
    ASSERT_TRUE(vl::link::ReadBlock(read));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.data()), proto::kFlashPageSize), page);
    EXPECT_FALSE(device->Faults().Has(Fault::SplitReply));
    EXPECT_EQ(controller->Get_SystemTimer(), QStringLiteral("7320")) << "the next request's reply";
}

// The connection ends while the ping that asks for a held reply's end is out, within the
// request's own wait or after it (the ping's own wait): the request ends at once with no reply;
// it never takes the piece that came as the whole.
TEST_F(SplitReplyTest, AConnectionClosedWhileAReplyIsHeldEndsItsRequestWithNoReply)
{
    for (const bool afterItsOwnWait : {false, true}) {
        SCOPED_TRACE(afterItsOwnWait ? "after the request's own wait" : "within the request's own wait");
        if (!device->IsOn()) {
            ASSERT_TRUE(device->PowerOn());
            ASSERT_TRUE(Reconnect(10000));
        }
        // Cut inside its header line, or before its last key: a text that holds its counted key.
        SetFault(QStringLiteral("split:cmd=85,times=1,value=5000,at=%1").arg(afterItsOwnWait ? -18 : 33));
        const int offAfterMs = afterItsOwnWait ? 1300 : 100;
        const auto connection = QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(),
                                                 [&](const vl::sim::RequestRecord& r) {
                                                     if (r.code == proto::Cmd_Status)
                                                         QTimer::singleShot(offAfterMs, device.get(), [&] { device->PowerOff(); });
                                                 });
        const std::uint32_t start = TickCount();
        vl::link::Exchange request(vl::link::HoldsKeys({QStringLiteral("network_name"), QStringLiteral("network_type")}));
        EXPECT_FALSE(vl::link::StandardRequest(request, proto::Cmd_Status, {}, 1000));
        EXPECT_FALSE(request.Answered());
        EXPECT_LT(TicksSince(start), 2500u) << "the wait ran on after the close";
        QObject::disconnect(connection);
    }
}

}  // namespace
}  // namespace vl::test
