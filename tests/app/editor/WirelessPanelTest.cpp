// The wireless panel over the records of a device connected in this process and profiles in the
// program's collection: the three arrangements in view and edit mode, the key rows, what the
// loader selects, what the apply step writes (and in which order) with its two questions, adding,
// editing, cancelling and deleting profiles with their refusals, edit mode's hold on the link, the
// channel entry, the network list's copy-back and the WEP key dialog's key rows.

#include "editor/WirelessPanel.h"

#include "editor/ProfileStore.h"
#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include "platform/Tone.h"
#include "tests/app/editor/EditorOnSimDevice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/support/ModalOperator.h"
#include "tests/support/TypeText.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

using vl::app::clsWirelessProfile;
using vl::app::FieldMarkedRefused;
using vl::app::gobjCurrentProfile;
using vl::app::ProgramConnectionGlobals;
using vl::app::TextBoxLocked;
using vl::app::WirelessPanel;

using Names = std::vector<QString>;

const QString kDefaultProfile = QStringLiteral("Default IS Profile");
const QString kSelectProfile = QStringLiteral("You must select a valid profile!");
// Texts that boxes.expect matches against what the panel shows. The type-change question comes
// only when the record's network type differs from the chosen profile's and the unit is reached
// over its radio side (direction 1), as the question rows below show.
const QString kTypeChange = QStringLiteral("Reconfiguring the network type while configuring the VL wirelessly");
// Asked when the key in use is 13 characters long and the card reports 64-bit encryption or has
// reported nothing (capability 0); Short's 5-character keys never raise it.
const QString k64Bit = QStringLiteral("One of your encryption keys is configured for a 128-bit card");
// Refusal for fields whose labels turn red: empty names, names one character longer than their
// field, a bridge without a partner, a channel the card lacks.
const QString kFieldsInRed = QStringLiteral("Fields in red require data");
// Refusal when the typed name equals another profile's name in any letter case, or the built-in,
// reserved or wizard name; no label turns red for it.
const QString kUniqueName = QStringLiteral("Profile must have a unique Profile Name");
// Refusal when encryption is checked but no key is chosen in the selector; it comes before the
// empty-field check, under its own title.
const QString kSelectKey = QStringLiteral("You must select a key if you are going to enable encryption!");
// Delete question: Yes deletes, No and Cancel keep the profile.
const QString kDeleteQuestion = QStringLiteral("Are you sure you want to delete this profile?");

// One WEP key slot as WithKeys stores it: a length of 0 leaves the slot empty, 5 shows as 64-bit
// and 13 as 128-bit in the key rows.
struct Key {
    qint32 length;
    QByteArray bytes;
    qint32 type;
};

// Builds a profile with an ACK timer of 324, the largest value still shown as Normal Range, and
// channel 3 unless given; type 4 shows as Infrastructure, 3 as Peer-To-Peer and 6 as Wireless
// Bridge in the panel.
clsWirelessProfile Profile(const QString& name, qint32 type, const QString& network, qint32 channel = 3)
{
    clsWirelessProfile p;
    p.set_strProfile_Name(name);
    p.set_lngNetwork_Type(type);
    p.set_strNetwork_Name(network);
    p.set_lngChannel_ID(channel);
    p.set_lngACKTimer(324);
    return p;
}

// Takes the profile by value and returns it with WEP on, `index` as the zero-based key in use
// (index 1 shows as "Key 2") and all four slots copied; fromLatin1 maps each byte to one
// character, so the 13 raw bytes of kMixedKeys' second key stay 13 characters long.
clsWirelessProfile WithKeys(clsWirelessProfile p, const std::array<Key, 4>& keys, qint32 index)
{
    p.set_lngWEP_Status(1);
    p.set_lngWEP_Index(index);
    for (int k = 0; k < 4; ++k) {
        const Key& key = keys[static_cast<std::size_t>(k)];
        p.set_lngWEP_Length(k, key.length);
        p.set_strWEP_Key(k, QString::fromLatin1(key.bytes));
        p.set_lngWEP_Encryption_Type(k, key.type);
    }
    return p;
}

// A bridge on network Yard, channel 6, with a partner; the ACK timer picks the range, 2500 showing
// as Extended Range and 324 as Normal Range.
clsWirelessProfile Bridge(const QString& name, qint32 ackTimer)
{
    clsWirelessProfile p = Profile(name, 6, QStringLiteral("Yard"), 6);
    p.set_strPartner_Name(QStringLiteral("VL-Far"));
    p.set_lngACKTimer(ackTimer);
    return p;
}

// Mixed slots: a 5-character key, a 13-byte binary key, an empty slot and a 13-character text key.
// Secure uses index 3, so its key in use is 128-bit and applying it on a 64-bit card asks k64Bit.
const std::array<Key, 4> kMixedKeys{{{5, "abcde", 0},
                                     {13, QByteArray::fromHex("0102030405060708090A0B0C0D"), 1},
                                     {0, "", 0},
                                     {13, "ABCDEFGHIJKLM", 0}}};

// Collection order, as the store and the connection handler leave it: the built-in profile first.
std::vector<clsWirelessProfile> StandardProfiles()
{
    // Office, Secure and Short share network Office, so the name list holds it once, while LabNet
    // belongs to Lab alone and leaves the list when Lab is deleted. Short's keys are all 5
    // characters, so it never raises k64Bit.
    return {Profile(QStringLiteral("Office"), 4, QStringLiteral("Office")),
            Profile(QStringLiteral("Lab"), 3, QStringLiteral("LabNet"), 11),
            Bridge(QStringLiteral("Yard Bridge"), 2500),
            WithKeys(Profile(QStringLiteral("Secure"), 4, QStringLiteral("Office")), kMixedKeys, 3),
            WithKeys(Profile(QStringLiteral("Short"), 4, QStringLiteral("Office")),
                     {{{5, "abcde", 0}, {0, "", 0}, {5, "12345", 0}, {0, "", 0}}}, 2)};
}

// Runs a WirelessPanel on the simulated device with a host whose callbacks only record into the
// fields below: view locks, the loss-handling deferral, the reset flag and beeps. Tests read these
// fields to tell edit mode from view mode.
class WirelessPanelTest : public EditorOnSimDevice {
protected:
    void SetUp() override
    {
        EditorOnSimDevice::SetUp();
        // A fatal failure in the base setup leaves no device or records, so the panel is not
        // built.
        if (HasFatalFailure())
            return;
        // The profile mode flags and gobjCurrentProfile are process-wide; an earlier test that
        // ended in edit mode would otherwise start this one in it.
        ResetEditMode();
        // Beeps are captured as (frequency, milliseconds) pairs instead of being sounded.
        vl::SetBeepRecorder([this](int frequency, int ms) { beeps.emplace_back(frequency, ms); });
        vl::app::WirelessPanelHost host;
        // Read on each call, so a controller disconnected later is the one the panel sees.
        host.controller = [this] { return controller.get(); };
        // Indexes outside 0 to 7 count as unlocked rather than reading past the array.
        host.mablnViewLocked = [this](int index) { return index >= 0 && index < 8 && locks[static_cast<std::size_t>(index)]; };
        // Locks every view but the caller's; InEditMode expects the wireless panel to pass 3,
        // leaving locks[3] false while 0 and 7 are set.
        host.LockAllViews = [this](qint32 panelNumber) {
            locks.fill(true);
            locks[static_cast<std::size_t>(panelNumber)] = false;
        };
        host.UnlockAllViews = [this] { locks.fill(false); };
        // Each request is recorded in order; a whole edit must produce exactly true then false.
        host.deferLossHandling = [this](bool deferred) {
            deferDisconnect = deferred;
            deferCalls.push_back(deferred);
        };
        // The panel sets this flag when it opens the network list; it stays false when no list is
        // opened.
        host.mblnResetOnLeave = &resetOnLeave;
        panel = std::make_unique<WirelessPanel>(host);
        // Shown at a fixed size so focus moves, Tab walks and isVisibleTo checks act on a live
        // window.
        panel->resize(470, 380);
        panel->show();
        // Every test starts from the built-in profile followed by the five standard ones.
        UseProfiles(StandardProfiles());
    }

    void TearDown() override
    {
        // The host callbacks point into this fixture, so the panel is destroyed while those fields
        // still exist and before the beep recorder is cleared.
        panel.reset();
        vl::SetBeepRecorder({});
        // Cleared again so later suites also start outside edit mode.
        ResetEditMode();
        EditorOnSimDevice::TearDown();
    }

    // Puts the add and edit flags and the profile being entered back to their idle state.
    static void ResetEditMode()
    {
        vl::app::gblnProfileAddMode = false;
        vl::app::gblnProfileEditMode = false;
        vl::app::gblnProfileEditOpen = false;
        gobjCurrentProfile = clsWirelessProfile();
    }

    // Replaces the program's collection with the built-in profile plus `profiles`; a failed Add
    // fails the test with the profile's name, though as an ASSERT inside a helper it ends only
    // this helper.
    static void UseProfiles(const std::vector<clsWirelessProfile>& profiles)
    {
        vl::app::ProfileCollection& collection = ProgramConnectionGlobals().gcolProfiles;
        collection.clear();
        collection.Add(vl::app::DefaultISProfile());
        for (const clsWirelessProfile& p : profiles)
            ASSERT_TRUE(collection.Add(p)) << p.strProfile_Name().toStdString();
    }

    // Looks a profile up in the collection; null when none has that name, which the delete and
    // refusal tests rely on.
    static const clsWirelessProfile* Stored(const QString& name)
    {
        return ProgramConnectionGlobals().gcolProfiles.Find(name);
    }

    // The panel switch entering the panel over the device's records, `adjust` applied first.
    void Enter(const QString& deviceProfile = QStringLiteral("Office"),
               const std::function<void(clsParameter_1&)>& adjust = {})
    {
        // Loads the simulated device's records with the unit's profile name set; `adjust` runs
        // after the name is set, then the panel's loader runs as a panel switch would run it.
        LoadRecords([&](clsParameter_1& par, clsBoot_Block&) {
            par.set_strProfile_Name(deviceProfile);
            if (adjust)
                adjust(par);
        });
        panel->WC_LoadSettings();
    }

    // The panel entered over a unit whose profile is `deviceProfile`, and that profile then picked
    // by the operator: its stored values are on show, and the apply step writes them.
    void EnterAndChoose(const QString& deviceProfile, const std::function<void(clsParameter_1&)>& adjust = {})
    {
        Enter(deviceProfile, adjust);
        Choose(deviceProfile);
    }

    bool Apply()
    {
        bool ok = false;
        // WC_ApplySettings reports through its out-parameter whether the panel may be left; false
        // comes with nothing written, as while a profile is entered or a stored name does not fit.
        panel->WC_ApplySettings(ok);
        return ok;
    }

    // The operator's choice of a profile in the selector.
    void Choose(const QString& name)
    {
        // The selector is disabled in edit mode, so Choose fails there instead of switching
        // profiles under an open entry.
        QComboBox* list = panel->WC_cboCurrentProfile;
        // Exact, case-sensitive match, so "Lab" never hits "lab".
        const int index = list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << name.toStdString();
        ASSERT_TRUE(list->isEnabled());
        list->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so the signal is sent by hand to reach
        // the panel's choice handler.
        emit list->activated(index);
    }

    // Sets an entry without emitting activated, through the index change alone; fails when the
    // list is hidden or disabled, as in view mode.
    static void Pick(QComboBox* list, const QString& entry)
    {
        ASSERT_TRUE(list->isVisibleTo(list->window()) && list->isEnabled()) << list->objectName().toStdString();
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
    }

    // Refuses locked boxes, clears the box with select-all and Delete, then sends the text key by
    // key so the panel's handling of each typed character runs; the final check fails if any
    // character was dropped, which is why the test of refused characters uses TypeText instead.
    static void Type(QLineEdit* box, const QString& text)
    {
        ASSERT_FALSE(TextBoxLocked(box)) << box->objectName().toStdString() << " is locked";
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        ASSERT_EQ(box->text(), text);
    }

    void TypeNetworkName(const QString& text) { Type(panel->WC_cboNetworkName->lineEdit(), text); }

    // Clicks only what the operator could reach: visible within its window and enabled.
    static void Click(QPushButton* button)
    {
        ASSERT_TRUE(button->isVisibleTo(button->window()) && button->isEnabled()) << button->objectName().toStdString();
        button->click();
    }

    // Every name of a control the operator can type into, see or use, for a compact comparison.
    static Names VisibleOf(const std::vector<QWidget*>& controls)
    {
        // Keeps the order of `controls`, so the expected Names constants list controls in that
        // order; isVisibleTo the window counts a control under a hidden frame as not shown,
        // whether or not the window is on screen.
        Names names;
        for (const QWidget* control : controls)
            if (control->isVisibleTo(control->window()))
                names.push_back(control->objectName());
        return names;
    }

    // The row controls in one fixed order: view mode shows the read-only txt boxes, edit mode the
    // cbo lists in their place, with channel, partner and distance rows added by type.
    Names RowControlsShown() const
    {
        const WirelessPanel& p = *panel;
        return VisibleOf({p.WC_txtNetworkType, p.WC_cboNetworkType, p.WC_txtNetworkName, p.WC_cboNetworkName,
                          p.WC_lblChannelID, p.WC_txtChannelID, p.WC_cboChannelID, p.WC_lblPartnerName,
                          p.WC_txtPartnerName, p.WC_lblDistance, p.WC_txtDistance, p.WC_cboDistance,
                          p.WC_chkEncryptionEnabled});
    }

    // Of the two free-text boxes, those visible and not locked: none in view mode, the profile
    // name in edit mode and, for a bridge, the partner name too.
    Names BoxesTakingInput() const
    {
        Names names;
        for (const QLineEdit* box : {panel->WC_txtProfileName, panel->WC_txtPartnerName})
            if (box->isVisibleTo(panel.get()) && !TextBoxLocked(box))
                names.push_back(box->objectName());
        return names;
    }

    // The focus walked with Tab from `first`, `count` stops in all.
    Names TabWalk(QWidget* first, std::size_t count) const
    {
        // Records `count` focus stops starting at `first`, pressing Tab after each, and stops
        // early if no widget in the panel has the focus; the focused text box of an editable list
        // is reported under the list's name.
        first->setFocus(Qt::TabFocusReason);
        Names names;
        for (std::size_t k = 0; k < count; ++k) {
            QWidget* focus = panel->focusWidget();
            if (!focus)
                break;
            // The network-name list takes the focus in its text box.
            auto* list = qobject_cast<QComboBox*>(focus->parentWidget());
            names.push_back(list && list->lineEdit() == focus ? list->objectName() : focus->objectName());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return names;
    }

    // The labels of the four checked fields that the panel marks as refused, in a fixed order.
    Names RedLabels() const
    {
        Names names;
        for (const QLabel* label : {panel->WC_lblProfileName, panel->WC_lblNetworkName, panel->WC_lblChannelID,
                                    panel->WC_lblPartnerName})
            if (FieldMarkedRefused(label))
                names.push_back(label->objectName());
        return names;
    }

    Names ListEntries(const QComboBox* list) const
    {
        Names entries;
        for (int i = 0; i < list->count(); ++i)
            entries.push_back(list->itemText(i));
        return entries;
    }

    // Edit mode as the operator sees it: the entry-open flag and deferred loss handling set, the
    // selector and Add disabled, OK and Cancel enabled, and every view but the wireless one (index
    // 3) locked, checked through views 0 and 7.
    bool InEditMode() const
    {
        return vl::app::gblnProfileEditOpen && deferDisconnect && !panel->WC_cboCurrentProfile->isEnabled() &&
               !panel->WC_cmdAdd->isEnabled() && panel->WC_cmdOK->isEnabled() && panel->WC_cmdCancel->isEnabled() &&
               !locks[3] && locks[0] && locks[7];
    }

    // View mode: no flags, no deferral, the selector and Add enabled, OK, Cancel and Scan Networks
    // disabled, and view 0 unlocked.
    bool InViewMode() const
    {
        return !vl::app::gblnProfileEditOpen && !vl::app::gblnProfileAddMode && !vl::app::gblnProfileEditMode &&
               !deferDisconnect && panel->WC_cboCurrentProfile->isEnabled() && panel->WC_cmdAdd->isEnabled() &&
               !panel->WC_cmdOK->isEnabled() && !panel->WC_cmdCancel->isEnabled() &&
               !panel->WC_cmdScanNetworks->isEnabled() && !locks[0];
    }

    // The raw network-name field of the record, marker byte included.
    static QByteArray StoredNetworkNameBytes()
    {
        // Takes the 32-byte network-name field at offset 64 of the raw parameter record and cuts
        // it at the first NUL, so a bridge name keeps its leading marker byte and an empty name
        // gives an empty array.
        const QByteArray field = Par1RecordBytes().mid(64, 32);
        return field.left(field.indexOf('\0'));
    }

    std::unique_ptr<WirelessPanel> panel;
    // Lock state of the eight views as the host callbacks leave it; all start unlocked.
    std::array<bool, 8> locks{};
    // Whether loss handling is put off, per the last deferLossHandling call.
    bool deferDisconnect = false;
    bool resetOnLeave = false;
    std::vector<bool> deferCalls;  // what the panel asked of the loss handling, in order
    // Beeps the panel asked for, as (frequency, ms).
    std::vector<std::pair<int, int>> beeps;
};

// The three arrangements.

struct LayoutCase {
    const char* name;
    const char* profile;
    bool edit;
    qint32 deviceType;  // the device's network type when it connected
    // shown: the row controls RowControlsShown must report; typed: the free-text boxes taking
    // input; tabs: the expected focus stops.
    Names shown;
    Names typed;
    Names tabs;
};

class WirelessLayoutTest : public WirelessPanelTest, public ::testing::WithParamInterface<LayoutCase> {};

// Enters on Office, chooses the row's profile and optionally presses Edit, then checks what is
// shown, which boxes take input, whether encryption can be toggled (only in edit mode), the tab
// order and that no beep sounded.
TEST_P(WirelessLayoutTest, ShowsLocksAndOrdersTheControlsOfTheType)
{
    const LayoutCase& c = GetParam();
    // Set before the loader runs; with 6, a unit that connected as a bridge, Scan Networks is
    // hidden in edit mode and drops out of the tab order.
    ProgramConnectionGlobals().glngCurrentNetworkType = c.deviceType;
    Enter();
    Choose(QString::fromLatin1(c.profile));
    if (c.edit)
        Click(panel->WC_cmdEdit);

    EXPECT_EQ(RowControlsShown(), c.shown);
    EXPECT_EQ(BoxesTakingInput(), c.typed);
    EXPECT_EQ(panel->WC_chkEncryptionEnabled->isEnabled(), c.edit);
    EXPECT_EQ(panel->WC_txtProfileName->text(), QString::fromLatin1(c.profile));
    if (c.edit) {
        EXPECT_EQ(panel->WC_cmdScanNetworks->isVisibleTo(panel.get()), c.deviceType != 6);
        // Edit puts the focus in the profile-name box.
        EXPECT_EQ(panel->focusWidget(), panel->WC_txtProfileName);
    }
    // View mode starts its walk at the selector, edit mode at the profile name.
    QWidget* first = c.edit ? static_cast<QWidget*>(panel->WC_txtProfileName) : panel->WC_cboCurrentProfile;
    EXPECT_EQ(TabWalk(first, c.tabs.size()), c.tabs);
    EXPECT_TRUE(beeps.empty());
}

// View mode: only the selector and the three buttons take the focus; the display boxes are
// skipped.
const Names kViewTabs{"WC_cboCurrentProfile", "WC_cmdAdd", "WC_cmdEdit", "WC_cmdDelete"};
const Names kInfraShown{"WC_txtNetworkType", "WC_txtNetworkName", "WC_chkEncryptionEnabled"};
const Names kPeerShown{"WC_txtNetworkType", "WC_txtNetworkName", "WC_lblChannelID", "WC_txtChannelID",
                       "WC_chkEncryptionEnabled"};
const Names kBridgeShown{"WC_txtNetworkType", "WC_txtNetworkName", "WC_lblChannelID", "WC_txtChannelID",
                         "WC_lblPartnerName", "WC_txtPartnerName", "WC_lblDistance", "WC_txtDistance",
                         "WC_chkEncryptionEnabled"};
const Names kInfraEditShown{"WC_cboNetworkType", "WC_cboNetworkName", "WC_chkEncryptionEnabled"};
const Names kPeerEditShown{"WC_cboNetworkType", "WC_cboNetworkName", "WC_lblChannelID", "WC_cboChannelID",
                           "WC_chkEncryptionEnabled"};
const Names kBridgeEditShown{"WC_cboNetworkType", "WC_cboNetworkName", "WC_lblChannelID", "WC_cboChannelID",
                             "WC_lblPartnerName", "WC_txtPartnerName", "WC_lblDistance", "WC_cboDistance",
                             "WC_chkEncryptionEnabled"};
// Edit mode order: name, type, network, the type's own rows, encryption, Scan Networks, then
// Cancel before OK.
const Names kInfraEditTabs{"WC_txtProfileName", "WC_cboNetworkType", "WC_cboNetworkName", "WC_chkEncryptionEnabled",
                           "WC_cmdScanNetworks", "WC_cmdCancel", "WC_cmdOK"};
const Names kPeerEditTabs{"WC_txtProfileName",       "WC_cboNetworkType",  "WC_cboNetworkName", "WC_cboChannelID",
                          "WC_chkEncryptionEnabled", "WC_cmdScanNetworks", "WC_cmdCancel",      "WC_cmdOK"};
// No Scan Networks stop: the bridge row runs on a device of type 6.
const Names kBridgeEditTabs{"WC_txtProfileName", "WC_cboNetworkType",       "WC_cboNetworkName",
                            "WC_cboChannelID",   "WC_txtPartnerName",       "WC_cboDistance",
                            "WC_chkEncryptionEnabled", "WC_cmdCancel", "WC_cmdOK"};
const Names kProfileBox{"WC_txtProfileName"};

// Each row is named by its `name` field in the test output.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WirelessLayoutTest,
    ::testing::Values(
        LayoutCase{"InfrastructureView", "Office", false, 4, kInfraShown, {}, kViewTabs},
        LayoutCase{"PeerToPeerView", "Lab", false, 4, kPeerShown, {}, kViewTabs},
        LayoutCase{"BridgeView", "Yard Bridge", false, 4, kBridgeShown, {}, kViewTabs},
        LayoutCase{"InfrastructureEdit", "Office", true, 4, kInfraEditShown, kProfileBox, kInfraEditTabs},
        LayoutCase{"PeerToPeerEdit", "Lab", true, 3, kPeerEditShown, kProfileBox, kPeerEditTabs},
        // On a device that ran as a bridge when it connected there is no Scan Networks.
        LayoutCase{"BridgeEditOnABridgeDevice", "Yard Bridge", true, 6, kBridgeEditShown,
                   {"WC_txtProfileName", "WC_txtPartnerName"}, kBridgeEditTabs},
        LayoutCase{"InfrastructureEditOnABridgeDevice", "Office", true, 6, kInfraEditShown, kProfileBox,
                   {"WC_txtProfileName", "WC_cboNetworkType", "WC_cboNetworkName", "WC_chkEncryptionEnabled",
                    "WC_cmdCancel", "WC_cmdOK"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The display of one profile.

TEST_F(WirelessPanelTest, AProfileShowsItsValuesInTheDisplayBoxes)
{
    // Bridge values as shown: type 6 reads Wireless Bridge, ACK timer 2500 reads Extended Range,
    // channel 6 reads Channel 6; encryption is off, so the key frame stays hidden.
    EnterAndChoose(QStringLiteral("Yard Bridge"));
    EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), QStringLiteral("Yard Bridge"));
    EXPECT_EQ(panel->WC_txtNetworkType->text(), QStringLiteral("Wireless Bridge"));
    EXPECT_EQ(panel->WC_txtNetworkName->text(), QStringLiteral("Yard"));
    EXPECT_EQ(panel->WC_txtChannelID->text(), QStringLiteral("Channel 6"));
    EXPECT_EQ(panel->WC_txtPartnerName->text(), QStringLiteral("VL-Far"));
    EXPECT_EQ(panel->WC_txtDistance->text(), QStringLiteral("Extended Range"));
    EXPECT_FALSE(panel->WC_chkEncryptionEnabled->isChecked());
    EXPECT_FALSE(panel->frmEncryption->isVisibleTo(panel.get()));

    // A stored profile for any network shows "any".
    Choose(kDefaultProfile);
    EXPECT_EQ(panel->WC_txtNetworkName->text(), QStringLiteral("any"));
    EXPECT_EQ(panel->WC_txtNetworkType->text(), QStringLiteral("Infrastructure"));
}

struct DistanceCase {
    qint32 ackTimer;
    const char* shown;
    // entry: the cboDistance index, 0 for Normal Range and 1 for Extended Range.
    int entry;
};

class WirelessDistanceTest : public WirelessPanelTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(WirelessDistanceTest, TheAcknowledgementTimerShowsAsARange)
{
    // Only the bridge Link is stored beside the built-in one, so its ACK timer alone decides the
    // range.
    UseProfiles({Bridge(QStringLiteral("Link"), GetParam().ackTimer)});
    EnterAndChoose(QStringLiteral("Link"));
    EXPECT_EQ(panel->WC_txtDistance->text(), QString::fromLatin1(GetParam().shown));
    EXPECT_EQ(panel->WC_cboDistance->currentIndex(), GetParam().entry);
}

// The boundary lies between 324 and 325: 0 and 324 show Normal Range, 325 and 2500 Extended Range.
INSTANTIATE_TEST_SUITE_P(Timers, WirelessDistanceTest,
                         ::testing::Values(DistanceCase{0, "Normal Range", 0}, DistanceCase{324, "Normal Range", 0},
                                           DistanceCase{325, "Extended Range", 1},
                                           DistanceCase{2500, "Extended Range", 1}));

struct KeyRowsCase {
    const char* name;
    // The four slot lengths; 0 leaves that row blank.
    std::array<qint32, 4> lengths;
    // Zero-based key in use.
    qint32 index;
    Names captions;
    Names masks;
    // Entries of the key-in-use list, one "Key N" per non-empty slot.
    Names selector;
    // The key in use as shown, empty when the index points at an empty slot.
    QString selected;
};

class WirelessKeyRowsTest : public WirelessPanelTest, public ::testing::WithParamInterface<KeyRowsCase> {};

TEST_P(WirelessKeyRowsTest, KeyRowsShowOnlyMasksAndTheSelectorOnlyStoredKeys)
{
    const KeyRowsCase& c = GetParam();
    // Sample key text; each slot takes its first `length` characters, so 5 gives "Kx7#Q" and 13
    // the whole string, and the scan below looks for its first three characters.
    const QByteArray secret = "Kx7#Qz9!Wm2$P";
    std::array<Key, 4> keys{};
    for (std::size_t k = 0; k < keys.size(); ++k)
        keys[k] = {c.lengths[k], secret.left(c.lengths[k]), 0};
    UseProfiles({WithKeys(Profile(QStringLiteral("Keys"), 4, QStringLiteral("Office")), keys, c.index)});
    EnterAndChoose(QStringLiteral("Keys"));

    // The key frame shows because WithKeys turned WEP on.
    ASSERT_TRUE(panel->frmEncryption->isVisibleTo(panel.get()));
    Names captions;
    Names masks;
    for (std::size_t k = 0; k < 4; ++k) {
        captions.push_back(panel->WC_lblKey[k]->text());
        masks.push_back(panel->WC_txtKey[k]->text());
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(masks, c.masks);
    EXPECT_EQ(ListEntries(panel->WC_cboUseWEPKey), c.selector);
    EXPECT_EQ(panel->WC_cboUseWEPKey->currentText(), c.selected);
    // View mode: the keys are seen, not configured.
    EXPECT_FALSE(panel->WC_cmdConfigure[0]->isEnabled());
    // In view mode the key in use cannot be changed either.
    EXPECT_FALSE(panel->WC_cboUseWEPKey->isEnabled());

    // No part of a stored key is put into any control.
    for (const QLineEdit* box : panel->findChildren<QLineEdit*>())
        EXPECT_FALSE(box->text().contains(QStringLiteral("Kx7"))) << box->objectName().toStdString();
    // Labels are scanned too: the captions show only the bit size.
    for (const QLabel* label : panel->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("Kx7"))) << label->objectName().toStdString();
}

// Index 0 with slot 1 empty selects nothing, although Key 2 is listed.
INSTANTIATE_TEST_SUITE_P(
    Keys, WirelessKeyRowsTest,
    ::testing::Values(
        KeyRowsCase{"OneLongKeyInUse", {0, 13, 0, 0}, 1, {"", "128-bit", "", ""},
                    {"", "*************", "", ""}, {"Key 2"}, "Key 2"},
        KeyRowsCase{"KeyInUseWithoutAnEntrySelectsNone", {0, 13, 0, 0}, 0, {"", "128-bit", "", ""},
                    {"", "*************", "", ""}, {"Key 2"}, ""},
        KeyRowsCase{"ShortAndLongKeys", {5, 13, 5, 0}, 2, {"64-bit", "128-bit", "64-bit", ""},
                    {"*****", "*************", "*****", ""}, {"Key 1", "Key 2", "Key 3"}, "Key 3"}),
    [](const auto& row) { return std::string(row.param.name); });

// The loader.

TEST_F(WirelessPanelTest, WithoutAConnectionTheBuiltInProfileIsShownAndNothingIsWritten)
{
    // Records are loaded and then the link dropped, so the loader runs without a connection.
    LoadRecords();
    controller->Disconnect();
    ASSERT_FALSE(Connected());
    // Cleared so the check after Apply sees only what this visit changed.
    blnParameterChanged = false;
    panel->WC_LoadSettings();
    EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), kDefaultProfile);
    // The built-in entry is selected, and with it Edit and Delete stay disabled.
    EXPECT_FALSE(panel->WC_cmdEdit->isEnabled());
    EXPECT_FALSE(panel->WC_cmdDelete->isEnabled());
    EXPECT_TRUE(panel->WC_cmdAdd->isEnabled());
    // With no connection, Apply lets the panel go and writes nothing.
    EXPECT_TRUE(Apply());
    EXPECT_FALSE(blnParameterChanged);
}

TEST_F(WirelessPanelTest, TheListsHoldEveryProfileAndEachNetworkNameOnce)
{
    Enter(QStringLiteral("Lab"));
    // Every profile by name in alphabetical order; each network name once, then "any".
    EXPECT_EQ(ListEntries(panel->WC_cboCurrentProfile),
              (Names{"Default IS Profile", "Lab", "Office", "Secure", "Short", "Yard Bridge"}));
    // Network names keep the collection's order, not alphabetical: Office from Office, LabNet from
    // Lab, Yard from the bridge; Secure and Short add nothing new, and "any" comes last.
    EXPECT_EQ(ListEntries(panel->WC_cboNetworkName), (Names{"Office", "LabNet", "Yard", "any"}));
    EXPECT_EQ(ListEntries(panel->WC_cboNetworkType), (Names{"Infrastructure", "Peer-To-Peer", "Wireless Bridge"}));
    // Eleven channels, 1 to 11.
    EXPECT_EQ(ListEntries(panel->WC_cboChannelID).size(), 11U);
}

// A unit with wireless settings of its own: any network name of its own, WEP on with a 64-bit key
// in use and a 128-bit one beside it, on a card that reports 64-bit encryption only, reached over
// its radio side. Each row names the unit's profile (how the stored profile of that name differs
// from the unit: the built-in one, one stored with other values since, none at all) and the entry
// the loader selects for it. Whatever the entry, the panel shows the unit's own values, and a
// visit leaves the record as it was: no question, no write, also when the panel is shown again.
struct UnitShownCase {
    const char* name;
    // The profile name in the unit's record; it may match an entry only in letter case, or match
    // none.
    QString unitProfile;
    // The record's network name; empty shows as "any".
    QString unitNetwork;
    std::vector<clsWirelessProfile> stored;  // beside the standard ones
    QString entry;                           // the entry selected; empty: none
    bool editable;                           // Edit and Delete enabled
};

// Lets gtest print a row by its name instead of dumping the struct's bytes.
void PrintTo(const UnitShownCase& row, std::ostream* out) { *out << row.name; }

class WirelessUnitShownTest : public WirelessPanelTest, public ::testing::WithParamInterface<UnitShownCase> {
protected:
    // Loads a unit on type 4 with WEP on, slot 1 (5 characters) in use and a 13-character key in
    // slot 2, reached over its radio side on a card reporting 64-bit encryption: writing another
    // type or a 128-bit key in use would raise one of the two questions, and none may appear.
    void EnterUnit(const UnitShownCase& c)
    {
        Enter(c.unitProfile, [&c](clsParameter_1& par) {
            par.set_lngNetwork_Type(4);
            par.set_strNetwork_Name(c.unitNetwork);
            par.set_lngWEP_Status(1);
            par.set_lngWEP_Index(0);
            par.set_lngWEP_Length(0, 5);
            par.set_strWEP_Key(0, QStringLiteral("abcde"));
            par.set_lngWEP_Length(1, 13);
            par.set_strWEP_Key(1, QStringLiteral("ABCDEFGHIJKLM"));
        });
        // Set after Enter, at the same point as in the question test, where the apply step reacts
        // to them.
        controller->GeneralInformation()->set_lngDirection(1);
        controller->GeneralInformation()->set_lngEncryption_Capability(64);
    }

    // Whatever entry is selected, the boxes show the record's own values: its profile name, "any"
    // for an empty network name, and one mask character per record key character.
    void ExpectTheUnitShown(const UnitShownCase& c)
    {
        EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), c.entry);
        EXPECT_EQ(panel->WC_cmdEdit->isEnabled(), c.editable);
        EXPECT_EQ(panel->WC_cmdDelete->isEnabled(), c.editable);
        EXPECT_TRUE(panel->WC_cmdAdd->isEnabled());
        EXPECT_EQ(panel->WC_txtProfileName->text(), c.unitProfile);
        EXPECT_EQ(panel->WC_txtNetworkType->text(), QStringLiteral("Infrastructure"));
        EXPECT_EQ(panel->WC_txtNetworkName->text(), c.unitNetwork.isEmpty() ? QStringLiteral("any") : c.unitNetwork);
        EXPECT_TRUE(panel->WC_chkEncryptionEnabled->isChecked());
        EXPECT_EQ(panel->WC_txtKey[0]->text(), QStringLiteral("*****"));
        EXPECT_EQ(panel->WC_txtKey[1]->text(), QString(13, QLatin1Char('*')));
        EXPECT_EQ(panel->WC_cboUseWEPKey->currentText(), QStringLiteral("Key 1"));
    }
};

TEST_P(WirelessUnitShownTest, TheUnitIsShownWithItsOwnValuesAndAVisitWritesNothing)
{
    const UnitShownCase& c = GetParam();
    std::vector<clsWirelessProfile> profiles = StandardProfiles();
    profiles.insert(profiles.end(), c.stored.begin(), c.stored.end());
    UseProfiles(profiles);
    QString builtIn;
    // The built-in profile's file text before the visit, to show the visit did not rewrite it.
    vl::app::DefaultISProfile().GetProfilesForFile(builtIn);
    EnterUnit(c);
    ExpectTheUnitShown(c);

    // Left (Ethernet, Save Settings, the leave question) and shown again (a save re-shows it).
    EXPECT_TRUE(Apply());
    // Apply, leave and load again stand for leaving the panel and coming back; both visits must
    // leave the record unchanged.
    panel->WC_LeavePanel();
    panel->WC_LoadSettings();
    ExpectTheUnitShown(c);
    EXPECT_TRUE(Apply());

    EXPECT_EQ(ChangedFields(), QStringList());
    EXPECT_FALSE(blnParameterChanged);
    EXPECT_TRUE(boxes.shown().empty());
    // The built-in profile is still what it is, for every other use.
    QString builtInNow;
    // The built-in profile keeps its exact file text and name, even when the unit's record carried
    // other values under that name.
    ASSERT_NE(Stored(kDefaultProfile), nullptr);
    Stored(kDefaultProfile)->GetProfilesForFile(builtInNow);
    EXPECT_EQ(builtInNow, builtIn);
    EXPECT_EQ(Stored(kDefaultProfile)->strProfile_Name(), kDefaultProfile);
}

const QString kOfficeNet = QStringLiteral("OfficeNet");

// A name in other letters still selects the stored entry ("lab" selects Lab); a missing or empty
// name selects none and disables Edit and Delete, and the built-in entry, though selected, also
// disables them.
INSTANTIATE_TEST_SUITE_P(
    Loader, WirelessUnitShownTest,
    ::testing::Values(
        // Saved with the built-in profile, its network and WEP set since through the Parameter List.
        UnitShownCase{"TheBuiltInProfilesName", kDefaultProfile, kOfficeNet, {}, kDefaultProfile, false},
        UnitShownCase{"TheBuiltInProfilesNameInOtherLetters", QStringLiteral("DEFAULT IS PROFILE"), kOfficeNet, {},
                      kDefaultProfile, false},
        // Stored as a peer-to-peer profile for LabNet, under another letter case.
        UnitShownCase{"AStoredNameInOtherLetters", QStringLiteral("lab"), kOfficeNet, {}, QStringLiteral("Lab"), true},
        // Stored with other keys and another key in use: edited, or captured from another unit.
        UnitShownCase{"AStoredProfileWithOtherValues", QStringLiteral("Secure"), kOfficeNet, {},
                      QStringLiteral("Secure"), true},
        UnitShownCase{"TheReservedName", QStringLiteral("Default WL Profile"), kOfficeNet,
                      {Profile(QStringLiteral("Default WL Profile"), 3, QStringLiteral("Elsewhere"), 11)},
                      QStringLiteral("Default WL Profile"), true},
        UnitShownCase{"TheBridgeWizardsName", QStringLiteral("Wireless Bridge Wizard"), kOfficeNet,
                      {Bridge(QStringLiteral("Wireless Bridge Wizard"), 324)}, QStringLiteral("Wireless Bridge Wizard"),
                      true},
        UnitShownCase{"ANameTheListLacks", QStringLiteral("Warehouse"), kOfficeNet, {}, QString(), false},
        UnitShownCase{"NoName", QString(), kOfficeNet, {}, QString(), false},
        // A stored profile writes "any" as no name: the unit's network literally named so stays.
        UnitShownCase{"ANetworkNamedAny", QStringLiteral("Office"), QStringLiteral("any"), {},
                      QStringLiteral("Office"), true},
        UnitShownCase{"AnyNetwork", QStringLiteral("Office"), QString(), {}, QStringLiteral("Office"), true}),
    [](const auto& row) { return std::string(row.param.name); });

// Another device's profile, still selected from the last visit, is never written into this one.
TEST_F(WirelessPanelTest, ADeviceProfileMissingFromTheListLeavesNothingSelectedAndWritesNothing)
{
    // Office is chosen and the panel left, so a stale selection could carry into the next visit.
    EnterAndChoose(QStringLiteral("Office"));
    panel->WC_LeavePanel();

    // A unit whose profile is not in the list clears the selection instead of keeping Office.
    Enter(QStringLiteral("Warehouse"));
    EXPECT_EQ(panel->WC_cboCurrentProfile->currentIndex(), -1);
    EXPECT_EQ(panel->WC_txtProfileName->text(), QStringLiteral("Warehouse"));
    // With nothing selected, Apply writes nothing.
    EXPECT_TRUE(Apply());
    EXPECT_EQ(ChangedFields(), QStringList());

    // Choosing a profile then enables Edit and Delete, and the choice is written.
    Choose(QStringLiteral("Lab"));
    // After a choice Edit and Delete come on, and Apply writes Lab's profile name and network.
    EXPECT_TRUE(panel->WC_cmdEdit->isEnabled());
    EXPECT_TRUE(panel->WC_cmdDelete->isEnabled());
    EXPECT_TRUE(Apply());
    EXPECT_EQ(Par().strProfile_Name(), QStringLiteral("Lab"));
    EXPECT_EQ(Par().strNetwork_Name(), QStringLiteral("LabNet"));
    EXPECT_TRUE(boxes.shown().empty());
}

// The operator's choice of a profile is written, the built-in one and the one on show included.
struct ChoiceCase {
    const char* name;
    // unitProfile: the name in the unit's record; chosen: the entry the operator picks.
    QString unitProfile;
    QString chosen;
    QString network;  // the record's network name after the apply
    qint32 wepStatus;
};

void PrintTo(const ChoiceCase& row, std::ostream* out) { *out << row.name; }

class WirelessChoiceTest : public WirelessPanelTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(WirelessChoiceTest, TheOperatorsChoiceIsWritten)
{
    const ChoiceCase& c = GetParam();
    // The record holds OfficeNet, WEP on and a 5-character first key, so any write of the chosen
    // profile shows in these fields.
    Enter(c.unitProfile, [](clsParameter_1& par) {
        par.set_lngNetwork_Type(4);
        par.set_strNetwork_Name(QStringLiteral("OfficeNet"));
        par.set_lngWEP_Status(1);
        par.set_lngWEP_Length(0, 5);
        par.set_strWEP_Key(0, QStringLiteral("abcde"));
    });
    // The choice is made even when the entry is already selected; the explicit pick is what makes
    // the apply write, where a mere visit wrote nothing.
    Choose(c.chosen);
    EXPECT_TRUE(Apply());
    EXPECT_EQ(Par().strProfile_Name(), c.chosen);
    EXPECT_EQ(Par().strNetwork_Name(), c.network);
    EXPECT_EQ(Par().lngWEP_Status(), c.wepStatus);
    const clsWirelessProfile* chosen = Stored(c.chosen);
    ASSERT_NE(chosen, nullptr);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Par().lngWEP_Length(k), chosen->lngWEP_Length(k)) << k;
    EXPECT_TRUE(boxes.shown().empty());
}

// Choosing the built-in profile writes no network name and WEP off, both while it is on show and
// for a unit of another profile.
INSTANTIATE_TEST_SUITE_P(
    Choices, WirelessChoiceTest,
    ::testing::Values(ChoiceCase{"TheBuiltInProfileOnShow", kDefaultProfile, kDefaultProfile, QString(), 0},
                      ChoiceCase{"TheBuiltInProfileForAnotherUnit", QStringLiteral("Office"), kDefaultProfile,
                                 QString(), 0},
                      ChoiceCase{"AStoredProfileOnShow", QStringLiteral("Secure"), QStringLiteral("Secure"),
                                 QStringLiteral("Office"), 1}),
    [](const auto& row) { return std::string(row.param.name); });

// Edit starts from the unit's values on show; Cancel shows them again and leaves nothing to write,
// OK stores them under the entry's name and makes that profile the one written.
TEST_F(WirelessPanelTest, EditOfTheUnitsValuesStoresThemAndCancelShowsThemAgain)
{
    // The unit's record carries Secure's name with other values: OfficeNet, WEP on with key 1 in
    // use, channel 3.
    Enter(QStringLiteral("Secure"), [](clsParameter_1& par) {
        par.set_lngNetwork_Type(4);
        par.set_strNetwork_Name(QStringLiteral("OfficeNet"));
        par.set_lngWEP_Status(1);
        par.set_lngWEP_Index(0);
        par.set_lngWEP_Length(0, 5);
        par.set_strWEP_Key(0, QStringLiteral("abcde"));
        par.set_lngChannel_ID(3);
    });
    // Add and Edit are each opened and cancelled in turn; after either, the boxes show the
    // record's values again and Apply finds nothing to write.
    for (QPushButton* leave : {panel->WC_cmdAdd, panel->WC_cmdEdit}) {
        SCOPED_TRACE(leave->objectName().toStdString());
        Click(leave);
        Click(panel->WC_cmdCancel);
        EXPECT_EQ(panel->WC_txtNetworkName->text(), QStringLiteral("OfficeNet"));
        EXPECT_EQ(panel->WC_txtKey[0]->text(), QStringLiteral("*****"));
        EXPECT_TRUE(Apply());
        EXPECT_EQ(ChangedFields(), QStringList());
    }

    // Edit starts from the record, OfficeNet and Key 1, not from the stored Secure profile's
    // Office and Key 4.
    Click(panel->WC_cmdEdit);
    EXPECT_EQ(panel->WC_cboNetworkName->currentText(), QStringLiteral("OfficeNet"));
    EXPECT_EQ(panel->WC_cboUseWEPKey->currentText(), QStringLiteral("Key 1"));
    TypeNetworkName(QStringLiteral("Plant"));
    // OK replaces the stored Secure with what the panel shows: the new network, key index 0, slot
    // 1 of length 5 and slot 2 emptied, since the record had no second key.
    Click(panel->WC_cmdOK);
    const clsWirelessProfile* stored = Stored(QStringLiteral("Secure"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->strNetwork_Name(), QStringLiteral("Plant"));
    EXPECT_EQ(stored->lngWEP_Index(), 0);
    EXPECT_EQ(stored->lngWEP_Length(0), 5);
    EXPECT_EQ(stored->lngWEP_Length(1), 0);
    // Apply then writes Secure; only the network name differs from the record, so it is the single
    // changed field.
    EXPECT_TRUE(Apply());
    EXPECT_EQ(ChangedFields(), QStringList({"strNetwork_Name"}));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(WirelessPanelTest, TheLoaderChangesNothingWhileAProfileIsEntered)
{
    // Add is open and a name typed; a reload, as a panel switch would run it, must keep both.
    Enter(QStringLiteral("Lab"));
    Click(panel->WC_cmdAdd);
    Type(panel->WC_txtProfileName, QStringLiteral("New"));
    panel->WC_LoadSettings();
    EXPECT_EQ(panel->WC_txtProfileName->text(), QStringLiteral("New"));
    EXPECT_TRUE(InEditMode());
}

// The apply step.

TEST_F(WirelessPanelTest, ApplyWritesTheWholeProfileIntoTheRecord)
{
    // The record holds Secure's name with channel 6, so the channel and every WEP field differ
    // from the stored profile and are written; fields absent from the list were not changed.
    EnterAndChoose(QStringLiteral("Secure"), [](clsParameter_1& par) { par.set_lngChannel_ID(6); });
    ASSERT_TRUE(Apply());
    EXPECT_EQ(ChangedFields(), QStringList({"lngChannel_ID", "lngWEP_Status", "lngWEP_Index", "lngWEP_Length",
                                            "strWEP_Key", "lngWEP_Encryption_Type"}));
    EXPECT_EQ(Par().strProfile_Name(), QStringLiteral("Secure"));
    EXPECT_EQ(Par().lngChannel_ID(), 3);
    EXPECT_EQ(Par().lngWEP_Status(), 1);
    EXPECT_EQ(Par().lngWEP_Index(), 3);
    for (int k = 0; k < 4; ++k) {
        const Key& key = kMixedKeys[static_cast<std::size_t>(k)];
        EXPECT_EQ(Par().lngWEP_Length(k), key.length) << k;
        // The record's key field may hold more characters than the key, so only the first `length`
        // are compared.
        EXPECT_EQ(Par().strWEP_Key(k).left(key.length), QString::fromLatin1(key.bytes)) << k;
        EXPECT_EQ(Par().lngWEP_Encryption_Type(k), key.type) << k;
    }
}

struct WriteCase {
    const char* name;
    qint32 recordType;
    QByteArray recordName;  // as the record stores it, marker included
    clsWirelessProfile profile;
    // storedName: the raw bytes expected in the record's network-name field after the apply.
    QByteArray storedName;
};

class WirelessWriteOrderTest : public WirelessPanelTest, public ::testing::WithParamInterface<WriteCase> {};

// The record's old type and name are set, the row's profile chosen and applied; the marker follows
// the new type, so the type must be in place before the name is written.
TEST_P(WirelessWriteOrderTest, TheTypeIsWrittenBeforeTheName)
{
    const WriteCase& c = GetParam();
    UseProfiles({c.profile});
    EnterAndChoose(c.profile.strProfile_Name(), [&c](clsParameter_1& par) {
        par.set_lngNetwork_Type(c.recordType);
        // fromLatin1 keeps each marker byte as one character.
        par.set_strNetwork_Name(QString::fromLatin1(c.recordName));
    });
    ASSERT_TRUE(Apply());
    EXPECT_EQ(StoredNetworkNameBytes(), c.storedName);
    EXPECT_EQ(Par().lngNetwork_Type(), c.profile.lngNetwork_Type());
    EXPECT_TRUE(boxes.shown().empty());
}

// Bridge to infrastructure drops the marker, infrastructure to bridge adds it in front of Yard,
// "any" in these exact letters is written as no name while "ANY" is written as it stands.
INSTANTIATE_TEST_SUITE_P(
    Writes, WirelessWriteOrderTest,
    ::testing::Values(
        // From a bridge to infrastructure: the marker of the old bridge name goes.
        WriteCase{"BridgeToInfrastructureDropsTheMarker", 6, "\xDCOld", Profile(QStringLiteral("Office"), 4,
                  QStringLiteral("Office")), "Office"},
        WriteCase{"InfrastructureToBridgeMarksTheName", 4, "Old", Bridge(QStringLiteral("Link"), 324), "\xDCYard"},
        WriteCase{"AnyIsWrittenAsNoName", 4, "Old", Profile(QStringLiteral("Anywhere"), 4, QStringLiteral("any")), ""},
        WriteCase{"AnyInOtherLettersIsAName", 4, "Old", Profile(QStringLiteral("Anywhere"), 4, QStringLiteral("ANY")),
                  "ANY"}),
    [](const auto& row) { return std::string(row.param.name); });

// A profile with the bridge wizard's name is selected, yet the apply step writes nothing for it.
TEST_F(WirelessPanelTest, TheBridgeWizardsProfileIsLeftToTheWizard)
{
    UseProfiles({Profile(QStringLiteral("Wireless Bridge Wizard"), 6, QStringLiteral("Yard"))});
    EnterAndChoose(QStringLiteral("Wireless Bridge Wizard"));
    ASSERT_EQ(panel->WC_cboCurrentProfile->currentText(), QStringLiteral("Wireless Bridge Wizard"));
    EXPECT_TRUE(Apply());
    EXPECT_EQ(ChangedFields(), QStringList());
}

struct QuestionCase {
    const char* name;
    qint32 deviceType;
    // direction: 1 for the radio side, 2 for the wire side, as the row names state.
    qint32 direction;
    // capability: the card's reported encryption size; 0 when nothing has been reported.
    qint32 capability;
    const char* profile;
    // answers: the questions expected, in order, with the answer each gets.
    std::vector<std::pair<QString, MsgBoxResult>> answers;
    bool ok;
    bool written;
};

class WirelessQuestionTest : public WirelessPanelTest, public ::testing::WithParamInterface<QuestionCase> {};

// Lab is peer-to-peer (3), so a record of type 4 means a type change; Secure's key in use is 13
// characters. Any No makes Apply return false and write nothing.
TEST_P(WirelessQuestionTest, NothingIsWrittenUnlessEveryQuestionIsAnsweredYes)
{
    const QuestionCase& c = GetParam();
    // The record's type is set before the profile is chosen; direction and capability afterwards.
    EnterAndChoose(QString::fromLatin1(c.profile), [&c](clsParameter_1& par) { par.set_lngNetwork_Type(c.deviceType); });
    controller->GeneralInformation()->set_lngDirection(c.direction);
    controller->GeneralInformation()->set_lngEncryption_Capability(c.capability);
    for (const auto& [text, answer] : c.answers)
        boxes.expect(text, answer);
    EXPECT_EQ(Apply(), c.ok);
    EXPECT_EQ(!ChangedFields().isEmpty(), c.written) << ChangedFields().join(u' ').toStdString();
    // Each question is a Yes/No box titled Warning!.
    for (const MsgBoxCall& box : boxes.shown()) {
        EXPECT_EQ(box.title, QStringLiteral("Warning!"));
        EXPECT_EQ(box.style, vbYesNo);
    }
}

// The type question comes only over the radio, the key question on 64 or unreported capability;
// when both are due the type question comes first, and a No to the second undoes the earlier Yes.
INSTANTIATE_TEST_SUITE_P(
    Questions, WirelessQuestionTest,
    ::testing::Values(
        QuestionCase{"TypeChangeOverTheRadioAnsweredNo", 4, 1, 128, "Lab", {{kTypeChange, vbNo}}, false, false},
        QuestionCase{"TypeChangeOverTheRadioAnsweredYes", 4, 1, 128, "Lab", {{kTypeChange, vbYes}}, true, true},
        QuestionCase{"TypeChangeOverTheWireAsksNothing", 4, 2, 128, "Lab", {}, true, true},
        QuestionCase{"SameTypeOverTheRadioAsksNothing", 3, 1, 128, "Lab", {}, true, true},
        QuestionCase{"LongKeyOnA64BitCardAnsweredNo", 4, 2, 64, "Secure", {{k64Bit, vbNo}}, false, false},
        QuestionCase{"LongKeyOnA64BitCardAnsweredYes", 4, 2, 64, "Secure", {{k64Bit, vbYes}}, true, true},
        QuestionCase{"LongKeyOnACardThatHasNotReported", 4, 2, 0, "Secure", {{k64Bit, vbNo}}, false, false},
        QuestionCase{"LongKeyOnA128BitCardAsksNothing", 4, 2, 128, "Secure", {}, true, true},
        QuestionCase{"ShortKeysOnA64BitCardAskNothing", 4, 2, 64, "Short", {}, true, true},
        QuestionCase{"BothQuestionsTheSecondAnsweredNo", 3, 1, 64, "Secure", {{kTypeChange, vbYes}, {k64Bit, vbNo}},
                     false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Adding, editing, cancelling and deleting.

TEST_F(WirelessPanelTest, AddEntersEditModeWithAnEmptyInfrastructureProfile)
{
    // Add from a bridge unit still opens an empty infrastructure entry: blank names, channel entry
    // 0, Normal Range, encryption off.
    Enter(QStringLiteral("Yard Bridge"));
    Click(panel->WC_cmdAdd);
    EXPECT_TRUE(InEditMode());
    EXPECT_TRUE(vl::app::gblnProfileAddMode);
    EXPECT_FALSE(vl::app::gblnProfileEditMode);
    // The disabled selector is painted with the locked background color.
    EXPECT_EQ(panel->WC_cboCurrentProfile->palette().color(QPalette::Button), vl::app::kLockedBackColor);
    EXPECT_TRUE(panel->WC_txtProfileName->text().isEmpty());
    EXPECT_TRUE(panel->WC_cboNetworkName->currentText().isEmpty());
    EXPECT_TRUE(panel->WC_txtPartnerName->text().isEmpty());
    EXPECT_EQ(panel->WC_cboNetworkType->currentText(), QStringLiteral("Infrastructure"));
    EXPECT_EQ(panel->WC_cboChannelID->currentIndex(), 0);
    EXPECT_EQ(panel->WC_cboDistance->currentText(), QStringLiteral("Normal Range"));
    EXPECT_EQ(RowControlsShown(), kInfraEditShown);
    EXPECT_FALSE(panel->WC_chkEncryptionEnabled->isChecked());
    // The record is not touched by entering a profile.
    EXPECT_EQ(ChangedFields(), QStringList());
}

// All views locked but 6 leaves the wireless panel (3) locked, so Add beeps once at 880 Hz for 250
// ms and edit mode is not entered.
TEST_F(WirelessPanelTest, AddIsRefusedWithABeepWhileThePanelIsLocked)
{
    Enter();
    locks.fill(true);
    locks[6] = false;
    Click(panel->WC_cmdAdd);
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{880, 250}}));
    EXPECT_FALSE(vl::app::gblnProfileEditOpen);
    EXPECT_TRUE(panel->WC_cboCurrentProfile->isEnabled());
}

// A 31-character profile name fits its field; "ANY" in any letters is stored as no network name
// and shown as "any". Infrastructure defaults apply: channel 3, ACK timer 324, WEP off; OK returns
// to view mode with the new entry selected.
TEST_F(WirelessPanelTest, OKStoresANewInfrastructureProfileForAnyNetwork)
{
    Enter(QStringLiteral("Lab"));
    Click(panel->WC_cmdAdd);
    Type(panel->WC_txtProfileName, QString(31, QLatin1Char('h')));
    TypeNetworkName(QStringLiteral("ANY"));
    Click(panel->WC_cmdOK);

    const clsWirelessProfile* stored = Stored(QString(31, QLatin1Char('h')));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->strNetwork_Name(), QString());
    EXPECT_EQ(stored->lngNetwork_Type(), 4);
    EXPECT_EQ(stored->lngChannel_ID(), 3);
    EXPECT_EQ(stored->lngACKTimer(), 324);
    EXPECT_EQ(stored->lngWEP_Status(), 0);
    EXPECT_EQ(panel->WC_cboNetworkName->currentText(), QStringLiteral("any"));
    EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), QString(31, QLatin1Char('h')));
    EXPECT_EQ(panel->WC_txtNetworkName->text(), QStringLiteral("any"));
    EXPECT_TRUE(InViewMode());
    EXPECT_TRUE(panel->WC_cmdEdit->isEnabled());
    EXPECT_TRUE(panel->WC_cmdDelete->isEnabled());
    EXPECT_EQ(RowControlsShown(), kInfraShown);
    EXPECT_TRUE(boxes.shown().empty());
}

// A bridge stores its channel, partner and Extended Range as ACK timer 2500, and its network name
// joins the end of the name list; a peer-to-peer profile stores the channel typed as digits and
// the Normal Range timer 324.
TEST_F(WirelessPanelTest, OKStoresABridgeWithItsRangeAndAPeerToPeerProfileWithItsChannel)
{
    Enter();
    Click(panel->WC_cmdAdd);
    Type(panel->WC_txtProfileName, QStringLiteral("Far"));
    Pick(panel->WC_cboNetworkType, QStringLiteral("Wireless Bridge"));
    TypeNetworkName(QStringLiteral("Yard2"));
    Pick(panel->WC_cboChannelID, QStringLiteral("Channel 9"));
    Type(panel->WC_txtPartnerName, QStringLiteral("VL-South"));
    Pick(panel->WC_cboDistance, QStringLiteral("Extended Range"));
    Click(panel->WC_cmdOK);
    const clsWirelessProfile* bridge = Stored(QStringLiteral("Far"));
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->lngNetwork_Type(), 6);
    EXPECT_EQ(bridge->lngChannel_ID(), 9);
    EXPECT_EQ(bridge->strPartner_Name(), QStringLiteral("VL-South"));
    EXPECT_EQ(bridge->lngACKTimer(), 2500);
    EXPECT_EQ(bridge->strNetwork_Name(), QStringLiteral("Yard2"));
    EXPECT_EQ(ListEntries(panel->WC_cboNetworkName).back(), QStringLiteral("Yard2"));

    Click(panel->WC_cmdAdd);
    Type(panel->WC_txtProfileName, QStringLiteral("Adhoc"));
    Pick(panel->WC_cboNetworkType, QStringLiteral("Peer-To-Peer"));
    TypeNetworkName(QStringLiteral("Mesh"));
    // The channel list takes the focus and "11" is typed, which selects channel 11 by its number.
    panel->WC_cboChannelID->setFocus();
    QTest::keyClicks(panel->WC_cboChannelID, QStringLiteral("11"));
    Click(panel->WC_cmdOK);
    const clsWirelessProfile* peer = Stored(QStringLiteral("Adhoc"));
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->lngNetwork_Type(), 3);
    EXPECT_EQ(peer->lngChannel_ID(), 11);
    EXPECT_EQ(peer->lngACKTimer(), 324);
    EXPECT_TRUE(boxes.shown().empty());
}

// The names typed for a profile are what the record gives back once the profile is written: the
// character 255 (where a record's text ends) and the wireless-bridge marker at the start of a
// network name are refused as they are typed.
TEST_F(WirelessPanelTest, TypedNamesAreNamesTheRecordGivesBack)
{
    Enter();
    Click(panel->WC_cmdAdd);
    panel->WC_txtProfileName->setFocus();
    // TypeText is used rather than Type, which would fail on the dropped characters; the trailing
    // character 255 and the leading marker are dropped as they are typed.
    TypeText(panel->WC_txtProfileName, QStringLiteral("Hall\u00FF"));
    TypeText(panel->WC_cboNetworkName->lineEdit(), QStringLiteral("\u00DCHall"));
    EXPECT_EQ(panel->WC_txtProfileName->text(), QStringLiteral("Hall"));
    EXPECT_EQ(panel->WC_cboNetworkName->currentText(), QStringLiteral("Hall"));
    // The cleaned names are stored, and Apply writes them back unchanged.
    Click(panel->WC_cmdOK);
    ASSERT_EQ(panel->WC_cboCurrentProfile->currentText(), QStringLiteral("Hall"));
    EXPECT_TRUE(Apply());
    EXPECT_EQ(Par().strProfile_Name(), QStringLiteral("Hall"));
    EXPECT_EQ(Par().strNetwork_Name(), QStringLiteral("Hall"));
}

// Channel 8 picked while peer-to-peer, then the type set back to infrastructure: the stored
// channel is 3 regardless.
TEST_F(WirelessPanelTest, AnInfrastructureProfileAlwaysStoresChannelThree)
{
    Enter();
    Click(panel->WC_cmdAdd);
    Type(panel->WC_txtProfileName, QStringLiteral("Hall"));
    Pick(panel->WC_cboNetworkType, QStringLiteral("Peer-To-Peer"));
    Pick(panel->WC_cboChannelID, QStringLiteral("Channel 8"));
    Pick(panel->WC_cboNetworkType, QStringLiteral("Infrastructure"));
    TypeNetworkName(QStringLiteral("Hall"));
    Click(panel->WC_cmdOK);
    ASSERT_NE(Stored(QStringLiteral("Hall")), nullptr);
    EXPECT_EQ(Stored(QStringLiteral("Hall"))->lngChannel_ID(), 3);
}

struct RefusalCase {
    const char* name;
    // typeEntry: index in cboNetworkType, 0 Infrastructure, 1 Peer-To-Peer, 2 Wireless Bridge.
    qint32 typeEntry;
    QString profileName;
    QString networkName;
    QString partnerName;
    bool encryption;
    // message and title of the one critical box expected.
    QString message;
    QString title;
    // red: labels marked after the refusal.
    Names red;
};

class WirelessRefusalTest : public WirelessPanelTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WirelessRefusalTest, OKRefusesTheEntryAndStaysInEditMode)
{
    const RefusalCase& c = GetParam();
    Enter();
    Click(panel->WC_cmdAdd);
    // The type is set first, so its rows are showing when the names are typed.
    panel->WC_cboNetworkType->setCurrentIndex(c.typeEntry);
    if (!c.profileName.isEmpty())
        Type(panel->WC_txtProfileName, c.profileName);
    if (!c.networkName.isEmpty())
        TypeNetworkName(c.networkName);
    if (!c.partnerName.isEmpty())
        Type(panel->WC_txtPartnerName, c.partnerName);
    // Encryption checked without any key chosen.
    panel->WC_chkEncryptionEnabled->setChecked(c.encryption);
    // Taken before OK, to show the refusal stored nothing.
    const std::size_t stored = ProgramConnectionGlobals().gcolProfiles.size();

    boxes.expect(c.message);
    Click(panel->WC_cmdOK);
    // Exactly one critical OK box per refusal.
    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown().front().title, c.title);
    EXPECT_EQ(boxes.shown().front().style, vbCritical | vbOKOnly);
    EXPECT_EQ(RedLabels(), c.red);
    EXPECT_TRUE(InEditMode());
    EXPECT_EQ(ProgramConnectionGlobals().gcolProfiles.size(), stored);
}

const QString kDataEntryError = QStringLiteral("Data Entry Error");

// Checks run in order: "any" in any letters is refused in peer-to-peer and bridge mode even before
// empty fields are reported, both labels still red; a missing key comes before empty fields under
// the title Vantelo; a 32-character network name and a bridge without partner mark their labels; a
// duplicate, built-in, reserved or wizard name in any letters is refused with no label red.
INSTANTIATE_TEST_SUITE_P(
    Refusals, WirelessRefusalTest,
    ::testing::Values(
        RefusalCase{"AnyInPeerToPeerEvenWithoutAProfileName", 1, {}, QStringLiteral("Any"), {}, false,
                    QStringLiteral("The 'any' network name is invalid in Peer to Peer Mode"), kDataEntryError,
                    {"WC_lblProfileName", "WC_lblNetworkName"}},
        RefusalCase{"AnyInABridge", 2, QStringLiteral("B"), QStringLiteral("aNY"), QStringLiteral("P"), false,
                    QStringLiteral("The 'any' network name is invalid in Wireless Bridge Mode"), kDataEntryError,
                    {"WC_lblNetworkName"}},
        RefusalCase{"EncryptionWithoutAKeyBeforeEmptyFields", 0, {}, {}, {}, true, kSelectKey,
                    QStringLiteral("Vantelo"), {"WC_lblProfileName", "WC_lblNetworkName"}},
        RefusalCase{"NetworkNameOf32Characters", 0, QStringLiteral("Long"), QString(32, QLatin1Char('n')), {}, false,
                    kFieldsInRed, kDataEntryError, {"WC_lblNetworkName"}},
        RefusalCase{"BridgeWithoutAPartner", 2, QStringLiteral("B"), QStringLiteral("Yard"), {}, false, kFieldsInRed,
                    kDataEntryError, {"WC_lblPartnerName"}},
        RefusalCase{"NameOfAnotherProfileInOtherLetters", 0, QStringLiteral("oFFICE"), QStringLiteral("Office"), {},
                    false, kUniqueName, QStringLiteral("Data Entry Error!"), {}},
        RefusalCase{"TheBuiltInName", 0, QStringLiteral("default is profile"), QStringLiteral("Office"), {}, false,
                    kUniqueName, QStringLiteral("Data Entry Error!"), {}},
        RefusalCase{"TheReservedName", 0, QStringLiteral("Default WL Profile"), QStringLiteral("Office"), {}, false,
                    kUniqueName, QStringLiteral("Data Entry Error!"), {}},
        RefusalCase{"TheWizardsName", 0, QStringLiteral("Wireless Bridge Wizard"), QStringLiteral("Office"), {}, false,
                    kUniqueName, QStringLiteral("Data Entry Error!"), {}}),
    [](const auto& row) { return std::string(row.param.name); });

// Names and the fields they go into: a name its field gives back exactly is stored and written
// whole; one character more is refused at OK with its red label and nothing is stored. A bridge's
// network name has one character less room (the marker is stored in front of it), also when the
// type is chosen after the name was typed.
const QString kChars32 = QStringLiteral("Abcdefghijklmnopqrstuvwxyz012345");

struct NameFitCase {
    const char* name;
    int typeEntry;       // chosen before the names are typed
    int typeEntryAfter;  // chosen after them; -1 for none
    QString profileName;
    QString networkName;
    QString partnerName;  // typed when the type is a bridge
    Names red;            // empty: stored and written
};

class WirelessNameFitTest : public WirelessPanelTest, public ::testing::WithParamInterface<NameFitCase> {};

// When the final type is a bridge the partner name is typed too. A refusal leaves the full text in
// the box, keeps edit mode, stores nothing and makes Apply return false; an accepted entry is
// stored and written whole.
TEST_P(WirelessNameFitTest, OKStoresWhatTheFieldsGiveBackAndRefusesMore)
{
    const NameFitCase& c = GetParam();
    Enter();
    Click(panel->WC_cmdAdd);
    panel->WC_cboNetworkType->setCurrentIndex(c.typeEntry);
    Type(panel->WC_txtProfileName, c.profileName);
    TypeNetworkName(c.networkName);
    if (c.typeEntryAfter >= 0)
        panel->WC_cboNetworkType->setCurrentIndex(c.typeEntryAfter);
    // Read after any later type change, so the row's final type decides.
    const bool bridge = panel->WC_cboNetworkType->currentIndex() == 2;
    if (bridge)
        Type(panel->WC_txtPartnerName, c.partnerName);
    const std::size_t stored = ProgramConnectionGlobals().gcolProfiles.size();
    const bool refused = !c.red.empty();
    if (refused)
        boxes.expect(kFieldsInRed);

    Click(panel->WC_cmdOK);

    EXPECT_EQ(RedLabels(), c.red);
    if (refused) {
        ASSERT_EQ(boxes.shown().size(), 1U);
        EXPECT_EQ(boxes.shown().front().title, QStringLiteral("Data Entry Error"));
        EXPECT_TRUE(InEditMode());
        EXPECT_EQ(ProgramConnectionGlobals().gcolProfiles.size(), stored);
        EXPECT_EQ(panel->WC_cboNetworkName->currentText(), c.networkName) << "the box keeps the name";
        EXPECT_FALSE(Apply());
        EXPECT_EQ(ChangedFields(), QStringList());
        return;
    }
    const clsWirelessProfile* profile = Stored(c.profileName);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->strNetwork_Name(), c.networkName);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Par().strProfile_Name(), c.profileName);
    EXPECT_EQ(Par().strNetwork_Name(), c.networkName);
    // A bridge name has the marker byte in front of it in the record, so 30 characters make 31
    // bytes.
    const QByteArray marker = bridge ? QByteArray("\xDC") : QByteArray();
    EXPECT_EQ(StoredNetworkNameBytes(), marker + c.networkName.toLatin1());
    if (bridge) {
        EXPECT_EQ(Par().strPartner_Name(), c.partnerName);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// 31 characters fit every field but a bridge's network name, which takes 30; choosing the bridge
// type after typing 31 is refused the same way, while going from bridge to infrastructure lets 31
// pass. A 32-character profile or partner name is refused.
INSTANTIATE_TEST_SUITE_P(
    NameFits, WirelessNameFitTest,
    ::testing::Values(
        NameFitCase{"InfrastructureNamesOf31Characters", 0, -1, kChars32.left(31), kChars32.left(31), {}, {}},
        NameFitCase{"BridgeNetworkNameOf30Characters", 2, -1, kChars32.left(31), kChars32.left(30), kChars32.left(31),
                    {}},
        NameFitCase{"BridgeNetworkNameOf31Characters", 2, -1, QStringLiteral("B"), kChars32.left(31),
                    QStringLiteral("P"), {"WC_lblNetworkName"}},
        NameFitCase{"NameOf31CharactersThenTheBridgeType", 0, 2, QStringLiteral("B"), kChars32.left(31),
                    QStringLiteral("P"), {"WC_lblNetworkName"}},
        NameFitCase{"NameOf31CharactersBridgeThenInfrastructure", 2, 0, QStringLiteral("B"), kChars32.left(31), {}, {}},
        NameFitCase{"ProfileNameOf32Characters", 0, -1, kChars32, QStringLiteral("Net"), {}, {"WC_lblProfileName"}},
        NameFitCase{"PartnerNameOf32Characters", 2, -1, QStringLiteral("B"), QStringLiteral("Yard"), kChars32,
                    {"WC_lblPartnerName"}}),
    [](const auto& row) { return std::string(row.param.name); });

// A stored profile (kept by an earlier version, or a scanned name of 32 characters) whose names
// do not fit their fields is refused by the apply step like a typed one: nothing is written.
struct StoredFitCase {
    const char* name;
    clsWirelessProfile profile;
    // red: labels marked when the apply refuses; empty when it writes.
    Names red;
};

class WirelessStoredFitTest : public WirelessPanelTest, public ::testing::WithParamInterface<StoredFitCase> {};

// The stored profile is chosen and applied with no edit; a name too long for its field makes Apply
// return false with one critical box and no change, otherwise the names are written as stored.
TEST_P(WirelessStoredFitTest, ApplyWritesStoredNamesWholeOrNothing)
{
    const StoredFitCase& c = GetParam();
    UseProfiles({c.profile});
    Enter();
    Choose(c.profile.strProfile_Name());
    const bool refused = !c.red.empty();
    if (refused)
        boxes.expect(kFieldsInRed);

    EXPECT_EQ(Apply(), !refused);

    EXPECT_EQ(RedLabels(), c.red);
    if (refused) {
        ASSERT_EQ(boxes.shown().size(), 1U);
        EXPECT_EQ(boxes.shown().front().title, QStringLiteral("Data Entry Error"));
        EXPECT_EQ(boxes.shown().front().style, vbCritical | vbOKOnly);
        EXPECT_EQ(ChangedFields(), QStringList());
        return;
    }
    EXPECT_EQ(Par().strProfile_Name(), c.profile.strProfile_Name());
    EXPECT_EQ(Par().strNetwork_Name(), c.profile.strNetwork_Name());
    EXPECT_EQ(Par().strPartner_Name(), c.profile.strPartner_Name());
}

// A bridge named Kept with the given network and partner names.
clsWirelessProfile BridgeNamed(const QString& network, const QString& partner = QStringLiteral("VL-Far"))
{
    clsWirelessProfile p = Bridge(QStringLiteral("Kept"), 324);
    p.set_strNetwork_Name(network);
    p.set_strPartner_Name(partner);
    return p;
}

// The same limits as for typed names: 30 characters for a bridge network, 31 for any other
// network, partner or profile name.
INSTANTIATE_TEST_SUITE_P(
    StoredFits, WirelessStoredFitTest,
    ::testing::Values(
        StoredFitCase{"BridgeNetworkNameOf30Characters", BridgeNamed(kChars32.left(30)), {}},
        StoredFitCase{"BridgeNetworkNameOf31Characters", BridgeNamed(kChars32.left(31)), {"WC_lblNetworkName"}},
        StoredFitCase{"InfrastructureNetworkNameOf31Characters", Profile(QStringLiteral("Kept"), 4, kChars32.left(31)),
                      {}},
        StoredFitCase{"ScannedNetworkNameOf32Characters", Profile(QStringLiteral("Kept"), 4, kChars32),
                      {"WC_lblNetworkName"}},
        StoredFitCase{"PartnerNameOf32Characters", BridgeNamed(QStringLiteral("Yard"), kChars32), {"WC_lblPartnerName"}},
        StoredFitCase{"ProfileNameOf32Characters", Profile(kChars32, 4, QStringLiteral("Office")), {"WC_lblProfileName"}}),
    [](const auto& row) { return std::string(row.param.name); });

// A network picked from the scan list shows whole in the name box, and OK refuses it when it does
// not fit the field of the type the pick brought.
TEST_F(WirelessPanelTest, APickedNetworkNameThatDoesNotFitIsRefusedAtOK)
{
    // A bridge pick of 31 characters and an infrastructure pick of 32, each too long for its type.
    const struct {
        const char* name;
        QString network;
        qint32 type;
    } rows[] = {
        {"a bridge of 31 characters", kChars32.left(31), 6},
        {"a network of 32 characters", kChars32, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Enter();
        Click(panel->WC_cmdAdd);
        Type(panel->WC_txtProfileName, QStringLiteral("Picked"));
        // When the network list opens, the scripted operator picks the row's network by writing
        // the selected-network global, which the panel takes back.
        ModalOperator list("frmSelectNetwork", [&row](QWidget&) {
            Network& selected = ProgramConnectionGlobals().gudtSelectedNetwork;
            selected.Network_Name = row.network;
            selected.Network_Type = row.type;
            selected.Channel_ID = 6;
        });
        Click(panel->WC_cmdScanNetworks);
        ASSERT_EQ(list.Opened(), 1);
        EXPECT_EQ(panel->WC_cboNetworkName->currentText(), row.network);
        // A bridge also needs a partner, so only the network label turns red.
        if (row.type == 6)
            Type(panel->WC_txtPartnerName, QStringLiteral("P"));
        boxes.expect(kFieldsInRed);
        Click(panel->WC_cmdOK);
        EXPECT_EQ(RedLabels(), Names{"WC_lblNetworkName"});
        EXPECT_EQ(Stored(QStringLiteral("Picked")), nullptr);
        EXPECT_TRUE(InEditMode());
        // Cancel ends the entry so the next row starts from a fresh Enter.
        Click(panel->WC_cmdCancel);
    }
    // One refusal box per row.
    EXPECT_EQ(boxes.shown().size(), 2U);
    EXPECT_EQ(ChangedFields(), QStringList());
}

TEST_F(WirelessPanelTest, CancelDropsANewProfileAndShowsTheSelectedOneAgain)
{
    // Add is opened over Lab, a network name typed without a profile name, and OK refused.
    EnterAndChoose(QStringLiteral("Lab"));
    Click(panel->WC_cmdAdd);
    TypeNetworkName(QStringLiteral("Nowhere"));
    boxes.expect(kFieldsInRed);
    Click(panel->WC_cmdOK);
    ASSERT_EQ(RedLabels(), Names{"WC_lblProfileName"});

    // Cancel drops the entry: the labels lose their red, Lab is shown again with channel 11 and
    // its peer rows, and the typed name never joined the network list.
    Click(panel->WC_cmdCancel);
    EXPECT_EQ(Stored(QStringLiteral("Dropped")), nullptr);
    EXPECT_TRUE(InViewMode());
    EXPECT_EQ(RedLabels(), Names{});
    EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), QStringLiteral("Lab"));
    EXPECT_EQ(panel->WC_txtProfileName->text(), QStringLiteral("Lab"));
    EXPECT_EQ(panel->WC_txtChannelID->text(), QStringLiteral("Channel 11"));
    EXPECT_EQ(RowControlsShown(), kPeerShown);
    EXPECT_TRUE(panel->WC_cmdEdit->isEnabled());
    EXPECT_EQ(ListEntries(panel->WC_cboNetworkName), (Names{"Office", "LabNet", "Yard", "any"}));
}

TEST_F(WirelessPanelTest, EditKeepingTheNameStoresTheChangesUnderIt)
{
    // Editing Lab's channel stores it under the same name: the profile list keeps its entries and
    // Lab stays selected, now on channel 4.
    EnterAndChoose(QStringLiteral("Lab"));
    Click(panel->WC_cmdEdit);
    EXPECT_TRUE(InEditMode());
    EXPECT_TRUE(vl::app::gblnProfileEditMode);
    EXPECT_EQ(RowControlsShown(), kPeerEditShown);
    Pick(panel->WC_cboChannelID, QStringLiteral("Channel 4"));
    Click(panel->WC_cmdOK);
    ASSERT_NE(Stored(QStringLiteral("Lab")), nullptr);
    EXPECT_EQ(Stored(QStringLiteral("Lab"))->lngChannel_ID(), 4);
    EXPECT_EQ(ListEntries(panel->WC_cboCurrentProfile),
              (Names{"Default IS Profile", "Lab", "Office", "Secure", "Short", "Yard Bridge"}));
    EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), QStringLiteral("Lab"));
    EXPECT_EQ(panel->WC_txtChannelID->text(), QStringLiteral("Channel 4"));
    EXPECT_TRUE(InViewMode());
}

// A rename only in letter case counts as the same profile: its entry is replaced, not added, and
// the collection still holds six profiles, the built-in one and the five standard ones.
TEST_F(WirelessPanelTest, EditRenamingAProfileReplacesItsEntry)
{
    EnterAndChoose(QStringLiteral("Lab"));
    Click(panel->WC_cmdEdit);
    Type(panel->WC_txtProfileName, QStringLiteral("lab"));
    Click(panel->WC_cmdOK);
    EXPECT_EQ(ListEntries(panel->WC_cboCurrentProfile),
              (Names{"Default IS Profile", "lab", "Office", "Secure", "Short", "Yard Bridge"}));
    EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), QStringLiteral("lab"));
    ASSERT_NE(Stored(QStringLiteral("lab")), nullptr);
    EXPECT_EQ(Stored(QStringLiteral("lab"))->strProfile_Name(), QStringLiteral("lab"));
    EXPECT_EQ(ProgramConnectionGlobals().gcolProfiles.size(), 6U);
}

TEST_F(WirelessPanelTest, EditToAnotherProfilesNameIsRefusedAndCancelLeavesTheStoredProfile)
{
    EnterAndChoose(QStringLiteral("Lab"));
    // A copy of Lab before the edit, to compare its file text after Cancel.
    const clsWirelessProfile unedited = *Stored(QStringLiteral("Lab"));
    Click(panel->WC_cmdEdit);
    // Another profile's name in other letters is refused while the channel change is pending.
    Type(panel->WC_txtProfileName, QStringLiteral("YARD BRIDGE"));
    Pick(panel->WC_cboChannelID, QStringLiteral("Channel 2"));
    boxes.expect(kUniqueName);
    Click(panel->WC_cmdOK);
    EXPECT_TRUE(InEditMode());

    Click(panel->WC_cmdCancel);
    QString record;
    QString beforeRecord;
    ASSERT_NE(Stored(QStringLiteral("Lab")), nullptr);
    // The file text shows Cancel left Lab exactly as stored, channel included.
    Stored(QStringLiteral("Lab"))->GetProfilesForFile(record);
    unedited.GetProfilesForFile(beforeRecord);
    EXPECT_EQ(record, beforeRecord);
    EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), QStringLiteral("Lab"));
    EXPECT_EQ(panel->WC_txtProfileName->text(), QStringLiteral("Lab"));
    EXPECT_EQ(panel->WC_txtChannelID->text(), QStringLiteral("Channel 11"));
    EXPECT_TRUE(InViewMode());
}

// The device's radio card lists channels 1 to 11. A profile on channel 13 shows no channel in the
// list (not the one the profile shown before had). An Edit with nothing changed ends as Cancel,
// refusing nothing; once the operator changes the profile, OK refuses the channel with its label
// red and stores nothing until a channel is chosen.
TEST_F(WirelessPanelTest, AChannelTheCardLacksIsNeverAnotherProfilesChannel)
{
    // A bridge on channel 13, beside a peer-to-peer profile on 13.
    clsWirelessProfile far = Bridge(QStringLiteral("Far Bridge"), 324);
    far.set_lngChannel_ID(13);
    UseProfiles({Profile(QStringLiteral("Lab"), 3, QStringLiteral("LabNet"), 11),
                 Profile(QStringLiteral("Lab 13"), 3, QStringLiteral("LabNet"), 13), far});
    for (const QString& name : {QStringLiteral("Lab 13"), QStringLiteral("Far Bridge")}) {
        SCOPED_TRACE(name.toStdString());
        // Each round starts on Lab, channel 11, so a list still holding the previous profile's
        // channel would show Channel 11.
        EnterAndChoose(QStringLiteral("Lab"));
        ASSERT_EQ(panel->WC_cboChannelID->currentText(), QStringLiteral("Channel 11"));
        Choose(name);
        EXPECT_EQ(panel->WC_txtChannelID->text(), QStringLiteral("Channel 13"));
        EXPECT_EQ(panel->WC_cboChannelID->currentIndex(), -1);

        // Edit then OK with nothing changed refuses nothing; the channel stays 13.
        Click(panel->WC_cmdEdit);
        Click(panel->WC_cmdOK);
        EXPECT_EQ(RedLabels(), Names{});
        EXPECT_TRUE(InViewMode());
        EXPECT_EQ(Stored(name)->lngChannel_ID(), 13);

        // Once the network name changes, the channel the list lacks is refused until one is
        // picked.
        Click(panel->WC_cmdEdit);
        TypeNetworkName(QStringLiteral("Plant"));
        boxes.expect(kFieldsInRed);
        Click(panel->WC_cmdOK);
        EXPECT_EQ(RedLabels(), Names{"WC_lblChannelID"});
        EXPECT_TRUE(InEditMode());
        EXPECT_EQ(Stored(name)->lngChannel_ID(), 13);

        Pick(panel->WC_cboChannelID, QStringLiteral("Channel 9"));
        Click(panel->WC_cmdOK);
        EXPECT_EQ(RedLabels(), Names{});
        EXPECT_TRUE(InViewMode());
        EXPECT_EQ(Stored(name)->lngChannel_ID(), 9);
        // Leaving ends the visit so the next round enters afresh.
        panel->WC_LeavePanel();
    }
}

// A profile keeps its own name, also a reserved one it came with from a device; no other profile,
// new or renamed, may take a reserved name.
TEST_F(WirelessPanelTest, AProfileKeepsItsOwnNameEvenAReservedOne)
{
    // Only a profile stored under a reserved name may keep it, in the same or other letters;
    // renaming Lab to the reserved or wizard name is refused, and Cancel leaves Lab on LabNet.
    UseProfiles({Profile(QStringLiteral("Default WL Profile"), 4, QStringLiteral("Office")),
                 Profile(QStringLiteral("Lab"), 3, QStringLiteral("LabNet"), 11)});
    const struct {
        const char* name;
        QString edited;
        QString typed;  // the profile name typed; empty: left as shown
        bool stored;
    } rows[] = {
        {"kept as it is", QStringLiteral("Default WL Profile"), QString(), true},
        {"kept in other letters", QStringLiteral("Default WL Profile"), QStringLiteral("default wl profile"), true},
        {"another profile renamed to it", QStringLiteral("Lab"), QStringLiteral("Default WL Profile"), false},
        {"another profile renamed to the wizard's", QStringLiteral("Lab"), QStringLiteral("Wireless Bridge Wizard"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The edited profile is the unit's, so its entry is selected and Edit is enabled.
        Enter(row.edited);
        Click(panel->WC_cmdEdit);
        if (!row.typed.isEmpty())
            Type(panel->WC_txtProfileName, row.typed);
        TypeNetworkName(QStringLiteral("Plant"));
        if (!row.stored)
            boxes.expect(kUniqueName);
        Click(panel->WC_cmdOK);
        if (row.stored) {
            const QString name = row.typed.isEmpty() ? row.edited : row.typed;
            ASSERT_NE(Stored(name), nullptr);
            EXPECT_EQ(Stored(name)->strProfile_Name(), name);
            EXPECT_EQ(Stored(name)->strNetwork_Name(), QStringLiteral("Plant"));
            EXPECT_TRUE(InViewMode());
        } else {
            EXPECT_TRUE(InEditMode());
            Click(panel->WC_cmdCancel);
            ASSERT_NE(Stored(row.edited), nullptr);
            EXPECT_EQ(Stored(row.edited)->strNetwork_Name(), QStringLiteral("LabNet"));
        }
        panel->WC_LeavePanel();
    }
}

// Turning encryption off stores WEP status 0 but keeps key index 3 and the keys, such as the
// 13-character key in slot 2.
TEST_F(WirelessPanelTest, EditWithEncryptionOffKeepsTheKeyInUse)
{
    EnterAndChoose(QStringLiteral("Secure"));
    Click(panel->WC_cmdEdit);
    panel->WC_chkEncryptionEnabled->setChecked(false);
    EXPECT_FALSE(panel->frmEncryption->isVisibleTo(panel.get()));
    Click(panel->WC_cmdOK);
    ASSERT_NE(Stored(QStringLiteral("Secure")), nullptr);
    EXPECT_EQ(Stored(QStringLiteral("Secure"))->lngWEP_Status(), 0);
    EXPECT_EQ(Stored(QStringLiteral("Secure"))->lngWEP_Index(), 3);
    EXPECT_EQ(Stored(QStringLiteral("Secure"))->lngWEP_Length(1), 13);
}

TEST_F(WirelessPanelTest, EditChoosingAnotherKeyStoresIt)
{
    EnterAndChoose(QStringLiteral("Secure"));
    Click(panel->WC_cmdEdit);
    // In edit mode the key selector and the configure buttons are enabled; picking Key 1 stores
    // index 0.
    ASSERT_TRUE(panel->WC_cboUseWEPKey->isEnabled());
    ASSERT_TRUE(panel->WC_cmdConfigure[2]->isEnabled());
    Pick(panel->WC_cboUseWEPKey, QStringLiteral("Key 1"));
    Click(panel->WC_cmdOK);
    EXPECT_EQ(Stored(QStringLiteral("Secure"))->lngWEP_Index(), 0);
}

struct DeleteCase {
    const char* name;
    const char* profile;     // the unit's profile, whose entry the loader selects
    const char* chosen;      // picked by the operator before the delete; nullptr: none
    MsgBoxResult answer;
    bool deleted;
    // networkNames: the network list after the answer.
    Names networkNames;
};

void PrintTo(const DeleteCase& row, std::ostream* out) { *out << row.name; }

class WirelessDeleteTest : public WirelessPanelTest, public ::testing::WithParamInterface<DeleteCase> {};

// A delete removes the profile on show; the program's selection after it chooses nothing: the unit
// is shown again with its record's values, and nothing is written into the record.
TEST_P(WirelessDeleteTest, DeleteAsksRemovesTheProfileAndWritesNothingIntoTheUnit)
{
    // The entry on show before Delete is the one removed on Yes; the list then selects the unit's
    // own entry, or none when that one was deleted, with the record's values still on show and
    // nothing written.
    const DeleteCase& c = GetParam();
    Enter(QString::fromLatin1(c.profile));
    if (c.chosen)
        Choose(QString::fromLatin1(c.chosen));
    const QString onShow = panel->WC_cboCurrentProfile->currentText();
    boxes.expect(kDeleteQuestion, c.answer);
    Click(panel->WC_cmdDelete);
    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown().front().title, QStringLiteral("Confirmation Required"));
    EXPECT_EQ(boxes.shown().front().style, vbYesNoCancel);
    // The profile is gone only on Yes.
    EXPECT_EQ(Stored(onShow) == nullptr, c.deleted);
    EXPECT_EQ(ListEntries(panel->WC_cboNetworkName), c.networkNames);
    if (c.deleted) {
        // A deleted profile also leaves the selector.
        EXPECT_EQ(panel->WC_cboCurrentProfile->findText(onShow), -1);
        // The unit's own entry, or none when it was the one deleted; its values on show.
        const QString unitEntry = onShow == QLatin1String(c.profile) ? QString() : QString::fromLatin1(c.profile);
        EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), unitEntry);
        EXPECT_EQ(panel->WC_txtProfileName->text(), QString::fromLatin1(c.profile));
        EXPECT_EQ(panel->WC_cmdEdit->isEnabled(), !unitEntry.isEmpty());
        EXPECT_TRUE(Apply());
        EXPECT_EQ(ChangedFields(), QStringList());
        EXPECT_FALSE(blnParameterChanged);
    } else {
        EXPECT_EQ(panel->WC_cboCurrentProfile->currentText(), onShow);
    }
    // Whatever the answer, the panel stays in view mode with the selector usable.
    EXPECT_TRUE(panel->WC_cboCurrentProfile->isEnabled());
}

// Deleting Lab drops LabNet from the network list; deleting Secure keeps Office, still used by
// Office and Short; No and Cancel change nothing.
INSTANTIATE_TEST_SUITE_P(
    Deletes, WirelessDeleteTest,
    ::testing::Values(
        DeleteCase{"TheLastProfileOfANetworkTakesItsName", "Lab", nullptr, vbYes, true, {"Office", "Yard", "any"}},
        DeleteCase{"ANameAnotherProfileUsesStays", "Secure", nullptr, vbYes, true, {"Office", "LabNet", "Yard", "any"}},
        DeleteCase{"AChosenProfileDeletedShowsTheUnitAgain", "Office", "Lab", vbYes, true, {"Office", "Yard", "any"}},
        DeleteCase{"NoKeepsEverything", "Lab", nullptr, vbNo, false, {"Office", "LabNet", "Yard", "any"}},
        DeleteCase{"CancelKeepsEverything", "Lab", nullptr, vbCancel, false, {"Office", "LabNet", "Yard", "any"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Edit mode and the link.

struct LinkCase {
    const char* name;
    // connectedAtStart: false disconnects before Edit.
    bool connectedAtStart;
    // dropsDuringEdit: the device is powered off while the entry is open.
    bool dropsDuringEdit;
    bool ok;  // ends with OK, else with Cancel
};

class WirelessEditLinkTest : public WirelessPanelTest, public ::testing::WithParamInterface<LinkCase> {};

// The loss handling is put off while a profile is entered and handed back once when it ends,
// however it ends; the connection flow handles a loss noted meanwhile then.
TEST_P(WirelessEditLinkTest, ALossDuringEditModeIsPutOffUntilItEnds)
{
    // Edit defers loss handling even without a link; a power-off during the entry is noticed
    // within ten seconds yet leaves edit mode in place. OK or Cancel lifts the deferral, with
    // exactly one request to defer and one to release.
    const LinkCase& c = GetParam();
    Enter(QStringLiteral("Lab"));
    if (!c.connectedAtStart)
        controller->Disconnect();
    Click(panel->WC_cmdEdit);
    EXPECT_TRUE(deferDisconnect);
    if (c.dropsDuringEdit) {
        device->PowerOff();
        ASSERT_TRUE(WaitUntil([this] { return !Connected(); }, 10000));
        EXPECT_TRUE(InEditMode());
    }
    Click(c.ok ? panel->WC_cmdOK : panel->WC_cmdCancel);
    EXPECT_FALSE(deferDisconnect);
    EXPECT_EQ(deferCalls, std::vector<bool>({true, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Links, WirelessEditLinkTest,
    ::testing::Values(LinkCase{"DroppedThenOK", true, true, true},
                      LinkCase{"DroppedThenCancel", true, true, false},
                      LinkCase{"KeptThenOK", true, false, true},
                      LinkCase{"NotConnectedAtTheStart", false, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// The apply step leaves an add or edit under way alone: the panel stays.
TEST_F(WirelessPanelTest, ThePanelIsNotLeftWhileAProfileIsEntered)
{
    Enter(QStringLiteral("Lab"));
    Click(panel->WC_cmdEdit);
    // Apply refuses to leave while Edit is open, writes nothing and keeps edit mode.
    EXPECT_FALSE(Apply());
    EXPECT_EQ(ChangedFields(), QStringList());
    EXPECT_TRUE(InEditMode());
}

// The network list and the WEP key dialog, each answered by a scripted operator.

TEST_F(WirelessPanelTest, ScanNetworksHandsThePanelsValuesToTheListAndTakesThePickBack)
{
    // Add with the name Picked and network Mine; the scripted list records what the panel handed
    // it, then picks Far Net, peer-to-peer on channel 11 with encryption.
    Enter(QStringLiteral("Office"));
    Click(panel->WC_cmdAdd);
    Type(panel->WC_txtProfileName, QStringLiteral("Picked"));
    TypeNetworkName(QStringLiteral("Mine"));
    Network prefilled;
    ModalOperator list("frmSelectNetwork", [&prefilled](QWidget&) {
        Network& selected = ProgramConnectionGlobals().gudtSelectedNetwork;
        prefilled = selected;
        selected.Network_Name = QStringLiteral("Far Net");
        selected.Channel_ID = 11;
        selected.Network_Type = 3;
        selected.Encryption_Enabled = true;
    });
    Click(panel->WC_cmdScanNetworks);
    ASSERT_EQ(list.Opened(), 1);
    // The panel hands over its own values: the typed name, type 4, channel 1 for list entry 0 and
    // encryption off; it also sets the reset flag.
    EXPECT_EQ(prefilled.Network_Name, QStringLiteral("Mine"));
    EXPECT_EQ(prefilled.Network_Type, 4);
    EXPECT_EQ(prefilled.Channel_ID, 1);
    EXPECT_FALSE(prefilled.Encryption_Enabled);
    EXPECT_TRUE(resetOnLeave);

    // The pick fills the entry: its name appended to the list and selected, peer rows shown,
    // channel 11, encryption checked with the key buttons enabled.
    EXPECT_EQ(panel->WC_cboNetworkName->currentText(), QStringLiteral("Far Net"));
    EXPECT_EQ(ListEntries(panel->WC_cboNetworkName).back(), QStringLiteral("Far Net"));
    EXPECT_EQ(panel->WC_cboNetworkType->currentText(), QStringLiteral("Peer-To-Peer"));
    EXPECT_EQ(RowControlsShown(), kPeerEditShown);
    EXPECT_EQ(panel->WC_cboChannelID->currentText(), QStringLiteral("Channel 11"));
    EXPECT_TRUE(panel->WC_chkEncryptionEnabled->isChecked());
    EXPECT_TRUE(panel->WC_cmdConfigure[0]->isEnabled());
    EXPECT_TRUE(InEditMode());
    // The pick becomes part of the profile being entered; the record is not touched.
    EXPECT_EQ(ChangedFields(), QStringList());
}

TEST_F(WirelessPanelTest, ScanNetworksWithoutAPickKeepsWhatThePanelShowed)
{
    // The operator closes the list without touching the selection, so what the panel handed over
    // comes back: Lab's values stay and the network list gains nothing.
    EnterAndChoose(QStringLiteral("Lab"));
    Click(panel->WC_cmdEdit);
    ModalOperator list("frmSelectNetwork", [](QWidget&) {});
    Click(panel->WC_cmdScanNetworks);
    ASSERT_EQ(list.Opened(), 1);
    EXPECT_EQ(panel->WC_cboNetworkName->currentText(), QStringLiteral("LabNet"));
    EXPECT_EQ(panel->WC_cboNetworkType->currentText(), QStringLiteral("Peer-To-Peer"));
    EXPECT_EQ(panel->WC_cboChannelID->currentText(), QStringLiteral("Channel 11"));
    EXPECT_FALSE(panel->WC_chkEncryptionEnabled->isChecked());
    EXPECT_EQ(ListEntries(panel->WC_cboNetworkName), (Names{"Office", "LabNet", "Yard", "any"}));
}

TEST_F(WirelessPanelTest, ScanNetworksDoesNothingWithoutAConnection)
{
    // With the link dropped in edit mode, Scan Networks opens no list and leaves the reset flag
    // unset.
    Enter(QStringLiteral("Lab"));
    Click(panel->WC_cmdEdit);
    controller->Disconnect();
    ModalOperator list("frmSelectNetwork", [](QWidget&) {});
    Click(panel->WC_cmdScanNetworks);
    EXPECT_EQ(list.Opened(), 0);
    EXPECT_FALSE(resetOnLeave);
}

TEST_F(WirelessPanelTest, AKeyConfiguredInTheDialogShowsInItsRowAndTheSelector)
{
    // Two is stored with keys in slots 1 and 2 and slot 1 in use.
    UseProfiles({WithKeys(Profile(QStringLiteral("Two"), 4, QStringLiteral("Office")),
                          {{{5, "abcde", 0}, {5, "fghij", 0}, {0, "", 0}, {0, "", 0}}}, 0)});
    EnterAndChoose(QStringLiteral("Two"));
    Click(panel->WC_cmdEdit);
    // Key 2 is chosen before the dialog opens, to see that the refresh keeps the choice.
    Pick(panel->WC_cboUseWEPKey, QStringLiteral("Key 2"));
    // The operator enters a 128-bit key 3 in the dialog, which writes it into the profile on show.
    ModalOperator dialog("frmConfigureKeys", [](QWidget&) {
        gobjCurrentProfile.set_lngWEP_Length(2, 13);
        gobjCurrentProfile.set_strWEP_Key(2, QStringLiteral("klmnopqrstuvw"));
    });
    // The dialog writes gobjCurrentProfile, the profile being entered; after it closes the panel
    // shows slot 3 as 128-bit with 13 masks and lists it in the selector.
    Click(panel->WC_cmdConfigure[2]);
    ASSERT_EQ(dialog.Opened(), 1);
    EXPECT_EQ(panel->WC_lblKey[2]->text(), QStringLiteral("128-bit"));
    EXPECT_EQ(panel->WC_txtKey[2]->text(), QString(13, QLatin1Char('*')));
    EXPECT_EQ(ListEntries(panel->WC_cboUseWEPKey), (Names{"Key 1", "Key 2", "Key 3"}));
    // The key the operator chose before stays chosen.
    EXPECT_EQ(panel->WC_cboUseWEPKey->currentText(), QStringLiteral("Key 2"));

    // OK stores the edit with its new key; the collection held the old one until then.
    EXPECT_EQ(Stored(QStringLiteral("Two"))->lngWEP_Length(2), 0);
    // The stored Two keeps an empty slot 3 until OK stores the entered profile, with index 1 for
    // Key 2.
    Click(panel->WC_cmdOK);
    EXPECT_EQ(Stored(QStringLiteral("Two"))->lngWEP_Length(2), 13);
    EXPECT_EQ(Stored(QStringLiteral("Two"))->lngWEP_Index(), 1);
}

// The WEP key window driven by the names of its controls, as the operator types into it.
TEST_F(WirelessPanelTest, AKeyTypedInTheKeyWindowIsStoredWithTheNewProfile)
{
    Enter(QStringLiteral("Office"));
    Click(panel->WC_cmdAdd);
    Type(panel->WC_txtProfileName, QStringLiteral("Typed Key"));
    TypeNetworkName(QStringLiteral("Office"));
    // Encryption is checked so the key rows can be configured.
    panel->WC_chkEncryptionEnabled->setChecked(true);
    // The window is driven through its named text box and OK button; five typed characters become
    // a 64-bit key.
    ModalOperator window("frmConfigureKeys", [](QWidget& dialog) {
        auto* key = dialog.findChild<QLineEdit*>(QStringLiteral("WC_txtAsciiKey"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("WC_cmdOK"));
        ASSERT_TRUE(key && ok);
        QTest::keyClicks(key, QStringLiteral("q7#Lp"));
        ok->click();
    });
    Click(panel->WC_cmdConfigure[1]);
    ASSERT_EQ(window.Opened(), 1);
    EXPECT_EQ(panel->WC_lblKey[1]->text(), QStringLiteral("64-bit"));
    EXPECT_EQ(panel->WC_txtKey[1]->text(), QStringLiteral("*****"));
    Pick(panel->WC_cboUseWEPKey, QStringLiteral("Key 2"));
    Click(panel->WC_cmdOK);

    // The new profile stores WEP on, Key 2 in use and the typed key text.
    const clsWirelessProfile* stored = Stored(QStringLiteral("Typed Key"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->lngWEP_Status(), 1);
    EXPECT_EQ(stored->lngWEP_Index(), 1);
    EXPECT_EQ(stored->lngWEP_Length(1), 5);
    EXPECT_EQ(stored->strWEP_Key(1), QStringLiteral("q7#Lp"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(WirelessPanelTest, CancelDropsAKeyConfiguredDuringTheEdit)
{
    // A key written into the profile being entered during an Edit is dropped by Cancel: neither
    // the stored Office nor gobjCurrentProfile keeps it.
    Enter(QStringLiteral("Office"));
    Click(panel->WC_cmdEdit);
    panel->WC_chkEncryptionEnabled->setChecked(true);
    ModalOperator dialog("frmConfigureKeys", [](QWidget&) {
        gobjCurrentProfile.set_lngWEP_Length(0, 5);
        gobjCurrentProfile.set_strWEP_Key(0, QStringLiteral("abcde"));
    });
    Click(panel->WC_cmdConfigure[0]);
    ASSERT_EQ(dialog.Opened(), 1);
    Click(panel->WC_cmdCancel);
    EXPECT_EQ(Stored(QStringLiteral("Office"))->lngWEP_Length(0), 0);
    EXPECT_EQ(gobjCurrentProfile.lngWEP_Length(0), 0);
}

}  // namespace
}  // namespace vl::test
