/*
 * Loads and saves the program options and the main window's position through the settings store.
 * One table maps each option to its section, read key, written key, conversion kind and
 * ProgramOptions member. Loading and saving both walk that table in order, so a row added there is
 * read and written with no other change. Stored text converts by kind: Long through CLngText,
 * DoubleValue through ValText, and LongValue through ValText and then rounding to the nearest
 * qint32.
 */
#include "program/RegistrySettings.h"

#include "platform/SettingsStore.h"
#include "platform/VBConvert.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace vl::app {

namespace {

using K = StoredValueKind;
using P = ProgramOptions;

// Each row fills only the member its kind uses: doubleMember for DoubleValue, longMember
// otherwise. storedText and LoadRegistrySettings choose by kind, so the other member stays null.
// Read and written keys differ only in the LocalVLsOnly row's letter case.
const RegistrySetting kRows[] = {
    {"Options", "Show128bitMessage", "Show128bitMessage", K::Long, &P::glngShow128bitMessage, nullptr},
    {"Options", "ShowDisconnectMessage", "ShowDisconnectMessage", K::Long, &P::glngShowDisconnectMessage, nullptr},
    {"Options", "ShowIPAddressMessage", "ShowIPAddressMessage", K::Long, &P::glngShowIPAddressMessage, nullptr},
    {"Options", "ShowExtendedSelectVLWindow", "ShowExtendedSelectVLWindow", K::Long,
     &P::glngShowExtendedSelectVLWindow, nullptr},
    {"Options", "LocalVLsOnly", "LocalVlsOnly", K::Long, &P::glngLocalVLsOnly, nullptr},
    {"Options", "SortBy", "SortBy", K::Long, &P::glngSortBy, nullptr},
    {"Colors", "FormColor", "FormColor", K::DoubleValue, nullptr, &P::gdblFormColor},
    {"Colors", "Background", "Background", K::LongValue, &P::glngBackground, nullptr},
    {"Options", "PCCardDistance", "PCCardDistance", K::Long, &P::glngPCCardDistance, nullptr},
    {"Options", "ShowAveragedStats", "ShowAveragedStats", K::Long, &P::glngShowAveragedStats, nullptr},
    {"Options", "ShowScanRate", "ShowScanRate", K::Long, &P::glngShowScanRate, nullptr},
    {"Options", "UseSound", "UseSound", K::Long, &P::glngUseSound, nullptr},
    {"Options", "WhichMAC", "WhichMAC", K::Long, &P::glngWhichMAC, nullptr},
    {"Options", "EthernetMode", "EthernetMode", K::Long, &P::glngEthernetMode, nullptr},
    {"Options", "PCCardSpeed", "PCCardSpeed", K::Long, &P::glngPCCardSpeed, nullptr},
    {"Options", "Antenna", "Antenna", K::Long, &P::glngAntenna, nullptr},
    {"Options", "SerialMode", "SerialMode", K::Long, &P::glngSerialMode, nullptr},
    {"Options", "Serial_MTUSize", "Serial_MTUSize", K::Long, &P::glngSerial_MTUSize, nullptr},
    {"Options", "Serial_Time", "Serial_Time", K::Long, &P::glngSerial_Time, nullptr},
};

const char* const kPositionSection = "Settings";
const char* const kLeftKey = "MainLeft";
const char* const kTopKey = "MainTop";

std::optional<qint32> nearestLong(double value)
{
    const double rounded = std::nearbyint(value);  // half to the even neighbour
    // The negated in-range test also rejects NaN, because every compare with NaN is false. For
    // example, 2147483647.6 rounds to 2147483648 and gives nothing.
    if (!(rounded >= static_cast<double>(std::numeric_limits<qint32>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<qint32>::max())))
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

// Only Long and LongValue rows reach this function. Long text goes through the run time's Long
// conversion as it stands. LongValue text is first given its numeric value and then rounded, so
// "2.5" gives 2 and "3.5" gives 4.
std::optional<qint32> convertLong(const QString& text, StoredValueKind kind)
{
    if (kind == K::Long)
        return CLngText(text);
    const std::optional<double> value = ValText(text);
    return value ? nearestLong(*value) : std::nullopt;
}

// Both the default passed to GetSetting and the text that is saved come from here. A missing key
// therefore reads back through the same conversion as a stored value.
QString storedText(const RegistrySetting& row, const ProgramOptions& options)
{
    if (row.kind == K::DoubleValue)
        return DoubleText(options.*row.doubleMember);
    return QString::number(options.*row.longMember);
}

// A zero of either sign is written as "0". Any other value uses %g with the given significant
// digits, upper-cased so that exponents read like "1E+20".
QString numberText(double value, int significantDigits)
{
    if (value == 0.0)
        return QStringLiteral("0");  // never "-0"
    return QString::number(value, 'g', significantDigits).toUpper();
}

// A missing key reads as "0". A text that does not convert leaves `edge` untouched, so the
// caller's current edge stands.
void readEdge(const char* key, float& edge)
{
    const std::optional<float> value =
        CSngText(GetSetting(QString::fromLatin1(kPositionSection), QString::fromLatin1(key), QStringLiteral("0")));
    if (value)
        edge = *value;
}

}  // namespace

const RegistrySetting* RegistrySettingsBegin()
{
    return std::begin(kRows);
}

const RegistrySetting* RegistrySettingsEnd()
{
    return std::end(kRows);
}

void LoadRegistrySettings(ProgramOptions& options)
{
    // Built once from ProgramOptions' starting values, so each row's default for a missing key is
    // the initial value, whatever `options` holds now.
    static const ProgramOptions defaults;
    for (const RegistrySetting& row : kRows) {
        const QString text = GetSetting(QString::fromLatin1(row.section), QString::fromLatin1(row.keyRead),
                                        storedText(row, defaults));
        // A text that does not convert leaves the member as it was, rather than resetting it to
        // the default.
        if (row.kind == K::DoubleValue) {
            if (const std::optional<double> value = ValText(text))
                options.*row.doubleMember = *value;
        } else if (const std::optional<qint32> value = convertLong(text, row.kind)) {
            options.*row.longMember = *value;
        }
    }
}

void LoadRegistrySettings()
{
    LoadRegistrySettings(ProgramState().options);
}

bool SaveRegistrySettings(const ProgramOptions& options)
{
    // Every row is tried even after a failure; any single failed write makes the result false.
    bool all = true;
    for (const RegistrySetting& row : kRows) {
        if (!SaveSetting(QString::fromLatin1(row.section), QString::fromLatin1(row.keyWritten),
                         storedText(row, options)))
            all = false;
    }
    return all;
}

bool SaveRegistrySettings()
{
    return SaveRegistrySettings(ProgramState().options);
}

MainWindowPosition ReadMainWindowPosition(MainWindowPosition current)
{
    readEdge(kLeftKey, current.Left);
    readEdge(kTopKey, current.Top);
    return current;
}

bool SaveMainWindowPosition(const MainWindowPosition& position)
{
    const QString section = QString::fromLatin1(kPositionSection);
    // Both writes run before their results are combined, so a failed left edge does not skip the
    // top edge.
    const bool left = SaveSetting(section, QString::fromLatin1(kLeftKey), SingleText(position.Left));
    const bool top = SaveSetting(section, QString::fromLatin1(kTopKey), SingleText(position.Top));
    return left && top;
}

std::optional<float> CSngText(const QString& text)
{
    const std::optional<double> value = CDblText(text);
    // A magnitude beyond float's largest finite value fails instead of becoming infinity. For
    // example, 1E+39 fails, while 3.4E+38 converts.
    if (!value || std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*value);
}

QString DoubleText(double value)
{
    // With 15 significant digits, 0.1 is written as "0.1" and 1e20 as "1E+20".
    return numberText(value, 15);
}

QString SingleText(float value)
{
    return numberText(static_cast<double>(value), 7);
}

}  // namespace vl::app
