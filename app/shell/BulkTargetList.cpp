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

QString DottedText(const AddressBytes& bytes)
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

// Steps to the next address of a range walk; false when the second byte would overflow.
bool NextRangeAddress(AddressBytes& bytes)
{
    if (bytes[3] == 255) {
        bytes[3] = 0;
        if (bytes[2] == 255)
            return false;
        ++bytes[2];
    } else {
        ++bytes[3];
    }
    if (bytes[2] == 255) {
        bytes[2] = 0;
        if (bytes[1] == 255)
            return false;
        ++bytes[1];
    }
    return true;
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
    AddressBytes address = IPAddressToBytes(start);
    if (!(IPAddressToBytes(stop) > address))
        return Refused(kStopNotGreaterText);

    BulkTargets result;
    for (;;) {
        const QString text = DottedText(address);
        AddBulkTarget(result.targets, text, QString());
        if (result.targets.size() > kMaxRangeTargets)
            return Refused(kRangeTooLargeText);
        if (text == stop)
            return result;
        if (!NextRangeAddress(address)) {
            result.targets.clear();
            result.refused = true;
            return result;
        }
    }
}

}  // namespace vl::app
