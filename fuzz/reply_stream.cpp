// The request layer's reply reassembly: arbitrary bytes from the device side of a fake command
// connection, cut into replies by the shape of the request sent last, interleaved with what
// the program does meanwhile (new requests, waits that time out, abandoned and destroyed
// exchanges, a closing connection).
//
// Input: a script of steps, each one byte of operation and its operands:
//   's' slot command id  send a request from exchange slot (0 or 1); id 0 is the page id
//                        (0), 1 the default id (0xFFFE), anything else that byte
//   'd' n bytes...       the device sends n bytes
//   'q'                  the stream goes quiet
//   'w' slot             the slot's wait times out at once
//   'a'                  the outstanding request is abandoned
//   'x' slot             the slot's exchange ends (goes out of scope)
//   'c'                  the device closes the connection
//   'o'                  the connection is open again
//   'r' n bytes...       a whole packet handed to ReceivePacket directly
//   'p'                  from now on the device acknowledges every ping in the next turn of the
//                        event loop (also the ping that asks for a held reply's end)
// A text request from an even command code carries a reader's rule (the keys "a" and "b"); from
// an odd one it is raw. Other bytes are skipped.
// Besides the exchanges' own promises, a text the device sent alone after its request, its end
// shown by the answer to a ping: it is taken as exactly what the device sent before that answer
// (or a start of it whole for its reader). Not checked once the script made the device send what
// no unit sends: bytes after answering a ping with nothing asked, or an answer out of order.
// The target runs on a clock of its own (FuzzClock.h): a request waiting for a ping the device
// never answers judges the link lost after the keep-alive's time on that clock, at no real cost.
#include "fuzz/FakeCommandSocket.h"
#include "fuzz/FuzzClock.h"
#include "fuzz/FuzzSupport.h"

#include "controller/Packets.h"
#include "controller/Timings.h"

#include <vl_link/Protocol.h>

#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace {

using namespace vl::link;
namespace proto = vl::protocol;
using vl::fuzz::Check;

// One exchange slot and what the fuzzer knows about its last request.
struct Slot {
    std::unique_ptr<Exchange> exchange;
    qint32 command = -1;
    qint32 id = -1;
    // Since its last send, a packet reached the request layer without going through the
    // reassembly, so the reply shape is not promised.
    bool direct = false;
    // The device's bytes since its last send while it was the only request sent ('d' steps),
    // and those that had come when the device answered its first ping since ('p').
    QByteArray delivered;
    std::optional<QByteArray> beforeAnswer;
    // Bytes came after that answer (no unit sends after answering), or something else was sent,
    // closed or handed past the stream: what the unit sent before its answer is not known.
    bool untold = false;
};

// The slot whose request was sent last.
Slot* gLastSent = nullptr;
// The device answered a ping since the last request the script sent; and it sent bytes after such
// an answer with nothing asked since, which no unit does: from then on the layer cannot know
// where replies end, and no reply is checked against what was sent (until the connection opens
// again).
bool gAnsweredSinceSend = false;
bool gUnitSentUnasked = false;
// The exchange slots of the running input.
std::array<Slot, 2>* gPool = nullptr;
// Requests the script sent: a ping's answer belongs to the request sent last when it was asked.
int gSends = 0;

// The device sent out of a unit's order. What any exchange then took is not checked, also after
// the connection opens again: the flag ends with the connection, the exchanges' replies do not.
void UnitSentOutOfOrder()
{
    gUnitSentUnasked = true;
    for (Slot& slot : *gPool)
        slot.untold = true;
}

// Whether the reply to `command` is text (any length) rather than a fixed shape.
bool IsText(qint32 command)
{
    switch (command) {
    case proto::Cmd_ReadPage: case proto::Cmd_Ping: case proto::Cmd_Reboot: case proto::Cmd_LoadAddress:
    case proto::Cmd_WritePage: case proto::Cmd_LockBootBlock: case proto::Cmd_EraseBoot: case proto::Cmd_ErasePar1:
    case proto::Cmd_ErasePar2: case proto::Cmd_EraseMain: case proto::Cmd_EraseAll: case proto::Cmd_TestSubCommand:
    case proto::Cmd_LinkTestPartner:
        return false;
    default: return true;
    }
}

vl::fuzz::FakeCommandSocket& Connection()
{
    static auto* socket = new vl::fuzz::FakeCommandSocket;
    return *socket;
}

qint32 IdOf(std::uint8_t operand)
{
    switch (operand) {
    case 0: return proto::kPageId;
    case 1: return proto::kDefaultId;
    default: return operand;
    }
}

void Send(Slot& slot, std::uint8_t command, qint32 id)
{
    // A new exchange for each send, so the rule follows the command (the old one ends here, as
    // a frame's exchange ends when the frame does).
    if (command % 2 == 0)
        slot.exchange = std::make_unique<Exchange>(HoldsKeys({QStringLiteral("a"), QStringLiteral("b")}));
    else
        slot.exchange = std::make_unique<Exchange>();
    const QByteArray payload = command == proto::Cmd_ReadPage ? QByteArray() : QByteArray(1, '\0');
    if (gLastSent)
        gLastSent->untold = true;
    gAnsweredSinceSend = false;
    // Counted once it went out: a ping asked while it waited for its turn is the earlier one's.
    const bool sent = SendPacket(*slot.exchange, payload, command, id);
    ++gSends;
    if (sent) {
        slot.command = command;
        slot.id = id;
        slot.direct = false;
        slot.delivered.clear();
        slot.beforeAnswer.reset();
        slot.untold = false;
        gLastSent = &slot;
    }
}

void CheckProvenText(const Slot& slot);

void CheckSlot(const Slot& slot)
{
    if (!slot.exchange)
        return;
    const Exchange& e = *slot.exchange;
    Check(!(e.Acknowledged() && e.Refused()), "an exchange is both acknowledged and refused");
    Check(!(e.Acknowledged() || e.Refused()) || e.Answered(), "an exchange settled without an answer");
    // A page read's acknowledgement is its header and exactly one page, whatever the stream holds.
    if (slot.command == proto::Cmd_ReadPage && e.Acknowledged() && !slot.direct)
        Check(e.Payload().size() == static_cast<qsizetype>(proto::kFlashPageSize),
              "a page read was acknowledged with other than one page");
    CheckProvenText(slot);
}

// A text the unit sent alone, its end shown by the answer to a ping: the reply is exactly the text
// it sent before that answer, or a start of it that was whole for its reader; never a byte of the
// answer or after it. (A text holding a packet's signature may end where that looks like one.)
void CheckProvenText(const Slot& slot)
{
    const Exchange& e = *slot.exchange;
    if (!e.Acknowledged() || slot.direct || slot.untold || gUnitSentUnasked || !slot.beforeAnswer || !IsText(slot.command))
        return;
    const QByteArray header = proto::BuildPacket(proto::kAck, static_cast<quint16>(slot.id));
    const QByteArray signature(proto::kSignature, proto::kSignatureSize);
    if (!slot.beforeAnswer->startsWith(header) || slot.beforeAnswer->indexOf(signature, 1) >= 0)
        return;
    const QByteArray text = slot.beforeAnswer->mid(proto::kHeaderSize);
    const bool ruled = slot.command % 2 == 0;
    Check(e.Payload() == text || (ruled && text.startsWith(e.Payload()) && EndsAtACompleteLine(e.Payload())),
          "a proven reply is not what the unit sent before its answer");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vl::fuzz::EnsureApplication();
    vl::fuzz::Clock();
    LinkTimings timings;
    // A held text's end is asked at the next turn of the event loop ('q' or a wait).
    timings.replyRest = 0;
    timings.replyEndPingWait = 0;
    // A request sent while another is on the wire waits for that one's waiter's time, which
    // for a request no step waited for is the default request wait: none here, so the earlier
    // one is given up at once, as a 'w' step gives it up.
    timings.requestWait = 0;
    // A request asked while the unit owes replies goes out behind them at once.
    timings.owedReplyWait = 0;
    SetTimings(timings);
    blnDiagnostics = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vl::fuzz::FakeCommandSocket& connection = Connection();
    connection.onRequest = {};
    connection.Reopen();
    ResetCommunicationState();
    AttachCommandSocket(&connection);

    std::array<Slot, 2> pool;
    gPool = &pool;
    gLastSent = nullptr;
    gAnsweredSinceSend = false;
    gUnitSentUnasked = false;
    gSends = 0;
    vl::fuzz::InputReader input(data, size);
    while (!input.AtEnd()) {
        switch (input.Byte()) {
        case 's': {
            Slot& slot = pool[input.Byte() % pool.size()];
            const std::uint8_t command = input.Byte();
            Send(slot, command, IdOf(input.Byte()));
            break;
        }
        case 'd': {
            const QByteArray bytes = input.Bytes(input.Byte());
            if (gAnsweredSinceSend && !bytes.isEmpty())
                UnitSentOutOfOrder();
            if (gLastSent) {
                gLastSent->delivered += bytes;
                gLastSent->untold = gLastSent->untold || gLastSent->beforeAnswer.has_value();
            }
            connection.Deliver(bytes);
            break;
        }
        case 'q': QCoreApplication::processEvents(); break;
        case 'w': {
            Slot& slot = pool[input.Byte() % pool.size()];
            // A text given up is taken as it stands, not as the unit showed it ended.
            slot.untold = true;
            if (slot.exchange)
                WaitForReply(*slot.exchange, 0);
            break;
        }
        case 'a': AbandonOutstandingRequest(); break;
        case 'x': {
            Slot& slot = pool[input.Byte() % pool.size()];
            slot.exchange.reset();
            if (gLastSent == &slot)
                gLastSent = nullptr;
            break;
        }
        case 'c':
            if (gLastSent)
                gLastSent->untold = true;
            connection.Close();
            break;
        case 'o':
            connection.Reopen();
            gUnitSentUnasked = false;
            break;
        case 'r':
            ReceivePacket(input.Bytes(input.Byte()));
            for (Slot& slot : pool)
                slot.direct = true;
            break;
        case 'p':
            connection.onRequest = [&connection](const QByteArray& request) {
                if (proto::HasSignature(request) && proto::PacketCode(request) == proto::Cmd_Ping)
                    QTimer::singleShot(0, &connection, [&connection, id = proto::PacketId(request), asked = gSends] {
                        // An answer to a ping asked before the last request, arriving after that
                        // request's reply began, is out of the unit's order.
                        if (asked != gSends && gLastSent && !gLastSent->delivered.isEmpty())
                            UnitSentOutOfOrder();
                        if (asked == gSends && gLastSent && !gLastSent->beforeAnswer)
                            gLastSent->beforeAnswer = gLastSent->delivered;
                        gAnsweredSinceSend = true;
                        connection.Deliver(proto::BuildPacket(proto::kAck, id));
                    });
            };
            break;
        default: break;
        }
        for (const Slot& slot : pool)
            CheckSlot(slot);
    }
    // The exchanges end here, the outstanding one among them; nothing may point at them after.
    for (Slot& slot : pool)
        slot.exchange.reset();
    gLastSent = nullptr;
    gPool = nullptr;
    AttachCommandSocket(nullptr);
    QCoreApplication::processEvents();
    return 0;
}
