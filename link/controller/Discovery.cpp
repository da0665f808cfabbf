#include "controller/Discovery.h"

#include <array>
#include <iterator>
#include <optional>

#include "platform/HostNetwork.h"
#include "platform/Latin1.h"
#include "platform/VBConvert.h"

#include "common/Delay.h"
#include "controller/Packets.h"

#include <vl_link/AddressConversions.h>
#include <vl_link/Protocol.h>

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace vl::link {

namespace proto = vl::protocol;

namespace {

// A number the device sends as text; one that does not convert is 0.
qint32 WholeNumber(const QString& value) { return CLngText(value).value_or(0); }

// One key of a discovery reply: the field it fills and whether it is one of the keys that must
// each appear exactly once.
struct ReplyKey {
    const char16_t* key;
    bool counted;
    void (*fill)(VL_Block& block, const QString& value);
};

constexpr ReplyKey kReplyKeys[] = {
    {u"network_name", true, [](VL_Block& b, const QString& v) { b.Network_Name = v; }},
    {u"vl_name", true, [](VL_Block& b, const QString& v) { b.VL_Name = v; }},
    {u"network_type", true, [](VL_Block& b, const QString& v) { b.Network_Type = WholeNumber(v); }},
    {u"ip", true, [](VL_Block& b, const QString& v) { b.IP = HexToDottedIP(v); }},
    {u"MAC", true, [](VL_Block& b, const QString& v) { b.MAC = v; }},
    {u"direction", true,
     [](VL_Block& b, const QString& v) {
         b.Direction = v == u"wireless" ? QStringLiteral("Wireless") : QStringLiteral("Local");
     }},
    {u"password_status", true, [](VL_Block& b, const QString& v) { b.Password_status = WholeNumber(v); }},
    {u"zn_logged_in", false, [](VL_Block& b, const QString& v) { b.Logged_In = v == u"1" ? 1 : 0; }},
    {u"firmware_version", false, [](VL_Block& b, const QString& v) { b.Firmware = v; }},
    {u"serial_number", false, [](VL_Block& b, const QString& v) { b.Serial_Number = v; }},
    {u"which_par", false, [](VL_Block& b, const QString& v) { b.Which_Par = v; }},
};


const ReplyKey* FindReplyKey(const QString& key)
{
    for (const ReplyKey& rule : kReplyKeys) {
        if (key == QStringView(rule.key))
            return &rule;
    }
    return nullptr;
}

// An exclusive bind, so that a second program on the same ports fails here instead of sharing
// the replies. Binding a socket that is already bound keeps it.
bool BindPort(QUdpSocket& socket, quint16 port)
{
    if (socket.state() == QAbstractSocket::BoundState && socket.localPort() == port)
        return true;
    return socket.bind(QHostAddress(QHostAddress::AnyIPv4), port, QAbstractSocket::DontShareAddress);
}

// The replies to one broadcast arrive as one burst and the thread may be busy while they do (in
// another handler, or answering them itself in a test): what the buffer cannot hold is dropped
// by the kernel. The kernel caps the request at what it allows an unprivileged socket; the
// socket then runs with what it got.
void WidenReceiveBuffer(QUdpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(kReplyBufferRequest));
}

}  // namespace

Discovery::Discovery(QObject* parent)
    : QObject(parent)
{
    connect(&udpPeerB, &QUdpSocket::readyRead, this, &Discovery::udpPeerB_DataArrival);
}

bool Discovery::Bind()
{
    // Qt allows broadcasts on every UDP socket it creates, so udpPeerA can send to
    // 255.255.255.255 as it is.
    const bool senderBound = BindPort(udpPeerA, proto::kDiscoveryRequestPort);
    const bool receiverWasBound = udpPeerB.state() == QAbstractSocket::BoundState;
    const bool receiverBound = BindPort(udpPeerB, proto::kDiscoveryReplyPort);
    if (receiverBound && !receiverWasBound)
        WidenReceiveBuffer(udpPeerB);
    return senderBound && receiverBound;
}

qint64 Discovery::ReplyBufferBytes()
{
    if (udpPeerB.state() != QAbstractSocket::BoundState)
        return 0;
    return udpPeerB.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toLongLong();
}

qint32 Discovery::FillVLTable(QVector<VL_Block>& blocks, qint32 timeBetweenScans, qint32 numberOfScans)
{
    if (numberOfScans < 1)
        return 0;

    Bind();
    // Replies already waiting belong to the time between runs: take them in now so that
    // emptying the table throws them away instead of counting them in this run.
    udpPeerB_DataArrival();
    m_table.clear();
    m_requestsSentInRun = 0;
    m_requestsRefusedInRun = 0;

    const bool outerRun = std::exchange(m_runInProgress, true);
    for (qint32 scan = 0; scan < numberOfScans; ++scan) {
        const Sent sent = SendDiscoveryRequests();
        m_requestsSentInRun += sent.sent;
        m_requestsRefusedInRun += sent.refused;
        Delay(timeBetweenScans);
    }
    m_runInProgress = outerRun;

    blocks = m_table;
    return static_cast<qint32>(blocks.size());
}

bool Discovery::Probe(const QString& address)
{
    m_probeAddress.clear();
    m_answers.clear();
    Bind();
    if (udpPeerB.state() != QAbstractSocket::BoundState)
        return false;
    if (!m_runInProgress) {
        udpPeerB_DataArrival();
        m_table.clear();
    }
    // Replies that were waiting came before the request: they answer none of it.
    m_probeAddress = address;
    return SendDiscoveryRequest();
}

bool Discovery::SendDiscoveryRequest() { return SendDiscoveryRequests().sent > 0; }

Discovery::Sent Discovery::SendDiscoveryRequests()
{
    const QByteArray payload(reinterpret_cast<const char*>(proto::kDiscoveryPayload.data()),
                             static_cast<qsizetype>(proto::kDiscoveryPayload.size()));
    return SendUdpPacket(payload, proto::Cmd_Discovery, proto::kDefaultId);
}

// Sends one framed packet from udpPeerA to the limited broadcast address, out of every interface
// (the rule in the header); counts the datagrams that left and those the PC refused. It never
// touches the request state of the command connection and writes no log line: a discovery run may
// happen while a command waits for its reply.
Discovery::Sent Discovery::SendUdpPacket(const QByteArray& payload, qint32 command, qint32 id)
{
    const QByteArray packet = proto::BuildPacket(static_cast<quint8>(command & 0xFF),
                                                 static_cast<quint16>(id & 0xFFFF), payload);
    const QHostAddress broadcast(QHostAddress::Broadcast);
    const std::vector<int> interfaces = hostnet::BroadcastInterfaces();
    // The routing table's own way, where it leads to an interface none of the above that is
    // running (a route to one without a carrier would count a datagram that never leaves).
    const int routed = hostnet::RouteInterface(0xFFFFFFFFU);
    const bool routedToo = routed != 0 && std::find(interfaces.begin(), interfaces.end(), routed) == interfaces.end()
                           && hostnet::InterfaceRunning(routed);
    const auto ways = static_cast<qint32>(interfaces.size()) + (routedToo ? 1 : 0);
    // An unbound socket would pick a port of its own; the request must come from its fixed one.
    if (udpPeerA.state() != QAbstractSocket::BoundState)
        return {0, ways};
    Sent sent;
    for (const int interfaceIndex : interfaces) {
        QNetworkDatagram datagram(packet, broadcast, proto::kDiscoveryDevicePort);
        datagram.setInterfaceIndex(static_cast<uint>(interfaceIndex));
        if (udpPeerA.writeDatagram(datagram) == packet.size())
            ++sent.sent;
    }
    if (routedToo && udpPeerA.writeDatagram(packet, broadcast, proto::kDiscoveryDevicePort) == packet.size())
        ++sent.sent;
    sent.refused = ways - sent.sent;
    return sent;
}

// Takes every datagram waiting, so that a burst of replies leaves the buffer as fast as it can.
void Discovery::udpPeerB_DataArrival()
{
    while (udpPeerB.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = udpPeerB.receiveDatagram();
        if (!datagram.isValid())
            return;
        ParseDiscoveryReply(datagram.data(), static_cast<int>(datagram.interfaceIndex()));
    }
}

UnitHeard Discovery::HeardFrom(const QString& mac, const QString& address) const
{
    UnitHeard heard;
    if (mac.isEmpty()) {
        heard.addressAlone = true;
        if (address == m_probeAddress)
            heard.answers = m_answers;
        return heard;
    }
    const auto byMac = m_heardByMac.constFind(mac);
    if (byMac != m_heardByMac.cend()) {
        heard.byMac = byMac->interfaceIndex;
        if (byMac->address == address)
            heard.atAddress = byMac->interfaceIndex;
    }
    if (heard.atAddress == 0)
        heard.atAddress = m_heardAtAddress.value(address, 0);
    return heard;
}

std::optional<VL_Block> ParseDiscoveryDatagram(const QByteArray& datagram)
{
    if (!proto::HasSignature(datagram))
        return std::nullopt;
    VL_Block block;
    std::array<int, std::size(kReplyKeys)> seen{};
    for (const ReplyPair& pair : ParseReplyPairs(FromLatin1Bytes(datagram.mid(proto::kHeaderSize)))) {
        const ReplyKey* rule = FindReplyKey(pair.Key);
        if (!rule)
            continue;
        rule->fill(block, pair.Value);
        ++seen[static_cast<std::size_t>(rule - kReplyKeys)];
    }
    // Each counted key exactly once: a repeated key never stands in for a missing one.
    for (std::size_t k = 0; k < std::size(kReplyKeys); ++k)
        if (kReplyKeys[k].counted && seen[k] != 1)
            return std::nullopt;
    return block;
}

bool AddDiscoveredVL(QVector<VL_Block>& table, const VL_Block& block)
{
    // The first accepted reply of a device stays for the whole run.
    for (const VL_Block& known : table) {
        if (known.MAC == block.MAC)
            return false;
    }
    if (table.size() >= kMaxDiscoveredDevices)
        return false;
    table.push_back(block);
    return true;
}

void Discovery::ParseDiscoveryReply(const QByteArray& datagram, int interfaceIndex)
{
    const std::optional<VL_Block> block = ParseDiscoveryDatagram(datagram);
    if (!block)
        return;
    const bool added = AddDiscoveredVL(m_table, *block);
    if (interfaceIndex <= 0)
        return;
    if (added)
        NoteHeard(*block, interfaceIndex);
    if (NoteAnswer(*block, interfaceIndex) || added)
        emit UnitHeardAt(block->IP);
}

// The run's first reply of each unit says where it is now; a unit answering on several
// interfaces is reached through the first.
void Discovery::NoteHeard(const VL_Block& block, int interfaceIndex)
{
    const bool full = (!m_heardByMac.contains(block.MAC) && m_heardByMac.size() >= kMaxHeardUnits)
                      || (!m_heardAtAddress.contains(block.IP) && m_heardAtAddress.size() >= kMaxHeardUnits);
    if (full) {
        m_heardByMac.clear();
        m_heardAtAddress.clear();
    }
    m_heardByMac.insert(block.MAC, {block.IP, interfaceIndex});
    m_heardAtAddress.insert(block.IP, interfaceIndex);
}

bool Discovery::NoteAnswer(const VL_Block& block, int interfaceIndex)
{
    const UnitAnswer answer{block.MAC, interfaceIndex};
    if (m_probeAddress.isEmpty() || block.IP != m_probeAddress
        || static_cast<qsizetype>(m_answers.size()) >= kMaxDiscoveredDevices
        || std::find(m_answers.begin(), m_answers.end(), answer) != m_answers.end())
        return false;
    m_answers.push_back(answer);
    return true;
}

}  // namespace vl::link
