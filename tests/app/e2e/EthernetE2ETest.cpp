// The operator's edits in the Ethernet panel reach a vexlo-sim device with Save Settings: the
// device restarts with the new parameter record in PAR1 and the previous one in PAR2, and the
// program gets it back (at its new address, through the device list, when the address changed)
// and shows the new name.

#include "tests/app/e2e/DeviceListE2E.h"
#include "tests/app/e2e/EditorE2ETest.h"

#include "devicelist/frmSelectVL.h"
#include "editor/EthernetPanel.h"
#include "editor/SaveSettings.h"
#include "editor/frmIPConfiguration.h"
#include "shell/GeneralInformationPanel.h"
#include "utilities/FirmwareImageList.h"
#include "utilities/FirmwarePanel.h"

#include "tests/support/ImageFiles.h"

#include <vl_link/clsEthernetController.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vl::test {
namespace {

using vl::app::frmSelectVL;

constexpr int kListLimitMs = 20000;
constexpr int kPar1 = 2;
constexpr int kPar2 = 3;

struct EditCase {
    const char* name;
    QString newAddress;  // empty: the address stays
};

void PrintTo(const EditCase& row, std::ostream* out) { *out << row.name; }

class EthernetE2ETest : public EditorE2ETest, public ::testing::WithParamInterface<EditCase> {
protected:
    // With an address that stays, the program is started with it and reconnects by itself; a
    // device that moves is picked again in the device list.
    void Connect(bool withAddress)
    {
        if (withAddress) {
            StartProgram(QStringLiteral("nss sip") + DeviceIP(1));
        } else {
            DeviceListScript onList([](frmSelectVL& list) { ChooseDevice(list); });
            StartProgram(QStringLiteral("nss"));
            ASSERT_TRUE(onList.WaitUntilRan(kListLimitMs)) << "the device list did not open";
        }
        ASSERT_TRUE(WaitForInitialized());
    }

    static void ChooseDevice(frmSelectVL& list)
    {
        ScanWatch scans(list);
        ASSERT_TRUE(scans.WaitFor(DeviceMAC(1), QStringLiteral("Online"))) << "the device was never listed";
        ClickRowOf(list, 1);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        QTest::mouseClick(list.cmdSelect, Qt::LeftButton);
        ASSERT_TRUE(list.Unloaded()) << "Select did not close the list";
    }

    vl::app::EthernetPanel& Panel() const { return *window->Ethernet(); }

    // Types into a box as the operator does: the old text selected (by a double click in the
    // panel's boxes, by Ctrl+A elsewhere), then replaced.
    static void TypeOver(QLineEdit* box, const QString& text, bool doubleClickSelects = true)
    {
        if (doubleClickSelects)
            QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        else
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(box->selectedText(), box->text());
        QTest::keyClicks(box, text);
        ASSERT_EQ(box->text(), text);
    }

    // Change IP Information, a new static address typed into the window, OK.
    void ChangeAddress(const QString& address)
    {
        ModalWindowScript operatorInWindow(QStringLiteral("frmIPConfiguration"), [&](QWidget& w) {
            auto& dialog = static_cast<vl::app::frmIPConfiguration&>(w);
            TypeOver(dialog.txtIPAddress, address, false);
            dialog.WC_cmdOK->click();
        });
        QTest::mouseClick(Panel().VL_cmdChangeIPInformation, Qt::LeftButton);
        ASSERT_TRUE(operatorInWindow.Ran()) << "the IP configuration window did not open";
        ASSERT_EQ(Panel().VL_txtIPAddress->text(), address);
    }

    QString ShownName() const { return window->GeneralInformation()->GC_txtInformation[2]->text(); }
    QString ShownAddress() const { return window->GeneralInformation()->GC_txtInformation[3]->text(); }
};

TEST_P(EthernetE2ETest, EditsAreSavedAndTheRestartedDeviceShowsThem)
{
    const EditCase& row = GetParam();
    const bool moves = !row.newAddress.isEmpty();
    const QString newName = QStringLiteral("VL-Renamed");
    const QString address = moves ? row.newAddress : DeviceIP(1);
    StartSimWithBootBlock([](clsBoot_Block& boot) { boot.set_strEthernet_Options(QStringLiteral("1")); });
    ASSERT_FALSE(HasFatalFailure());
    Connect(!moves);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(ShownName().toStdString(), "VL-1");

    // A visit that edits nothing leaves nothing to save.
    ChooseMenuItem("mnuViewEthernetConfiguration");
    ASSERT_EQ(window->mlngCurrentPanel(), 1);
    ASSERT_EQ(Panel().VL_txtVLName->text().toStdString(), "VL-1");
    ChooseMenuItem("mnuViewGeneralInformation");
    EXPECT_FALSE(window->gobjVL()->ParameterChanged());
    EXPECT_TRUE(window->Settings()->AskToSaveChanges());

    ChooseMenuItem("mnuViewEthernetConfiguration");
    TypeOver(Panel().VL_txtVLName, newName);
    if (moves)
        ChangeAddress(row.newAddress);
    ASSERT_FALSE(HasFatalFailure());

    // The device list reopens inside the connect sequencer's tick, which may run inside the
    // save's own waits: its script is in place before the save.
    DeviceListScript reopened([&](frmSelectVL& list) {
        if (!moves) {
            ADD_FAILURE() << "the device list opened: the program gave up the address";
            return;
        }
        ScanWatch scans(list);
        ASSERT_TRUE(scans.WaitFor(DeviceMAC(1), QStringLiteral("Online"))) << "the device was never listed again";
        const int listRow = RowOfMAC(*list.flxVL, DeviceMAC(1));
        EXPECT_EQ(list.flxVL->TextMatrix(listRow, vl::app::kColIPAddress).toStdString(), address.toStdString());
        EXPECT_EQ(list.flxVL->TextMatrix(listRow, vl::app::kColVLName).toStdString(), newName.toStdString());
        ChooseDevice(list);
    });
    ChooseMenuItem("mnuCommandsSaveSettings");
    if (moves) {
        ASSERT_TRUE(reopened.WaitUntilRan(kListLimitMs)) << "the device list did not reopen";
    }
    ASSERT_TRUE(WaitForInitialized());

    EXPECT_EQ(sim->Boots(1), 2) << "the device did not restart once";
    EXPECT_EQ(FlashParameter(1, kPar1, "strVL_Name").toString().toStdString(), newName.toStdString());
    EXPECT_EQ(FlashParameter(1, kPar1, "strIP_Address").toString().toStdString(), address.toStdString());
    EXPECT_EQ(FlashParameter(1, kPar2, "strVL_Name").toString().toStdString(), "VL-1");
    EXPECT_EQ(FlashParameter(1, kPar2, "strIP_Address").toString().toStdString(), DeviceIP(1).toStdString());
    EXPECT_EQ(ShownName().toStdString(), newName.toStdString());
    EXPECT_EQ(ShownAddress().toStdString(), address.toStdString());
    ChooseMenuItem("mnuViewEthernetConfiguration");
    EXPECT_EQ(Panel().VL_txtVLName->text().toStdString(), newName.toStdString());
    EXPECT_EQ(Panel().VL_txtIPAddress->text().toStdString(), address.toStdString());
    // The restart was the program's own doing: no "VL has been disconnected!" box, nor any other.
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, EthernetE2ETest,
                         ::testing::Values(EditCase{"NameReconnectsByItself", QString()},
                                           EditCase{"NameAndAddressThroughTheDeviceList", QStringLiteral("10.77.0.12")}),
                         [](const ::testing::TestParamInfo<EditCase>& row) { return std::string(row.param.name); });

// The firmware update's DHCP offer opens the same IP Configuration window as the Ethernet panel,
// comparing with the address that panel loaded: confirming that address unchanged does not
// count as a new one, and asks nothing about it (it is outside the PC's subnet).
TEST_F(EthernetE2ETest, TheFirmwareUpdatesDhcpOfferComparesWithTheAddressThePanelLoaded)
{
    const QString factoryAddress = QStringLiteral("10.1.10.180");
    StartSimWithBootBlock([](clsBoot_Block& boot) { boot.set_strEthernet_Options(QStringLiteral("1")); },
                          {QStringLiteral("--firmware"), QStringLiteral("3.09")});
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss nfw sip") + DeviceIP(1));
    ASSERT_TRUE(WaitForInitialized());
    // The device still has its factory address (it answers at the lab's address).
    window->gobjVL()->Parameter_1()->set_strIP_Address(factoryAddress);
    ChooseMenuItem("mnuViewEthernetConfiguration");
    ASSERT_EQ(Panel().strLoadedIPAddress, factoryAddress);
    // An image of 3.12 that cannot be flashed: the update ends before anything is erased.
    ASSERT_TRUE(QDir().mkpath(vl::app::FirmwareImageFolder()));
    ASSERT_TRUE(WriteFile(vl::app::FirmwareImageFolder() + QStringLiteral("/VL_312A.mem"), QByteArray(1024, '\x5A')));
    ChooseMenuItem("mnuViewFlashUtility");
    vl::app::FirmwarePanel& firmware = *window->Firmware();
    ASSERT_EQ(firmware.FU_cboFirmwareImage->currentText().toStdString(), "VL 3.12A");

    boxes.expect(QString::fromLatin1(vl::app::kDhcpOfferText), vbYes);
    boxes.expect(QStringLiteral("An error has occured opening the flash file!"));
    QString shownAddress;
    ModalWindowScript operatorInWindow(QStringLiteral("frmIPConfiguration"), [&](QWidget& w) {
        auto& dialog = static_cast<vl::app::frmIPConfiguration&>(w);
        shownAddress = dialog.txtIPAddress->text();
        EXPECT_FALSE(dialog.optDHCP[vl::app::frmIPConfiguration::kWirelessDhcp]->isEnabled()) << "firmware 3.09 has no DHCP";
        dialog.WC_cmdOK->click();
        EXPECT_FALSE(dialog.isVisible()) << "OK did not close the window";
    });
    QTest::mouseClick(firmware.FU_cmdUpdateFlash, Qt::LeftButton);

    EXPECT_TRUE(operatorInWindow.Ran()) << "the IP configuration window did not open";
    EXPECT_EQ(shownAddress.toStdString(), factoryAddress.toStdString());
    EXPECT_FALSE(window->Flow()->blnIPSettingsChanged) << "the address the panel loaded counted as a new one";
    EXPECT_EQ(boxes.shown().size(), 2u);
}

}  // namespace
}  // namespace vl::test
