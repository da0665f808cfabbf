#pragma once

#include "controller/HostRoute.h"

#include <vl_link/VL_Block.h>

#include <QHash>
#include <QObject>
#include <QUdpSocket>
#include <QVector>

#include <optional>

namespace vl::link {

// A discovery run keeps at most this many devices.
inline constexpr qsizetype kMaxDiscoveredDevices = 1024;

// The receive buffer asked for on the reply port. The units of a segment answer a broadcast
// within a few milliseconds, each reply costing about 1.3 KiB of the socket's buffer (the
// datagram and the kernel's bookkeeping), so the burst of a full table needs some 1.3 MiB. The
// kernel doubles the request and caps it at twice net.core.rmem_max; with less, the replies
// beyond what the buffer holds are kept only as far as they are read while they arrive.
inline constexpr int kReplyBufferRequest = 4 * 1024 * 1024;

// The device a discovery reply describes: the keys of its text after the header (its result code
// and id are not looked at). Nothing without the signature, or when a counted key is missing or
// repeated.
std::optional<VL_Block> ParseDiscoveryDatagram(const QByteArray& datagram);

// Adds `block` to a run's table unless a device with its MAC is there already or the table holds
// kMaxDiscoveredDevices. True when it was added.
bool AddDiscoveredVL(QVector<VL_Block>& table, const VL_Block& block);

// How many units discovery remembers the interfaces of; past it the memory starts afresh.
inline constexpr qsizetype kMaxHeardUnits = 4 * kMaxDiscoveredDevices;

// Device discovery: the two UDP sockets of the communication object and the discovery table.
//
// Where a request goes. A PC has several networks and the units are on the one they are cabled to,
// which need not hold the default route, or any route: a limited broadcast sent the ordinary way
// leaves only where the routing table sends 255.255.255.255 (out of the default route's
// interface, or nowhere at all on a PC without one). So every discovery request (the 31-byte
// request, from local port 15701 to 255.255.255.255 port 15700, replies to port 15741) goes out
// once through every interface that holds an IPv4 address and is up, running and able to
// broadcast (hostnet::BroadcastInterfaces), named per datagram, whatever the routing table says;
// and once more the ordinary way when the routing table sends a limited broadcast out of a running
// interface that is none of those (a route on loopback, as in the lab). Naming the interface of a
// datagram needs no privilege. A unit that hears the request on several interfaces answers on each
// and is listed once: the table is keyed by MAC. A run none of whose datagrams could leave
// (RequestsSentInLastRun 0) still waits and returns what arrived: nothing.
//
// What was heard. Every accepted reply notes the interface it arrived on, by the unit's MAC and
// by its address, for as long as the object lives (not only for the run): a connection to a unit
// named by its MAC reaches it through that interface (HeardFrom, and the rule in HostRoute.h).
// A connection to an address alone counts only the answers at that address since its own
// request (Probe): every unit and every interface it answered on.
//
// Sockets. Both are bound when the object loads; one that could not be bound then (another program
// held its port) is bound again at the start of each run and each probe, so discovery works again
// once the port is free.
class Discovery : public QObject {
    Q_OBJECT
public:
    explicit Discovery(QObject* parent = nullptr);

    // Binds udpPeerA (15701) and udpPeerB (15741), udpPeerB with a receive buffer of up to
    // kReplyBufferRequest. False when either failed; the other stays.
    bool Bind();

    // The receive buffer the kernel granted udpPeerB, in bytes of its accounting; 0 when unbound.
    qint64 ReplyBufferBytes();

    // One scan run: returns the number of devices found and replaces `blocks` by them. A run
    // with numberOfScans below 1 returns 0 at once, sends nothing and leaves `blocks` alone.
    qint32 FillVLTable(QVector<VL_Block>& blocks, qint32 timeBetweenScans, qint32 numberOfScans);

    // The datagrams the last run sent out of the PC (a request per scan and interface); 0 when
    // not one could leave, so that its empty result says nothing about the network.
    qint32 RequestsSentInLastRun() const { return m_requestsSentInRun; }
    // The datagrams of the last run that had an interface to leave through but that the PC
    // refused (a firewall; the request port held by another program). With none sent and none
    // refused, no interface could carry one.
    qint32 RequestsRefusedInLastRun() const { return m_requestsRefusedInRun; }

    // One request out of every interface (above). True when at least one datagram left the PC.
    bool SendDiscoveryRequest();

    // A connection's discovery request for the unit at `address` (HostRoute.h): one request out of
    // every interface, its replies taken as a run's (a run already under way keeps its table;
    // otherwise the table of the time between runs starts afresh, so that every unit answering is
    // heard where it is now). The answers at `address` are taken afresh from here on, until the
    // next probe. False when no reply can be heard or no datagram left the PC.
    bool Probe(const QString& address);

    // What was heard of the unit to connect to (HostRoute.h): for a unit named by its `mac`, the
    // interfaces its replies arrived on; without a MAC (an address alone), the answers at
    // `address` since the last probe for it, and nothing of the replies before.
    UnitHeard HeardFrom(const QString& mac, const QString& address) const;

signals:
    // An accepted reply from a unit at `address` was noted with the interface it arrived on.
    void UnitHeardAt(const QString& address);

private:
    // The datagrams that left the PC, and those it refused.
    struct Sent {
        qint32 sent = 0;
        qint32 refused = 0;
    };
    Sent SendDiscoveryRequests();
    Sent SendUdpPacket(const QByteArray& payload, qint32 command, qint32 id);
    void udpPeerB_DataArrival();
    void ParseDiscoveryReply(const QByteArray& datagram, int interfaceIndex);
    void NoteHeard(const VL_Block& block, int interfaceIndex);
    // Takes the reply as an answer to the probe when it comes from the probe's address and is
    // new (its MAC on that interface); whether it was taken.
    bool NoteAnswer(const VL_Block& block, int interfaceIndex);

    QUdpSocket udpPeerA;
    QUdpSocket udpPeerB;
    QVector<VL_Block> m_table;
    qint32 m_requestsSentInRun = 0;
    qint32 m_requestsRefusedInRun = 0;
    bool m_runInProgress = false;
    struct Heard {
        QString address;
        int interfaceIndex = 0;
    };
    QHash<QString, Heard> m_heardByMac;        // each unit's latest accepted reply
    QHash<QString, int> m_heardAtAddress;      // the latest accepted reply from each address
    QString m_probeAddress;                    // the address of the last probe
    std::vector<UnitAnswer> m_answers;         // the answers there since, at most kMaxDiscoveredDevices
};

}  // namespace vl::link
