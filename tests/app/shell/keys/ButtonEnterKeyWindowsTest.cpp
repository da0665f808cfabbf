// Enter on a focused push button, in each of the program's windows and panels, presses that button
// as a click does, and no other; Enter on any other control presses no button at all (only the
// login's password box gives its Enter to OK). The windows open over a controller connected to a
// simulated device, so that the panels load and enable their buttons. A few rows then show what
// such a press does, that a box keeps its own Enter, and that Enter in the Options dialog changes
// neither the options nor the unit's record.

#include "devicelist/frmManualIP.h"
#include "devicelist/frmSelectVL.h"
#include "editor/EthernetPanel.h"
#include "editor/ProfileStore.h"
#include "editor/WirelessPanel.h"
#include "editor/frmConfigureKeys.h"
#include "editor/frmIPConfiguration.h"
#include "editor/frmSelectNetwork.h"
#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "reports/frmParameterList.h"
#include "reports/frmWriteConfigurationFile.h"
#include "security/frmSetPassword.h"
#include "shell/frmAbout.h"
#include "shell/frmOptions.h"
#include "utilities/DiagnosticPanel.h"
#include "utilities/FirmwarePanel.h"
#include "utilities/frmDetailedSystemInformation.h"
#include "utilities/frmSelectPeerNetwork.h"
#include "utilities/frmSendCommand.h"
#include "widgets/ChannelEntry.h"
#include "wizards/NetworkPages.h"
#include "wizards/WirelessPages.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "controller/frmLogin.h"

#include "tests/app/ProgramTestHome.h"
#include "tests/app/editor/EditorOnSimDevice.h"
#include "tests/support/PassThroughPages.h"

#include <vl_link/Protocol.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

using namespace vl::app;

// List windows whose timers never refresh by themselves.
ListRefreshTimings NoRefresh()
{
    ListRefreshTimings t;
    t.firstRefresh = 600000;
    t.refreshPeriod = 600000;
    return t;
}

SelectVLTimings NoScan()
{
    SelectVLTimings t;
    t.firstScan = 600000;
    for (ScanLevel& level : t.levels)
        level.scanInterval = 600000;
    return t;
}

class ButtonEnterKeyWindowsTest : public EditorOnSimDevice {
public:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        EditorOnSimDevice::SetUp();
        if (HasFatalFailure())
            return;
        ProgramConnectionGlobals().glngFirmwareBuildLevel = 8;
        QPixmap icon(16, 16);
        icon.fill(Qt::darkCyan);
        owner.setWindowIcon(QIcon(icon));
        owner.resize(538, 450);
        owner.show();
    }

    void TearDown() override
    {
        window.reset();
        if (toolReplaced)
            SetSysInfoTool(previousTool);
        // The wireless panel's profile editing lives in program globals.
        gblnProfileAddMode = false;
        gblnProfileEditMode = false;
        gblnProfileEditOpen = false;
        gobjCurrentProfile = clsWirelessProfile();
        EditorOnSimDevice::TearDown();
    }

    clsEthernetController* Controller() const { return controller.get(); }

    // Keeps `opened` for the test and returns it.
    template <typename Window>
    Window* Keep(std::unique_ptr<Window> opened)
    {
        Window* raw = opened.get();
        window = std::move(opened);
        return raw;
    }

    std::unique_ptr<WizardPanel> Wizard()
    {
        WizardPanelHost host;
        host.Get_LogInMode = [] { return Master; };
        host.serialJacks = [] { return SerialJacks{1, 0}; };
        host.LockAllViews = [](qint32) {};
        host.UnlockAllViews = [] {};
        host.controller = [this] { return controller.get(); };
        host.channelEntry = &channelEntry;
        auto panel = std::make_unique<WizardPanel>(host);
        InstallNetworkPages(*panel);
        InstallWirelessPages(*panel);
        FillMissingPages(panel->Engine());
        panel->show();
        panel->WZ_EnterPanel();
        return panel;
    }

    // A firmware image in the data folder, so that the update buttons are enabled.
    void AddImage()
    {
        QFile image(home.FilePath(QStringLiteral("ImageData/VL_312A.mem")));
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")) && image.open(QIODevice::WriteOnly));
    }

    WirelessPanel* OpenWirelessPanel()
    {
        WirelessPanelHost host;
        host.controller = [this] { return controller.get(); };
        host.mablnViewLocked = [](int) { return false; };
        host.LockAllViews = [](qint32) {};
        host.UnlockAllViews = [] {};
        host.deferLossHandling = [](bool) {};
        host.mblnResetOnLeave = &resetOnLeave;
        host.channelEntry = &channelEntry;
        // The device's profile is a stored one: Edit and Delete are enabled.
        clsWirelessProfile stored;
        stored.set_strProfile_Name(QStringLiteral("Office"));
        stored.set_lngNetwork_Type(4);
        stored.set_strNetwork_Name(QStringLiteral("Office"));
        controller->Parameter_1()->set_strProfile_Name(stored.strProfile_Name());
        ProfileCollection& profiles = ProgramConnectionGlobals().gcolProfiles;
        profiles.clear();
        profiles.Add(DefaultISProfile());
        profiles.Add(stored);
        auto* panel = Keep(std::make_unique<WirelessPanel>(host));
        panel->show();
        panel->WC_LoadSettings();
        return panel;
    }

    // The system information tool the About box starts: recorded, never started.
    void RecordSysInfoTool()
    {
        SysInfoTool tool;
        tool.path = QStringLiteral("/opt/sysinfo");
        tool.fileExists = [](const QString&) { return true; };
        tool.start = [this](const QString& path) {
            started << path;
            return true;
        };
        previousTool = SetSysInfoTool(std::move(tool));
        toolReplaced = true;
    }

    // The request codes the device has received since the last ForgetDeviceRequests.
    QVector<int> DeviceRequests() const { return device->Log().TcpCodes(); }
    void ForgetDeviceRequests() { device->ClearLog(); }

    ProgramTestHome home;
    QWidget owner;
    ChannelEntry channelEntry;
    std::unique_ptr<QWidget> window;
    // The flags the panels' hosts point at.
    bool resetOnLeave = false;
    bool suppressRestoreWarning = false;
    bool ipSettingsChanged = false;
    QStringList started;
    SysInfoTool previousTool;
    bool toolReplaced = false;
};

// Makes `widget`'s window the active one and puts the focus on `widget`.
void Focus(QWidget* widget)
{
    QWidget* window = widget->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    widget->setFocus();
}

// ---- Every button of every window ---------------------------------------------------------------

struct WindowCase {
    const char* name;
    std::function<QWidget*(ButtonEnterKeyWindowsTest&)> open;
    // Controls whose Enter the window gives to a button: control name, button name.
    std::vector<std::pair<QString, QString>> enterPresses = {};
};

void PrintTo(const WindowCase& row, std::ostream* os) { *os << row.name; }

std::string Describe(const QWidget* control)
{
    std::string text = std::string(control->metaObject()->className()) + " " + control->objectName().toStdString();
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        text += " \"" + button->text().toStdString() + "\"";
    return text;
}

// Opens the row's window with its buttons' handlers left out: the test sees the clicks
// themselves, and no button's handler opens a box or closes the window between two presses.
QWidget* OpenWithoutButtonHandlers(ButtonEnterKeyWindowsTest& f, const WindowCase& row, QList<QPushButton*>& buttons)
{
    QWidget* opened = row.open(f);
    if (!opened)
        return nullptr;
    opened->show();
    buttons = opened->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    return opened;
}

// Focuses `control`, presses Enter on it and expects a click of `pressed` alone, or of no
// button when it is null.
void ExpectEnterClicksOnly(QWidget* control, const QList<QPushButton*>& buttons, const QPushButton* pressed)
{
    SCOPED_TRACE(Describe(control));
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (QPushButton* each : buttons)
        clicks.push_back(std::make_unique<QSignalSpy>(each, &QAbstractButton::clicked));
    Focus(control);
    ASSERT_EQ(QApplication::focusWidget(), control);

    QTest::keyClick(control, Qt::Key_Return);

    for (qsizetype i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(clicks[static_cast<std::size_t>(i)]->count(), buttons[i] == pressed ? 1 : 0) << Describe(buttons[i]);
}

class EveryButtonTest : public ButtonEnterKeyWindowsTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(EveryButtonTest, EnterOnTheFocusedButtonClicksItAndNoOther)
{
    QList<QPushButton*> buttons;
    QWidget* opened = OpenWithoutButtonHandlers(*this, GetParam(), buttons);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(opened, nullptr);
    int pressed = 0;
    for (QPushButton* button : buttons) {
        if (!button->isEnabled() || !button->isVisible())
            continue;
        ExpectEnterClicksOnly(button, buttons, button);
        if (HasFatalFailure())
            return;
        ++pressed;
    }
    EXPECT_GT(pressed, 0) << "no button to press";
    EXPECT_TRUE(opened->isVisible());
}

// Every window and panel of the program that holds a push button or a control Enter could reach one from.
const std::vector<WindowCase>& Windows()
{
    static const std::vector<WindowCase> windows{
        WindowCase{"About",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       return f.Keep(std::make_unique<frmAbout>(&f.owner, DllVersionOf(f.Controller())));
                   }},
        WindowCase{"Options",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       auto* options = f.Keep(std::make_unique<frmOptions>(f.Controller(), &f.owner));
                       // Apply is enabled by an edit.
                       options->cmdApply->setEnabled(true);
                       return options;
                   }},
        WindowCase{"OptionsColorTab",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       auto* options = f.Keep(std::make_unique<frmOptions>(f.Controller(), &f.owner));
                       options->SSTab1->setCurrentIndex(4);
                       return options;
                   }},
        WindowCase{"DeviceListBulkUpdate",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       f.AddImage();
                       SelectVLHost host;
                       host.Get_VLTable = [](QVector<VL_Block>& blocks, qint32&, qint32&) {
                           blocks.clear();
                           return 0;
                       };
                       auto* list = f.Keep(std::make_unique<frmSelectVL>(nullptr, host, NoScan()));
                       list->show();
                       list->cmdAdvanced->click();
                       list->optSelectionMode[3]->click();
                       return list;
                   }},
        WindowCase{"DeviceList",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       SelectVLHost host;
                       host.Get_VLTable = [](QVector<VL_Block>& blocks, qint32&, qint32&) {
                           blocks.clear();
                           return 0;
                       };
                       host.showManualIP = [](QWidget*) {};
                       auto* list = f.Keep(std::make_unique<frmSelectVL>(nullptr, host, NoScan()));
                       list->show();
                       list->cmdAdvanced->click();  // the extended window: the update controls too
                       return list;
                   }},
        WindowCase{"ManualAddress",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* { return f.Keep(std::make_unique<frmManualIP>(&f.owner)); }},
        WindowCase{"WizardPanel", [](ButtonEnterKeyWindowsTest& f) -> QWidget* { return f.Keep(f.Wizard()); }},
        // The universal wizard through an access point: the network name page with its Scan.
        WindowCase{"WizardNetworkNamePage",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       WizardPanel* panel = f.Keep(f.Wizard());
                       panel->ChooseOption(0);
                       panel->WZ_cmdNext_Click();
                       panel->ChooseOption(3);
                       panel->WZ_cmdNext_Click();
                       EXPECT_EQ(panel->Engine().mobjWizard()->lngCurrentFrame(), 4);
                       return panel;
                   }},
        WindowCase{"ParameterList",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       return f.Keep(std::make_unique<frmParameterList>(ParameterListHost{&f.owner, [](bool) {}},
                                                                        f.Controller()));
                   }},
        WindowCase{"WriteConfigurationFile",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       return f.Keep(std::make_unique<frmWriteConfigurationFile>(f.Controller(), &f.owner));
                   }},
        WindowCase{"WriteConfigurationFileChosenFile",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       auto* dialog = f.Keep(std::make_unique<frmWriteConfigurationFile>(f.Controller(), &f.owner));
                       dialog->optFileChoice[1]->click();
                       return dialog;
                   }},
        WindowCase{"DiagnosticPanel",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       DiagnosticPanelHost host;
                       host.controller = [&f] { return f.Controller(); };
                       host.currentPanel = [] { return 4; };
                       host.statusNetworkType = [] { return 3; };  // peer to peer: Scan is shown
                       host.suspendPolling = [] { return false; };
                       host.setResetOnLeave = [] {};
                       host.deferLossHandling = [](bool) {};
                       auto* panel = f.Keep(std::make_unique<DiagnosticPanel>(host));
                       panel->show();
                       panel->DU_EnterPanel();
                       panel->trmDiagnostic().set_Enabled(false);
                       return panel;
                   }},
        WindowCase{"FirmwarePanel",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       FirmwarePanelHost host;
                       host.controller = [&f] { return f.Controller(); };
                       host.mblnSuppressRestoreWarning = &f.suppressRestoreWarning;
                       f.AddImage();
                       auto* panel = f.Keep(std::make_unique<FirmwarePanel>(host));
                       panel->show();
                       panel->FU_EnterPanel();
                       return panel;
                   }},
        WindowCase{"SystemDetails",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       return f.Keep(std::make_unique<frmDetailedSystemInformation>(f.Controller(), 8, &f.owner));
                   }},
        WindowCase{"SendCommand",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       auto* form = f.Keep(std::make_unique<frmSendCommand>(f.Controller(), &f.owner));
                       // A code the device answers, for Enter in the code box to send.
                       form->txtCommand->setText(QString::number(vl::protocol::Cmd_GeneralInformation, 16));
                       return form;
                   }},
        WindowCase{"PeerList",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       return f.Keep(std::make_unique<frmSelectPeerNetwork>(f.Controller(), &f.owner, NoRefresh()));
                   }},
        WindowCase{"EthernetPanel",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       EthernetPanelHost host;
                       host.controller = [&f] { return f.Controller(); };
                       host.blnIPSettingsChanged = &f.ipSettingsChanged;
                       auto* panel = f.Keep(std::make_unique<EthernetPanel>(host));
                       panel->show();
                       panel->VL_LoadSettings();
                       return panel;
                   }},
        WindowCase{"WirelessPanel", [](ButtonEnterKeyWindowsTest& f) -> QWidget* { return f.OpenWirelessPanel(); }},
        WindowCase{"WirelessPanelAddingAProfile",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       WirelessPanel* panel = f.OpenWirelessPanel();
                       panel->WC_cmdAdd->click();
                       panel->WC_chkEncryptionEnabled->click();  // the key buttons too
                       return panel;
                   }},
        WindowCase{"ConfigureKeys",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       return f.Keep(std::make_unique<frmConfigureKeys>(f.Controller(), &f.owner));
                   }},
        WindowCase{"IPConfiguration",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       IPConfigurationHost host;
                       host.controller = [&f] { return f.Controller(); };
                       host.blnIPSettingsChanged = &f.ipSettingsChanged;
                       return f.Keep(std::make_unique<frmIPConfiguration>(host, &f.owner));
                   }},
        WindowCase{"NetworkList",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       return f.Keep(std::make_unique<frmSelectNetwork>(f.Controller(), &f.owner, NoRefresh()));
                   }},
        WindowCase{"SecurityFeatures",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       return f.Keep(std::make_unique<frmSetPassword>(f.Controller(), &f.owner));
                   }},
        WindowCase{"SecurityFeaturesProtected",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       auto* dialog = f.Keep(std::make_unique<frmSetPassword>(f.Controller(), &f.owner));
                       dialog->chkEnablePassword->click();  // the password boxes too
                       return dialog;
                   }},
        // The component's login: Enter in the password box is OK's.
        WindowCase{"Login",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* { return f.Keep(std::make_unique<vl::link::frmLogin>(&f.owner)); },
                   {{QStringLiteral("txtPassword"), QStringLiteral("cmdOK")}}}};
    return windows;
}

std::string RowName(const ::testing::TestParamInfo<WindowCase>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Windows, EveryButtonTest, ::testing::ValuesIn(Windows()), RowName);

// ---- Every control of every window --------------------------------------------------------------

// Brings the tab page that holds `control` to the front, so that a control on any tab can be tried.
void RevealTabs(QWidget* control)
{
    for (QWidget* child = control; child && child->parentWidget(); child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(child);
    }
}

// The controls of `window` that can take the focus, in the order Qt lists them.
QList<QWidget*> FocusTakers(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->focusPolicy() != Qt::NoFocus && !widget->focusProxy() && !widget->isWindow())
            controls << widget;
    return controls;
}

class EveryControlTest : public ButtonEnterKeyWindowsTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    // The button Enter on `control` may press: the control itself, or the one its window names.
    const QPushButton* Pressed(QWidget* opened, QWidget* control) const
    {
        if (auto* button = qobject_cast<QPushButton*>(control))
            return button;
        for (const auto& [controlName, buttonName] : GetParam().enterPresses)
            if (control->objectName() == controlName)
                return opened->findChild<QPushButton*>(buttonName);
        return nullptr;
    }
};

// A control's own Enter still runs (a list chooses, a box stores or moves the focus on), so the
// window is shown again when that closed it.
TEST_P(EveryControlTest, EnterOnAnyControlClicksNoButtonButTheFocusedOne)
{
    QList<QPushButton*> buttons;
    QWidget* opened = OpenWithoutButtonHandlers(*this, GetParam(), buttons);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(opened, nullptr);
    int tried = 0;
    for (QWidget* control : FocusTakers(opened)) {
        RevealTabs(control);
        if (!control->isEnabled() || !control->isVisible())
            continue;
        ExpectEnterClicksOnly(control, buttons, Pressed(opened, control));
        if (HasFatalFailure())
            return;
        ++tried;
        if (!opened->isVisible())
            opened->show();
    }
    EXPECT_GT(tried, 0) << "no control to try";
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryControlTest, ::testing::ValuesIn(Windows()), RowName);

// ---- What a press does --------------------------------------------------------------------------

// `open` opens a window and returns the control that gets the focus and Enter; `check` looks at
// what followed.
struct EffectCase {
    const char* name;
    std::function<QWidget*(ButtonEnterKeyWindowsTest&)> open;
    std::function<void(ButtonEnterKeyWindowsTest&)> check;
};

class EnterEffectTest : public ButtonEnterKeyWindowsTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EnterEffectTest, EnterDoesWhatTheFocusedControlMakesOfIt)
{
    QWidget* control = GetParam().open(*this);
    ASSERT_FALSE(HasFatalFailure());
    control->window()->show();
    Focus(control);
    ASSERT_EQ(QApplication::focusWidget(), control);

    QTest::keyClick(control, Qt::Key_Return);

    GetParam().check(*this);
}

template <typename Window>
Window& Opened(ButtonEnterKeyWindowsTest& f)
{
    return *static_cast<Window*>(f.window.get());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EnterEffectTest,
    ::testing::Values(
        // Cancel, not OK: when OK was the dialog's default, Enter on Cancel pressed OK and wrote the file.
        EffectCase{"ExportCancelWritesNothing",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       return f.Keep(std::make_unique<frmWriteConfigurationFile>(f.Controller(), &f.owner))->cmdCancel;
                   },
                   [](ButtonEnterKeyWindowsTest& f) {
                       auto& dialog = Opened<frmWriteConfigurationFile>(f);
                       EXPECT_FALSE(dialog.isVisible());
                       EXPECT_EQ(dialog.result(), QDialog::Rejected);
                       EXPECT_FALSE(QFileInfo::exists(f.home.FilePath(QStringLiteral("LogFiles"))));
                   }},
        // System Info, not OK: when OK was the box's default, Enter on System Info closed the box.
        EffectCase{"AboutSystemInfoStartsTheTool",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       f.RecordSysInfoTool();
                       return f.Keep(std::make_unique<frmAbout>(&f.owner, DllVersionOf(f.Controller())))->cmdSysInfo;
                   },
                   [](ButtonEnterKeyWindowsTest& f) {
                       EXPECT_EQ(f.started, QStringList({QStringLiteral("/opt/sysinfo")}));
                       EXPECT_TRUE(Opened<frmAbout>(f).isVisible());
                   }},
        EffectCase{"WizardNextMovesToTheNextFrame",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* { return f.Keep(f.Wizard())->WZ_cmdNext; },
                   [](ButtonEnterKeyWindowsTest& f) {
                       EXPECT_EQ(Opened<WizardPanel>(f).Engine().mobjWizard()->lngCurrentFrame(), 1);
                   }},
        EffectCase{"SecurityFeaturesCancelWritesNothing",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       auto* dialog = f.Keep(std::make_unique<frmSetPassword>(f.Controller(), &f.owner));
                       dialog->show();
                       dialog->chkEnablePassword->click();
                       return dialog->cmdCancel;
                   },
                   [](ButtonEnterKeyWindowsTest& f) {
                       auto& dialog = Opened<frmSetPassword>(f);
                       EXPECT_FALSE(dialog.isVisible());
                       EXPECT_EQ(dialog.result(), QDialog::Rejected);
                       EXPECT_FALSE(f.Controller()->ParameterChanged());
                   }},
        // A box that gives Enter a meaning keeps it: Enter in the code box sends the code.
        EffectCase{"SendCommandCodeBoxSends",
                   [](ButtonEnterKeyWindowsTest& f) -> QWidget* {
                       auto* form = f.Keep(std::make_unique<frmSendCommand>(f.Controller(), &f.owner));
                       // The code is typed in hexadecimal.
                       form->txtCommand->setText(QString::number(vl::protocol::Cmd_GeneralInformation, 16));
                       f.ForgetDeviceRequests();
                       return form->txtCommand;
                   },
                   [](ButtonEnterKeyWindowsTest& f) {
                       EXPECT_EQ(f.DeviceRequests().count(vl::protocol::Cmd_GeneralInformation), 1);
                       EXPECT_FALSE(Opened<frmSendCommand>(f).txtResponse->toPlainText().isEmpty());
                   }}),
    [](const ::testing::TestParamInfo<EffectCase>& row) { return std::string(row.param.name); });

// ---- Enter in the Options dialog ----------------------------------------------------------------

// Enter on each control of the Options dialog that is not a button, on every tab, then Cancel: the
// options and the unit's record are as they were. "Restore Options to Defaults" must not be the
// default button: pressed, it resets the options and clears the unit's device flags at once, and
// Cancel keeps both.
TEST_F(ButtonEnterKeyWindowsTest, OptionsEnterThenCancelChangesNeitherTheOptionsNorTheRecord)
{
    ProgramOptions& options = ProgramState().options;
    options.glngShowDisconnectMessage = 0;
    options.glngShow128bitMessage = 0;
    options.glngUseSound = 1;
    options.glngLocalVLsOnly = 1;
    options.glngWhichMAC = 1;
    options.glngEthernetMode = 3;
    options.glngSerialMode = 0;
    const ProgramOptions chosen = options;
    // Every device flag and the bar graph on: what restoring the defaults would clear.
    const auto flagsOn = [](clsParameter_1& p, clsBoot_Block&) { p.set_lngPower_Management(0x13596); };
    // The controls are those of one opening, found again by their place in each fresh opening.
    const qsizetype count = [this] {
        frmOptions probe(Controller(), &owner);
        return FocusTakers(&probe).size();
    }();
    int tried = 0;
    for (qsizetype k = 0; k < count; ++k) {
        options = chosen;
        LoadRecords(flagsOn);
        frmOptions dialog(Controller(), &owner);
        dialog.show();
        QWidget* control = FocusTakers(&dialog).value(k);
        ASSERT_NE(control, nullptr);
        RevealTabs(control);
        if (qobject_cast<QPushButton*>(control) || !control->isEnabled() || !control->isVisible())
            continue;
        SCOPED_TRACE(Describe(control));
        Focus(control);
        ASSERT_EQ(QApplication::focusWidget(), control);

        QTest::keyClick(control, Qt::Key_Return);
        ASSERT_TRUE(dialog.isVisible());
        dialog.cmdCancel->click();

        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(options == chosen) << "an option changed";
        const QStringList changed = ChangedFields();
        EXPECT_TRUE(changed.isEmpty()) << changed.join(QStringLiteral(", ")).toStdString();
        ++tried;
    }
    EXPECT_GT(tried, 20) << "the dialog's check boxes, option buttons, sliders, boxes and tab bar";
}

}  // namespace
}  // namespace vl::test
