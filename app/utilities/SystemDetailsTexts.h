#pragma once

#include "program/DeviceFlags.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace vl::app {

// The texts of the "System Details" window, from the values it reads once when it opens.

// The largest whole number not greater than `value`.
double Floor(double value);

// The device's up-time counter (decimal text, quarter seconds; its leading number is read, no
// number reads 0) as DDD:HH:MM:SS: the count divided by 4 and rounded to whole seconds, a half
// to the even neighbour; the days take at least three digits and grow beyond when needed. Empty
// when the counter is too large to be read as a number of seconds.
QString FormatSystemUpTime(const QString& counterText);

// "1 to N": N channels in a row from channel 1 (bit 0) in the card's channel mask, bits 0-15 only.
QString DescribeChannelSupport(qint32 lngChannelList);

// "64 bit", "128 bit", or "Unknown" for any other key capability.
QString WEPSupportText(qint32 lngEncryption_Capability);

// One of the five device features of the summary frame: shown as enabled when its flag reads as
// on in lngPower_Management and the firmware's build level is at least `minimumLevel`.
struct SystemFeature {
    const char* control;  // the label that shows it
    PowerManagementFlags::Flag flag;
    qint32 minimumLevel;
    const char* caption;  // the text after "Enabled  - " / "Disabled - "
};

// The features in the order the window fills them.
const std::array<SystemFeature, 5>& SystemFeatures();

bool FeatureEnabled(const SystemFeature& feature, qint32 lngPower_Management, qint32 glngFirmwareBuildLevel);

// The feature's line. The enabled LED bar graph is followed by its three thresholds read from
// the partner MAC field: " [X, Y, Z]" in decimal.
QString FeatureText(const SystemFeature& feature, qint32 lngPower_Management, qint32 glngFirmwareBuildLevel,
                    const QString& strPartner_Mac_Address);

}  // namespace vl::app
