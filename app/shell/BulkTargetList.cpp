#include "shell/BulkTargetList.h"

#include "shell/modGeneral.h"

namespace vl::app {

namespace {

BulkTargets Refused(const char* text)
{
    BulkTargets result;
    result.refused = true;
    result.refusal = QString::fromLatin1(text);
    return result;
}

quint32 AddressValue(const AddressBytes& bytes)
{
    return (quint32{bytes[0]} << 24) | (quint32{bytes[1]} << 16) | (quint32{bytes[2]} << 8) | quint32{bytes[3]};
}

QString DottedText(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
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
    if (!IsValidHostAddress(start, QString()))
        return Refused(kInvalidStartText);
    if (!IsValidHostAddress(stop, QString()))
        return Refused(kInvalidStopText);
    const quint32 first = AddressValue(IPAddressToBytes(start));
    const quint32 last = AddressValue(IPAddressToBytes(stop));
    if (last <= first)
        return Refused(kStopNotGreaterText);

    // The stop lies above the start, so the walk meets it; the target limit ends a long walk early.
    BulkTargets result;
    for (quint32 address = first;; ++address) {
        AddBulkTarget(result.targets, DottedText(address), QString());
        if (result.targets.size() > kMaxRangeTargets)
            return Refused(kRangeTooLargeText);
        if (address == last)
            return result;
    }
}

}  // namespace vl::app
