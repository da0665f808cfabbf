#include "editor/EthernetAddressing.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>

#include <QStringList>

namespace vl::app {

bool EthernetSettingsEditable(const clsEthernetController* controller)
{
    if (!controller || controller->ConnectionState() != vlConnected)
        return false;
    const auto boot = controller->Boot_Block();
    return boot && boot->strEthernet_Options().startsWith(QLatin1Char('1'));
}

QString IPAddressTypeText(qint32 buildLevel, qint32 dhcpEnabled, qint32 dhcpDirection)
{
    if (buildLevel < kDhcpBuildLevel || dhcpEnabled == 0)
        return QStringLiteral("Static IP Address");
    if (dhcpDirection == kDhcpWireless)
        return QStringLiteral("DHCP enabled - Wireless");
    return QStringLiteral("DHCP enabled - Ethernet");
}

std::optional<QString> CanonicalDottedQuad(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    QStringList numbers;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        for (const QChar ch : part)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return std::nullopt;
        const int value = part.toInt();
        if (value > 255)
            return std::nullopt;
        numbers << QString::number(value);
    }
    return numbers.join(QLatin1Char('.'));
}

}  // namespace vl::app
