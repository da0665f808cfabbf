#pragma once

#include <QString>
#include <QtGlobal>

namespace vl {

// The plain records the device queries return by value. A default-constructed record is the
// empty record of a failed query: empty texts, zeros, false.

// The device's radio link as the status query reports it.
struct Status {
    static constexpr const char RecordId[] = "{CE46031C-16CB-4AE2-86E1-87740712E425}";

    QString Network_Name;
    QString Ap_Name;
    qint32 RSSI = 0;
    qint32 Channel_ID = 0;
    qint32 Vendor = 0;
    qint32 Network_Type = 0;
};

// The device's own IPv4 settings, as dotted text, and its MAC address.
struct IP_Settings {
    static constexpr const char RecordId[] = "{DDD87472-61B6-410D-89A1-E11BA6659A0D}";

    QString IP_Address;
    QString Subnet_Mask;
    QString Gateway;
    QString MAC_Address;
};

// One result of a link test: this station and its partner. Rates in whole Mbit/s.
struct Link_Test {
    static constexpr const char RecordId[] = "{EECEB523-0760-4A40-B175-6FB57B8B0F91}";

    QString Station_Name;
    qint32 Station_Signal = 0;
    qint32 Station_Noise = 0;
    qint32 Station_Rate = 0;
    QString Station_MAC_Address;
    QString Partner_Name;
    qint32 Partner_Signal = 0;
    qint32 Partner_Noise = 0;
    qint32 Partner_Rate = 0;
    QString Partner_MAC_Address;
    qint32 Network_Type = 0;
    qint32 Vendor = 0;
};

// One wireless network found by a network scan. Network_Type: 3 peer to peer, 4 infrastructure.
struct Network {
    static constexpr const char RecordId[] = "{774B533E-96E0-4677-BAF3-E6804D0C1B8A}";

    QString Network_Name;
    qint32 Channel_ID = 0;
    qint32 Network_Type = 0;
    qint32 Beacon_Rate = 0;
    bool Encryption_Enabled = false;
    bool Changed = false;
    qint32 Signal = 0;
    qint32 Noise = 0;
};

// One peer the device hears.
struct Peer_Network {
    static constexpr const char RecordId[] = "{08D435BC-9A45-4950-A00A-28CB12CF3B0E}";

    QString Peer_Name;
    qint32 Peer_Signal = 0;
    qint32 Peer_Noise = 0;
    QString Peer_MAC_Address;
    qint32 Vendor = 0;
};

}  // namespace vl
