#pragma once

#include <QHostAddress>
#include <QString>

namespace vl::sim {

// What a simulated device is made of before it first powers on. The address is where it listens
// when its flash names no usable address of its own; the identity and parameters become its
// default flash content unless an image file is given.
struct DeviceConfig {
    QHostAddress address;
    QString vlName;
    QString networkName = QStringLiteral("Office");
    qint32 networkType = 4;
    qint32 channel = 6;
    QString macAddress;
    QString serialNumber;
    QString modelName = QStringLiteral("VL-2400");
    qint32 passwordStatus = 0;
    QString password;
    QString readOnlyPassword;
    QString masterPassword;
    QString firmwareVersion = QStringLiteral("3.15");
    QString firmwareDate = QStringLiteral("03/14/2003");
    QString firmwareTime = QStringLiteral("10:21:05");
    qint32 wepKeySize = 128;
    qint32 channelList = 2047;
    // The side of the PC discovery reports the device on: "local" (wired) or "wireless" (its radio).
    QString direction = QStringLiteral("local");
    QString imageFile;        // a .mem file to load the flash from (empty: default content)
    bool bootLocked = false;
    int rebootMs = 3000;      // silence between a reboot request and the device's return

    // The defaults of device `index` (0-based): address 10.77.0.11 + index, name "VL-<index+1>",
    // MAC 02:56:58:00:00:<last octet>, serial "VX<last octet, five digits>".
    static DeviceConfig ForIndex(int index);
    // Fills the MAC and serial number from the address where they are empty.
    void FillIdentityFromAddress();
};

}  // namespace vl::sim
