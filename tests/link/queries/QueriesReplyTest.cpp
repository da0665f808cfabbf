// Reply shapes a real device does not send (malformed lists, odd numbers, lines out of order),
// from a small peer on the command port that answers every request with one scripted reply.
#include "QueryRecordChecks.h"

#include "controller/Packets.h"
#include "controller/Queries.h"
#include "controller/Timings.h"

#include "platform/SteadyClock.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsGeneralInformation.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace vl::test {
namespace {

using namespace vl::link;
namespace proto = vl::protocol;

// Each test here plays the unit's side itself: a server on the command port accepts the one client
// connection, and OnRequest records every request together with the busy flag at that moment, then
// answers with the scripted reply, at once or held back.
class QueriesReplyTest : public ::testing::Test {
protected:
    // Order matters: short waits and a reset state come first, the server must listen before the
    // client connects, and the socket is attached only once both ends report the connection.
    void SetUp() override
    {
        LinkTimings t;
        // All three waits are cut to 300 ms so replies that never come cost little;
        // AcknowledgementDecidesTheCommandResults builds its late reply on this value.
        t.requestWait = 300;
        t.statusWait = 300;
        t.scanWait = 300;
        SetTimings(t);
        ResetCommunicationState();
        blnDiagnostics = false;
        ASSERT_TRUE(m_server.listen(QHostAddress(QStringLiteral("10.77.0.11")), proto::kCommandPort));
        // Only one client ever connects, so m_peer ends up as that connection, and each readyRead
        // on it becomes one call of OnRequest.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_peer = m_server.nextPendingConnection();
            QObject::connect(m_peer, &QTcpSocket::readyRead, [this] { OnRequest(); });
        });
        m_client.connectToHost(QStringLiteral("10.77.0.11"), proto::kCommandPort);
        // The accept on the server side and the connected state on the client side come in
        // separate events, so both are waited for before the socket is used.
        ASSERT_TRUE(WaitUntil([this] { return m_peer && m_client.state() == QAbstractSocket::ConnectedState; }));
        AttachCommandSocket(&m_client);
    }

    void TearDown() override
    {
        // Detached first, so that no worker is left attached to m_client, which is destroyed with
        // the fixture after TearDown.
        AttachCommandSocket(nullptr);
        ResetCommunicationState();
        // Puts back the waits that SetUp shortened, so suites that run later see the normal
        // timings.
        ResetTimings();
    }

    // Every request is answered with this result code and reply text; none: no reply. A ping (one
    // that asks for a reply's end among them) is answered as a unit answers it: an acknowledgement
    // alone.
    void Answer(quint8 result, const QStringList& lines, const QString& header = QStringLiteral("reply"))
    {
        // The reply text is the header line followed by each line, each ending in a newline; for
        // example, header "status" and lines {"rssi: [48]"} give "status\nrssi: [48]\n", sent as
        // Latin-1.
        QString text = header + u'\n';
        for (const QString& line : lines)
            text += line + u'\n';
        m_reply = std::make_pair(result, text.toLatin1());
    }
    // Sends the payload byte for byte, with no header and no newlines added, for tests that need
    // an empty payload or exact bytes.
    void AnswerRaw(quint8 result, const QByteArray& payload) { m_reply = std::make_pair(result, payload); }
    // The next reply leaves `ms` late; replies to requests that come meanwhile leave right after
    // it, in order, as a unit's do.
    void AnswerNextLate(int ms) { m_nextLateMs = ms; }

    // Each reply carries the request's own packet id. A ping always gets a bare acknowledgement,
    // whatever the script says, and with no script nothing at all is sent.
    void OnRequest()
    {
        // Everything buffered is taken as one request; the wire tests compare each recorded entry
        // with one whole packet.
        const QByteArray request = m_peer->readAll();
        m_requests.push_back(request);
        // Recorded on arrival, so the wire test can show that the busy flag was set while the
        // request was on the wire.
        m_busyAtRequest.push_back(blnCommandBusy);
        if (!m_reply)
            return;
        const bool ping = proto::PacketCode(request) == proto::Cmd_Ping;
        const QByteArray reply = proto::BuildPacket(ping ? proto::kAck : m_reply->first, proto::PacketId(request),
                                                    ping ? QByteArray() : m_reply->second);
        // std::exchange reads the lateness and clears it, so only one reply is delayed; with
        // AnswerNextLate(500), the first reply waits 500 ms, and a request arriving meanwhile
        // finds late at 0 but m_holding true, so its reply queues behind the first.
        const int late = std::exchange(m_nextLateMs, 0);
        if (late <= 0 && !m_holding) {
            m_peer->write(reply);
            return;
        }
        // Held replies build up in arrival order; if a timer is already running, it will send
        // these too.
        m_held += reply;
        if (m_holding)
            return;
        m_holding = true;
        // The timer has m_peer as its context, so it does not fire once that socket is gone; all
        // held replies leave in a single write, and the buffer is emptied for the next hold.
        QTimer::singleShot(late, m_peer, [this] {
            m_holding = false;
            m_peer->write(std::exchange(m_held, {}));
        });
    }

    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
    QTcpSocket m_client;
    // Empty means no reply; otherwise first is the result code and second is the payload.
    std::optional<std::pair<quint8, QByteArray>> m_reply;
    // Delay in milliseconds for the next reply only; zero or less sends at once.
    int m_nextLateMs = 0;
    bool m_holding = false;  // a late reply is held, and the replies behind it
    QByteArray m_held;
    // Kept parallel to m_busyAtRequest: entry i of that list is blnCommandBusy when request i
    // arrived.
    QList<QByteArray> m_requests;
    QList<bool> m_busyAtRequest;
};

// Latin-1 keeps each byte of the literal as one character, so lines reach the peer exactly as
// written.
QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* line : lines)
        out << QString::fromLatin1(line);
    return out;
}

// ---- records -----------------------------------------------------------------------------------

struct StatusCase {
    const char* name;
    QStringList lines;
    QString expected;      // Describe() of the record
    qint32 expectedAPType; // GeneralInformation's access-point type afterwards (-1 before)
};

// Across the cases, the record is filled only when network_name, ap_name, rssi and channel_id each
// appear exactly once (case-sensitive); vendor sets the access-point type even when the record
// stays empty.
TEST_F(QueriesReplyTest, StatusRecordCountsItsFourKeys)
{
    // Expected failures compare against the text of a default record, not a fixed string.
    const QString empty = Describe(Status{});
    const StatusCase cases[] = {
        {"four counted keys and vendor 5",
         Lines({"network_name: [Office]", "ap_name: [AP-1]", "rssi: [48]", "channel_id: [6]", "vendor: [5]",
                "network_type: [4]"}),
         "Office|AP-1|48|6|5|4", 5},
        {"the same without ap_name keeps the vendor",
         Lines({"network_name: [Office]", "rssi: [48]", "channel_id: [6]", "vendor: [5]", "network_type: [4]"}), empty, 5},
        {"a counted number that does not convert still counts",
         Lines({"network_name: [Office]", "ap_name: [AP-1]", "rssi: [strong]", "channel_id: [6]"}),
         "Office|AP-1|0|6|0|0", -1},
        {"numbers round halves to even",
         Lines({"network_name: [N]", "ap_name: [A]", "rssi: [12.5]", "channel_id: [13.5]"}), "N|A|12|14|0|0", -1},
        {"an extra counted key", Lines({"network_name: [N]", "ap_name: [A]", "rssi: [1]", "channel_id: [2]", "ap_name: [B]"}),
         empty, -1},
        {"a repeated key does not stand in for a missing one",
         Lines({"network_name: [N]", "network_name: [M]", "rssi: [1]", "channel_id: [2]"}), empty, -1},
        {"keys compare case-sensitively",
         Lines({"network_name: [N]", "ap_name: [A]", "RSSI: [1]", "channel_id: [2]"}), empty, -1},
        {"unknown keys are ignored",
         Lines({"network_name: [N]", "ap_name: [A]", "rssi: [1]", "noise: [9]", "channel_id: [2]"}), "N|A|1|2|0|0", -1},
        {"the last vendor line is kept",
         Lines({"network_name: [N]", "ap_name: [A]", "rssi: [1]", "channel_id: [2]", "vendor: [3]", "vendor: [8]"}),
         "N|A|1|2|8|0", 8},
        {"no lines", {}, empty, -1},
    };
    // lngAPType is set to -1 before each case, so an expected -1 means the reply left it
    // untouched.
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentGeneralInformation()->set_lngAPType(-1);
        Answer(proto::kAck, c.lines, QStringLiteral("status"));
        EXPECT_EQ(Describe(ReadStatus()), c.expected);
        EXPECT_EQ(CurrentGeneralInformation()->lngAPType(), c.expectedAPType);
    }
    // A refusal gives the empty record and touches nothing, even with a vendor line.
    CurrentGeneralInformation()->set_lngAPType(-1);
    // The refused reply still carries "vendor: [5]", yet the type must stay at -1.
    Answer(proto::kNak, cases[0].lines);
    EXPECT_EQ(Describe(ReadStatus()), empty);
    EXPECT_EQ(CurrentGeneralInformation()->lngAPType(), -1);
}

TEST_F(QueriesReplyTest, LinkTestRatesAreWholeMegabitsHalvesToEven)
{
    // Rates arrive in tenths of a megabit and round half to even: 55 is 5.5, giving 6; 25 is 2.5,
    // giving 2; 35 is 3.5, giving 4; 54 is 5.4, giving 5. Text that does not convert gives 0.
    const struct {
        const char* sent;
        qint32 expected;
    } rates[] = {{"110", 11}, {"55", 6}, {"20", 2}, {"10", 1}, {"25", 2}, {"35", 4}, {"54", 5}, {"fast", 0}, {"0", 0}};
    for (const auto& rate : rates) {
        SCOPED_TRACE(rate.sent);
        const QString r = QString::fromLatin1(rate.sent);
        // Station and partner get the same rate text, so one expected value checks both, and the
        // partner MAC, as the last key, shows the whole reply was read.
        Answer(proto::kAck, {"station_name: [A]", "station_signal: [1]", "station_noise: [2]", "station_rate: [" + r + "]",
                             "station_mac_address: [M1]", "partner_name: [B]", "partner_signal: [3]",
                             "partner_noise: [4]", "partner_rate: [" + r + "]", "partner_mac_address: [M2]"});
        const Link_Test t = ReadLinkTest(300);
        EXPECT_EQ(t.Station_Rate, rate.expected);
        EXPECT_EQ(t.Partner_Rate, rate.expected);
        EXPECT_EQ(t.Partner_MAC_Address, "M2");
    }
}

TEST_F(QueriesReplyTest, SystemTimerIsTheLastSysTimeValue)
{
    const struct {
        const char* name;
        quint8 result;
        QStringList lines;
        const char* expected;
    } cases[] = {
        {"one value", proto::kAck, Lines({"sys_time: [1234]"}), "1234"},
        {"the last of several", proto::kAck, Lines({"sys_time: [1]", "other: [x]", "sys_time: [2]"}), "2"},
        {"none", proto::kAck, Lines({"up: [5]"}), ""},
        {"refused", proto::kNak, Lines({"sys_time: [7]"}), ""},
    };
    // The cases show that the last sys_time wins, a reply without the key gives an empty string,
    // and a refusal gives empty even with the key present.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(c.result, c.lines);
        EXPECT_EQ(ReadSystemTimer(), QString::fromLatin1(c.expected));
    }
}

// ---- lists -------------------------------------------------------------------------------------

struct ListCase {
    const char* name;
    QStringList lines;
    QStringList expected;  // Describe() of each item
};

// One network's lines with item prefix k; A is on channel 1, B on channel 2.
QStringList NetworkItem(int k, const char* name, int capability, int noise)
{
    // For k = 1 and name "A", the lines read "1.network_name: [A]", "1.channel: [1]", and so on.
    const QString p = QString::number(k) + u'.';
    // The channel comes from the first letter: 'A' gives 1, 'B' gives 2.
    const int channel = name[0] - 'A' + 1;
    return {p + "network_name: [" + name + "]", p + "channel: [" + QString::number(channel) + "]",
            p + "capability: [" + QString::number(capability) + "]", p + "beacon_interval: [100]", p + "signal: [40]",
            p + "noise: [" + QString::number(noise) + "]"};
}

// A list is kept only when the number line converts to a value from 0 to 1024 (1.5 rounds to 2)
// and the items do not outnumber it; missing items are padded with blank records, and a second
// number line restarts the list.
TEST_F(QueriesReplyTest, NetworkScanListShapes)
{
    // A has capability 18, giving type 3 and encryption; B has capability 1, giving type 4 and
    // none, as CapabilityBitsGiveTypeAndEncryption checks bit by bit.
    const QString a = "A|ch 1|type 3|beacon 100|enc true|changed false|sig 40|noise 9";
    const QString b = "B|ch 2|type 4|beacon 100|enc false|changed false|sig 40|noise 8";
    const QString blank = Describe(Network{});
    const ListCase cases[] = {
        {"two items in reply order; capability 18 and 1",
         QStringList{"number: [2]"} + NetworkItem(1, "A", 18, 9) + NetworkItem(2, "B", 1, 8), {a, b}},
        {"number 0", QStringList{"number: [0]"}, {}},
        {"number 0 followed by items", QStringList{"number: [0]"} + NetworkItem(1, "A", 18, 9), {}},
        {"number missing", NetworkItem(1, "A", 18, 9), {}},
        {"more items than announced", QStringList{"number: [1]"} + NetworkItem(1, "A", 18, 9) + NetworkItem(2, "B", 1, 8),
         {}},
        {"fewer items than announced leave empty items",
         QStringList{"number: [3]"} + NetworkItem(1, "A", 18, 9), {a, blank, blank}},
        {"number below 0", QStringList{"number: [-1]"} + NetworkItem(1, "A", 18, 9), {}},
        {"number above 1024", QStringList{"number: [1025]"} + NetworkItem(1, "A", 18, 9), {}},
        {"number that does not convert", QStringList{"number: [two]"} + NetworkItem(1, "A", 18, 9), {}},
        {"number 1.5 rounds to 2", QStringList{"number: [1.5]"} + NetworkItem(1, "A", 18, 9) + NetworkItem(2, "B", 1, 8),
         {a, b}},
        {"a second number drops the items before it",
         QStringList{"number: [2]"} + NetworkItem(1, "A", 18, 9) + QStringList{"number: [2]"} + NetworkItem(2, "B", 1, 8),
         {blank, b}},
        {"the item number is not looked at",
         QStringList{"number: [2]"} + NetworkItem(7, "A", 18, 9) + NetworkItem(7, "B", 1, 8), {a, b}},
        {"keys without a point and unknown item keys are ignored",
         QStringList{"number: [1]", "noise: [1]", "1.colour: [red]"} + NetworkItem(1, "A", 18, 9) +
             QStringList{"2.colour: [blue]"},
         {a}},
        {"only the first point separates the prefix",
         QStringList{"number: [1]", "1.x.noise: [5]"} + NetworkItem(1, "A", 18, 9), {a}},
        {"no lines", {}, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(proto::kAck, c.lines, QStringLiteral("network scan"));
        EXPECT_EQ(Describe(ReadScannedNetworks()), c.expected);
    }
    // Refused with lines that parse as two networks, yet the list must be empty.
    Answer(proto::kNak, cases[0].lines);
    EXPECT_TRUE(ReadScannedNetworks().isEmpty());
}

TEST_F(QueriesReplyTest, CapabilityBitsGiveTypeAndEncryption)
{
    const struct {
        const char* capability;
        qint32 type;
        bool encrypted;
    } cases[] = {{"18", 3, true}, {"1", 4, false}, {"2", 3, false}, {"16", 4, true}, {"0", 4, false},
                 {"&H12", 3, true}, {"none", 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capability);
        Answer(proto::kAck, {"number: [1]", "1.network_name: [N]", QStringLiteral("1.capability: [%1]").arg(c.capability),
                             "1.noise: [0]"});
        const QVector<Network> networks = ReadScannedNetworks();
        ASSERT_EQ(networks.size(), 1);
        EXPECT_EQ(networks[0].Network_Type, c.type);
        EXPECT_EQ(networks[0].Encryption_Enabled, c.encrypted);
    }
}

TEST_F(QueriesReplyTest, PeerScanListShapes)
{
    // As the cases show, a peer's fields collect until its mac_address line, so a vendor after it
    // belongs to the next peer; a trailing vendor after the last peer empties the whole list, as
    // an extra peer does.
    const ListCase cases[] = {
        {"vendor before mac_address stays with its peer",
         Lines({"number: [2]", "1.peer_name: [P]", "1.peer_signal: [50]", "1.peer_noise: [8]", "1.vendor: [2]",
                "1.mac_address: [M1]", "2.peer_name: [Q]", "2.vendor: [3]", "2.mac_address: [M2]"}),
         {"P|sig 50|noise 8|M1|vendor 2", "Q|sig 0|noise 0|M2|vendor 3"}},
        {"vendor after mac_address goes to the next peer",
         Lines({"number: [2]", "1.peer_name: [P]", "1.mac_address: [M1]", "1.vendor: [2]", "2.peer_name: [Q]",
                "2.mac_address: [M2]"}),
         {"P|sig 0|noise 0|M1|vendor 0", "Q|sig 0|noise 0|M2|vendor 2"}},
        {"the last peer's trailing vendor",
         Lines({"number: [1]", "1.peer_name: [P]", "1.mac_address: [M1]", "1.vendor: [2]"}), {}},
        {"number 0", Lines({"number: [0]"}), {}},
        {"more peers than announced",
         Lines({"number: [1]", "1.mac_address: [M1]", "2.mac_address: [M2]"}), {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(proto::kAck, c.lines, QStringLiteral("peer scan"));
        EXPECT_EQ(Describe(ReadScannedPeerNetworks()), c.expected);
    }
}

TEST_F(QueriesReplyTest, ListOfTheLargestAnnouncedSizeIsKept)
{
    // 1024 is the largest number kept; the network scan case shows that 1025 drops the list.
    QStringList lines{"number: [1024]"};
    for (int k = 1; k <= 1024; ++k)
        lines << QStringLiteral("%1.mac_address: [M%1]").arg(k);
    Answer(proto::kAck, lines);
    const QVector<Peer_Network> peers = ReadScannedPeerNetworks();
    ASSERT_EQ(peers.size(), 1024);
    EXPECT_EQ(peers.back().Peer_MAC_Address, "M1024");
}

// ---- requests on the wire ----------------------------------------------------------------------

struct WireCase {
    const char* name;
    std::function<void()> call;
    quint8 command;
    QByteArray payload;
};

TEST_F(QueriesReplyTest, EachWorkerSendsItsCommandAndPayloadOnce)
{
    // The third field is the command code sent on the wire; the Latin-1 rows show é and ÿ leaving
    // as the single bytes 0xE9 and 0xFF.
    const WireCase cases[] = {
        {"status", [] { ReadStatus(); }, 85, {}},
        {"system timer", [] { ReadSystemTimer(); }, 80, {}},
        {"IP settings", [] { ReadIPSettings(); }, 82, {}},
        {"network scan", [] { ReadScannedNetworks(); }, 84, {}},
        {"peer scan", [] { ReadScannedPeerNetworks(); }, 87, {}},
        {"link test", [] { ReadLinkTest(300); }, 86, {}},
        {"partner name", [] { SetPeerNetwork(QStringLiteral("ABC")); }, 97, "test_partner_name: [ABC]"},
        {"partner name, Latin-1", [] { SetPeerNetwork(QStringLiteral("S\u00e9")); }, 97, "test_partner_name: [S\xe9]"},
        {"transmit mode", [] { SetTransmitMode(); }, 95, "\x35"},
        {"constant transmit on", [] { TurnOnConstantTransmit(); }, 95, "\x39"},
        {"constant transmit off", [] { TurnOffConstantTransmit(); }, 95, "\x41"},
        {"clear scan list", [] { ClearScannedNetworkList(); }, 95, "\x42"},
        {"raw command with text", [] { SendSpecificCommand(20, QStringLiteral("ab\u00ff")); }, 20, "ab\xff"},
        {"raw command without text", [] { SendSpecificCommand(255, QString()); }, 255, {}},
        {"raw code 0", [] { SendSpecificCommand(0, QString()); }, 0, {}},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines are empty, so readers get the header alone and may follow up with a ping; the logs
        // are cleared so only this call's requests are counted.
        Answer(proto::kAck, {});
        m_requests.clear();
        m_busyAtRequest.clear();
        c.call();
        // A reader's reply without its keys ("reply" alone) has its end asked of the unit by a ping.
        ASSERT_GE(m_requests.size(), 1);
        ASSERT_LE(m_requests.size(), 2);
        EXPECT_EQ(m_requests[0], proto::BuildPacket(c.command, proto::kDefaultId, c.payload));
        if (m_requests.size() == 2) {
            EXPECT_EQ(m_requests[1], proto::BuildPacket(proto::Cmd_Ping, proto::kDefaultId));
        }
        EXPECT_EQ(m_busyAtRequest, QList<bool>(m_requests.size(), true));  // the keep-alive stands back meanwhile
        EXPECT_FALSE(blnCommandBusy);
    }
}

// kAck and kAckAlt both count as success, kNak as failure, and so does an acknowledgement arriving
// after the request wait.
TEST_F(QueriesReplyTest, AcknowledgementDecidesTheCommandResults)
{
    const struct {
        const char* name;
        std::function<bool()> call;
    } commands[] = {
        {"partner name", [] { return SetPeerNetwork(QStringLiteral("ABC")); }},
        {"transmit mode", [] { return SetTransmitMode(); }},
        {"constant transmit on", [] { return TurnOnConstantTransmit(); }},
        {"constant transmit off", [] { return TurnOffConstantTransmit(); }},
        {"clear scan list", [] { return ClearScannedNetworkList(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        AnswerRaw(proto::kAck, {});
        EXPECT_TRUE(c.call());
        AnswerRaw(proto::kAckAlt, {});
        EXPECT_TRUE(c.call());
        AnswerRaw(proto::kNak, {});
        EXPECT_FALSE(c.call());
        // An acknowledgement after the wait does not count.
        AnswerRaw(proto::kAck, {});
        // With the 300 ms wait from SetUp, the acknowledgement leaves after 500 ms, while the call
        // gives up at about 300; the check below allows 250 for timer slack.
        AnswerNextLate(Timings().requestWait + 200);
        const std::uint32_t start = TickCount();
        EXPECT_FALSE(c.call());
        EXPECT_GE(TicksSince(start), 250u);  // it waited out the request wait
        // The late acknowledgement is dropped when it comes, never taken by the next request.
        AnswerRaw(proto::kNak, {});
        // The late acknowledgement reaches the socket during this call, ahead of its kNak; a true
        // result would mean the stale reply was taken.
        EXPECT_FALSE(c.call()) << "the late acknowledgement was taken by the next request";
        AnswerRaw(proto::kAck, {});
        EXPECT_TRUE(c.call());
    }
}

TEST_F(QueriesReplyTest, RawCommandReturnsTheReplyPayloadUnchanged)
{
    // The payload includes a \r\n ending and a non-ASCII byte, to show that no line handling or
    // re-encoding is applied beyond Latin-1.
    const QByteArray payload = "general information\nnumber: [3.15]\r\nodd line \xe9\n";
    AnswerRaw(proto::kAck, payload);
    EXPECT_EQ(SendSpecificCommand(20, QString()), QString::fromLatin1(payload));
    AnswerRaw(proto::kNak, payload);
    EXPECT_EQ(SendSpecificCommand(20, QString()), QString());
    AnswerRaw(proto::kAck, {});
    // An acknowledgement with an empty payload gives an empty string, the same as a refusal.
    EXPECT_EQ(SendSpecificCommand(19, QString()), QString());
}

TEST_F(QueriesReplyTest, BusyFlagIsRestoredAfterAQueryInsideAnotherOperation)
{
    Answer(proto::kAck, {"sys_time: [1]"});
    // The query must leave the flag as it found it; it is cleared afterwards so TearDown and later
    // tests start unbusy.
    blnCommandBusy = true;  // a write or download is running around this query
    EXPECT_EQ(ReadSystemTimer(), "1");
    EXPECT_TRUE(blnCommandBusy);
    blnCommandBusy = false;
}

TEST_F(QueriesReplyTest, WithoutAConnectionEveryWorkerReturnsItsEmptyResult)
{
    // The peer connection stays open, so an empty m_requests shows that no worker wrote anything
    // once the socket was detached.
    AttachCommandSocket(nullptr);
    EXPECT_TRUE(IsEmptyRecord(ReadStatus()));
    EXPECT_EQ(ReadSystemTimer(), QString());
    EXPECT_TRUE(IsEmptyRecord(ReadIPSettings()));
    EXPECT_TRUE(ReadScannedNetworks().isEmpty());
    EXPECT_TRUE(ReadScannedPeerNetworks().isEmpty());
    EXPECT_TRUE(IsEmptyRecord(ReadLinkTest(300)));
    EXPECT_EQ(SendSpecificCommand(20, QString()), QString());
    EXPECT_FALSE(SetPeerNetwork(QStringLiteral("ABC")));
    EXPECT_FALSE(SetTransmitMode());
    EXPECT_FALSE(TurnOnConstantTransmit());
    EXPECT_FALSE(TurnOffConstantTransmit());
    EXPECT_FALSE(ClearScannedNetworkList());
    EXPECT_FALSE(blnCommandBusy);
    EXPECT_TRUE(m_requests.isEmpty());
}

}  // namespace
}  // namespace vl::test
