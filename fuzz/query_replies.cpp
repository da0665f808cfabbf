// The query replies: the reply-pair parser, the whole-reply rules and the record and list
// parsers behind the public queries and the download's text readers, reached the way a device's
// reply reaches them, and the end of a reply as the unit shows it. The query's request is
// answered on a fake command connection with an acknowledgement carrying the input's text; a
// ping that asks for a reply's end is acknowledged as a unit acknowledges a ping, in order.
// The target runs on a clock of its own (FuzzClock.h): waits and late answers cost no real time.
//
// Input: one byte choosing the query, one byte saying how the reply arrives, the stray bytes
// when that byte asks for them, then the reply text. The query byte:
//   bits 0-6  the query, by their value modulo the number of queries; the seeds use 'S' status,
//             'T' system timer, 'I' IP settings, 'N' network scan, 'P' peer scan, 'L' link
//             test, 'G' general information, 'B' boot status, 'W' active parameter set, 'C'
//             radio card
//   bit 7     the query is asked twice: again as soon as it returned, while the answers it left
//             owed may still be coming (a request waits for a ping the unit owes)
// The delivery byte:
//   bits 0-1  what the unit's send carries after each ping's answer: nothing, a NUL, CR LF, or
//             stray bytes: one byte n, then n % 16 bytes (a "]" among them taken as 0xFF)
//   bit 2     the text comes in two pieces: the first at once, the rest in the send that
//             answers the first ping (while the reply's end is being asked)
//   bit 3     every ping is answered late: after the reply's waiter gave up; with the text in
//             one piece, bits 4-7 eighths of the keep-alive's time later still (from 8 on, past
//             the time after which a request waiting for the answer judges the link lost)
//   bits 4-7  where the text is cut, in sixteenths of it (bit 2)
#include "fuzz/FakeCommandSocket.h"
#include "fuzz/FuzzClock.h"
#include "fuzz/FuzzSupport.h"

#include "controller/Download.h"
#include "controller/Packets.h"
#include "controller/Queries.h"
#include "controller/Timings.h"
#include "platform/Latin1.h"

#include <vl_link/Protocol.h>

#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

using namespace vl::link;
namespace proto = vl::protocol;
using vl::fuzz::Check;

// A list reply announcing more than this many items is malformed (and gives the empty list).
constexpr qsizetype kMaxListItems = 1024;

QByteArray gReplyText;
// How the reply arrives (the delivery byte): what follows each answer in its send, the rest of a
// text in two pieces still to come, whether pings are answered late and how late.
QByteArray gAfterAnswer;
qsizetype gCut = 0;
QByteArray gRest;
bool gLate = false;
std::uint32_t gLateMs = 0;
// The pings the fake unit was asked, and those it has answered.
int gPingsAsked = 0;
int gPingsAnswered = 0;

// Bytes a unit may send after a packet in the same send. Stray bytes are fewer than a packet's
// signature has, so they never hold a packet, and hold no closing bracket, which after an answer
// that begins inside a value makes that answer part of the value (Packets.h).
QByteArray AfterAnswer(std::uint8_t delivery, vl::fuzz::InputReader& input)
{
    switch (delivery & 3) {
    case 1: return QByteArray(1, '\0');
    case 2: return QByteArrayLiteral("\r\n");
    case 3: return input.Bytes(input.Byte() % 16).replace(']', '\xFF');
    default: return {};
    }
}

// A late answer comes after the waiter's time and the ping's own wait (10 ms here) are up.
constexpr std::uint32_t kLateMs = 30;

// The keep-alive's whole time: a ping owed through that much of the unit's silence, while a
// request waits, judges the link lost (Packets.h).
std::uint32_t KeepAlivesTime()
{
    return static_cast<std::uint32_t>(Timings().keepAliveSilence) + static_cast<std::uint32_t>(Timings().keepAlivePingWait);
}

vl::fuzz::FakeCommandSocket& Connection()
{
    static auto* socket = [] {
        auto* s = new vl::fuzz::FakeCommandSocket;
        // The acknowledgement goes out after the write returns, as a device's would; the rest of
        // a text in two pieces comes in the send of the first ping's answer after it, ahead of that
        // answer.
        s->onRequest = [s](const QByteArray& request) {
            if (!proto::HasSignature(request))
                return;
            const quint16 id = proto::PacketId(request);
            if (proto::PacketCode(request) != proto::Cmd_Ping) {
                gRest = gReplyText.mid(gCut);
                const QByteArray reply = proto::BuildPacket(proto::kAck, id, gReplyText.left(gCut));
                QTimer::singleShot(0, s, [s, reply] { s->Deliver(reply); });
                return;
            }
            const QByteArray send = std::exchange(gRest, QByteArray()) + proto::BuildPacket(proto::kAck, id) + gAfterAnswer;
            ++gPingsAsked;
            const auto answer = [s, send] {
                ++gPingsAnswered;
                s->Deliver(send);
            };
            if (gLate)
                vl::fuzz::Clock().CallAfter(gLateMs, answer);
            else
                QTimer::singleShot(0, s, answer);
        };
        return s;
    }();
    return *socket;
}

void SetUp()
{
    vl::fuzz::EnsureApplication();
    vl::fuzz::Clock();
    // Every wait ends at once: a reply that is not whole has its end asked of the fake unit,
    // whose answer comes in the next turn of the event loop, within the input's own run.
    LinkTimings timings;
    timings.requestWait = 0;
    timings.statusWait = 0;
    timings.scanWait = 0;
    timings.replyRest = 0;
    timings.replyEndPingWait = 10;
    // A request asked while the unit owes replies goes out behind them at once.
    timings.owedReplyWait = 0;
    SetTimings(timings);
    blnDiagnostics = false;
    AttachCommandSocket(&Connection());
}

void CheckPairs(const QString& text)
{
    const QVector<ReplyPair> pairs = ParseReplyPairs(text);
    Check(pairs.size() <= text.count(u'\n'), "more pairs than lines");
    for (const ReplyPair& pair : pairs)
        Check(!pair.Value.contains(u']'), "a value holds its closing bracket");
}

// A line is complete with or without a line end after it; a text cut inside its header line
// never is.
void CheckCompleteLine(const QByteArray& text)
{
    const bool complete = EndsAtACompleteLine(text);
    if (text.contains('\n'))
        Check(EndsAtACompleteLine(text + "\r\n") == complete, "a line end after the text changed where it ends");
    else
        Check(!complete, "a text without its header line's end ends at a complete line");
}

void RunQuery(std::uint8_t choice)
{
    switch (choice % 10) {
    case 0: ReadStatus(); break;
    case 1: ReadSystemTimer(); break;
    case 2: ReadIPSettings(); break;
    case 3: Check(ReadScannedNetworks().size() <= kMaxListItems, "network list over its limit"); break;
    case 4: Check(ReadScannedPeerNetworks().size() <= kMaxListItems, "peer list over its limit"); break;
    case 5: ReadLinkTest(0); break;
    case 6: ReadGeneralInformation(); break;
    case 7: ReadBootStatus(); break;
    case 8: ReadWhichPar(); break;
    case 9: ReadPCCardSettings(); break;
    }
}

// The seeds' letters map onto the queries in the order above.
std::uint8_t QueryOf(std::uint8_t selector)
{
    switch (selector) {
    case 'S': return 0;
    case 'T': return 1;
    case 'I': return 2;
    case 'N': return 3;
    case 'P': return 4;
    case 'L': return 5;
    case 'G': return 6;
    case 'B': return 7;
    case 'W': return 8;
    case 'C': return 9;
    default: return selector;
    }
}

// Whether a packet's signature occurs in the text at most once, and then inside a value (after an
// opening bracket left open on its line): bytes there never end a reply.
bool AtMostOneSignatureInsideAValue(const QByteArray& text)
{
    const QByteArray signature(proto::kSignature, proto::kSignatureSize);
    const qsizetype at = text.indexOf(signature);
    if (at < 0)
        return true;
    if (text.indexOf(signature, at + 1) >= 0)
        return false;
    const qsizetype lineStart = text.lastIndexOf('\n', at - 1) + 1;
    const qsizetype open = text.lastIndexOf('[', at - 1);
    const qsizetype close = text.indexOf(']', open);
    return open >= lineStart && (close < 0 || close >= at);
}

// Runs the query and checks what it took against the text the unit sent, `cut` its first piece.
void AskAndCheck(std::uint8_t query, qsizetype cut)
{
    RunQuery(query);
    Check(!blnPacketPending, "a request is still on the wire after its query returned");
    // What was taken is the text the unit sent, from its start: never a byte of an answer or of
    // what follows one.
    Check(gReplyText.startsWith(strReply), "the reply taken is not the start of the text sent");
    // The unit answered the ping behind its reply, and its text holds no packet's signature but
    // one inside a value: the reply is taken whole, or its first piece when that ended at a
    // complete line (whole for its reader, the rest coming after it is stale).
    const bool firstMayBeWhole = cut < gReplyText.size() && EndsAtACompleteLine(gReplyText.left(cut));
    if (!gLate && AtMostOneSignatureInsideAValue(gReplyText))
        Check(strReply == gReplyText || (firstMayBeWhole && strReply == gReplyText.left(cut)),
              "the reply text was not taken as it was sent");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vl::fuzz::InputReader input(data, size);
    const std::uint8_t selector = input.Byte();
    const std::uint8_t delivery = input.Byte();
    gAfterAnswer = AfterAnswer(delivery, input);
    gReplyText = input.Rest();
    gLate = (delivery & 8) != 0;
    const bool inPieces = (delivery & 4) != 0;
    const qsizetype cut = inPieces ? gReplyText.size() * (delivery >> 4) / 16 : gReplyText.size();
    gCut = cut;
    gLateMs = kLateMs + (inPieces ? 0 : (delivery >> 4) * KeepAlivesTime() / 8);
    const std::uint8_t query = QueryOf(selector & 0x7F);
    const bool twice = (selector & 0x80) != 0;

    CheckPairs(vl::FromLatin1Bytes(gReplyText));
    CheckCompleteLine(gReplyText);

    // A link judged lost in the input before is connected again.
    vl::fuzz::FakeCommandSocket& connection = Connection();
    if (connection.state() != QAbstractSocket::ConnectedState)
        connection.Reopen();
    ResetCommunicationState();
    gPingsAsked = gPingsAnswered = 0;
    AskAndCheck(query, cut);
    // The query's own waiter judges the unit until it gives the request up.
    Check(connection.state() == QAbstractSocket::ConnectedState, "the link was judged lost in a query's own wait");
    if (twice) {
        // The second request waits for any ping the unit still owes. Answered within the
        // keep-alive's time, it goes out behind the answer; owed longer, the link is lost.
        const bool pingOwed = gPingsAnswered < gPingsAsked;
        AskAndCheck(query, cut);
        const bool lost = connection.state() != QAbstractSocket::ConnectedState;
        Check(lost == (pingOwed && gLate && gLateMs > KeepAlivesTime()),
              lost ? "the link was judged lost though the unit answered within the keep-alive's time"
                   : "a ping owed past the keep-alive's time did not judge the link lost");
    }
    vl::fuzz::Settle();
    Check(!WireBusy(), "a reply or an answer is still owed after the unit sent everything");
    Check(gPingsAnswered == gPingsAsked, "a ping was left unanswered after the unit sent everything");
    gRest.clear();
    return 0;
}
