/*
 * Turns a device's VL_Block into the ten texts of its list row and gives the fixed texts each
 * column can show, so a column can be sized to its widest text. Maps a "Network Type" cell back to
 * its code and provides the header-click comparator and the entries of the sort box. The text
 * constants are shared so that what a row shows and what is matched against it are the same
 * strings.
 */
#include "widgets/DeviceListRules.h"

#include "common/IsValidIPAddress.h"
#include "common/NetworkTypes.h"

#include <QChar>

#include <cmath>
#include <optional>

namespace vl::app {

namespace {

// Shared texts: NetworkTypeFromText and DeviceListFixedTexts match against exactly what the row
// builders show.
const QString kBusy = QStringLiteral("Busy");
const QString kOnline = QStringLiteral("Online");
const QString kWireless = QStringLiteral("Wireless");
const QString kPeerToPeer = QStringLiteral("Peer To Peer");
const QString kInfrastructure = QStringLiteral("Infrastructure");
const QString kWirelessBridge = QStringLiteral("Wireless Bridge");

// A leading character 220 marks a name the device keeps hidden from the list.
constexpr char16_t kHiddenNameMark = 220;

// An unknown code shows an empty cell, which NetworkTypeFromText maps back to nothing.
QString NetworkTypeText(qint32 type)
{
    switch (type) {
    case kNetworkTypePeerToPeer: return kPeerToPeer;
    case kNetworkTypeInfrastructure: return kInfrastructure;
    case kNetworkTypeBridge: return kWirelessBridge;
    default: return {};
    }
}

// Taken by value because the mark is stripped first; a name that is only the mark therefore shows
// "any".
QString NetworkNameText(QString name)
{
    if (name.startsWith(QChar(kHiddenNameMark)))
        name.remove(0, 1);
    if (name.isEmpty())
        return QStringLiteral("any");
    if (name == QLatin1String("scan"))
        return QStringLiteral("Not Specified");
    return name;
}

// toDouble also reads "nan", "inf" and overflowing exponents; those are no number to order by
// (a NaN compares false with everything), so they count as text.
std::optional<double> NumericValue(const QString& text)
{
    if (const std::optional<quint32> address = ParseDottedQuad(text))
        return static_cast<double>(*address);
    bool ok = false;
    // Trimmed, so surrounding spaces do not make a number count as text.
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

QString DeviceStatusText(qint32 loggedIn)
{
    // Any nonzero value counts as logged in.
    return loggedIn != 0 ? kBusy : kOnline;
}

QString DeviceDirectionText(const VL_Block& block)
{
    return block.Direction == kWireless ? kWireless : QStringLiteral("Local");
}

QStringList DeviceRowTexts(const VL_Block& block)
{
    // The order must match DeviceListColumn, from kColStatus to kColSerialNumber.
    return {
        DeviceStatusText(block.Logged_In),
        DeviceDirectionText(block),
        block.IP,
        block.MAC,
        block.VL_Name,
        NetworkTypeText(block.Network_Type),
        NetworkNameText(block.Network_Name),
        block.Firmware,
        block.Password_status != 0 ? QStringLiteral("Enabled") : QStringLiteral("Disabled"),
        block.Serial_Number,
    };
}

QStringList DeviceListFixedTexts(int column)
{
    switch (column) {
    case kColStatus: return {kOnline, kBusy, QStringLiteral("Offline")};
    case kColDirection: return {kWireless, QStringLiteral("Local")};
    case kColIPAddress: return {QStringLiteral("255.255.255.255")};
    case kColMACAddress: return {QStringLiteral("DD:DD:DD:DD:DD:DD"), QStringLiteral("00:00:00:00:00:00")};
    case kColNetworkType: return {kPeerToPeer, kInfrastructure, kWirelessBridge};
    case kColNetworkName: return {QStringLiteral("Not Specified")};
    case kColPassword: return {QStringLiteral("Enabled"), QStringLiteral("Disabled")};
    default: return {};
    }
}

std::optional<qint32> NetworkTypeFromText(const QString& text)
{
    if (text == kPeerToPeer)
        return kNetworkTypePeerToPeer;
    if (text == kInfrastructure)
        return kNetworkTypeInfrastructure;
    if (text == kWirelessBridge)
        return kNetworkTypeBridge;
    return std::nullopt;
}

bool HeaderSortLess(int column, const QString& a, const QString& b)
{
    // The other columns use QString's operator<, which compares UTF-16 code units and is therefore
    // case-sensitive.
    if (column != kColIPAddress && column != kColNetworkType && column != kColNetworkName)
        return a < b;
    const auto x = NumericValue(a);
    const auto y = NumericValue(b);
    if (x && y)
        return *x < *y;
    // Exactly one side is a number, and the number comes first: "10" before "abc" is true, "abc"
    // before "10" is false.
    if (x || y)
        return x.has_value();
    return a < b;
}

QStringList SortByTexts()
{
    // Entry 0 does not sort; the headers follow in column order, so entry i is column i - 1.
    QStringList texts{QStringLiteral("Do Not Sort")};
    for (const DeviceListColumnSpec& spec : kDeviceListColumnSpecs)
        texts << QString::fromLatin1(spec.header);
    return texts;
}

}  // namespace vl::app
