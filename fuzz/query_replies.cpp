// The query replies: the reply-pair parser, the whole-reply rules and the record and list
// parsers behind the public queries and the download's text readers, reached the way a device's
// reply reaches them, and the end of a reply as the unit shows it. The query's request is
// answered on a fake command connection with an acknowledgement carrying the input's text; a
// ping that asks for a reply's end is acknowledged as a unit acknowledges a ping, in order.
//
// Input: one byte choosing the query (by its value modulo the number of queries; the seeds use
// 'S' status, 'T' system timer, 'I' IP settings, 'N' network scan, 'P' peer scan, 'L' link
// test, 'G' general information, 'B' boot status, 'W' active parameter set, 'C' radio card),
// one byte saying how the reply arrives, then the reply text. The delivery byte:
//   bits 0-1  what the unit's send carries after each ping's answer: nothing, a NUL, CR LF, or
//             a NUL and CR LF
//   bit 2     the text comes in two pieces: the first at once, the rest in the send that
//             answers the first ping (while the reply's end is being asked)
//   bit 3     every ping is answered late: after the reply's waiter gave up
//   bits 4-7  where the text is cut, in sixteenths of it
#include "fuzz/FakeCommandSocket.h"
#include "fuzz/FuzzSupport.h"

#include "controller/Download.h"
#include "controller/Packets.h"
#include "controller/Queries.h"
#include "controller/Timings.h"
#include "platform/Latin1.h"
#include "platform/SteadyClock.h"

#include <vl_link/Protocol.h>

#include <QCoreApplication>
#include <QEventLoop>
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
// text in two pieces still to come, whether pings are answered late.
QByteArray gAfterAnswer;
QByteArray gRest;
bool gLate = false;

// Bytes a unit may send after a packet in the same send.
QByteArray AfterAnswer(std::uint8_t delivery)
{
    switch (delivery & 3) {
    case 1: return QByteArray(1, '\0');
    case 2: return QByteArrayLiteral("\r\n");
    case 3: return QByteArray("\0\r\n", 3);
    default: return {};
    }
}

// A late answer comes after the waiter's time and the ping's own wait (10 ms here) are up.
constexpr int kLateMs = 30;

vl::fuzz::FakeCommandSocket& Connection()
{
    static auto* socket = [] {
        auto* s = new vl::fuzz::FakeCommandSocket;
        // The acknowledgement goes out after the write returns, as a device's would; the rest of
        // a text in two pieces comes in the first ping's answer's send, ahead of that answer.
        s->onRequest = [s](const QByteArray& request) {
            if (!proto::HasSignature(request))
                return;
            const quint16 id = proto::PacketId(request);
            if (proto::PacketCode(request) != proto::Cmd_Ping) {
                const QByteArray reply = proto::BuildPacket(proto::kAck, id, gReplyText.left(gReplyText.size() - gRest.size()));
                QTimer::singleShot(0, s, [s, reply] { s->Deliver(reply); });
                return;
            }
            const QByteArray send = std::exchange(gRest, QByteArray()) + proto::BuildPacket(proto::kAck, id) + gAfterAnswer;
            QTimer::singleShot(gLate ? kLateMs : 0, s, [s, send] { s->Deliver(send); });
        };
        return s;
    }();
    return *socket;
}

void SetUp()
{
    vl::fuzz::EnsureApplication();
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

// Lets every answer still to come arrive: in the next turns of the event loop, or after kLateMs.
void DrainAnswers()
{
    const std::uint32_t start = vl::TickCount();
    const std::uint32_t wait = gLate ? 2 * kLateMs : 0;
    do {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (vl::TicksSince(start) < wait);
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
    gReplyText = input.Rest();
    gAfterAnswer = AfterAnswer(delivery);
    gLate = (delivery & 8) != 0;
    const bool inPieces = (delivery & 4) != 0;
    const qsizetype cut = inPieces ? gReplyText.size() * (delivery >> 4) / 16 : gReplyText.size();
    gRest = gReplyText.mid(cut);

    CheckPairs(vl::FromLatin1Bytes(gReplyText));
    CheckCompleteLine(gReplyText);

    ResetCommunicationState();
    RunQuery(QueryOf(selector));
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
    DrainAnswers();
    Check(!WireBusy(), "a reply or an answer is still owed after the unit sent everything");
    gRest.clear();
    return 0;
}
