#include "sim/DeviceConfig.h"

namespace vl::sim {

DeviceConfig DeviceConfig::ForIndex(int index)
{
    DeviceConfig config;
    config.address = QHostAddress(QHostAddress(QStringLiteral("10.77.0.11")).toIPv4Address() + static_cast<quint32>(index));
    config.vlName = QStringLiteral("VL-%1").arg(index + 1);
    config.FillIdentityFromAddress();
    return config;
}

void DeviceConfig::FillIdentityFromAddress()
{
    const quint32 ip = address.toIPv4Address();
    if (macAddress.isEmpty())
        macAddress = QStringLiteral("02:56:58:%1:%2:%3")
                         .arg((ip >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                         .arg((ip >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                         .arg(ip & 0xFF, 2, 16, QLatin1Char('0'))
                         .toUpper();
    if (serialNumber.isEmpty())
        serialNumber = QStringLiteral("VX%1").arg(ip & 0xFFFF, 5, 10, QLatin1Char('0'));
    if (vlName.isEmpty())
        vlName = QStringLiteral("VL-%1").arg(ip & 0xFF);
}

}  // namespace vl::sim
