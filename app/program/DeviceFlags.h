#pragma once

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vl {
class clsParameter_1;
}

namespace vl::app {

// The on/off device behaviours packed as nibble patterns into lngPower_Management. A flag reads
// as on only when its nibble holds its pattern exactly; setting ORs the pattern in without
// clearing the nibble first (kept as the device firmware's tools do it); clearing zeroes the
// nibble. No edit touches another nibble; bits 20-31 are always kept.
namespace PowerManagementFlags {

enum Flag : int {
    DataFlowDisabled = 0,   // bits 0-3, pattern 6
    BarGraphMode = 1,       // bits 4-7, pattern 9
    FilterDhcpServer = 2,   // bits 8-11, pattern 5
    FilterZnBroadcast = 3,  // bits 12-15, pattern 1
    AutoLinkTestReport = 4, // bits 16-19, pattern 3
};

constexpr quint32 NibbleMask(Flag flag) { return 0xFu << (4 * static_cast<unsigned>(flag)); }

constexpr quint32 Pattern(Flag flag)
{
    constexpr std::array<quint32, 5> patterns{0x6, 0x9, 0x5, 0x1, 0x3};
    return patterns[static_cast<std::size_t>(flag)] << (4 * static_cast<unsigned>(flag));
}

constexpr bool IsOn(qint32 value, Flag flag)
{
    return (static_cast<quint32>(value) & NibbleMask(flag)) == Pattern(flag);
}

constexpr qint32 Set(qint32 value, Flag flag) { return static_cast<qint32>(static_cast<quint32>(value) | Pattern(flag)); }

constexpr qint32 Clear(qint32 value, Flag flag)
{
    return static_cast<qint32>(static_cast<quint32>(value) & ~NibbleMask(flag));
}

// The options dialog's restore: bits 4-19 cleared, the data-flow nibble and bits 20-31 kept.
constexpr qint32 ClearOptionFlags(qint32 value) { return static_cast<qint32>(static_cast<quint32>(value) & 0xFFF0000Fu); }

}  // namespace PowerManagementFlags

// The three LED bar-graph thresholds X < Y < Z (dB, 1 to 99) kept in the six bytes of the partner
// MAC address field as "XX:YY:ZZ:55:AA:A5".
namespace BarGraphThresholdString {

inline const QString kMarker = QStringLiteral("55:AA:A5");
inline const QString kDefault = QStringLiteral("08:0C:14:55:AA:A5");
inline constexpr std::array<int, 3> kDefaultValues{8, 12, 20};

bool HasMarker(const QString& text);

// The thresholds read from characters 1-2, 4-5 and 7-8: hexadecimal digits up to the first
// character that is not one; no digit (or a missing pair) gives 0.
std::array<int, 3> ReadThresholds(const QString& text);

// "XX:YY:ZZ:55:AA:A5" from three byte values, upper-case hexadecimal.
QString Build(const std::array<quint8, 3>& thresholds);

}  // namespace BarGraphThresholdString

// A threshold box's text as the dialog's checks read it. IsNumeric: an optional sign, digits with
// at most one decimal point, an optional exponent, blanks around. ToInteger16/ToByte: rounded with
// halves to the even integer; nothing when not numeric or out of the type's range.
bool IsNumericText(const QString& text);
std::optional<qint16> ToInteger16(const QString& text);
std::optional<quint8> ToByte(const QString& text);

// The device-flag and bar-graph part of the options dialog, without its widgets: the state of the
// four flag boxes and the three threshold boxes, their handlers and the dialog's steps. Changing
// a box's state from code runs its handler, as a click or a typed change does. Record reads and
// writes go to the parameter record the record getter returns; with none, the statement that
// needs it is skipped (a read gives 0).
//
// The partner MAC address field holds the thresholds only while the bar-graph mode is on; while
// it is off the field is the unit's "PartnerVL MAC". The mode box and the three threshold boxes
// are one group (HeldRecords.h): Apply checks, falls back on and writes it only once the operator
// changed one of them since the dialog loaded or last applied. As loaded, Apply checks nothing,
// shows no box, unticks nothing and leaves the field as read: a unit's own thresholds pass, even
// ones the check would refuse. The one write it makes then is the dialog's own rule: while the
// mode is on and the field held no threshold text, the boxes show the default thresholds, which
// the first Apply writes as the mode's own. Once the group changed, Apply writes the field only
// - while the mode box is ticked: the thresholds in the boxes once checked, or the fallback text
//   when the check fails, which turns the mode off;
// - when the mode box was turned off since the dialog loaded or last applied: the fallback text.
// The fallback text is the field as read when it held threshold text and the mode was on, else
// the default thresholds. A text the field already holds is not written again (HeldRecords.h).
class DeviceFlags {
public:
    enum Box : int { chkBarGraphMode = 0, chkFilterDHCP_SVR_BCAST, chkFilter_ZN_Broadcast, chkAuto_LT_Reporting };
    static constexpr int kBoxCount = 4;
    static constexpr int kThresholdCount = 3;
    static constexpr int kBarGraphTab = 5;
    static constexpr int kMinimumFlagsBuildLevel = 8;

    // What the dialog around this logic does when a step asks for it.
    struct Hooks {
        std::function<void()> enableApply;
        std::function<void(int tab)> selectTab;
        std::function<void(int box)> focusThresholdBox;
        std::function<void()> changed;  // any box state or enable state changed
    };

    using RecordGetter = std::function<std::shared_ptr<clsParameter_1>()>;

    explicit DeviceFlags(RecordGetter record, Hooks hooks = {});

    // Box states.
    bool Ticked(Box box) const { return m_ticked[Index(box)]; }
    bool BoxEnabled(Box box) const { return m_boxEnabled[Index(box)]; }
    QString ThresholdText(int index) const;
    bool ThresholdBoxesEnabled() const { return m_thresholdsEnabled; }
    const QString& mstrFallbackThresholds() const { return m_fallbackThresholds; }

    // A click on a box, or its value set from code: the click handler runs when the state changes.
    void SetTicked(Box box, bool ticked);
    // Typed text, or text set from code: the change handler runs when the text changes.
    void SetThresholdText(int index, const QString& text);

    // Handlers.
    void chkAuto_LT_Reporting_Click();
    void chkBarGraphMode_Click();
    void chkFilter_ZN_Broadcast_Click();
    void chkFilterDHCP_SVR_BCAST_Click();
    void TxtBarGraphValue_Change(int index);

    // The dialog's steps.
    void ShowDeviceFlags(qint32 firmwareBuildLevel);
    void LoadBarGraphThresholds();
    void ApplyBarGraphThresholds();
    bool ValidateBarGraphValues();
    void ClearDeviceFlags();

    // Captions and tool tips for the widgets that show these boxes.
    static QString Caption(Box box);
    static QString ToolTip(Box box);
    static QString ThresholdLabel(int index);
    static QString ThresholdHint(int index);

private:
    static std::size_t Index(Box box) { return static_cast<std::size_t>(box); }
    static PowerManagementFlags::Flag FlagOf(Box box);

    void FlagBoxClicked(Box box);
    void SetThresholdBoxesEnabled(bool enabled);
    void SetDefaultThresholdTexts();
    std::shared_ptr<clsParameter_1> Record() const;
    std::optional<qint32> ReadPowerManagement() const;
    void WritePowerManagement(qint32 value);
    void WritePartnerMac(const QString& text);
    // Whether the mode box or a threshold box holds something else than loaded or last applied.
    bool BarGraphChanged() const;
    void NoteBarGraphAsApplied();
    bool FailOn(int index, const QString& message);
    void EnableApply();
    void Changed();

    RecordGetter m_record;
    Hooks m_hooks;
    std::array<bool, kBoxCount> m_ticked{};
    std::array<bool, kBoxCount> m_boxEnabled{true, true, true, true};
    std::array<QString, kThresholdCount> m_thresholds{QStringLiteral("8"), QStringLiteral("12"), QStringLiteral("20")};
    bool m_thresholdsEnabled = false;
    QString m_fallbackThresholds;
    // The mode box and the threshold boxes as the dialog loaded or last applied them.
    bool m_modeAsApplied = false;
    std::array<QString, kThresholdCount> m_thresholdsAsApplied{m_thresholds};
    // The mode was on at loading with no threshold text in the field: the boxes show the
    // defaults, not yet written.
    bool m_defaultsShownForTheMode = false;
};

}  // namespace vl::app
