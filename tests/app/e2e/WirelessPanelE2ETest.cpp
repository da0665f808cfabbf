// The main window in this process and a vexlo-sim device: a stored profile with four WEP keys,
// chosen on the Wireless panel and saved, reaches the device's PAR1 and is the device's profile
// once the program has reconnected; a unit whose profile bears the built-in profile's name but
// holds settings of its own keeps them through a visit to the panel and the next save, question
// or firmware update, and gets the built-in profile only when the operator chooses it; and edit
// mode holds the operator and the link on the panel until it ends, then restarts the connection
// that dropped meanwhile.

#include "tests/app/e2e/EditorE2ETest.h"

#include "editor/ProfileStore.h"
#include "editor/SaveSettings.h"
#include "editor/WirelessPanel.h"
#include "security/clsBlowfish.h"
#include "shell/MainMenus.h"
#include "shell/PanelSwitcher.h"
#include "shell/frmMain.h"
#include "utilities/FirmwarePanel.h"

#include "platform/Tone.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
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

// A unit saved with the built-in profile whose network name and WEP were set since through the
// Parameter List, which leaves the profile name as it was: its own network, WEP on, key 1 in use.
const QString kBuiltInName = QStringLiteral("Default IS Profile");
const QString kOwnNetwork = QStringLiteral("OfficeNet");
const QByteArray kOwnKey = "abcde";

// The wireless settings of a parameter record in the device's flash.
struct FlashedWireless {
    QString profileName;
    QString networkName;
    qint32 wepStatus = 0;
    qint32 wepIndex = 0;
    qint32 keyLength = 0;
    QByteArray key;  // key 1's bytes, as long as its length says
};

void PrintTo(const FlashedWireless& w, std::ostream* out)
{
    *out << "{" << w.profileName.toStdString() << ", " << w.networkName.toStdString() << ", WEP " << w.wepStatus
         << ", index " << w.wepIndex << ", key " << w.keyLength << " '" << w.key.toStdString() << "'}";
}

bool operator==(const FlashedWireless& a, const FlashedWireless& b)
{
    return a.profileName == b.profileName && a.networkName == b.networkName && a.wepStatus == b.wepStatus &&
           a.wepIndex == b.wepIndex && a.keyLength == b.keyLength && a.key == b.key;
}

const FlashedWireless kOwnSettings{kBuiltInName, kOwnNetwork, 1, 0, 5, kOwnKey};
const FlashedWireless kBuiltInSettings{kBuiltInName, QString(), 0, 0, 0, QByteArray()};

// What the operator does after looking at the Wireless panel and going on to the Ethernet panel.
enum class AfterVisit { Save, ScanQuestion, FirmwareUpdate, ChooseBuiltInAndSave };

struct BuiltInNameCase {
    const char* name;
    AfterVisit then;
    FlashedWireless flashed;  // PAR1 afterwards
};

void PrintTo(const BuiltInNameCase& row, std::ostream* out) { *out << row.name; }

class WirelessBuiltInNameE2ETest : public WirelessPanelE2ETest,
                                   public ::testing::WithParamInterface<BuiltInNameCase> {
protected:
    FlashedWireless Flashed()
    {
        FlashedWireless w;
        ReadFlashParameters(1, 2, [&w](const clsParameter_1& par) {
            w.profileName = par.strProfile_Name();
            w.networkName = par.strNetwork_Name();
            w.wepStatus = par.lngWEP_Status();
            w.wepIndex = par.lngWEP_Index();
            w.keyLength = par.lngWEP_Length(0);
            w.key = par.strWEP_Key(0).left(w.keyLength).toLatin1();
        });
        return w;
    }

    // Waits for the device's restart after a write and for the program to be connected again.
    void WaitForRestart(int bootsBefore)
    {
        ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) > bootsBefore; }, 15000)) << "the device did not restart";
        ASSERT_TRUE(WaitForInitialized());
    }

    // The panel as the operator sees it, saved when VL_SCREENSHOT_DIR names a folder.
    void SaveScreenshot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("VL_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

};

TEST_P(WirelessBuiltInNameE2ETest, TheUnitsOwnSettingsStayUnlessTheOperatorChoosesTheBuiltInProfile)
{
    const BuiltInNameCase& row = GetParam();
    if (row.then == AfterVisit::FirmwareUpdate)
        WriteFirmwareImage(QStringLiteral("VL_316A.mem"));
    const auto ownSettings = [](clsParameter_1& par) {
        par.set_strProfile_Name(kBuiltInName);
        par.set_lngNetwork_Type(4);
        par.set_strNetwork_Name(kOwnNetwork);
        par.set_lngWEP_Status(1);
        par.set_lngWEP_Index(0);
        par.set_lngWEP_Length(0, static_cast<qint32>(kOwnKey.size()));
        par.set_strWEP_Key(0, QString::fromLatin1(kOwnKey));
        par.set_lngWEP_Encryption_Type(0, 0);
    };
    StartSimWithParameters(ownSettings, {QStringLiteral("--reboot-ms"), QStringLiteral("500")});
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    ASSERT_EQ(Flashed(), kOwnSettings);
    const int boots = sim->Boots(1);

    // The operator looks at the Wireless panel: the unit's own network and WEP.
    ChooseMenuItem("mnuViewWirelessConfiguration");
    ASSERT_EQ(window->mlngCurrentPanel(), 3);
    EXPECT_EQ(Panel().WC_cboCurrentProfile->currentText(), kBuiltInName);
    EXPECT_EQ(Panel().WC_txtNetworkName->text(), kOwnNetwork);
    EXPECT_TRUE(Panel().WC_chkEncryptionEnabled->isChecked());
    EXPECT_EQ(Panel().WC_txtKey[0]->text(), QStringLiteral("*****"));
    EXPECT_EQ(Panel().WC_cboUseWEPKey->currentText(), QStringLiteral("Key 1"));
    SaveScreenshot(QStringLiteral("wireless-built-in-name-") + QString::fromLatin1(row.name));
    if (row.then == AfterVisit::ChooseBuiltInAndSave)
        ChooseProfile(kBuiltInName);
    ChooseMenuItem("mnuViewEthernetConfiguration");
    ASSERT_EQ(window->mlngCurrentPanel(), 1);

    switch (row.then) {
    case AfterVisit::Save:
    case AfterVisit::ChooseBuiltInAndSave:
        ChooseMenuItem("mnuCommandsSaveSettings");
        WaitForRestart(boots);
        break;
    case AfterVisit::ScanQuestion:
        // Scan and the close ask first; with nothing changed they go on without a question.
        EXPECT_FALSE(window->gobjVL()->ParameterChanged());
        EXPECT_TRUE(window->Settings()->AskToSaveChanges());
        break;
    case AfterVisit::FirmwareUpdate:
        ChooseMenuItem("mnuViewFlashUtility");
        ASSERT_EQ(window->Firmware()->FU_cboFirmwareImage->currentText(), QStringLiteral("VL 3.16A"));
        window->Firmware()->FU_cmdUpdateFlash->click();
        WaitForRestart(boots);
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Flashed(), row.flashed);
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WirelessBuiltInNameE2ETest,
    ::testing::Values(BuiltInNameCase{"VisitThenSave", AfterVisit::Save, kOwnSettings},
                      BuiltInNameCase{"VisitThenScanAsksNothing", AfterVisit::ScanQuestion, kOwnSettings},
                      BuiltInNameCase{"VisitThenFirmwareUpdate", AfterVisit::FirmwareUpdate, kOwnSettings},
                      BuiltInNameCase{"BuiltInProfileChosenThenSave", AfterVisit::ChooseBuiltInAndSave,
                                      kBuiltInSettings}),
    [](const ::testing::TestParamInfo<BuiltInNameCase>& row) { return std::string(row.param.name); });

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

    // The device goes away while the profile is entered: the status bar says so, but the edit
    // stays and no box interrupts it.
    sim->Command(QStringLiteral("stop 1"));
    ASSERT_TRUE(WaitUntil([&] { return window->gobjVL()->ConnectionState() != vlConnected; }, 10000));
    EXPECT_EQ(window->StatusText(1), QStringLiteral("Not Connected"));
    EXPECT_EQ(window->mlngCurrentPanel(), 3);
    EXPECT_TRUE(Panel().WC_cmdOK->isEnabled());
    EXPECT_TRUE(boxes.shown().empty());
    sim->Command(QStringLiteral("start 1"));

    // Cancel ends edit mode, tells the loss and restarts the connection, which finds the device
    // again.
    boxes.expect(QStringLiteral("VL has been disconnected!"));
    Panel().WC_cmdCancel->click();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(window->Flow()->ConnectionEstablished());
    EXPECT_EQ(window->mlngCurrentPanel(), 0);
    EXPECT_TRUE(TopMenusEnabled());
    ASSERT_TRUE(WaitForInitialized());
}

}  // namespace
}  // namespace vl::test
