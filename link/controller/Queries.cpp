#include "controller/Queries.h"

#include "controller/ComponentState.h"
#include "controller/Packets.h"
#include "controller/Timings.h"

#include "common/NetworkTypes.h"
#include "platform/Latin1.h"
#include "platform/VBConvert.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsGeneralInformation.h>

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

namespace vl::link {

namespace {

using namespace vl::protocol;

// A list reply announcing more items than this is malformed.
constexpr qint32 kMaxListItems = 1024;

// The count a list's "number" announces; nothing when it does not convert or lies outside 1 to
// kMaxListItems.
std::optional<qint32> ListCount(const QString& value)
{
    const std::optional<qint32> count = CLngText(value);
    if (!count || *count < 1 || *count > kMaxListItems)
        return std::nullopt;
    return count;
}

// The common request step: the request marked as a running device command (so the keep-alive
// and the unload wait), sent in its turn after any request on the wire, one wait once sent, a
// text reply whole by `whole` (Packets.h; none: a raw reply, its end asked of the unit, each piece
// told to `arriving`). The reply text when the device acknowledged.
std::optional<QString> QueryRequest(quint8 command, const QByteArray& payload, qint32 waitMs, WholeTextRule whole = {},
                                    const std::function<void(const QString&)>& arriving = {})
{
    Exchange query(std::move(whole));
    if (arriving)
        query.WatchArrivals([&arriving](const QByteArray& sofar) { arriving(FromLatin1Bytes(sofar)); });
    {
        CommandBusyScope busy;
        StandardRequest(query, command, payload, waitMs);
    }
    if (!query.Acknowledged())
        return std::nullopt;
    return query.Text();
}

std::optional<QVector<ReplyPair>> QueryPairs(quint8 command, qint32 waitMs, WholeTextRule whole)
{
    const std::optional<QString> text = QueryRequest(command, {}, waitMs, std::move(whole));
    if (!text)
        return std::nullopt;
    return ParseReplyPairs(*text);
}

bool AcknowledgedRequest(quint8 command, const QByteArray& payload)
{
    return QueryRequest(command, payload, Timings().requestWait).has_value();
}

// A number in reply text; 0 when it does not convert.
qint32 WholeNumber(const QString& value) { return CLngText(value).value_or(0); }

// A rate arrives in units of 100 kbit/s; whole Mbit/s, halves to the even neighbour.
qint32 RateInMbps(const QString& value)
{
    return static_cast<qint32>(std::nearbyint(static_cast<double>(WholeNumber(value)) / 10.0));
}

// ---- records with counted keys -----------------------------------------------------------------

// One key of a record reply: the field it fills and whether it is one of the keys that must all
// be present exactly once.
template <typename Record>
struct RecordKey {
    enum class Kind { Text, Number, Rate };
    const char* key;
    Kind kind;
    QString Record::*text = nullptr;
    qint32 Record::*number = nullptr;
    bool counted = true;
};

template <typename Record>
constexpr RecordKey<Record> TextKey(const char* key, QString Record::*field)
{
    return {key, RecordKey<Record>::Kind::Text, field, nullptr, true};
}

template <typename Record>
constexpr RecordKey<Record> NumberKey(const char* key, qint32 Record::*field, bool counted = true)
{
    return {key, RecordKey<Record>::Kind::Number, nullptr, field, counted};
}

template <typename Record>
constexpr RecordKey<Record> RateKey(const char* key, qint32 Record::*field)
{
    return {key, RecordKey<Record>::Kind::Rate, nullptr, field, true};
}

constexpr RecordKey<Status> kStatusKeys[] = {
    TextKey("network_name", &Status::Network_Name),
    TextKey("ap_name", &Status::Ap_Name),
    NumberKey("rssi", &Status::RSSI),
    NumberKey("channel_id", &Status::Channel_ID),
    NumberKey("vendor", &Status::Vendor, false),
    NumberKey("network_type", &Status::Network_Type, false),
};

constexpr RecordKey<IP_Settings> kIPSettingsKeys[] = {
    TextKey("ip", &IP_Settings::IP_Address),
    TextKey("mask", &IP_Settings::Subnet_Mask),
    TextKey("gate", &IP_Settings::Gateway),
    TextKey("MAC", &IP_Settings::MAC_Address),
};

// Network_Type has no key: it stays 0.
constexpr RecordKey<Link_Test> kLinkTestKeys[] = {
    TextKey("station_name", &Link_Test::Station_Name),
    NumberKey("station_signal", &Link_Test::Station_Signal),
    NumberKey("station_noise", &Link_Test::Station_Noise),
    RateKey("station_rate", &Link_Test::Station_Rate),
    TextKey("station_mac_address", &Link_Test::Station_MAC_Address),
    TextKey("partner_name", &Link_Test::Partner_Name),
    NumberKey("partner_signal", &Link_Test::Partner_Signal),
    NumberKey("partner_noise", &Link_Test::Partner_Noise),
    RateKey("partner_rate", &Link_Test::Partner_Rate),
    TextKey("partner_mac_address", &Link_Test::Partner_MAC_Address),
    NumberKey("vendor", &Link_Test::Vendor, false),
};

template <typename Record>
void Store(Record& record, const RecordKey<Record>& key, const QString& value)
{
    switch (key.kind) {
    case RecordKey<Record>::Kind::Text: record.*key.text = value; break;
    case RecordKey<Record>::Kind::Number: record.*key.number = WholeNumber(value); break;
    case RecordKey<Record>::Kind::Rate: record.*key.number = RateInMbps(value); break;
    }
}

// A record reply is whole once it holds every key of its record, counted or not (a status's
// vendor and network type, a link test's vendor).
template <typename Record, std::size_t N>
WholeTextRule HoldsRecordKeys(const RecordKey<Record> (&keys)[N])
{
    QStringList counted;
    QStringList uncounted;
    for (const RecordKey<Record>& key : keys)
        (key.counted ? counted : uncounted) << QLatin1String(key.key);
    return HoldsKeys(counted, uncounted);
}

// Fills a fresh record pair by pair. The record stands only when every counted key came exactly
// once (also one whose number does not convert), so a missing, extra or repeated counted key
// gives the empty record, and a repeated key never stands in for a missing one.
template <typename Record, std::size_t N>
Record FillCountedRecord(const QVector<ReplyPair>& pairs, const RecordKey<Record> (&keys)[N])
{
    Record record;
    std::array<int, N> seen{};
    for (const ReplyPair& pair : pairs) {
        for (std::size_t k = 0; k < N; ++k) {
            if (pair.Key != QLatin1String(keys[k].key))
                continue;
            Store(record, keys[k], pair.Value);
            ++seen[k];
        }
    }
    for (std::size_t k = 0; k < N; ++k)
        if (keys[k].counted && seen[k] != 1)
            return Record{};
    return record;
}

// ---- lists -------------------------------------------------------------------------------------

// One item key of a list reply (the part after the item prefix) and how it fills the item.
template <typename Item>
struct ItemKey {
    const char* key;
    void (*store)(Item& item, const QString& value);
};

constexpr int kCapabilityIbss = 2;
constexpr int kCapabilityPrivacy = 16;

constexpr ItemKey<Network> kNetworkItemKeys[] = {
    {"network_name", [](Network& n, const QString& v) { n.Network_Name = v; }},
    {"channel", [](Network& n, const QString& v) { n.Channel_ID = WholeNumber(v); }},
    {"capability",
     [](Network& n, const QString& v) {
         const qint32 capability = WholeNumber(v);
         n.Network_Type = (capability & kCapabilityIbss) ? kNetworkTypePeerToPeer : kNetworkTypeInfrastructure;
         n.Encryption_Enabled = (capability & kCapabilityPrivacy) != 0;
     }},
    {"beacon_interval", [](Network& n, const QString& v) { n.Beacon_Rate = WholeNumber(v); }},
    {"signal", [](Network& n, const QString& v) { n.Signal = WholeNumber(v); }},
    {"noise", [](Network& n, const QString& v) { n.Noise = WholeNumber(v); }},
};
constexpr const char* kNetworkClosingKey = "noise";

constexpr ItemKey<Peer_Network> kPeerItemKeys[] = {
    {"peer_name", [](Peer_Network& p, const QString& v) { p.Peer_Name = v; }},
    {"peer_signal", [](Peer_Network& p, const QString& v) { p.Peer_Signal = WholeNumber(v); }},
    {"peer_noise", [](Peer_Network& p, const QString& v) { p.Peer_Noise = WholeNumber(v); }},
    {"mac_address", [](Peer_Network& p, const QString& v) { p.Peer_MAC_Address = v; }},
    {"vendor", [](Peer_Network& p, const QString& v) { p.Vendor = WholeNumber(v); }},
};
constexpr const char* kPeerClosingKey = "mac_address";

// The key of a list item after its prefix and point; nothing for a key without a point.
std::optional<QString> ItemKeyOf(const QString& key)
{
    const qsizetype point = key.indexOf(u'.');
    if (point < 0)
        return std::nullopt;
    return key.mid(point + 1);
}

// Walks the pairs in order, as the list's reader reads them. "number" sizes the list anew
// (`announce`; earlier items dropped); an item key (prefix, point, key: the prefix is not looked
// at) goes to the item at the current index (`fill`), and the closing key moves on to the next
// item. Returns the index reached (the items closed; a later "number" does not reset it), or
// nothing for a malformed list: no "number" before its first item, a "number" that does not
// convert or lies outside 1 to 1024, or more items than announced.
template <typename Item, std::size_t N, typename Announce, typename Fill>
std::optional<qsizetype> WalkList(const QVector<ReplyPair>& pairs, const ItemKey<Item> (&keys)[N], const char* closingKey,
              const Announce& announce, const Fill& fill)
{
    std::optional<qint32> announced;
    qsizetype index = 0;
    for (const ReplyPair& pair : pairs) {
        if (pair.Key == QLatin1String("number")) {
            announced = ListCount(pair.Value);
            if (!announced)
                return std::nullopt;
            announce(*announced);
            continue;
        }
        const std::optional<QString> itemKey = ItemKeyOf(pair.Key);
        if (!itemKey)
            continue;
        for (const ItemKey<Item>& key : keys) {
            if (*itemKey != QLatin1String(key.key))
                continue;
            if (!announced || index >= *announced)
                return std::nullopt;
            fill(index, key, pair.Value);
            if (*itemKey == QLatin1String(closingKey))
                ++index;
        }
    }
    return index;
}

// The list the reader returns: the empty list when malformed or without "number".
template <typename Item, std::size_t N>
QVector<Item> ParseList(const QVector<ReplyPair>& pairs, const ItemKey<Item> (&keys)[N], const char* closingKey)
{
    QVector<Item> items;
    const bool wellFormed = WalkList(
        pairs, keys, closingKey, [&items](qint32 count) { items = QVector<Item>(count); },
        [&items](qsizetype index, const ItemKey<Item>& key, const QString& value) { key.store(items[index], value); })
        .has_value();
    return wellFormed ? items : QVector<Item>{};
}

// A list reply is whole once its closing key has come as often as its latest "number" announced
// and every item holds each of its keys. A malformed list leaves nothing to wait for: more text
// cannot mend it. A second "number" sizes the items anew while the walk's index goes on: only the
// items of the latest size are looked at.
template <typename Item, std::size_t N>
WholeTextRule HoldsAnnouncedItems(const ItemKey<Item> (&keys)[N], const char* closingKey)
{
    return [&keys, closingKey](const QVector<ReplyPair>& pairs) {
        std::optional<qint32> announced;
        QVector<QSet<QString>> seen;
        const std::optional<qsizetype> closed = WalkList(
            pairs, keys, closingKey,
            [&](qint32 count) {
                announced = count;
                seen = QVector<QSet<QString>>(count);
            },
            [&](qsizetype index, const ItemKey<Item>& key, const QString&) { seen[index].insert(QLatin1String(key.key)); });
        ReplyLack lack;
        if (!closed)
            return lack;
        if (!announced) {
            lack.keys << QStringLiteral("number");
            lack.countedMissing = true;
            return lack;
        }
        lack.itemsOwed = *closed < *announced;
        for (qsizetype i = 0; i < std::min(*closed, seen.size()); ++i)
            for (const ItemKey<Item>& key : keys)
                if (!seen[i].contains(QLatin1String(key.key)) && !lack.keys.contains(QLatin1String(key.key)))
                    lack.keys << QLatin1String(key.key);
        return lack;
    };
}

template <typename Item, std::size_t N>
QVector<Item> ReadList(quint8 command, const ItemKey<Item> (&keys)[N], const char* closingKey)
{
    const std::optional<QVector<ReplyPair>> pairs = QueryPairs(command, Timings().scanWait, HoldsAnnouncedItems(keys, closingKey));
    if (!pairs)
        return {};
    return ParseList(*pairs, keys, closingKey);
}

// ---- raw commands and test sub-commands --------------------------------------------------------

// Commands that change the flash or the device's running state: erase, write, load address,
// lock, reboot.
bool ChangesTheDevice(qint32 code) { return code == Cmd_LoadAddress || MayChangeTheUnit(code); }

bool MayChangeTheDevice() { return blnUnlocked && (lngLoginMode == Master || lngLoginMode == Read_Write); }

bool TestSubCommand(quint8 subCommand)
{
    return AcknowledgedRequest(Cmd_TestSubCommand, QByteArray(1, static_cast<char>(subCommand)));
}

}  // namespace

Status ReadStatus()
{
    const std::optional<QVector<ReplyPair>> pairs = QueryPairs(Cmd_Status, Timings().statusWait, HoldsRecordKeys(kStatusKeys));
    if (!pairs)
        return {};
    // The access-point type is kept whenever the device names it, also when the record fails.
    for (const ReplyPair& pair : *pairs)
        if (pair.Key == QLatin1String("vendor"))
            CurrentGeneralInformation()->set_lngAPType(WholeNumber(pair.Value));
    return FillCountedRecord(*pairs, kStatusKeys);
}

QString ReadSystemTimer()
{
    const std::optional<QVector<ReplyPair>> pairs =
        QueryPairs(Cmd_SystemTimer, Timings().requestWait, HoldsKeys({QStringLiteral("sys_time")}));
    if (!pairs)
        return {};
    QString upTime;
    for (const ReplyPair& pair : *pairs)
        if (pair.Key == QLatin1String("sys_time"))
            upTime = pair.Value;
    return upTime;
}

IP_Settings ReadIPSettings()
{
    const std::optional<QVector<ReplyPair>> pairs =
        QueryPairs(Cmd_IPSettings, Timings().requestWait, HoldsRecordKeys(kIPSettingsKeys));
    if (!pairs)
        return {};
    return FillCountedRecord(*pairs, kIPSettingsKeys);
}

QVector<Network> ReadScannedNetworks() { return ReadList(Cmd_NetworkScan, kNetworkItemKeys, kNetworkClosingKey); }

QVector<Peer_Network> ReadScannedPeerNetworks() { return ReadList(Cmd_PeerScan, kPeerItemKeys, kPeerClosingKey); }

Link_Test ReadLinkTest(qint32 ms)
{
    const std::optional<QVector<ReplyPair>> pairs = QueryPairs(Cmd_LinkTest, ms, HoldsRecordKeys(kLinkTestKeys));
    if (!pairs)
        return {};
    return FillCountedRecord(*pairs, kLinkTestKeys);
}

std::optional<QString> SpecificCommandReply(qint32 code, const QString& text,
                                            const std::function<void(const QString&)>& arriving)
{
    if (code < 0 || code > 255)
        return std::nullopt;
    if (ChangesTheDevice(code) && !MayChangeTheDevice())
        return std::nullopt;
    return QueryRequest(static_cast<quint8>(code), ToLatin1Bytes(text), Timings().requestWait, {}, arriving);
}

QString SendSpecificCommand(qint32 code, const QString& text) { return SpecificCommandReply(code, text).value_or(QString()); }

bool SetPeerNetwork(const QString& name)
{
    const QString payload = QLatin1String(kLinkTestPartnerPrefix) + name + QLatin1Char(']');
    return AcknowledgedRequest(Cmd_LinkTestPartner, ToLatin1Bytes(payload));
}

bool SetTransmitMode() { return TestSubCommand(kSubTransmitMode); }

bool TurnOnConstantTransmit() { return TestSubCommand(kSubConstantTransmitOn); }

bool TurnOffConstantTransmit() { return TestSubCommand(kSubConstantTransmitOff); }

bool ClearScannedNetworkList() { return TestSubCommand(kSubClearScanList); }

}  // namespace vl::link
