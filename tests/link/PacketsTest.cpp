#include "controller/Packets.h"
#include "controller/Timings.h"

#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include <vl_link/Protocol.h>

#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using namespace vl::link;
namespace proto = vl::protocol;

// A peer on the device's port that answers each request with a scripted list of chunks,
// written with a short pause between them so they arrive as separate reads.
class PacketsTest : public ::testing::Test {
protected:
    using Script = std::function<QList<QByteArray>(const QByteArray& request)>;

    void SetUp() override
    {
        LinkTimings t;
        t.requestWait = 400;
        SetTimings(t);
        ResetCommunicationState();
        blnDiagnostics = false;
        ASSERT_TRUE(m_server.listen(QHostAddress("10.77.0.11"), proto::kCommandPort));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_peer = m_server.nextPendingConnection();
            QObject::connect(m_peer, &QTcpSocket::readyRead, [this] { onRequest(); });
        });
        m_client.connectToHost("10.77.0.11", proto::kCommandPort);
        ASSERT_TRUE(vl::test::WaitUntil([this] { return m_peer && m_client.state() == QAbstractSocket::ConnectedState; }));
        AttachCommandSocket(&m_client);
    }

    void TearDown() override
    {
        AttachCommandSocket(nullptr);
        ResetCommunicationState();
        ResetTimings();
    }

    // A unit answers one request at a time and in order: a request that arrives while a reply is
    // being written (between its chunks) is answered after it. (The socket does not announce
    // data again while its announcement's slot runs, so what came meanwhile is read here.)
    void onRequest()
    {
        if (m_answering)
            return;
        m_answering = true;
        while (m_peer->bytesAvailable() > 0 || !m_unanswered.isEmpty()) {
            if (m_peer->bytesAvailable() > 0) {
                const QByteArray request = m_peer->readAll();
                m_requests.push_back(request);
                m_unanswered.push_back(request);
            }
            answer(m_unanswered.takeFirst());
        }
        m_answering = false;
    }

    void answer(const QByteArray& request)
    {
        if (!m_script)
            return;
        const QList<QByteArray> chunks = m_script(request);
        for (int i = 0; i < chunks.size(); ++i) {
            if (i > 0)
                vl::Delay(30);  // longer than a TCP round trip and than the rest before a reply's end is asked
            m_peer->write(chunks[i]);
            m_peer->flush();
        }
    }

    static bool IsPing(const QByteArray& request) { return proto::PacketCode(request) == proto::Cmd_Ping; }

    static QByteArray reply(quint8 code, const QByteArray& payload = {}, quint16 id = proto::kDefaultId)
    {
        return proto::BuildPacket(code, id, payload);
    }

    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
    QTcpSocket m_client;
    QList<QByteArray> m_requests;
    QList<QByteArray> m_unanswered;
    bool m_answering = false;
    Script m_script;
};

TEST_F(PacketsTest, RequestWithoutPayloadIsTwentyThreeBytesAndAnAckEndsTheWait)
{
    m_script = [](const QByteArray&) { return QList<QByteArray>{reply(proto::kAck)}; };
    const std::uint32_t start = vl::TickCount();
    EXPECT_TRUE(CheckConnection(2000));
    EXPECT_LT(vl::TicksSince(start), 1000u);
    ASSERT_EQ(m_requests.size(), 1);
    EXPECT_EQ(m_requests[0], proto::BuildPacket(proto::Cmd_Ping, 0xFFFE));
    EXPECT_EQ(m_requests[0].size(), 23);
    EXPECT_FALSE(blnPacketPending);
}

// The first piece ends inside the header line: the text is held, its end asked of the peer, and
// the rest that comes before the answer is part of it.
TEST_F(PacketsTest, TextReplySplitOverTwoReadsIsReassembled)
{
    const QByteArray text = "general\nnumber: [3.15]\ndate: [Jan 1 2026]\ntime: [12:00]\n";
    m_script = [&](const QByteArray& request) {
        if (IsPing(request))
            return QList<QByteArray>{reply(proto::kAck)};
        const QByteArray whole = reply(proto::kAck, text);
        return QList<QByteArray>{whole.left(30), whole.mid(30)};
    };
    Exchange request(HoldsKeys({QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("time")}));
    ASSERT_TRUE(StandardRequest(request, proto::Cmd_GeneralInformation, {}, 2000));
    EXPECT_EQ(request.Text(), QString::fromLatin1(text));
    EXPECT_EQ(ReplyText(), QString::fromLatin1(text)) << "the mirror follows the latest reply";
    const auto pairs = ParseReplyPairs(request.Text());
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs[1].Key, "date");
    EXPECT_EQ(pairs[1].Value, "Jan 1 2026");
}

TEST_F(PacketsTest, PageReplySplitIsWholeAndAMergedStrayPacketIsNotPartOfIt)
{
    QByteArray page(256, '\0');
    for (int i = 0; i < 256; ++i)
        page[i] = static_cast<char>(i);
    m_script = [&](const QByteArray&) {
        const QByteArray whole = reply(proto::kAck, page, proto::kPageId);
        const QByteArray stray = reply(proto::kAck, "late", 0x1234);
        return QList<QByteArray>{whole.left(100), whole.mid(100) + stray};
    };
    Exchange read;
    ASSERT_TRUE(StandardRequest(read, proto::Cmd_ReadPage, {}, 2000, proto::kPageId));
    EXPECT_EQ(read.Payload(), page);
}

struct ReplyCase {
    const char* name;
    QByteArray reply;
    bool waitAnswered;  // the wait ended early with an answer
    bool ack;
};

TEST_F(PacketsTest, ReplyKinds)
{
    const QByteArray sig(proto::kSignature, proto::kSignatureSize);
    const ReplyCase cases[] = {
        {"ACK 16", reply(proto::kAckAlt), true, true},
        {"NAK", reply(proto::kNak), true, false},
        {"code 20 is neither", reply(20), false, false},
        {"foreign id", reply(proto::kAck, {}, 0), false, false},
        {"bad signature", QByteArray("X") + reply(proto::kAck).mid(1), false, false},
        {"short", sig.left(10), false, false},
    };
    for (const ReplyCase& c : cases) {
        ResetCommunicationState();
        m_script = [&](const QByteArray&) { return QList<QByteArray>{c.reply}; };
        Exchange ping;
        ASSERT_TRUE(SendPacket(ping, {}, proto::Cmd_Ping, 0xFFFE)) << c.name;
        const std::uint32_t start = vl::TickCount();
        EXPECT_EQ(WaitForReply(ping, 300), c.waitAnswered) << c.name;
        EXPECT_EQ(ping.Acknowledged(), c.ack) << c.name;
        EXPECT_EQ(blnACK, c.ack) << c.name;
        EXPECT_EQ(vl::TicksSince(start) >= 299u, !c.waitAnswered) << c.name;
        EXPECT_FALSE(blnPacketPending) << c.name;
    }
}

// The wire is taken in turns: a request asked while another is on the wire goes out once that one
// has its reply, or once its waiter's time is up (given up as that time-out gives it up); each
// keeps its own reply, and nothing is refused.
// A request asked while another is on the wire goes out once that one has its reply; when that
// reply comes after its waiter's time, the unit still owes it, and the request goes out after it
// came: each takes only its own reply.
TEST_F(PacketsTest, ARequestAskedWhileAnotherIsOnTheWireGoesOutAfterIt)
{
    for (const std::uint32_t answerAfter : {150u, 600u}) {
        const bool inTime = answerAfter < 400u;
        SCOPED_TRACE(inTime ? "the first one answered within its wait" : "the first one answered after its wait");
        ResetCommunicationState();
        m_requests.clear();
        m_script = [this, answerAfter](const QByteArray& request) {
            if (proto::PacketCode(request) == proto::Cmd_Ping) {
                QTimer::singleShot(answerAfter, m_peer, [this] { m_peer->write(reply(proto::kNak)); });
                return QList<QByteArray>{};
            }
            return QList<QByteArray>{reply(proto::kAck)};
        };
        Exchange first;
        // Sent and not waited for: its waiter's time is the request wait (400 ms here).
        ASSERT_TRUE(SendPacket(first, {}, proto::Cmd_Ping, proto::kDefaultId));
        const std::uint32_t start = vl::TickCount();
        Exchange second;
        EXPECT_TRUE(StandardRequest(second, proto::Cmd_LoadAddress, QByteArray(4, '\0'), 1000));
        EXPECT_GE(vl::TicksSince(start), answerAfter - 10) << "sent before the first one's reply";
        // The first one's reply is a refusal, the second's an acknowledgement: each has its own,
        // and a reply that came after its waiter's time is taken by nobody.
        EXPECT_EQ(first.Answered(), inTime);
        EXPECT_EQ(first.Refused(), inTime);
        EXPECT_FALSE(second.Refused()) << "the first one's reply was taken as the second's";
        ASSERT_EQ(m_requests.size(), 2);
        EXPECT_EQ(proto::PacketCode(m_requests[1]), proto::Cmd_LoadAddress);
        EXPECT_FALSE(blnPacketPending);
        EXPECT_FALSE(WireBusy());
    }
}

TEST_F(PacketsTest, FailedSendClearsPendingAndCountsAsAnAttempt)
{
    AttachCommandSocket(nullptr);
    Exchange ping;
    EXPECT_FALSE(SendPacket(ping, {}, proto::Cmd_Ping, 0xFFFE));
    EXPECT_FALSE(ping.Sent());
    EXPECT_FALSE(blnPacketPending);
    EXPECT_FALSE(StandardRequest(ping, proto::Cmd_Ping, {}, 100));
}

// A reply is cut by what its request expects: page data and reply text may hold the signature,
// even a whole packet header, and stay data.
TEST_F(PacketsTest, SignatureBytesInsideAReplyAreData)
{
    const QByteArray sig(proto::kSignature, proto::kSignatureSize);
    const QByteArray forgedAck = reply(proto::kAck, {}, proto::kPageId);
    const auto page = [](const QByteArray& at0, qsizetype offset) {
        QByteArray bytes(256, '\x5A');
        bytes.replace(offset, std::min<qsizetype>(at0.size(), 256 - offset), at0.left(256 - offset));
        return bytes;
    };
    struct Case {
        const char* name;
        qint32 command;
        QByteArray payload;
    };
    const Case cases[] = {
        {"page starting with a page-reply header", proto::Cmd_ReadPage, page(forgedAck, 0)},
        {"page with a signature inside", proto::Cmd_ReadPage, page(sig, 117)},
        {"page ending in a signature", proto::Cmd_ReadPage, page(sig, 236)},
        {"page of nothing but signatures", proto::Cmd_ReadPage, page(sig.repeated(13), 0)},
        {"text holding a whole acknowledgement", proto::Cmd_RadioCard,
         "radio card\nvl_name: [A" + reply(proto::kAck, "evil\nvl_name: [B]\n") + "]\nchannel_id: [6]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCommunicationState();
        const quint16 id = c.command == proto::Cmd_ReadPage ? proto::kPageId : proto::kDefaultId;
        m_script = [&](const QByteArray& request) {
            if (IsPing(request))
                return QList<QByteArray>{reply(proto::kAck)};
            const QByteArray whole = reply(proto::kAck, c.payload, id);
            return QList<QByteArray>{whole.left(40), whole.mid(40)};
        };
        Exchange request(HoldsKeys({QStringLiteral("vl_name")}));
        ASSERT_TRUE(StandardRequest(request, c.command, {}, 2000, id));
        EXPECT_EQ(request.Payload(), c.payload);
        vl::Delay(60);
        EXPECT_EQ(strReply, c.payload) << "a piece of the reply arrived as a packet of its own";
    }
}

// A refusal carries nothing after its header, so it ends a text request, raw or read, at once.
TEST_F(PacketsTest, ARefusalEndsATextRequestAtItsHeader)
{
    m_script = [](const QByteArray&) { return QList<QByteArray>{reply(proto::kNak)}; };
    const std::uint32_t start = vl::TickCount();
    Exchange request;
    EXPECT_FALSE(StandardRequest(request, proto::Cmd_Status, {}, 5000));
    EXPECT_TRUE(request.Refused());
    EXPECT_LT(vl::TicksSince(start), 2000u);
}

// No reply can come over a closed connection: the wait ends with it. A text reply whole for its
// reader is taken, one cut inside a line is no reply; a raw one is what came, as it stands.
struct CloseCase {
    const char* name;
    qint32 command;
    QByteArray sentBeforeTheClose;
    bool acknowledged;
    bool raw = false;
};

class PacketsCloseTest : public PacketsTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PacketsCloseTest, AClosedConnectionEndsTheWaitingRequestAtOnce)
{
    const CloseCase& c = GetParam();
    m_script = [this, &c](const QByteArray&) {
        QTimer::singleShot(50, m_peer, [this, &c] {
            m_peer->write(c.sentBeforeTheClose);
            m_peer->flush();
            m_peer->disconnectFromHost();
        });
        return QList<QByteArray>{};
    };
    const qint32 id = c.command == proto::Cmd_ReadPage ? proto::kPageId : proto::kDefaultId;
    const std::uint32_t start = vl::TickCount();
    Exchange request(c.raw || c.command == proto::Cmd_ReadPage ? WholeTextRule{} : HoldsKeys({QStringLiteral("ip")}));
    EXPECT_EQ(StandardRequest(request, c.command, {}, 10000, id), c.acknowledged);
    EXPECT_LT(vl::TicksSince(start), 2500u) << "the wait ran on after the close";
    EXPECT_FALSE(blnPacketPending);
    if (c.acknowledged) {
        EXPECT_EQ(request.Payload(), c.sentBeforeTheClose.mid(proto::kHeaderSize));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PacketsCloseTest,
    ::testing::Values(CloseCase{"Nothing", proto::Cmd_IPSettings, {}, false},
                      CloseCase{"TextReply", proto::Cmd_IPSettings,
                                proto::BuildPacket(proto::kAck, proto::kDefaultId, "ip settings\nip: [10.77.0.11]\n"), true},
                      CloseCase{"TextCutInsideALine", proto::Cmd_IPSettings,
                                proto::BuildPacket(proto::kAck, proto::kDefaultId, "ip settings\nip: [10.77"), false},
                      CloseCase{"RawTextCutInsideALine", proto::Cmd_IPSettings,
                                proto::BuildPacket(proto::kAck, proto::kDefaultId, "ip settings\nip: [10.77"), true, true},
                      CloseCase{"HalfAPage", proto::Cmd_ReadPage,
                                proto::BuildPacket(proto::kAck, proto::kPageId, QByteArray(100, 'p')), false}),
    [](const auto& row) { return std::string(row.param.name); });

// A window opened over a wait holds it past its reply; a meter counts that time for the waits
// made in its own scope. A wait made inside the window is part of the outer wait's held time and
// is not counted a second time, whether or not the window has a meter of its own, which then
// counts that inner wait.
TEST_F(PacketsTest, HeldTimeIsCountedOnceByTheMeterWhoseScopeWaited)
{
    m_script = [](const QByteArray&) { return QList<QByteArray>{reply(proto::kAck)}; };
    constexpr int kInnerHoldMs = 200;
    constexpr int kAfterInnerMs = 100;
    for (const bool windowMeter : {false, true}) {
        SCOPED_TRACE(windowMeter ? "the window has a meter of its own" : "the window has no meter");
        Exchange outer;
        Exchange inner;
        std::optional<quint32> innerHeld;
        // The window over the outer wait: opened once the outer reply is in, it makes a request
        // of its own, held in turn by a window over it, and stays open a while after.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(vl::test::WaitUntil([&] { return outer.Acknowledged(); }));
            std::optional<HeldTimeMeter> meter;
            if (windowMeter)
                meter.emplace();
            ASSERT_TRUE(SendPacket(inner, {}, proto::Cmd_Ping, proto::kDefaultId));
            QTimer::singleShot(0, [&] {
                ASSERT_TRUE(vl::test::WaitUntil([&] { return inner.Acknowledged(); }));
                vl::Delay(kInnerHoldMs);
            });
            EXPECT_TRUE(WaitForReply(inner, 2000));
            if (meter)
                innerHeld = meter->HeldMs();
            vl::Delay(kAfterInnerMs);
        });
        const HeldTimeMeter meter;
        const std::uint32_t start = vl::TickCount();
        ASSERT_TRUE(SendPacket(outer, {}, proto::Cmd_Ping, proto::kDefaultId));
        EXPECT_TRUE(WaitForReply(outer, 2000));
        const std::uint32_t elapsed = vl::TicksSince(start);
        ASSERT_TRUE(inner.Acknowledged());
        EXPECT_GE(meter.HeldMs(), static_cast<quint32>(kInnerHoldMs + kAfterInnerMs));
        // The inner wait's held time lies inside the outer one's: counted twice, the sum would
        // pass the whole of the outer wait.
        EXPECT_LE(meter.HeldMs(), elapsed);
        if (windowMeter) {
            ASSERT_TRUE(innerHeld);
            EXPECT_GE(*innerHeld, static_cast<quint32>(kInnerHoldMs));
        }
    }
}

TEST(ParseReplyPairs, Table)
{
    struct Case {
        const char* text;
        QVector<ReplyPair> pairs;
    };
    const Case cases[] = {
        {"head\nname: [My VL]\nip: [0A000001]\n", {{"name", "My VL"}, {"ip", "0A000001"}}},
        {"no line feed: [x]", {}},
        // The searches run over the rest of the reply, so a value can swallow the next line,
        // which is then parsed again on its own.
        {"head\nkey: [open\nother: [v]\n", {{"key", "open\nother: [v"}, {"other", "v"}}},
        {"head\nbroken: [value\n", {}},
        {"head\na: [1]\nno colon here\nb: [2]\n", {{"a", "1"}, {"no colon here\nb", "2"}, {"b", "2"}}},
        {"head\nreversed: ]x[\n", {}},
        {"head\n 1.network_name: [ Office ]\n", {{" 1.network_name", " Office "}}},
    };
    for (const Case& c : cases) {
        const auto got = ParseReplyPairs(QString::fromLatin1(c.text));
        ASSERT_EQ(got.size(), c.pairs.size()) << c.text;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Key, c.pairs[i].Key) << c.text;
            EXPECT_EQ(got[i].Value, c.pairs[i].Value) << c.text;
        }
    }
}

// A line is complete at its closing bracket, with or without a line end; the header line at its
// line feed; text ending inside a line or a value is not.
TEST(EndsAtACompleteLine, Table)
{
    const struct {
        const char* text;
        bool complete;
    } cases[] = {
        {"", false},
        {"status", false},
        {"status\n", true},
        {"status\r\n", true},
        {"status\na: [1]", true},
        {"status\na: [1]\n", true},
        {"status\r\na: [1]\r\n", true},
        {"status\na: [1]\r", true},
        {"status\na: [1] \n\n", true},
        {"status\na: [1", false},
        {"status\na: [1]\nb", false},
        {"status\na: [1]\nb: [", false},
        {"status\na: [open\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndsAtACompleteLine(QByteArray(c.text)), c.complete) << c.text;
}

TEST(SplitJoinWord, SplitsAndJoins)
{
    qint32 high = 0, low = 0, word = 0x3D7E;
    SplitJoinWord(high, low, word);
    EXPECT_EQ(high, 0x3D);
    EXPECT_EQ(low, 0x7E);
    word = 0;
    high = 0xFF;
    low = 0xFE;
    SplitJoinWord(high, low, word);
    EXPECT_EQ(word, 0xFFFE);
}

}  // namespace
