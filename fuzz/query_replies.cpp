// The query replies: the reply-pair parser, the whole-reply rules and the record and list
// parsers behind the public queries and the download's text readers, reached the way a device's
// reply reaches them. The query's request is answered on a fake command connection with an
// acknowledgement carrying the input as its text; the ping that asks for a reply's end is
// acknowledged as a unit acknowledges a ping, with nothing after its header.
//
// Input: one byte choosing the query (by its value modulo the number of queries; the seeds use
// 'S' status, 'T' system timer, 'I' IP settings, 'N' network scan, 'P' peer scan, 'L' link
// test, 'G' general information, 'B' boot status, 'W' active parameter set, 'C' radio card),
// then the reply text.
#include "fuzz/FakeCommandSocket.h"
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

namespace {

using namespace vl::link;
namespace proto = vl::protocol;
using vl::fuzz::Check;

// A list reply announcing more than this many items is malformed (and gives the empty list).
constexpr qsizetype kMaxListItems = 1024;

QByteArray gReplyText;

vl::fuzz::FakeCommandSocket& Connection()
{
    static auto* socket = [] {
        auto* s = new vl::fuzz::FakeCommandSocket;
        // The acknowledgement goes out after the write returns, as a device's would.
        s->onRequest = [s](const QByteArray& request) {
            if (!proto::HasSignature(request))
                return;
            const bool ping = proto::PacketCode(request) == proto::Cmd_Ping;
            const QByteArray reply = proto::BuildPacket(proto::kAck, proto::PacketId(request), ping ? QByteArray() : gReplyText);
            QTimer::singleShot(0, s, [s, reply] { s->Deliver(reply); });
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
    timings.replyEndPingWait = 1000;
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
    gReplyText = input.Rest();

    CheckPairs(vl::FromLatin1Bytes(gReplyText));
    CheckCompleteLine(gReplyText);

    ResetCommunicationState();
    RunQuery(QueryOf(selector));
    Check(!blnPacketPending, "a request is still on the wire after its query returned");
    // The unit sent its reply and answered the ping behind it: the reply is taken whole, whatever
    // it holds, and nothing of the ping's answer is part of it.
    Check(strReply == gReplyText, "the reply text was not taken as it was sent");
    return 0;
}
