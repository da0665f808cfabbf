// The main window in this process and a vexlo-sim device: a window confirmed or left with nothing
// changed leaves the records held for the unit byte for byte and the changed flag as it was, so
// Scan asks nothing; Options confirmed with nothing changed and then Save Settings leaves the
// unit's flash as a save without the visit leaves it, apart from the bar-graph defaults written
// where the mode is on and the unit's field holds no thresholds. A unit's own values that a window
// would refuse or ask about if typed, and fields that read erased, pass a window left as loaded:
// no box, no refusal, and the save goes ahead writing what it would without the visit.

#include "tests/app/e2e/EditorE2ETest.h"

#include "editor/EthernetPanel.h"
#include "editor/ProfileStore.h"
#include "editor/SaveSettings.h"
#include "editor/WirelessPanel.h"
#include "editor/frmConfigureKeys.h"
#include "editor/frmIPConfiguration.h"
#include "program/Panels.h"
#include "reports/frmParameterList.h"
#include "security/clsBlowfish.h"
#include "shell/MainWindowBody.h"
#include "shell/frmMain.h"
#include "shell/frmOptions.h"
#include "wizards/WizardPanel.h"

#include "tests/support/WaitUntil.h"

#include <vl_link/FlashImages.h>
#include <vl_link/ImageRecord.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace vl::test {
namespace {

const QString kSaveQuestion = QStringLiteral("You have made changes to the configuration of the VL");

// The windows and panels whose OK, Apply or leave writes into the held records, and the
// wizard's Cancel and the Parameter List's close, which write nothing into them.
enum class Window {
    OptionsOK,
    OptionsApply,
    SecurityFeaturesOK,
    IPConfigurationOK,
    EthernetPanelLeft,
    SerialPanelLeft,
    WirelessPanelLeft,
    WirelessProfileEditOK,
    WepKeyDialogOKInAProfileEdit,
    WizardCancel,
    ParameterListClosed,
};

class HeldRecordsE2ETest : public EditorE2ETest {
protected:
    // The bytes of the three records held for the unit (boot block, parameters, factory
    // defaults), where they lie in the component's images.
    QByteArray HeldBytes() const
    {
        const clsEthernetController& vl = *window->gobjVL();
        const std::shared_ptr<ImageRecord> records[] = {vl.Boot_Block(), vl.Parameter_1(), vl.Defaults()};
        QByteArray bytes;
        for (const std::shared_ptr<ImageRecord>& record : records) {
            const RecordPlace place = record->Place();
            for (qint32 offset = 0; offset < place.size; ++offset) {
                const quint8* byte = ImageByte(place.which, place.firstPage + offset / kImagePageSize,
                                               offset % kImagePageSize);
                bytes.append(byte ? static_cast<char>(*byte) : '\0');
            }
        }
        return bytes;
    }

    bool Changed() const { return window->gobjVL()->ParameterChanged(); }

    // Chooses a menu item that opens a modal window and runs `script` on it.
    void InModalWindow(const char* item, const char* name, const std::function<void(QWidget&)>& script)
    {
        ModalWindowScript run(QString::fromLatin1(name), script);
        ChooseMenuItem(item);
        EXPECT_TRUE(run.Ran()) << name << " did not open";
    }

    // Save Settings, and the device's restart and the program's reconnection that follow it.
    void SaveSettings()
    {
        const int boots = sim->Boots(1);
        ChooseMenuItem("mnuCommandsSaveSettings");
        ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) > boots; }, 15000)) << "the device did not restart";
        ASSERT_TRUE(WaitForInitialized());
    }

    void Show(const char* item, qint32 panel)
    {
        ChooseMenuItem(item);
        ASSERT_EQ(window->mlngCurrentPanel(), panel);
    }

    // Leaves the panel on show for the General Information panel, as the operator does.
    void Leave() { Show("mnuViewGeneralInformation", vl::app::kGeneralInformationPanel); }

    void ClickInModalWindow(const char* item, const char* name, const char* button)
    {
        InModalWindow(item, name, [button](QWidget& w) {
            auto* pushed = w.findChild<QPushButton*>(QString::fromLatin1(button));
            ASSERT_NE(pushed, nullptr) << button;
            pushed->click();
        });
    }

    vl::app::WirelessPanel& Wireless() { return *window->Wireless(); }

    vl::app::WizardPanel& Wizard()
    {
        return *qobject_cast<vl::app::WizardPanel*>(window->Body()->PanelWidget(vl::app::kWizardPanel));
    }

    void Visit(Window which)
    {
        switch (which) {
        case Window::OptionsOK:
            ClickInModalWindow("mnuToolsOptions", "frmOptions", "cmdOK");
            break;
        case Window::OptionsApply:
            InModalWindow("mnuToolsOptions", "frmOptions", [](QWidget& w) {
                auto& options = static_cast<vl::app::frmOptions&>(w);
                options.cmdApply_Click();
                options.cmdCancel->click();
            });
            break;
        case Window::SecurityFeaturesOK:
            ClickInModalWindow("mnuToolsSetPassword", "frmSetPassword", "cmdOK");
            break;
        case Window::IPConfigurationOK: {
            Show("mnuViewEthernetConfiguration", vl::app::kEthernetPanel);
            ModalWindowScript ok(QStringLiteral("frmIPConfiguration"), [](QWidget& dialog) {
                static_cast<vl::app::frmIPConfiguration&>(dialog).WC_cmdOK->click();
            });
            window->Ethernet()->VL_cmdChangeIPInformation->click();
            EXPECT_TRUE(ok.Ran());
            Leave();
            break;
        }
        case Window::EthernetPanelLeft:
            Show("mnuViewEthernetConfiguration", vl::app::kEthernetPanel);
            Leave();
            break;
        case Window::SerialPanelLeft:
            Show("mnuViewSerialConfiguration", vl::app::kSerialPanel);
            Leave();
            break;
        case Window::WirelessPanelLeft:
            Show("mnuViewWirelessConfiguration", vl::app::kWirelessPanel);
            Leave();
            break;
        case Window::WirelessProfileEditOK:
            Show("mnuViewWirelessConfiguration", vl::app::kWirelessPanel);
            ASSERT_EQ(Wireless().WC_cboCurrentProfile->currentText(), QStringLiteral("Office"));
            Wireless().WC_cmdEdit->click();
            Wireless().WC_cmdOK->click();
            Leave();
            break;
        case Window::WepKeyDialogOKInAProfileEdit: {
            Show("mnuViewWirelessConfiguration", vl::app::kWirelessPanel);
            Wireless().WC_cmdEdit->click();
            ModalWindowScript ok(QStringLiteral("frmConfigureKeys"), [](QWidget& dialog) {
                // OK once the dialog has loaded the key.
                ASSERT_TRUE(WaitUntil([&] { return dialog.windowTitle() == QLatin1String("Configure Key 1"); }, 5000));
                static_cast<vl::app::frmConfigureKeys&>(dialog).WC_cmdOK->click();
            });
            Wireless().WC_cmdConfigure[0]->click();
            EXPECT_TRUE(ok.Ran());
            Wireless().WC_cmdOK->click();
            Leave();
            break;
        }
        case Window::WizardCancel:
            Show("mnuViewWizardManager", vl::app::kWizardPanel);
            for (int page = 0; page < 3; ++page)
                Wizard().WZ_cmdNext->click();
            Wizard().WZ_cmdCancel->click();
            Leave();
            break;
        case Window::ParameterListClosed: {
            const QPointer<vl::app::frmParameterList> list = OpenParameterList();
            ASSERT_TRUE(list);
            list->cmdOK->click();
            EXPECT_FALSE(list && list->isVisible());
            break;
        }
        }
    }
};

// ---- Options, OK with nothing changed, then Save Settings ----------------------------------------

struct OptionsCase {
    const char* name;
    qint32 powerManagement;
    const char* partner;  // the unit's partner MAC field
    const char* saved;    // the field in the flash after the visit and the save
    bool asks;            // Scan asks whether to save
};

void PrintTo(const OptionsCase& row, std::ostream* out) { *out << row.name; }

class OptionsOKE2ETest : public HeldRecordsE2ETest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionsOKE2ETest, NothingChangedLeavesTheUnitsRecordsAsASaveWithoutTheVisit)
{
    const OptionsCase& row = GetParam();
    StartSimWithParameters(
        [&row](clsParameter_1& par) {
            par.set_lngPower_Management(row.powerManagement);
            par.set_strPartner_Mac_Address(QString::fromLatin1(row.partner));
        },
        {QStringLiteral("--reboot-ms"), QStringLiteral("500")});
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());

    // The save without the visit.
    SaveSettings();
    ASSERT_FALSE(HasFatalFailure());
    QByteArray expected = FlashArea(1, 2);
    ASSERT_FALSE(expected.isEmpty());
    const FieldDescriptor* partner = clsParameter_1().FindField("strPartner_Mac_Address");
    ASSERT_NE(partner, nullptr);
    for (qsizetype k = 0; k < 6; ++k)
        expected[partner->offset + k] = static_cast<char>(QString::fromLatin1(row.saved).mid(3 * k, 2).toUInt(nullptr, 16));

    InModalWindow("mnuToolsOptions", "frmOptions", [](QWidget& options) {
        static_cast<vl::app::frmOptions&>(options).cmdOK->click();
    });
    EXPECT_EQ(Changed(), row.asks);
    if (row.asks)
        boxes.expect(kSaveQuestion, vbCancel);
    EXPECT_EQ(window->Settings()->AskToSaveChanges(), !row.asks);

    SaveSettings();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(FlashArea(1, 2).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(FlashParameter(1, 2, "strPartner_Mac_Address").toString(), QString::fromLatin1(row.saved));
    EXPECT_EQ(boxes.shown().size(), row.asks ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OptionsOKE2ETest,
    ::testing::Values(OptionsCase{"ModeOffWithARealPartnerMac", 0x00, "00:A0:F8:12:34:56", "00:A0:F8:12:34:56", false},
                      OptionsCase{"ModeOnWithTheUnitsThresholds", 0x90, "02:05:0A:55:AA:A5", "02:05:0A:55:AA:A5", false},
                      // The boxes show the default thresholds, which Apply writes as the mode's own.
                      OptionsCase{"ModeOnWithNoThresholdText", 0x90, "00:A0:F8:12:34:56", "08:0C:14:55:AA:A5", true}),
    [](const ::testing::TestParamInfo<OptionsCase>& row) { return std::string(row.param.name); });

// ---- Every window that writes into the held records, confirmed or left with nothing changed ------

// A unit in use: values that a window shows but would not write back as they are.
void UnitInUse(clsParameter_1& par)
{
    // Options: the bar-graph mode off, the field holding the partner's MAC address.
    par.set_lngPower_Management(0);
    par.set_strPartner_Mac_Address(QStringLiteral("00:A0:F8:12:34:56"));
    // IP Configuration: DHCP off, with the direction it had when it was on.
    par.set_lngDHCP_Enabled(0);
    par.set_lngDHCP_Direction(1);
    // Security Features: protection off, a password kept.
    par.set_lngPassword_Status(0);
    par.set_strPassword(QStringLiteral("Gate7"));
    // Ethernet: a default route of its own.
    par.set_lngUse_Default_Route_MAC(1);
    par.set_strDefault_Route_Mac_Address(QStringLiteral("00:A0:F8:AA:BB:CC"));
    // Serial: a UDP tunnel with a port of its own on each end and one packet type each way.
    par.set_lngSerial_Transport_Type_1(1);
    par.set_lngSerial_Transport_Role_1(1);
    par.set_lngSerial_Source_Port_1(4001);
    par.set_lngSerial_Destination_Port_1(4002);
    par.set_lngSerial_Packet_Type_In_1(0);
    par.set_lngSerial_Packet_Type_Out_1(1);
    par.set_strSerial_IP_1(QStringLiteral("10.77.0.20"));
    // Wireless: its own profile, on channel 6 of an infrastructure network, with a WEP key.
    par.set_strProfile_Name(QStringLiteral("Office"));
    par.set_strNetwork_Name(QStringLiteral("OfficeNet"));
    par.set_lngWEP_Status(1);
    par.set_lngWEP_Index(0);
    par.set_lngWEP_Length(0, 5);
    par.set_strWEP_Key(0, QStringLiteral("abcde"));
}

struct WindowCase {
    const char* name;
    Window window;
};

void PrintTo(const WindowCase& row, std::ostream* out) { *out << row.name; }

class WindowsE2ETest : public HeldRecordsE2ETest, public ::testing::WithParamInterface<WindowCase> {
protected:
    // The unit's own profile name is in the profile store, so that Edit can be chosen.
    void WriteProfileStore()
    {
        vl::app::clsWirelessProfile office;
        office.set_strProfile_Name(QStringLiteral("Office"));
        office.set_lngNetwork_Type(4);
        office.set_strNetwork_Name(QStringLiteral("OfficeNet"));
        office.set_lngChannel_ID(3);
        office.set_lngACKTimer(324);
        vl::app::ProfileCollection profiles;
        profiles.Add(office);
        ASSERT_TRUE(vl::app::SaveProfileStore(home.FilePath(QStringLiteral("DProfiles.vpf")), profiles,
                                              vl::app::gobjBlowfish(), QString::fromLatin1(vl::app::kDefaultProfileStoreKey)));
    }
};

TEST_P(WindowsE2ETest, ConfirmedOrLeftWithNothingChangedLeavesTheHeldRecordsAsTheyWere)
{
    WriteProfileStore();
    StartSimWithParameters(UnitInUse);
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
    ASSERT_TRUE(WaitForInitialized());
    ASSERT_FALSE(Changed());
    const QByteArray before = HeldBytes();

    Visit(GetParam().window);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(HeldBytes().toHex(' '), before.toHex(' '));
    EXPECT_FALSE(Changed());
    EXPECT_TRUE(window->Settings()->AskToSaveChanges()) << "Scan goes on without a question";
    EXPECT_TRUE(boxes.shown().empty());
}

#define WINDOW_ROW(name) WindowCase{#name, Window::name}
INSTANTIATE_TEST_SUITE_P(Rows, WindowsE2ETest,
                         ::testing::Values(WINDOW_ROW(OptionsOK), WINDOW_ROW(OptionsApply), WINDOW_ROW(SecurityFeaturesOK),
                                           WINDOW_ROW(IPConfigurationOK), WINDOW_ROW(EthernetPanelLeft),
                                           WINDOW_ROW(SerialPanelLeft), WINDOW_ROW(WirelessPanelLeft),
                                           WINDOW_ROW(WirelessProfileEditOK), WINDOW_ROW(WepKeyDialogOKInAProfileEdit),
                                           WINDOW_ROW(WizardCancel), WINDOW_ROW(ParameterListClosed)),
                         [](const ::testing::TestParamInfo<WindowCase>& row) { return std::string(row.param.name); });
#undef WINDOW_ROW

// ---- A unit's own values that a window would refuse or ask about if they were typed -------------

// A unit whose Ethernet and serial settings the panels edit (the simulator's own boot block has
// neither).
void EditableUnit(clsBoot_Block& boot)
{
    boot.set_strEthernet_Options(QStringLiteral("1"));
    boot.set_lngSerial_Type_1(1);
    boot.set_lngPop_Serial_Jack_1(1);
}

// Serial port 1 enabled as a TCP server on port 5000, `change` then applied.
std::function<void(clsParameter_1&)> SerialPort(const std::function<void(clsParameter_1&)>& change)
{
    return [change](clsParameter_1& par) {
        par.set_lngPort_Enabled_1(1);
        par.set_lngBaud_Rate_1(9600);
        par.set_lngSerial_Transport_Type_1(0);
        par.set_lngSerial_Transport_Role_1(0);
        par.set_lngSerial_Source_Port_1(5000);
        par.set_lngSerial_Destination_Port_1(5000);
        change(par);
    };
}

// The bar-graph mode on with thresholds out of order (X 10 not below Y 8).
void ThresholdsOutOfOrder(clsParameter_1& par)
{
    par.set_lngPower_Management(0x90);
    par.set_strPartner_Mac_Address(QStringLiteral("0A:08:14:55:AA:A5"));
}

// Every field after the record's end tag reads erased flash, as on a unit whose firmware predates
// them: the fields a read repairs.
void LaterFieldsErased(clsParameter_1&)
{
    const FieldDescriptor* first = clsParameter_1().FindField("strSerial_IP_1");
    for (qint32 offset = first->offset; offset < clsParameter_1::kPlace.size; ++offset)
        *ImageByte(Which_Par1, offset / kImagePageSize, offset % kImagePageSize) = 0xFF;
}

struct OwnValuesCase {
    const char* name;
    Window window;
    std::function<void(clsParameter_1&)> unit;
    const char* firmware = nullptr;  // the simulator's firmware version; none: its own
};

void PrintTo(const OwnValuesCase& row, std::ostream* out) { *out << row.name; }

class OwnValuesE2ETest : public HeldRecordsE2ETest, public ::testing::WithParamInterface<OwnValuesCase> {
protected:
    // The View item of a panel row: its panel is shown again for the question and the save, which
    // both apply it.
    static std::optional<std::pair<const char*, qint32>> PanelOf(Window which)
    {
        switch (which) {
        case Window::EthernetPanelLeft: return std::pair{"mnuViewEthernetConfiguration", vl::app::kEthernetPanel};
        case Window::SerialPanelLeft: return std::pair{"mnuViewSerialConfiguration", vl::app::kSerialPanel};
        default: return std::nullopt;
        }
    }
};

// The window confirmed or left as loaded, then the save question (Scan) and Save Settings, from
// the panel itself for a panel: nothing is asked or refused, and the unit's flash ends byte for
// byte as a save without the visit leaves it.
TEST_P(OwnValuesE2ETest, AsLoadedTheWindowAsksNothingAndTheSaveWritesWhatItWouldWithoutTheVisit)
{
    const OwnValuesCase& row = GetParam();
    QStringList arguments{QStringLiteral("--reboot-ms"), QStringLiteral("500")};
    if (row.firmware)
        arguments << QStringLiteral("--firmware") << QString::fromLatin1(row.firmware);
    StartSimWithRecords(EditableUnit, row.unit, arguments);
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
    ASSERT_TRUE(WaitForInitialized());

    // The save without the visit.
    SaveSettings();
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray expected = FlashArea(1, 2);
    ASSERT_FALSE(expected.isEmpty());

    Visit(row.window);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Changed());
    if (const auto panel = PanelOf(row.window))
        Show(panel->first, panel->second);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(window->Settings()->AskToSaveChanges()) << "Scan goes on without a question";
    EXPECT_FALSE(Changed());

    SaveSettings();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(FlashArea(1, 2).toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OwnValuesE2ETest,
    ::testing::Values(
        OwnValuesCase{"EthernetPanelEmptyName", Window::EthernetPanelLeft,
                      [](clsParameter_1& par) { par.set_strVL_Name(QString()); }},
        OwnValuesCase{"EthernetPanelRouteChoice5WithAZeroAddress", Window::EthernetPanelLeft,
                      [](clsParameter_1& par) {
                          par.set_lngUse_Default_Route_MAC(5);
                          par.set_strDefault_Route_Mac_Address(QStringLiteral("00:00:00:00:00:00"));
                      }},
        OwnValuesCase{"SerialPanelBaud14400", Window::SerialPanelLeft,
                      SerialPort([](clsParameter_1& par) { par.set_lngBaud_Rate_1(14400); })},
        OwnValuesCase{"SerialPanelTransportType3", Window::SerialPanelLeft,
                      SerialPort([](clsParameter_1& par) { par.set_lngSerial_Transport_Type_1(3); })},
        OwnValuesCase{"SerialPanelPort0", Window::SerialPanelLeft, SerialPort([](clsParameter_1& par) {
                          par.set_lngSerial_Source_Port_1(0);
                          par.set_lngSerial_Destination_Port_1(0);
                      })},
        OwnValuesCase{"OptionsThresholdsOutOfOrderFirmware3_14", Window::OptionsOK, ThresholdsOutOfOrder, "3.14"},
        OwnValuesCase{"OptionsThresholdsOutOfOrder", Window::OptionsOK, ThresholdsOutOfOrder},
        OwnValuesCase{"IPConfigurationAddressOutsideThePCsSubnet", Window::IPConfigurationOK,
                      [](clsParameter_1& par) {
                          par.set_strIP_Address(QStringLiteral("192.168.5.20"));
                          par.set_strSubnet_Mask(QStringLiteral("255.255.255.0"));
                          par.set_strGateway(QStringLiteral("192.168.5.1"));
                      }},
        OwnValuesCase{"IPConfigurationGateway10_77_0_0", Window::IPConfigurationOK,
                      [](clsParameter_1& par) { par.set_strGateway(QStringLiteral("10.77.0.0")); }},
        OwnValuesCase{"SecurityFeaturesLoginControl3", Window::SecurityFeaturesOK,
                      [](clsParameter_1& par) { par.set_lngLogin_Dialog_Control(3); }},
        OwnValuesCase{"EthernetPanelLaterFieldsErased", Window::EthernetPanelLeft, LaterFieldsErased},
        OwnValuesCase{"SerialPanelLaterFieldsErased", Window::SerialPanelLeft,
                      SerialPort([](clsParameter_1& par) { LaterFieldsErased(par); })},
        OwnValuesCase{"OptionsLaterFieldsErased", Window::OptionsOK, LaterFieldsErased},
        OwnValuesCase{"IPConfigurationLaterFieldsErased", Window::IPConfigurationOK, LaterFieldsErased},
        OwnValuesCase{"ParameterListLaterFieldsErased", Window::ParameterListClosed, LaterFieldsErased}),
    [](const ::testing::TestParamInfo<OwnValuesCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
