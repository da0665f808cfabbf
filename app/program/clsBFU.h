#pragma once

#include <QString>

namespace vl::app {

// One target of a bulk firmware update: the device's address and MAC text, fixed when the
// target list is built.
class clsBFU {
public:
    clsBFU(const QString& ipAddress, const QString& macAddress)
        : m_ipAddress(ipAddress), m_macAddress(macAddress)
    {
    }

    QString IPAddress() const { return m_ipAddress; }
    QString MACAddress() const { return m_macAddress; }

private:
    QString m_ipAddress;
    QString m_macAddress;
};

}  // namespace vl::app
