/*
 * Builds the target list for a bulk firmware update from an address range, walking the addresses
 * as 32-bit numbers and passing each to AddBulkTarget, which drops any that fail the host check,
 * so fewer targets than the span may come back.
 */
#include "shell/BulkTargetList.h"

#include "shell/modGeneral.h"

#include "common/IsValidIPAddress.h"

namespace vl::app {

namespace {

// A refusal carries no targets, only its message.
BulkTargets Refused(const char* text)
{
    BulkTargets result;
    result.refused = true;
    result.refusal = QString::fromLatin1(text);
    return result;
}

}  // namespace

bool AddBulkTarget(std::vector<clsBFU>& targets, const QString& ipAddress, const QString& macAddress)
{
    if (!IsValidHostAddress(ipAddress, QString()))
        return false;
    targets.emplace_back(ipAddress, macAddress);
    return true;
}

BulkTargets BulkTargetsFromRange(const QString& start, const QString& stop)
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

    // The stop lies above the start, so the walk meets it; the target limit ends a long walk early.
    BulkTargets result;
    for (quint32 address = first;; ++address) {
        AddBulkTarget(result.targets, DottedQuadText(address), QString());
        // Only appended addresses count, so 255 usable targets pass and the 256th refuses the
        // whole range.
        if (result.targets.size() > kMaxRangeTargets)
            return Refused(kRangeTooLargeText);
        // Checked after the append, so the stop address itself is included.
        if (address == last)
            return result;
    }
}

}  // namespace vl::app
