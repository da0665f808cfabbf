/*
 * Holds the widget-free state of the options dialog's four flag boxes and three bar-graph
 * threshold boxes, and turns edits to them into writes on the parameter record that the getter
 * returns. Each state change goes through SetTicked or SetThresholdText, which call the changed
 * hook and then the matching handler. A flag handler reads lngPower_Management, sets or clears
 * that box's nibble and writes the value back at once. The bar-graph group is written only at
 * Apply: LoadBarGraphThresholds fills the boxes and records them as the baseline, and
 * ApplyBarGraphThresholds compares against that baseline, validates, and writes either newly built
 * threshold text or the fallback into the partner MAC field.
 */
#include "program/DeviceFlags.h"

#include "program/HeldRecords.h"

#include "platform/MsgBox.h"

#include <vl_link/AddressConversions.h>
#include <vl_link/clsParameter_1.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace vl::app {

namespace BarGraphThresholdString {

bool HasMarker(const QString& text) { return text.contains(kMarker); }

std::array<int, 3> ReadThresholds(const QString& text)
{
    // The pairs sit three characters apart because of the separating colons, so k = 0, 1, 2 read
    // from offsets 0, 3 and 6.
    std::array<int, 3> values{};
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = HexPairValue(text, static_cast<qsizetype>(3 * k));
    return values;
}

QString Build(const std::array<quint8, 3>& thresholds)
{
    QString text;
    // Each byte becomes two upper-case hex digits and a colon. For example, {8, 12, 20} gives
    // "08:0C:14:", and appending the marker then yields exactly kDefault.
    for (const quint8 value : thresholds)
        text += QStringLiteral("%1:").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    return text + kMarker;
}

}  // namespace BarGraphThresholdString

namespace {

std::optional<double> NumericValue(const QString& text)
{
    // The pattern accepts forms such as " -1.5e3 ", "7." and ".5", but rejects "", "1,5", "e5" and
    // blanks inside the number. It is compiled once as a function-local static.
    static const QRegularExpression number(
        QStringLiteral(R"(^[ \t]*[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?[ \t]*$)"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Trimming strips the spaces or tabs that the pattern allowed around the number before
    // conversion.
    const double value = text.trimmed().toDouble(&ok);
    // A number of the right shape that does not convert has a huge exponent: too large for any type.
    return ok ? value : std::numeric_limits<double>::infinity();
}

// Rounds with halves to the even integer; nothing when the result leaves [low, high].
std::optional<long> RoundedInRange(const QString& text, long low, long high)
{
    const std::optional<double> value = NumericValue(text);
    // The infinity that an overlarge exponent produces is refused here along with non-numeric
    // text, so "1e999" gives nothing rather than a clamped value.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const double rounded = std::nearbyint(*value);  // the default rounding mode: to nearest even
    // The range is tested after rounding. For ToByte, "255.4" rounds to 255 and passes, while
    // "255.5" rounds to the even 256 and fails.
    if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        return std::nullopt;
    return static_cast<long>(rounded);
}

}  // namespace

bool IsNumericText(const QString& text) { return NumericValue(text).has_value(); }

std::optional<qint16> ToInteger16(const QString& text)
{
    const auto value = RoundedInRange(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    if (!value)
        return std::nullopt;
    return static_cast<qint16>(*value);
}

std::optional<quint8> ToByte(const QString& text)
{
    const auto value = RoundedInRange(text, 0, std::numeric_limits<quint8>::max());
    if (!value)
        return std::nullopt;
    return static_cast<quint8>(*value);
}

DeviceFlags::DeviceFlags(RecordGetter record, Hooks hooks)
    : m_record(std::move(record)), m_hooks(std::move(hooks))
{
}

QString DeviceFlags::ThresholdText(int index) const
{
    if (index < 0 || index >= kThresholdCount)
        return {};
    return m_thresholds[static_cast<std::size_t>(index)];
}

void DeviceFlags::SetTicked(Box box, bool ticked)
{
    // Returning when the state is unchanged keeps the click handler, and with it the record write,
    // from running when code sets a box to the state it already has.
    if (m_ticked[Index(box)] == ticked)
        return;
    m_ticked[Index(box)] = ticked;
    // The changed hook fires before the handler, so the dialog sees the new state before any
    // record write happens.
    Changed();
    switch (box) {
    case chkBarGraphMode: chkBarGraphMode_Click(); break;
    case chkFilterDHCP_SVR_BCAST: chkFilterDHCP_SVR_BCAST_Click(); break;
    case chkFilter_ZN_Broadcast: chkFilter_ZN_Broadcast_Click(); break;
    case chkAuto_LT_Reporting: chkAuto_LT_Reporting_Click(); break;
    }
}

void DeviceFlags::SetThresholdText(int index, const QString& text)
{
    // An index outside 0..2 or unchanged text is ignored; otherwise the change handler runs and
    // calls the enableApply hook.
    if (index < 0 || index >= kThresholdCount || m_thresholds[static_cast<std::size_t>(index)] == text)
        return;
    m_thresholds[static_cast<std::size_t>(index)] = text;
    Changed();
    TxtBarGraphValue_Change(index);
}

void DeviceFlags::chkAuto_LT_Reporting_Click() { FlagBoxClicked(chkAuto_LT_Reporting); }
void DeviceFlags::chkFilter_ZN_Broadcast_Click() { FlagBoxClicked(chkFilter_ZN_Broadcast); }
void DeviceFlags::chkFilterDHCP_SVR_BCAST_Click() { FlagBoxClicked(chkFilterDHCP_SVR_BCAST); }

void DeviceFlags::chkBarGraphMode_Click()
{
    FlagBoxClicked(chkBarGraphMode);
    // The threshold boxes follow the mode box, and they switch only after the record has been
    // written.
    SetThresholdBoxesEnabled(Ticked(chkBarGraphMode));
}

void DeviceFlags::TxtBarGraphValue_Change(int /*index*/) { EnableApply(); }

// Enable Apply, read the box, then combine the record's value with the box's pattern and write it
// back at once. A failed read abandons the whole statement: nothing is written.
void DeviceFlags::FlagBoxClicked(Box box)
{
    EnableApply();
    const bool ticked = Ticked(box);
    const std::optional<qint32> value = ReadPowerManagement();
    if (!value)
        return;
    // Set only ORs the pattern in. For example, a bar-graph nibble holding 6 becomes 6 | 9 = 0xF,
    // which IsOn then does not read as on, since it requires exactly 9.
    const PowerManagementFlags::Flag flag = FlagOf(box);
    WritePowerManagement(ticked ? PowerManagementFlags::Set(*value, flag) : PowerManagementFlags::Clear(*value, flag));
}

void DeviceFlags::ShowDeviceFlags(qint32 firmwareBuildLevel)
{
    // A missing record reads as 0, and every pattern is nonzero, so all four boxes show unticked.
    const qint32 value = ReadPowerManagement().value_or(0);
    // Below build level 8 all four boxes are disabled. The changed hook fires only when the enable
    // states actually differ from before.
    const bool enabled = firmwareBuildLevel >= kMinimumFlagsBuildLevel;
    if (m_boxEnabled != std::array<bool, kBoxCount>{enabled, enabled, enabled, enabled}) {
        m_boxEnabled.fill(enabled);
        Changed();
    }
    // A box whose shown state differs from the record's runs its click handler, which writes
    // lngPower_Management back through FlagBoxClicked.
    for (const Box box : {chkBarGraphMode, chkFilterDHCP_SVR_BCAST, chkFilter_ZN_Broadcast, chkAuto_LT_Reporting})
        SetTicked(box, PowerManagementFlags::IsOn(value, FlagOf(box)));
}

void DeviceFlags::LoadBarGraphThresholds()
{
    const std::shared_ptr<clsParameter_1> record = Record();
    // A missing record reads as empty text, which has no marker and so takes the defaults.
    const QString text = record ? record->strPartner_Mac_Address() : QString();
    // This reads the mode box's current state, so calling it after ShowDeviceFlags makes the
    // threshold loading follow the record's bar-graph flag.
    if (Ticked(chkBarGraphMode) && BarGraphThresholdString::HasMarker(text)) {
        const std::array<int, 3> values = BarGraphThresholdString::ReadThresholds(text);
        // Values are shown in decimal, so a stored "0C" appears as "12". Each changed text runs
        // its change handler, which calls the enableApply hook.
        for (int k = 0; k < kThresholdCount; ++k)
            SetThresholdText(k, QString::number(values[static_cast<std::size_t>(k)]));
        m_fallbackThresholds = text;
    } else {
        SetDefaultThresholdTexts();
        m_fallbackThresholds = BarGraphThresholdString::kDefault;
    }
    // Example: with the mode on and a field without the marker, the boxes show 8, 12 and 20, the
    // fallback is kDefault, and this flag is set so that the first unchanged Apply writes
    // kDefault.
    m_defaultsShownForTheMode = Ticked(chkBarGraphMode) && !BarGraphThresholdString::HasMarker(text);
    // The loaded state becomes the baseline that BarGraphChanged compares against.
    NoteBarGraphAsApplied();
}

bool DeviceFlags::BarGraphChanged() const
{
    // The texts are compared as typed, so "08" against a loaded "8" counts as a change.
    return Ticked(chkBarGraphMode) != m_modeAsApplied || m_thresholds != m_thresholdsAsApplied;
}

void DeviceFlags::NoteBarGraphAsApplied()
{
    m_modeAsApplied = Ticked(chkBarGraphMode);
    m_thresholdsAsApplied = m_thresholds;
}

void DeviceFlags::ApplyBarGraphThresholds()
{
    if (!BarGraphChanged()) {
        // As loaded or last applied: nothing is checked and nothing falls back; the unit keeps its
        // own thresholds, even ones the check would refuse. Only the defaults the boxes show for a
        // mode that is on while the field holds no thresholds are written, as the mode's own.
        if (m_defaultsShownForTheMode && Ticked(chkBarGraphMode))
            WritePartnerMac(BarGraphThresholdString::kDefault);
        // The flag is cleared after one use, so later unchanged Applies write nothing.
        m_defaultsShownForTheMode = false;
        return;
    }
    m_defaultsShownForTheMode = false;
    // Validation runs before the mode test because it may show a message and, for three equal
    // texts, reset the boxes to the defaults. With the mode off it passes at once.
    const bool valid = ValidateBarGraphValues();
    if (Ticked(chkBarGraphMode) && valid) {
        std::array<quint8, 3> bytes{};
        for (int k = 0; k < kThresholdCount; ++k)
            bytes[static_cast<std::size_t>(k)] = ToByte(ThresholdText(k)).value_or(0);
        WritePartnerMac(BarGraphThresholdString::Build(bytes));
    } else if (Ticked(chkBarGraphMode) || m_modeAsApplied) {
        // A failed check, or the mode turned off since it was loaded or applied.
        WritePartnerMac(m_fallbackThresholds);
        SetTicked(chkBarGraphMode, false);
    }
    // Every path through a changed group ends here, so even a failed check resets the baseline,
    // with the mode by then off.
    NoteBarGraphAsApplied();
}

bool DeviceFlags::ValidateBarGraphValues()
{
    if (!Ticked(chkBarGraphMode))
        return true;
    // The checks run in passes: every box is tested for emptiness before any is tested for being
    // numeric. For example, an empty Z and a non-numeric X report Z's emptiness first.
    for (int k = 0; k < kThresholdCount; ++k)
        if (ThresholdText(k).isEmpty())
            return FailOn(k, QStringLiteral("Must contain a value."));
    for (int k = 0; k < kThresholdCount; ++k)
        if (!IsNumericText(ThresholdText(k)))
            return FailOn(k, QStringLiteral("Must be a numeric value."));
    std::array<qint16, 3> values{};
    for (int k = 0; k < kThresholdCount; ++k) {
        const std::optional<qint16> value = ToInteger16(ThresholdText(k));
        // Rounding comes before the range test, so "0.5" rounds to the even 0 and fails, while
        // "99.4" passes as 99.
        if (!value || *value < 1 || *value > 99)
            return FailOn(k, QStringLiteral("Must be within the range of 1 to 99"));
        values[static_cast<std::size_t>(k)] = *value;
    }
    // This compares texts, not numbers: "8", "8.0", "8" are not all equal here, so they pass this
    // test and then fail X < Y.
    if (ThresholdText(0) == ThresholdText(1) && ThresholdText(1) == ThresholdText(2)) {
        // The boxes are reset before the message appears, so they already show 8, 12 and 20 when
        // the message is shown, and false is still returned.
        SetDefaultThresholdTexts();
        return FailOn(0, QStringLiteral("Improper values - reinitialized to the system default values."));
    }
    if (values[0] >= values[1])
        return FailOn(0, QStringLiteral("The value of X must be less than Y"));
    if (values[1] >= values[2])
        return FailOn(1, QStringLiteral("The value of Y must be less than Z"));
    return true;
}

void DeviceFlags::ClearDeviceFlags()
{
    // Each untick that changes a box runs its handler and writes its cleared nibble. The final
    // write then clears bits 4-19 whatever the boxes held.
    SetTicked(chkFilterDHCP_SVR_BCAST, false);
    SetTicked(chkBarGraphMode, false);
    SetDefaultThresholdTexts();
    SetTicked(chkFilter_ZN_Broadcast, false);
    SetTicked(chkAuto_LT_Reporting, false);
    if (const std::optional<qint32> value = ReadPowerManagement())
        WritePowerManagement(PowerManagementFlags::ClearOptionFlags(*value));
}

QString DeviceFlags::Caption(Box box)
{
    switch (box) {
    case chkBarGraphMode: return QStringLiteral("Enable LED Bar Graph Mode");
    case chkFilterDHCP_SVR_BCAST: return QStringLiteral("Filter DHCP SVR Broadcasts");
    case chkFilter_ZN_Broadcast: return QStringLiteral("Filter ZN Broadcast Packets");
    case chkAuto_LT_Reporting: return QStringLiteral("Automatic Link Test Reporting");
    }
    // This is reached only for a value outside the enum.
    return {};
}

QString DeviceFlags::ToolTip(Box box)
{
    switch (box) {
    case chkAuto_LT_Reporting:
        return QStringLiteral("Enable automatic reporting (30 sec's) of the Link Test values over the ENET interface.");
    case chkFilter_ZN_Broadcast:
        return QStringLiteral("Filter all Vantelo broadcast packets (ENET port to/from the Wireless Network).");
    case chkFilterDHCP_SVR_BCAST:
        return QStringLiteral("Filter all DHCP server packets from the ENET port to the Wireless network.");
    case chkBarGraphMode: break;
    }
    return {};
}

QString DeviceFlags::ThresholdLabel(int index)
{
    static const std::array<QString, 3> labels{QStringLiteral("Threshold Point  X = "),
                                               QStringLiteral("Threshold Point  Y = "),
                                               QStringLiteral("Threshold Point  Z = ")};
    return index >= 0 && index < kThresholdCount ? labels[static_cast<std::size_t>(index)] : QString();
}

QString DeviceFlags::ThresholdHint(int index)
{
    static const std::array<QString, 3> hints{QStringLiteral("dB  -  Typical values: 1 to 12"),
                                              QStringLiteral("dB  -  Typical values: 8 to 20"),
                                              QStringLiteral("dB  -  Typical values: 16 to 28")};
    return index >= 0 && index < kThresholdCount ? hints[static_cast<std::size_t>(index)] : QString();
}

PowerManagementFlags::Flag DeviceFlags::FlagOf(Box box)
{
    switch (box) {
    case chkBarGraphMode: return PowerManagementFlags::BarGraphMode;
    case chkFilterDHCP_SVR_BCAST: return PowerManagementFlags::FilterDhcpServer;
    case chkFilter_ZN_Broadcast: return PowerManagementFlags::FilterZnBroadcast;
    case chkAuto_LT_Reporting: return PowerManagementFlags::AutoLinkTestReport;
    }
    // A value outside the enum maps to the bar-graph flag.
    return PowerManagementFlags::BarGraphMode;
}

void DeviceFlags::SetThresholdBoxesEnabled(bool enabled)
{
    if (m_thresholdsEnabled == enabled)
        return;
    m_thresholdsEnabled = enabled;
    Changed();
}

void DeviceFlags::SetDefaultThresholdTexts()
{
    for (int k = 0; k < kThresholdCount; ++k)
        SetThresholdText(k, QString::number(BarGraphThresholdString::kDefaultValues[static_cast<std::size_t>(k)]));
}

// The getter is called on every access, so each read and write uses whatever record it returns at
// that moment. An empty getter gives no record.
std::shared_ptr<clsParameter_1> DeviceFlags::Record() const { return m_record ? m_record() : nullptr; }

std::optional<qint32> DeviceFlags::ReadPowerManagement() const
{
    const std::shared_ptr<clsParameter_1> record = Record();
    if (!record)
        return std::nullopt;
    return record->lngPower_Management();
}

void DeviceFlags::WritePowerManagement(qint32 value)
{
    if (const std::shared_ptr<clsParameter_1> record = Record())
        record->set_lngPower_Management(value);
}

void DeviceFlags::WritePartnerMac(const QString& text)
{
    if (const std::shared_ptr<clsParameter_1> record = Record())
        WriteHeldField(*record, "strPartner_Mac_Address", text);
}

bool DeviceFlags::FailOn(int index, const QString& message)
{
    // Each hook is optional and an unset one is skipped, but the message box always appears and
    // false is always returned, so validation can return FailOn directly.
    if (m_hooks.selectTab)
        m_hooks.selectTab(kBarGraphTab);
    if (m_hooks.focusThresholdBox)
        m_hooks.focusThresholdBox(index);
    MsgBox(message, vbOKOnly);
    return false;
}

void DeviceFlags::EnableApply()
{
    if (m_hooks.enableApply)
        m_hooks.enableApply();
}

void DeviceFlags::Changed()
{
    if (m_hooks.changed)
        m_hooks.changed();
}

}  // namespace vl::app
