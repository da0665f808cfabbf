/*
 * Checks the network wizard pages without a device, through a WizardPagesHarness and scripted
 * message boxes owned by one fixture. Tests answer options and press Next or Back through the
 * harness, or jump to a frame by setting the run's current frame and navigating with -1. They then
 * compare page texts, the values stored in the run and its profile, the visited path, the boxes
 * shown and the view locks and unlocks. Frame 0 chooses the wizard, frames 1 to 3 ask the
 * universal wizard's questions, frame 4 takes the network name and distance, frame 5 the channel
 * and frame 6 the encryption keys, which a modal key dialog writes.
 */
#include "tests/app/wizards/wizardpages_network/WizardPagesHarness.h"

#include "program/Panels.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include "wizards/WizardEngine.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

using vl::app::WizardButton;

class NetworkPagesTest : public ::testing::Test {
protected:
    QString Label(int frame, int index) const
    {
        // Labels are found by the name WZ_lblWizard_<index> within the frame. An absent label
        // gives "<missing>", so the comparison fails with a readable value.
        const auto* label = h.Frame(frame)->findChild<QLabel*>(QStringLiteral("WZ_lblWizard_%1").arg(index));
        return label ? label->text() : QStringLiteral("<missing>");
    }

    // Declared before the harness, so the scripted boxes are constructed before the pages exist
    // and are destroyed after them.
    ScriptedMsgBoxes boxes;
    WizardPagesHarness h;
};

TEST_F(NetworkPagesTest, TheTextsOfTheFourPages)
{
    EXPECT_EQ(Label(0, 1), QStringLiteral("This Wizard will help you set up the serial settings for either a "
                                          "serial-to-serial  connection or a serial-to-ethernet configuration."));
    EXPECT_EQ(Label(0, 2), QStringLiteral("This Wizard will help you set up a pair of VLs as a Wireless Bridge Network."));
    EXPECT_EQ(Label(1, 5), QStringLiteral("Will you be joining a wireless network via an 802.11b Access Point?"));
    EXPECT_EQ(Label(2, 3), QStringLiteral("Are you attempting to join two network segments with two Vexlos?"));
    EXPECT_EQ(Label(3, 4), QStringLiteral("Will you be configuring one or two Vexlos to join a new or existing Peer Group?"));
    const std::vector<std::pair<int, const char*>> options = {{3, "Yes"}, {4, "No"}, {5, "Yes"},
                                                              {6, "No"},  {7, "One"}, {8, "Two"}};
    for (const auto& [index, caption] : options) {
        ASSERT_NE(h.Option(index), nullptr) << index;
        EXPECT_EQ(h.Option(index)->text(), QString::fromLatin1(caption)) << index;
        // Options 3 and 4 sit on frame 1, options 5 and 6 on frame 2, and options 7 and 8 on frame
        // 3; for example, option 6 maps to frame 2.
        EXPECT_EQ(h.Option(index)->parentWidget(), h.Frame(index <= 4 ? 1 : index <= 6 ? 2 : 3)) << index;
    }

    // Installing again keeps the pages and their one set of controls.
    vl::app::WizardPage* const choice = h.panel->Engine().Page(0);
    // The page pointers are kept so the test can tell that installing again reuses the same page
    // objects.
    vl::app::WizardPage* const keys = h.panel->Engine().Page(6);
    vl::app::InstallNetworkPages(*h.panel);
    vl::app::InstallWirelessPages(*h.panel);
    EXPECT_EQ(h.panel->Engine().Page(0), choice);
    EXPECT_EQ(h.panel->Engine().Page(6), keys);
    // Frame 0 still has 3 labels and frame 1 has 2 radio buttons, so the second install added no
    // controls.
    EXPECT_EQ(h.Frame(0)->findChildren<QLabel*>().size(), 3);
    EXPECT_EQ(h.Frame(1)->findChildren<QRadioButton*>().size(), 2);
}

TEST_F(NetworkPagesTest, ArrivalOnFrameZeroStartsTheRunAfreshAndUnlocksTheViews)
{
    EXPECT_EQ(h.Frame(0)->title(), QStringLiteral("Please choose a Wizard "));
    EXPECT_FALSE(h.panel->WZ_cmdBack->isEnabled());
    EXPECT_FALSE(h.panel->WZ_cmdCancel->isEnabled());
    EXPECT_EQ(h.panel->WZ_cmdNext->text(), QStringLiteral("Start >"));
    EXPECT_EQ(h.Profile().lngACKTimer(), 0) << "the entry's Cancel arrives on frame 0, which re-creates the profile";
    // Each arrival on frame 0 unlocks the views once; the first arrival happens while the harness
    // is built.
    EXPECT_EQ(h.unlocks, 1);

    h.Answer(0);
    // The pointer is held, so the test can tell that Back replaces the first device with a new
    // object rather than resetting the old one.
    const std::shared_ptr<vl::app::clsVL_Wizard> firstBefore = h.Run().VL_1();
    firstBefore->set_strVL_Name(QStringLiteral("Changed"));
    h.Profile().set_lngACKTimer(2500);
    h.Back();
    EXPECT_EQ(h.Current(), 0);
    EXPECT_NE(h.Run().VL_1(), firstBefore);
    EXPECT_EQ(h.Run().VL_1()->strVL_Name(), QStringLiteral("Vexlo"));
    EXPECT_EQ(h.Profile().lngACKTimer(), 0);
    EXPECT_EQ(h.Run().WizardType(), 0);
    // Universal Next set the serial configuration to 2; frame 0 re-creates the device and the
    // profile but keeps this value.
    EXPECT_EQ(h.Run().lngTypeOfSerialConfiguration(), 2) << "the four numbers carry over";
    EXPECT_EQ(h.unlocks, 2);
    EXPECT_EQ(h.Frame(0)->title(), QStringLiteral("Please choose a Wizard "));
    EXPECT_EQ(h.panel->WZ_cmdNext->text(), QStringLiteral("Start >"));
}

TEST_F(NetworkPagesTest, NextOnFrameZeroByWizard)
{
    struct Case {
        const char* what;
        int option;
        qint32 wizardType, serialConfiguration, devices, networkType, next;
        const char* caption;
    };
    // Serial (option 1) jumps to frame 12 with two devices and no network type; the bridge goes to
    // frame 4 with network type 6.
    const std::vector<Case> cases = {
        {"universal", 0, 0, 2, 0, 0, 1, "Universal Configuration Wizard - Network Configuration "},
        {"serial", 1, 1, 0, 2, 0, 12, "Serial Configuration Wizard - Serial Configuration "},
        {"wireless bridge", 2, 2, 2, 2, 6, 4, "Wireless Bridge Configuration Wizard - Wireless Configuration "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.panel->WZ_cmdCancel_Click();
        // Set to true so the test can see that Next on frame 0 clears it.
        h.panel->Engine().set_blnSubnetWarningAccepted(true);
        // Cleared so that only the lock made by this case's Next is compared.
        h.locks.clear();
        h.Answer(c.option);
        EXPECT_EQ(h.Current(), c.next);
        EXPECT_EQ(h.Run().WizardType(), c.wizardType);
        EXPECT_EQ(h.Run().lngTypeOfSerialConfiguration(), c.serialConfiguration);
        EXPECT_EQ(h.Run().lngNumberOfVLsToConfigure(), c.devices);
        EXPECT_EQ(h.Profile().lngNetwork_Type(), c.networkType);
        EXPECT_FALSE(h.panel->Engine().blnSubnetWarningAccepted());
        EXPECT_EQ(h.locks, std::vector<qint32>{vl::app::kWizardPanel});
        EXPECT_EQ(h.Frame(c.next)->title(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(h.panel->WZ_cmdBack->isEnabled());
        EXPECT_TRUE(h.panel->WZ_cmdCancel->isEnabled());
        EXPECT_EQ(h.panel->WZ_cmdNext->text(), QStringLiteral("Next >"));
        // Without a device the first device keeps its defaults.
        EXPECT_EQ(h.Run().VL_1()->strIP_Address(), QStringLiteral("10.1.10.180"));
    }
}

TEST_F(NetworkPagesTest, TheUniversalWizardsAnswersSetTheNetworkAndTheDevices)
{
    struct Case {
        const char* what;
        std::vector<int> answers;  // after the universal wizard on frame 0
        qint32 networkType, devices;
        std::vector<qint32> path;
    };
    // Access point Yes gives type 4 with one device and skips frames 2 and 3. Two segments gives
    // type 6 with two devices. A peer group gives type 3 with the chosen device count.
    const std::vector<Case> cases = {
        {"access point", {3}, 4, 1, {0, 1, 4}},
        {"two segments", {4, 5}, 6, 2, {0, 1, 2, 4}},
        {"peer group of one", {4, 6, 7}, 3, 1, {0, 1, 2, 3, 4}},
        {"peer group of two", {4, 6, 8}, 3, 2, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.panel->WZ_cmdCancel_Click();
        h.Answer(0);
        for (const int answer : c.answers)
            h.Answer(answer);
        EXPECT_EQ(h.Current(), 4);
        EXPECT_EQ(h.Profile().lngNetwork_Type(), c.networkType);
        EXPECT_EQ(h.Run().lngNumberOfVLsToConfigure(), c.devices);
        EXPECT_EQ(h.Path(), c.path);
    }
}

TEST_F(NetworkPagesTest, ArrivalOnTheQuestionsShowsTheStoredAnswers)
{
    h.Answer(0);
    // A fresh run checks Yes on frames 1 and 2 and Two on frame 3.
    EXPECT_TRUE(h.Option(3)->isChecked()) << "a fresh run: access point Yes";
    h.Answer(4);
    EXPECT_TRUE(h.Option(5)->isChecked()) << "a fresh run: two segments Yes";
    h.Answer(6);
    EXPECT_TRUE(h.Option(8)->isChecked()) << "no device count yet: Two";
    EXPECT_EQ(h.Focus(), h.panel->WZ_cmdNext) << "choosing an answer hands the focus to Next";

    h.Back();
    EXPECT_EQ(h.Current(), 2);
    // The peer-group path stored type 3, so frame 2 shows No.
    EXPECT_TRUE(h.Option(6)->isChecked()) << "No stored peer to peer";
    h.Back();
    EXPECT_EQ(h.Current(), 1);
    EXPECT_TRUE(h.Option(4)->isChecked()) << "type 3 is neither 0 nor 4";

    // Answering Yes on frame 1 stores type 4, and Back on frame 4 shows that Yes again.
    h.Answer(3);
    ASSERT_EQ(h.Current(), 4);
    h.Back();
    EXPECT_TRUE(h.Option(3)->isChecked());
    h.Answer(4);
    h.Answer(6);
    h.Answer(7);
    h.Back();
    // Choosing One stored a device count of 1, which frame 3 now shows.
    EXPECT_TRUE(h.Option(7)->isChecked()) << "one device stored";
}

// Frame 4: the network name.

class NetworkNameTest : public NetworkPagesTest {
protected:
    // Arrives on frame 4 with the network type and profile given.
    void ArriveOnFrame4(qint32 networkType, const QString& name = {}, qint32 ackTimer = 0)
    {
        // Starts a fresh universal run, then overwrites the profile fields the name page reads
        // before arriving on frame 4.
        h.panel->WZ_cmdCancel_Click();
        h.Answer(0);
        h.Profile().set_lngNetwork_Type(networkType);
        h.Profile().set_strNetwork_Name(name);
        h.Profile().set_lngACKTimer(ackTimer);
        h.Run().set_lngCurrentFrame(4);
        // With the current frame set to 4, navigating by -1 lands on frame 4, as the page lookup
        // below expects.
        h.panel->WZ_Navigate(-1);
        page = h.PageOf<vl::app::NetworkNamePage>(4);
        ASSERT_NE(page, nullptr);
    }

    vl::app::NetworkNamePage* page = nullptr;
};

TEST_F(NetworkNameTest, ArrivalByNetworkType)
{
    struct Case {
        const char* what;
        qint32 type;
        const char* stored;
        qint32 ackTimer;
        const char* shown;
        bool distanceAsked;
        bool farApart;
    };
    // Type 4 shows "any" for an empty name and offers the scan. Types 3 and 6 hide the scan, ask
    // the distance, and show a stored "any" in any case as empty. A timer of 2500 checks far
    // apart; 324 checks near.
    const std::vector<Case> cases = {
        {"infrastructure, any network", 4, "", 0, "any", false, false},
        {"infrastructure, named", 4, "Office", 2500, "Office", false, false},
        {"peer to peer, any stored", 3, "ANY", 324, "", true, false},
        {"peer to peer, far apart", 3, "Field", 2500, "Field", true, true},
        {"bridge, near", 6, "Link", 324, "Link", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArriveOnFrame4(c.type, QString::fromLatin1(c.stored), c.ackTimer);
        EXPECT_EQ(page->WZ_txtNetworkName->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(page->WZ_cmdScanNetworks->isHidden(), c.distanceAsked);
        EXPECT_EQ(page->WZ_lblNetworkName->isHidden(), !c.distanceAsked);
        EXPECT_EQ(page->WZ_lblDistance->isHidden(), !c.distanceAsked);
        EXPECT_EQ(h.Option(9)->isHidden(), !c.distanceAsked);
        EXPECT_EQ(h.Option(10)->isHidden(), !c.distanceAsked);
        if (c.distanceAsked) {
            EXPECT_EQ(h.Option(9)->isChecked(), c.farApart);
            EXPECT_EQ(h.Option(10)->isChecked(), !c.farApart);
        }
        EXPECT_EQ(h.Frame(4)->title(), QStringLiteral("Universal Configuration Wizard - Wireless Configuration "));
    }
}

TEST_F(NetworkNameTest, NextStoresTheNameAndTheAckTimerOrRefuses)
{
    struct Case {
        const char* what;
        qint32 type;
        const char* typed;
        int distanceOption;
        const char* refusal;  // null: accepted
        const char* storedName;
        qint32 ackTimer;
        qint32 next;
    };
    // The two refusal texts, and names of 32, 31 and 30 characters around the field's limit.
    const char* noName = "You must enter a valid network name for the Vexlo to join!";
    const char* anyRefused = "The network name 'any' is not valid in the selected network topology!";
    const char* kName32 = "Abcdefghijklmnopqrstuvwxyz012345";
    const char* kName31 = "Abcdefghijklmnopqrstuvwxyz01234";
    const char* kName30 = "Abcdefghijklmnopqrstuvwxyz0123";
    // Infrastructure accepts "any" in any case, stores an empty name and goes to frame 6. Other
    // types go to frame 5. A refusal keeps the stored name and timer of 2500 and stays on frame 4.
    // Spaces are kept as typed.
    const std::vector<Case> cases = {
        {"infrastructure any", 4, "any", 10, nullptr, "", 324, 6},
        {"infrastructure ANY", 4, "ANY", 10, nullptr, "", 324, 6},
        {"infrastructure Any", 4, "Any", 10, nullptr, "", 324, 6},
        {"infrastructure named, kept as typed", 4, " Office ", 10, nullptr, " Office ", 324, 6},
        {"infrastructure empty", 4, "", 10, noName, "Stored", 2500, 4},
        {"peer to peer any", 3, "Any", 10, anyRefused, "Stored", 2500, 4},
        {"bridge any", 6, "aNY", 9, anyRefused, "Stored", 2500, 4},
        {"peer to peer empty", 3, "", 9, noName, "Stored", 2500, 4},
        {"peer to peer near", 3, " Field", 10, nullptr, " Field", 324, 5},
        {"bridge far apart", 6, "anyway", 9, nullptr, "anyway", 2500, 5},
        {"bridge near", 6, "Link", 10, nullptr, "Link", 324, 5},
        // The name field gives back 31 characters; a bridge's shares it with the marker.
        {"infrastructure, 31 characters", 4, kName31, 10, nullptr, kName31, 324, 6},
        {"infrastructure, 32 characters", 4, kName32, 10, noName, "Stored", 2500, 4},
        {"peer to peer, 31 characters", 3, kName31, 10, nullptr, kName31, 324, 5},
        {"bridge, 30 characters", 6, kName30, 10, nullptr, kName30, 324, 5},
        {"bridge, 31 characters", 6, kName31, 10, noName, "Stored", 2500, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArriveOnFrame4(c.type, QStringLiteral("Stored"), 2500);
        page->WZ_txtNetworkName->setText(QString::fromLatin1(c.typed));
        // The distance options are only offered for types other than 4.
        if (c.type != 4)
            h.panel->ChooseOption(c.distanceOption);
        if (c.refusal)
            boxes.expect(QString::fromLatin1(c.refusal));
        h.Next();
        EXPECT_EQ(h.Current(), c.next);
        EXPECT_EQ(h.Profile().strNetwork_Name(), QString::fromLatin1(c.storedName));
        EXPECT_EQ(h.Profile().lngACKTimer(), c.ackTimer);
        if (c.refusal) {
            ASSERT_FALSE(boxes.shown().empty());
            EXPECT_EQ(boxes.shown().back().prompt, QString::fromLatin1(c.refusal));
            // Each refusal is an OK-only critical box titled "Vantelo".
            EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbCritical);
            EXPECT_EQ(boxes.shown().back().title, QStringLiteral("Vantelo"));
            // The refused page is set up again from the stored answers.
            EXPECT_EQ(page->WZ_txtNetworkName->text(), QStringLiteral("Stored"));
            // The stored timer of 2500 is the far-apart answer, so the rebuilt page checks option
            // 9, except for type 4, which has no distance question.
            EXPECT_TRUE(h.Option(9)->isChecked() || c.type == 4);
        }
    }
}

TEST_F(NetworkNameTest, AnEmptiedInfrastructureNameShowsAnyAgainAfterTheRefusal)
{
    ArriveOnFrame4(4);
    page->WZ_txtNetworkName->clear();
    boxes.expect(QStringLiteral("You must enter a valid network name for the Vexlo to join!"));
    h.Next();
    EXPECT_EQ(h.Current(), 4);
    // After the refusal the page is rebuilt from the empty stored name, which type 4 shows as
    // "any".
    EXPECT_EQ(page->WZ_txtNetworkName->text(), QStringLiteral("any"));
}

TEST_F(NetworkNameTest, TheDistanceAnswerIsShownAgainOnTheWayBack)
{
    for (const int option : {9, 10}) {
        SCOPED_TRACE(option);
        ArriveOnFrame4(6, QStringLiteral("Link"), 324);
        // Option 9 or 10 is chosen and Next pressed; coming back must show that same answer again.
        h.Answer(option);
        ASSERT_EQ(h.Current(), 5);
        h.Back();
        EXPECT_EQ(h.Current(), 4);
        EXPECT_TRUE(h.Option(option)->isChecked());
    }
}

// The box keeps everything typed in Latin-1, however long: Next refuses what the field cannot hold.
TEST_F(NetworkNameTest, TheNameBoxKeepsWhatIsTypedInLatin1)
{
    ArriveOnFrame4(3);
    page->WZ_txtNetworkName->clear();
    page->WZ_txtNetworkName->setFocus();
    QTest::keyClicks(page->WZ_txtNetworkName, QString(40, QLatin1Char('n')));
    // All 40 characters stay in the box; the length check happens only on Next.
    EXPECT_EQ(page->WZ_txtNetworkName->text(), QString(40, QLatin1Char('n')));
    page->WZ_txtNetworkName->clear();
    // "N", the euro sign, "t" and "é" are sent as key events. The euro sign lies outside Latin-1
    // and is dropped, while "é" is kept.
    for (const QChar typed : QStringLiteral("N\u20ACt\u00E9")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
        QApplication::sendEvent(page->WZ_txtNetworkName, &key);
    }
    EXPECT_EQ(page->WZ_txtNetworkName->text(), QStringLiteral("Nt\u00E9"));
}

TEST_F(NetworkNameTest, AScanTakesThePickedNetworksNameAndChannel)
{
    ArriveOnFrame4(4, QStringLiteral("Office"));
    h.Profile().set_lngChannel_ID(3);
    ModalOperator list("frmSelectNetwork", [](QWidget&) {
        Network& picked = vl::app::ProgramConnectionGlobals().gudtSelectedNetwork;
        picked.Network_Name = QStringLiteral("Far Net");
        picked.Channel_ID = 11;
    });
    // Focus is cleared first, so the later check proves that the scan hands the focus back to
    // Next.
    h.panel->WZ_cmdNext->clearFocus();
    Click(page->WZ_cmdScanNetworks);
    ASSERT_EQ(list.Opened(), 1);
    EXPECT_EQ(page->WZ_txtNetworkName->text(), QStringLiteral("Far Net"));
    EXPECT_EQ(h.Profile().lngChannel_ID(), 11) << "stored at once";
    EXPECT_EQ(h.Profile().strNetwork_Name(), QStringLiteral("Office")) << "the name is stored by Next";
    EXPECT_EQ(h.panel->window()->focusWidget(), h.panel->WZ_cmdNext);
    h.Next();
    EXPECT_EQ(h.Profile().strNetwork_Name(), QStringLiteral("Far Net"));
}

TEST_F(NetworkNameTest, AScanClosedWithoutAPickChangesNothing)
{
    ArriveOnFrame4(4, QStringLiteral("Office"));
    h.Profile().set_lngChannel_ID(3);
    page->WZ_txtNetworkName->setText(QStringLiteral("Typed"));
    // A network picked in an earlier scan must not come back.
    vl::app::ProgramConnectionGlobals().gudtSelectedNetwork.Network_Name = QStringLiteral("Earlier");
    vl::app::ProgramConnectionGlobals().gudtSelectedNetwork.Channel_ID = 9;
    ModalOperator list("frmSelectNetwork", [](QWidget&) {});
    // The click handler is called directly instead of through the button.
    h.PageOf<vl::app::NetworkNamePage>(4)->WZ_cmdScanNetworks_Click();
    ASSERT_EQ(list.Opened(), 1);
    EXPECT_EQ(page->WZ_txtNetworkName->text(), QStringLiteral("Typed"));
    EXPECT_EQ(h.Profile().lngChannel_ID(), 3);
}

// Frame 5 without a device: no channel to choose.

TEST_F(NetworkPagesTest, TheChannelPageRefusesNextWithoutAChannel)
{
    // A bridge run on "Link" reaches the channel page; with no device connected the list is empty,
    // so Next is refused.
    h.Answer(2);
    h.PageOf<vl::app::NetworkNamePage>(4)->WZ_txtNetworkName->setText(QStringLiteral("Link"));
    h.Next();
    ASSERT_EQ(h.Current(), 5);
    boxes.expect(QStringLiteral("You must choose a channel!"));
    h.Next();
    EXPECT_EQ(h.Current(), 5);
    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown().back().prompt, QStringLiteral("You must choose a channel!"));
    EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbCritical);
    // The refused Next leaves the stored channel at its start value of 0.
    EXPECT_EQ(h.Profile().lngChannel_ID(), 0);
}

// Frame 6: encryption.

class EncryptionTest : public NetworkPagesTest {
protected:
    void SetUp() override
    {
        h.Answer(0);
        // Access point Yes skips frames 2 and 3; Next then accepts the shown "any" and reaches
        // frame 6.
        h.Answer(3);  // access point: frame 4 then 6
        h.Next();     // "any"
        ASSERT_EQ(h.Current(), 6);
        page = h.PageOf<vl::app::EncryptionPage>(6);
        ASSERT_NE(page, nullptr);
    }

    // Which key options are enabled, checked; the key rows' texts.
    std::vector<bool> KeysEnabled() const
    {
        std::vector<bool> enabled;
        for (const auto* key : page->WZ_optKey)
            enabled.push_back(key->isEnabled());
        return enabled;
    }
    std::vector<bool> KeysChecked() const
    {
        std::vector<bool> checked;
        for (const auto* key : page->WZ_optKey)
            checked.push_back(key->isChecked());
        return checked;
    }
    QStringList RowLabels() const
    {
        QStringList texts;
        for (const auto* label : page->WZ_lblKey)
            texts << label->text();
        return texts;
    }

    // The key dialog's OK as it writes key `index` of `length` bytes (0 clears it) into the
    // profile; the dialog itself is driven by TypedKey.
    void ConfigureKey(int index, qint32 length)
    {
        // The callback writes the length and a key of that many 'k' characters directly into the
        // profile, as the dialog's OK would.
        ModalOperator dialog("frmConfigureKeys", [this, index, length](QWidget&) {
            h.Profile().set_lngWEP_Length(index, length);
            h.Profile().set_strWEP_Key(index, QString(length, QLatin1Char('k')));
        });
        Click(page->WZ_cmdConfigure[static_cast<std::size_t>(index)]);
        ASSERT_EQ(dialog.Opened(), 1);
    }

    vl::app::EncryptionPage* page = nullptr;
};

TEST_F(EncryptionTest, TheTextsOfThePage)
{
    EXPECT_EQ(Label(6, 6), QStringLiteral("Are you going to use WEP encryption for secure wireless communication?"));
    EXPECT_EQ(page->WZ_cmdConfigure[3]->text(), QStringLiteral("Key 4"));
    EXPECT_EQ(page->WZ_cmdConfigure[0]->toolTip(), QStringLiteral("Allows you to configure a encryption key."));
    EXPECT_EQ(page->WZ_optEncryption[0]->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(page->WZ_optEncryption[1]->isChecked());
    EXPECT_EQ(page->WZ_optEncryption[0]->parentWidget(), h.Frame(6));
    EXPECT_EQ(page->WZ_optKey[0]->parentWidget(), page->WZ_frmEncryption);
    EXPECT_EQ(h.Frame(6)->title(), QStringLiteral("Universal Configuration Wizard - Wireless Configuration "));
}

TEST_F(EncryptionTest, NoEncryptionGoesOnWithoutAKey)
{
    EXPECT_FALSE(page->WZ_frmEncryption->isEnabled());
    h.Next();
    EXPECT_EQ(h.Current(), 7);
    EXPECT_EQ(h.Profile().lngWEP_Status(), 0);
}

TEST_F(EncryptionTest, EncryptionWithoutAKeyIsRefused)
{
    Click(page->WZ_optEncryption[0]);
    EXPECT_EQ(h.Profile().lngWEP_Status(), 1);
    EXPECT_TRUE(page->WZ_frmEncryption->isEnabled());
    EXPECT_EQ(KeysEnabled(), std::vector<bool>(4, false));
    boxes.expect(QStringLiteral("You must choose a key to use for encryption!"));
    h.Next();
    EXPECT_EQ(h.Current(), 6);
    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown().back().prompt, QStringLiteral("You must choose a key to use for encryption!"));
    EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbCritical);
    EXPECT_TRUE(page->WZ_optEncryption[0]->isChecked()) << "the stored answer is shown again";
    EXPECT_TRUE(page->WZ_frmEncryption->isEnabled());
}

TEST_F(EncryptionTest, AConfiguredKeyBecomesTheKeyInUse)
{
    Click(page->WZ_optEncryption[0]);
    // A 13-byte key in slot 2 shows as "128-bit", becomes the key in use and enables only its
    // option.
    ConfigureKey(2, 13);
    EXPECT_EQ(h.Profile().lngWEP_Length(2), 13);
    EXPECT_EQ(h.Profile().lngWEP_Index(), 2);
    EXPECT_EQ(RowLabels(), (QStringList{"", "", "128-bit", ""}));
    EXPECT_EQ(page->WZ_txtKey[2]->text().size(), 13);
    // The row shows as many characters as the key has, masked, and never the key's own characters.
    EXPECT_NE(page->WZ_txtKey[2]->text(), QString(13, QLatin1Char('k'))) << "never the key itself";
    EXPECT_EQ(page->WZ_txtKey[2]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(KeysEnabled(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(KeysChecked(), (std::vector<bool>{false, false, true, false}));

    // Configuring key 0 moves the key in use to 0. Its 5 bytes show as "64-bit", and key 2 keeps
    // its row.
    ConfigureKey(0, 5);
    EXPECT_EQ(RowLabels(), (QStringList{"64-bit", "", "128-bit", ""}));
    EXPECT_EQ(page->WZ_txtKey[0]->text().size(), 5);
    EXPECT_EQ(h.Profile().lngWEP_Index(), 0);
    EXPECT_EQ(KeysChecked(), (std::vector<bool>{true, false, false, false}));

    // The operator chooses key 3 again; Next keeps it.
    Click(page->WZ_optKey[2]);
    EXPECT_EQ(h.Profile().lngWEP_Index(), 2);
    h.Next();
    EXPECT_EQ(h.Current(), 7);
    h.Back();
    EXPECT_EQ(KeysChecked(), (std::vector<bool>{false, false, true, false}));
}

TEST_F(EncryptionTest, ClearingTheKeyInUseRefusesNextUntilAnotherIsChosen)
{
    Click(page->WZ_optEncryption[0]);
    ConfigureKey(1, 5);
    ConfigureKey(3, 5);
    ASSERT_EQ(h.Profile().lngWEP_Index(), 3);
    // A length of 0 clears key 3. Its option is disabled, no option stays checked, and Next is
    // refused until key 1 is chosen.
    ConfigureKey(3, 0);
    EXPECT_EQ(h.Profile().lngWEP_Length(3), 0);
    EXPECT_EQ(h.Profile().lngWEP_Index(), 3) << "a cleared key leaves the index";
    EXPECT_EQ(KeysEnabled(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(KeysChecked(), (std::vector<bool>(4, false)));
    boxes.expect(QStringLiteral("You must choose a key to use for encryption!"));
    h.Next();
    EXPECT_EQ(h.Current(), 6);
    Click(page->WZ_optKey[1]);
    h.Next();
    EXPECT_EQ(h.Current(), 7);
    EXPECT_EQ(h.Profile().lngWEP_Index(), 1);
}

TEST_F(EncryptionTest, NoAfterYesDisablesTheKeysButShowsTheirSizes)
{
    Click(page->WZ_optEncryption[0]);
    ConfigureKey(1, 5);
    ASSERT_TRUE(page->WZ_optKey[1]->isChecked());
    // No stores status 0 and disables all key options, but the rows still show the configured
    // key's size and masked text.
    Click(page->WZ_optEncryption[1]);
    EXPECT_EQ(h.Profile().lngWEP_Status(), 0);
    EXPECT_FALSE(page->WZ_frmEncryption->isEnabled());
    EXPECT_EQ(KeysEnabled(), std::vector<bool>(4, false));
    EXPECT_EQ(KeysChecked(), std::vector<bool>(4, false));
    EXPECT_EQ(RowLabels(), (QStringList{"", "64-bit", "", ""}));
    EXPECT_EQ(page->WZ_txtKey[1]->text().size(), 5);
    h.Next();
    EXPECT_EQ(h.Current(), 7);
}

TEST_F(EncryptionTest, AKeyTypedInTheKeyDialogShowsInItsRow)
{
    Click(page->WZ_optEncryption[0]);
    // The key dialog is driven by typing "q7#Lp" and pressing OK; five characters show as
    // "64-bit".
    ModalOperator dialog("frmConfigureKeys", TypeKeyThenOK(QStringLiteral("q7#Lp")));
    Click(page->WZ_cmdConfigure[1]);
    ASSERT_EQ(dialog.Opened(), 1);
    EXPECT_EQ(h.Profile().strWEP_Key(1), QStringLiteral("q7#Lp"));
    EXPECT_EQ(h.Profile().lngWEP_Index(), 1);
    EXPECT_EQ(RowLabels(), (QStringList{"", "64-bit", "", ""}));
    EXPECT_EQ(KeysChecked(), (std::vector<bool>{false, true, false, false}));
    h.Next();
    EXPECT_EQ(h.Current(), 7);
}

TEST_F(EncryptionTest, ACancelledKeyDialogWritesNothing)
{
    Click(page->WZ_optEncryption[0]);
    // The callback types a key but never presses OK, so the profile keeps length 0 and key 0 stays
    // disabled.
    ModalOperator dialog("frmConfigureKeys", [](QWidget& window) {
        auto* key = window.findChild<QLineEdit*>(QStringLiteral("WC_txtAsciiKey"));
        ASSERT_NE(key, nullptr);
        QTest::keyClicks(key, QStringLiteral("abcde"));
    });
    page->WZ_cmdConfigure_Click(0);
    ASSERT_EQ(dialog.Opened(), 1);
    EXPECT_EQ(h.Profile().lngWEP_Length(0), 0);
    EXPECT_EQ(RowLabels(), (QStringList{"", "", "", ""}));
    EXPECT_FALSE(page->WZ_optKey[0]->isEnabled());
}

}  // namespace
}  // namespace vl::test
