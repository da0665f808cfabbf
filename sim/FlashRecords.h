#pragma once

#include "sim/DeviceConfig.h"
#include "sim/Flash.h"

#include <QString>

namespace vl::sim {

// What the device itself takes from its flash records: its identity from the boot block and its
// settings from the parameter record it runs from.
struct DeviceRecord {
    bool runsFromBackup = false;  // PAR1's record is not valid and PAR2's is
    QString macAddress;
    QString serialNumber;
    QString vlName;
    QString networkName;  // without the bridge marker
    qint32 networkType = 0;
    qint32 channel = 0;
    qint32 powerManagement = 0;
    qint32 wepStatus = 0;
    qint32 wepIndex = 0;
    qint32 countryCode = 0;
    qint32 internalAntenna = 0;
    qint32 whichMac = 0;
    QString ipAddress;
    QString subnetMask;
    QString gateway;
    QString partnerName;
    QString partnerMacAddress;
    qint32 passwordStatus = 0;
};

// Builds and reads the device's flash records with the component's record classes, inside a
// RecordScope, so the layout is the one those classes define.
class FlashRecords {
public:
    // The end-of-record tags a device writes; a parameter record is valid when it carries its tag.
    static constexpr qint32 kBootRecordTag = 0x56584C42;
    static constexpr qint32 kParameterRecordTag = 0x56584C50;

    // Erases the flash and writes a boot block, the factory defaults and the current parameters
    // (in PAR1, and the same record in PAR2 as the backup) from the configuration.
    static void WriteDefaults(Flash& flash, const DeviceConfig& config);

    static bool ParameterRecordValid(const Flash& flash, int area);
    static DeviceRecord Read(const Flash& flash);
};

}  // namespace vl::sim
