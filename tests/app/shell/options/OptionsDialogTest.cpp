/*
 * Drives frmOptions with no controller, the state of the program before any connection, and checks
 * what it writes into ProgramState().options and into the main window's background. Each test
 * changes the globals, opens the dialog, works its controls, and reads back the globals, the
 * controls and the answers queued in ScriptedMsgBoxes. Table-driven tests call SetUp() again on
 * each row, because one fixture serves every row and the globals must start from their defaults
 * each time. A colour picker installed through SetColorPicker stands in for the colour dialog. The
 * free functions MillisecondsToWaitUnits and WaitTimeText are checked directly against tables of
 * worked values.
 */
#include "shell/frmOptions.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "widgets/MainWindowBackground.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vl::app {
namespace {

using vl::test::ScriptedMsgBoxes;

// The dialog without a controller: the program before its first connection attempt. The record
// reads then give 0 (baud rate 0 counts as 9600).
class OptionsDialogTest : public ::testing::Test {
protected:
    // Clears every global so each test, and each row that calls this again, starts from default
    // ProgramOptions; build level 8 is the level at which the device tests find the flag boxes
    // editable.
    void SetUp() override
    {
        ProgramState() = {};
        ProgramConnectionGlobals() = {};
        ProgramConnectionGlobals().glngFirmwareBuildLevel = 8;
        // The size and icon give the dialog a parent to take its icon from, which the first test
        // compares pixel by pixel.
        mainWindow.resize(kBackgroundSize);
        QPixmap icon(16, 16);
        icon.fill(Qt::darkCyan);
        mainWindow.setWindowIcon(QIcon(icon));
    }
    // Destroys the dialog first, then puts back the picker saved at construction and clears the
    // globals, so none of this test's state reaches the next one.
    void TearDown() override
    {
        dialog.reset();
        SetColorPicker(previousPicker);
        ProgramState() = {};
        ProgramConnectionGlobals() = {};
    }

    // Replaces any dialog still open. The null controller is the unconnected case, so every
    // current-setting box reads "No VL Attached".
    frmOptions& Open()
    {
        dialog = std::make_unique<frmOptions>(nullptr, &mainWindow);
        dialog->show();
        return *dialog;
    }

    static ProgramOptions& Options() { return ProgramState().options; }

    // Returns the index of the first checked button, or -1 when none is checked; null slots are
    // skipped.
    template <std::size_t N>
    static int Selected(const std::array<QRadioButton*, N>& array)
    {
        for (std::size_t k = 0; k < N; ++k)
            if (array[k] && array[k]->isChecked())
                return static_cast<int>(k);
        return -1;
    }
    // Collects the enabled state of each non-null button in array order, so the result can be
    // shorter than N.
    template <std::size_t N>
    static std::vector<bool> Enabled(const std::array<QRadioButton*, N>& array)
    {
        std::vector<bool> enabled;
        for (QRadioButton* button : array)
            if (button)
                enabled.push_back(button->isEnabled());
        return enabled;
    }

    // Parent of the dialog and the window whose background Apply repaints.
    QWidget mainWindow;
    ScriptedMsgBoxes boxes;
    // Runs during member initialisation: an empty picker is installed before any test, and the one
    // it replaced is kept for TearDown.
    ColorPicker previousPicker = SetColorPicker({});
    // Declared last, so it is destroyed before mainWindow even if TearDown did not reset it.
    std::unique_ptr<frmOptions> dialog;
};

TEST_F(OptionsDialogTest, OpensOnTheGlobalsWithApplyDisabledAndNoDeviceShown)
{
    Options().glngShow128bitMessage = 0;
    Options().glngShowDisconnectMessage = 1;
    Options().glngShowIPAddressMessage = 0;
    Options().glngShowAveragedStats = 1;
    Options().glngUseSound = 1;
    Options().glngWhichMAC = 2;
    Options().glngEthernetMode = 5;
    Options().glngPCCardSpeed = 1;
    Options().glngPCCardDistance = 0;
    Options().glngAntenna = 1;
    Options().glngSerialMode = 0;
    Options().glngBackground = 0;
    // The colour value keeps red in its low byte, so 0x00FF8040 means red 0x40, green 0x80 and
    // blue 0xFF, which is what the picture box is expected to show.
    Options().gdblFormColor = 0x00FF8040;
    frmOptions& d = Open();

    EXPECT_EQ(d.windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(d.windowIcon().pixmap(16).toImage(), mainWindow.windowIcon().pixmap(16).toImage());
    EXPECT_FALSE(d.cmdApply->isEnabled());
    EXPECT_EQ(d.SSTab1->currentIndex(), 0);
    const QStringList tabs{"General", "Ethernet", "PC Card", "Serial", "Color", "Bar Graph"};
    ASSERT_EQ(d.SSTab1->count(), tabs.size());
    for (int k = 0; k < tabs.size(); ++k)
        EXPECT_EQ(d.SSTab1->tabText(k), tabs[k]);

    EXPECT_FALSE(d.chkShow128bitMessage->isChecked());
    EXPECT_TRUE(d.chkShowDisconnectMessage->isChecked());
    EXPECT_FALSE(d.chkShowIPAddressWarning->isChecked());
    EXPECT_TRUE(d.chkShowSmoothedLinkTestResults->isChecked());
    EXPECT_TRUE(d.chkUseSoundDuringLinkTest->isChecked());
    EXPECT_EQ(Selected(d.optMACAddressSelection), 2);
    EXPECT_EQ(Selected(d.optEthernetMode), 5);
    EXPECT_EQ(Selected(d.optPCCardSpeedSelection), 1);
    EXPECT_EQ(Selected(d.optDistance), 0);
    EXPECT_EQ(Selected(d.optAntenna), 1);
    EXPECT_EQ(Selected(d.optSerialMode), 0);
    // The working copies must match the globals at load, because Apply writes from these and not
    // from the globals.
    EXPECT_EQ(std::vector<qint32>({d.mlngWhichMAC, d.mlngEthernetMode, d.mlngPCCardSpeed, d.mlngPCCardDistance, d.mlngAntenna, d.mlngSerialMode}),
              std::vector<qint32>({2, 5, 1, 0, 1, 0}));
    EXPECT_FALSE(d.chkUseBackgroundGraphic->isChecked());
    EXPECT_TRUE(d.cmdBackGround->isEnabled());
    EXPECT_EQ(d.PictureColorValue(), 0x00FF8040);
    EXPECT_EQ(d.picBackground->palette().color(QPalette::Window), QColor(0x40, 0x80, 0xFF));
    // The external antenna stays disabled even though no device has been read.
    EXPECT_FALSE(d.optAntenna[0]->isEnabled()) << "the external antenna is never offered";
    EXPECT_TRUE(d.optMACAddressSelection[0]->isEnabled());

    for (QLineEdit* box : {d.txtMACAddressCurrentSetting, d.txtEthernetModeCurrentSettings, d.txtPCCardConnectionSpeed,
                           d.txtAntennaSelection, d.txtSerialCurrentSettings}) {
        EXPECT_EQ(box->text(), QStringLiteral("No VL Attached")) << box->objectName().toStdString();
        EXPECT_TRUE(box->isReadOnly());
    }
    EXPECT_EQ(d.lblSerialMessage->text(), QStringLiteral("Note: Settings are based on a baudrate of 9600."));
}

// A stored value that no button stands for selects the group's last button, keep, and its working
// value becomes -1.
TEST_F(OptionsDialogTest, StoredValuesOutsideTheirGroupSelectKeep)
{
    struct Row {
        const char* name;
        qint32 value;  // every device option
        qint32 distance;
        int ethernetSelected;
        qint32 ethernetWorking;
    };
    const Row rows[] = {
        {"all keep, distance short", -1, 0, 8, -1},
        {"above every range", 9, 0, 8, -1},
        {"far below", -100, 0, 8, -1},
        // Ethernet mode 2 has no button: the selection stays on keep and the value is kept.
        {"Ethernet mode 2", 2, 0, 8, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts the row from cleared globals, since the fixture is shared by all rows.
        SetUp();
        // In the Ethernet mode 2 row only Ethernet gets 2; the other options get -1 so they still
        // land on keep.
        Options().glngWhichMAC = row.value == 2 ? -1 : row.value;
        Options().glngEthernetMode = row.value;
        Options().glngPCCardSpeed = row.value == 2 ? -1 : row.value;
        Options().glngAntenna = row.value == 2 ? -1 : row.value;
        Options().glngSerialMode = row.value == 2 ? -1 : row.value;
        Options().glngPCCardDistance = row.distance;
        frmOptions& d = Open();

        // These are the indexes of each group's keep button: 3, 8, 3, 2 and 2.
        EXPECT_EQ(Selected(d.optMACAddressSelection), 3);
        EXPECT_EQ(Selected(d.optEthernetMode), row.ethernetSelected);
        EXPECT_EQ(Selected(d.optPCCardSpeedSelection), 3);
        EXPECT_EQ(Selected(d.optAntenna), 2);
        EXPECT_EQ(Selected(d.optSerialMode), 2);
        EXPECT_EQ(Selected(d.optDistance), 0);
        EXPECT_EQ(Enabled(d.optPCCardSpeedSelection), std::vector<bool>({true, true, true, true}));
        EXPECT_EQ(d.mlngEthernetMode, row.ethernetWorking);
        for (const qint32 working : {d.mlngWhichMAC, d.mlngPCCardSpeed, d.mlngAntenna, d.mlngSerialMode})
            EXPECT_EQ(working, -1);
        // Serial mode on keep is not custom, so both custom frames stay disabled.
        EXPECT_FALSE(d.fraMaxMTUSize->isEnabled());
        EXPECT_FALSE(d.fraMaxTime->isEnabled());

        // Apply is disabled while nothing is edited, so the handler is called directly. Keep
        // writes -1, but Ethernet mode 2 is carried through its working value unchanged.
        d.cmdApply_Click();
        EXPECT_EQ(Options().glngEthernetMode, row.ethernetWorking);
        EXPECT_EQ(Options().glngWhichMAC, -1);
        EXPECT_EQ(Options().glngSerialMode, -1);
        dialog.reset();
    }
}

// A medium distance disables Automatic, and a long one also disables 2 Mbps. A selection on a
// now-disabled speed moves, medium to 2 Mbps and long to 1 Mbps, while keep stays where it is.
TEST_F(OptionsDialogTest, DistanceLimitsTheSpeedChoices)
{
    struct Row {
        const char* name;
        qint32 speed;  // stored
        int distanceClicked;
        int selectedAfter;
        std::vector<bool> enabled;  // Automatic, 1, 2, keep
        qint32 storedSpeed;
    };
    const Row rows[] = {
        {"medium from automatic moves to 2 Mbps", 0, 1, 2, {false, true, true, true}, 2},
        {"medium keeps 1 Mbps", 1, 1, 1, {false, true, true, true}, 1},
        {"long from 2 Mbps moves to 1 Mbps", 2, 2, 1, {false, true, false, true}, 1},
        {"long from automatic moves to 1 Mbps", 0, 2, 1, {false, true, false, true}, 1},
        {"long keeps keep", -1, 2, 3, {false, true, false, true}, -1},
        {"short allows all", 1, 0, 1, {true, true, true, true}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Options().glngPCCardSpeed = row.speed;
        frmOptions& d = Open();
        // Clicking a distance counts as an edit, which is why Apply is expected to be enabled
        // afterwards.
        d.optDistance[static_cast<std::size_t>(row.distanceClicked)]->click();

        EXPECT_EQ(Selected(d.optDistance), row.distanceClicked) << "the distance stays where it was put";
        EXPECT_EQ(Selected(d.optPCCardSpeedSelection), row.selectedAfter);
        EXPECT_EQ(Enabled(d.optPCCardSpeedSelection), row.enabled);
        EXPECT_TRUE(d.cmdApply->isEnabled());
        d.cmdApply->click();
        EXPECT_EQ(Options().glngPCCardSpeed, row.storedSpeed);
        EXPECT_EQ(Options().glngPCCardDistance, row.distanceClicked);
        // Apply disables itself once it has stored the values.
        EXPECT_FALSE(d.cmdApply->isEnabled());
        dialog.reset();
    }

    // A stored long distance limits the choices as the dialog opens.
    SetUp();
    // At load, the stored long distance moves speed 0 to 1 Mbps without enabling Apply, so loading
    // is not an edit.
    Options().glngPCCardSpeed = 0;
    Options().glngPCCardDistance = 2;
    frmOptions& d = Open();
    EXPECT_EQ(Selected(d.optPCCardSpeedSelection), 1);
    EXPECT_EQ(Enabled(d.optPCCardSpeedSelection), std::vector<bool>({false, true, false, true}));
    EXPECT_FALSE(d.cmdApply->isEnabled());
}

TEST_F(OptionsDialogTest, ApplyAndOKWriteTheControlsIntoTheGlobalsCancelWritesNothing)
{
    const auto edit = [](frmOptions& d) {
        d.chkShow128bitMessage->click();
        d.chkShowDisconnectMessage->click();
        d.chkShowIPAddressWarning->click();
        d.chkShowSmoothedLinkTestResults->click();
        d.chkUseSoundDuringLinkTest->click();
        d.optMACAddressSelection[1]->click();
        d.optEthernetMode[7]->click();
        d.optAntenna[1]->click();
        d.optPCCardSpeedSelection[0]->click();
        d.optSerialMode[1]->click();
        d.sldMaxMTUSize->setValue(512);
        d.sldMaxTime->setValue(30);
        d.chkUseBackgroundGraphic->click();
    };
    // Each checkbox is clicked once from its default, so these expected values are the defaults
    // inverted: the messages are 1 before and 0 after, and the sound is 0 before and 1 after.
    ProgramOptions applied;
    applied.glngShow128bitMessage = 0;
    applied.glngShowDisconnectMessage = 0;
    applied.glngShowIPAddressMessage = 0;
    applied.glngShowAveragedStats = 0;
    applied.glngUseSound = 1;
    applied.glngWhichMAC = 1;
    applied.glngEthernetMode = 7;
    applied.glngAntenna = 1;
    applied.glngPCCardSpeed = 0;
    applied.glngSerialMode = 1;
    applied.glngSerial_MTUSize = 512;
    applied.glngSerial_Time = 30;
    applied.glngBackground = 0;

    for (QString how : {"Apply", "OK", "Cancel"}) {
        SCOPED_TRACE(how.toStdString());
        SetUp();
        // The default options give picture 1, so the switch to 0 that Apply makes can be seen
        // afterwards.
        ApplyMainWindowBackground(mainWindow);  // the default: picture 1
        ASSERT_EQ(WindowBackgroundPicture(mainWindow), 1);
        frmOptions& d = Open();
        edit(d);
        // At baud 0, counted as 9600, one millisecond is 2.4 units, so 30 units read as 30 / 2.4 =
        // 12.5 ms.
        EXPECT_EQ(d.lblMaxMTUSize->text(), QStringLiteral("512 byte(s)"));
        EXPECT_EQ(d.lblMaxTime->text(), QStringLiteral("12.5 ms"));
        EXPECT_TRUE(d.cmdApply->isEnabled());
        if (how == "Apply")
            d.cmdApply->click();
        else if (how == "OK")
            d.cmdOK->click();
        else
            d.cmdCancel->click();
        // After Apply or OK the options must equal the expected set exactly; after Cancel they
        // must still be the untouched defaults.
        EXPECT_EQ(Options() == applied, how != "Cancel");
        EXPECT_EQ(Options() == ProgramOptions{}, how == "Cancel");
        // Only Apply leaves the dialog open.
        EXPECT_EQ(d.isVisible(), how == "Apply");
        // Apply repaints the main window at once; its picture was switched off above.
        EXPECT_EQ(WindowBackgroundPicture(mainWindow), how == "Cancel" ? 1 : 0);
        dialog.reset();
    }
}

TEST_F(OptionsDialogTest, SerialCustomSettingsAndWaitTimeUnits)
{
    // Custom with nothing stored, at 9600 baud: 5 bytes and 24 units (10 ms); 1 ms is 3 units.
    Options().glngSerialMode = 1;
    {
        frmOptions& d = Open();
        // With nothing stored, custom mode at 9600 baud loads 5 bytes and 24 units, which is 10
        // ms; the slider's minimum of 3 units is 1 ms rounded up.
        EXPECT_TRUE(d.fraMaxMTUSize->isEnabled());
        EXPECT_TRUE(d.fraMaxTime->isEnabled());
        EXPECT_EQ(d.sldMaxMTUSize->value(), 5);
        EXPECT_EQ(d.lblMaxMTUSize->text(), QStringLiteral("5 byte(s)"));
        EXPECT_EQ(d.sldMaxTime->minimum(), 3);
        EXPECT_EQ(d.sldMaxTime->maximum(), 255);
        EXPECT_EQ(d.sldMaxTime->value(), 24);
        EXPECT_EQ(d.lblMaxTime->text(), QStringLiteral("10 ms"));
        EXPECT_FALSE(d.cmdApply->isEnabled());

        // Leaving custom disables the frames and leaves the sliders; Apply then stores 0 for both.
        for (const int mode : {0, 2}) {
            // The slider keeps 700 after leaving custom, but Apply stores 0 for both sizes because
            // the mode is no longer custom; keep stores -1.
            d.sldMaxMTUSize->setValue(700);
            d.optSerialMode[static_cast<std::size_t>(mode)]->click();
            EXPECT_FALSE(d.fraMaxMTUSize->isEnabled());
            EXPECT_EQ(d.sldMaxMTUSize->value(), 700);
            d.cmdApply->click();
            EXPECT_EQ(Options().glngSerialMode, mode == 2 ? -1 : 0);
            EXPECT_EQ(Options().glngSerial_MTUSize, 0);
            EXPECT_EQ(Options().glngSerial_Time, 0);
        }
        dialog.reset();
    }

    // Stored custom values come back; choosing custom again reloads them from the globals.
    Options() = {};
    // Only the options are cleared here; the build level set in SetUp stays.
    Options().glngSerialMode = 1;
    Options().glngSerial_MTUSize = 1400;
    Options().glngSerial_Time = 200;
    frmOptions& d = Open();
    EXPECT_EQ(d.sldMaxMTUSize->value(), 1400);
    EXPECT_EQ(d.sldMaxTime->value(), 200);
    EXPECT_EQ(d.lblMaxTime->text(), QStringLiteral("83.3 ms"));
    d.optSerialMode[0]->click();
    d.sldMaxTime->setValue(100);
    // Choosing custom again reloads 200 from the globals, throwing away the 100 set while the mode
    // was not custom.
    d.optSerialMode[1]->click();
    EXPECT_EQ(d.sldMaxTime->value(), 200);
}

TEST(WaitTimeUnits, FirstCountReachingTheTimeAtTheBaudRate)
{
    struct Row {
        double ms;
        qint32 baud;
        qint32 units;
    };
    // The rows fit baud / 4000 units per millisecond, rounded up. At 115200 baud, 1 ms is 28.8
    // units, so 29; at 300 baud, 10 ms is 0.75, so 1. A baud of 0 or below counts as 9600, and 0
    // ms gives 0.
    const Row rows[] = {
        {1, 9600, 3},   {10, 9600, 24},   {1, 115200, 29}, {10, 115200, 288},
        {1, 0, 3},      {10, 0, 24},      {10, -9600, 24}, {0, 9600, 0},
        {1, 1200, 1},   {10, 300, 1},     {10, 19200, 48}, {1, 2147483647, 536871},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ms << " ms at " << row.baud);
        EXPECT_EQ(MillisecondsToWaitUnits(row.ms, row.baud), row.units);
    }

    struct Text {
        double ms;
        const char* text;
    };
    // One decimal place is kept and a trailing .0 is dropped, so 10.000000000000002 shows as "10".
    // The ties 0.25 and 0.75 go to the even digit, giving 0.2 and 0.8.
    const Text texts[] = {
        {10.0, "10"}, {10.000000000000002, "10"}, {10.416666, "10.4"}, {12.5, "12.5"}, {0.25, "0.2"},
        {0.75, "0.8"}, {83.33333, "83.3"}, {0.0, "0"},
    };
    for (const Text& row : texts) {
        SCOPED_TRACE(row.ms);
        EXPECT_EQ(WaitTimeText(row.ms), QString::fromLatin1(row.text));
    }
}

TEST_F(OptionsDialogTest, EscClosesAtOnceOrAsksWhileEditsAreNotApplied)
{
    {
        // With no edit, Escape closes at once with Rejected and asks nothing.
        frmOptions& d = Open();
        QTest::keyClick(d.chkShow128bitMessage, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible()) << "no edits: closes without a question";
        EXPECT_EQ(d.result(), QDialog::Rejected);
        dialog.reset();
    }

    frmOptions& d = Open();
    d.chkShowIPAddressWarning->click();
    ASSERT_TRUE(d.cmdApply->isEnabled());
    // Once an edit is made, Escape asks a Yes/No question. No keeps the dialog open and the edit
    // in place; Yes closes as Cancel, so the globals keep their defaults.
    boxes.expect("Exit without saving ?", vbNo);
    QTest::keyClick(d.chkShowIPAddressWarning, Qt::Key_Escape);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].buttons(), vbYesNo);
    EXPECT_EQ(boxes.shown()[0].icon(), vbExclamation);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Vantelo"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.chkShowIPAddressWarning->isChecked()) << "the edit stays";

    boxes.expect("Exit without saving ?", vbYes);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Options().glngShowIPAddressMessage, 1) << "closed as Cancel";
}

TEST_F(OptionsDialogTest, BackgroundColourAndPictureReachTheMainWindowAtApply)
{
    QColor offered(10, 20, 30);
    int picks = 0;
    QColor initialSeen;
    // The stub counts its calls and records the colour it was started from. An invalid offered
    // colour returns nullopt, which is a cancelled pick.
    SetColorPicker([&](QWidget*, const QColor& initial) -> std::optional<QColor> {
        ++picks;
        initialSeen = initial;
        if (!offered.isValid())
            return std::nullopt;
        return offered;
    });
    // Picture 1 ticks the graphic box and disables the colour button, which is why the box is
    // unticked before any pick.
    Options().glngBackground = 1;
    frmOptions& d = Open();
    EXPECT_TRUE(d.chkUseBackgroundGraphic->isChecked());
    EXPECT_FALSE(d.cmdBackGround->isEnabled());

    d.chkUseBackgroundGraphic->click();
    EXPECT_TRUE(d.cmdBackGround->isEnabled());
    // This Apply stores the unticked state, so Apply starts disabled before the picks.
    d.cmdApply->click();

    // A cancelled pick changes nothing.
    offered = QColor();
    // A cancelled pick leaves Apply disabled and the box on its default value.
    d.cmdBackGround->click();
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(d.cmdApply->isEnabled());
    EXPECT_EQ(d.PictureColorValue(), static_cast<qint32>(0x8000000Fu));

    offered = QColor(10, 20, 30);
    d.cmdBackGround->click();
    EXPECT_EQ(initialSeen, QColor(Qt::black)) << "the picker starts from its own colour, not the box's";
    // QColor(10, 20, 30) is stored with red low: 0x0A | 0x14 << 8 | 0x1E << 16 = 0x1E140A.
    EXPECT_EQ(d.PictureColorValue(), 0x1E140A);
    EXPECT_TRUE(d.cmdApply->isEnabled());
    EXPECT_EQ(Options().gdblFormColor, ProgramOptions::kFormColorSystemButtonFace) << "nothing before Apply";
    d.cmdApply->click();
    EXPECT_EQ(Options().glngBackground, 0);
    // The form colour is a double that holds the same integer.
    EXPECT_EQ(Options().gdblFormColor, double(0x1E140A));
    EXPECT_EQ(WindowBackgroundPicture(mainWindow), 0);
    EXPECT_EQ(mainWindow.palette().color(QPalette::Window), QColor(10, 20, 30));

    // Restore Default Colors changes the form only; Apply then shows the picture again.
    d.cmdRestoreDefaultColors->click();
    // Restore Default Colors only resets the form's controls; the globals wait until Apply.
    EXPECT_TRUE(d.chkUseBackgroundGraphic->isChecked());
    EXPECT_FALSE(d.cmdBackGround->isEnabled());
    EXPECT_EQ(d.PictureColorValue(), static_cast<qint32>(0x8000000Fu));
    EXPECT_EQ(Options().glngBackground, 0);
    d.cmdApply->click();
    EXPECT_EQ(Options().glngBackground, 1);
    EXPECT_EQ(Options().gdblFormColor, ProgramOptions::kFormColorSystemButtonFace);
    EXPECT_EQ(WindowBackgroundPicture(mainWindow), 1);
}

TEST_F(OptionsDialogTest, StoredPictureIndexAboveOneBecomesOneAtApply)
{
    // Any stored index above zero ticks the graphic box; Apply writes back 1.
    Options().glngBackground = 3;
    frmOptions& d = Open();
    EXPECT_TRUE(d.chkUseBackgroundGraphic->isChecked());
    d.cmdOK->click();
    EXPECT_EQ(Options().glngBackground, 1);
}

// Restore Options to Defaults writes into the globals at once, and Cancel does not undo it.
TEST_F(OptionsDialogTest, RestoreOptionsToDefaultsWritesAtOnceAndCancelKeepsIt)
{
    Options().glngShow128bitMessage = 0;
    Options().glngShowDisconnectMessage = 0;
    Options().glngShowIPAddressMessage = 0;
    Options().glngShowAveragedStats = 0;
    Options().glngShowExtendedSelectVLWindow = 1;
    Options().glngShowScanRate = 5;
    Options().glngLocalVLsOnly = 1;
    Options().glngSortBy = 2;
    Options().gdblFormColor = 0x123456;
    Options().glngBackground = 0;
    Options().glngPCCardDistance = 2;
    Options().glngUseSound = 1;
    Options().glngWhichMAC = 1;
    Options().glngEthernetMode = 3;
    Options().glngPCCardSpeed = 1;
    Options().glngAntenna = 1;
    Options().glngSerialMode = 1;
    Options().glngSerial_MTUSize = 300;
    Options().glngSerial_Time = 100;
    // Background 0 with colour 0x123456 shows red 0x56, green 0x34 and blue 0x12 on the main
    // window.
    ApplyMainWindowBackground(mainWindow);
    const QColor shown = mainWindow.palette().color(QPalette::Window);
    ASSERT_EQ(shown, QColor(0x56, 0x34, 0x12));
    frmOptions& d = Open();
    d.cmdRestoreOptionsToDefaults->click();

    ProgramOptions expected;
    // Apart from these three values, every option must equal a default-built ProgramOptions.
    expected.glngShowAveragedStats = 0;          // not restored
    expected.glngShowExtendedSelectVLWindow = 1; // never touched here
    expected.glngShowScanRate = 5;
    EXPECT_EQ(Options(), expected);
    EXPECT_TRUE(d.cmdApply->isEnabled());
    // The dialog shows the defaults.
    EXPECT_TRUE(d.chkShow128bitMessage->isChecked());
    EXPECT_TRUE(d.chkUseBackgroundGraphic->isChecked());
    EXPECT_EQ(Selected(d.optEthernetMode), 8);
    EXPECT_EQ(Selected(d.optSerialMode), 2);
    EXPECT_EQ(Selected(d.optDistance), 0);
    EXPECT_EQ(Enabled(d.optPCCardSpeedSelection), std::vector<bool>({true, true, true, true}));
    EXPECT_EQ(d.PictureColorValue(), static_cast<qint32>(0x8000000Fu));

    d.cmdCancel->click();
    EXPECT_EQ(Options(), expected);
    // Restore does not repaint the main window; its picture and colour stay as they were.
    EXPECT_EQ(WindowBackgroundPicture(mainWindow), 0) << "the main window waits for the next Apply";
    EXPECT_EQ(mainWindow.palette().color(QPalette::Window), shown);
}

TEST_F(OptionsDialogTest, NothingIsClippedOnAnyTab)
{
    // Custom serial mode enables the frames, so their contents are measured in their enabled
    // state.
    Options().glngSerialMode = 1;
    frmOptions& d = Open();
    const QString path = qEnvironmentVariable("VL_SCREENSHOT_DIR");
    for (int tab = 0; tab < d.SSTab1->count(); ++tab) {
        // Each tab is made current and events are processed so its layout has settled before any
        // width is read.
        d.SSTab1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        // Screenshots are saved only when the environment variable names a folder.
        if (!path.isEmpty())
            d.grab().save(path + QStringLiteral("/frmOptions-%1.png").arg(tab));
        for (QWidget* control : d.SSTab1->widget(tab)->findChildren<QWidget*>()) {
            SCOPED_TRACE(control->objectName().toStdString());
            // Word-wrapped labels are skipped because they may legitimately be narrower than their
            // one-line size hint.
            if (auto* label = qobject_cast<QLabel*>(control); label && !label->wordWrap()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            }
            if (auto* frame = qobject_cast<QGroupBox*>(control)) {
                EXPECT_GE(frame->width(), frame->minimumSizeHint().width()) << frame->title().toStdString();
            }
        }
    }
    for (QPushButton* button : {d.cmdOK, d.cmdCancel, d.cmdApply})
        EXPECT_GE(button->width(), button->sizeHint().width());
}

}  // namespace
}  // namespace vl::app
