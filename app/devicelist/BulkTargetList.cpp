#include "devicelist/BulkTargetList.h"

#include "program/modGeneral.h"

#include "common/IsValidIPAddress.h"

#include <map>
#include <set>

namespace vl::app {

namespace {

// The addresses from `first` to `last` (first < last) but their .0 hosts.
quint64 UsableRangeAddresses(quint32 first, quint32 last)
{
    // Every block of 256 addresses has its .0 in it: count the .0 hosts from `first` to `last`.
    const quint64 all = quint64(last) - first + 1;
    const quint64 zeros = quint64(last >> 8) - (first >> 8) + ((first & 0xFFU) == 0 ? 1 : 0);
    return all - zeros;
}

// The direction of each address that exactly one of `units` holds. Addresses are compared as
// values, so an address written with leading zeros still names its address.
std::map<quint32, QString> UniqueDirections(const std::vector<const ScannedDevice*>& units)
{
    std::map<quint32, int> counts;
    std::map<quint32, QString> directions;
    for (const ScannedDevice* device : units) {
        const std::optional<quint32> address = ParseDottedQuad(device->ipAddress);
        if (!address)
            continue;
        if (++counts[*address] == 1)
            directions[*address] = device->direction;
        else
            directions.erase(*address);
    }
    return directions;
}

// Every address a unit of `units` was found at.
std::set<quint32> AddressesHeld(const std::vector<const ScannedDevice*>& units)
{
    std::set<quint32> held;
    for (const ScannedDevice* device : units)
        if (const std::optional<quint32> address = ParseDottedQuad(device->ipAddress))
            held.insert(*address);
    return held;
}

struct RangeDirections {
    std::map<quint32, QString> now;      // from the run's discovery
    std::set<quint32> answeredNow;       // addresses the run's discovery found a unit at
    std::map<quint32, QString> earlier;  // from the window's earlier scans
};

// Each unit once, by MAC: the last entry with a MAC is its latest word.
std::map<QString, const ScannedDevice*> LatestByMac(const std::vector<ScannedDevice>& units)
{
    std::map<QString, const ScannedDevice*> latest;
    for (const ScannedDevice& device : units)
        latest[device.macAddress] = &device;
    return latest;
}

// The run's discovery decides at every address it found a unit at; the earlier scans, without the
// units the run's discovery found, at the others.
RangeDirections DirectionsFound(const std::vector<ScannedDevice>& discovered,
                                const std::vector<ScannedDevice>& foundEarlier)
{
    const std::map<QString, const ScannedDevice*> latestNow = LatestByMac(discovered);
    std::vector<const ScannedDevice*> now;
    for (const auto& [mac, device] : latestNow)
        now.push_back(device);
    std::vector<const ScannedDevice*> earlier;
    for (const auto& [mac, device] : LatestByMac(foundEarlier))
        if (!latestNow.count(mac))
            earlier.push_back(device);
    return {UniqueDirections(now), AddressesHeld(now), UniqueDirections(earlier)};
}

QString DirectionAt(const RangeDirections& found, quint32 address)
{
    const std::map<quint32, QString>& source = found.answeredNow.count(address) ? found.now : found.earlier;
    const auto at = source.find(address);
    return at == source.end() ? QString() : at->second;
}

BulkTargets Refused(const char* text)
{
    BulkTargets result;
    result.refused = true;
    result.refusal = QString::fromLatin1(text);
    return result;
}

}  // namespace

bool AddBulkTarget(std::vector<clsBFU>& targets, const QString& ipAddress, const QString& macAddress,
                   const QString& direction)
{
    if (!IsValidHostAddress(ipAddress, QString()))
        return false;
    targets.emplace_back(ipAddress, macAddress, direction);
    return true;
}

BulkTargets BulkTargetsFromRange(const QString& start, const QString& stop,
                                 const std::vector<ScannedDevice>& discovered,
                                 const std::vector<ScannedDevice>& foundEarlier)
{
    const std::optional<quint32> start32 = ParseDottedQuad(start);
    if (!start32 || !IsValidHostAddress(DottedQuadText(*start32), QString()))
        return Refused(kInvalidStartText);
    const std::optional<quint32> stop32 = ParseDottedQuad(stop);
    if (!stop32 || !IsValidHostAddress(DottedQuadText(*stop32), QString()))
        return Refused(kInvalidStopText);
    const quint32 first = *start32;
    const quint32 last = *stop32;
    if (last <= first)
        return Refused(kStopNotGreaterText);
    // Judged by arithmetic before any walk, so the walk below visits at most a few hundred
    // addresses. The count includes 127/8: a range across it spans more than 16 million
    // addresses and is too large, whatever usable addresses lie on either side of the block.
    if (UsableRangeAddresses(first, last) > kMaxRangeTargets)
        return Refused(kRangeTooLargeText);

    const RangeDirections found = DirectionsFound(discovered, foundEarlier);
    BulkTargets result;
    for (quint32 address = first;; ++address) {
        AddBulkTarget(result.targets, DottedQuadText(address), QString(), DirectionAt(found, address));
        if (address == last)
            return result;
    }
}

}  // namespace vl::app
