#include "devicelist/BulkTargetList.h"

#include "program/modGeneral.h"

#include "common/IsValidIPAddress.h"

#include <map>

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

// The direction of each address that exactly one scanned unit holds. Addresses are compared as
// values, so an address written with leading zeros still names its address.
std::map<quint32, QString> UniqueDirections(const std::vector<ScannedDevice>& scanned)
{
    std::map<quint32, int> units;
    std::map<quint32, QString> directions;
    for (const ScannedDevice& device : scanned) {
        const std::optional<quint32> address = ParseDottedQuad(device.ipAddress);
        if (!address)
            continue;
        if (++units[*address] == 1)
            directions[*address] = device.direction;
        else
            directions.erase(*address);
    }
    return directions;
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

BulkTargets BulkTargetsFromRange(const QString& start, const QString& stop, const std::vector<ScannedDevice>& scanned)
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

    const std::map<quint32, QString> directions = UniqueDirections(scanned);
    BulkTargets result;
    for (quint32 address = first;; ++address) {
        const auto foundAt = directions.find(address);
        AddBulkTarget(result.targets, DottedQuadText(address), QString(),
                      foundAt == directions.end() ? QString() : foundAt->second);
        if (address == last)
            return result;
    }
}

}  // namespace vl::app
