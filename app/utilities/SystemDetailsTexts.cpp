/*
 * Builds the texts of the System Details window: the up-time as days, hours, minutes and seconds,
 * the channel range, the key size, and the five feature lines. Each feature line needs both a flag
 * bit in the power-management value and a minimum firmware build level. The enabled LED bar graph
 * line also carries its three thresholds.
 */
#include "utilities/SystemDetailsTexts.h"

#include "widgets/ChannelEntry.h"

#include "platform/VBConvert.h"

#include <cmath>

namespace vl::app {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kCountsPerSecond = 4.0;
// Whole seconds are exact in a double up to 2^53; beyond it the fields would be guesses.
constexpr double kLargestExactSeconds = 9007199254740992.0;

// The flow-through feature shows from build level 7, the other four from level 8.
constexpr qint32 kFlowThroughLevel = 7;
constexpr qint32 kFeaturesLevel = 8;

const std::array<SystemFeature, 5> kFeatures{{
    {"txtDisableFlowThru", PowerManagementFlags::DataFlowDisabled, kFlowThroughLevel, "Disable Data Flow Through"},
    {"txtBarGraph", PowerManagementFlags::BarGraphMode, kFeaturesLevel, "LED Bar Graph Display"},
    {"txtFilterDHCPBCAST", PowerManagementFlags::FilterDhcpServer, kFeaturesLevel, "Filter DHCP SVR Broadcast packets"},
    {"txtFile_ZN_Broadcast", PowerManagementFlags::FilterZnBroadcast, kFeaturesLevel,
     "Filter all Vantelo Broadcast packets"},
    {"lblAuto_LT_Reporting", PowerManagementFlags::AutoLinkTestReport, kFeaturesLevel,
     "Auto Link Test Reporting (i.e., via the ENET interface)"},
}};

// Casts toward zero, then pads to at least two digits: 5 gives "05" and 123 stays "123".
QString TwoDigits(double value) { return QStringLiteral("%1").arg(static_cast<qint64>(value), 2, 10, QLatin1Char('0')); }

}  // namespace

double Floor(double value) { return std::floor(value); }

QString FormatSystemUpTime(const QString& counterText)
{
    const std::optional<double> count = ValText(counterText);
    // Counter text that does not read as a number gives an empty up-time.
    if (!count)
        return {};
    // Quarter seconds are rounded to the nearest second, halves to even under the default mode: a
    // count of 10 gives 2 s and 14 gives 4 s.
    const double seconds = std::nearbyint(*count / kCountsPerSecond);  // default rounding: half to even
    // Written as a negated comparison so that NaN is rejected too.
    if (!(std::fabs(seconds) <= kLargestExactSeconds))
        return {};
    const double days = Floor(seconds / kSecondsPerDay);
    double rest = seconds - days * kSecondsPerDay;
    const double hours = Floor(rest / kSecondsPerHour);
    rest -= hours * kSecondsPerHour;
    const double minutes = Floor(rest / kSecondsPerMinute);
    rest -= minutes * kSecondsPerMinute;
    // For example, 400000 counts are 100000 s: 1 day, 3 h, 46 min and 40 s, shown as
    // "001:03:46:40".
    return QStringLiteral("%1:%2:%3:%4")
        .arg(static_cast<qint64>(days), 3, 10, QLatin1Char('0'))
        .arg(TwoDigits(hours), TwoDigits(minutes), TwoDigits(rest));
}

QString DescribeChannelSupport(qint32 lngChannelList)
{
    const auto mask = static_cast<quint32>(lngChannelList);
    int count = 0;
    // Counts the set bits from bit 0 and stops at the first clear bit or at kChannelBits. Mask
    // 0x07FF gives "1 to 11"; a mask with bit 0 clear gives "1 to 0".
    while (count < kChannelBits && (mask & (1u << count)) != 0)
        ++count;
    return QStringLiteral("1 to %1").arg(count);
}

QString WEPSupportText(qint32 lngEncryption_Capability)
{
    switch (lngEncryption_Capability) {
    case 64: return QStringLiteral("64 bit");
    case 128: return QStringLiteral("128 bit");
    default: return QStringLiteral("Unknown");
    }
}

const std::array<SystemFeature, 5>& SystemFeatures() { return kFeatures; }

bool FeatureEnabled(const SystemFeature& feature, qint32 lngPower_Management, qint32 glngFirmwareBuildLevel)
{
    // An unlisted firmware's level (65535) lies above every minimum.
    return PowerManagementFlags::IsOn(lngPower_Management, feature.flag) && glngFirmwareBuildLevel >= feature.minimumLevel;
}

QString FeatureText(const SystemFeature& feature, qint32 lngPower_Management, qint32 glngFirmwareBuildLevel,
                    const QString& strPartner_Mac_Address)
{
    const QString caption = QString::fromLatin1(feature.caption);
    if (!FeatureEnabled(feature, lngPower_Management, glngFirmwareBuildLevel))
        return QStringLiteral("Disabled - ") + caption;
    // The two spaces make "Enabled  - " as long as "Disabled - ", so the captions line up.
    QString text = QStringLiteral("Enabled  - ") + caption;
    // Only the bar-graph feature adds data, taken from the partner MAC field.
    if (feature.flag == PowerManagementFlags::BarGraphMode) {
        const std::array<int, 3> thresholds = BarGraphThresholdString::ReadThresholds(strPartner_Mac_Address);
        text += QStringLiteral(" [%1, %2, %3]").arg(thresholds[0]).arg(thresholds[1]).arg(thresholds[2]);
    }
    return text;
}

}  // namespace vl::app
