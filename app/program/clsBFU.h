#pragma once

#include <QString>

namespace vl::app {

// One target of a bulk firmware update: the device's address and MAC text, and the side of the
// PC it was found on ("Wireless", "Local"; empty when unknown), fixed when the target list is
// built. A target with a MAC text is that unit, and no other unit found at its address.
class clsBFU {
public:
    clsBFU(const QString& ipAddress, const QString& macAddress, const QString& direction = QString())
        : m_ipAddress(ipAddress), m_macAddress(macAddress), m_direction(direction)
    {
    }

    QString IPAddress() const { return m_ipAddress; }
    QString MACAddress() const { return m_macAddress; }
    QString Direction() const { return m_direction; }

private:
    QString m_ipAddress;
    QString m_macAddress;
    QString m_direction;
};

}  // namespace vl::app
