/*
 * Checks the power-management flag helpers, the parsing of bar-graph threshold text and numbers,
 * and the DeviceFlags dialog logic that applies them to a parameter record. The fixture gives
 * DeviceFlags a getter that returns the shared record member, so a test can drop the record
 * between calls. It also passes hooks that count apply enables and log tab selections and focus
 * requests. Each dialog test first writes the power word and partner string into the record. It
 * then calls ShowDeviceFlags and LoadBarGraphThresholds before any clicks, typing or
 * ApplyBarGraphThresholds. Loops over rows call SetUp again so every row starts from a fresh
 * fixture.
 */
#include "program/DeviceFlags.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsParameter_1.h>

#include <gtest/gtest.h>

#include <vector>

namespace vl::app {
namespace {

using PowerManagementFlags::Flag;
using Box = DeviceFlags::Box;

// ---- Flag patterns ----------------------------------------------------------------------------

struct FlagRow {
    // SCOPED_TRACE shows this label so a failing row can be told apart from the others.
    const char* name;
    // Power-management word before the calls; in these rows each flag owns one 4-bit nibble of it.
    qint32 value;
    Flag flag;
    // Expected IsOn result, true only when the flag's nibble holds exactly the flag's own value.
    bool on;
    // Expected word after Set, which ORs the flag's value into its nibble, so a foreign 0xF0 stays
    // 0xF0 and a partial 0x10 becomes 0x90.
    quint32 afterSet;
    // Expected word after Clear, which zeroes the flag's whole nibble and leaves every other bit
    // alone.
    quint32 afterClear;
};

TEST(PowerManagementFlags, ReadSetClearTouchOnlyTheirNibble)
{
    // The rows place data flow at bits 0-3 (value 6), bar graph at bits 4-7 (9), DHCP at bits 8-11
    // (5), ZN broadcast at bits 12-15 (1) and link test at bits 16-19 (3).
    const FlagRow rows[] = {
        {"data flow exact", 0x6, PowerManagementFlags::DataFlowDisabled, true, 0x6, 0x0},
        {"bar graph exact", 0x90, PowerManagementFlags::BarGraphMode, true, 0x90, 0x0},
        {"bar graph other value reads off, OR keeps it off", 0xF0, PowerManagementFlags::BarGraphMode, false, 0xF0, 0x0},
        {"bar graph partial nibble", 0x10, PowerManagementFlags::BarGraphMode, false, 0x90, 0x0},
        {"dhcp among others", 0x7FF01596, PowerManagementFlags::FilterDhcpServer, true, 0x7FF01596, 0x7FF01096},
        {"zn broadcast off", 0x00000500, PowerManagementFlags::FilterZnBroadcast, false, 0x00001500, 0x00000500},
        {"link test on, upper bits kept", static_cast<qint32>(0xFFF30000u), PowerManagementFlags::AutoLinkTestReport, true,
         0xFFF30000u, 0xFFF00000u},
        {"link test 7 in nibble reads off", 0x70000, PowerManagementFlags::AutoLinkTestReport, false, 0x70000, 0x0},
    };
    for (const FlagRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PowerManagementFlags::IsOn(row.value, row.flag), row.on);
        // Set and Clear each start from row.value, not from the previous result, and compare as
        // unsigned so words with bit 31 set match their literals.
        EXPECT_EQ(static_cast<quint32>(PowerManagementFlags::Set(row.value, row.flag)), row.afterSet);
        EXPECT_EQ(static_cast<quint32>(PowerManagementFlags::Clear(row.value, row.flag)), row.afterClear);
    }
    // ClearOptionFlags zeroes bits 4-19 only: with every bit set, the data-flow nibble and bits
    // 20-31 survive, giving 0xFFF0000F.
    EXPECT_EQ(static_cast<quint32>(PowerManagementFlags::ClearOptionFlags(-1)), 0xFFF0000Fu);
}

// ---- Threshold text ---------------------------------------------------------------------------

TEST(BarGraphThresholdString, ReadsHexPairsUpToTheFirstNonDigit)
{
    struct Row {
        const char* text;
        // The three thresholds read from the first three colon-separated hex pairs of text.
        std::array<int, 3> values;
    };
    // A pair starting with a non-hex character reads 0 ("G1"), one broken after a digit keeps that
    // digit ("1G" gives 1), and missing pairs read 0, so "7" gives {7, 0, 0} and the empty text
    // gives all zeros.
    const Row rows[] = {
        {"02:05:0A:55:AA:A5", {2, 5, 10}},
        {"08:0C:14:55:AA:A5", {8, 12, 20}},
        {"ff:1e:63:55:AA:A5", {255, 30, 99}},
        {"G1:1G:  :55:AA:A5", {0, 1, 0}},
        {"7", {7, 0, 0}},
        {"", {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(BarGraphThresholdString::ReadThresholds(QString::fromLatin1(row.text)), row.values);
    }
    // Build writes each value as two upper-case hex digits and appends the same fixed three
    // trailing pairs, so {5, 10, 15} gives "05:0A:0F" plus that tail.
    EXPECT_EQ(BarGraphThresholdString::Build({5, 10, 15}), QStringLiteral("05:0A:0F:55:AA:A5"));
    // The defaults 8, 12 and 20 build exactly kDefault.
    EXPECT_EQ(BarGraphThresholdString::Build({8, 12, 20}), BarGraphThresholdString::kDefault);
    EXPECT_EQ(BarGraphThresholdString::Build({255, 0, 171}), QStringLiteral("FF:00:AB:55:AA:A5"));
}

TEST(ThresholdNumbers, NumericShapeAndRoundingHalvesToEven)
{
    struct Row {
        const char* text;
        bool numeric;
        // nullopt when the text is not numeric or its rounded value falls outside qint16.
        std::optional<qint16> integer;
    };
    // IsNumericText accepts surrounding spaces, one sign, a bare leading or trailing point and an
    // exponent, but rejects inner spaces, a dangling exponent, a lone point, doubled signs and
    // hex. Rounding goes half to even: 12.5 gives 12, 13.5 gives 14, and 32767.5 rounds up to
    // 32768, one past the qint16 range.
    const Row rows[] = {
        {"12", true, 12},
        {"  12  ", true, 12},
        {"+5", true, 5},
        {"-3", true, -3},
        {"1e1", true, 10},
        {"2.5E+1", true, 25},
        {"12.5", true, 12},
        {"13.5", true, 14},
        {".5", true, 0},
        {"5.", true, 5},
        {"32767.5", true, std::nullopt},
        {"-32769", true, std::nullopt},
        {"1e999", true, std::nullopt},
        {"abc", false, std::nullopt},
        {"1 2", false, std::nullopt},
        {"1e", false, std::nullopt},
        {"--1", false, std::nullopt},
        {".", false, std::nullopt},
        {"", false, std::nullopt},
        {"0x10", false, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(IsNumericText(QString::fromLatin1(row.text)), row.numeric);
        EXPECT_EQ(ToInteger16(QString::fromLatin1(row.text)), row.integer);
    }
    // ToByte rounds the same way into 0-255: 255.4 gives 255, while 255.5 rounds to 256 and yields
    // nullopt.
    EXPECT_EQ(ToByte(QStringLiteral("255.4")), quint8{255});
    EXPECT_EQ(ToByte(QStringLiteral("255.5")), std::nullopt);
}

// ---- The dialog's steps over a parameter record -------------------------------------------------

constexpr qint32 kPartnerMacOffset = 380;

class DeviceFlagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flash images are cleared so PartnerBytes sees only what the current test wrote.
        ClearVLImages();
        applyEnabled = 0;
        tabs.clear();
        focused.clear();
        // A new record for each SetUp; the getter below reads the member on every call, so
        // resetting the member leaves DeviceFlags with no record.
        record = std::make_shared<clsParameter_1>();
        DeviceFlags::Hooks hooks;
        // Each hook only records the call, so tests can count apply enables and check which tab
        // and threshold box a failed validation chose.
        hooks.enableApply = [this] { ++applyEnabled; };
        hooks.selectTab = [this](int tab) { tabs.push_back(tab); };
        hooks.focusThresholdBox = [this](int box) { focused.push_back(box); };
        flags = std::make_unique<DeviceFlags>([this] { return record; }, hooks);
    }

    // A dialog opened on a device with these settings.
    void Open(qint32 power, const QString& partner, qint32 buildLevel = 8)
    {
        // The settings go in before showing, since ShowDeviceFlags reads the power word to tick
        // the boxes and LoadBarGraphThresholds reads the partner string.
        record->set_lngPower_Management(power);
        record->set_strPartner_Mac_Address(partner);
        flags->ShowDeviceFlags(buildLevel);
        flags->LoadBarGraphThresholds();
        // Zeroed after loading so the count covers only the steps a test takes after Open.
        applyEnabled = 0;
    }

    // Read as unsigned to compare with hex literals that set bit 31.
    quint32 Power() const { return static_cast<quint32>(record->lngPower_Management()); }
    QStringList Texts() const
    {
        // Texts of threshold boxes 0, 1 and 2 in that order.
        return {flags->ThresholdText(0), flags->ThresholdText(1), flags->ThresholdText(2)};
    }
    QByteArray PartnerBytes() const
    {
        QByteArray bytes;
        // Reads the six partner bytes from the parameter image; each offset from 380 is split into
        // a page index and a position inside that page with kImagePageSize.
        for (qint32 k = 0; k < 6; ++k) {
            const qint32 at = kPartnerMacOffset + k;
            bytes.append(static_cast<char>(*ImageByte(Which_Par1, at / kImagePageSize, at % kImagePageSize)));
        }
        return bytes;
    }

    std::shared_ptr<clsParameter_1> record;
    std::unique_ptr<DeviceFlags> flags;
    // Number of enableApply hook calls since the last reset.
    int applyEnabled = 0;
    // Tabs passed to selectTab, in call order.
    std::vector<int> tabs;
    // Threshold boxes passed to focusThresholdBox, in call order.
    std::vector<int> focused;
};

TEST_F(DeviceFlagsTest, LoadingTicksBoxesAndReadsThresholds)
{
    struct Row {
        const char* name;
        qint32 power;
        const char* partner;
        bool barGraph;
        QStringList texts;
        const char* fallback;
    };
    // The bar-graph box ticks only when bits 4-7 hold exactly 9. Only then are the device's
    // thresholds loaded, and only when the partner string ends in the three trailing pairs;
    // otherwise texts and fallback are the defaults. A zero threshold on the device still loads as
    // "0".
    const Row rows[] = {
        {"mode on, device thresholds", 0x90, "02:05:0A:55:AA:A5", true, {"2", "5", "10"}, "02:05:0A:55:AA:A5"},
        {"mode on, no marker", 0x90, "02:05:0A:00:00:00", true, {"8", "12", "20"}, "08:0C:14:55:AA:A5"},
        {"mode on, zero threshold loads as 0", 0x90, "00:05:0A:55:AA:A5", true, {"0", "5", "10"}, "00:05:0A:55:AA:A5"},
        {"mode off, device thresholds ignored", 0x00, "02:05:0A:55:AA:A5", false, {"8", "12", "20"}, "08:0C:14:55:AA:A5"},
        {"other nibble value reads off", 0xF0, "02:05:0A:55:AA:A5", false, {"8", "12", "20"}, "08:0C:14:55:AA:A5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rerunning SetUp gives each row a new record, a new DeviceFlags and cleared logs.
        SetUp();
        Open(row.power, QString::fromLatin1(row.partner));
        EXPECT_EQ(flags->Ticked(DeviceFlags::chkBarGraphMode), row.barGraph);
        EXPECT_EQ(flags->ThresholdBoxesEnabled(), row.barGraph);
        EXPECT_EQ(Texts(), row.texts);
        EXPECT_EQ(flags->mstrFallbackThresholds(), QString::fromLatin1(row.fallback));
        EXPECT_EQ(Power(), static_cast<quint32>(row.power)) << "loading leaves the value unchanged";
    }
}

TEST_F(DeviceFlagsTest, ShowDeviceFlagsDisablesBelowLevel8ButShowsTheDevice)
{
    const qint32 all = static_cast<qint32>(0xABC31596u);  // every flag on, other bits set
    // Levels 7 and 8 must show the same ticks; only whether the boxes are enabled depends on the
    // level.
    for (const qint32 level : {7, 8}) {
        SCOPED_TRACE(level);
        SetUp();
        Open(all, BarGraphThresholdString::kDefault, level);
        for (const Box box : {DeviceFlags::chkBarGraphMode, DeviceFlags::chkFilterDHCP_SVR_BCAST,
                              DeviceFlags::chkFilter_ZN_Broadcast, DeviceFlags::chkAuto_LT_Reporting}) {
            EXPECT_TRUE(flags->Ticked(box)) << box;
            EXPECT_EQ(flags->BoxEnabled(box), level >= 8) << box;
        }
        EXPECT_TRUE(flags->ThresholdBoxesEnabled()) << "a ticked bar-graph box enables the thresholds at any level";
        // Showing must not rewrite the power word, upper bits included.
        EXPECT_EQ(static_cast<quint32>(record->lngPower_Management()), 0xABC31596u);
    }
}

TEST_F(DeviceFlagsTest, FlagClicksWriteTheRecordAtOnce)
{
    struct Row {
        const char* name;
        Box box;
        bool tick;
        quint32 before;
        quint32 after;
    };
    // Each click writes its nibble to the record at once: ticking ORs the flag's value in, as ZN
    // turns 0x6 into 0x1006, and unticking zeroes only that nibble, as link test turns 0x31596
    // into 0x01596.
    const Row rows[] = {
        {"tick ZN sets bit 12", DeviceFlags::chkFilter_ZN_Broadcast, true, 0x6, 0x1006},
        {"tick DHCP", DeviceFlags::chkFilterDHCP_SVR_BCAST, true, 0xFFF00000u, 0xFFF00500u},
        {"tick link test", DeviceFlags::chkAuto_LT_Reporting, true, 0x0, 0x30000},
        {"tick bar graph over F0 stays F0", DeviceFlags::chkBarGraphMode, true, 0xF0, 0xF0},
        {"untick bar graph clears only its nibble", DeviceFlags::chkBarGraphMode, false, 0xFFFFFF96u, 0xFFFFFF06u},
        {"untick DHCP", DeviceFlags::chkFilterDHCP_SVR_BCAST, false, 0x31596, 0x31096},
        {"untick ZN", DeviceFlags::chkFilter_ZN_Broadcast, false, 0x31596, 0x30596},
        {"untick link test", DeviceFlags::chkAuto_LT_Reporting, false, 0x31596, 0x01596},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Open(static_cast<qint32>(row.before), QString());
        flags->SetTicked(row.box, !row.tick);  // the box in the other state first, without checking the record
        // The first click already wrote the record, so the power word is put back and applyEnabled
        // zeroed, leaving only the second click measured.
        record->set_lngPower_Management(static_cast<qint32>(row.before));
        applyEnabled = 0;
        flags->SetTicked(row.box, row.tick);
        EXPECT_EQ(Power(), row.after);
        // Exactly one apply enable for the one real click.
        EXPECT_EQ(applyEnabled, 1);
        if (row.box == DeviceFlags::chkBarGraphMode) {
            // The bar-graph box switches the threshold boxes on and off with it.
            EXPECT_EQ(flags->ThresholdBoxesEnabled(), row.tick);
        }
    }
}

TEST_F(DeviceFlagsTest, ApplyValidatesAndWritesThresholds)
{
    // Each row reloads the dialog, may tick the mode box, types into boxes 0 upward and then
    // applies; written is the partner string the record must hold afterwards.
    struct Row {
        const char* name;
        qint32 power;          // at loading
        const char* partner;   // at loading
        bool tickMode;         // the operator ticks the mode box
        QStringList typed;     // empty: no typing
        const char* message;   // empty: no box
        int focus;             // box the failure puts the focus in
        const char* written;
        quint32 nibble;        // bits 4-7 afterwards
        QStringList textsAfter;
    };
    // "2.5", "10.5" and "15.5" round half to even to 2, 10 and 16 and write "02:0A:10". "10" three
    // times resets the boxes to the defaults, while "08" and "8" are different texts with equal
    // values and fail the X-before-Y check. Each check runs over all three boxes before the next
    // one starts: empty, then numeric, then range.
    const Row rows[] = {
        // While the mode is off and stays off the field is the partner's MAC address, left as read.
        {"mode never ticked leaves the partner MAC as read", 0, "11:22:33:44:55:66", false, {}, "", -1,
         "11:22:33:44:55:66", 0x00, {"8", "12", "20"}},
        {"mode off leaves even threshold text as read", 0, "02:05:0A:55:AA:A5", false, {}, "", -1, "02:05:0A:55:AA:A5",
         0x00, {"8", "12", "20"}},
        {"mode on without marker, no change", 0x90, "01:02:03:04:05:06", false, {}, "", -1, "08:0C:14:55:AA:A5", 0x90,
         {"8", "12", "20"}},
        {"device thresholds reapplied", 0x90, "02:05:0A:55:AA:A5", false, {}, "", -1, "02:05:0A:55:AA:A5", 0x90,
         {"2", "5", "10"}},
        // The unit's own thresholds pass unchecked while the boxes are as loaded.
        {"device thresholds out of order left", 0x90, "0A:08:14:55:AA:A5", false, {}, "", -1, "0A:08:14:55:AA:A5", 0x90,
         {"10", "8", "20"}},
        {"device thresholds out of range left", 0x90, "0A:64:C8:55:AA:A5", false, {}, "", -1, "0A:64:C8:55:AA:A5", 0x90,
         {"10", "100", "200"}},
        {"device thresholds out of order, one typed over", 0x90, "0A:08:14:55:AA:A5", false, {"10", "9", "20"},
         "The value of X must be less than Y", 0, "0A:08:14:55:AA:A5", 0x00, {"10", "9", "20"}},
        {"tick and enter 5 10 15", 0, "", true, {"5", "10", "15"}, "", -1, "05:0A:0F:55:AA:A5", 0x90, {"5", "10", "15"}},
        {"halves round to even", 0, "", true, {"2.5", "10.5", "15.5"}, "", -1, "02:0A:10:55:AA:A5", 0x90,
         {"2.5", "10.5", "15.5"}},
        {"identical texts reinitialise", 0x90, "02:05:0A:55:AA:A5", false, {"10", "10", "10"},
         "Improper values - reinitialized to the system default values.", 0, "02:05:0A:55:AA:A5", 0x00, {"8", "12", "20"}},
        {"equal values, different texts", 0, "", true, {"08", "8", "20"}, "The value of X must be less than Y", 0,
         "08:0C:14:55:AA:A5", 0x00, {"08", "8", "20"}},
        {"Y not below Z", 0, "", true, {"5", "20", "20"}, "The value of Y must be less than Z", 1, "08:0C:14:55:AA:A5",
         0x00, {"5", "20", "20"}},
        {"above range", 0, "", true, {"5", "100", "120"}, "Must be within the range of 1 to 99", 1,
         "08:0C:14:55:AA:A5", 0x00, {"5", "100", "120"}},
        {"rounds to zero", 0, "", true, {"0.4", "10", "20"}, "Must be within the range of 1 to 99", 0,
         "08:0C:14:55:AA:A5", 0x00, {"0.4", "10", "20"}},
        {"too large to convert", 0, "", true, {"5", "10", "1e9"}, "Must be within the range of 1 to 99", 2,
         "08:0C:14:55:AA:A5", 0x00, {"5", "10", "1e9"}},
        {"not numeric", 0, "", true, {"5", "10", "abc"}, "Must be a numeric value.", 2, "08:0C:14:55:AA:A5", 0x00,
         {"5", "10", "abc"}},
        {"empty is checked before numeric", 0, "", true, {"abc", "10", ""}, "Must contain a value.", 2,
         "08:0C:14:55:AA:A5", 0x00, {"abc", "10", ""}},
        {"numeric is checked before range", 0, "", true, {"500", "x", "20"}, "Must be a numeric value.", 1,
         "08:0C:14:55:AA:A5", 0x00, {"500", "x", "20"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        // 0x1006 sets the data-flow and ZN nibbles, so the check below shows that Apply changes at
        // most bits 4-7.
        Open(row.power | 0x1006, QString::fromLatin1(row.partner));
        // The scripted boxes start after Open, so only Apply's message counts, and a message is
        // expected only in rows that name one.
        test::ScriptedMsgBoxes boxes;
        if (*row.message)
            boxes.expect(QString::fromLatin1(row.message));
        if (row.tickMode)
            flags->SetTicked(DeviceFlags::chkBarGraphMode, true);
        for (int k = 0; k < row.typed.size(); ++k)
            flags->SetThresholdText(k, row.typed[k]);

        // On success the thresholds are built into the partner string. On failure the one message
        // is shown, the mode nibble is cleared, the tab is selected, focus goes to the failing
        // box, and the partner string is kept.
        flags->ApplyBarGraphThresholds();

        EXPECT_EQ(record->strPartner_Mac_Address(), QString::fromLatin1(row.written));
        EXPECT_EQ(Power() & 0xF0u, row.nibble);
        EXPECT_EQ(Power() & ~0xF0u, 0x1006u) << "other nibbles untouched";
        EXPECT_EQ(Texts(), row.textsAfter);
        // The mode box stays ticked exactly when bits 4-7 end as 0x90, so a failure unticks it
        // along with clearing the nibble.
        EXPECT_EQ(flags->Ticked(DeviceFlags::chkBarGraphMode), row.nibble == 0x90);
        if (*row.message) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].prompt, QString::fromLatin1(row.message));
            EXPECT_EQ(boxes.shown()[0].style, vbOKOnly);
            EXPECT_EQ(boxes.shown()[0].title, QString::fromLatin1(kDefaultMsgBoxTitle));
            EXPECT_EQ(tabs, std::vector<int>{DeviceFlags::kBarGraphTab});
            EXPECT_EQ(focused, std::vector<int>{row.focus});
            // A failed validation also leaves the threshold boxes disabled.
            EXPECT_FALSE(flags->ThresholdBoxesEnabled());
        } else {
            // An Apply that shows no message selects no tab and moves no focus.
            EXPECT_TRUE(tabs.empty());
            EXPECT_TRUE(focused.empty());
        }
    }
}

// Follows a built threshold string into the parameter image, where its hex text becomes six raw
// bytes at the partner offset.
TEST_F(DeviceFlagsTest, AppliedThresholdsLandInTheParameterImage)
{
    Open(0, QString());
    flags->SetTicked(DeviceFlags::chkBarGraphMode, true);
    flags->SetThresholdText(0, QStringLiteral("5"));
    flags->SetThresholdText(1, QStringLiteral("10"));
    flags->SetThresholdText(2, QStringLiteral("15"));
    // At least one enable comes from the tick and one from each typed box.
    EXPECT_GE(applyEnabled, 4);
    flags->ApplyBarGraphThresholds();
    EXPECT_EQ(PartnerBytes(), QByteArray::fromHex("050A0F55AAA5"));
}

TEST_F(DeviceFlagsTest, ValidationSkippedWhileModeUnticked)
{
    Open(0, QString());
    flags->SetThresholdText(0, QString());  // disabled box, but text set from code
    test::ScriptedMsgBoxes boxes;           // any box fails the test
    // With the mode unticked, validation returns true without reading the texts, so even an empty
    // box shows no message.
    EXPECT_TRUE(flags->ValidateBarGraphValues());
}

TEST_F(DeviceFlagsTest, RestoreClearsOptionFlagsKeepsDataFlowAndUpperBits)
{
    Open(static_cast<qint32>(0xABC31596u), QStringLiteral("02:05:0A:55:AA:A5"));
    flags->SetThresholdText(1, QStringLiteral("7"));
    // ClearDeviceFlags applies ClearOptionFlags to the word: 0xABC31596 keeps its data-flow nibble
    // 6 and its bits 20-31 0xABC, giving 0xABC00006.
    flags->ClearDeviceFlags();
    EXPECT_EQ(Power(), 0xABC00006u);
    for (const Box box : {DeviceFlags::chkBarGraphMode, DeviceFlags::chkFilterDHCP_SVR_BCAST,
                          DeviceFlags::chkFilter_ZN_Broadcast, DeviceFlags::chkAuto_LT_Reporting})
        EXPECT_FALSE(flags->Ticked(box)) << box;
    EXPECT_FALSE(flags->ThresholdBoxesEnabled());
    // The typed "7" is replaced by the defaults, while the fallback still holds the string read at
    // loading.
    EXPECT_EQ(Texts(), (QStringList{"8", "12", "20"}));
    EXPECT_EQ(flags->mstrFallbackThresholds(), QStringLiteral("02:05:0A:55:AA:A5"));
}

TEST_F(DeviceFlagsTest, RestoreClearsNibblesTheBoxesDoNotShow)
{
    Open(static_cast<qint32>(0x000FFFF6u), QString());  // every option nibble holds a foreign value
    flags->ClearDeviceFlags();
    // Nibbles with values that no box shows are cleared too, leaving only the data-flow 6.
    EXPECT_EQ(Power(), 0x6u);
}

TEST_F(DeviceFlagsTest, WithoutARecordNothingIsWrittenAndNothingFails)
{
    record->set_lngPower_Management(0x1234);
    auto saved = record;
    // Resetting the member makes the getter return null, while saved keeps the record alive for
    // the checks.
    record.reset();
    flags->ShowDeviceFlags(8);
    flags->LoadBarGraphThresholds();
    flags->SetTicked(DeviceFlags::chkFilter_ZN_Broadcast, true);
    flags->SetTicked(DeviceFlags::chkBarGraphMode, true);
    EXPECT_TRUE(flags->ThresholdBoxesEnabled()) << "the enable is its own statement";
    flags->ApplyBarGraphThresholds();
    flags->ClearDeviceFlags();
    // No click, apply or restore reached the record: its power word and its initial partner string
    // are unchanged.
    EXPECT_EQ(saved->lngPower_Management(), 0x1234);
    EXPECT_EQ(saved->strPartner_Mac_Address(), QStringLiteral("00:00:00:00:00:00"));
    // The thresholds still load as the defaults without a record.
    EXPECT_EQ(Texts(), (QStringList{"8", "12", "20"}));
}

}  // namespace
}  // namespace vl::app
