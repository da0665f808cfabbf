/*
 * Runs the fake device behind its command port, with the latest accepted connection as its one
 * peer. onData cuts the incoming byte stream into packets of a header plus a payload whose size
 * depends on the command, records each one as a Request and passes it to handle. handle asks
 * takeFault whether a queued fault applies, then acts on the flash array, the pointer, the guard
 * and the boot lock, and queues its reply through send. send and flush keep the replies in one
 * ordered outbox stamped with due times from m_clock, and a single-shot timer wakes flush for the
 * entry at the front.
 */
#include "FakeFlashDevice.h"

#include <vl_link/Protocol.h>

#include <QTimer>
#include <QtEndian>

#include <algorithm>

namespace vl::test {

namespace proto = vl::protocol;

// Flash starts as all 0xFF, the erased state, because page writes can only clear bits.
FakeFlashDevice::FakeFlashDevice(QObject* parent)
    : QObject(parent)
    , m_flash(static_cast<qsizetype>(proto::kFlashSize), static_cast<char>(0xFF))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeFlashDevice::onConnection);
    // The clock starts here so that request arrival times and reply due times share one origin.
    m_clock.start();
    m_outTimer.setSingleShot(true);
    connect(&m_outTimer, &QTimer::timeout, this, &FakeFlashDevice::flush);
}

bool FakeFlashDevice::Listen(const QHostAddress& address) { return m_server.listen(address, proto::kCommandPort); }

void FakeFlashDevice::onConnection()
{
    m_peer = m_server.nextPendingConnection();
    m_outbox.clear();  // a new connection is owed nothing
    // With the outbox emptied, the timer is stopped so flush does not wake for replies owed to the
    // old connection.
    m_outTimer.stop();
    connect(m_peer, &QTcpSocket::readyRead, this, &FakeFlashDevice::onData);
}

// An unknown code counts as header-only, so the stream stays in step and handle refuses it.
qsizetype FakeFlashDevice::PayloadSize(quint8 command)
{
    switch (command) {
    case proto::Cmd_LoadAddress: return 4;
    case proto::Cmd_WritePage: case proto::Cmd_LockBootBlock: return 256;
    case proto::Cmd_Reboot: return 1;
    default: return 0;
    }
}

bool FakeFlashDevice::InFlash(quint32 address, quint32 length)
{
    // The short-circuit means address - kBase is only computed once address >= kBase; with length
    // 256, kBase + kFlashSize - 256 passes and one byte higher fails.
    return address >= kBase && address - kBase + length <= proto::kFlashSize;
}

void FakeFlashDevice::onData()
{
    if (!m_peer)
        return;
    m_buffer.append(m_peer->readAll());
    // One read may hold several packets, and a partial one waits in m_buffer for more bytes.
    while (m_buffer.size() >= proto::kHeaderSize) {
        const quint8 command = proto::PacketCode(m_buffer);
        const qsizetype size = proto::kHeaderSize + PayloadSize(command);
        if (m_buffer.size() < size)
            return;
        // The pointer is captured before handle moves it, so takeFault and the tests see the
        // pointer this request met.
        const Request request{command, proto::PacketId(m_buffer), m_buffer.mid(proto::kHeaderSize, size - proto::kHeaderSize),
                              m_pointer, m_clock.elapsed()};
        m_buffer.remove(0, size);
        m_requests.push_back(request);
        // The request over the limit is recorded but never answered: CloseAfter(2) lets two
        // requests through, and the third aborts the connection.
        if (m_closeAfter >= 0 && m_requests.size() > m_closeAfter) {
            m_peer->abort();
            return;
        }
        handle(request);
    }
}

// LoadAddress matches on the address in its payload, other commands on the pointer at arrival. The
// first matching fault wins, times 0 means spent, and a negative count is never decremented.
std::optional<FakeFlashDevice::Fault> FakeFlashDevice::takeFault(const Request& request)
{
    quint32 address = request.pointer;
    if (request.command == proto::Cmd_LoadAddress && request.payload.size() == 4)
        address = qFromBigEndian<quint32>(request.payload.constData());
    for (Fault& fault : m_faults) {
        if (fault.times == 0 || fault.command != request.command || (fault.address && *fault.address != address))
            continue;
        if (fault.times > 0)
            --fault.times;
        return fault;
    }
    return std::nullopt;
}

void FakeFlashDevice::send(const QByteArray& data, int delayMs)
{
    // The due time is absolute, and a negative delay counts as none.
    m_outbox.push_back({m_clock.elapsed() + std::max(delayMs, 0), data});
    flush();
}

void FakeFlashDevice::flush()
{
    // Only the front entry is checked, so one late reply holds back replies behind it that are
    // already due. Entries that fall due while there is no peer are dropped.
    while (!m_outbox.empty() && m_outbox.front().due <= m_clock.elapsed()) {
        if (m_peer)
            m_peer->write(m_outbox.front().data);
        m_outbox.pop_front();
    }
    if (!m_outbox.empty())
        m_outTimer.start(static_cast<int>(m_outbox.front().due - m_clock.elapsed()));
}

void FakeFlashDevice::handle(const Request& request)
{
    const std::optional<Fault> fault = takeFault(request);
    const FaultKind kind = fault ? fault->kind : FaultKind::None;
    // NoReply returns before the guard is touched, so the request leaves no trace.
    if (kind == FaultKind::NoReply)
        return;
    const auto nak = [&] { send(proto::BuildPacket(proto::kNak, request.id), 0); };
    // Every command other than a lock or a load address disarms the guard, so a lock only succeeds
    // straight after loading the guard address.
    if (request.command != proto::Cmd_LockBootBlock && request.command != proto::Cmd_LoadAddress)
        m_guardArmed = false;
    if (kind == FaultKind::Nak)
        return nak();  // not carried out: an armed guard stays armed
    const int delay = kind == FaultKind::Delay ? fault->value : 0;
    QByteArray payload;
    switch (request.command) {
    case proto::Cmd_Ping:
        break;
    case proto::Cmd_LoadAddress: {
        const quint32 address = qFromBigEndian<quint32>(request.payload.constData());
        // Loading the guard address arms the guard and leaves the pointer where it was; any other
        // address disarms the guard and must lie in flash.
        m_guardArmed = address == proto::kBootLockGuard;
        if (!m_guardArmed && !InFlash(address, 1))
            return nak();
        if (!m_guardArmed)
            m_pointer = address;
        break;
    }
    case proto::Cmd_ReadPage:
        if (!InFlash(m_pointer, 256))
            return nak();
        payload = Page(m_pointer);
        // Each read advances the pointer a page, so successive reads walk the flash without new
        // loads.
        m_pointer += 256;
        if (kind == FaultKind::CorruptRead)
            payload[17] = static_cast<char>(payload[17] ^ 0x5A);
        break;
    case proto::Cmd_WritePage: {
        const bool bootLockedOut = m_bootLocked && m_pointer < proto::kPar1Base;
        if (!InFlash(m_pointer, 256) || bootLockedOut)
            return nak();
        const qsizetype offset = static_cast<qsizetype>(m_pointer - kBase);
        for (qsizetype i = 0; i < 256; ++i)
            m_flash[offset + i] = static_cast<char>(m_flash[offset + i] & request.payload[i]);
        m_pointer += 256;
        break;
    }
    case proto::Cmd_LockBootBlock:
        if (!m_guardArmed)
            return nak();
        m_guardArmed = false;
        m_bootLocked = true;
        break;
    case proto::Cmd_EraseBoot: case proto::Cmd_ErasePar1: case proto::Cmd_ErasePar2: case proto::Cmd_EraseMain:
    case proto::Cmd_EraseAll: {
        struct Span { quint32 start, size; };
        const Span spans[] = {{proto::kBootBase, 0x4000}, {proto::kPar1Base, 0x2000}, {proto::kPar2Base, 0x2000},
                              {proto::kMainBase, 0x40000}};
        // This relies on the erase codes being consecutive from EraseBoot: EraseMain gives 3 and
        // EraseAll gives 4.
        const int area = request.command - proto::Cmd_EraseBoot;  // 0-3, 4 all
        // An explicit boot erase on a locked device is refused, while EraseAll skips the boot area
        // and still acknowledges.
        if (area == 0 && m_bootLocked)
            return nak();
        for (int a = 0; a < 4; ++a) {
            if ((a == area || area == 4) && !(a == 0 && m_bootLocked))
                m_flash.replace(static_cast<qsizetype>(spans[a].start - kBase), static_cast<qsizetype>(spans[a].size),
                                QByteArray(static_cast<qsizetype>(spans[a].size), static_cast<char>(0xFF)));
        }
        break;
    }
    default:
        return nak();
    }
    QByteArray reply = proto::BuildPacket(proto::kAck, request.id, payload);
    // Keeps the header and value payload bytes, e.g. value 100 leaves 100 of the 256.
    if (kind == FaultKind::ShortPayload || kind == FaultKind::ShortThenStray)
        reply.truncate(proto::kHeaderSize + fault->value);
    // The stray packet goes in the same send, so it arrives directly behind the short reply.
    if (kind == FaultKind::ShortThenStray)
        reply += proto::BuildPacket(proto::kAck, 0x1234);
    send(reply, delay);
}

}  // namespace vl::test
