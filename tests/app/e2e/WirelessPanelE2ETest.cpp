// The main window in this process and a vexlo-sim device: a stored profile with four WEP keys,
// chosen on the Wireless panel and saved, reaches the device's PAR1 and is the device's profile
// once the program has reconnected; and edit mode holds the operator and the link on the panel
// until it ends, then restarts the connection that dropped meanwhile.

#include "tests/app/e2e/EditorE2ETest.h"

#include "editor/ProfileStore.h"
#include "editor/WirelessPanel.h"
#include "security/clsBlowfish.h"
#include "shell/MainMenus.h"
#include "shell/PanelSwitcher.h"
#include "shell/frmMain.h"

#include "platform/Tone.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

using vl::app::clsWirelessProfile;
using vl::app::WirelessPanel;

struct StoredKey {
    QByteArray bytes;
    qint32 type;
};

// Keys of both sizes, typed both ways; the hexadecimal one holds bytes that are record characters
// of the store and bytes above 127.
const std::array<StoredKey, 4> kKeys{{{"abcde", 0},
                                      {QByteArray::fromHex("285B5D29FF80017FDC10203040"), 1},
                                      {"fghij", 0},
                                      {"klmnopqrstuvw", 0}}};

clsWirelessProfile YardProfile()
{
    clsWirelessProfile p;
    p.set_strProfile_Name(QStringLiteral("Yard WEP"));
    p.set_lngNetwork_Type(3);
    p.set_strNetwork_Name(QStringLiteral("Yard"));
    p.set_lngChannel_ID(11);
    p.set_lngACKTimer(324);
    p.set_lngWEP_Status(1);
    p.set_lngWEP_Index(2);
    for (int k = 0; k < 4; ++k) {
        const StoredKey& key = kKeys[static_cast<std::size_t>(k)];
        p.set_lngWEP_Length(k, static_cast<qint32>(key.bytes.size()));
        p.set_strWEP_Key(k, QString::fromLatin1(key.bytes));
        p.set_lngWEP_Encryption_Type(k, key.type);
    }
    return p;
}

class WirelessPanelE2ETest : public EditorE2ETest {
protected:
    void TearDown() override
    {
        vl::app::gblnProfileAddMode = false;
        vl::app::gblnProfileEditMode = false;
        vl::app::gblnProfileEditOpen = false;
        vl::SetBeepRecorder({});
        EditorE2ETest::TearDown();
    }

    // The program's profile store in its data folder, as an earlier run left it.
    void WriteProfileStore(const std::vector<clsWirelessProfile>& profiles)
    {
        vl::app::ProfileCollection collection;
        for (const clsWirelessProfile& p : profiles)
            collection.Add(p);
        ASSERT_TRUE(vl::app::SaveProfileStore(home.FilePath(QStringLiteral("DProfiles.vpf")), collection,
                                              vl::app::gobjBlowfish(), QString::fromLatin1(vl::app::kDefaultProfileStoreKey)));
    }

    WirelessPanel& Panel() { return *window->Wireless(); }

    // The operator's choice in the profile selector.
    void ChooseProfile(const QString& name)
    {
        QComboBox* list = Panel().WC_cboCurrentProfile;
        const int index = list->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    bool TopMenusEnabled() const
    {
        for (const QMenu* menu : window->Menus()->TopLevelMenus())
            if (!menu->menuAction()->isEnabled())
                return false;
        return true;
    }

    bool TopMenusDisabled() const
    {
        for (const QMenu* menu : window->Menus()->TopLevelMenus())
            if (menu->menuAction()->isEnabled())
                return false;
        return true;
    }
};

TEST_F(WirelessPanelE2ETest, AProfileWithWepKeysChosenAndSavedIsTheDevicesProfileAfterItsRestart)
{
    StartSim({QStringLiteral("--reboot-ms"), QStringLiteral("500")});
    ASSERT_FALSE(HasFatalFailure());
    WriteProfileStore({YardProfile()});
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());

    ChooseMenuItem("mnuViewWirelessConfiguration");
    ASSERT_EQ(window->mlngCurrentPanel(), 3);
    // The device's own profile, captured at the connection, is on show.
    EXPECT_EQ(Panel().WC_cboCurrentProfile->currentText(), QStringLiteral("Default"));
    ChooseProfile(QStringLiteral("Yard WEP"));
    EXPECT_EQ(Panel().WC_txtNetworkType->text(), QStringLiteral("Peer-To-Peer"));
    EXPECT_EQ(Panel().WC_cboUseWEPKey->currentText(), QStringLiteral("Key 3"));

    ChooseMenuItem("mnuCommandsSaveSettings");
    ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) == 2; }, 10000)) << "the device did not restart";
    ASSERT_TRUE(WaitForInitialized());

    EXPECT_EQ(FlashParameter(1, 2, "strProfile_Name").toString(), QStringLiteral("Yard WEP"));
    EXPECT_EQ(FlashParameter(1, 2, "strNetwork_Name").toString(), QStringLiteral("Yard"));
    EXPECT_EQ(FlashParameter(1, 2, "lngNetwork_Type").toInt(), 3);
    EXPECT_EQ(FlashParameter(1, 2, "lngChannel_ID").toInt(), 11);
    EXPECT_EQ(FlashParameter(1, 2, "lngWEP_Status").toInt(), 1);
    EXPECT_EQ(FlashParameter(1, 2, "lngWEP_Index").toInt(), 2);
    // The keys as the device sent them back when the program connected again.
    const clsParameter_1& par = *window->gobjVL()->Parameter_1();
    for (int k = 0; k < 4; ++k) {
        const StoredKey& key = kKeys[static_cast<std::size_t>(k)];
        EXPECT_EQ(par.lngWEP_Length(k), key.bytes.size()) << k;
        EXPECT_EQ(par.strWEP_Key(k).left(static_cast<qsizetype>(key.bytes.size())).toLatin1(), key.bytes) << k;
        EXPECT_EQ(par.lngWEP_Encryption_Type(k), key.type) << k;
    }
    EXPECT_EQ(FlashParameter(1, 3, "strProfile_Name").toString(), QStringLiteral("Default"));

    ChooseMenuItem("mnuViewWirelessConfiguration");
    EXPECT_EQ(Panel().WC_cboCurrentProfile->currentText(), QStringLiteral("Yard WEP"));
    EXPECT_EQ(Panel().WC_txtNetworkName->text(), QStringLiteral("Yard"));
    EXPECT_EQ(Panel().WC_txtChannelID->text(), QStringLiteral("Channel 11"));
    EXPECT_EQ(Panel().WC_txtKey[1]->text(), QString(13, QLatin1Char('*')));
    EXPECT_FALSE(window->gobjVL()->ParameterChanged());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(WirelessPanelE2ETest, EditModeHoldsTheWindowAndPutsOffALostLinkUntilItEnds)
{
    StartSim({});
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    ChooseMenuItem("mnuViewWirelessConfiguration");
    ASSERT_EQ(window->mlngCurrentPanel(), 3);
    std::vector<std::pair<int, int>> beeps;
    vl::SetBeepRecorder([&beeps](int hz, int ms) { beeps.emplace_back(hz, ms); });

    Panel().WC_cmdAdd->click();
    EXPECT_TRUE(TopMenusDisabled());
    EXPECT_FALSE(window->ShowPanel(0, false));
    EXPECT_TRUE(window->Panels()->mablnViewLocked(7));
    EXPECT_EQ(window->mlngCurrentPanel(), 3);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{880, 250}}));

    // The device goes away while the profile is entered: nothing is reported yet.
    sim->Command(QStringLiteral("stop 1"));
    ASSERT_TRUE(WaitUntil([&] { return window->gobjVL()->ConnectionState() != vlConnected; }, 10000));
    EXPECT_EQ(window->mlngCurrentPanel(), 3);
    EXPECT_TRUE(Panel().WC_cmdOK->isEnabled());
    sim->Command(QStringLiteral("start 1"));

    // Cancel ends edit mode and restarts the connection, which finds the device again.
    Panel().WC_cmdCancel->click();
    EXPECT_FALSE(window->Flow()->ConnectionEstablished());
    EXPECT_EQ(window->mlngCurrentPanel(), 0);
    EXPECT_TRUE(TopMenusEnabled());
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace vl::test
