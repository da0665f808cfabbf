#include "shell/frmOptions.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"

#include "sim/Device.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/SimDevices.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vl::test {
namespace {

using vl::app::frmOptions;
using vl::app::ProgramOptions;

const QString kDeviceIP = QStringLiteral("10.77.0.31");

// The options dialog over the program's controller: connected to a simulated device, or created
// and never connected (its records exist and read what the images hold).
class OptionsDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vl::link::SetTimings(ShortLinkTimings());
        vl::app::ProgramState() = {};
        vl::app::ProgramConnectionGlobals() = {};
        vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = 8;
    }
    void TearDown() override
    {
        dialog.reset();
        controller.reset();
        sim.reset();
        vl::app::ProgramState() = {};
        vl::app::ProgramConnectionGlobals() = {};
        vl::link::ResetTimings();
        ClearVLImages();
    }

    void Connect(qint32 networkType = 4)
    {
        sim = StartSimDevice(kDeviceIP, 0, [networkType](vl::sim::DeviceConfig& config) {
            config.networkType = networkType;
        });
        ASSERT_FALSE(HasFailure());
        controller = std::make_unique<clsEthernetController>();
        ASSERT_TRUE(controller->Connect(kDeviceIP, QString(), QString()));
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000));
    }
    void CreateUnconnected() { controller = std::make_unique<clsEthernetController>(); }

    frmOptions& Open()
    {
        dialog = std::make_unique<frmOptions>(controller.get(), &mainWindow);
        dialog->show();
        return *dialog;
    }

    clsParameter_1& Record() { return *controller->Parameter_1(); }
    quint32 Power() { return static_cast<quint32>(Record().lngPower_Management()); }
    static ProgramOptions& Options() { return vl::app::ProgramState().options; }
    static QStringList CurrentTexts(const frmOptions& d)
    {
        return {d.txtSerialCurrentSettings->text(), d.txtMACAddressCurrentSetting->text(),
                d.txtEthernetModeCurrentSettings->text(), d.txtPCCardConnectionSpeed->text(), d.txtAntennaSelection->text()};
    }

    QWidget mainWindow;
    ScriptedMsgBoxes boxes;
    std::unique_ptr<vl::sim::Device> sim;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<frmOptions> dialog;
};

TEST_F(OptionsDeviceTest, CurrentSettingBoxesShowTheConnectedDevice)
{
    Connect();
    struct Row {
        const char* name;
        qint32 mtu, duration, baud, whichMAC, ethernet, speed, antenna;
        QStringList texts;  // serial, MAC, Ethernet, speed, antenna
    };
    const Row rows[] = {
        {"serial defaults (no MTU)", 0, 25, 9600, 0, 0, 0, 0,
         {"Use Serial Defaults", "Use Dynamic MAC Address", "Auto Speed - Auto Duplex", "Auto Speed", "External Antenna"}},
        {"serial defaults (no duration)", 100, 0, 9600, 1, 7, 1, 1,
         {"Use Serial Defaults", "Use VL MAC Address", "Auto Speed - Half Duplex", "1 Mbps", "Internal Antenna"}},
        {"custom at 9600", 100, 25, 9600, 2, 2, 2, 1,
         {"MTU Size = 100  Wait Time = 10.4", "Use PC Card MAC Address", "100 Mbps - Full Duplex", "2 Mbps", "Internal Antenna"}},
        {"custom at 115200", 1460, 288, 115200, 1, 6, 0, 0,
         {"MTU Size = 1460  Wait Time = 10", "Use VL MAC Address", "10 Mbps - Half Duplex", "Auto Speed", "External Antenna"}},
        {"no baud rate counts at 9600", 64, 6, 0, 0, 3, 0, 0,
         {"MTU Size = 64  Wait Time = 2.5", "Use Dynamic MAC Address", "100 Mbps - Half Duplex", "Auto Speed", "External Antenna"}},
        {"values outside the lists leave the boxes", 64, 6, 9600, 3, 8, 3, 2,
         {"MTU Size = 64  Wait Time = 2.5", "", "", "", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Record().set_lngSerial_MTU_Size_1(row.mtu);
        Record().set_lngSerial_Duration_Time_1(row.duration);
        Record().set_lngBaud_Rate_1(row.baud);
        Record().set_lngWhich_MAC(row.whichMAC);
        Record().set_lngEthernet_Mode(row.ethernet);
        Record().set_lngPC_Card_Connection_Speed(row.speed);
        Record().set_lngInternal_Antenna(row.antenna);
        EXPECT_EQ(CurrentTexts(Open()), row.texts);
        dialog.reset();
    }
}

// Without a connection the dialog shows nothing of a unit, whatever the records hold: the boxes
// say so, the serial timing counts at 9600, and the flag boxes are empty and take no click; OK
// applies the program's options and writes nothing into the record.
TEST_F(OptionsDeviceTest, WithoutAConnectionNothingOfAUnitIsShownOrWritten)
{
    CreateUnconnected();
    Record().set_lngWhich_MAC(1);
    Record().set_lngBaud_Rate_1(115200);
    Record().set_lngPower_Management(0x31500);
    Record().set_strPartner_Mac_Address(QStringLiteral("02:05:0A:55:AA:A5"));
    Options().glngSerialMode = 1;
    frmOptions& d = Open();

    EXPECT_EQ(CurrentTexts(d), QStringList(5, QStringLiteral("No VL Attached")));
    EXPECT_EQ(d.lblSerialMessage->text(), QStringLiteral("Note: Settings are based on a baudrate of 9600."));
    EXPECT_EQ(d.sldMaxTime->minimum(), 3);
    EXPECT_EQ(d.sldMaxTime->value(), 24);
    EXPECT_EQ(d.lblMaxTime->text(), QStringLiteral("10 ms"));
    for (QCheckBox* box : {d.chkFilter_ZN_Broadcast, d.chkAuto_LT_Reporting, d.chkFilterDHCP_SVR_BCAST, d.chkBarGraphMode}) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }
    d.chkFilterDHCP_SVR_BCAST->click();
    d.cmdOK->click();
    EXPECT_EQ(Options().glngSerial_Time, 24);
    EXPECT_EQ(Options().glngSerial_MTUSize, 5);
    EXPECT_EQ(Power(), 0x31500u);
    EXPECT_EQ(Record().strPartner_Mac_Address(), QStringLiteral("02:05:0A:55:AA:A5"));
}

// The connection the dialog was loaded in ends while it is open: from then on its device part shows
// nothing of the unit, and OK applies the program's options and says that the device part cannot
// be stored.
TEST_F(OptionsDeviceTest, AConnectionThatEndsWhileOpenEmptiesTheDevicePartAndOKSaysSo)
{
    Connect();
    Record().set_lngPower_Management(0x1000);
    frmOptions& d = Open();
    ASSERT_TRUE(d.chkFilter_ZN_Broadcast->isChecked());
    d.chkAuto_LT_Reporting->click();
    EXPECT_EQ(Power(), 0x31000u) << "a flag edit goes into the connection's record at once";
    d.chkUseSoundDuringLinkTest->click();

    controller->Disconnect();
    EXPECT_EQ(CurrentTexts(d), QStringList(5, QStringLiteral("No VL Attached")));
    for (QCheckBox* box : {d.chkFilter_ZN_Broadcast, d.chkAuto_LT_Reporting, d.chkFilterDHCP_SVR_BCAST, d.chkBarGraphMode}) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }
    boxes.expect(QString::fromLatin1(frmOptions::kDeviceConnectionEndedText).left(40));
    d.cmdOK->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Options().glngUseSound, 1);
    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Options"));
}

// The threshold boxes, the dialog's only boxes that take typing, take it in upper case.
TEST_F(OptionsDeviceTest, TypedCharactersReachTheControlsInUpperCase)
{
    Connect();
    frmOptions& d = Open();
    d.chkBarGraphMode->click();
    QLineEdit* box = d.TxtBarGraphValue[0];
    ASSERT_TRUE(box->isEnabled());
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("1e1x"));
    EXPECT_EQ(box->text(), QStringLiteral("1E1X"));
    EXPECT_EQ(d.Flags().ThresholdText(0), QStringLiteral("1E1X"));
}

TEST_F(OptionsDeviceTest, WirelessBridgeOffersNoDynamicMAC)
{
    Connect(6);
    ASSERT_EQ(Record().lngNetwork_Type(), 6);
    struct Row {
        qint32 stored;
        int selected;
        qint32 applied;
    };
    for (const Row row : {Row{0, 1, 1}, Row{2, 2, 2}, Row{-1, 3, -1}}) {
        SCOPED_TRACE(row.stored);
        Options().glngWhichMAC = row.stored;
        frmOptions& d = Open();
        EXPECT_FALSE(d.optMACAddressSelection[0]->isEnabled());
        EXPECT_TRUE(d.optMACAddressSelection[static_cast<std::size_t>(row.selected)]->isChecked());
        d.cmdApply_Click();
        EXPECT_EQ(Options().glngWhichMAC, row.applied);
        dialog.reset();
    }

    Record().set_lngNetwork_Type(4);
    Options().glngWhichMAC = 0;
    frmOptions& d = Open();
    EXPECT_TRUE(d.optMACAddressSelection[0]->isEnabled());
    EXPECT_TRUE(d.optMACAddressSelection[0]->isChecked());
}

TEST_F(OptionsDeviceTest, FlagEditsGoIntoTheRecordAtOnceAndSurviveCancel)
{
    Connect();
    Record().set_lngPower_Management(0x00000006);
    frmOptions& d = Open();
    EXPECT_FALSE(d.chkFilter_ZN_Broadcast->isChecked());
    d.chkFilter_ZN_Broadcast->click();
    d.chkAuto_LT_Reporting->click();
    EXPECT_EQ(Power(), 0x00031006u);
    EXPECT_TRUE(d.cmdApply->isEnabled());
    d.cmdCancel->click();
    EXPECT_EQ(Power(), 0x00031006u);
    EXPECT_EQ(Options(), ProgramOptions{});
    dialog.reset();

    // The next opening shows them; below build level 8 the boxes show them but cannot be changed.
    vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = 7;
    frmOptions& again = Open();
    EXPECT_TRUE(again.chkFilter_ZN_Broadcast->isChecked());
    EXPECT_TRUE(again.chkAuto_LT_Reporting->isChecked());
    EXPECT_FALSE(again.chkFilterDHCP_SVR_BCAST->isChecked());
    for (QCheckBox* box : {again.chkFilter_ZN_Broadcast, again.chkAuto_LT_Reporting, again.chkFilterDHCP_SVR_BCAST,
                           again.chkBarGraphMode})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_FALSE(again.cmdApply->isEnabled()) << "loading the flags is no edit";
}

TEST_F(OptionsDeviceTest, RestoreOptionsToDefaultsClearsTheFlagsAndCancelKeepsItAll)
{
    Connect();
    Record().set_lngPower_Management(static_cast<qint32>(0xABC31596u));
    Record().set_strPartner_Mac_Address(QStringLiteral("02:05:0A:55:AA:A5"));
    Options().glngUseSound = 1;
    frmOptions& d = Open();
    ASSERT_TRUE(d.chkBarGraphMode->isChecked());
    d.cmdRestoreOptionsToDefaults->click();

    EXPECT_EQ(Power(), 0xABC00006u) << "bits 4-19 cleared, the data-flow nibble and bits 20-31 kept";
    for (QCheckBox* box : {d.chkFilter_ZN_Broadcast, d.chkAuto_LT_Reporting, d.chkFilterDHCP_SVR_BCAST, d.chkBarGraphMode})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(d.TxtBarGraphValue[0]->text(), QStringLiteral("8"));
    EXPECT_FALSE(d.TxtBarGraphValue[0]->isEnabled());
    EXPECT_EQ(Options().glngUseSound, 0);
    d.cmdCancel->click();
    EXPECT_EQ(Power(), 0xABC00006u);
    EXPECT_EQ(Options().glngUseSound, 0);
    EXPECT_EQ(Record().strPartner_Mac_Address(), QStringLiteral("02:05:0A:55:AA:A5")) << "the thresholds wait for Apply";
}

// The partner MAC field holds thresholds only while the mode is on: Apply writes them then (the
// fallback when the check fails or the operator turns the mode off), and leaves the field as read
// while the mode is off and stays off. A text the field holds already is not written again, so
// the changed flag (clear when the dialog opens) says whether anything reached the record.
TEST_F(OptionsDeviceTest, BarGraphThresholdsAreWrittenAtApply)
{
    Connect();
    struct Row {
        const char* name;
        qint32 power;
        const char* partner;
        int clicks;          // clicks on the mode box before typing
        QStringList typed;   // empty: leave the boxes
        bool ok;             // OK instead of Apply
        const char* message; // expected box, or none
        const char* written;
        bool modeAfter;
        bool changed;
        qint32 level = 8;    // glngFirmwareBuildLevel: below 8 the mode box is greyed
    };
    const Row rows[] = {
        {"device thresholds shown and typed over", 0x90, "02:05:0A:55:AA:A5", 0, {"5", "10", "15"}, false, nullptr,
         "05:0A:0F:55:AA:A5", true, true},
        {"mode ticked here", 0x00, "11:22:33:44:55:66", 1, {"5", "10", "15"}, false, nullptr, "05:0A:0F:55:AA:A5", true, true},
        // Nothing edited: Apply is disabled, OK still applies.
        {"mode off and left off: the partner MAC as read", 0x00, "11:22:33:44:55:66", 0, {}, true, nullptr,
         "11:22:33:44:55:66", false, false},
        {"mode on, the device thresholds left: nothing written", 0x90, "02:05:0A:55:AA:A5", 0, {}, true, nullptr,
         "02:05:0A:55:AA:A5", true, false},
        {"no marker: the default text", 0x90, "02:05:0A:00:00:00", 0, {}, true, nullptr, "08:0C:14:55:AA:A5", true, true},
        {"identical values at OK: message, fallback, mode off", 0x90, "02:05:0A:55:AA:A5", 0, {"10", "10", "10"}, true,
         "Improper values - reinitialized to the system default values.", "02:05:0A:55:AA:A5", false, true},
        {"X not below Y", 0x90, "02:05:0A:55:AA:A5", 0, {"08", "8", "20"}, false, "The value of X must be less than Y",
         "02:05:0A:55:AA:A5", false, true},
        {"mode turned off here: the fallback, the device thresholds", 0x90, "02:05:0A:55:AA:A5", 1, {}, true, nullptr,
         "02:05:0A:55:AA:A5", false, true},
        {"mode turned off here, no marker: the default text", 0x90, "02:05:0A:00:00:00", 1, {}, true, nullptr,
         "08:0C:14:55:AA:A5", false, true},
        {"mode ticked and unticked here: the partner MAC as read", 0x00, "11:22:33:44:55:66", 2, {}, false, nullptr,
         "11:22:33:44:55:66", false, true},
        // The unit's own thresholds, which the check would refuse if typed: as loaded, nothing is
        // checked, nothing falls back and the mode stays on, greyed box or not.
        {"mode on, the device thresholds out of order left", 0x90, "0A:08:14:55:AA:A5", 0, {}, true, nullptr,
         "0A:08:14:55:AA:A5", true, false},
        {"mode on below level 8, the device thresholds out of order left", 0x90, "0A:08:14:55:AA:A5", 0, {}, true, nullptr,
         "0A:08:14:55:AA:A5", true, false, 7},
        {"mode on below level 8, thresholds typed out of order", 0x90, "0A:08:14:55:AA:A5", 0, {"10", "9", "20"}, true,
         "The value of X must be less than Y", "0A:08:14:55:AA:A5", false, true, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = row.level;
        Record().set_lngPower_Management(row.power);
        Record().set_strPartner_Mac_Address(QString::fromLatin1(row.partner));
        blnParameterChanged = false;
        frmOptions& d = Open();
        if (row.power == 0x90 && QString::fromLatin1(row.partner) == QLatin1String("02:05:0A:55:AA:A5")) {
            EXPECT_EQ(d.TxtBarGraphValue[0]->text(), QStringLiteral("2"));
            EXPECT_EQ(d.TxtBarGraphValue[2]->text(), QStringLiteral("10"));
        }
        EXPECT_EQ(d.chkBarGraphMode->isEnabled(), row.level >= 8);
        for (int k = 0; k < row.clicks; ++k)
            d.chkBarGraphMode->click();
        EXPECT_EQ(d.TxtBarGraphValue[0]->isEnabled(), d.chkBarGraphMode->isChecked());
        for (int k = 0; k < row.typed.size(); ++k) {
            QLineEdit* box = d.TxtBarGraphValue[static_cast<std::size_t>(k)];
            box->selectAll();
            QTest::keyClicks(box, row.typed[k]);
        }
        if (row.message)
            boxes.expect(QString::fromLatin1(row.message), vbOK);
        if (row.ok)
            d.cmdOK->click();
        else
            d.cmdApply->click();

        EXPECT_EQ(Record().strPartner_Mac_Address(), QString::fromLatin1(row.written));
        EXPECT_EQ(d.chkBarGraphMode->isChecked(), row.modeAfter);
        EXPECT_EQ((Power() & 0xF0u) == 0x90u, row.modeAfter);
        EXPECT_EQ(controller->ParameterChanged(), row.changed);
        EXPECT_EQ(d.isVisible(), !row.ok) << "OK closes even when the check fails";
        if (row.message) {
            EXPECT_EQ(d.SSTab1->currentIndex(), 5) << "the check shows the Bar Graph tab";
        }
        dialog.reset();
    }
}

// Applies within one opening: the mode turned off after thresholds were applied puts the fallback
// text (the device's thresholds read at loading) back; the mode left off after that Apply leaves
// the field alone.
TEST_F(OptionsDeviceTest, TheModeTurnedOffAfterAnApplyPutsTheFallbackBackOnce)
{
    Connect();
    Record().set_lngPower_Management(0x90);
    Record().set_strPartner_Mac_Address(QStringLiteral("02:05:0A:55:AA:A5"));
    frmOptions& d = Open();
    for (int k = 0; k < 3; ++k) {
        QLineEdit* box = d.TxtBarGraphValue[static_cast<std::size_t>(k)];
        box->selectAll();
        QTest::keyClicks(box, QStringList{"5", "10", "15"}[k]);
    }
    d.cmdApply->click();
    EXPECT_EQ(Record().strPartner_Mac_Address(), QStringLiteral("05:0A:0F:55:AA:A5"));
    d.chkBarGraphMode->click();
    d.cmdApply->click();
    EXPECT_EQ(Record().strPartner_Mac_Address(), QStringLiteral("02:05:0A:55:AA:A5"));
    Record().set_strPartner_Mac_Address(QStringLiteral("11:22:33:44:55:66"));
    d.cmdApply_Click();
    EXPECT_EQ(Record().strPartner_Mac_Address(), QStringLiteral("11:22:33:44:55:66"));
}

// A threshold the check refuses is shown while its box is up, whichever tab Apply was pressed
// from: the Bar Graph tab current, the refused box focused, its whole text selected.
TEST_F(OptionsDeviceTest, ARefusedThresholdIsShownOnItsTabWhileTheCheckSpeaks)
{
    Connect();
    const struct {
        const char* name;
        QStringList typed;
        int box;
        const char* message;
        int from;  // the tab on show when Apply is pressed
    } rows[] = {
        {"X out of range", {"120", "12", "20"}, 0, "Must be within the range of 1 to 99", 0},
        {"Y not numeric", {"8", "1x", "20"}, 1, "Must be a numeric value.", 3},
        {"Y not below Z", {"8", "30", "20"}, 1, "The value of Y must be less than Z", 4},
        {"Z empty", {"8", "12", ""}, 2, "Must contain a value.", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Record().set_lngPower_Management(0);
        frmOptions& d = Open();
        d.chkBarGraphMode->click();
        for (int k = 0; k < row.typed.size(); ++k) {
            QLineEdit* box = d.TxtBarGraphValue[static_cast<std::size_t>(k)];
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, row.typed[k]);
        }
        d.SSTab1->setCurrentIndex(row.from);
        QLineEdit* refused = d.TxtBarGraphValue[static_cast<std::size_t>(row.box)];
        ASSERT_FALSE(refused->isVisible());
        bool checked = false;
        boxes.expect(QString::fromLatin1(row.message), vbOK, [&] {
            checked = true;
            EXPECT_EQ(d.SSTab1->currentIndex(), 5);
            EXPECT_TRUE(refused->isVisible());
            EXPECT_EQ(d.focusWidget(), refused);
            EXPECT_EQ(refused->selectedText(), refused->text());
            EXPECT_EQ(refused->text().toLower(), row.typed[row.box].toLower());
        });
        d.cmdApply->click();
        EXPECT_TRUE(checked);
        EXPECT_EQ(Record().strPartner_Mac_Address(), QStringLiteral("08:0C:14:55:AA:A5")) << "the fallback text";
        dialog.reset();
    }
}

}  // namespace
}  // namespace vl::test
