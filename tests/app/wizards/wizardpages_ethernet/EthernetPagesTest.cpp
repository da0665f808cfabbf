/*
 * Tests the Ethernet wizard pages: two device-name pages at frames 7 and 8 and two IP pages at
 * frames 9 and 10, installed on a WizardPanel whose other frames are filled with pass-through
 * pages. The fixture resets the program globals and builds a fresh panel for each test, and each
 * table-driven case starts over with WZ_Navigate(WizardCancel). A case then sets the run and the
 * two device records (VL1, VL2), shows a frame through a page change, and presses Next, Back or
 * Cancel. It checks the current frame, the page texts, the values stored in the records and the
 * message boxes that ScriptedMsgBoxes captures. The last test puts the panel inside a fixed-size
 * main window to check that every page fits and saves a screenshot of each one.
 */
#include "wizards/EthernetPages.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "shell/MainWindowBody.h"
#include "widgets/MainWindowBackground.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "tests/support/AddressEntryRows.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/PassThroughPages.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::app {
namespace {

using vl::test::AddressEntryRow;
using vl::test::ScriptedMsgBoxes;

// 32 characters, 26 letters and six digits, which is one more than the 31 the name pages accept;
// kName32.left(31) is the longest name that passes.
const QString kName32 = QStringLiteral("Abcdefghijklmnopqrstuvwxyz012345");

// A wizard panel with the Ethernet pages and pass-through pages elsewhere; no device, so the PC side of
// the IP pages is empty and the subnet question is switched off unless a test turns it on.
class EthernetPagesTest : public ::testing::Test {
protected:
    // Globals and options are cleared before the panel is built, so no run state from an earlier
    // test reaches the new pages. The pages are installed first, the gaps are then filled, and
    // only after that is a run started and cancelled, which leaves the engine in the same state
    // each per-case reset returns to.
    EthernetPagesTest()
    {
        ProgramConnectionGlobals() = {};
        ProgramState().options = {};
        ProgramState().options.glngShowIPAddressMessage = 0;
        // Level 6 is the lowest build level in IPPageArrival's table that keeps the DHCP options
        // enabled; levels 5 and 0 disable them.
        ProgramConnectionGlobals().glngFirmwareBuildLevel = 6;
        // The panel is owned through the unique_ptr, but the helpers use the raw pointer, because
        // PagesFitThePanelFrame hands ownership to a window and keeps using the panel afterwards.
        owned = std::make_unique<WizardPanel>(MakeHost());
        panel = owned.get();
        InstallEthernetPages(*panel);
        test::FillMissingPages(panel->Engine());
        panel->Engine().StartNewRun();
        panel->WZ_Navigate(WizardCancel);
    }
    // The panel is destroyed first and the globals are cleared after it, so the next constructor
    // starts from defaults. When ownership was released to a window, reset() has nothing to
    // delete.
    ~EthernetPagesTest() override
    {
        owned.reset();
        ProgramConnectionGlobals() = {};
        ProgramState().options = {};
    }

    // The serialJacks callback captures this and reads the jacks member each time it is called. A
    // test that assigns jacks before pressing Next therefore changes which frame follows an IP
    // page.
    WizardPanelHost MakeHost()
    {
        WizardPanelHost host;
        host.Get_LogInMode = [] { return Master; };
        host.serialJacks = [this] { return jacks; };
        return host;
    }

    // These accessors go through the engine on every call and keep no reference, so they always
    // return the run object the engine holds at that moment.
    clsWizard& Run() { return *panel->Engine().mobjWizard(); }
    clsVL_Wizard& VL1() { return *Run().VL_1(); }
    clsVL_Wizard& VL2() { return *Run().VL_2(); }
    qint32 Current() { return Run().lngCurrentFrame(); }

    // A run of `devices` devices arriving at frame 7 from frame 6, as the wireless pages leave it.
    void ArriveAtNames(qint32 devices, qint32 wizardType = 0)
    {
        // The wizard type and the device count are set before frame 6 is left, because the arrival
        // at frame 7 reads both. The ASSERT in this void helper ends only the helper, so the
        // calling test goes on after a failed arrival.
        Run().set_WizardType(wizardType);
        Run().set_lngNumberOfVLsToConfigure(devices);
        ShowFrame(6);
        panel->WZ_cmdNext_Click();
        ASSERT_EQ(Current(), 7);
    }

    // Shows `frame` in place of the current page through a page change alone.
    void ShowFrame(qint32 frame)
    {
        // Setting lngCurrentFrame moves no widgets, so the old frame is hidden by hand; without
        // this, VisibleFrames would report two frames. WZ_Navigate(-1) then runs the arrival for
        // the new frame.
        panel->Engine().SetFrameVisible(Current(), false);
        Run().set_lngCurrentFrame(frame);
        panel->WZ_Navigate(-1);
    }

    // A dynamic_cast to a reference throws std::bad_cast when the frame holds a different page
    // type, so a wrong frame number fails the test loudly.
    EthernetNamePage& NamePage(qint32 frame) { return dynamic_cast<EthernetNamePage&>(*panel->Engine().Page(frame)); }
    EthernetIPPage& IPPage(qint32 frame) { return dynamic_cast<EthernetIPPage&>(*panel->Engine().Page(frame)); }

    // Fills all three boxes with setText and sends no key events.
    void Type(EthernetIPPage& page, const QString& ip, const QString& mask, const QString& gateway)
    {
        page.WZ_txtIPAddress->setText(ip);
        page.WZ_txtSubnetMask->setText(mask);
        page.WZ_txtGateway->setText(gateway);
    }

    // Uses isHidden rather than isVisible. isHidden reports each frame's own hidden flag, so the
    // check also works before any window is shown.
    std::vector<qint32> VisibleFrames() const
    {
        std::vector<qint32> frames;
        for (int frame = 0; frame < kWizardFrameCount; ++frame)
            if (!panel->WZ_frmMain(frame)->isHidden())
                frames.push_back(frame);
        return frames;
    }

    // The default of one port on the first jack lets a single device go from the IP page to frame
    // 11. std::nullopt is the case the tests call an unreadable boot block.
    std::optional<SerialJacks> jacks = SerialJacks{1, 0};
    std::unique_ptr<WizardPanel> owned;
    WizardPanel* panel = nullptr;
};

// Checks captions, object names and parents on both name pages and both IP pages. Only the first
// IP page's boxes carry tooltips.
TEST_F(EthernetPagesTest, ControlsAndDesignTexts)
{
    EthernetNamePage& first = NamePage(7);
    EthernetNamePage& second = NamePage(8);
    EXPECT_EQ(first.WZ_lblName->text(), QStringLiteral("Vexlo Name:"));
    EXPECT_EQ(second.WZ_lblName->text(), QStringLiteral("Vexlo Name:"));
    EXPECT_EQ(first.WZ_txtVLName->objectName(), QStringLiteral("WZ_txtVLName_0"));
    EXPECT_EQ(second.WZ_lblInstruction->objectName(), QStringLiteral("WZ_lblWizard_14"));
    EXPECT_EQ(first.WZ_txtVLName->parentWidget(), panel->WZ_frmMain(7));

    EthernetIPPage& ip1 = IPPage(9);
    EthernetIPPage& ip2 = IPPage(10);
    EXPECT_EQ(ip2.WZ_lblInstruction->text(), QStringLiteral("Please enter the required IP information for the second Vexlo. "));
    EXPECT_EQ(ip1.WZ_lblDHCPNote->text(),
              QStringLiteral("If your network supports DHCP, you may want to have the VL obtain an IP address automatically. "
                             "All units will still need static IP information in case of a failed DHCP request."));
    EXPECT_EQ(ip2.WZ_lblDHCPNote->text(), ip1.WZ_lblDHCPNote->text());
    const std::vector<QString> captions{QStringLiteral("Obtain an IP address from the wireless interface"),
                                        QStringLiteral("Obtain an IP address from the Ethernet interface"),
                                        QStringLiteral("Use static IP address")};
    const std::vector<QString> labels{QStringLiteral("IP Address:"), QStringLiteral("Subnet Mask:"), QStringLiteral("Gateway:")};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(ip1.WZ_optDHCP[k]->text(), captions[k]);
        EXPECT_EQ(ip2.WZ_optDHCP[k]->text(), captions[k]);
        EXPECT_EQ(ip1.WZ_lblAddressing[k]->text(), labels[k]);
        EXPECT_EQ(ip2.WZ_lblAddressing[k]->text(), labels[k]);
    }
    EXPECT_EQ(ip2.WZ_optDHCP[0]->objectName(), QStringLiteral("WZ_optDHCP_3"));
    EXPECT_EQ(ip2.WZ_lblAddressing[0]->objectName(), QStringLiteral("WZ_lblWizard_23"));
    EXPECT_EQ(ip1.WZ_txtIPAddress->toolTip(), QStringLiteral("Displays the static IP address."));
    EXPECT_EQ(ip1.WZ_txtSubnetMask->toolTip(), QStringLiteral("Displays the static subnet mask."));
    EXPECT_EQ(ip1.WZ_txtGateway->toolTip(), QStringLiteral("Displays the static gateway."));
    EXPECT_TRUE(ip2.WZ_txtIPAddress->toolTip().isEmpty());

    // Installing again keeps the pages and their one set of controls.
    InstallEthernetPages(*panel);
    EXPECT_EQ(&NamePage(7), &first);
    EXPECT_EQ(&IPPage(10), &ip2);
    // Each name frame has two labels (name and instruction). Each IP frame has five: instruction,
    // DHCP note and three addressing labels. Installing a second time must not add more.
    for (const qint32 frame : {7, 8, 9, 10})
        EXPECT_EQ(panel->WZ_frmMain(frame)->findChildren<QLabel*>().size(), frame < 9 ? 2 : 5) << frame;
}

// A numbered proposal appends " 1" only when more than one device is configured, the stored name
// has no trailing number and no proposal was made before. A count of 0 acts as two. A stored name
// of 40 characters is shown cut to 31.
TEST_F(EthernetPagesTest, FirstNamePageArrival)
{
    struct Case {
        const char* what;
        qint32 devices;
        QString stored;
        bool proposedBefore;
        QString shown;
        const char* instruction;
    };
    const char* onlyText = "Please enter the name of the Vexlo. The length of the name can be no greater than 31 characters.";
    const char* firstText =
        "Please enter the name of the first Vexlo. The length of the name can be no greater than 31 characters.";
    const std::vector<Case> cases = {
        {"one device: the name unchanged", 1, QStringLiteral("Vexlo"), false, QStringLiteral("Vexlo"), onlyText},
        {"two devices: numbered", 2, QStringLiteral("Vexlo"), false, QStringLiteral("Vexlo 1"), firstText},
        {"two devices: already numbered", 2, QStringLiteral("Office 12"), false, QStringLiteral("Office 12"), firstText},
        {"two devices: proposal made before", 2, QStringLiteral("Vexlo"), true, QStringLiteral("Vexlo"), firstText},
        {"device count not set counts as two", 0, QStringLiteral("Gate"), false, QStringLiteral("Gate 1"), firstText},
        {"a longer stored name is cut", 1, QStringLiteral("A").repeated(40), false, QStringLiteral("A").repeated(31), onlyText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case begins from a cancelled run, so flags from the previous case cannot leak in.
        panel->WZ_Navigate(WizardCancel);
        VL1().set_strVL_Name(c.stored);
        VL1().set_blnVL_Name_Changed(c.proposedBefore);
        ArriveAtNames(c.devices);
        EthernetNamePage& page = NamePage(7);
        EXPECT_EQ(page.WZ_txtVLName->text(), c.shown);
        EXPECT_EQ(page.WZ_lblInstruction->text(), QString::fromLatin1(c.instruction));
        // Only shown: the record keeps its name until Next.
        EXPECT_EQ(VL1().strVL_Name(), c.stored);
        // The changed flag is set on arrival whenever the count is not 1, even for "Office 12",
        // where nothing is appended. With one device it keeps its earlier value.
        EXPECT_EQ(VL1().blnVL_Name_Changed(), c.devices != 1 || c.proposedBefore);
        EXPECT_EQ(panel->WZ_frmMain(7)->title(), QStringLiteral("Universal Configuration Wizard - Ethernet Configuration "));
    }
}

// The wizard type 2 title differs only in its prefix. Unlike frame 7, the arrival at frame 8
// already writes its numbered proposal into VL2's record.
TEST_F(EthernetPagesTest, NameProposalsAreMadeOncePerRun)
{
    ArriveAtNames(2, 2);
    EXPECT_EQ(panel->WZ_frmMain(7)->title(), QStringLiteral("Wireless Bridge Configuration Wizard - Ethernet Configuration "));
    panel->WZ_cmdNext_Click();
    ASSERT_EQ(Current(), 8);
    EXPECT_EQ(VL1().strVL_Name(), QStringLiteral("Vexlo 1"));
    EXPECT_EQ(NamePage(8).WZ_txtVLName->text(), QStringLiteral("Vexlo 2"));
    EXPECT_EQ(VL2().strVL_Name(), QStringLiteral("Vexlo 2"));
    EXPECT_EQ(NamePage(8).WZ_lblInstruction->text(),
              QStringLiteral("Please enter the name of the second Vexlo. The length of the name can be no greater than 31 characters."));

    // Back to frame 7 and forward with another numbered name: no second " 1", no new proposal.
    panel->WZ_cmdBack_Click();
    // Going Back shows the name stored by the earlier Next. Changing it and going forward again
    // does not renumber the second name, because its proposal has already been made.
    ASSERT_EQ(Current(), 7);
    EXPECT_EQ(NamePage(7).WZ_txtVLName->text(), QStringLiteral("Vexlo 1"));
    NamePage(7).WZ_txtVLName->setText(QStringLiteral("Hall 5"));
    panel->WZ_cmdNext_Click();
    ASSERT_EQ(Current(), 8);
    EXPECT_EQ(NamePage(8).WZ_txtVLName->text(), QStringLiteral("Vexlo 2"));

    // A new run proposes again.
    panel->WZ_cmdCancel_Click();
    // After Cancel the next arrival proposes the numbered name again, so the record of which
    // proposals were made belongs to the run.
    ArriveAtNames(2);
    EXPECT_EQ(NamePage(7).WZ_txtVLName->text(), QStringLiteral("Vexlo 1"));
}

// When the first name has no trailing number, the second page shows the unnumbered default name,
// and the flag is still set, so no later proposal follows.
TEST_F(EthernetPagesTest, SecondNameKeepsTheDefaultWhenTheFirstHasNoNumber)
{
    ArriveAtNames(2);
    NamePage(7).WZ_txtVLName->setText(QStringLiteral("North Gate"));
    panel->WZ_cmdNext_Click();
    ASSERT_EQ(Current(), 8);
    EXPECT_EQ(NamePage(8).WZ_txtVLName->text(), QStringLiteral("Vexlo"));
    EXPECT_TRUE(VL2().blnVL_Name_Changed());
}

// Next on a name page refuses an empty name, a name over 31 characters and a second name equal to
// the first. It accepts blank spaces and names that differ only in letter case. With one device,
// Next goes from frame 7 to frame 9 and skips frame 8.
TEST_F(EthernetPagesTest, NameNextSteps)
{
    struct Case {
        const char* what;
        qint32 devices;
        qint32 frame;
        QString typed;
        QString firstName;                // VL_1's stored name (for frame 8)
        std::vector<const char*> boxes;   // critical boxes shown, in order
        qint32 next;
    };
    const char* equal = "The name of the second Vexlo must be different than the name of the first Vexlo.";
    const std::vector<Case> cases = {
        {"one device", 1, 7, QStringLiteral("Gate"), QStringLiteral("Stored"), {}, 9},
        {"two devices", 2, 7, QStringLiteral("Gate 1"), QStringLiteral("Stored"), {}, 8},
        {"empty first name", 2, 7, QString(), QStringLiteral("Stored"), {kEnterValidNameText}, 7},
        {"blanks are a name", 1, 7, QStringLiteral("  "), QStringLiteral("Stored"), {}, 9},
        {"second name", 2, 8, QStringLiteral("Gate 2"), QStringLiteral("Gate 1"), {}, 9},
        {"empty second name", 2, 8, QString(), QStringLiteral("Gate 1"), {kEnterValidNameText}, 8},
        {"second name equal to the first", 2, 8, QStringLiteral("Gate 1"), QStringLiteral("Gate 1"), {equal}, 8},
        {"equal but for letter case", 2, 8, QStringLiteral("gate 1"), QStringLiteral("Gate 1"), {}, 9},
        // The name field gives back 31 characters.
        {"first name of 31 characters", 2, 7, kName32.left(31), QStringLiteral("Stored"), {}, 8},
        {"first name of 32 characters", 2, 7, kName32, QStringLiteral("Stored"), {kEnterValidNameText}, 7},
        {"second name of 31 characters", 2, 8, kName32.left(31), QStringLiteral("Gate 1"), {}, 9},
        {"second name of 32 characters", 2, 8, kName32, QStringLiteral("Gate 1"), {kEnterValidNameText}, 8},
    };
    // The wireless bridge wizard takes the same path as the universal one.
    for (const qint32 wizardType : {0, 2}) {
        // Both records are marked as already proposed, so the arrival changes nothing and each
        // case tests Next alone.
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", wizard " << wizardType);
            panel->WZ_Navigate(WizardCancel);
            Run().set_WizardType(wizardType);
            Run().set_lngNumberOfVLsToConfigure(c.devices);
            VL1().set_strVL_Name(c.firstName);
            VL1().set_blnVL_Name_Changed(true);
            VL2().set_strVL_Name(QStringLiteral("Stored"));
            VL2().set_blnVL_Name_Changed(true);
            ShowFrame(c.frame);
            // Read after ShowFrame because the arrival at frame 8 can write the record, so this is
            // the value a refusal must bring back.
            const QString before = (c.frame == 7 ? VL1() : VL2()).strVL_Name();
            NamePage(c.frame).WZ_txtVLName->setText(c.typed);
            // Every expected refusal is listed before Next, in the order the boxes are to appear;
            // cases without refusals list none.
            ScriptedMsgBoxes boxes;
            for (const char* text : c.boxes)
                boxes.expect(QString::fromLatin1(text));
            panel->WZ_cmdNext_Click();
            EXPECT_EQ(Current(), c.next);
            EXPECT_EQ(VisibleFrames(), std::vector<qint32>{c.next});
            // Every refusal box is a critical box with only an OK button, shown under the
            // program's title.
            for (const MsgBoxCall& call : boxes.shown()) {
                EXPECT_EQ(call.style, vbCritical + vbOKOnly);
                EXPECT_EQ(call.title, QStringLiteral("Vantelo"));
            }
            clsVL_Wizard& device = c.frame == 7 ? VL1() : VL2();
            if (c.boxes.empty()) {
                EXPECT_EQ(device.strVL_Name(), c.typed);
            } else {
                // Refused: nothing stored, and the page shows the stored name again.
                EXPECT_EQ(device.strVL_Name(), before);
                EXPECT_EQ(NamePage(c.frame).WZ_txtVLName->text(), before);
                EXPECT_TRUE(panel->Engine().ablnFrameVisited(c.frame));
            }
        }
    }
    // The refusal of the second name says so on two lines.
    ShowFrame(8);
    ScriptedMsgBoxes boxes;
    boxes.expect(QString::fromLatin1(equal));
    NamePage(8).WZ_txtVLName->setText(VL1().strVL_Name());
    panel->WZ_cmdNext_Click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt.count(QStringLiteral("\r\n")), 1);
}

// A name box keeps what is typed, however long; Next refuses a name longer than the device's
// field takes and stores nothing.
TEST_F(EthernetPagesTest, ANameLongerThanItsFieldIsKeptInTheBoxAndRefusedAtNext)
{
    // A fresh run with one device keeps the record's default name in the box, and typing starts
    // from an empty box.
    ArriveAtNames(1);
    QLineEdit* box = NamePage(7).WZ_txtVLName;
    box->clear();
    // Key clicks pass through the box's own input handling as typing does; all 40 characters
    // arrive.
    QTest::keyClicks(box, QStringLiteral("0123456789012345678901234567890123456789"));
    EXPECT_EQ(box->text(), QStringLiteral("0123456789012345678901234567890123456789"));
    ScriptedMsgBoxes boxes;
    boxes.expect(QString::fromLatin1(kEnterValidNameText));
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(Current(), 7);
    // The refusal keeps the default name that the fresh run gave VL1.
    EXPECT_EQ(VL1().strVL_Name(), QStringLiteral("Vexlo"));
}

// The option shown on arrival follows the record: enabled with direction 1 gives the wireless
// option, enabled with any other direction gives the Ethernet option, and not enabled gives
// static. Below the DHCP build level both DHCP options are disabled and static is checked, even
// for a record that has DHCP enabled.
TEST_F(EthernetPagesTest, IPPageArrival)
{
    struct Case {
        const char* what;
        qint32 frame;
        qint32 devices;
        qint32 level;
        qint32 enabled, direction;
        int checked;  // index of the option on the page
        bool dhcpOffered;
    };
    const std::vector<Case> cases = {
        {"wireless", 9, 1, 6, 1, 1, 0, true},
        {"ethernet", 9, 2, 7, 1, 2, 1, true},
        {"enabled with another direction", 10, 2, 8, 1, 0, 1, true},
        {"static", 10, 2, 6, 0, 0, 2, true},
        {"below the DHCP level", 9, 1, 5, 1, 1, 2, false},
        {"second device below the level", 10, 2, 0, 1, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->WZ_Navigate(WizardCancel);
        ProgramConnectionGlobals().glngFirmwareBuildLevel = c.level;
        Run().set_lngNumberOfVLsToConfigure(c.devices);
        clsVL_Wizard& device = c.frame == 9 ? VL1() : VL2();
        device.set_strIP_Address(QStringLiteral("10.3.0.7"));
        device.set_strSubnet_Mask(QStringLiteral("255.255.0.0"));
        device.set_strGateway(QStringLiteral("10.3.0.1"));
        device.set_lngDHCP_Enabled(c.enabled);
        device.set_lngDHCP_Direction(c.direction);
        ShowFrame(c.frame);
        EthernetIPPage& page = IPPage(c.frame);
        EXPECT_EQ(page.WZ_txtIPAddress->text(), QStringLiteral("10.3.0.7"));
        EXPECT_EQ(page.WZ_txtSubnetMask->text(), QStringLiteral("255.255.0.0"));
        EXPECT_EQ(page.WZ_txtGateway->text(), QStringLiteral("10.3.0.1"));
        // Exactly one of the three options is checked, and it is the one at the case's index.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(page.WZ_optDHCP[static_cast<std::size_t>(k)]->isChecked(), k == c.checked) << k;
        EXPECT_EQ(page.WZ_optDHCP[0]->isEnabled(), c.dhcpOffered);
        EXPECT_EQ(page.WZ_optDHCP[1]->isEnabled(), c.dhcpOffered);
        EXPECT_TRUE(page.WZ_optDHCP[2]->isEnabled());
        EXPECT_EQ(panel->WZ_frmMain(c.frame)->title(), QStringLiteral("Universal Configuration Wizard - Ethernet Configuration "));
    }
    // The instruction on frame 9 depends on the device count: "the" with one device, "first" with
    // two.
    Run().set_lngNumberOfVLsToConfigure(1);
    ShowFrame(9);
    EXPECT_EQ(IPPage(9).WZ_lblInstruction->text(), QStringLiteral("Please enter the required IP information for the Vexlo."));
    Run().set_lngNumberOfVLsToConfigure(2);
    ShowFrame(9);
    EXPECT_EQ(IPPage(9).WZ_lblInstruction->text(), QStringLiteral("Please enter the required IP information for the first Vexlo."));
}

// The first of two devices always goes to frame 10. A single or second device goes to frame 11
// when the host reports a serial port on either jack, and to frame 19 otherwise, including when no
// jack data is available. The typed values are stored in every case.
TEST_F(EthernetPagesTest, IPNextStepsByDevicesAndSerialPorts)
{
    struct Case {
        const char* what;
        qint32 wizardType;  // 0 universal, 2 wireless bridge
        qint32 frame;
        qint32 devices;
        std::optional<SerialJacks> jacks;
        qint32 next;
    };
    const std::vector<Case> cases = {
        {"first of two", 0, 9, 2, SerialJacks{0, 0}, 10},
        {"first of a bridge pair", 2, 9, 2, SerialJacks{1, 0}, 10},
        {"only device with serial port 1", 0, 9, 1, SerialJacks{1, 0}, 11},
        {"only device with serial port 2", 0, 9, 1, SerialJacks{0, 1}, 11},
        {"only device without serial port", 0, 9, 1, SerialJacks{0, 0}, 19},
        {"only device, boot block unreadable", 0, 9, 1, std::nullopt, 19},
        {"second with a serial port", 0, 10, 2, SerialJacks{2, 0}, 11},
        {"second without a serial port", 0, 10, 2, SerialJacks{0, 0}, 19},
        {"bridge partner with a serial port", 2, 10, 2, SerialJacks{1, 1}, 11},
        {"bridge partner without a serial port", 2, 10, 2, SerialJacks{0, 0}, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->WZ_Navigate(WizardCancel);
        // Assigned before Next, because the host callback reads jacks when the IP page asks for
        // it.
        jacks = c.jacks;
        Run().set_WizardType(c.wizardType);
        Run().set_lngNumberOfVLsToConfigure(c.devices);
        // The first device gets an address different from the one typed, so the second page is
        // never refused for an equal address.
        VL1().set_strIP_Address(QStringLiteral("10.77.0.20"));
        ShowFrame(c.frame);
        EthernetIPPage& page = IPPage(c.frame);
        Type(page, QStringLiteral("10.77.0.30"), QStringLiteral("255.255.255.0"), QStringLiteral("10.77.0.254"));
        panel->WZ_cmdNext_Click();
        EXPECT_EQ(Current(), c.next);
        clsVL_Wizard& device = c.frame == 9 ? VL1() : VL2();
        EXPECT_EQ(device.strIP_Address(), QStringLiteral("10.77.0.30"));
        EXPECT_EQ(device.strGateway(), QStringLiteral("10.77.0.254"));
    }
}

// Clicking an option and pressing Next stores it as enabled and direction: option 0 gives 1 and 1,
// option 1 gives 1 and 2, and static gives 0 and 0, on both IP pages.
TEST_F(EthernetPagesTest, AddressSourceIsStoredByDirection)
{
    struct Case {
        qint32 frame;
        int option;
        qint32 enabled, direction;
    };
    const std::vector<Case> cases = {{9, 0, 1, 1}, {9, 1, 1, 2}, {9, 2, 0, 0}, {10, 0, 1, 1}, {10, 1, 1, 2}, {10, 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " option " << c.option);
        panel->WZ_Navigate(WizardCancel);
        Run().set_lngNumberOfVLsToConfigure(2);
        VL1().set_strIP_Address(QStringLiteral("10.77.0.20"));
        ShowFrame(c.frame);
        EthernetIPPage& page = IPPage(c.frame);
        Type(page, QStringLiteral("10.77.0.31"), QStringLiteral("255.255.255.0"), QStringLiteral("0.0.0.0"));
        page.WZ_optDHCP[static_cast<std::size_t>(c.option)]->click();
        panel->WZ_cmdNext_Click();
        clsVL_Wizard& device = c.frame == 9 ? VL1() : VL2();
        EXPECT_EQ(device.lngDHCP_Enabled(), c.enabled);
        EXPECT_EQ(device.lngDHCP_Direction(), c.direction);
    }
}

// At level 5 Next stores static, 0 and 0, over a record that had DHCP enabled. After raising the
// level to 6, the page offers DHCP again but shows static checked, as it was stored.
TEST_F(EthernetPagesTest, BelowTheDHCPLevelTheStaticAddressIsStored)
{
    Run().set_lngNumberOfVLsToConfigure(1);
    VL1().set_lngDHCP_Enabled(1);
    VL1().set_lngDHCP_Direction(2);
    ProgramConnectionGlobals().glngFirmwareBuildLevel = 5;
    ShowFrame(9);
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(VL1().lngDHCP_Enabled(), 0);
    EXPECT_EQ(VL1().lngDHCP_Direction(), 0);

    ProgramConnectionGlobals().glngFirmwareBuildLevel = 6;
    ShowFrame(9);
    EXPECT_TRUE(IPPage(9).WZ_optDHCP[0]->isEnabled());
    EXPECT_TRUE(IPPage(9).WZ_optDHCP[1]->isEnabled());
    EXPECT_TRUE(IPPage(9).WZ_optDHCP[2]->isChecked());
}

// The expected prompt makes the gateway box the one that refuses. The page then returns to the
// stored values: both addresses, the record's mask and the first option, matching the stored
// enabled 1 and direction 1. No typed value reaches the record.
TEST_F(EthernetPagesTest, RefusedIPPageShowsTheStoredValuesAgain)
{
    for (const qint32 frame : {9, 10}) {
        SCOPED_TRACE(frame);
        panel->WZ_Navigate(WizardCancel);
        Run().set_lngNumberOfVLsToConfigure(2);
        clsVL_Wizard& device = frame == 9 ? VL1() : VL2();
        device.set_strIP_Address(QStringLiteral("10.77.0.40"));
        device.set_strGateway(QStringLiteral("10.77.0.1"));
        device.set_lngDHCP_Enabled(1);
        device.set_lngDHCP_Direction(1);
        ShowFrame(frame);
        EthernetIPPage& page = IPPage(frame);
        Type(page, QStringLiteral("10.77.0.255"), QStringLiteral("255.255.0.0"), QStringLiteral("10.77.1.0"));
        page.WZ_optDHCP[2]->click();
        ScriptedMsgBoxes boxes;
        boxes.expect(QString::fromLatin1(kInvalidGatewayText));
        panel->WZ_cmdNext_Click();
        EXPECT_EQ(Current(), frame);
        EXPECT_EQ(VisibleFrames(), std::vector<qint32>{frame});
        EXPECT_EQ(page.WZ_txtIPAddress->text(), QStringLiteral("10.77.0.40"));
        EXPECT_EQ(page.WZ_txtSubnetMask->text(), QStringLiteral("255.255.255.0"));
        EXPECT_EQ(page.WZ_txtGateway->text(), QStringLiteral("10.77.0.1"));
        EXPECT_TRUE(page.WZ_optDHCP[0]->isChecked());
        EXPECT_EQ(device.lngDHCP_Enabled(), 1);
        EXPECT_EQ(device.strSubnet_Mask(), QStringLiteral("255.255.255.0"));
    }
}

// Typing the first device's address on frame 10 is refused. VL2 keeps the address the fresh run
// gave it, since this test never sets it.
TEST_F(EthernetPagesTest, SecondAddressEqualToTheFirstIsRefused)
{
    Run().set_lngNumberOfVLsToConfigure(2);
    VL1().set_strIP_Address(QStringLiteral("10.77.0.20"));
    ShowFrame(10);
    Type(IPPage(10), QStringLiteral("10.77.0.20"), QStringLiteral("255.255.255.0"), QStringLiteral("0.0.0.0"));
    ScriptedMsgBoxes boxes;
    boxes.expect(QStringLiteral("You have selected the IP address of the first Vexlo."));
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(Current(), 10);
    EXPECT_EQ(VL2().strIP_Address(), QStringLiteral("10.1.10.180"));
}

// Each box of both IP pages takes the shared rows: a refused row shows the page's refusal, keeps
// the page and stores nothing; an accepted one is stored in its plain form. The first device has
// an address of its own, so that the second page's rows are judged by the address rule alone.
TEST_F(EthernetPagesTest, IPPagesTakeTheSharedAddressRows)
{
    using vl::test::kAddressBeforeRow;
    using vl::test::kMaskBeforeRow;
    // The gateway every case stores beforehand, so a refused row can be checked against all three
    // stored values.
    const QString gatewayBefore = QStringLiteral("10.77.0.1");
    struct AddressBox {
        // A pointer to a member lets one loop type into the same box of whichever page instance is
        // current.
        QLineEdit* EthernetIPPage::*box;
        std::span<const AddressEntryRow> rows;
        const char* refusal;
        std::function<QString(const clsVL_Wizard&)> stored;
    };
    const AddressBox addressBoxes[] = {
        {&EthernetIPPage::WZ_txtIPAddress, vl::test::kAddressEntryRows, kInvalidAddressText,
         [](const clsVL_Wizard& d) { return d.strIP_Address(); }},
        {&EthernetIPPage::WZ_txtSubnetMask, vl::test::kMaskEntryRows, kInvalidAddressText,
         [](const clsVL_Wizard& d) { return d.strSubnet_Mask(); }},
        {&EthernetIPPage::WZ_txtGateway, vl::test::kAddressEntryRows, kInvalidGatewayText,
         [](const clsVL_Wizard& d) { return d.strGateway(); }},
    };
    for (const qint32 frame : {9, 10}) {
        for (const AddressBox& entry : addressBoxes) {
            for (const AddressEntryRow& row : entry.rows) {
                SCOPED_TRACE(testing::Message() << "frame " << frame << ", " << vl::test::RowTrace(row));
                panel->WZ_Navigate(WizardCancel);
                Run().set_lngNumberOfVLsToConfigure(2);
                VL1().set_strIP_Address(QStringLiteral("10.77.0.21"));
                clsVL_Wizard& device = frame == 9 ? VL1() : VL2();
                // The row is typed into one box only; the other two boxes show these stored
                // values.
                device.set_strIP_Address(QString::fromLatin1(kAddressBeforeRow));
                device.set_strSubnet_Mask(QString::fromLatin1(kMaskBeforeRow));
                device.set_strGateway(gatewayBefore);
                ShowFrame(frame);
                // The member pointer is applied to the page that ShowFrame has just brought up.
                QLineEdit* box = IPPage(frame).*(entry.box);
                vl::test::TypeOver(box, QString::fromLatin1(row.text));
                // Asserts that the row arrived whole, so any refusal comes from Next and not from
                // the box dropping characters.
                ASSERT_EQ(box->text(), QString::fromLatin1(row.text));
                ScriptedMsgBoxes boxes;
                if (!row.stored)
                    boxes.expect(QString::fromLatin1(entry.refusal));
                panel->WZ_cmdNext_Click();
                // An accepted row leaves the frame and stores the row's stored form, which can
                // differ from the text typed. A refused row keeps the frame and all three stored
                // values.
                if (row.stored) {
                    EXPECT_NE(Current(), frame);
                    EXPECT_EQ(entry.stored(device), QString::fromLatin1(row.stored));
                } else {
                    EXPECT_EQ(Current(), frame);
                    EXPECT_EQ(device.strIP_Address(), QString::fromLatin1(kAddressBeforeRow));
                    EXPECT_EQ(device.strSubnet_Mask(), QString::fromLatin1(kMaskBeforeRow));
                    EXPECT_EQ(device.strGateway(), gatewayBefore);
                }
            }
        }
    }
}

// Maps the widget's top-left corner into the ancestor's coordinates and keeps the widget's size,
// giving a rectangle that can be compared with the ancestor's contentsRect.
QRect RectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Each Ethernet page in the wizard panel of a main window of the program's fixed size, with the
// 8-point panel font: every control inside its frame and every text whole. The pictures are kept
// in the folder $VL_SCREENSHOT_DIR names (the temporary folder when unset).
TEST_F(EthernetPagesTest, PagesFitThePanelFrame)
{
    // A window of fixed size with the menus and the status bar, so that panel 6 gets the same
    // space it has in the program.
    QMainWindow window;
    window.setFixedSize(538, 496);
    for (const char* name : {"&File", "&Edit", "&View", "&Commands", "&Tools", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(name));
    for (const char* text : {"Wizard Manager", "Connected", "Initialized"})
        window.statusBar()->addWidget(new QLabel(QString::fromLatin1(text)), 1);
    auto* body = new MainWindowBody(NavigationHost{});
    window.setCentralWidget(body);
    body->frmConfigure(0)->hide();
    body->frmConfigure(6)->show();
    body->frmConfigure(6)->setEnabled(true);
    // The fixture's panel pointer stays valid for the helpers, and the destructor's reset then
    // finds nothing to delete.
    WizardPanel* framed = owned.release();  // the window owns it from here on
    body->SetPanelWidget(6, framed);
    ApplyMainWindowBackground(window);
    window.show();

    ProgramConnectionGlobals().glngFirmwareBuildLevel = 6;
    // A long first name (29 characters) and DHCP on the second device with direction 2 make frames
    // 7 and 10 show wide content. Wizard type 2 uses the bridge title.
    VL1().set_strVL_Name(QStringLiteral("Warehouse North Entrance Unit"));
    VL2().set_lngDHCP_Enabled(1);
    VL2().set_lngDHCP_Direction(2);
    ArriveAtNames(2, 2);
    panel->Engine().SetRunningButtons();
    const QString folder = qEnvironmentVariableIsSet("VL_SCREENSHOT_DIR") ? qEnvironmentVariable("VL_SCREENSHOT_DIR")
                                                                           : QDir::tempPath();
    // Walked by Next, so that each page shows what a run shows there.
    for (const qint32 frame : {7, 8, 9, 10}) {
        SCOPED_TRACE(frame);
        if (frame != 7)
            panel->WZ_cmdNext_Click();
        ASSERT_EQ(Current(), frame);
        // Processes pending events so that layouts and geometry reflect the page that was just
        // shown before they are measured.
        QCoreApplication::processEvents();
        QGroupBox* page = framed->WZ_frmMain(frame);
        ASSERT_TRUE(page->isVisible());
        // The page layout's minimum size must fit inside the frame in both directions.
        EXPECT_LE(page->layout()->minimumSize().height(), page->height());
        EXPECT_LE(page->layout()->minimumSize().width(), page->width());
        // The title is whole in the frame's width.
        EXPECT_LE(page->fontMetrics().horizontalAdvance(page->title()) + 16, page->width());
        // Each visible child must lie inside the frame's contents and be at least as tall as its
        // minimum size hint.
        for (QWidget* control : page->findChildren<QWidget*>()) {
            if (!control->isVisible())
                continue;
            const std::string name = control->objectName().toStdString();
            EXPECT_TRUE(page->contentsRect().contains(RectIn(control, page))) << name;
            EXPECT_GE(control->height(), control->minimumSizeHint().height()) << name;
            auto* label = qobject_cast<QLabel*>(control);
            // A wrapping label needs the height its text takes at the label's width. Other labels
            // and radio buttons need their full size-hint width, so their text is not cut.
            if (label && label->wordWrap()) {
                EXPECT_GE(control->height(), label->heightForWidth(control->width())) << name;
            } else if (label || qobject_cast<QRadioButton*>(control)) {
                EXPECT_GE(control->width(), control->sizeHint().width()) << name;
            }
        }
        const QString shot = QDir(folder).filePath(QStringLiteral("vantelo-wizard-frame-%1.png").arg(frame));
        // save() returns false when the folder cannot be written, and the expectation reports the
        // path.
        EXPECT_TRUE(window.grab().save(shot)) << shot.toStdString();
    }
    // The bottom edge of panel 6, mapped into window coordinates, must not reach below the top of
    // the status bar.
    EXPECT_LE(body->mapTo(&window, body->frmConfigure(6)->geometry().bottomLeft()).y(), window.statusBar()->geometry().top());
}

}  // namespace
}  // namespace vl::app
