/*
 * Simulates one device on the network. PowerOn loads flash once and Boot binds the flash or
 * configured address. Reboot and PowerOff drop connections and change what the command port does
 * through UpdateListening. Each TCP request arrives from a CommandConnection at Handle, which logs
 * it, consults the fault rules for its code, runs Execute for the reply and turns the remaining
 * rules into a Delivery. Discovery datagrams reach AnswerDiscovery. Most rules are consumed by
 * Take when they act, while Peek checks a rule that should wait for its condition.
 */
#include "sim/Device.h"

#include "sim/Datagrams.h"
#include "sim/FirmwareImage.h"

#include "platform/Latin1.h"

#include <vl_link/Protocol.h>

namespace vl::sim {

namespace p = vl::protocol;

namespace {

// A connection accepted while this many are open is aborted at once.
constexpr int kMaxConnections = 4;
// Used whenever the device listens normally; HangConnects lowers it to 0.
constexpr int kNormalListenBacklog = 50;

// The radio card's own firmware versions (variant, major, minor).
constexpr int kCardVersions[3][3] = {{1, 0, 7}, {1, 4, 2}, {1, 5, 6}};
// Paired by index with kCardVersions, so "pri" reports pri_var 1, pri_major 0 and pri_minor 7.
constexpr const char* kCardPrefixes[3] = {"pri", "nic", "sta"};

// The requests of the configuration download, which a slow download makes late.
bool IsDownloadRequest(quint8 code)
{
    // SlowDownload slows only these codes, while Delay applies to any code.
    return code == p::Cmd_GeneralInformation || code == p::Cmd_BootStatus || code == p::Cmd_LoadAddress ||
           code == p::Cmd_ReadPage || code == p::Cmd_ActiveParameterSet;
}

// The exact datagram a discovery must match to be answered; AnswerDiscovery compares incoming
// datagrams with it.
QByteArray DiscoveryRequest()
{
    QByteArray payload;
    for (const quint8 b : p::kDiscoveryPayload)
        payload.append(static_cast<char>(b));
    return p::BuildPacket(p::Cmd_Discovery, p::kDefaultId, payload);
}

// Folds bytes most significant first: 00 01 00 00 gives 0x10000; an empty payload gives 0, and of
// a longer one only the last four bytes remain.
quint32 BigEndian32(const QByteArray& bytes)
{
    quint32 value = 0;
    for (const char b : bytes)
        value = (value << 8) | static_cast<quint8>(b);
    return value;
}

// What some units send after a text reply's last line: the string's terminating NUL, a short
// line without a key, the start of a key line cut off before its bracket and line feed, a stray
// 0xFF byte, or letters without a line end.
QByteArray TrailerBytes(int kind)
{
    // Kind 0 or any unknown kind gives the NUL byte.
    switch (kind) {
    case 1: return QByteArrayLiteral("OK\n");
    case 2: return QByteArrayLiteral("more: [1");
    case 3: return QByteArray(1, '\xFF');
    case 4: return QByteArrayLiteral("ok");
    default: return QByteArray(1, '\0');
    }
}

// What some units send after every packet in the same send: a C string's terminating NUL, a line
// end of another convention, or a stray 0xFF byte.
QByteArray PacketEndBytes(int kind)
{
    // Kind 0 or any unknown kind gives the NUL byte.
    switch (kind) {
    case 1: return QByteArrayLiteral("\r\n");
    case 2: return QByteArray(1, '\xFF');
    default: return QByteArray(1, '\0');
    }
}

bool UsableDeviceAddress(const QHostAddress& address)
{
    const quint32 ip = address.toIPv4Address();
    return address.protocol() == QAbstractSocket::IPv4Protocol && ip != 0 && ip != 0xFFFFFFFFU &&
           !address.isLoopback() && !address.isMulticast();
}

}  // namespace

Device::Device(DeviceConfig config, QObject* parent) : QObject(parent), m_config(std::move(config))
{
    m_config.FillIdentityFromAddress();
    // The reboot timer ends a reboot by booting again; the go-down timer starts a reboot some time
    // after a LateReboot acknowledgement.
    m_rebootTimer.setSingleShot(true);
    connect(&m_rebootTimer, &QTimer::timeout, this, [this] { Boot(); });
    m_goDownTimer.setSingleShot(true);
    connect(&m_goDownTimer, &QTimer::timeout, this, [this] { Reboot(); });
    connect(&m_server, &QTcpServer::newConnection, this, &Device::OnNewConnection);
    // A discovery sent to the device's own address arrives here rather than at the shared listener.
    connect(&m_udp, &QUdpSocket::readyRead, this, [this] {
        ForEachDatagram(m_udp, [this](const QByteArray& datagram, const QHostAddress& sender) {
            AnswerDiscovery(datagram, sender);
        });
    });
}

// Powering off on destruction closes the listener and UDP socket and asks each open connection to
// close.
Device::~Device() { PowerOff(); }

// ---- power -------------------------------------------------------------------------------------

bool Device::PowerOn(QString* error)
{
    // Already on or rebooting counts as success and changes nothing.
    if (m_state != State::Off)
        return true;
    // Flash is filled only on the first power-on, so what the peer wrote, a boot lock included,
    // survives a power cycle.
    if (!m_flashReady) {
        if (m_config.imageFile.isEmpty()) {
            FlashRecords::WriteDefaults(m_flash, m_config);
        } else if (!m_flash.LoadMem(m_config.imageFile, error)) {
            return false;
        }
        // The configured lock can only add a lock; it never unlocks a locked image.
        m_flash.SetBootLocked(m_flash.BootLocked() || m_config.bootLocked);
        m_flashReady = true;
    }
    if (!Boot()) {
        // error may be null here, as it may for LoadMem above.
        if (error != nullptr)
            *error = QStringLiteral("cannot listen on %1").arg(m_config.address.toString());
        return false;
    }
    return true;
}

void Device::PowerOff()
{
    // Stopped first so that a pending reboot or late reboot cannot bring a powered-off device
    // back.
    m_rebootTimer.stop();
    m_goDownTimer.stop();
    // Nothing listens at all: a connect to the address is reset at once.
    DropConnections();
    StopListening();
    m_udp.close();
    m_state = State::Off;
}

bool Device::Boot()
{
    // The record is read again on each boot, so settings written to flash in the last session take
    // effect now; the image's firmware version wins over the configured one.
    m_record = FlashRecords::Read(m_flash);
    m_firmwareVersion = FirmwareVersionIn(m_flash.Bytes()).value_or(m_config.firmwareVersion);
    // A page address loaded before the reboot does not survive it, nor does an armed boot lock.
    m_pointer.reset();
    m_lockArmed = false;
    m_radio.ResetAtBoot();
    const QHostAddress fromFlash(m_record.ipAddress);
    if (!(UsableDeviceAddress(fromFlash) && BindAddress(fromFlash)) && !BindAddress(m_config.address)) {
        m_state = State::Off;
        return false;
    }
    m_state = State::On;
    ++m_boots;
    m_upTime.start();
    // Without a held value, sys_time counts from this boot.
    m_heldUpTime.reset();
    // BindAddress always leaves normal listening; a RefuseConnect or HangConnect rule in force
    // takes over at once here.
    UpdateListening();
    emit Booted();
    return true;
}

void Device::Reboot()
{
    // Ignored while off; a reboot during a reboot restarts the timer.
    if (m_state == State::Off)
        return;
    // A late reboot still waiting would otherwise restart the device a second time.
    m_goDownTimer.stop();
    // A unit that restarts answers nothing: open connections drop, discovery goes quiet, and a
    // connect is left unanswered (not refused), so the peer's own retries reach the device once
    // it is back.
    DropConnections();
    m_udp.close();
    m_state = State::Rebooting;
    UpdateListening();
    // A negative reboot time counts as 0; the timer then runs Boot, which binds the address again.
    m_rebootTimer.start(std::max(0, m_config.rebootMs));
}

bool Device::BindAddress(const QHostAddress& address)
{
    // Everything is closed first so the new address is not bound twice.
    StopListening();
    m_udp.close();
    m_server.setListenBacklogSize(kNormalListenBacklog);
    if (!m_server.listen(address, p::kCommandPort))
        return false;
    const auto share = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    // Discovery's port is shared with the other listeners there; if it cannot be bound, any free
    // port keeps a UDP socket on the address, and if even that fails the TCP listener is closed so
    // nothing is half bound.
    if (!m_udp.bind(address, p::kDiscoveryDevicePort, share) && !m_udp.bind(address, 0)) {
        m_server.close();
        return false;
    }
    // Kept unchanged when a bind fails.
    m_address = address;
    m_listening = Listening::Normal;
    return true;
}

// ---- connections -------------------------------------------------------------------------------

void Device::StopListening()
{
    m_server.close();
    // Dropping the filler frees the one queued connection that made connects hang.
    m_listenFiller.reset();
    m_listening = Listening::None;
}

void Device::UpdateListening()
{
    // A device that is off already stopped listening in PowerOff.
    if (m_state == State::Off)
        return;
    // RefuseConnect: nothing listens, so the address answers a connect with a reset, also while
    // the device reboots.
    if (m_faults.Has(Fault::RefuseConnect)) {
        StopListening();
        return;
    }
    // Connects also hang while rebooting unless RefuseConnect is in force, which was checked
    // first.
    if (m_state == State::Rebooting || m_faults.Has(Fault::HangConnect)) {
        HangConnects();
        return;
    }
    // Leaves a normal listener as it is, so connections already queued are not lost.
    if (m_listening == Listening::Normal)
        return;
    StopListening();
    m_server.setListenBacklogSize(kNormalListenBacklog);
    m_server.listen(m_address, p::kCommandPort);
    m_listening = Listening::Normal;
}

// A listen queue of one place, taken by a connection of our own that is never accepted, so any
// other connect stays unanswered until the device listens normally again.
void Device::HangConnects()
{
    // Order matters: accepting is paused before the filler connects, so the filler is never taken
    // by OnNewConnection and keeps the queue full.
    if (m_listening == Listening::Hanging)
        return;
    StopListening();
    m_server.setListenBacklogSize(0);
    m_server.listen(m_address, p::kCommandPort);
    m_server.pauseAccepting();
    m_listenFiller = std::make_unique<QTcpSocket>();
    m_listenFiller->connectToHost(m_address, p::kCommandPort);
    m_listening = Listening::Hanging;
}

void Device::OnNewConnection()
{
    while (m_server.hasPendingConnections()) {
        QTcpSocket* socket = m_server.nextPendingConnection();
        // Connections arriving while not on, or beyond kMaxConnections, are reset.
        if (m_state != State::On || static_cast<int>(m_connections.size()) >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Parented to the device; each framed request goes to Handle.
        auto* connection = new CommandConnection(
            socket, [this](CommandConnection& c, const Request& r) { Handle(c, r); }, this);
        // Deletion waits until Closed, and is deferred because the signal comes from inside the
        // connection.
        connect(connection, &CommandConnection::Closed, this, [this](CommandConnection* c) {
            std::erase(m_connections, c);
            c->deleteLater();
        });
        m_connections.push_back(connection);
    }
}

void Device::DropConnections()
{
    // Iterates a copy because Close may emit Closed at once, which erases the connection from
    // m_connections.
    const std::vector<CommandConnection*> open = m_connections;
    for (CommandConnection* connection : open)
        connection->Close();
}

// ---- faults and log ----------------------------------------------------------------------------

void Device::SetFault(const FaultRule& rule)
{
    // Every change of the fault set reapplies the listening mode, so RefuseConnect and HangConnect
    // act at once.
    m_faults.Set(rule);
    UpdateListening();
}

void Device::ClearFault(Fault fault)
{
    m_faults.Clear(fault);
    UpdateListening();
}

void Device::ClearFaults()
{
    m_faults.Clear();
    UpdateListening();
}

void Device::LogRequest(RequestRecord::Transport transport, const Request& request)
{
    // Only the payload's length is recorded, not its bytes.
    const RequestRecord record{transport, request.code, request.id, static_cast<int>(request.payload.size())};
    m_log.Append(record);
    emit RequestReceived(record);
}

quint32 Device::UpTimeQuarterSeconds() const
{
    if (m_state != State::On)
        return 0;
    // Elapsed milliseconds in quarter seconds: 2600 ms gives 10; a held value stays fixed instead
    // of counting.
    return m_heldUpTime ? *m_heldUpTime : static_cast<quint32>(m_upTime.elapsed() / 250);
}

// ---- requests ----------------------------------------------------------------------------------

void Device::Handle(CommandConnection& connection, const Request& request)
{
    // The guard arms the lock only for the request right after it.
    const bool lockArmed = m_lockArmed;
    // Cleared before anything else, so a request that gets no reply or a Nak still uses up the
    // arming.
    m_lockArmed = false;
    // Every request is logged, including those the faults below leave unanswered.
    LogRequest(RequestRecord::Transport::Tcp, request);
    const quint8 code = request.code;
    // Skip lets the connection take the next request though nothing is sent.
    if (m_faults.Take(Fault::NoReply, code)) {
        connection.Skip();
        return;
    }
    // Checked before it is taken, so a rule waiting for its page keeps its times.
    if (const auto rule = m_faults.Peek(Fault::CutWrite, code);
        rule && code == p::Cmd_WritePage && (!rule->value || m_pointer == static_cast<quint32>(*rule->value))) {
        // Without a value the first page write closes the connection; with one, only a write at
        // that page address does, and the page is never programmed.
        m_faults.Take(Fault::CutWrite, code);
        connection.Close();
        return;
    }
    const Reply reply = Execute(request, lockArmed);
    // A silent reply sends nothing; the reboot drops this connection with the others.
    if (reply.silent) {
        Reboot();
        return;
    }

    CommandConnection::Delivery delivery;
    // The delays add up: Delay 300 and SlowDownload's default 1000 send a ReadPage reply after
    // 1300 ms.
    if (const auto rule = m_faults.Take(Fault::Delay, code))
        delivery.delayMs += rule->ValueOr(0);
    if (IsDownloadRequest(code))
        if (const auto rule = m_faults.Take(Fault::SlowDownload, code))
            delivery.delayMs += rule->ValueOr(1000);
    // A SplitReply rule without cut positions cuts the reply in half, with a gap of 5 ms by
    // default.
    if (const auto rule = m_faults.Take(Fault::SplitReply, code)) {
        delivery.splitGapMs = rule->ValueOr(5);
        delivery.splitAt = rule->at;
    }
    // Overrides SplitReply: the cut falls after the header, with no gap of its own, so the pause
    // comes from Nagle's algorithm.
    if (m_faults.Take(Fault::TwoWrites, code)) {
        delivery.splitGapMs = 0;
        delivery.splitAt = {p::kHeaderSize};
        delivery.nagle = true;
    }
    // Held back and sent together with the next reply on this connection.
    if (m_faults.Take(Fault::MergeReply, code))
        delivery.hold = true;
    // Checked before it is taken, so a rule waiting for its count of requests keeps its times.
    if (const auto rule = m_faults.Peek(Fault::CloseAfter, code); rule && connection.RequestsTaken() >= rule->ValueOr(1)) {
        // With value 3 the reply to the connection's third request is the last one, since the
        // count includes the current request.
        m_faults.Take(Fault::CloseAfter, code);
        delivery.closeAfter = true;
    }
    // Rebooting only after the reply is out lets the acknowledgement reach the peer before the
    // connections drop.
    if (reply.reboot)
        delivery.after = [this] { Reboot(); };
    // ReplyPacket applies the packet-level faults before delivery.
    connection.Reply(ReplyPacket(code, reply.result, request.id, reply.payload), std::move(delivery));
}

Device::Reply Device::Ack(QByteArray payload) { return {p::kAck, std::move(payload), false}; }

Device::Reply Device::Nak() { return {p::kNak, {}, false}; }

Device::Reply Device::Execute(const Request& request, bool lockArmed)
{
    // Checked before the Nak rule is taken, so that rule waits for a request of the right length.
    if (request.wrongLength)
        return Nak();
    if (m_faults.Take(Fault::Nak, request.code))
        return Nak();
    const QByteArray& payload = request.payload;
    switch (request.code) {
    case p::Cmd_Ping: return Ack();
    case p::Cmd_GeneralInformation: return Text(request.code, GeneralInformation());
    case p::Cmd_ActiveParameterSet:
        return Text(request.code, ReplyText(QStringLiteral("active parameter set"), {{"which_par", WhichPar()}}));
    case p::Cmd_BootStatus:
        return Text(request.code, ReplyText(QStringLiteral("boot protection"), {{"boot_stat", m_flash.BootLocked() ? 1 : 0}}));
    case p::Cmd_Reboot: return RebootRequest(payload);
    case p::Cmd_LoadAddress: return LoadAddress(payload);
    case p::Cmd_ReadPage: return ReadPage();
    case p::Cmd_WritePage: return WritePage(payload);
    case p::Cmd_LockBootBlock: return LockBoot(payload, lockArmed);
    case p::Cmd_EraseBoot:
    case p::Cmd_ErasePar1:
    case p::Cmd_ErasePar2:
    case p::Cmd_EraseMain:
    // Each erase code maps to its flash area in Erase.
    case p::Cmd_EraseAll: return Erase(request.code);
    case p::Cmd_SystemTimer:
        return Text(request.code, ReplyText(QStringLiteral("system timer"), {{"sys_time", UpTimeQuarterSeconds()}}));
    case p::Cmd_IPSettings: return Text(request.code, IPSettings());
    case p::Cmd_RadioCard: return Text(request.code, RadioCard());
    case p::Cmd_NetworkScan: return Text(request.code, NetworkScan());
    case p::Cmd_Status: return Text(request.code, Status());
    case p::Cmd_LinkTest: return Text(request.code, LinkTest());
    case p::Cmd_PeerScan: return Text(request.code, PeerScan());
    case p::Cmd_TestSubCommand: return TestSubCommand(payload);
    case p::Cmd_LinkTestPartner: return LinkTestPartner(payload);
    // Unknown codes are refused.
    default: return Nak();
    }
}

QByteArray Device::ReplyPacket(quint8 code, quint8 result, quint16 id, QByteArray payload)
{
    // NeitherResult defaults to result byte 20; ShortPayload to an empty payload; WrongId to the
    // request id plus 1, so 7 becomes 8 and 0xFFFF wraps to 0.
    if (const auto rule = m_faults.Take(Fault::NeitherResult, code))
        result = static_cast<quint8>(rule->ValueOr(20));
    if (const auto rule = m_faults.Take(Fault::ShortPayload, code))
        payload.truncate(rule->ValueOr(0));
    if (const auto rule = m_faults.Take(Fault::WrongId, code))
        id = static_cast<quint16>(rule->ValueOr(id + 1));
    QByteArray packet = p::BuildPacket(result, id, payload);
    // Flipping bit 0x20 of the first byte makes the signature no longer match.
    if (m_faults.Take(Fault::BadSignature, code))
        packet[0] = static_cast<char>(packet[0] ^ 0x20);
    // Added after the built packet, outside its payload.
    if (const auto rule = m_faults.Take(Fault::PacketEnd, code))
        packet += PacketEndBytes(rule->ValueOr(0));
    return packet;
}

Device::Reply Device::Text(quint8 code, ReplyText text)
{
    // A key such as "a/b" drops both keys.
    if (const auto rule = m_faults.Take(Fault::DropKey, code))
        for (const QString& key : rule->key.split(QLatin1Char('/')))
            text.DropKey(key);
    if (const auto rule = m_faults.Take(Fault::DuplicateKey, code))
        text.DuplicateKey(rule->key);
    if (const auto rule = m_faults.Take(Fault::KeyCase, code))
        text.SwapKeyCase(rule->key);
    // The key faults above change the text before it becomes bytes; the byte faults below work on
    // the bytes.
    QByteArray bytes = text.ToBytes();
    // A value a unit does not write itself (a name heard on the air) may hold any bytes but "]"
    // and line ends: here the whole answer to a ping.
    if (m_faults.Take(Fault::LookAlike, code))
        bytes.insert(bytes.indexOf('\n') + 1, "note: [" + p::BuildPacket(p::kAck, p::kDefaultId) + "]\n");
    // Chops only a final line feed that is there.
    if (m_faults.Take(Fault::NoFinalLineFeed, code) && bytes.endsWith('\n'))
        bytes.chop(1);
    // After the text as the faults above left it, so it combines with them.
    if (const auto rule = m_faults.Take(Fault::Trailer, code))
        bytes += TrailerBytes(rule->ValueOr(0));
    return Ack(bytes);
}

// ---- flash commands ----------------------------------------------------------------------------

Device::Reply Device::LoadAddress(const QByteArray& payload)
{
    // The guard address arms the boot lock instead of moving the pointer; any other address must
    // be a multiple of kFlashPageSize lying inside flash.
    const quint32 address = BigEndian32(payload);
    if (address == p::kBootLockGuard) {
        m_lockArmed = true;
        return Ack();
    }
    if (address % p::kFlashPageSize != 0 || !Flash::Contains(address, p::kFlashPageSize))
        return Nak();
    // A refused address leaves the previous pointer in force.
    m_pointer = address;
    return Ack();
}

Device::Reply Device::ReadPage()
{
    // Without a LoadAddress since boot, or past the end of flash, the read is refused and the
    // pointer stays.
    std::optional<QByteArray> page = m_pointer ? m_flash.Read(*m_pointer, p::kFlashPageSize) : std::nullopt;
    if (!page)
        return Nak();
    *m_pointer += p::kFlashPageSize;
    // Corrupts only the copy sent, after the pointer moved, so flash itself stays intact; the byte
    // index is masked, so 300 selects byte 44.
    if (const auto rule = m_faults.Take(Fault::CorruptReadBack, p::Cmd_ReadPage)) {
        const qsizetype at = rule->ValueOr(0) & 0xFF;
        (*page)[at] = static_cast<char>((*page)[at] ^ 0x01);
    }
    return Ack(*page);
}

Device::Reply Device::WritePage(const QByteArray& payload)
{
    // A refused write leaves the pointer where it was, so the same page can be written again.
    if (!m_pointer || !m_flash.Program(*m_pointer, payload))
        return Nak();
    *m_pointer += p::kFlashPageSize;
    return Ack();
}

Device::Reply Device::LockBoot(const QByteArray& payload, bool lockArmed)
{
    // Needs the guard address loaded by the request just before and a payload of zero bytes only;
    // an empty payload passes that test.
    if (!lockArmed || payload.count('\0') != payload.size())
        return Nak();
    m_flash.LockBoot();
    return Ack();
}

Device::Reply Device::Erase(quint8 code)
{
    // Taken before the erase, so the flash keeps its contents.
    if (m_faults.Take(Fault::RefuseErase, code))
        return Nak();
    // Assumes the erase codes and the areas run in the same order from Cmd_EraseBoot and
    // Area_Boot.
    return m_flash.Erase(code - p::Cmd_EraseBoot + p::Area_Boot) ? Ack() : Nak();
}

// ---- reboot and test commands ------------------------------------------------------------------

Device::Reply Device::RebootRequest(const QByteArray& payload)
{
    // The payload must be exactly one zero byte.
    if (payload != QByteArray(1, '\0'))
        return Nak();
    // Acknowledges and does not restart at all.
    if (m_faults.Take(Fault::PingAfterReboot, p::Cmd_Reboot))
        return Ack();
    // Handle reboots at once on a silent reply, without sending anything.
    if (m_faults.Take(Fault::QuietReboot, p::Cmd_Reboot)) {
        Reply reply;
        reply.silent = true;
        return reply;
    }
    // Going down a while after the acknowledgement: later requests are still answered, and a
    // repeated reboot request does not put the restart off.
    if (const auto rule = m_faults.Take(Fault::LateReboot, p::Cmd_Reboot)) {
        if (!m_goDownTimer.isActive())
            m_goDownTimer.start(std::max(0, rule->ValueOr(1000)));
        return Ack();
    }
    // Handle runs the reboot once this acknowledgement is out.
    Reply reply = Ack();
    reply.reboot = true;
    return reply;
}

Device::Reply Device::TestSubCommand(const QByteArray& payload)
{
    // Each known sub-command sets one radio flag that later replies read; any other code is
    // refused.
    switch (static_cast<quint8>(payload.at(0))) {
    case p::kSubTransmitMode: m_radio.transmitMode = true; break;
    case p::kSubConstantTransmitOn: m_radio.constantTransmit = true; break;
    case p::kSubConstantTransmitOff: m_radio.constantTransmit = false; break;
    case p::kSubClearScanList: m_radio.scanListCleared = true; break;
    default: return Nak();
    }
    return Ack();
}

Device::Reply Device::LinkTestPartner(const QByteArray& payload)
{
    // The payload must be the prefix, a name and a final "]"; for a payload "Pnorth]" with prefix
    // "P" the name is "north".
    const QString text = FromLatin1Bytes(payload);
    const QString prefix = QString::fromLatin1(p::kLinkTestPartnerPrefix);
    if (!text.startsWith(prefix) || !text.endsWith(QLatin1Char(']')))
        return Nak();
    const QString name = text.mid(prefix.size(), text.size() - prefix.size() - 1);
    // A "]" or line feed in the name would break the key lines of the link test reply.
    if (name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('\n')))
        return Nak();
    m_radio.partnerName = name;
    return Ack();
}

// ---- text replies ------------------------------------------------------------------------------

ReplyText Device::GeneralInformation() const
{
    ReplyText text(QStringLiteral("general information"), {{"number", m_firmwareVersion},
                                                           {"date", m_config.firmwareDate},
                                                           {"time", m_config.firmwareTime}});
    // Appends var, major and minor for each of the three cards.
    for (int card = 0; card < 3; ++card) {
        const QString prefix = QLatin1String(kCardPrefixes[card]);
        text.Add(prefix + QStringLiteral("_var"), kCardVersions[card][0])
            .Add(prefix + QStringLiteral("_major"), kCardVersions[card][1])
            .Add(prefix + QStringLiteral("_minor"), kCardVersions[card][2]);
    }
    return text;
}

ReplyText Device::RadioCard() const
{
    return ReplyText(QStringLiteral("radio card"), {{"network_name", m_record.networkName},
                                                    {"vl_name", m_record.vlName},
                                                    {"partner_vl_name", m_record.partnerName},
                                                    {"network_type", m_record.networkType},
                                                    {"channel_id", m_record.channel},
                                                    {"power_management", m_record.powerManagement},
                                                    {"wep_status", m_record.wepStatus},
                                                    {"wep_index", m_record.wepIndex},
                                                    {"wep_key_size", m_config.wepKeySize},
                                                    {"country_code", m_record.countryCode},
                                                    {"int_antenna", m_record.internalAntenna},
                                                    {"which_mac", m_record.whichMac},
                                                    {"channel_list", m_config.channelList}});
}

ReplyText Device::IPSettings() const
{
    return ReplyText(QStringLiteral("ip settings"), {{"ip", m_address.toString()},
                                                     {"mask", m_record.subnetMask},
                                                     {"gate", m_record.gateway},
                                                     {"MAC", m_record.macAddress}});
}

ReplyText Device::NetworkScan()
{
    // Clearing is one-shot: the next scan reports 0 networks and the one after it the list again.
    const qsizetype count = m_radio.scanListCleared ? 0 : m_radio.networks.size();
    m_radio.scanListCleared = false;
    ReplyText text(QStringLiteral("network scan"), {{"number", count}});
    // Items are numbered from 1.
    for (int k = 0; k < count; ++k) {
        const ScannedNetwork& n = m_radio.networks[k];
        text.AddItem(k + 1, {{"network_name", n.name},
                             {"channel", n.channel},
                             {"capability", n.capability},
                             {"beacon_interval", n.beaconInterval},
                             {"signal", n.signal},
                             {"noise", n.noise}});
    }
    return text;
}

ReplyText Device::Status() const
{
    return ReplyText(QStringLiteral("status"), {{"network_name", m_record.networkName},
                                                {"ap_name", m_radio.apName},
                                                {"rssi", m_radio.rssi},
                                                {"channel_id", m_record.channel},
                                                {"vendor", m_radio.vendor},
                                                {"network_type", m_record.networkType}});
}

ReplyText Device::LinkTest()
{
    LinkTestAnswer answer{m_radio.stationSignal, m_radio.stationNoise, m_radio.stationRate,
                          m_radio.partnerSignal, m_radio.partnerNoise, m_radio.partnerRate, false};
    // Each scripted answer serves one link test; once the script is used up the radio's fixed
    // values answer.
    if (!m_radio.linkTestScript.isEmpty())
        answer = m_radio.linkTestScript.takeFirst();
    // A lost station reports zeros and, below, an empty station name.
    if (answer.stationLost) {
        answer.stationSignal = 0;
        answer.stationNoise = 0;
        answer.stationRate = 0;
    }
    // A name set by LinkTestPartner wins over the one in flash.
    const QString partner = m_radio.partnerName.isEmpty() ? m_record.partnerName : m_radio.partnerName;
    return ReplyText(QStringLiteral("link test"),
                     {{"station_name", answer.stationLost ? QString() : m_record.vlName},
                      {"station_signal", answer.stationSignal},
                      {"station_noise", answer.stationNoise},
                      {"station_rate", answer.stationRate},
                      {"station_mac_address", m_record.macAddress},
                      {"partner_name", partner},
                      {"partner_signal", answer.partnerSignal},
                      {"partner_noise", answer.partnerNoise},
                      {"partner_rate", answer.partnerRate},
                      {"partner_mac_address", m_radio.partnerMacAddress},
                      {"vendor", m_radio.vendor}});
}

ReplyText Device::PeerScan()
{
    // Each scripted list serves one scan; once the script is empty the fixed peer list answers.
    const QVector<ScannedPeer> peers = m_radio.peerScanScript.isEmpty() ? m_radio.peers : m_radio.peerScanScript.takeFirst();
    ReplyText text(QStringLiteral("peer scan"), {{"number", peers.size()}});
    for (int k = 0; k < peers.size(); ++k) {
        const ScannedPeer& peer = peers[k];
        text.AddItem(k + 1, {{"peer_name", peer.name},
                             {"peer_signal", peer.signal},
                             {"peer_noise", peer.noise},
                             {"vendor", peer.vendor},
                             {"mac_address", peer.macAddress}});
    }
    return text;
}

QString Device::WhichPar() const
{
    return m_record.runsFromBackup ? QStringLiteral("backup") : QStringLiteral("real");
}

// ---- discovery ---------------------------------------------------------------------------------

ReplyText Device::DiscoveryText()
{
    const QString ip = QStringLiteral("%1").arg(m_address.toIPv4Address(), 8, 16, QLatin1Char('0')).toUpper();
    ReplyText text(QStringLiteral("vexlo device"), {{"network_name", m_record.networkName},
                                                    {"vl_name", m_record.vlName},
                                                    {"network_type", m_record.networkType},
                                                    {"ip", ip},
                                                    {"MAC", m_record.macAddress},
                                                    {"direction", m_config.direction},
                                                    {"password_status", m_record.passwordStatus}});
    // Adds zn_logged_in, 1 by default, between password_status and the firmware keys.
    if (const auto rule = m_faults.Take(Fault::LoggedIn, p::Cmd_Discovery))
        text.Add({{"zn_logged_in", rule->ValueOr(1)}});
    return text.Add({{"firmware_version", m_firmwareVersion},
                     {"serial_number", m_record.serialNumber},
                     {"which_par", WhichPar()}});
}

void Device::AnswerDiscovery(const QByteArray& datagram, const QHostAddress& sender)
{
    // Datagrams while not on, or without the packet signature, are ignored and not logged.
    if (m_state != State::On || !p::HasSignature(datagram))
        return;
    // Every signed datagram is logged, also one that differs from the exact request and is not
    // answered.
    const Request request{p::PacketCode(datagram), p::PacketId(datagram), datagram.mid(p::kHeaderSize), false};
    LogRequest(RequestRecord::Transport::Udp, request);
    static const QByteArray exact = DiscoveryRequest();
    // Only a datagram equal byte for byte to the discovery request gets an answer.
    if (datagram != exact || m_faults.Take(Fault::NoReply, p::Cmd_Discovery))
        return;
    const Reply reply = Text(p::Cmd_Discovery, DiscoveryText());
    // The reply goes to the sender's address at the fixed reply port, not to the port it came
    // from.
    m_udp.writeDatagram(ReplyPacket(p::Cmd_Discovery, reply.result, request.id, reply.payload), sender,
                        p::kDiscoveryReplyPort);
}

}  // namespace vl::sim
