// The Ethernet panel over the records of a connected device: when it opens, what it shows by
// firmware build level, the typing of the default-route address, the refusals with their red
// labels and one box, what it writes, and that a visit which edits nothing changes nothing.

#include "editor/EthernetPanel.h"

#include "editor/frmIPConfiguration.h"
#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include "platform/Tone.h"
#include "tests/app/editor/EditorOnSimDevice.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

using vl::app::EthernetPanel;
using vl::app::FieldMarkedRefused;
using vl::app::TextBoxLocked;

// Prompt of the single critical box that apply shows when any field is refused. A case registers
// it with boxes.expect before calling Apply so the scripted box can answer it, then compares the
// shown box's prompt with it.
const QString kRefusedText = QStringLiteral("Fields in red were set to inproper settings");
// Default-route address in the six-pair, colon-separated upper-case form that apply writes.
// LoadWithDefaultRoute loads it unless given another.
const QString kRouteMac = QStringLiteral("00:40:9D:2A:1B:0C");
// Caption of the choice box while it is checked, that is while the record's route choice is 0 and
// the unit searches with ARP.
const QString kArpCaption = QStringLiteral("Automatically search for unknown Ethernet Addresses (ARP)");
// Caption of the same box while it is unchecked, for any route choice other than 0 (a fixed
// default route).
const QString kRouteCaption = QStringLiteral("Enter a default Ethernet MAC Address for unknown routes");

using RecordEdit = std::function<void(clsParameter_1&)>;

// Adds the Ethernet panel to the connected fixture. The panel is built once per test and reloaded
// by each case's VL_LoadSettings, so rows within one test share it and must leave it with
// VL_LeavePanel.
class EthernetPanelTest : public EditorOnSimDevice {
protected:
    void SetUp() override
    {
        EditorOnSimDevice::SetUp();
        // The base's ASSERTs end only the base SetUp. Returning here keeps the panel from being
        // built over a device that failed to start or connect.
        if (HasFatalFailure())
            return;
        vl::app::EthernetPanelHost host;
        // The panel reaches the controller only through this callable, which reads the fixture's
        // pointer at each call.
        host.controller = [this] { return controller.get(); };
        // The panel raises this flag; the Change IP Information case expects it set after the
        // window's OK.
        host.blnIPSettingsChanged = &ipSettingsChanged;
        panel = std::make_unique<EthernetPanel>(host);
        panel->resize(460, 360);
        panel->show();
        // Default build level for cases that set none. At 8 the panel shows DHCP (shown from level
        // 6) and enables the ARP choice (enabled from level 3), as the ShownCase rows trace.
        SetLevel(8);
        // Each beep is kept as (frequency, ms) so the typing cases can count refused keys. Each
        // one is expected at 880 Hz for 250 ms.
        vl::SetBeepRecorder([this](int frequency, int ms) { beeps.emplace_back(frequency, ms); });
    }

    void TearDown() override
    {
        // Cleared first so that nothing beeps into a lambda whose fixture is going away.
        vl::SetBeepRecorder({});
        // The panel goes before the base TearDown resets the controller, because its host callable
        // reads that controller.
        panel.reset();
        EditorOnSimDevice::TearDown();
    }

    // Written into the program's connection globals, which the base fixture clears before and
    // after each test. Cases set it before VL_LoadSettings.
    static void SetLevel(qint32 level) { vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = level; }

    // The device's records with Ethernet options `options` (the simulated boot block has none),
    // then `edit`; nothing counted as changed.
    void LoadDevice(const RecordEdit& edit = {}, const QString& options = QStringLiteral("1"))
    {
        // The options and the case's edit run inside LoadRecords' adjust step. They therefore
        // become part of the baseline that ChangedFields compares against, and count as no change.
        LoadRecords([&](clsParameter_1& par, clsBoot_Block& boot) {
            // The gate rows show the panel opens only when this string's first character is '1':
            // "1" and "10BaseT" open, while "0", an empty string and " 1" do not.
            boot.set_strEthernet_Options(options);
            if (edit)
                edit(par);
        });
    }

    // Loaded with a fixed default route, so that the default-route box takes typing.
    void LoadWithDefaultRoute(const QString& mac = kRouteMac)
    {
        LoadDevice([&](clsParameter_1& par) {
            // Any value but 0 is shown as a fixed route. With 1 the default-route box is unlocked,
            // so typing cases can use it.
            par.set_lngUse_Default_Route_MAC(1);
            par.set_strDefault_Route_Mac_Address(mac);
        });
        // Loads the panel here, unlike LoadDevice, which leaves the load to the caller.
        panel->VL_LoadSettings();
    }

    bool Apply()
    {
        // VL_ApplySettings reports through this out-parameter. It stays true when nothing is
        // refused, and also when the panel is closed or unconnected and checks nothing.
        bool ok = false;
        panel->VL_ApplySettings(ok);
        return ok;
    }

    std::unique_ptr<EthernetPanel> panel;
    bool ipSettingsChanged = false;
    // Filled by the recorder set in SetUp; typing cases clear it per row.
    std::vector<std::pair<int, int>> beeps;
};

// What the panel shows while it is left: nothing to read or change.
void ExpectReadOnlyAndEmpty(const EthernetPanel& p)
{
    // Only these four boxes are checked for the lock and the locked back colour; the MAC address
    // box is checked just for being empty below.
    for (const QLineEdit* box : {p.VL_txtVLName, p.VL_txtIPAddress, p.VL_txtSubnetMask, p.VL_txtGateway}) {
        EXPECT_TRUE(TextBoxLocked(box)) << box->objectName().toStdString();
        EXPECT_EQ(box->palette().color(QPalette::Base), vl::app::kLockedBackColor) << box->objectName().toStdString();
    }
    // The MAC address box is among the boxes that must be emptied, although it is not checked for
    // the lock.
    for (const QLineEdit* box : {p.VL_txtVLName, p.VL_txtIPAddress, p.VL_txtSubnetMask, p.VL_txtMACAddress, p.VL_txtGateway})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    // The Change IP Information button and the ARP choice are both disabled while the panel is
    // left.
    EXPECT_FALSE(p.VL_cmdChangeIPInformation->isEnabled());
    EXPECT_FALSE(p.VL_chkUseDefaultRouteMac->isEnabled());
}

TEST_F(EthernetPanelTest, ControlsCarryTheirCaptionsAndStartReadOnly)
{
    const EthernetPanel& p = *panel;
    const std::vector<std::pair<const QLabel*, const char*>> labels{
        {p.VL_lblVLName, "Controller Name:"},  {p.VL_lblDefaultAddress, "Default Address:"},
        {p.VL_lblMACAddress, "MAC Address:"},  {p.VL_lbl[0], "IP Configuration:"},
        {p.VL_lbl[1], "Static IP Address:"},   {p.VL_lbl[2], "Subnet Mask:"},
        {p.VL_lbl[3], "Gateway:"}};
    for (const auto& [label, caption] : labels)
        EXPECT_EQ(label->text(), QString::fromLatin1(caption));
    EXPECT_EQ(p.VL_cmdChangeIPInformation->text(), "Change IP Information");
    EXPECT_EQ(p.VL_chkUseDefaultRouteMac->text(), kArpCaption);
    // Before any load the box starts checked, that is, searching with ARP.
    EXPECT_TRUE(p.VL_chkUseDefaultRouteMac->isChecked());
    const std::vector<std::pair<const QWidget*, const char*>> tips{
        {p.VL_txtVLName, "Displays/sets the name of the VL."},
        {p.VL_txtIPAddress, "Displays the IP address of the VL."},
        {p.VL_txtSubnetMask, "Displays the subnet mask of the VL."},
        {p.VL_txtGateway, "Displays the gateway of the VL."},
        {p.VL_txtIPAddressType, "Displays the IP address type."},
        {p.VL_txtMACAddress, "Displays the MAC Address of the VL."},
        {p.VL_chkUseDefaultRouteMac,
         "Allows you to choose whether the VL will use a default MAC address for all unknown packets on the wireless "
         "network or will automatically search (ARP)."},
        {p.VL_txtDefaultMACAddress,
         "Displays/sets the MAC address of the router you would like all unknown wireless packets to be forwarded to."},
        {p.VL_cmdChangeIPInformation, "Shows the dialog box used to change the IP information."}};
    for (const auto& [control, tip] : tips)
        EXPECT_EQ(control->toolTip(), QString::fromLatin1(tip)) << control->objectName().toStdString();
    // The display boxes are no tab stops; the name box comes first.
    for (const QLineEdit* box : {p.VL_txtIPAddress, p.VL_txtSubnetMask, p.VL_txtGateway, p.VL_txtIPAddressType,
                                 p.VL_txtMACAddress, p.VL_txtDefaultMACAddress})
        EXPECT_FALSE(box->focusPolicy() & Qt::TabFocus) << box->objectName().toStdString();
    // Because the display boxes take no tab focus, focus goes straight from the name box to the
    // button.
    EXPECT_EQ(p.VL_txtVLName->nextInFocusChain(), p.VL_cmdChangeIPInformation);
    // Both boxes start locked even before the first load, alongside the four checked by
    // ExpectReadOnlyAndEmpty.
    EXPECT_TRUE(TextBoxLocked(p.VL_txtDefaultMACAddress));
    EXPECT_TRUE(TextBoxLocked(p.VL_txtIPAddressType));
    ExpectReadOnlyAndEmpty(p);
}

struct GateCase {
    const char* name;
    // The boot block's Ethernet options string, loaded through LoadDevice.
    QString options;
    // Whether the panel shows the record and writes the name typed into it.
    bool opens;
};

TEST_F(EthernetPanelTest, OnlyADeviceWhoseEthernetOptionsBeginWithOneIsShownAndWritten)
{
    // Only the first character counts. " 1" stays closed, so the options are not trimmed before
    // the test.
    const GateCase rows[] = {
        {"options 1", QStringLiteral("1"), true},
        {"options beginning with 1", QStringLiteral("10BaseT"), true},
        {"options 0", QStringLiteral("0"), false},
        {"no options", QString(), false},
        {"options with a leading blank", QStringLiteral(" 1"), false},
    };
    for (const GateCase& row : rows) {
        SCOPED_TRACE(row.name);
        // The distinct name makes a shown record visible in the name box.
        LoadDevice([](clsParameter_1& par) { par.set_strVL_Name(QStringLiteral("Gate-Name")); }, row.options);
        panel->VL_LoadSettings();
        EXPECT_EQ(panel->VL_txtVLName->text(), row.opens ? "Gate-Name" : "");
        EXPECT_EQ(TextBoxLocked(panel->VL_txtVLName), !row.opens);
        // The record's address as downloaded from the simulated device is its own kDeviceIP.
        EXPECT_EQ(panel->VL_txtIPAddress->text(), row.opens ? kDeviceIP : QString());
        EXPECT_EQ(panel->VL_cmdChangeIPInformation->isEnabled(), row.opens);

        // A closed panel writes nothing, whatever its boxes hold.
        panel->VL_txtVLName->setText(QStringLiteral("Renamed"));
        // A closed panel refuses nothing, so apply succeeds even though nothing is written.
        EXPECT_TRUE(Apply());
        // An open panel writes exactly the one field that was edited.
        EXPECT_EQ(ChangedFields(), row.opens ? QStringList{"strVL_Name"} : QStringList{});
        EXPECT_TRUE(boxes.shown().empty());
        panel->VL_LeavePanel();
        // Each row ends with the panel left, so the next row's load starts from the read-only,
        // empty state.
        ExpectReadOnlyAndEmpty(*panel);
    }
}

TEST_F(EthernetPanelTest, WithoutAConnectionItStaysEmptyAndLetsItselfBeLeft)
{
    LoadDevice();
    panel->VL_LoadSettings();
    // Proves the panel opens over this record while connected, so the later empty result is due
    // only to the disconnect.
    ASSERT_EQ(panel->VL_txtVLName->text(), Par().strVL_Name());
    panel->VL_LeavePanel();
    controller->Disconnect();
    ASSERT_FALSE(Connected());
    // Restores the downloaded images and the options "1", since the controller still holds its
    // records after Disconnect.
    LoadDevice();  // the options say "1"; only the connection is missing

    panel->VL_LoadSettings();
    ExpectReadOnlyAndEmpty(*panel);
    // An empty name would be refused by an open panel. Here apply succeeds with no box, so an
    // unconnected load checks and writes nothing.
    panel->VL_txtVLName->setText(QString());
    EXPECT_TRUE(Apply());
    EXPECT_TRUE(ChangedFields().isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
}

// The leave keeps the address type and the default-route box; loaded while no connection is
// complete, the panel shows neither of the unit loaded before, nor takes typing into them.
TEST_F(EthernetPanelTest, LoadedWithoutAConnectionItShowsNothingOfTheUnitLoadedBefore)
{
    LoadWithDefaultRoute();
    // A fixed route is loaded first, so the default-route box and the address type hold text from
    // the earlier unit.
    ASSERT_EQ(panel->VL_txtDefaultMACAddress->text(), kRouteMac);
    ASSERT_FALSE(panel->VL_txtIPAddressType->text().isEmpty());
    panel->VL_LeavePanel();
    controller->Disconnect();
    ASSERT_FALSE(Connected());

    // Reloaded after the disconnect; the earlier unit's address type and default route must be
    // cleared rather than carried over.
    panel->VL_LoadSettings();
    ExpectReadOnlyAndEmpty(*panel);
    EXPECT_EQ(panel->VL_txtDefaultMACAddress->text(), QString());
    EXPECT_TRUE(TextBoxLocked(panel->VL_txtDefaultMACAddress));
    EXPECT_FALSE(panel->VL_txtDefaultMACAddress->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(panel->VL_txtIPAddressType->text(), QString());
}

struct ShownCase {
    const char* name;
    qint32 level;
    // The record's lngDHCP_Enabled; 1 means DHCP on when the level allows it to be shown.
    qint32 dhcpEnabled;
    // The record's lngDHCP_Direction. 1 shows as wireless; 0 and 2 both show as Ethernet.
    qint32 dhcpDirection;
    // The record's lngUse_Default_Route_MAC. 0 shows as searching with ARP; any other value shows
    // as a fixed route.
    qint32 useDefaultRoute;
    // Expected text of the address type box.
    const char* typeText;
    bool choiceEnabled;  // the ARP check box
};

TEST_F(EthernetPanelTest, ShowsTheRecordByFirmwareBuildLevel)
{
    // Traced: DHCP enabled with direction 1 at level 6 shows "DHCP enabled - Wireless". The same
    // record at level 5 shows "Static IP Address". Level 65535 still shows DHCP. The choice is
    // enabled at level 3 and disabled at level 2, where it still shows the record's value.
    const ShownCase rows[] = {
        {"static address", 8, 0, 0, 0, "Static IP Address", true},
        {"DHCP on the wireless side", 6, 1, 1, 0, "DHCP enabled - Wireless", true},
        {"DHCP direction 0 shows as Ethernet", 6, 1, 0, 0, "DHCP enabled - Ethernet", true},
        {"DHCP on the Ethernet side, firmware beyond the table", 65535, 1, 2, 1, "DHCP enabled - Ethernet", true},
        {"DHCP not shown below level 6", 5, 1, 1, 1, "Static IP Address", true},
        {"the default route from level 3", 3, 0, 0, 1, "Static IP Address", true},
        {"level 2 shows the record's fixed route, locked", 2, 0, 0, 1, "Static IP Address", false},
        {"level 2 shows the record's ARP choice, locked", 2, 0, 0, 0, "Static IP Address", false},
    };
    for (const ShownCase& row : rows) {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        LoadDevice([&](clsParameter_1& par) {
            par.set_strVL_Name(QStringLiteral("Shown-Name"));
            par.set_strIP_Address(QStringLiteral("10.77.0.31"));
            par.set_strSubnet_Mask(QStringLiteral("255.255.0.0"));
            par.set_strGateway(QStringLiteral("10.77.0.254"));
            par.set_lngDHCP_Enabled(row.dhcpEnabled);
            par.set_lngDHCP_Direction(row.dhcpDirection);
            par.set_lngUse_Default_Route_MAC(row.useDefaultRoute);
            // The address is in the record for every row; the box shows it only when the row's
            // choice is a fixed route.
            par.set_strDefault_Route_Mac_Address(kRouteMac);
        });
        panel->VL_LoadSettings();

        const EthernetPanel& p = *panel;
        EXPECT_EQ(p.VL_txtVLName->text(), "Shown-Name");
        EXPECT_FALSE(TextBoxLocked(p.VL_txtVLName));
        EXPECT_EQ(p.VL_txtVLName->palette().color(QPalette::Base), vl::app::EditableBackColor());
        EXPECT_EQ(p.VL_txtIPAddress->text(), "10.77.0.31");
        EXPECT_EQ(p.VL_txtSubnetMask->text(), "255.255.0.0");
        EXPECT_EQ(p.VL_txtGateway->text(), "10.77.0.254");
        EXPECT_EQ(p.VL_txtMACAddress->text(), controller->Boot_Block()->strMac_Address());
        EXPECT_EQ(p.VL_txtIPAddressType->text(), QString::fromLatin1(row.typeText));
        EXPECT_TRUE(p.VL_cmdChangeIPInformation->isEnabled());
        EXPECT_EQ(p.VL_chkUseDefaultRouteMac->isEnabled(), row.choiceEnabled);
        // For example, the level-3 row with choice 1 gives the box unchecked, the route caption,
        // kRouteMac shown, editable, with the editable colour and a tab stop. A row with choice 0
        // gives the opposite on each count.
        const bool arp = row.useDefaultRoute == 0;
        EXPECT_EQ(p.VL_chkUseDefaultRouteMac->isChecked(), arp);
        EXPECT_EQ(p.VL_chkUseDefaultRouteMac->text(), arp ? kArpCaption : kRouteCaption);
        EXPECT_EQ(p.VL_txtDefaultMACAddress->text(), arp ? QString() : kRouteMac);
        EXPECT_EQ(TextBoxLocked(p.VL_txtDefaultMACAddress), arp);
        EXPECT_EQ(p.VL_txtDefaultMACAddress->palette().color(QPalette::Base),
                  arp ? vl::app::kLockedBackColor : vl::app::EditableBackColor());
        EXPECT_EQ(static_cast<bool>(p.VL_txtDefaultMACAddress->focusPolicy() & Qt::TabFocus), !arp);
        // The panel keeps the address and mask it loaded in these members; leaving keeps the
        // address (checked below).
        EXPECT_EQ(p.strLoadedIPAddress, "10.77.0.31");
        EXPECT_EQ(p.strLoadedSubnetMask, "255.255.0.0");

        // Leaving keeps the address type, the route choice and the default-route box.
        panel->VL_LeavePanel();
        ExpectReadOnlyAndEmpty(p);
        // The address type, the choice and the default-route box are not cleared by the leave;
        // only the fields ExpectReadOnlyAndEmpty names are.
        EXPECT_EQ(p.VL_txtIPAddressType->text(), QString::fromLatin1(row.typeText));
        EXPECT_EQ(p.VL_chkUseDefaultRouteMac->isChecked(), arp);
        EXPECT_EQ(p.VL_txtDefaultMACAddress->text(), arp ? QString() : kRouteMac);
        EXPECT_EQ(p.strLoadedIPAddress, "10.77.0.31");
    }
}

// The route choice is the same on both visits; the box still shows the second device's address.
TEST_F(EthernetPanelTest, AFixedRouteShowsTheAddressOfTheDeviceLoadedLast)
{
    // The two loads differ only in the address, so the route choice the box shows stays the same
    // across both visits.
    LoadWithDefaultRoute(QStringLiteral("02:00:00:00:00:01"));
    panel->VL_LeavePanel();
    LoadWithDefaultRoute(QStringLiteral("02:00:00:00:00:02"));
    EXPECT_FALSE(panel->VL_chkUseDefaultRouteMac->isChecked());
    // The second load must replace the address shown from the first one, not keep it.
    EXPECT_EQ(panel->VL_txtDefaultMACAddress->text(), "02:00:00:00:00:02");
}

// Keys as the operator presses them: '\b' Backspace, '\r' Enter, '\x01' Home, '\x7f' Delete.
void Press(QWidget* box, const QString& keys)
{
    // Each character is sent as a separate key click on the widget, so the box sees the keys one
    // at a time as typed.
    for (const QChar key : keys) {
        switch (key.unicode()) {
        case '\b': QTest::keyClick(box, Qt::Key_Backspace); break;
        case '\r': QTest::keyClick(box, Qt::Key_Return); break;
        // Home moves the cursor to the start; the typing rows then expect the cursor at 0 instead
        // of at the end.
        case 0x01: QTest::keyClick(box, Qt::Key_Home); break;
        case 0x7f: QTest::keyClick(box, Qt::Key_Delete); break;
        // Every other character is sent as its Latin-1 key.
        default: QTest::keyClick(box, key.toLatin1()); break;
        }
    }
}

struct TypingCase {
    const char* name;
    // The cursor is put at the end of this text before the keys are pressed.
    QString start;  // set from code, with the cursor at the end
    QString keys;
    // When not empty, put on the clipboard and pasted after the keys.
    QString pasted;
    QString after;
    // How many beeps the row's keys cause; each refused key beeps once.
    std::size_t beeps;
};

TEST_F(EthernetPanelTest, TypedHexDigitsAreFormattedInPairs)
{
    // Traced for "ab1c": a becomes A, then b gives "AB" and a separator follows the complete pair,
    // giving "AB:". Then 1 and c give "AB:1C:". Twelve digits make 17 characters, and the
    // separator after the last pair is not added; a thirteenth digit is dropped silently. Each of
    // the five keys G, :, -, z and space beeps.
    const TypingCase rows[] = {
        {"a separator follows each complete pair", "", "AAB", "", "AA:B", 0},
        {"lower-case digits are typed upper-case", "", "ab1c", "", "AB:1C:", 0},
        {"twelve digits: six pairs, the last separator cut by the limit", "", "0123456789ab", "",
         "01:23:45:67:89:AB", 0},
        {"a thirteenth digit is refused", "", "0123456789abc", "", "01:23:45:67:89:AB", 0},
        {"other keys are refused with a beep", "AA:", "G:-z ", "", "AA:", 5},
        {"Enter is dropped without a beep", "AA:", "\r", "", "AA:", 0},
        {"Backspace on a complete address drops the last pair", "AA:BB:CC:DD:EE:FF", "\b", "", "AA:BB:CC:DD:EE:", 0},
        {"a second Backspace drops the pair before", "AA:BB:CC:DD:EE:FF", "\b\b", "", "AA:BB:CC:DD:", 0},
        {"Backspace after a lone digit leaves the pair and its separator", "AA:B", "\b", "", "AA:", 0},
        {"Backspace of the only digit", "A", "\b", "", "", 0},
        {"Delete is not reformatted", "AA:BB", QStringLiteral("\x01\x7f"), "", "A:BB", 0},
        {"text set from code is not reformatted", "aabbcc", "", "", "aabbcc", 0},
        {"pasted text is not reformatted", "", "", "aabbccdd", "aabbccdd", 0},
    };
    LoadWithDefaultRoute();
    QLineEdit* box = panel->VL_txtDefaultMACAddress;
    ASSERT_FALSE(TextBoxLocked(box));
    for (const TypingCase& row : rows) {
        SCOPED_TRACE(row.name);
        beeps.clear();
        // setText from code bypasses the typing rules, so each row's start text is used as given.
        box->setText(row.start);
        box->setCursorPosition(static_cast<int>(row.start.size()));
        Press(box, row.keys);
        if (!row.pasted.isEmpty()) {
            QApplication::clipboard()->setText(row.pasted);
            box->paste();
        }
        EXPECT_EQ(box->text(), row.after);
        // The cursor ends at the end of the text, except in rows with Home, where it stays at 0
        // after the Delete.
        EXPECT_EQ(box->cursorPosition(), row.keys.contains(QChar(0x01)) ? 0 : box->text().size());
        EXPECT_EQ(beeps.size(), row.beeps);
        // Each recorded beep is expected at 880 Hz for 250 ms.
        for (const auto& [frequency, ms] : beeps)
            EXPECT_EQ(std::make_pair(frequency, ms), std::make_pair(880, 250));
    }

    // Searching with ARP: the box is locked and takes no typing.
    panel->VL_chkUseDefaultRouteMac->click();
    beeps.clear();
    // Keys into the locked box neither change its text nor beep.
    Press(box, QStringLiteral("AB\b"));
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(beeps.empty());
}

TEST_F(EthernetPanelTest, DoubleClickSelectsTheWholeText)
{
    LoadWithDefaultRoute();
    for (QLineEdit* box : {panel->VL_txtVLName, panel->VL_txtDefaultMACAddress}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // The space and colon would end a word; the whole text, not one word, must be selected.
        box->setText(QStringLiteral("AB:CD EF"));
        box->setCursorPosition(0);
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        EXPECT_EQ(box->selectedText(), box->text());
    }
}

// The operator's choice of search or fixed route, made by clicking: the box follows it.
TEST_F(EthernetPanelTest, ClickingTheChoiceLocksOrOpensTheDefaultRouteBox)
{
    // The record holds an address while its choice is left as downloaded, which the ASSERT below
    // shows is ARP search.
    LoadDevice([](clsParameter_1& par) { par.set_strDefault_Route_Mac_Address(kRouteMac); });
    panel->VL_LoadSettings();
    QCheckBox* choice = panel->VL_chkUseDefaultRouteMac;
    ASSERT_TRUE(choice->isChecked());
    // Switching to a fixed route brings back the record's address and unlocks the box.
    choice->click();
    EXPECT_EQ(choice->text(), kRouteCaption);
    EXPECT_EQ(panel->VL_txtDefaultMACAddress->text(), kRouteMac);
    EXPECT_FALSE(TextBoxLocked(panel->VL_txtDefaultMACAddress));
    // Switching back to ARP empties and locks the box.
    choice->click();
    EXPECT_EQ(choice->text(), kArpCaption);
    EXPECT_EQ(panel->VL_txtDefaultMACAddress->text(), "");
    EXPECT_TRUE(TextBoxLocked(panel->VL_txtDefaultMACAddress));
}

struct ApplyCase {
    const char* name;
    QString controllerName;
    bool searchWithArp;
    QString defaultRoute;
    bool nameRefused;
    bool routeRefused;
    // Field names expected from ChangedFields, in its order; empty when apply refuses.
    QStringList written;
};

TEST_F(EthernetPanelTest, RefusedFieldsTurnRedWithOneBoxAndNothingIsWritten)
{
    // 31 characters is the longest name written; the next test refuses 32.
    const QString name31(31, QLatin1Char('n'));
    // Traced for the lower-case row: "0a:1b:2c:3d:4e:5f" passes and is written upper-cased, as the
    // toUpper check below compares. All zeros and the broadcast address in either case are
    // refused, as are five pairs or hyphens. With ARP chosen, the route box is not checked at all.
    const ApplyCase rows[] = {
        {"a name of 31 characters is written", name31, false, kRouteMac, false, false, {"strVL_Name"}},
        {"an empty name is refused", "", false, kRouteMac, true, false, {}},
        {"searching with ARP, the default-route box is not looked at", "VL-1", true, "not an address", false, false,
         {"lngUse_Default_Route_MAC"}},
        {"all zeros is refused", "VL-1", false, "00:00:00:00:00:00", false, true, {}},
        {"the broadcast address is refused", "VL-1", false, "FF:FF:FF:FF:FF:FF", false, true, {}},
        {"the broadcast address is refused in lower case too", "VL-1", false, "ff:ff:ff:ff:ff:ff", false, true, {}},
        {"five pairs are refused", "VL-1", false, "AA:BB:CC:DD:EE", false, true, {}},
        {"six pairs with hyphens are refused", "VL-1", false, "AA-BB-CC-DD-EE-FF", false, true, {}},
        {"six pairs in lower case are written", "VL-1", false, "0a:1b:2c:3d:4e:5f", false, false,
         {"strDefault_Route_Mac_Address"}},
        {"two refused fields: both red, one box", "", false, "00:00:00:00:00:00", true, true, {}},
    };
    for (const ApplyCase& row : rows) {
        SCOPED_TRACE(row.name);
        LoadWithDefaultRoute();
        // The downloaded record's name is "VL-1"; the refusal checks below rely on it staying so.
        ASSERT_EQ(Par().strVL_Name(), "VL-1");
        if (row.searchWithArp)
            panel->VL_chkUseDefaultRouteMac->click();
        panel->VL_txtVLName->setText(row.controllerName);
        panel->VL_txtDefaultMACAddress->setText(row.defaultRoute);
        const bool refused = row.nameRefused || row.routeRefused;
        // Registered before Apply, because the box opens during apply and the scripted boxes must
        // know to answer it.
        if (refused)
            boxes.expect(kRefusedText);
        // The shown boxes accumulate across rows, so each row counts only what its own apply adds.
        const std::size_t shownBefore = boxes.shown().size();

        EXPECT_EQ(Apply(), !refused);

        EXPECT_EQ(FieldMarkedRefused(panel->VL_lblVLName), row.nameRefused);
        EXPECT_EQ(FieldMarkedRefused(panel->VL_lblDefaultAddress), row.routeRefused);
        // Two refused fields in one apply still add exactly one box.
        ASSERT_EQ(boxes.shown().size(), shownBefore + (refused ? 1 : 0));
        if (refused) {
            // The refusal box is critical with only an OK button.
            EXPECT_EQ(boxes.shown().back().style, vbCritical | vbOKOnly);
            EXPECT_EQ(boxes.shown().back().title, "Data Entry Error");
            EXPECT_EQ(boxes.shown().back().prompt, kRefusedText);
        }
        EXPECT_EQ(ChangedFields(), row.written);
        if (row.written.contains("strVL_Name")) {
            EXPECT_EQ(Par().strVL_Name(), row.controllerName);
        }
        if (row.written.contains("strDefault_Route_Mac_Address")) {
            EXPECT_EQ(Par().strDefault_Route_Mac_Address(), row.defaultRoute.toUpper());
        }
        if (row.searchWithArp) {
            EXPECT_EQ(Par().lngUse_Default_Route_MAC(), 0);
            // Choosing ARP writes only the choice; the record's old address is left in place.
            EXPECT_EQ(Par().strDefault_Route_Mac_Address(), kRouteMac);
        }
        panel->VL_LeavePanel();
    }
    // The next check turns the labels black again.
    LoadWithDefaultRoute();
    // A passing apply clears the red marks that earlier refusals left on the labels.
    EXPECT_TRUE(Apply());
    EXPECT_FALSE(FieldMarkedRefused(panel->VL_lblVLName));
    EXPECT_FALSE(FieldMarkedRefused(panel->VL_lblDefaultAddress));
}

// The name box keeps whatever is typed; apply writes a name its field gives back exactly and
// refuses a longer one with the red label and the one box, writing nothing.
TEST_F(EthernetPanelTest, ATypedNameLongerThanItsFieldIsRefusedAtApply)
{
    const struct {
        const char* name;
        QString typed;
        bool refused;
    } rows[] = {
        {"31 characters fill the field and are written", QStringLiteral("Abcdefghijklmnopqrstuvwxyz01234"), false},
        {"a 32nd character is refused", QStringLiteral("Abcdefghijklmnopqrstuvwxyz012345"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoadDevice();
        panel->VL_LoadSettings();
        // Cleared and then typed key by key, so the box's own typing handling applies.
        panel->VL_txtVLName->clear();
        QTest::keyClicks(panel->VL_txtVLName, row.typed);
        // The box accepts all 32 characters; the limit is enforced only at apply.
        ASSERT_EQ(panel->VL_txtVLName->text(), row.typed) << "the box keeps what is typed";
        if (row.refused)
            boxes.expect(kRefusedText);
        const std::size_t shownBefore = boxes.shown().size();

        EXPECT_EQ(Apply(), !row.refused);

        EXPECT_EQ(FieldMarkedRefused(panel->VL_lblVLName), row.refused);
        ASSERT_EQ(boxes.shown().size(), shownBefore + (row.refused ? 1 : 0));
        if (row.refused) {
            EXPECT_EQ(boxes.shown().back().title, "Data Entry Error");
            EXPECT_EQ(ChangedFields(), QStringList());
            // After a refusal the record keeps its downloaded name.
            EXPECT_EQ(Par().strVL_Name(), "VL-1");
        } else {
            EXPECT_EQ(ChangedFields(), QStringList({"strVL_Name"}));
            EXPECT_EQ(Par().strVL_Name(), row.typed);
        }
        panel->VL_LeavePanel();
    }
}

struct VisitCase {
    const char* name;
    qint32 level;
    RecordEdit edit;
    QStringList changed;
    // Expected name after the visits; rows that alter the name override it.
    QString nameAfter = QStringLiteral("VL-1");
};

// Enter, then apply, leave, enter and apply again as the panel switch and the save question do,
// with nothing typed.
TEST_F(EthernetPanelTest, AVisitThatEditsNothingChangesNothing)
{
    const VisitCase rows[] = {
        {"searching with ARP", 8, {}, {}},
        {"a fixed default route", 8,
         [](clsParameter_1& par) {
             par.set_lngUse_Default_Route_MAC(1);
             par.set_strDefault_Route_Mac_Address(kRouteMac);
         },
         {}},
        {"DHCP on the Ethernet side", 6,
         [](clsParameter_1& par) {
             par.set_lngDHCP_Enabled(1);
             par.set_lngDHCP_Direction(2);
         },
         {}},
        {"a fixed route below level 3", 2,
         [](clsParameter_1& par) {
             par.set_lngUse_Default_Route_MAC(1);
             par.set_strDefault_Route_Mac_Address(kRouteMac);
         },
         {}},
        // The box shows any value but 0 as a fixed route; writing the box would make it 1.
        {"a route choice the box shows as a fixed route", 8,
         [](clsParameter_1& par) {
             par.set_lngUse_Default_Route_MAC(2);
             par.set_strDefault_Route_Mac_Address(kRouteMac);
         },
         {}},
        // Writing it back would cut it to what the field takes.
        {"a name that fills its whole field is left as the record holds it", 8,
         [](clsParameter_1&) {
             // Written byte by byte into page 0, bytes 0 to 31 of the parameter image, so all 32
             // characters are in the record. nameAfter shows that the name is read from there.
             for (int k = 0; k < 32; ++k)
                 *ImageByte(Which_Par1, 0, k) = 'w';
         },
         {}, QString(32, QLatin1Char('w'))},
        // Values the panel would refuse if they were typed: the unit keeps them, with no box.
        {"an empty name", 8, [](clsParameter_1& par) { par.set_strVL_Name(QString()); }, {}, QString()},
        {"a route choice of 5 with a zero address", 8,
         [](clsParameter_1& par) {
             // A choice of 5 with an all-zero address: the panel would refuse this address if it
             // were typed.
             par.set_lngUse_Default_Route_MAC(5);
             par.set_strDefault_Route_Mac_Address(QStringLiteral("00:00:00:00:00:00"));
         },
         {}},
        // Shown repaired (searching with ARP, a static address), kept erased.
        {"the later record fields erased", 8, [](clsParameter_1&) { EraseLaterParameterFields(); }, {}},
    };
    for (const VisitCase& row : rows) {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        LoadDevice(row.edit);
        panel->VL_LoadSettings();
        // Two rounds of apply, leave and reload, as the panel switch and the save question do;
        // neither round may write.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_TRUE(Apply());
            panel->VL_LeavePanel();
            panel->VL_LoadSettings();
        }
        EXPECT_EQ(ChangedFields(), row.changed);
        // The controller's changed flag must stay clear when no byte changed.
        EXPECT_EQ(controller->ParameterChanged(), !row.changed.isEmpty());
        EXPECT_EQ(Par().strVL_Name(), row.nameAfter);
        panel->VL_LeavePanel();
    }
    // No row raises a box, not even those whose loaded values apply would refuse if typed.
    EXPECT_TRUE(boxes.shown().empty());
}

// The name and the default route are two groups: a group as loaded passes whatever the unit
// holds, and only a group the operator changed is checked, refused and written.
TEST_F(EthernetPanelTest, OnlyAGroupTheOperatorChangedIsCheckedAndWritten)
{
    // Loaded into the name group, this value is refused only if the operator changes the group.
    const RecordEdit emptyName = [](clsParameter_1& par) { par.set_strVL_Name(QString()); };
    // Loaded into the route group, the choice of 5 and the zero address are refused only if that
    // group is changed.
    const RecordEdit zeroRoute = [](clsParameter_1& par) {
        par.set_lngUse_Default_Route_MAC(5);
        par.set_strDefault_Route_Mac_Address(QStringLiteral("00:00:00:00:00:00"));
    };
    const struct {
        const char* name;
        RecordEdit unit;
        std::function<void(EthernetPanel&)> act;
        bool nameRefused;
        bool routeRefused;
        QStringList written;
    } rows[] = {
        {"an empty name, a fixed route typed", emptyName,
         [](EthernetPanel& p) {
             p.VL_chkUseDefaultRouteMac->click();
             p.VL_txtDefaultMACAddress->setText(kRouteMac);
         },
         false, false, {"lngUse_Default_Route_MAC", "strDefault_Route_Mac_Address"}},
        {"an empty name typed and taken back", emptyName,
         [](EthernetPanel& p) {
             p.VL_txtVLName->setText(QStringLiteral("VL-2"));
             p.VL_txtVLName->clear();
         },
         false, false, {}},
        {"an empty name kept empty while a name is refused", emptyName,
         [](EthernetPanel& p) { p.VL_txtVLName->setText(QString(32, QLatin1Char('n'))); }, true, false, {}},
        {"a zero route, a name typed", zeroRoute, [](EthernetPanel& p) { p.VL_txtVLName->setText(QStringLiteral("VL-2")); },
         false, false, {"strVL_Name"}},
        {"a zero route, another address typed: the choice of 5 stays", zeroRoute,
         [](EthernetPanel& p) { p.VL_txtDefaultMACAddress->setText(kRouteMac); }, false, false,
         {"strDefault_Route_Mac_Address"}},
        {"a zero route, searching with ARP chosen", zeroRoute, [](EthernetPanel& p) { p.VL_chkUseDefaultRouteMac->click(); },
         false, false, {"lngUse_Default_Route_MAC"}},
        {"a zero route, the broadcast address typed", zeroRoute,
         [](EthernetPanel& p) { p.VL_txtDefaultMACAddress->setText(QStringLiteral("FF:FF:FF:FF:FF:FF")); }, false, true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoadDevice(row.unit);
        panel->VL_LoadSettings();
        row.act(*panel);
        const bool refused = row.nameRefused || row.routeRefused;
        if (refused)
            boxes.expect(kRefusedText);
        EXPECT_EQ(Apply(), !refused);
        EXPECT_EQ(FieldMarkedRefused(panel->VL_lblVLName), row.nameRefused);
        EXPECT_EQ(FieldMarkedRefused(panel->VL_lblDefaultAddress), row.routeRefused);
        EXPECT_EQ(ChangedFields(), row.written);
        panel->VL_LeavePanel();
    }
}

// Change IP Information: the window's choices land in the record and the panel shows them;
// the address the panel loaded stays what it was.
TEST_F(EthernetPanelTest, ChangeIPInformationShowsTheRecordAgain)
{
    LoadDevice();
    // The host address and mask are set before the load. The mask expected on the panel after OK
    // equals the mask set here.
    controller->GeneralInformation()->set_strHostIP(QStringLiteral("10.77.0.1"));
    controller->GeneralInformation()->set_strHostSubnetMask(QStringLiteral("255.255.255.0"));
    panel->VL_LoadSettings();
    QString opened;
    // The button opens a modal window, so the click blocks until it closes. This timer runs inside
    // the window's event loop and acts for the operator.
    QTimer operatorInWindow;
    QObject::connect(&operatorInWindow, &QTimer::timeout, [&] {
        auto* window = qobject_cast<vl::app::frmIPConfiguration*>(QApplication::activeModalWidget());
        // The timer may fire before the window is up; it waits for the next tick.
        if (!window)
            return;
        // Stopped as soon as the window is found, so it acts only once.
        operatorInWindow.stop();
        opened = window->windowTitle();
        window->txtIPAddress->setText(QStringLiteral("10.77.0.40"));
        window->txtGateway->setText(QStringLiteral("10.77.0.2"));
        // Choosing wireless DHCP is what makes the type read "DHCP enabled - Wireless" and writes
        // both DHCP fields.
        window->optDHCP[vl::app::frmIPConfiguration::kWirelessDhcp]->click();
        window->WC_cmdOK->click();
    });
    // Polls every 5 ms until the window appears.
    operatorInWindow.start(5);

    panel->VL_cmdChangeIPInformation->click();

    EXPECT_EQ(opened, "IP Configuration");
    EXPECT_EQ(panel->VL_txtIPAddress->text(), "10.77.0.40");
    EXPECT_EQ(panel->VL_txtSubnetMask->text(), "255.255.255.0");
    EXPECT_EQ(panel->VL_txtGateway->text(), "10.77.0.2");
    EXPECT_EQ(panel->VL_txtIPAddressType->text(), "DHCP enabled - Wireless");
    // The loaded address stays the one read at load, not the address chosen in the window.
    EXPECT_EQ(panel->strLoadedIPAddress, kDeviceIP);
    EXPECT_TRUE(ipSettingsChanged);
    // The window writes exactly these four fields, in this order.
    EXPECT_EQ(ChangedFields(), QStringList({"strIP_Address", "strGateway", "lngDHCP_Enabled", "lngDHCP_Direction"}));
}

}  // namespace
}  // namespace vl::test
