/*
 * Widget-free rules for the wizard's Ethernet pages. Name proposals are built from SplitName,
 * IsNumericTail and IncrementedDigits. IP entries are validated against the PC's settings through
 * message boxes, and a device record's DHCP fields are mapped to and from an address source.
 * Addresses are compared through CanonicalDottedQuad, so differently written forms of one address
 * match. The check functions run every check even after one refuses, so the operator sees each
 * message. The first page's subnet answer is passed on to the second page's checks.
 */
#include "wizards/EthernetPageRules.h"

#include "editor/EthernetAddressing.h"
#include "editor/frmIPConfiguration.h"
#include "program/modGeneral.h"
#include "wizards/WizardEngine.h"
#include "wizards/clsVL_Wizard.h"

#include "common/IsValidIPAddress.h"
#include "platform/MsgBox.h"

namespace vl::app {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

void Refuse(const char* text)
{
    MsgBox(QString::fromLatin1(text), vbCritical);
}

bool AnsweredYes(const QString& question)
{
    return MsgBox(question, vbYesNo) == vbYes;
}

// Nothing when the question is not asked; otherwise whether the operator went on.
std::optional<bool> AskPCSubnet(const IPInformation& entry, const PCSide& pc)
{
    // The question is skipped when turned off or when entry and PC share a subnet. A skipped
    // question yields nullopt, which callers treat as neither accepted nor refused.
    if (!pc.askSubnetQuestion || IsSameSubnet(entry.ip, entry.mask, pc.hostIP, pc.hostMask))
        return std::nullopt;
    const QString question = QString::fromLatin1(kSubnetMismatchFirstLine) + kLineBreak +
                             QStringLiteral("The PC IP address is ") + pc.hostIP +
                             QStringLiteral(" with a subnet mask of ") + pc.hostMask + kLineBreak +
                             QString::fromLatin1(kContinueQuestionText);
    return AnsweredYes(question);
}

// The checks both IP pages make after the subnet question, on the groups to check. True when
// none refused.
bool CheckHostAddressMaskAndGateway(const IPInformation& entry, const PCSide& pc, IPGroupsToCheck groups = {})
{
    // The checks do not short-circuit: each failing group shows its own box before the result is
    // returned.
    bool accepted = true;
    if (groups.address && SameAddress(entry.ip, pc.hostIP) &&
        !AnsweredYes(QString::fromLatin1(kHostAddressChosenText)))
        accepted = false;
    // An empty mask breaks the address rule too (the host check alone would read it as "no
    // mask", as for a gateway): a device needs one.
    if (groups.address &&
        (!IsValidIPAddress(entry.ip) || !IsValidIPAddress(entry.mask) || !IsValidHostAddress(entry.ip, entry.mask))) {
        Refuse(kInvalidAddressText);
        accepted = false;
    }
    if (groups.gateway && entry.gateway != QLatin1String(kNoGatewayAddress) &&
        (!IsValidIPAddress(entry.gateway) || !IsValidHostAddress(entry.gateway, QString()))) {
        Refuse(kInvalidGatewayText);
        accepted = false;
    }
    return accepted;
}

}  // namespace

NameParts SplitName(const QString& name)
{
    // For example, "Unit 12" gives prefix "Unit " and tail "12". A trailing blank leaves an empty
    // tail.
    const qsizetype blank = name.lastIndexOf(u' ');
    if (blank < 0)
        return {QString(), name};
    return {name.left(blank + 1), name.mid(blank + 1)};
}

bool IsNumericTail(const QString& tail)
{
    if (tail.isEmpty())
        return false;
    // Only ASCII digits count, so digits from other scripts make the tail non-numeric.
    for (const QChar c : tail) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString IncrementedDigits(const QString& digits)
{
    QString value = digits;
    // Leading zeros are dropped, but one digit is always kept: "000" becomes "0" and then gives
    // "1".
    while (value.size() > 1 && value.front() == u'0')
        value.remove(0, 1);
    // Carry from the right: "19" gives "20". If every digit is 9, the loop ends with all zeros and
    // a 1 is prefixed. Empty input gives "1".
    for (qsizetype i = value.size() - 1; i >= 0; --i) {
        if (value[i] != u'9') {
            value[i] = QChar(value[i].unicode() + 1);
            return value;
        }
        value[i] = u'0';
    }
    return QLatin1Char('1') + value;
}

QString FirstNameProposal(const QString& name)
{
    // "Unit" becomes "Unit 1", and "Unit 7" is kept. The cut can drop the added " 1" from a name
    // already at full length.
    const QString proposal = IsNumericTail(SplitName(name).tail) ? name : name + QStringLiteral(" 1");
    return proposal.left(kWizardNameLength);
}

std::optional<QString> SecondNameProposal(const QString& firstName)
{
    const NameParts parts = SplitName(firstName);
    if (!IsNumericTail(parts.tail))
        return std::nullopt;
    // "Unit 9" gives "Unit 10". The cut may drop the new last digit when the name is at full
    // length.
    return (parts.prefix + IncrementedDigits(parts.tail)).left(kWizardNameLength);
}

IPInformation PlainIPInformation(const IPInformation& typed)
{
    // Text that is not a plain dotted quad is kept as typed, so the checks can refuse it.
    const auto plain = [](const QString& text) { return CanonicalDottedQuad(text).value_or(text); };
    return {plain(typed.ip), plain(typed.mask), plain(typed.gateway)};
}

bool SameAddress(const QString& a, const QString& b)
{
    const std::optional<QString> first = CanonicalDottedQuad(a);
    const std::optional<QString> second = CanonicalDottedQuad(b);
    if (first && second)
        return *first == *second;
    // If either side is not a plain dotted quad, only identical texts match.
    return a == b;
}

bool CheckFirstIPInformation(const IPInformation& entry, const PCSide& pc, bool& subnetWarningAccepted,
                             IPGroupsToCheck groups)
{
    bool accepted = true;
    // The subnet question belongs to the address group. A No marks the entry refused, but the
    // remaining checks still run.
    if (const std::optional<bool> goOn = groups.address ? AskPCSubnet(entry, pc) : std::nullopt) {
        if (*goOn)
            subnetWarningAccepted = true;
        else
            accepted = false;
    }
    // CheckHostAddressMaskAndGateway is evaluated before `accepted`, so its boxes appear even
    // after a refusal above.
    return CheckHostAddressMaskAndGateway(entry, pc, groups) && accepted;
}

bool CheckSecondIPInformation(const IPInformation& entry, const QString& firstDeviceIP, const PCSide& pc,
                              bool subnetWarningAccepted)
{
    bool accepted = true;
    if (SameAddress(entry.ip, firstDeviceIP)) {
        Refuse(kFirstDeviceAddressChosenText);
        accepted = false;
    }
    // Comparing the optional with false is true only for an asked question answered No. A skipped
    // question does not refuse.
    if (!subnetWarningAccepted && AskPCSubnet(entry, pc) == false)
        accepted = false;
    return CheckHostAddressMaskAndGateway(entry, pc) && accepted;
}

AddressSource ShownAddressSource(qint32 buildLevel, qint32 dhcpEnabled, qint32 dhcpDirection)
{
    // Only a dhcpEnabled of exactly 1 counts as DHCP. Any direction other than kDhcpWireless is
    // shown as Ethernet.
    if (buildLevel < kDhcpBuildLevel || dhcpEnabled != 1)
        return AddressSource::Static;
    return dhcpDirection == kDhcpWireless ? AddressSource::Wireless : AddressSource::Ethernet;
}

void StoreIPInformation(clsVL_Wizard& device, const IPInformation& entry, AddressSource source)
{
    device.set_strIP_Address(entry.ip);
    device.set_strSubnet_Mask(entry.mask);
    device.set_strGateway(entry.gateway);
    // Each case writes both DHCP fields, so choosing Static also resets the direction to
    // kDhcpNone.
    switch (source) {
    case AddressSource::Wireless:
        device.set_lngDHCP_Enabled(1);
        device.set_lngDHCP_Direction(kDhcpWireless);
        break;
    case AddressSource::Ethernet:
        device.set_lngDHCP_Enabled(1);
        device.set_lngDHCP_Direction(kDhcpEthernet);
        break;
    case AddressSource::Static:
        device.set_lngDHCP_Enabled(0);
        device.set_lngDHCP_Direction(kDhcpNone);
        break;
    }
}

qint32 FrameAfterIPInformation(bool hasSerialPort)
{
    return hasSerialPort ? kSerialChoiceFrame : kFinishingFrame;
}

}  // namespace vl::app
