#include "platform/HostNetwork.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

namespace vl::hostnet {
namespace {

constexpr std::size_t Align4(std::size_t length) { return (length + 3U) & ~std::size_t{3}; }

quint32 FromWire(const unsigned char* bytes)
{
    return quint32{bytes[0]} | quint32{bytes[1]} << 8 | quint32{bytes[2]} << 16
           | quint32{bytes[3]} << 24;
}

std::array<unsigned char, 4> ToWire(quint32 value)
{
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// The value with the first octet most significant, so that < is the numeric order of the text.
quint32 NumericOrder(quint32 value)
{
    return (value & 0xFFU) << 24 | (value >> 8 & 0xFFU) << 16 | (value >> 16 & 0xFFU) << 8
           | value >> 24;
}

quint32 MaskFromPrefixLength(unsigned prefixLength)
{
    const quint32 numeric = prefixLength == 0 ? 0U
                            : prefixLength >= 32 ? 0xFFFFFFFFU
                                                 : ~(0xFFFFFFFFU >> prefixLength);
    return NumericOrder(numeric);  // the swap is its own inverse
}

// -1 for a mask whose one bits do not all precede its zero bits.
int PrefixLength(quint32 mask)
{
    const quint32 numeric = NumericOrder(mask);
    int length = 0;
    while (length < 32 && (numeric & (0x80000000U >> length)) != 0)
        ++length;
    return MaskFromPrefixLength(static_cast<unsigned>(length)) == mask ? length : -1;
}

NeighbourType TypeOfState(unsigned state)
{
    if (state & NUD_PERMANENT)
        return NeighbourType::Static;
    if (state & NUD_NOARP)
        return NeighbourType::Other;
    if (state & (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE))
        return NeighbourType::Dynamic;
    return NeighbourType::Invalid;
}

// A view of one attribute's payload.
struct Attribute {
    unsigned short type = 0;
    const unsigned char* data = nullptr;
    std::size_t length = 0;
};

// Calls `visit` for every whole attribute in data[0..length); stops at the first malformed one.
void ForEachAttribute(const unsigned char* data, std::size_t length,
                      const std::function<void(const Attribute&)>& visit)
{
    std::size_t offset = 0;
    while (length - offset >= sizeof(rtattr)) {
        rtattr header{};
        std::memcpy(&header, data + offset, sizeof header);
        if (header.rta_len < sizeof(rtattr) || header.rta_len > length - offset)
            return;
        visit({static_cast<unsigned short>(header.rta_type & NLA_TYPE_MASK),
               data + offset + sizeof(rtattr), header.rta_len - sizeof(rtattr)});
        offset = std::min(length, offset + Align4(header.rta_len));
    }
}

// The attributes of a message whose fixed header is `Fixed`.
template <typename Fixed>
void ForEachAttributeAfter(const unsigned char* payload, std::size_t length,
                           const std::function<void(const Attribute&)>& visit)
{
    const std::size_t start = Align4(sizeof(Fixed));
    if (length > start)
        ForEachAttribute(payload + start, length - start, visit);
}

// One request message: header, fixed part, attributes.
class Request {
public:
    template <typename Fixed>
    Request(unsigned short type, unsigned short flags, const Fixed& fixed)
    {
        nlmsghdr header{};
        header.nlmsg_type = type;
        header.nlmsg_flags = flags;
        Append(&header, sizeof header);
        Append(&fixed, sizeof fixed);
    }

    void AddAttribute(unsigned short type, const void* data, std::size_t length)
    {
        rtattr header{};
        header.rta_type = type;
        header.rta_len = static_cast<unsigned short>(sizeof(rtattr) + length);
        Append(&header, sizeof header);
        Append(data, length);
    }

    // The finished message with its length and sequence number filled in.
    std::vector<unsigned char>& Finish(quint32 sequence)
    {
        nlmsghdr header{};
        std::memcpy(&header, m_bytes.data(), sizeof header);
        header.nlmsg_len = static_cast<quint32>(m_bytes.size());
        header.nlmsg_seq = sequence;
        std::memcpy(m_bytes.data(), &header, sizeof header);
        return m_bytes;
    }

private:
    void Append(const void* data, std::size_t length)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + length);
        m_bytes.resize(Align4(m_bytes.size()), 0);
    }

    std::vector<unsigned char> m_bytes;
};

using MessageVisitor =
    std::function<void(unsigned short type, const unsigned char* payload, std::size_t length)>;

// One rtnetlink conversation: a request and every reply to it. rtnetlink handles a request
// inside the sending call and fills each further part of a dump inside the receiving call, so
// the replies are always queued when they are read: receiving never waits, and a reply that is
// not there counts as a failure rather than blocking the program's one thread.
class RouteSocket {
public:
    RouteSocket() : m_fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE))
    {
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~RouteSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    RouteSocket(const RouteSocket&) = delete;
    RouteSocket& operator=(const RouteSocket&) = delete;

    // Sends the request and reads its replies, handing every data message to `visit`. True when
    // the conversation ended well: a dump with its end mark, a request with a zero error code.
    bool Converse(Request& request, const MessageVisitor& visit)
    {
        if (m_fd < 0)
            return false;
        const quint32 sequence = ++m_sequence;
        const std::vector<unsigned char>& message = request.Finish(sequence);
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (sendto(m_fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&kernel),
                   sizeof kernel)
            != static_cast<ssize_t>(message.size()))
            return false;

        std::vector<unsigned char> buffer;
        for (;;) {
            const ssize_t size = recv(m_fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
            if (size <= 0)
                return false;
            buffer.assign(static_cast<std::size_t>(size), 0);
            sockaddr_nl from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = recvfrom(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got <= 0)
                return false;
            if (from.nl_pid != 0)
                continue;  // not from the kernel
            bool ended = false;
            bool ok = false;
            if (!ReadDatagram(buffer.data(), static_cast<std::size_t>(got), sequence, visit, ended,
                              ok))
                return false;
            if (ended)
                return ok;
        }
    }

private:
    // False on a malformed datagram. Sets `ended` at the end mark or the acknowledgement.
    static bool ReadDatagram(const unsigned char* data, std::size_t length, quint32 sequence,
                             const MessageVisitor& visit, bool& ended, bool& ok)
    {
        std::size_t offset = 0;
        while (!ended && length - offset >= sizeof(nlmsghdr)) {
            nlmsghdr header{};
            std::memcpy(&header, data + offset, sizeof header);
            if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > length - offset)
                return false;
            const unsigned char* payload = data + offset + sizeof(nlmsghdr);
            const std::size_t payloadLength = header.nlmsg_len - sizeof(nlmsghdr);
            offset = std::min(length, offset + Align4(header.nlmsg_len));
            if (header.nlmsg_seq != sequence)
                continue;
            switch (header.nlmsg_type) {
            case NLMSG_NOOP:
                break;
            case NLMSG_DONE:     // ends a dump; a dump that broke off carries its error
            case NLMSG_ERROR: {  // answers a request; error 0 is the acknowledgement
                int error = header.nlmsg_type == NLMSG_DONE ? 0 : -EPROTO;
                if (payloadLength >= sizeof error)
                    std::memcpy(&error, payload, sizeof error);
                ended = true;
                ok = error == 0;
                break;
            }
            default:
                visit(header.nlmsg_type, payload, payloadLength);
            }
        }
        return true;
    }

    int m_fd;
    quint32 m_sequence = 0;
};

// The first attribute of `type` (of exactly `length` bytes when length is given), or null.
const Attribute* Find(const std::vector<Attribute>& attributes, unsigned short type,
                      std::optional<std::size_t> length = std::nullopt)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.type == type && (!length || attribute.length == *length))
            return &attribute;
    }
    return nullptr;
}

// Dumps one table. Each reply message of `replyType` is split into its fixed part and its
// attributes and handed to `parse`, which makes a row of it or drops it. The rows end sorted by
// address (numeric order of the dotted text), then interface index. False, with no rows, when
// the dump fails.
template <typename Fixed, typename Row, typename Parse>
bool DumpTable(unsigned short requestType, unsigned short replyType, const Fixed& query,
               std::vector<Row>& rows, Parse parse)
{
    rows.clear();
    Request request(requestType, NLM_F_REQUEST | NLM_F_DUMP, query);
    RouteSocket socket;
    const bool ok = socket.Converse(request, [&](unsigned short type,
                                                 const unsigned char* payload,
                                                 std::size_t length) {
        Fixed message{};
        if (type != replyType || length < sizeof message)
            return;
        std::memcpy(&message, payload, sizeof message);
        std::vector<Attribute> attributes;
        ForEachAttributeAfter<Fixed>(payload, length, [&attributes](const Attribute& attribute) {
            attributes.push_back(attribute);
        });
        if (std::optional<Row> row = parse(message, attributes))
            rows.push_back(*row);
    });
    if (!ok) {
        rows.clear();
        return false;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const quint32 left = NumericOrder(a.address);
        const quint32 right = NumericOrder(b.address);
        return left != right ? left < right : a.interfaceIndex < b.interfaceIndex;
    });
    return true;
}

// Sends a change; true when the kernel acknowledges it.
bool Acknowledged(Request& request)
{
    RouteSocket socket;
    return socket.Converse(request, [](unsigned short, const unsigned char*, std::size_t) {});
}

}  // namespace

namespace {

// The interface's flags (IFF_UP, IFF_RUNNING, IFF_BROADCAST, IFF_LOOPBACK, ...); 0 when it does
// not exist.
unsigned InterfaceFlags(int interfaceIndex)
{
    char name[IF_NAMESIZE] = {};
    if (interfaceIndex <= 0 || ::if_indextoname(static_cast<unsigned>(interfaceIndex), name) == nullptr)
        return 0;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    ifreq request{};
    std::memcpy(request.ifr_name, name, sizeof name);
    const bool read = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    ::close(fd);
    return read ? static_cast<unsigned short>(request.ifr_flags) : 0U;
}

bool IsLoopbackInterface(int interfaceIndex) { return (InterfaceFlags(interfaceIndex) & IFF_LOOPBACK) != 0; }

}  // namespace

bool ReadAddressTable(std::vector<AddressRow>& rows)
{
    ifaddrmsg query{};
    query.ifa_family = AF_INET;
    return DumpTable<ifaddrmsg>(
        RTM_GETADDR, RTM_NEWADDR, query, rows,
        [](const ifaddrmsg& message, const std::vector<Attribute>& attributes) {
            std::optional<AddressRow> row;
            if (message.ifa_family != AF_INET || message.ifa_prefixlen > 32)
                return row;
            // On a point-to-point link IFA_ADDRESS is the far end; IFA_LOCAL is always ours.
            const Attribute* local = Find(attributes, IFA_LOCAL, 4);
            const Attribute* own = local != nullptr ? local : Find(attributes, IFA_ADDRESS, 4);
            if (own != nullptr)
                row = AddressRow{FromWire(own->data), MaskFromPrefixLength(message.ifa_prefixlen),
                                 static_cast<int>(message.ifa_index)};
            return row;
        });
}

bool ReadNeighbourTable(std::vector<NeighbourRow>& rows)
{
    ndmsg query{};
    query.ndm_family = AF_INET;
    return DumpTable<ndmsg>(
        RTM_GETNEIGH, RTM_NEWNEIGH, query, rows,
        [](const ndmsg& message, const std::vector<Attribute>& attributes) {
            std::optional<NeighbourRow> row;
            const Attribute* destination = Find(attributes, NDA_DST, 4);
            if (message.ndm_family != AF_INET || destination == nullptr)
                return row;
            row.emplace();
            row->address = FromWire(destination->data);
            row->interfaceIndex = message.ndm_ifindex;
            row->type = TypeOfState(message.ndm_state);
            if (const Attribute* hardware = Find(attributes, NDA_LLADDR)) {
                const std::size_t kept = std::min(hardware->length, row->hardwareAddress.size());
                std::copy_n(hardware->data, kept, row->hardwareAddress.begin());
                row->hardwareAddressLength = static_cast<int>(kept);
            }
            return row;
        });
}

bool DeleteNeighbour(const NeighbourRow& row)
{
    ndmsg message{};
    message.ndm_family = AF_INET;
    message.ndm_ifindex = row.interfaceIndex;
    Request request(RTM_DELNEIGH, NLM_F_REQUEST | NLM_F_ACK, message);
    const auto destination = ToWire(row.address);
    request.AddAttribute(NDA_DST, destination.data(), destination.size());
    return Acknowledged(request);
}

bool SetDirectRoute(const DirectRouteRow& row)
{
    const int prefixLength = PrefixLength(row.mask);
    if (prefixLength < 0)
        return false;
    rtmsg message{};
    message.rtm_family = AF_INET;
    message.rtm_dst_len = static_cast<unsigned char>(prefixLength);
    message.rtm_table = RT_TABLE_MAIN;
    message.rtm_protocol = RTPROT_STATIC;
    message.rtm_scope = RT_SCOPE_LINK;
    message.rtm_type = RTN_UNICAST;
    Request request(RTM_NEWROUTE, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_REPLACE,
                    message);
    const auto destination = ToWire(row.destination);
    request.AddAttribute(RTA_DST, destination.data(), destination.size());
    const int interfaceIndex = row.interfaceIndex;
    request.AddAttribute(RTA_OIF, &interfaceIndex, sizeof interfaceIndex);
    const quint32 metric = row.metric;
    request.AddAttribute(RTA_PRIORITY, &metric, sizeof metric);
    return Acknowledged(request);
}

QString HostName()
{
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer) != 0)
        return {};
    buffer[sizeof buffer - 1] = '\0';
    return QString::fromLocal8Bit(buffer);
}

bool IsLocalAddress(quint32 address)
{
    std::vector<AddressRow> rows;
    if (!ReadAddressTable(rows))
        return false;
    return std::any_of(rows.begin(), rows.end(), [address](const AddressRow& row) {
        if (row.address == address)
            return true;
        // Linux answers for every address of a prefix given to the loopback device.
        return (row.address & row.mask) == (address & row.mask) && IsLoopbackInterface(row.interfaceIndex);
    });
}

std::vector<int> BroadcastInterfaces()
{
    std::vector<AddressRow> rows;
    ReadAddressTable(rows);
    std::vector<int> interfaces;
    for (const AddressRow& row : rows) {
        if (std::find(interfaces.begin(), interfaces.end(), row.interfaceIndex) != interfaces.end())
            continue;
        const unsigned flags = InterfaceFlags(row.interfaceIndex);
        const unsigned needed = IFF_UP | IFF_RUNNING | IFF_BROADCAST;
        if ((flags & needed) == needed && (flags & IFF_LOOPBACK) == 0)
            interfaces.push_back(row.interfaceIndex);
    }
    std::sort(interfaces.begin(), interfaces.end());
    return interfaces;
}

bool InterfaceRunning(int interfaceIndex)
{
    const unsigned needed = IFF_UP | IFF_RUNNING;
    return (InterfaceFlags(interfaceIndex) & needed) == needed;
}

namespace {

// Asks the routing table for `address` (`ip route get`, with RTM_F_FIB_MATCH `ip route get
// fibmatch`); hands the reply's fixed part and its output interface to `take`.
bool AskRoute(quint32 address, unsigned flags, const std::function<void(const rtmsg&, int)>& take)
{
    rtmsg message{};
    message.rtm_family = AF_INET;
    message.rtm_dst_len = 32;
    message.rtm_flags = flags;
    Request request(RTM_GETROUTE, NLM_F_REQUEST | NLM_F_ACK, message);
    const auto destination = ToWire(address);
    request.AddAttribute(RTA_DST, destination.data(), destination.size());
    RouteSocket socket;
    return socket.Converse(request, [&take](unsigned short type, const unsigned char* payload, std::size_t length) {
        if (type != RTM_NEWROUTE || length < sizeof(rtmsg))
            return;
        rtmsg reply{};
        std::memcpy(&reply, payload, sizeof reply);
        int interfaceIndex = 0;
        ForEachAttributeAfter<rtmsg>(payload, length, [&interfaceIndex](const Attribute& attribute) {
            if (attribute.type == RTA_OIF && attribute.length == sizeof(int))
                std::memcpy(&interfaceIndex, attribute.data, sizeof interfaceIndex);
        });
        take(reply, interfaceIndex);
    });
}

}  // namespace

int RouteInterface(quint32 address)
{
    int interfaceIndex = 0;
    const bool ok = AskRoute(address, 0, [&interfaceIndex](const rtmsg&, int oif) { interfaceIndex = oif; });
    return ok ? interfaceIndex : 0;
}

RouteMatch MatchRoute(quint32 address)
{
    RouteMatch match;
    match.interfaceIndex = RouteInterface(address);
    if (match.interfaceIndex == 0)
        return match;
    // A kernel that cannot name the matching entry (before Linux 4.13 the flag is ignored and the
    // answer is a host route's) leaves the kernel's choice taken as the most specific.
    match.prefixLength = 32;
    AskRoute(address, RTM_F_FIB_MATCH, [&match](const rtmsg& reply, int) { match.prefixLength = reply.rtm_dst_len; });
    return match;
}

bool RunningInterfaceWithoutIPv4()
{
    std::vector<AddressRow> rows;
    if (!ReadAddressTable(rows))
        return false;
    struct if_nameindex* names = ::if_nameindex();
    if (names == nullptr)
        return false;
    bool found = false;
    for (const struct if_nameindex* name = names; name->if_index != 0 && !found; ++name) {
        const int index = static_cast<int>(name->if_index);
        const unsigned flags = InterfaceFlags(index);
        const bool running = (flags & (IFF_UP | IFF_RUNNING)) == (IFF_UP | IFF_RUNNING) && (flags & IFF_LOOPBACK) == 0;
        found = running && std::none_of(rows.begin(), rows.end(), [index](const AddressRow& row) {
                    return row.interfaceIndex == index;
                });
    }
    ::if_freenameindex(names);
    return found;
}

QString InterfaceName(int interfaceIndex)
{
    char name[IF_NAMESIZE] = {};
    if (interfaceIndex <= 0 || ::if_indextoname(static_cast<unsigned>(interfaceIndex), name) == nullptr)
        return {};
    return QString::fromLocal8Bit(name);
}

bool BindSocketToInterface(int socketDescriptor, int interfaceIndex)
{
    char name[IF_NAMESIZE] = {};
    if (socketDescriptor < 0 || interfaceIndex <= 0
        || ::if_indextoname(static_cast<unsigned>(interfaceIndex), name) == nullptr)
        return false;
    return ::setsockopt(socketDescriptor, SOL_SOCKET, SO_BINDTODEVICE, name,
                        static_cast<socklen_t>(std::strlen(name)))
           == 0;
}

int BoundInterface(int socketDescriptor)
{
    char name[IF_NAMESIZE] = {};
    socklen_t length = sizeof name;
    if (socketDescriptor < 0 || ::getsockopt(socketDescriptor, SOL_SOCKET, SO_BINDTODEVICE, name, &length) != 0
        || length == 0)
        return 0;
    name[sizeof name - 1] = '\0';
    return static_cast<int>(::if_nametoindex(name));
}

bool SendOnLinkOnly(int socketDescriptor)
{
    const int on = 1;
    return socketDescriptor >= 0
           && ::setsockopt(socketDescriptor, SOL_SOCKET, SO_DONTROUTE, &on, sizeof on) == 0;
}

bool SendsOnLinkOnly(int socketDescriptor)
{
    int on = 0;
    socklen_t length = sizeof on;
    return socketDescriptor >= 0 && ::getsockopt(socketDescriptor, SOL_SOCKET, SO_DONTROUTE, &on, &length) == 0
           && on != 0;
}

}  // namespace vl::hostnet
