/*
 * Drives the network wizard pages through a WizardPagesHarness over a controller connected to a
 * simulated device, and checks what the pages read from that device and store in the run and its
 * profile. The fixture starts the device, logs in and waits for the connection before it builds
 * the harness, and it destroys the harness before the base fixture tears down. The first tests
 * reach a frame by cancelling to frame 0 and answering, or by setting the run's current frame and
 * navigating. The walk tests click and type as an operator would, check that no visible text is
 * cut, and can save each page as an image.
 */
#include "tests/app/wizards/wizardpages_network/WizardPagesHarness.h"

#include "tests/support/ControllerOnSim.h"

#include <vl_link/clsParameter_1.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

// The pages over the program's controller connected to a simulated device named "Lab VL" whose
// radio offers channels 1 to 11.
class NetworkPagesOnSimTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the device start, LogIn and ConnectAndWait
        // below depend on it.
        ControllerOnSim::SetUp();
        StartDevice([](vl::sim::DeviceConfig& config) {
            config.vlName = QStringLiteral("Lab VL");
            // The channel test expects this mask to give an 11-entry list, from "Channel 1" to
            // "Channel 11".
            config.channelList = 0x07FF;
        });
        // In gtest a fatal failure in SetUp skips the test body, so no test runs without a login
        // and a connection.
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(15000)) << "the simulated device did not connect";
        // The harness gets a getter rather than the pointer, so it reads controller.get() each
        // time it needs the controller.
        h = std::make_unique<WizardPagesHarness>([this] { return controller.get(); });
    }

    void TearDown() override
    {
        // The harness and its pages go first, while the fixture the getter reads from is still
        // fully set up.
        h.reset();
        ControllerOnSim::TearDown();
    }

    // Arrives on the channel page of a bridge run whose profile holds `channel`.
    QComboBox* ArriveOnChannelPage(qint32 channel)
    {
        // Cancel returns to frame 0, and option 2 starts the bridge run. The channel is stored
        // before the arrival on frame 5, so the page selects from it.
        h->panel->WZ_cmdCancel_Click();
        h->Answer(2);
        h->Profile().set_lngChannel_ID(channel);
        h->Run().set_lngCurrentFrame(5);
        h->panel->WZ_Navigate(-1);
        return h->PageOf<vl::app::ChannelPage>(5)->WZ_cmbChannelId;
    }

    std::unique_ptr<WizardPagesHarness> h;
};

TEST_F(NetworkPagesOnSimTest, NextOnFrameZeroSeedsTheFirstDeviceFromTheDevice)
{
    // The device's record, whose subnet mask and gateway the seeded first device must copy.
    const clsParameter_1& record = *controller->Parameter_1();
    // Wizard 0 is the universal wizard and wizard 2 the bridge wizard; the first device is seeded
    // in both.
    for (const int wizard : {0, 2}) {
        SCOPED_TRACE(wizard);
        h->panel->WZ_cmdCancel_Click();
        h->Answer(wizard);
        const vl::app::clsVL_Wizard& first = *h->Run().VL_1();
        EXPECT_EQ(first.strVL_Name(), QStringLiteral("Lab VL"));
        EXPECT_EQ(first.strIP_Address(), kSimDeviceAddress);
        EXPECT_EQ(first.strSubnet_Mask(), record.strSubnet_Mask());
        EXPECT_EQ(first.strGateway(), record.strGateway());
        EXPECT_EQ(h->Run().VL_2()->strVL_Name(), QStringLiteral("Vexlo")) << "the partner keeps its defaults";

        // Back to frame 0 discards the seeded record; Next seeds it again.
        h->Back();
        ASSERT_EQ(h->Current(), 0);
        // Back on frame 0 the first device is rebuilt with its default address, not the device's.
        EXPECT_EQ(h->Run().VL_1()->strIP_Address(), QStringLiteral("10.1.10.180"));
        h->Answer(wizard);
        EXPECT_EQ(h->Run().VL_1()->strIP_Address(), kSimDeviceAddress);
    }
    // Two wizards, each answered twice, give four Next presses on frame 0, and each one locks view
    // 6.
    EXPECT_EQ(h->locks, (std::vector<qint32>{6, 6, 6, 6}));
}

TEST_F(NetworkPagesOnSimTest, TheChannelPageListsTheDevicesChannelsAndSelectsTheStoredOne)
{
    struct Case {
        const char* what;
        qint32 stored;
        // The list index expected after arrival: channel n sits at index n-1, so stored 7 selects
        // index 6.
        int selected;  // -1: none
        // The channel the profile holds after Next; when nothing is selected, this is the stored
        // value left untouched.
        qint32 storedByNext;
    };
    // Stored 0 selects the first entry, and Next stores 1. Channel 14 is not offered, so nothing
    // is selected and Next is refused with a message.
    const std::vector<Case> cases = {
        {"none stored yet: the first", 0, 0, 1},
        {"a channel the device offers", 7, 6, 7},
        {"the last channel", 11, 10, 11},
        {"a channel the device lacks", 14, -1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox* combo = ArriveOnChannelPage(c.stored);
        ASSERT_EQ(combo->count(), 11);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("Channel 1"));
        // Each entry's data is its channel number, so index 10 carries 11.
        EXPECT_EQ(combo->itemData(10).toInt(), 11);
        EXPECT_EQ(combo->currentIndex(), c.selected);
        if (c.selected < 0)
            boxes.expect(QStringLiteral("You must choose a channel!"));
        h->Next();
        // A refused Next stays on frame 5; an accepted one moves to frame 6.
        EXPECT_EQ(h->Current(), c.selected < 0 ? 5 : 6);
        EXPECT_EQ(h->Profile().lngChannel_ID(), c.storedByNext);
    }
}

TEST_F(NetworkPagesOnSimTest, ChannelDigitsTypedIntoTheListGoThroughTheSharedChannelEntry)
{
    QComboBox* combo = ArriveOnChannelPage(0);
    combo->setFocus();
    // The first digit selects Channel 1 and sets the shared entry's second-digit flag. The second
    // "1" combines with it into channel 11.
    QTest::keyClick(combo, Qt::Key_1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Channel 1"));
    EXPECT_TRUE(h->channelEntry.mblnChannelSecondDigit());
    QTest::keyClick(combo, Qt::Key_1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Channel 11"));
    h->Next();
    EXPECT_EQ(h->Profile().lngChannel_ID(), 11);
}

// Walks through the pages as the operator does: options and buttons clicked with the mouse,
// names and channels typed. Every text of each page is whole in the panel's size; with
// VL_SCREENSHOT_DIR set, each page is saved there as frame<n>.png.
class WizardWalkTest : public NetworkPagesOnSimTest {
protected:
    // Clicks the real Next button, unlike h->Next(), so focus and the click path are exercised as
    // well.
    void ClickNext() const { Click(h->panel->WZ_cmdNext); }

    static void Type(QLineEdit* box, const QString& text)
    {
        // Select-all and Delete clear what the page already shows, for example "any", so the typed
        // text replaces it.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    // The names of the visible controls of the current page whose text is cut.
    QStringList CutTexts() const
    {
        QStringList cut;
        QGroupBox* frame = h->Frame(h->Current());
        for (QWidget* widget : frame->findChildren<QWidget*>()) {
            // Skips controls that this page hides, such as the distance options on an access-point
            // name page.
            if (!widget->isVisibleTo(h->panel.get()))
                continue;
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                // A wrapped label must be as tall as its wrapped text needs at its current width;
                // an unwrapped one must be as wide as its size hint.
                const bool fits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                                    : label->width() >= label->sizeHint().width();
                if (!fits)
                    cut << label->objectName();
            } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
                if (list->width() < list->sizeHint().width())
                    cut << list->objectName();
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                if (button->width() < button->sizeHint().width() || button->height() < button->sizeHint().height())
                    cut << button->objectName();
            }
        }
        const QFontMetrics metrics = frame->fontMetrics();
        // The frame's title counts as cut when its width plus 16 pixels exceeds the frame.
        if (metrics.horizontalAdvance(frame->title()) + 16 > frame->width())
            cut << frame->objectName();
        return cut;
    }

    // Checks and, when asked for, saves the current page.
    void LookAtPage(const char* wizard) const
    {
        EXPECT_EQ(CutTexts(), QStringList()) << "frame " << h->Current();
        const QString folder = qEnvironmentVariable("VL_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            h->panel->grab().save(QDir(folder).filePath(QStringLiteral("%1-frame%2.png").arg(QString::fromLatin1(wizard)).arg(h->Current())));
    }
};

TEST_F(WizardWalkTest, TheUniversalWizardForAPeerGroupOfTwo)
{
    LookAtPage("universal");
    Click(h->Option(0));
    ClickNext();
    ASSERT_EQ(h->Current(), 1);
    LookAtPage("universal");
    // Through an access point first: the name page offers the scan; Back returns to frame 1.
    Click(h->Option(3));
    ClickNext();
    ASSERT_EQ(h->Current(), 4);
    EXPECT_FALSE(h->PageOf<vl::app::NetworkNamePage>(4)->WZ_cmdScanNetworks->isHidden());
    EXPECT_EQ(h->PageOf<vl::app::NetworkNamePage>(4)->WZ_txtNetworkName->text(), QStringLiteral("any"));
    LookAtPage("universal-ap");
    Click(h->panel->WZ_cmdBack);
    ASSERT_EQ(h->Current(), 1);
    // Option 4 (No) moves the focus to Next, so a following Enter would go on.
    Click(h->Option(4));
    EXPECT_EQ(h->Focus(), h->panel->WZ_cmdNext);
    ClickNext();
    ASSERT_EQ(h->Current(), 2);
    LookAtPage("universal");
    // Option 6 answers No to joining two segments and leads to the peer-group question; option 8
    // chooses two devices.
    Click(h->Option(6));
    ClickNext();
    ASSERT_EQ(h->Current(), 3);
    LookAtPage("universal");
    Click(h->Option(8));
    ClickNext();
    ASSERT_EQ(h->Current(), 4);
    LookAtPage("universal");

    auto* name = h->PageOf<vl::app::NetworkNamePage>(4)->WZ_txtNetworkName;
    Type(name, QStringLiteral("Field Group"));
    // Option 9 is the far-apart answer, which gives the ACK timer of 2500 checked below.
    Click(h->Option(9));
    ClickNext();
    ASSERT_EQ(h->Current(), 5);
    LookAtPage("universal");

    QComboBox* channel = h->PageOf<vl::app::ChannelPage>(5)->WZ_cmbChannelId;
    channel->setFocus();
    QTest::keyClick(channel, Qt::Key_1);
    // The digits 1 then 0 combine into channel 10 through the shared channel entry.
    QTest::keyClick(channel, Qt::Key_0);
    ClickNext();
    ASSERT_EQ(h->Current(), 6);
    LookAtPage("universal");
    ClickNext();
    ASSERT_EQ(h->Current(), 7);

    const clsWirelessProfile& profile = h->Profile();
    EXPECT_EQ(profile.lngNetwork_Type(), 3);
    EXPECT_EQ(h->Run().lngNumberOfVLsToConfigure(), 2);
    EXPECT_EQ(profile.strNetwork_Name(), QStringLiteral("Field Group"));
    EXPECT_EQ(profile.lngACKTimer(), 2500);
    EXPECT_EQ(profile.lngChannel_ID(), 10);
    EXPECT_EQ(profile.lngWEP_Status(), 0);
    // The path omits the trip to frame 4 and back, so Back removes the frame it leaves.
    EXPECT_EQ(h->Path(), (std::vector<qint32>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(WizardWalkTest, TheWirelessBridgeWizardWithAWepKey)
{
    // Option 2 starts the bridge run, which goes from frame 0 straight to the name page.
    Click(h->Option(2));
    ClickNext();
    ASSERT_EQ(h->Current(), 4);
    LookAtPage("bridge");
    auto* name = h->PageOf<vl::app::NetworkNamePage>(4)->WZ_txtNetworkName;
    // On a fresh bridge run the near answer (option 10) is checked, which stores an ACK timer of
    // 324.
    EXPECT_TRUE(h->Option(10)->isChecked());
    // "any" is refused for a bridge; the page comes back for another name.
    Type(name, QStringLiteral("Any"));
    boxes.expect(QStringLiteral("The network name 'any' is not valid in the selected network topology!"));
    ClickNext();
    ASSERT_EQ(h->Current(), 4);
    Type(name, QStringLiteral("Bridge 7"));
    ClickNext();
    ASSERT_EQ(h->Current(), 5);
    LookAtPage("bridge");

    QComboBox* channel = h->PageOf<vl::app::ChannelPage>(5)->WZ_cmbChannelId;
    channel->setFocus();
    QTest::keyClick(channel, Qt::Key_7);
    ClickNext();
    ASSERT_EQ(h->Current(), 6);

    auto* page = h->PageOf<vl::app::EncryptionPage>(6);
    // Encryption option 0 is Yes, which enables the key rows.
    Click(page->WZ_optEncryption[0]);
    LookAtPage("bridge");
    ModalOperator dialog("frmConfigureKeys", TypeKeyThenOK(QStringLiteral("abcde")));
    // Key button 2 opens the key dialog for key index 2; the operator types "abcde" and presses
    // OK.
    Click(page->WZ_cmdConfigure[2]);
    ASSERT_EQ(dialog.Opened(), 1);
    LookAtPage("bridge-key");
    ClickNext();
    ASSERT_EQ(h->Current(), 7);

    const clsWirelessProfile& profile = h->Profile();
    EXPECT_EQ(profile.lngNetwork_Type(), 6);
    EXPECT_EQ(profile.strNetwork_Name(), QStringLiteral("Bridge 7"));
    EXPECT_EQ(profile.lngACKTimer(), 324);
    EXPECT_EQ(profile.lngChannel_ID(), 7);
    EXPECT_EQ(profile.lngWEP_Status(), 1);
    EXPECT_EQ(profile.lngWEP_Index(), 2);
    EXPECT_EQ(profile.strWEP_Key(2), QStringLiteral("abcde"));
    EXPECT_EQ(h->Path(), (std::vector<qint32>{0, 4, 5, 6, 7}));
    EXPECT_EQ(h->Frame(7)->title(), QStringLiteral("Wireless Bridge Configuration Wizard - Ethernet Configuration "));
}

}  // namespace
}  // namespace vl::test
