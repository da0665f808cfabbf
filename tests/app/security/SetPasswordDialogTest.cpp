// The Security Features window over the program's controller, its records filled the way a
// download leaves them: which controls can be used, the lock-out warnings, the data-flow box,
// Enter and Escape, every refusal of OK, and exactly what OK and Cancel leave in the record.

#include "security/frmSetPassword.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "widgets/EditorControls.h"
#include "widgets/MainWindowBackground.h"

#include "common/MasterLoginPassPhrase.h"
#include "tests/app/security/SecurityFeaturesScript.h"
#include "tests/support/ParameterRecordChanges.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/SimDevices.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace vl::test {
namespace {

using vl::app::frmSetPassword;

// What the connected device's records hold when the window opens.
struct Device {
    // The rows tie the level to the controls: at 2 the read-only frame is unusable, at 2, 3 and 6
    // the data-flow box is greyed, and at 7, 8 and 65535 it can be used, so the default of 8
    // leaves every control usable.
    qint32 level = 8;  // glngFirmwareBuildLevel
    // Read as the protection box's state: 1 checks it, 0 unchecks it, 2 greys it, and both -1 and
    // 7 show it unchecked, per the controls rows.
    qint32 status = 1;
    // An empty stored password leaves that frame's old box unusable (kNoOldPassword), so by
    // default neither old box can take typing.
    QString readWrite{};
    QString readOnly{};
    // A typed old password may also be this value: the MasterPasswordOfSixtyThreeForBoth row opens
    // both frames with it, while an empty master accepts nothing, not even an empty old box.
    QString master = QStringLiteral("Master-Key");
    // Bit 1 unchecks Local Configuration and bit 2 unchecks Wireless Configuration when the window
    // opens, as the lock-out test checks; any other bits are kept only while those boxes stay as
    // loaded.
    qint32 loginControl = 0;
    // The data-flow box shows checked only when the low nibble is 6: 0x00F00096 and 0x6 check it,
    // while 0xE and 0x7F do not.
    qint32 power = 0;
    // In the lock-out rows, 2 warns for the local bit, 1 for the wireless bit, and 0 warns for
    // neither.
    qint32 direction = 0;
};

// The state of one password frame as the operator sees it: usable, and its old box usable.
struct FrameLook {
    // True when the frame's group box is enabled.
    bool usable;
    // True only when the frame is usable, its old box is not read-only and the old box takes focus
    // by Tab and click alike.
    bool oldUsable;
    // Defaulted equality lets EXPECT_EQ compare Look's result directly with the kUnusable,
    // kNoOldPassword and kWithOldPassword rows.
    friend bool operator==(const FrameLook&, const FrameLook&) = default;
};

// Each test gets a fresh fixture: global program state is wiped, a simulated device is started and
// connected, and the dialog is built afresh by Open after Load has shaped the records.
class SetPasswordDialogTest : public ::testing::Test {
protected:
    // Any ASSERT failing here ends SetUp, and gtest then skips the test body, so no test runs
    // without a connected controller.
    void SetUp() override
    {
        // Global state survives between tests in one process, so each test starts from
        // default-built program and connection globals.
        vl::app::ProgramState() = {};
        vl::app::ProgramConnectionGlobals() = {};
        // Called here and in TearDown, so whatever it clears cannot carry over from an earlier
        // test in either direction.
        ClearVLImages();
        // The window edits the records of the connection it opens in: the controller is
        // connected to a simulated device, whose downloaded records Load then adjusts.
        simDevice = StartSimDevice(QStringLiteral("10.77.0.31"));
        // The controller must exist and be connected before Load, because Load writes straight
        // into the records it owns.
        controller = std::make_unique<clsEthernetController>();
        // ASSERT_TRUE stops SetUp at the first failing step, so Connect is never tried after a
        // refused login.
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        ASSERT_TRUE(controller->Connect(QStringLiteral("10.77.0.31"), QString(), QString()));
        // Polls for at most 15000 ms, so the records Load adjusts are the ones the connection
        // filled and not records still on their way.
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000));
        // A plain 16-by-16 pixmap is enough, because the window test compares cache keys, which
        // checks that the dialog shows this very icon and not a look-alike.
        QPixmap icon(16, 16);
        icon.fill(Qt::darkMagenta);
        mainWindow.setWindowIcon(QIcon(icon));
        // The main window is shown before any dialog opens, so the dialog always has a visible
        // parent to be modal over.
        mainWindow.resize(500, 400);
        mainWindow.show();
    }
    // The dialog is released first because it was handed the controller's raw pointer, and then
    // the controller, before the device it talks to.
    void TearDown() override
    {
        dialog.reset();
        controller.reset();
        simDevice.reset();
        vl::app::ProgramConnectionGlobals() = {};
        ClearVLImages();
        // These globals are not reset by SetUp, so they are cleared here to keep a test that sets
        // them from affecting the next one.
        blnUnlocked = false;
        blnParameterChanged = false;
    }

    // The records as the device's download left them; nothing counts as changed yet.
    void Load(const Device& device)
    {
        // Written to the global before Open, because the window reads the level when it is built;
        // changing it later would not change the controls already shown.
        vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = device.level;
        // Every setter below writes the controller's own record, the one the dialog edits, rather
        // than a copy.
        clsParameter_1& par = *controller->Parameter_1();
        par.set_lngPassword_Status(device.status);
        par.set_strPassword(device.readWrite);
        par.set_strPassword_Read_Only(device.readOnly);
        par.set_lngLogin_Dialog_Control(device.loginControl);
        par.set_lngPower_Management(device.power);
        controller->Boot_Block()->set_strMaster_Password(device.master);
        controller->GeneralInformation()->set_lngDirection(device.direction);
        // The setters above may raise the changed flag; clearing it makes the window, and only the
        // window, responsible for any change the test sees afterwards.
        blnParameterChanged = false;
        // The snapshot ChangedFields compares against; a second Load in the same test takes a new
        // one, so later checks count only changes made after it.
        before = Par1RecordBytes();
    }

    // Assigning a new dialog destroys the one before it, which lets a test call Load and Open
    // again, as the protection and loop tests do.
    frmSetPassword& Open()
    {
        dialog = std::make_unique<frmSetPassword>(controller.get(), &mainWindow);
        dialog->show();
        // Makes the dialog the active window so that focus set on its controls takes effect and
        // key clicks sent by QTest land in it rather than in the main window.
        QApplication::setActiveWindow(dialog.get());
        return *dialog;
    }

    // Dereferenced without a check, since SetUp has already asserted a connected controller.
    clsParameter_1& Par() { return *controller->Parameter_1(); }

    // The fields whose bytes differ from the record as loaded, by the record's own table.
    QStringList ChangedFields() const
    {
        // Order follows the record's table, not the order of the writes, so the expected lists in
        // the write rows must keep that order.
        return ChangedParameterFields(before, Par1RecordBytes());
    }

    // Announces the boxes in order; after the act, each must have come exactly as given.
    void Expect(const std::vector<Box>& expected)
    {
        // Each box is queued with its scripted answer, so a Yes/No question gets the answer the
        // row chose and every other box gets vbOK.
        for (const Box& box : expected)
            boxes.expect(box.text, box.answer);
        // Appended rather than replaced: the lock-out test calls Expect twice, and CheckBoxes must
        // then match every box shown since SetUp, including those from the opening.
        expectedBoxes.insert(expectedBoxes.end(), expected.begin(), expected.end());
    }
    // Compares everything shown so far with everything announced so far, so a box shown out of
    // order, or one too many, fails here.
    void CheckBoxes() { ExpectShown(boxes.shown(), expectedBoxes); }

    // A refused OK: the boxes announced, the window open, the record as it was, and the focus on
    // `focus`, a box on show with its whole text selected.
    void ExpectRefused(frmSetPassword& d, QWidget* focus)
    {
        // A refusal may show several boxes before it gives up (Yes on the read/write question,
        // then No on the read-only one), and all of them must match in order.
        CheckBoxes();
        EXPECT_TRUE(d.isVisible());
        // A QDialog's result starts at 0 and only becomes Accepted or Rejected when the dialog is
        // closed by accept or reject, so 0 shows OK closed nothing.
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(ChangedFields(), QStringList());
        // The record's bytes and its changed flag are checked separately, so a write that restores
        // the same bytes but raises the flag still fails.
        EXPECT_FALSE(controller->ParameterChanged());
        // The object name is streamed so that a failure shows which control did hold the focus.
        EXPECT_EQ(d.focusWidget(), focus) << (d.focusWidget() ? d.focusWidget()->objectName().toStdString() : "no focus");
        if (focus) {
            EXPECT_TRUE(focus->isVisible());
        }
        // Only line edits are checked for selection; when the focus is a check box, as in the
        // login-control refusal, only where the focus is gets checked.
        if (const auto* box = qobject_cast<const QLineEdit*>(focus)) {
            EXPECT_EQ(box->selectedText(), box->text());
            // An empty box has no selection, so a refusal that focuses an empty new box passes
            // both this line and the one above.
            EXPECT_EQ(box->hasSelectedText(), !box->text().isEmpty());
        }
    }

    // Dereferences ColorFromValue's result without a check, so every value passed here must be one
    // it maps with the application palette.
    static QColor System(qint64 value) { return *vl::app::ColorFromValue(value, QApplication::palette()); }
    // Reads usability from the frame's enabled state and old box, and along the way checks that
    // every label and box is drawn in the colours that match that state, so a frame that looks
    // wrong fails even when it is enabled correctly.
    static FrameLook Look(const frmSetPassword& d, int index)
    {
        const auto k = static_cast<std::size_t>(index);
        const bool usable = d.frmPassword[k]->isEnabled();
        // Labels are checked in the Disabled group, because that is the colour shown when the
        // frame is disabled; the expected value still depends on whether the frame is usable.
        const QColor labelColour = System(usable ? 0x80000012LL : 0x80000011LL);
        for (const QLabel* label : {d.lblOldPassword[k], d.lblNewPassword[k], d.lblConfirmPassword[k]})
            EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), labelColour) << label->objectName().toStdString();
        // New and Confirm boxes take their background from the frame's state alone, unlike the old
        // box below.
        const QColor boxColour = System(usable ? 0x80000005LL : 0x8000000FLL);
        for (const QLineEdit* box : {d.txtNewPassword[k], d.txtConfirmPassword[k]})
            EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base), boxColour) << box->objectName().toStdString();
        const QLineEdit* old = d.txtOldPassword[k];
        // An old box counts as usable only if all three hold, so one left read-only or out of the
        // Tab order inside a usable frame reads as kNoOldPassword.
        const bool oldUsable = usable && !old->isReadOnly() && old->focusPolicy() == Qt::StrongFocus;
        // The old box's background must match its own usability, which can differ from the
        // frame's, as in the ReadOnlyOnly row.
        EXPECT_EQ(old->palette().color(QPalette::Active, QPalette::Base), System(oldUsable ? 0x80000005LL : 0x8000000FLL));
        return {usable, oldUsable};
    }

    // The dialog's parent and the source of its window icon; it is declared before the dialog
    // member, so it outlives the dialog when the fixture is destroyed.
    QWidget mainWindow;
    // Answers every message box the window shows with the text queued by Expect and records each
    // call, so no modal box blocks a test.
    ScriptedMsgBoxes boxes;
    // Every box announced since SetUp, in order, for CheckBoxes.
    std::vector<Box> expectedBoxes;
    std::unique_ptr<vl::sim::Device> simDevice;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<frmSetPassword> dialog;
    // The record's bytes as of the last Load.
    QByteArray before;
};

// Checks captions, layout, tab order, masking and capacities on the default record, where every
// control is usable.
TEST_F(SetPasswordDialogTest, WindowShowsItsControlsMaskedInTheirOrder)
{
    // The default Device gives protection on with no passwords, at level 8.
    Load({});
    frmSetPassword& d = Open();

    EXPECT_EQ(d.windowTitle(), QStringLiteral("Security Features"));
    EXPECT_EQ(d.objectName(), QStringLiteral("frmSetPassword"));
    // Equal cache keys mean the dialog carries the main window's QIcon itself, not just an icon
    // that looks like it.
    EXPECT_EQ(d.windowIcon().cacheKey(), mainWindow.windowIcon().cacheKey());
    EXPECT_TRUE(d.isModal());
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes fix the window's size, so it cannot be dragged to a new
    // size.
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "the window can be resized";

    const std::vector<std::pair<QAbstractButton*, const char*>> captions{
        {d.chkEnablePassword, "Enable Password Protection"}, {d.chkLocalConfiguration, "Local Configuration"},
        {d.chkWirelessConfiguration, "Wireless Configuration"}, {d.chkFlow, "Disable Data Flow Through"},
        {d.cmdOK, "OK"}, {d.cmdCancel, "Cancel"}};
    for (const auto& [control, caption] : captions)
        EXPECT_EQ(control->text(), QString::fromLatin1(caption));
    EXPECT_EQ(d.frmPassword[RW]->title(), QStringLiteral("Read/Write Password"));
    EXPECT_EQ(d.frmPassword[RO]->title(), QStringLiteral("Read-Only Password"));
    EXPECT_EQ(d.frmLoginDialogControl->title(), QStringLiteral("Login Dialog Control"));
    EXPECT_EQ(d.chkEnablePassword->toolTip(), QStringLiteral("Enables/disables password protection."));
    EXPECT_EQ(d.chkLocalConfiguration->toolTip(),
              QStringLiteral("Enables/disables logging in to the VL through a local (wired) connection."));
    EXPECT_EQ(d.chkWirelessConfiguration->toolTip(),
              QStringLiteral("Enables/disables logging in to the VL through a wireless connection."));
    for (const int index : {RW, RO}) {
        const auto k = static_cast<std::size_t>(index);
        EXPECT_EQ(d.lblOldPassword[k]->text(), QStringLiteral("Old Password:"));
        EXPECT_EQ(d.lblNewPassword[k]->text(), QStringLiteral("New Password:"));
        EXPECT_EQ(d.lblConfirmPassword[k]->text(), QStringLiteral("Confirm Password:"));
        for (const QWidget* child : {static_cast<QWidget*>(d.txtOldPassword[k]), static_cast<QWidget*>(d.txtNewPassword[k]),
                                     static_cast<QWidget*>(d.txtConfirmPassword[k])})
            EXPECT_EQ(child->parentWidget(), d.frmPassword[k]);
        // Rows Old, New, Confirm from top to bottom.
        EXPECT_LT(d.txtOldPassword[k]->y(), d.txtNewPassword[k]->y());
        EXPECT_LT(d.txtNewPassword[k]->y(), d.txtConfirmPassword[k]->y());
    }
    // Top to bottom: protection, read/write frame, read-only frame, login frame, buttons.
    EXPECT_LT(d.chkEnablePassword->y(), d.frmPassword[RW]->y());
    EXPECT_LT(d.frmPassword[RW]->y(), d.frmPassword[RO]->y());
    EXPECT_LT(d.frmPassword[RO]->y(), d.frmLoginDialogControl->y());
    EXPECT_LT(d.frmLoginDialogControl->y(), d.cmdOK->y());
    EXPECT_LT(d.cmdOK->x(), d.cmdCancel->x());
    EXPECT_LT(d.chkLocalConfiguration->y(), d.chkWirelessConfiguration->y());
    EXPECT_LT(d.chkWirelessConfiguration->y(), d.chkFlow->y());
    // With no default or auto-default button, Enter in a password box cannot press OK; a button is
    // pressed by Enter only while it has the focus, as EnterOnAFocusedButtonPressesIt checks.
    for (const QPushButton* button : {d.cmdOK, d.cmdCancel}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }

    // Tab order: the twelve controls in the focus chain, in this order.
    const QList<QWidget*> order{d.chkEnablePassword,     d.txtOldPassword[RW],  d.txtNewPassword[RW],
                                d.txtConfirmPassword[RW], d.txtOldPassword[RO], d.txtNewPassword[RO],
                                d.txtConfirmPassword[RO], d.chkLocalConfiguration, d.chkWirelessConfiguration,
                                d.cmdOK, d.cmdCancel, d.chkFlow};
    // Labels and group boxes may sit in the focus chain too, so only the twelve listed controls
    // are kept, each at its first appearance.
    QList<QWidget*> chain;
    QWidget* w = d.chkEnablePassword;
    do {
        if (order.contains(w) && !chain.contains(w))
            chain << w;
        // The focus chain is circular, so the walk ends when it comes back to the protection box
        // after one full turn.
        w = w->nextInFocusChain();
    } while (w != d.chkEnablePassword);
    EXPECT_EQ(chain, order);

    // Masked with "*", and the field capacities the record and the firmware take.
    struct Limit {
        QLineEdit* box;
        int capacity;
    };
    // The read-only old box takes 63 rather than 31 because the master password, up to 63
    // characters long, opens that frame too.
    const Limit limits[] = {{d.txtOldPassword[RW], 63},     {d.txtNewPassword[RW], 63}, {d.txtConfirmPassword[RW], 63},
                            {d.txtOldPassword[RO], 63},     {d.txtNewPassword[RO], 31}, {d.txtConfirmPassword[RO], 31}};
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.box->objectName().toStdString());
        EXPECT_EQ(limit.box->echoMode(), QLineEdit::Password);
        // FieldCapacity reports the limit OK enforces; the boxes themselves do not cut text, as
        // the lines below show.
        EXPECT_EQ(vl::app::FieldCapacity(limit.box), limit.capacity);
    }
    // Every character typed is kept and shown as one asterisk, one the record cannot hold too:
    // OK refuses it.
    Type(d.txtNewPassword[RW], QStringLiteral("pé\u20ACx"));
    EXPECT_EQ(d.txtNewPassword[RW]->text(), QStringLiteral("pé\u20ACx"));
    EXPECT_EQ(d.txtNewPassword[RW]->displayText(), QStringLiteral("****"));
    // A password beyond its capacity, typed or pasted, stays whole in the box: OK refuses it.
    Type(d.txtNewPassword[RO], LongPassword(40));
    EXPECT_EQ(d.txtNewPassword[RO]->text(), LongPassword(40));
    // 70 characters pasted with Ctrl+V into a box of capacity 63 also stay whole; the focus is set
    // first so the key click reaches the box.
    QApplication::clipboard()->setText(LongPassword(70, 'A'));
    d.txtConfirmPassword[RW]->setFocus();
    QTest::keyClick(d.txtConfirmPassword[RW], Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.txtConfirmPassword[RW]->text(), LongPassword(70, 'A'));
}

// One row per record shape: the device loaded, and what the protection box, both frames and the
// data-flow box must show at opening.
struct ControlsCase {
    const char* name;
    Device device;
    Qt::CheckState protection;
    FrameLook readWrite;
    FrameLook readOnly;
    bool flowEnabled;
    bool flowChecked;
};

class SetPasswordControlsTest : public SetPasswordDialogTest, public ::testing::WithParamInterface<ControlsCase> {};

// Opening alone must write nothing, whatever the record holds, including status and level values
// outside those the controls can show.
TEST_P(SetPasswordControlsTest, OpeningShowsTheRecordAndWritesNothing)
{
    const ControlsCase& row = GetParam();
    Load(row.device);
    frmSetPassword& d = Open();

    EXPECT_EQ(d.chkEnablePassword->checkState(), row.protection);
    EXPECT_EQ(Look(d, RW), row.readWrite);
    EXPECT_EQ(Look(d, RO), row.readOnly);
    EXPECT_EQ(d.chkFlow->isEnabled(), row.flowEnabled);
    EXPECT_EQ(d.chkFlow->isChecked(), row.flowChecked);
    // Old boxes always open empty, even when the record holds a password for that frame.
    for (QLineEdit* box : {d.txtOldPassword[RW], d.txtOldPassword[RO]})
        EXPECT_TRUE(box->text().isEmpty());
    // With the default login control of 0, both login boxes open checked.
    EXPECT_TRUE(d.chkLocalConfiguration->isChecked());
    EXPECT_TRUE(d.chkWirelessConfiguration->isChecked());
    EXPECT_EQ(ChangedFields(), QStringList());
    EXPECT_FALSE(controller->ParameterChanged());
}

// Frame disabled: no box in it takes typing.
constexpr FrameLook kUnusable{false, false};
// Frame usable, but with no stored password there is no old one to type.
constexpr FrameLook kNoOldPassword{true, false};
constexpr FrameLook kWithOldPassword{true, true};

// Worked rows: status 2 shows PartiallyChecked with both frames unusable, level 2 makes the
// read-only frame unusable and greys the data-flow box, and power 0x00F00096 at level 7 shows the
// box checked and usable.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetPasswordControlsTest,
    ::testing::Values(
        ControlsCase{"ProtectedWithBothPasswords", {8, 1, "rw", "ro"}, Qt::Checked, kWithOldPassword, kWithOldPassword, true, false},
        ControlsCase{"ProtectedWithoutPasswords", {8, 1, "", ""}, Qt::Checked, kNoOldPassword, kNoOldPassword, true, false},
        ControlsCase{"ReadOnlyOnly", {8, 1, "", "ro"}, Qt::Checked, kNoOldPassword, kWithOldPassword, true, false},
        ControlsCase{"BelowLevel3NoReadOnlyFrame", {2, 1, "rw", "ro"}, Qt::Checked, kWithOldPassword, kUnusable, false, false},
        ControlsCase{"Level3ReadOnlyFrame", {3, 1, "", "ro"}, Qt::Checked, kNoOldPassword, kWithOldPassword, false, false},
        ControlsCase{"Unprotected", {8, 0, "rw", "ro"}, Qt::Unchecked, kUnusable, kUnusable, true, false},
        ControlsCase{"GreyedStatus", {8, 2, "rw", "ro"}, Qt::PartiallyChecked, kUnusable, kUnusable, true, false},
        ControlsCase{"ErasedStatus", {8, -1, "rw", "ro"}, Qt::Unchecked, kUnusable, kUnusable, true, false},
        ControlsCase{"StatusOutsideItsValues", {8, 7, "rw", "ro"}, Qt::Unchecked, kUnusable, kUnusable, true, false},
        ControlsCase{"Level7DataFlowDisabled", {7, 1, "", "", "m", 0, 0x00F00096}, Qt::Checked, kNoOldPassword, kNoOldPassword, true, true},
        ControlsCase{"Level6ShowsTheFlagGreyed", {6, 1, "", "", "m", 0, 0x6}, Qt::Checked, kNoOldPassword, kNoOldPassword, false, true},
        ControlsCase{"OtherNibbleIsNotTheFlag", {8, 1, "", "", "m", 0, 0xE}, Qt::Checked, kNoOldPassword, kNoOldPassword, true, false},
        ControlsCase{"LevelOutsideTheTable", {65535, 1, "rw", "ro"}, Qt::Checked, kWithOldPassword, kWithOldPassword, true, false}),
    [](const ::testing::TestParamInfo<ControlsCase>& row) { return std::string(row.param.name); });

// Clicking the protection box drives both frames, and only checking it empties the old boxes.
TEST_F(SetPasswordDialogTest, ProtectionBoxDecidesWhatCanBeUsedAndEmptiesTheOldBoxes)
{
    // Status 0 opens unchecked, with stored passwords ready for when the frames become usable.
    Load({.status = 0, .readWrite = QStringLiteral("rw"), .readOnly = QStringLiteral("ro")});
    frmSetPassword& d = Open();
    ASSERT_EQ(Look(d, RW), kUnusable);

    // Both frames become usable with old boxes, since both passwords are stored.
    d.chkEnablePassword->click();
    EXPECT_EQ(Look(d, RW), kWithOldPassword);
    EXPECT_EQ(Look(d, RO), kWithOldPassword);

    TypeOld(d, RW, QStringLiteral("typed"));
    Type(d.txtNewPassword[RW], QStringLiteral("new"));
    // Unchecking disables the frames but leaves every text in place.
    d.chkEnablePassword->click();
    EXPECT_EQ(Look(d, RW), kUnusable);
    EXPECT_EQ(d.txtOldPassword[RW]->text(), QStringLiteral("typed")) << "unchecking keeps the texts";
    EXPECT_EQ(d.txtNewPassword[RW]->text(), QStringLiteral("new"));

    // Checking again empties only the old boxes; the new box keeps "new".
    d.chkEnablePassword->click();
    EXPECT_EQ(d.txtOldPassword[RW]->text(), QString()) << "checking empties the old boxes";
    EXPECT_EQ(d.txtNewPassword[RW]->text(), QStringLiteral("new"));

    // A greyed box from the record becomes checked by a click and cannot be greyed again.
    Load({.status = 2});
    frmSetPassword& greyed = Open();
    // From greyed, a click checks the box; the next two clicks uncheck and check it again, so
    // partially checked cannot come back by clicking.
    greyed.chkEnablePassword->click();
    EXPECT_EQ(greyed.chkEnablePassword->checkState(), Qt::Checked);
    greyed.chkEnablePassword->click();
    greyed.chkEnablePassword->click();
    EXPECT_EQ(greyed.chkEnablePassword->checkState(), Qt::Checked);
    // Clicking the protection box alone writes nothing; the status is only written by OK.
    EXPECT_EQ(ChangedFields(), QStringList());
}

// One row per way the PC talks to the unit and per login bit set, with the warnings expected at
// opening and after the row's act.
struct LockOutCase {
    const char* name;
    qint32 direction;
    qint32 loginControl;  // in the record when the window opens
    // Either 0 or 1: a single lock-out box at most comes when the window opens.
    int warningsAtOpening;
    std::function<void(frmSetPassword&)> act;
    int warningsAfterAct;
};

class SetPasswordLockOutTest : public SetPasswordDialogTest, public ::testing::WithParamInterface<LockOutCase> {};

// Opening with a bit set, or unchecking a box, warns only when that box is the side the PC talks
// through.
TEST_P(SetPasswordLockOutTest, WarnsOnlyForTheSideThePCTalksThrough)
{
    const LockOutCase& row = GetParam();
    Load({.loginControl = row.loginControl, .direction = row.direction});
    // Announced before Open, because the opening warning is shown while the window is being set
    // up.
    Expect(std::vector<Box>(static_cast<std::size_t>(row.warningsAtOpening), LockOut()));
    frmSetPassword& d = Open();
    CheckBoxes();
    // The low two bits decide the boxes: 3 unchecks both, 1 only Local, 2 only Wireless.
    EXPECT_EQ(d.chkLocalConfiguration->isChecked(), !(row.loginControl & 1));
    EXPECT_EQ(d.chkWirelessConfiguration->isChecked(), !(row.loginControl & 2));

    Expect(std::vector<Box>(static_cast<std::size_t>(row.warningsAfterAct), LockOut()));
    // Rows built with {} have no act and test only the opening.
    if (row.act)
        row.act(d);
    CheckBoxes();
    // The lock-out box is only a warning: neither the opening nor the click writes anything to the
    // record.
    EXPECT_EQ(ChangedFields(), QStringList()) << "a warning writes nothing";
}

// Both login bits are 0 in the rows that use these, so each click unchecks its box.
const auto kUncheckLocal = [](frmSetPassword& d) { d.chkLocalConfiguration->click(); };
const auto kUncheckWireless = [](frmSetPassword& d) { d.chkWirelessConfiguration->click(); };

// Worked rows: direction 2 with bit 1 warns once at opening, direction 1 with bit 1 warns not at
// all, and direction 0 with both bits warns neither at opening nor after.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetPasswordLockOutTest,
    ::testing::Values(LockOutCase{"LocalBitOpenedOverTheWire", 2, 1, 1, {}, 0},
                      LockOutCase{"WirelessBitOpenedOverTheAir", 1, 2, 1, {}, 0},
                      LockOutCase{"BothBitsOpenedOverTheWire", 2, 3, 1, {}, 0},
                      LockOutCase{"LocalBitOpenedOverTheAir", 1, 1, 0, {}, 0},
                      LockOutCase{"BothBitsWithoutDirection", 0, 3, 0, {}, 0},
                      LockOutCase{"UncheckingLocalOverTheWire", 2, 0, 0, kUncheckLocal, 1},
                      LockOutCase{"UncheckingWirelessOverTheAir", 1, 0, 0, kUncheckWireless, 1},
                      LockOutCase{"UncheckingTheOtherSide", 2, 0, 0, kUncheckWireless, 0},
                      LockOutCase{"CheckingAgainShowsNothing", 2, 1, 1,
                                  [](frmSetPassword& d) {
                                      // Local was unchecked by the record, so this click re-checks
                                      // it, and re-checking shows no warning.
                                      d.chkLocalConfiguration->click();
                                      EXPECT_TRUE(d.chkLocalConfiguration->isChecked());
                                  },
                                  0}),
    [](const ::testing::TestParamInfo<LockOutCase>& row) { return std::string(row.param.name); });

// The data-flow box writes the record as soon as it is clicked, unlike the other controls, so
// Cancel cannot take it back.
TEST_F(SetPasswordDialogTest, DataFlowBoxWritesItsNibbleAtOnceAndCancelKeepsIt)
{
    // Low nibble 0, so the box opens unchecked.
    Load({.power = 0x00F00090});
    frmSetPassword& d = Open();
    ASSERT_FALSE(d.chkFlow->isChecked());

    // Checking ORs 6 into the low nibble: 0x00F00090 | 6 = 0x00F00096, the other bits kept.
    d.chkFlow->click();
    EXPECT_EQ(Par().lngPower_Management(), 0x00F00096);
    // Unchecking clears the low nibble back to 0.
    d.chkFlow->click();
    EXPECT_EQ(Par().lngPower_Management(), 0x00F00090);
    d.chkFlow->click();
    // After a third click leaves it checked, Cancel closes the window but keeps the 0x00F00096
    // already written.
    d.cmdCancel->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Par().lngPower_Management(), 0x00F00096);
    // Only the power field differs from the loaded record; Cancel wrote nothing else.
    EXPECT_EQ(ChangedFields(), QStringList({QStringLiteral("lngPower_Management")}));

    // Unchecking clears the whole nibble; checking ORs the pattern in.
    Load({.power = 0x7F});
    frmSetPassword& again = Open();
    // Checking ORs 6 into F, which is still F, so the value stays 0x7F.
    again.chkFlow->click();
    EXPECT_EQ(Par().lngPower_Management(), 0x7F);
    // Unchecking clears the whole nibble, 0x7F becoming 0x70.
    again.chkFlow->click();
    EXPECT_EQ(Par().lngPower_Management(), 0x70);
}

// Which control has the focus, which key is pressed, and where the focus must be afterwards.
struct KeyCase {
    const char* name;
    std::function<QWidget*(frmSetPassword&)> from;
    Qt::Key key;
    std::function<QWidget*(frmSetPassword&)> to;
};

class SetPasswordKeysTest : public SetPasswordDialogTest, public ::testing::WithParamInterface<KeyCase> {};

// Both stored passwords make the old boxes usable, so every password box can take the focus.
TEST_P(SetPasswordKeysTest, EnterMovesOnlyFromOldAndNewBoxesAndNoKeyInAControlPressesAButton)
{
    const KeyCase& row = GetParam();
    Load({.readWrite = QStringLiteral("rw"), .readOnly = QStringLiteral("ro")});
    frmSetPassword& d = Open();
    QWidget* from = row.from(d);
    from->setFocus();
    // ASSERT stops here if the control cannot take the focus, as the key would then go elsewhere.
    ASSERT_EQ(d.focusWidget(), from);

    QTest::keyClick(from, row.key);

    // Enter moves from an old box to the new box, and from a new box to the confirm box;
    // everywhere else the focus stays.
    EXPECT_EQ(d.focusWidget(), row.to(d));
    // No key in any of these controls closes the window, Escape included, and none presses OK.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    // Enter on a login check box must not toggle it.
    EXPECT_TRUE(d.chkLocalConfiguration->isChecked());
    EXPECT_EQ(ChangedFields(), QStringList());
}

// Return and Enter are both used, so the two keys are shown to move the focus alike.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetPasswordKeysTest,
    ::testing::Values(
        KeyCase{"OldToNewReadWrite", [](frmSetPassword& d) -> QWidget* { return d.txtOldPassword[RW]; }, Qt::Key_Return,
                [](frmSetPassword& d) -> QWidget* { return d.txtNewPassword[RW]; }},
        KeyCase{"NewToConfirmReadWrite", [](frmSetPassword& d) -> QWidget* { return d.txtNewPassword[RW]; }, Qt::Key_Enter,
                [](frmSetPassword& d) -> QWidget* { return d.txtConfirmPassword[RW]; }},
        KeyCase{"OldToNewReadOnly", [](frmSetPassword& d) -> QWidget* { return d.txtOldPassword[RO]; }, Qt::Key_Enter,
                [](frmSetPassword& d) -> QWidget* { return d.txtNewPassword[RO]; }},
        KeyCase{"NewToConfirmReadOnly", [](frmSetPassword& d) -> QWidget* { return d.txtNewPassword[RO]; }, Qt::Key_Return,
                [](frmSetPassword& d) -> QWidget* { return d.txtConfirmPassword[RO]; }},
        KeyCase{"EnterInConfirmStays", [](frmSetPassword& d) -> QWidget* { return d.txtConfirmPassword[RW]; }, Qt::Key_Return,
                [](frmSetPassword& d) -> QWidget* { return d.txtConfirmPassword[RW]; }},
        KeyCase{"EnterOnACheckBoxChangesNothing", [](frmSetPassword& d) -> QWidget* { return d.chkLocalConfiguration; },
                Qt::Key_Return, [](frmSetPassword& d) -> QWidget* { return d.chkLocalConfiguration; }},
        KeyCase{"EscapeClosesNothing", [](frmSetPassword& d) -> QWidget* { return d.txtOldPassword[RW]; }, Qt::Key_Escape,
                [](frmSetPassword& d) -> QWidget* { return d.txtOldPassword[RW]; }}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

// Neither button is the dialog's default, yet a focused one is pressed by Enter as by a click.
TEST_F(SetPasswordDialogTest, EnterOnAFocusedButtonPressesIt)
{
    // One row per button: which one takes the focus, the key pressed, the result the window must
    // end with, and the fields that must change.
    struct Row {
        const char* name;
        QPushButton* frmSetPassword::*button;
        Qt::Key key;
        int result;
        QStringList changed;
    };
    // OK accepts and writes the login control the click changed; Cancel rejects and writes
    // nothing.
    for (const Row& row : {Row{"OK", &frmSetPassword::cmdOK, Qt::Key_Return, QDialog::Accepted,
                               {QStringLiteral("lngLogin_Dialog_Control")}},
                           Row{"Cancel", &frmSetPassword::cmdCancel, Qt::Key_Enter, QDialog::Rejected, {}}}) {
        SCOPED_TRACE(row.name);
        // 0x13 has bits 1 and 2 set, so both login boxes open unchecked; with direction 0 no
        // lock-out box comes.
        Load({.loginControl = 0x13});
        frmSetPassword& d = Open();
        // Re-checking Local leaves one kind of login enabled, so OK is not refused, and the login
        // control becomes 2.
        d.chkLocalConfiguration->click();
        // Picks the button through the member pointer in the row.
        QPushButton* button = d.*row.button;
        button->setFocus();

        // The key is clicked on the focused button itself, with no dialog default button to press
        // instead.
        QTest::keyClick(button, row.key);

        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), row.result);
        // The OK row changes the login control only; the passwords were left untouched.
        EXPECT_EQ(ChangedFields(), row.changed);
    }
}

// A refused OK: the boxes in order, the focus (null: where it was) with its text selected, the
// window open and the record as it was.
struct RefusalCase {
    // Names the test instance.
    const char* name;
    Device device;
    std::function<void(frmSetPassword&)> act;
    std::vector<Box> boxes;
    // Null leaves the expected focus where the test put it before OK.
    std::function<QLineEdit*(frmSetPassword&)> focus;
};

class SetPasswordRefusalTest : public SetPasswordDialogTest, public ::testing::WithParamInterface<RefusalCase> {};

// Every row ends with OK clicked and refused: boxes as announced, window open, record untouched.
TEST_P(SetPasswordRefusalTest, RefusedOKLeavesTheWindowOpenAndTheRecordAlone)
{
    const RefusalCase& row = GetParam();
    Load(row.device);
    frmSetPassword& d = Open();
    row.act(d);
    // The focus is put on a login box before OK, so a refusal that moves no focus can be told from
    // one that does.
    d.chkWirelessConfiguration->setFocus();
    QWidget* focusBefore = d.focusWidget();

    Expect(row.boxes);
    d.cmdOK->click();

    ExpectRefused(d, row.focus ? row.focus(d) : focusBefore);
}

// Each returns a function choosing that box in a given frame, so a row can name the box that must
// hold the focus after the refusal.
const auto kOld = [](int index) {
    return [index](frmSetPassword& d) { return d.txtOldPassword[static_cast<std::size_t>(index)]; };
};
const auto kNew = [](int index) {
    return [index](frmSetPassword& d) { return d.txtNewPassword[static_cast<std::size_t>(index)]; };
};
const auto kConfirm = [](int index) {
    return [index](frmSetPassword& d) { return d.txtConfirmPassword[static_cast<std::size_t>(index)]; };
};
// 1 + 61 + 1 = 63 characters, exactly the capacity of an old box.
const QString kLongMaster = QStringLiteral("M") + QString(61, QLatin1Char('x')) + QStringLiteral("!");

// Each row sets up the record, types or clicks, and names the box shown and where the focus must
// go.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetPasswordRefusalTest,
    ::testing::Values(
        // Once the operator changed a login box; a unit's own control forbidding both passes.
        RefusalCase{"BothLoginBoxesUnchecked", {.loginControl = 1},
                    [](frmSetPassword& d) {
                        // Local is already unchecked by the record, so unchecking Wireless leaves
                        // neither, and this change, made by the operator, is refused.
                        d.chkWirelessConfiguration->click();
                        TypePair(d, RW, QStringLiteral("fresh"));
                    },
                    {NeedLoginControl()}, {}},
        RefusalCase{"WrongOldReadWrite", {.readWrite = "secret"},
                    [](frmSetPassword& d) {
                        // The stored read/write password is "secret"; a different one is refused
                        // and the focus goes to the old box.
                        TypeOld(d, RW, QStringLiteral("wrong"));
                        TypePair(d, RW, QStringLiteral("fresh"));
                    },
                    {InvalidOld(RW)}, kOld(RW)},
        RefusalCase{"OldReadWriteDiffersInCase", {.readWrite = "secret"},
                    [](frmSetPassword& d) {
                        // The comparison is case-sensitive: "Secret" does not match "secret".
                        TypeOld(d, RW, QStringLiteral("Secret"));
                        TypePair(d, RW, QStringLiteral("fresh"));
                    },
                    {InvalidOld(RW)}, kOld(RW)},
        RefusalCase{"EmptyMasterPasswordAcceptsNothing", {.readWrite = "secret", .master = ""},
                    [](frmSetPassword& d) { TypePair(d, RW, QStringLiteral("fresh")); },
                    {InvalidOld(RW)}, kOld(RW)},
        RefusalCase{"ReadWritePairDiffers", {},
                    [](frmSetPassword& d) {
                        // The pair differs only in case, which is a mismatch, and the focus goes
                        // to the new box.
                        Type(d.txtNewPassword[RW], QStringLiteral("fresh"));
                        Type(d.txtConfirmPassword[RW], QStringLiteral("Fresh"));
                    },
                    {Mismatch()}, kNew(RW)},
        RefusalCase{"BlankReadWriteAnsweredNo", {},
                    [](frmSetPassword& d) { TypePair(d, RO, QStringLiteral("viewer")); },
                    {BlankQuestion(RW, vbNo)}, kNew(RW)},
        RefusalCase{"WrongOldReadOnly", {.readOnly = "viewer"},
                    [](frmSetPassword& d) {
                        // The read/write pair passes first; the read-only old box then fails
                        // against "viewer".
                        TypePair(d, RW, QStringLiteral("fresh"));
                        TypeOld(d, RO, QStringLiteral("viewer2"));
                        TypePair(d, RO, QStringLiteral("look"));
                    },
                    {InvalidOld(RO)}, kOld(RO)},
        RefusalCase{"ReadOnlyPairDiffers", {},
                    [](frmSetPassword& d) {
                        TypePair(d, RW, QStringLiteral("fresh"));
                        // "look" against "lookk" differ in the read-only pair only.
                        Type(d.txtNewPassword[RO], QStringLiteral("look"));
                        Type(d.txtConfirmPassword[RO], QStringLiteral("lookk"));
                    },
                    {Mismatch()}, kNew(RO)},
        RefusalCase{"BlankReadOnlyAnsweredNo", {},
                    [](frmSetPassword& d) { TypePair(d, RW, QStringLiteral("fresh")); },
                    {BlankQuestion(RO, vbNo)}, kNew(RO)},
        // A password longer than its field is refused whole, never stored cut to the field.
        RefusalCase{"ReadWriteOfSixtyFour", {},
                    [](frmSetPassword& d) { TypePair(d, RW, LongPassword(64)); },
                    {TooLong(63)}, kNew(RW)},
        RefusalCase{"ReadOnlyOfThirtyTwo", {},
                    [](frmSetPassword& d) {
                        TypePair(d, RW, QStringLiteral("fresh"));
                        // The read/write pair passes; 32 characters against 31 are refused in the
                        // read-only frame.
                        TypePair(d, RO, LongPassword(32));
                    },
                    {TooLong(31)}, kNew(RO)},
        RefusalCase{"OnlyTheConfirmBoxTooLong", {},
                    [](frmSetPassword& d) {
                        // The new box holds 63, within capacity; only the confirm box's 64 goes
                        // over, so the focus goes to confirm.
                        Type(d.txtNewPassword[RW], LongPassword(63));
                        Type(d.txtConfirmPassword[RW], LongPassword(64));
                    },
                    {TooLong(63)}, kConfirm(RW)},
        RefusalCase{"ThePasteOfSeventyCharacters", {},
                    [](frmSetPassword& d) {
                        // Both boxes get the same 70 characters by paste, so they match and only
                        // the length refuses them.
                        QApplication::clipboard()->setText(LongPassword(70));
                        for (QLineEdit* box : {d.txtNewPassword[RW], d.txtConfirmPassword[RW]}) {
                            box->setFocus();
                            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                        }
                    },
                    {TooLong(63)}, kNew(RW)},
        // The old password is compared whole: the master password and one more character is not it.
        RefusalCase{"OldReadWriteIsTheMasterAndOneMore", {.readWrite = "secret", .master = kLongMaster},
                    [](frmSetPassword& d) {
                        // The master and one more character make 64, and it is refused as an
                        // invalid old password, not as too long.
                        TypeOld(d, RW, kLongMaster + QLatin1Char('x'));
                        TypePair(d, RW, QStringLiteral("fresh"));
                    },
                    {InvalidOld(RW)}, kOld(RW)},
        // The record's text ends at a byte 255: a password holding one would read back cut
        // short, refused at the next login while its first characters open the unit.
        RefusalCase{"TheCharacter255InBothPairs", {},
                    [](frmSetPassword& d) {
                        // Both pairs hold the character; one characters box is shown, and the
                        // focus goes to the read/write new box.
                        TypePair(d, RW, QStringLiteral("ab\u00FFcd"));
                        TypePair(d, RO, QStringLiteral("\u00FFro"));
                    },
                    {Characters()}, kNew(RW)},
        RefusalCase{"BlankBothYesThenNo", {.readWrite = "rw"},
                    [](frmSetPassword& d) { TypeOld(d, RW, QStringLiteral("rw")); },
                    {BlankQuestion(RW, vbYes), BlankQuestion(RO, vbNo)}, kNew(RO)}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

// A character no record stores, entered into one of the six boxes while the other five hold
// passwords OK would accept: the box keeps it, OK refuses that box with the characters text and
// writes nothing, and every box still holds what was entered. Were the character dropped, what
// remained would pass (the stored old password, the other box of the pair) and be written.
struct PasswordBoxRow {
    // Names the box in test names.
    const char* name;
    // Member pointer to one of the three box columns, so a row can pick Old, New or Confirm.
    std::array<QLineEdit*, 2> frmSetPassword::*column;
    // RW or RO, the slot in that column.
    int index;
};

// One row per character and per way of entering it.
struct CharacterRow {
    const char* name;
    QString character;
    qsizetype at;  // where it stands in the password; -1: at its end
    // Each row pastes or types only the refused box; the other five are always typed.
    bool pasted;   // with the clipboard and Ctrl+V, else typed
};

// Combined with each of the six boxes, every character is tried in every box.
class SetPasswordCharactersTest : public SetPasswordDialogTest,
                                  public ::testing::WithParamInterface<std::tuple<PasswordBoxRow, CharacterRow>> {};

// Types `text` into `box`, or pastes it there whole.
void Enter(QLineEdit* box, const QString& text, bool pasted)
{
    // Typed one key press per character, as an operator would.
    if (!pasted) {
        Type(box, text);
        return;
    }
    // The whole text goes through the clipboard, and the box takes the focus first so Ctrl+V
    // reaches it.
    QApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// OK must refuse the one bad box, write nothing, and keep every box's text as entered.
TEST_P(SetPasswordCharactersTest, RefusedAtOKWithTheBoxKeepingWhatWasEntered)
{
    const auto& [target, entry] = GetParam();
    // Both passwords are stored so both old boxes are usable, and the texts below are the right
    // old passwords.
    Load({.readWrite = QStringLiteral("secret"), .readOnly = QStringLiteral("viewer")});
    frmSetPassword& d = Open();
    // Chooses the box that gets the character, through the row's member pointer and index.
    QLineEdit* refused = (d.*target.column)[static_cast<std::size_t>(target.index)];
    // Values OK would accept as they stand: matching pairs, right old passwords, within capacity.
    std::vector<std::pair<QLineEdit*, QString>> entered{
        {d.txtOldPassword[RW], QStringLiteral("secret")}, {d.txtNewPassword[RW], QStringLiteral("fresh")},
        {d.txtConfirmPassword[RW], QStringLiteral("fresh")}, {d.txtOldPassword[RO], QStringLiteral("viewer")},
        {d.txtNewPassword[RO], QStringLiteral("look")}, {d.txtConfirmPassword[RO], QStringLiteral("look")}};
    // The text is changed in place, so the check at the end expects the box to hold the character
    // too.
    for (auto& [box, text] : entered) {
        const bool here = box == refused;
        if (here)
            text.insert(entry.at < 0 ? text.size() : entry.at, entry.character);
        Enter(box, text, here && entry.pasted);
    }

    // Only the characters box is announced, so a second box, or a different one, fails the check.
    Expect({Characters()});
    d.cmdOK->click();

    // The focus must land on the very box that holds the character, with its text selected.
    ExpectRefused(d, refused);
    for (const auto& [box, text] : entered)
        EXPECT_EQ(box->text(), text) << box->objectName().toStdString();
}

// 6 boxes times 4 characters make 24 instances.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetPasswordCharactersTest,
    ::testing::Combine(
        ::testing::Values(PasswordBoxRow{"OldReadWrite", &frmSetPassword::txtOldPassword, RW},
                          PasswordBoxRow{"NewReadWrite", &frmSetPassword::txtNewPassword, RW},
                          PasswordBoxRow{"ConfirmReadWrite", &frmSetPassword::txtConfirmPassword, RW},
                          PasswordBoxRow{"OldReadOnly", &frmSetPassword::txtOldPassword, RO},
                          PasswordBoxRow{"NewReadOnly", &frmSetPassword::txtNewPassword, RO},
                          PasswordBoxRow{"ConfirmReadOnly", &frmSetPassword::txtConfirmPassword, RO}),
        ::testing::Values(CharacterRow{"EuroTyped", QStringLiteral("\u20AC"), 2, false},
                          CharacterRow{"Character255Typed", QStringLiteral("\u00FF"), -1, false},
                          CharacterRow{"TabPasted", QStringLiteral("\t"), 3, true},
                          CharacterRow{"LineEndPasted", QStringLiteral("\r\n"), -1, true})),
    [](const ::testing::TestParamInfo<std::tuple<PasswordBoxRow, CharacterRow>>& row) {
        // Joins the two row names, as in OldReadWriteEuroTyped.
        return std::string(std::get<0>(row.param).name) + std::get<1>(row.param).name;
    });

// An accepted OK: the boxes it asked, then the four values in the record and exactly the fields
// that changed.
struct WriteCase {
    // Names the instance.
    const char* name;
    Device device;
    std::function<void(frmSetPassword&)> act;
    std::vector<Box> boxes;
    // The four values the record must hold after OK.
    QString readWrite;
    QString readOnly;
    qint32 status;
    qint32 loginControl;
    // Field names in the order ChangedFields reports them.
    QStringList changed;
};

class SetPasswordWriteTest : public SetPasswordDialogTest, public ::testing::WithParamInterface<WriteCase> {};

// Each row ends with OK accepted; the record and the boxes are then checked.
TEST_P(SetPasswordWriteTest, OKWritesExactlyThePasswordsLoginControlAndStatus)
{
    const WriteCase& row = GetParam();
    Load(row.device);
    frmSetPassword& d = Open();
    row.act(d);

    Expect(row.boxes);
    d.cmdOK->click();

    CheckBoxes();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Each of the four values is checked even when unchanged, so a stray write to one fails.
    EXPECT_EQ(Par().strPassword(), row.readWrite);
    EXPECT_EQ(Par().strPassword_Read_Only(), row.readOnly);
    EXPECT_EQ(Par().lngPassword_Status(), row.status);
    EXPECT_EQ(Par().lngLogin_Dialog_Control(), row.loginControl);
    EXPECT_EQ(ChangedFields(), row.changed);
    // The typed passwords do not outlive the window.
    for (const auto* column : {&d.txtOldPassword, &d.txtNewPassword, &d.txtConfirmPassword})
        for (const QLineEdit* box : *column)
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
}

// The two password fields, in the order ChangedFields reports them.
const QStringList kBothPasswords{QStringLiteral("strPassword"), QStringLiteral("strPassword_Read_Only")};

// Each row sets up the record, acts, names the boxes asked, and gives the values and fields
// expected after OK.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetPasswordWriteTest,
    ::testing::Values(
        WriteCase{"NewPasswordsWithoutOldOnes", {},
                  [](frmSetPassword& d) {
                      // No passwords are stored, so new pairs need no old ones.
                      TypePair(d, RW, QStringLiteral("alpha"));
                      TypePair(d, RO, QStringLiteral("beta"));
                  },
                  {}, "alpha", "beta", 1, 0, kBothPasswords},
        WriteCase{"EnablingProtection", {.status = 0},
                  [](frmSetPassword& d) {
                      // Turning protection on writes status 1 along with both passwords, and
                      // lngPassword_Status appears among the changed fields.
                      d.chkEnablePassword->click();
                      TypePair(d, RW, QStringLiteral("alpha"));
                      TypePair(d, RO, QStringLiteral("beta"));
                  },
                  {}, "alpha", "beta", 1, 0,
                  {QStringLiteral("strPassword"), QStringLiteral("lngPassword_Status"), QStringLiteral("strPassword_Read_Only")}},
        WriteCase{"OldPasswordsTyped", {.readWrite = "old-rw", .readOnly = "old-ro"},
                  [](frmSetPassword& d) {
                      // Each old box holds its frame's stored password, so both new pairs are
                      // taken.
                      TypeOld(d, RW, QStringLiteral("old-rw"));
                      TypePair(d, RW, QStringLiteral("new-rw"));
                      TypeOld(d, RO, QStringLiteral("old-ro"));
                      TypePair(d, RO, QStringLiteral("new-ro"));
                  },
                  {}, "new-rw", "new-ro", 1, 0, kBothPasswords},
        WriteCase{"MasterPasswordOfSixtyThreeForBoth", {.readWrite = "old-rw", .readOnly = "old-ro", .master = kLongMaster},
                  [](frmSetPassword& d) {
                      // The 63-character master opens both frames, though neither frame's stored
                      // password is the master.
                      TypeOld(d, RW, kLongMaster);
                      TypePair(d, RW, QStringLiteral("new-rw"));
                      TypeOld(d, RO, kLongMaster);
                      TypePair(d, RO, QStringLiteral("new-ro"));
                  },
                  {}, "new-rw", "new-ro", 1, 0, kBothPasswords},
        WriteCase{"ReadOnlyTypingTakesReadWriteThroughItsChecks", {.readWrite = "old-rw"},
                  [](frmSetPassword& d) {
                      // The read/write old box is right but its pair is blank; Yes stores the
                      // blank, so read/write becomes empty.
                      TypeOld(d, RW, QStringLiteral("old-rw"));
                      TypePair(d, RO, QStringLiteral("viewer"));
                  },
                  {BlankQuestion(RW, vbYes)}, "", "viewer", 1, 0, kBothPasswords},
        // Latin-1 beyond ASCII, up to the last character a record holds (0xFE), and spaces.
        WriteCase{"AccentedPasswordsStoredAsTyped", {.readWrite = "Grüße"},
                  [](frmSetPassword& d) {
                      // "Grüße" and the new ones are Latin-1, stored as typed.
                      TypeOld(d, RW, QStringLiteral("Grüße"));
                      TypePair(d, RW, QStringLiteral("pässwörd"));
                      TypePair(d, RO, QStringLiteral(" Ça þ "));
                  },
                  {}, "pässwörd", " Ça þ ", 1, 0, kBothPasswords},
        WriteCase{"PasswordsFillingTheirFields", {},
                  [](frmSetPassword& d) {
                      // 63 and 31 characters fill their fields exactly and are accepted.
                      TypePair(d, RW, LongPassword(63));
                      TypePair(d, RO, LongPassword(31, 'A'));
                  },
                  {}, LongPassword(63), LongPassword(31, 'A'), 1, 0, kBothPasswords},
        WriteCase{"NoTypingKeepsThePasswords", {.status = 0, .readWrite = "keep", .readOnly = ""},
                  [](frmSetPassword& d) { d.chkEnablePassword->click(); },
                  {}, "keep", "", 1, 0, {QStringLiteral("lngPassword_Status")}},
        WriteCase{"UncheckedIgnoresTypingAndEmptiesBoth", {.readWrite = "rw", .readOnly = "ro"},
                  [](frmSetPassword& d) {
                      // Typing counts for nothing once protection is unchecked: both passwords
                      // become empty and the status 0.
                      TypeOld(d, RW, QStringLiteral("rw"));
                      TypePair(d, RW, QStringLiteral("ignored"));
                      d.chkEnablePassword->click();
                  },
                  {}, "", "", 0, 0,
                  {QStringLiteral("strPassword"), QStringLiteral("lngPassword_Status"), QStringLiteral("strPassword_Read_Only")}},
        WriteCase{"GreyedKeepsBothAndWritesTwo", {.status = 2, .readWrite = "rw", .readOnly = "ro"},
                  [](frmSetPassword&) {}, {}, "rw", "ro", 2, 0, {}},
        // OK with nothing changed: what the boxes cannot show, and the passwords kept while
        // protection is off, stay as the record holds them.
        WriteCase{"StatusOutsideItsValuesStaysWithItsPasswords", {.status = 7, .readWrite = "rw", .readOnly = "ro"},
                  [](frmSetPassword&) {}, {}, "rw", "ro", 7, 0, {}},
        WriteCase{"ProtectionOffKeepsItsPasswords", {.status = 0, .readWrite = "rw", .readOnly = "ro"},
                  [](frmSetPassword&) {}, {}, "rw", "ro", 0, 0, {}},
        WriteCase{"LoginControlLeftAsLoadedKeepsItsOtherBits", {.loginControl = 0x11},
                  [](frmSetPassword&) {}, {}, "", "", 1, 0x11, {}},
        WriteCase{"BelowLevel3ReadOnlyUntouched", {.level = 2, .readOnly = "ro"},
                  [](frmSetPassword& d) {
                      // Level 2 makes the read-only frame unusable, so only the read/write
                      // password is written.
                      TypePair(d, RW, QStringLiteral("alpha"));
                      TypePair(d, RO, QStringLiteral("unreachable"));
                  },
                  {}, "alpha", "ro", 1, 0, {QStringLiteral("strPassword")}},
        WriteCase{"BelowLevel3UncheckedStillEmptiesReadOnly", {.level = 2, .readWrite = "rw", .readOnly = "ro"},
                  [](frmSetPassword& d) { d.chkEnablePassword->click(); },
                  {}, "", "", 0, 0,
                  {QStringLiteral("strPassword"), QStringLiteral("lngPassword_Status"), QStringLiteral("strPassword_Read_Only")}},
        // The unit's own control forbidding both kinds of login, refused if the operator made it,
        // stays while the login boxes are as loaded.
        WriteCase{"LoginControlForbiddingBothKeptAsLoaded", {.loginControl = 3}, [](frmSetPassword&) {}, {}, "", "", 1, 3, {}},
        WriteCase{"LoginControlForbiddingBothKeptWhilePasswordsChange", {.loginControl = 3},
                  [](frmSetPassword& d) {
                      // Changing passwords does not touch the login control, so 3 stays.
                      TypePair(d, RW, QStringLiteral("alpha"));
                      TypePair(d, RO, QStringLiteral("beta"));
                  },
                  {}, "alpha", "beta", 1, 3, kBothPasswords},
        WriteCase{"LoginControlReplacedWhole", {.loginControl = 0x13},
                  [](frmSetPassword& d) { d.chkLocalConfiguration->click(); },
                  {}, "", "", 1, 2, {QStringLiteral("lngLogin_Dialog_Control")}}),
    [](const ::testing::TestParamInfo<WriteCase>& row) { return std::string(row.param.name); });

// Cancel and the close box are run in turn, each on a fresh Load and Open.
TEST_F(SetPasswordDialogTest, CancelAndTheCloseBoxWriteNothing)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        // The status is 0 with stored passwords, so clicking the protection box makes both frames
        // usable for the typing below.
        Load({.status = 0, .readWrite = QStringLiteral("rw"), .readOnly = QStringLiteral("ro")});
        frmSetPassword& d = Open();
        d.chkEnablePassword->click();
        TypeOld(d, RW, QStringLiteral("rw"));
        TypePair(d, RW, QStringLiteral("fresh"));
        // One click each on protection, the passwords and the login boxes: none of it may reach
        // the record.
        d.chkWirelessConfiguration->click();
        // close() goes through the dialog's close handling, the same path as the window's close
        // box.
        if (closeBox)
            d.close();
        else
            d.cmdCancel->click();
        EXPECT_FALSE(d.isVisible());
        // Both ways end rejected.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(ChangedFields(), QStringList());
        EXPECT_FALSE(controller->ParameterChanged());
        // The typed password is emptied on Cancel too.
        EXPECT_TRUE(d.txtNewPassword[RW]->text().isEmpty());
    }
}

// No connection to write into: OK says that nothing could be stored and closes the window as
// Cancel.
TEST_F(SetPasswordDialogTest, WithoutAControllerOKSaysSoAndClosesAsCancel)
{
    // Stored passwords are loaded, yet the dialog below gets no controller to read them from.
    Load({.readWrite = QStringLiteral("rw")});
    // Built directly rather than through Open, with a null controller.
    dialog = std::make_unique<frmSetPassword>(nullptr, &mainWindow);
    dialog->show();
    // With no controller the protection box opens unchecked, whatever the record holds.
    EXPECT_EQ(dialog->chkEnablePassword->checkState(), Qt::Unchecked);
    // Queued with only a text, so it is answered with the default vbOK.
    boxes.expect(QStringLiteral("The connection to the VL ended while Security Features was open."));
    dialog->cmdOK->click();
    EXPECT_FALSE(dialog->isVisible());
    // Closes as rejected, the way Cancel does, not accepted.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // The controller's record stays as loaded, because the dialog never had it.
    EXPECT_EQ(ChangedFields(), QStringList());
    ASSERT_EQ(boxes.shown().size(), 1U);
    // The box carries the window's own title.
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Security Features"));
}

}  // namespace
}  // namespace vl::test
