// The wizard's Ethernet pages over a controller connected to a simulated device in this process:
// the PC side of the connection (10.77.0.1/24 in the lab) drives the IP pages' questions.

#include "wizards/EthernetPages.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "tests/support/ControllerOnSim.h"
#include "tests/support/PassThroughPages.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using namespace vl::app;

// The full subnet question as the lab PC side produces it. The tests script it by part of its text
// and compare the shown prompt with this.
const QString kPCSubnetText = QStringLiteral(
    "The IP Base class or subnet you have specified does not match the settings of your PC.\r\n"
    "The PC IP address is 10.77.0.1 with a subnet mask of 255.255.255.0\r\n"
    "Are you sure you want to continue?");

// Connects a controller to the simulated device, builds a WizardPanel with the Ethernet pages
// installed and the other frames filled, and enters the panel at its first page.
class EthernetPagesSimTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        ControllerOnSim::SetUp();
        // Globals and options are cleared before each test so no state carries over. With the
        // default options, the subnet question is asked.
        ProgramConnectionGlobals() = {};
        ProgramState().options = {};
        // In the address-source rules, build level 6 is the lowest level that offers the Wireless
        // and Ethernet choices.
        ProgramConnectionGlobals().glngFirmwareBuildLevel = 6;
        StartDevice();
        // A fatal failure inside StartDevice would not stop SetUp on its own, so it is checked
        // here.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(10000));
        // The prompts these tests expect embed the PC address and mask, so the simulated
        // connection must report exactly these values.
        ASSERT_EQ(controller->GeneralInformation()->strHostIP(), QStringLiteral("10.77.0.1"));
        ASSERT_EQ(controller->GeneralInformation()->strHostSubnetMask(), QStringLiteral("255.255.255.0"));
        ASSERT_EQ(controller->Boot_Block()->lngPop_Serial_Jack_1(), 1);

        WizardPanelHost host;
        // The host callbacks capture this and read the controller each time they are called, not
        // once at setup.
        host.Get_LogInMode = [this] { return controller->Get_LogInMode(); };
        host.serialJacks = [this]() -> std::optional<SerialJacks> {
            const auto boot = controller->Boot_Block();
            return SerialJacks{boot->lngPop_Serial_Jack_1(), boot->lngPop_Serial_Jack_2()};
        };
        host.controller = [this] { return controller.get(); };
        panel = std::make_unique<WizardPanel>(host);
        InstallEthernetPages(*panel);
        // Supplies pages for the frames these tests do not install, such as frame 0, so navigation
        // has a page for every frame.
        test::FillMissingPages(panel->Engine());
        panel->WZ_EnterPanel();
    }

    void TearDown() override
    {
        // The panel goes first because its host callbacks use the controller, which
        // ControllerOnSim::TearDown releases.
        panel.reset();
        ProgramConnectionGlobals() = {};
        ProgramState().options = {};
        ControllerOnSim::TearDown();
    }

    clsWizard& Run() { return *panel->Engine().mobjWizard(); }
    qint32 Current() { return Run().lngCurrentFrame(); }
    // A frame holding another page type makes the reference dynamic_cast throw std::bad_cast.
    EthernetNamePage& NamePage(qint32 frame) { return dynamic_cast<EthernetNamePage&>(*panel->Engine().Page(frame)); }
    EthernetIPPage& IPPage(qint32 frame) { return dynamic_cast<EthernetIPPage&>(*panel->Engine().Page(frame)); }

    // A run of `devices` devices whose wireless pages are done: frame 6 shown, as they leave it,
    // and the first device as the wizard-choice page took it from the connected device.
    void StartAtFrame6(qint32 devices)
    {
        // Clicking Next moves from frame 0 to frame 1, where the run's device count and first
        // device can be set.
        panel->WZ_cmdNext_Click();  // frame 0 (pass-through page) to 1
        Run().set_lngNumberOfVLsToConfigure(devices);
        Run().VL_1()->set_strVL_Name(QStringLiteral("Dock 7"));
        Run().VL_1()->set_strIP_Address(QStringLiteral("10.77.0.11"));
        ShowFrame(6);
        ASSERT_EQ(Current(), 6);
    }

    // Shows `frame` in place of the current page through a page change alone.
    void ShowFrame(qint32 frame)
    {
        // The current page is hidden and the frame number is set directly. No Next is pressed, so
        // the leaving page's checks never run.
        panel->Engine().SetFrameVisible(Current(), false);
        Run().set_lngCurrentFrame(frame);
        panel->WZ_Navigate(-1);
    }

    void Type(EthernetIPPage& page, const QString& ip, const QString& mask = QStringLiteral("255.255.255.0"))
    {
        page.WZ_txtIPAddress->setText(ip);
        page.WZ_txtSubnetMask->setText(mask);
        page.WZ_txtGateway->setText(QStringLiteral("0.0.0.0"));
    }

    // Tab until `target` has the focus.
    void TabTo(QWidget* target)
    {
        // The loop gives up after 80 Tabs so a focus chain that never reaches the target still
        // ends. When nothing has focus, the Tab goes to the panel.
        for (int k = 0; k < 80 && QApplication::focusWidget() != target; ++k) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from ? from : panel.get(), Qt::Key_Tab);
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, target) << target->objectName().toStdString() << " not reached, focus on "
                                 << (focus ? focus->objectName().toStdString() : std::string("nothing"));
    }

    // Replaces the box's text as typed at the keyboard.
    void TypeInto(QLineEdit* box, const QString& text)
    {
        TabTo(box);
        // End followed by Shift+Home selects the whole text, so the typed characters replace it.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(box, text);
        EXPECT_EQ(box->text(), text);
    }

    void PressNext()
    {
        TabTo(panel->WZ_cmdNext);
        // Space on the focused Next button clicks it, as a keyboard user would.
        QTest::keyClick(panel->WZ_cmdNext, Qt::Key_Space);
        // The page shown lays itself out before the next key, as between real key strokes.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<WizardPanel> panel;
};

TEST_F(EthernetPagesSimTest, SubnetWarningAcceptedOnTheFirstPageIsNotRepeatedOnTheSecond)
{
    StartAtFrame6(2);
    ShowFrame(9);
    Type(IPPage(9), QStringLiteral("192.168.1.20"));
    // The expectation names only part of the prompt, and the full text is checked below.
    boxes.expect(QStringLiteral("does not match the settings of your PC"), vbYes);
    panel->WZ_cmdNext_Click();
    ASSERT_EQ(Current(), 10);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt, kPCSubnetText);
    EXPECT_EQ(boxes.shown()[0].style, vbYesNo);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Vantelo"));
    // The flag is kept on the engine, which is how frame 10 learns of the answer given on frame 9.
    EXPECT_TRUE(panel->Engine().blnSubnetWarningAccepted());

    // Any second address, on any subnet: no question.
    Type(IPPage(10), QStringLiteral("172.16.5.5"), QStringLiteral("255.255.0.0"));
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(Current(), 11);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(Run().VL_2()->strIP_Address(), QStringLiteral("172.16.5.5"));

    // Back to frame 9 with a changed address: frame 9 asks again, frame 10 still does not.
    panel->WZ_cmdBack_Click();
    panel->WZ_cmdBack_Click();
    ASSERT_EQ(Current(), 9);
    // This address lies on the PC's subnet, so frame 9 asks nothing, and the flag stays set from
    // before. Frame 10 then passes an off-subnet address silently, and the count stays at 1.
    Type(IPPage(9), QStringLiteral("10.77.0.25"));
    panel->WZ_cmdNext_Click();
    ASSERT_EQ(Current(), 10);
    Type(IPPage(10), QStringLiteral("192.168.9.9"));
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(Current(), 11);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(EthernetPagesSimTest, SubnetWarningAnsweredNoRefusesAndLeavesTheFlag)
{
    StartAtFrame6(2);
    ShowFrame(9);
    Type(IPPage(9), QStringLiteral("192.168.1.20"));
    boxes.expect(QStringLiteral("does not match the settings of your PC"), vbNo);
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(Current(), 9);
    EXPECT_FALSE(panel->Engine().blnSubnetWarningAccepted());
    // After a No, the box shows the first device's stored address again in place of the refused
    // one.
    EXPECT_EQ(IPPage(9).WZ_txtIPAddress->text(), QStringLiteral("10.77.0.11"));

    // Not accepted on frame 9: frame 10 asks for itself.
    Type(IPPage(9), QStringLiteral("10.77.0.21"));
    panel->WZ_cmdNext_Click();
    ASSERT_EQ(Current(), 10);
    Type(IPPage(10), QStringLiteral("192.168.1.22"));
    boxes.expect(QStringLiteral("does not match the settings of your PC"), vbNo);
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(Current(), 10);
    EXPECT_FALSE(panel->Engine().blnSubnetWarningAccepted());

    // Switched off by the option: neither page asks.
    ProgramState().options.glngShowIPAddressMessage = 0;
    Type(IPPage(10), QStringLiteral("192.168.1.22"));
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(Current(), 11);
    // Only the two No answers were shown.
    EXPECT_EQ(boxes.shown().size(), 2u);
}

TEST_F(EthernetPagesSimTest, ThePCsOwnAddressNeedsAYes)
{
    // With one device, frame 9 is followed directly by frame 11.
    StartAtFrame6(1);
    ShowFrame(9);
    Type(IPPage(9), QStringLiteral("10.77.0.001"));
    boxes.expect(QStringLiteral("You have selected the IP address of the Host computer."), vbNo);
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(Current(), 9);
    // The refused address is not stored.
    EXPECT_EQ(Run().VL_1()->strIP_Address(), QStringLiteral("10.77.0.11"));

    Type(IPPage(9), QStringLiteral("10.77.0.1"));
    boxes.expect(QStringLiteral("You have selected the IP address of the Host computer."), vbYes);
    panel->WZ_cmdNext_Click();
    EXPECT_EQ(Current(), 11);
    EXPECT_EQ(Run().VL_1()->strIP_Address(), QStringLiteral("10.77.0.1"));
}

// The first device's name and IP pages show the connected unit's own values. Left as shown they
// pass unchecked, even values a page refuses or asks about when typed; a group the operator
// changes is checked as always, and the second device's values always are.
TEST_F(EthernetPagesSimTest, TheUnitsOwnValuesLeftAsShownPassTheFirstDevicesPages)
{
    using Unit = std::function<void(clsParameter_1&)>;
    const Unit emptyName = [](clsParameter_1& par) { par.set_strVL_Name(QString()); };
    const Unit away = [](clsParameter_1& par) {
        par.set_strIP_Address(QStringLiteral("192.168.5.20"));
        par.set_strSubnet_Mask(QStringLiteral("255.255.255.0"));
        par.set_strGateway(QStringLiteral("192.168.5.1"));
    };
    const Unit networkGateway = [](clsParameter_1& par) { par.set_strGateway(QStringLiteral("10.77.0.0")); };
    const QString subnet = QStringLiteral("does not match the settings of your PC");
    struct Box {
        QString text;
        MsgBoxResult answer = vbOK;
    };
    // Each row gives its name, the change made to the unit, the device count, the frame to start
    // on, an optional edit, the boxes expected and the frame expected after Next.
    const struct {
        const char* name;
        Unit unit;
        qint32 devices;
        qint32 frame;
        std::function<void()> act;
        std::vector<Box> boxes;
        qint32 next;
    } rows[] = {
        {"an empty name, as shown", emptyName, 1, 7, {}, {}, 9},
        {"a name cleared", [](clsParameter_1&) {}, 1, 7,
         [this] { NamePage(7).WZ_txtVLName->clear(); },
         {{QString::fromLatin1(kEnterValidNameText)}}, 7},
        {"an address outside the PC's subnet, as shown", away, 1, 9, {}, {}, 11},
        {"an address outside the PC's subnet, a new mask: asked, No", away, 1, 9,
         [this] { IPPage(9).WZ_txtSubnetMask->setText(QStringLiteral("255.255.0.0")); },
         {{subnet, vbNo}}, 9},
        {"a gateway ending in 0, as shown", networkGateway, 1, 9, {}, {}, 11},
        {"a gateway ending in 0, a new address", networkGateway, 1, 9,
         [this] { IPPage(9).WZ_txtIPAddress->setText(QStringLiteral("10.77.0.40")); }, {}, 11},
        {"a gateway ending in 0, another one typed", networkGateway, 1, 9,
         [this] { IPPage(9).WZ_txtGateway->setText(QStringLiteral("10.77.1.0")); },
         {{QString::fromLatin1(kInvalidGatewayText)}}, 9},
        {"the unit's gateway given to the second device", networkGateway, 2, 10,
         [this] {
             IPPage(10).WZ_txtIPAddress->setText(QStringLiteral("10.77.0.41"));
             IPPage(10).WZ_txtGateway->setText(QStringLiteral("10.77.0.0"));
         },
         {{QString::fromLatin1(kInvalidGatewayText)}}, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cancelling and re-entering restarts the run from frame 0 for each row.
        panel->WZ_cmdCancel_Click();
        panel->WZ_EnterPanel();
        StartAtFrame6(row.devices);
        ASSERT_FALSE(HasFatalFailure());
        // The unit's own values, and the first device as the wizard-choice page takes them from it.
        clsParameter_1& par = *controller->Parameter_1();
        par.set_strVL_Name(QStringLiteral("Dock 7"));
        par.set_strIP_Address(QStringLiteral("10.77.0.11"));
        par.set_strSubnet_Mask(QStringLiteral("255.255.255.0"));
        par.set_strGateway(QStringLiteral("0.0.0.0"));
        row.unit(par);
        clsVL_Wizard& first = *Run().VL_1();
        first.set_strVL_Name(par.strVL_Name());
        first.set_strIP_Address(par.strIP_Address());
        first.set_strSubnet_Mask(par.strSubnet_Mask());
        first.set_strGateway(par.strGateway());
        ShowFrame(row.frame);
        if (row.act)
            row.act();
        // Counting from here means only this row's boxes are compared.
        const std::size_t shownBefore = boxes.shown().size();
        for (const Box& box : row.boxes)
            boxes.expect(box.text, box.answer);

        panel->WZ_cmdNext_Click();

        EXPECT_EQ(Current(), row.next);
        EXPECT_EQ(boxes.shown().size(), shownBefore + row.boxes.size());
    }
}

// Frames 7 to 10 walked from the keyboard: Tab between the controls, typing into the boxes,
// the arrow keys among the address sources and Space on Next.
TEST_F(EthernetPagesSimTest, KeyboardWalkForOneAndForTwoDevices)
{
    // Key events and focus work only in an active window, so the test waits until it is active.
    panel->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));

    {
        SCOPED_TRACE("one device");
        StartAtFrame6(1);
        PressNext();
        ASSERT_EQ(Current(), 7);
        EXPECT_EQ(NamePage(7).WZ_txtVLName->text(), QStringLiteral("Dock 7"));
        TypeInto(NamePage(7).WZ_txtVLName, QStringLiteral("Loading Bay"));
        PressNext();
        // With one device, frame 8 is skipped.
        ASSERT_EQ(Current(), 9);
        EthernetIPPage& page = IPPage(9);
        TypeInto(page.WZ_txtIPAddress, QStringLiteral("10.77.0.50"));
        QTest::keyClick(page.WZ_txtIPAddress, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), page.WZ_txtSubnetMask);
        // The Tab into the mask box selected its old text, so typing replaces it.
        QTest::keyClicks(page.WZ_txtSubnetMask, QStringLiteral("255.255.255.0"));  // Tab selected the old text
        QTest::keyClick(page.WZ_txtSubnetMask, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), page.WZ_txtGateway);
        QTest::keyClicks(page.WZ_txtGateway, QStringLiteral("10.77.0.254"));
        // From the static address up to the Ethernet interface.
        TabTo(page.WZ_optDHCP[2]);
        // Up moves from the static choice to the Ethernet choice, and storing that choice gives
        // enabled 1 and direction 2.
        QTest::keyClick(page.WZ_optDHCP[2], Qt::Key_Up);
        EXPECT_TRUE(page.WZ_optDHCP[1]->isChecked());
        PressNext();
        EXPECT_EQ(Current(), 11);
        const auto first = Run().VL_1();
        EXPECT_EQ(first->strVL_Name(), QStringLiteral("Loading Bay"));
        EXPECT_EQ(first->strIP_Address(), QStringLiteral("10.77.0.50"));
        EXPECT_EQ(first->strSubnet_Mask(), QStringLiteral("255.255.255.0"));
        EXPECT_EQ(first->strGateway(), QStringLiteral("10.77.0.254"));
        EXPECT_EQ(first->lngDHCP_Enabled(), 1);
        EXPECT_EQ(first->lngDHCP_Direction(), 2);
        EXPECT_TRUE(boxes.shown().empty());
    }
    panel->WZ_cmdCancel_Click();
    {
        SCOPED_TRACE("two devices");
        StartAtFrame6(2);
        PressNext();
        ASSERT_EQ(Current(), 7);
        EXPECT_EQ(NamePage(7).WZ_txtVLName->text(), QStringLiteral("Dock 7"));
        PressNext();  // the name as the connected device has it
        ASSERT_EQ(Current(), 8);
        // The second name is proposed from the first by incrementing its numeric tail.
        EXPECT_EQ(NamePage(8).WZ_txtVLName->text(), QStringLiteral("Dock 8"));
        // The first name again is refused; the page comes back with the proposal.
        TypeInto(NamePage(8).WZ_txtVLName, QStringLiteral("Dock 7"));
        boxes.expect(QStringLiteral("must be different"));
        PressNext();
        ASSERT_EQ(Current(), 8);
        // After the refusal, the page shows the proposal again instead of the refused name.
        EXPECT_EQ(NamePage(8).WZ_txtVLName->text(), QStringLiteral("Dock 8"));
        PressNext();
        ASSERT_EQ(Current(), 9);
        TypeInto(IPPage(9).WZ_txtIPAddress, QStringLiteral("10.77.0.60"));
        PressNext();
        ASSERT_EQ(Current(), 10);
        EthernetIPPage& second = IPPage(10);
        // The second device's address defaults lie outside the PC's subnet.
        EXPECT_EQ(second.WZ_txtIPAddress->text(), QStringLiteral("10.1.10.180"));
        TypeInto(second.WZ_txtIPAddress, QStringLiteral("10.77.0.60"));
        // Reusing the first device's address refuses the entry and keeps frame 10.
        boxes.expect(QStringLiteral("You have selected the IP address of the first Vexlo."));
        PressNext();
        ASSERT_EQ(Current(), 10);
        TypeInto(second.WZ_txtIPAddress, QStringLiteral("10.77.0.61"));
        TabTo(second.WZ_optDHCP[2]);
        QTest::keyClick(second.WZ_optDHCP[2], Qt::Key_Up);
        // Two Ups reach the Wireless choice, which is stored as enabled 1 and direction 1.
        QTest::keyClick(second.WZ_optDHCP[1], Qt::Key_Up);
        EXPECT_TRUE(second.WZ_optDHCP[0]->isChecked());
        PressNext();
        EXPECT_EQ(Current(), 11);
        EXPECT_EQ(Run().VL_1()->strVL_Name(), QStringLiteral("Dock 7"));
        EXPECT_EQ(Run().VL_2()->strVL_Name(), QStringLiteral("Dock 8"));
        EXPECT_EQ(Run().VL_1()->strIP_Address(), QStringLiteral("10.77.0.60"));
        EXPECT_EQ(Run().VL_2()->strIP_Address(), QStringLiteral("10.77.0.61"));
        EXPECT_EQ(Run().VL_2()->lngDHCP_Enabled(), 1);
        EXPECT_EQ(Run().VL_2()->lngDHCP_Direction(), 1);
        // Two boxes were shown: the duplicate name and the duplicate address.
        EXPECT_EQ(boxes.shown().size(), 2u);
    }
}

}  // namespace
}  // namespace vl::test
