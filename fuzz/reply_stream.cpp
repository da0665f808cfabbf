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
#include "fuzz/FakeCommandSocket.h"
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

namespace {

using namespace vl::link;
namespace proto = vl::protocol;
using vl::fuzz::Check;

// One exchange slot and what the fuzzer knows about its last request.
struct Slot {
    std::unique_ptr<Exchange> exchange;
    qint32 command = -1;
    // Since its last send, a packet reached the request layer without going through the
    // reassembly, so the reply shape is not promised.
    bool direct = false;
};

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
    if (SendPacket(*slot.exchange, payload, command, id)) {
        slot.command = command;
        slot.direct = false;
    }
}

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
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vl::fuzz::EnsureApplication();
    LinkTimings timings;
    // A held text's end is asked at the next turn of the event loop ('q' or a wait).
    timings.replyRest = 0;
    timings.replyEndPingWait = 0;
    // A request sent while another is on the wire waits for that one's waiter's time, which
    // for a request no step waited for is the default request wait: none here, so the earlier
    // one is given up at once, as a 'w' step gives it up.
    timings.requestWait = 0;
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
    vl::fuzz::InputReader input(data, size);
    while (!input.AtEnd()) {
        switch (input.Byte()) {
        case 's': {
            Slot& slot = pool[input.Byte() % pool.size()];
            const std::uint8_t command = input.Byte();
            Send(slot, command, IdOf(input.Byte()));
            break;
        }
        case 'd': connection.Deliver(input.Bytes(input.Byte())); break;
        case 'q': QCoreApplication::processEvents(); break;
        case 'w': {
            Slot& slot = pool[input.Byte() % pool.size()];
            if (slot.exchange)
                WaitForReply(*slot.exchange, 0);
            break;
        }
        case 'a': AbandonOutstandingRequest(); break;
        case 'x': pool[input.Byte() % pool.size()].exchange.reset(); break;
        case 'c': connection.Close(); break;
        case 'o': connection.Reopen(); break;
        case 'r':
            ReceivePacket(input.Bytes(input.Byte()));
            for (Slot& slot : pool)
                slot.direct = true;
            break;
        case 'p':
            connection.onRequest = [&connection](const QByteArray& request) {
                if (proto::HasSignature(request) && proto::PacketCode(request) == proto::Cmd_Ping)
                    QTimer::singleShot(0, &connection, [&connection, id = proto::PacketId(request)] {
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
    AttachCommandSocket(nullptr);
    QCoreApplication::processEvents();
    return 0;
}
