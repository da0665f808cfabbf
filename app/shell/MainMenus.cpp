#include "shell/MainMenus.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "program/FlashResultMessages.h"
#include "program/HostCall.h"
#include "program/Panels.h"
#include "reports/DetailedReport.h"
#include "reports/frmParameterList.h"
#include "reports/frmWriteConfigurationFile.h"
#include "security/frmSetPassword.h"
#include "shell/EditMenu.h"
#include "shell/MenuKeyRouter.h"
#include "shell/frmAbout.h"
#include "utilities/ConstantTransmit.h"
#include "utilities/frmDetailedSystemInformation.h"
#include "utilities/frmSendCommand.h"

#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace vl::app {

namespace {

const char* const kHelpFileName = "Kestrin VL Manual.chm";
const char* const kNoHelpText = "Unable to display Help Contents. There is no Help associated with this project.";
const char* const kNotCarriedOutText =
    "%1 was not carried out: it was chosen while the connection to the VL was being made.\r\n"
    "Choose it again now if it is still wanted.";
const char* const kNotOpenedText =
    "%1 was not opened.\r\n"
    "It was chosen while the connection to the VL was being made,\r\n"
    "and the connection made does not offer it.";

QMenu* AddMenu(QMenuBar* menuBar, const char* caption, const char* name)
{
    QMenu* menu = menuBar->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* AddItem(QMenu* menu, const char* caption, const char* name, const QKeySequence& shortcut = {})
{
    QAction* item = menu->addAction(QString::fromLatin1(caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    return item;
}

QAction* AddSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

// Runs `handler` when the item is chosen. Qt turns a checkable item's mark over before the
// handler runs; the mark is put back first, since only the handlers decide it.
template <class Handler>
void OnChoose(QAction* item, MainMenus* menus, Handler handler)
{
    QObject::connect(item, &QAction::triggered, menus, [item, menus, handler](bool checked) {
        if (item->isCheckable())
            item->setChecked(!checked);
        (menus->*handler)();
    });
}

// Shows a modal window and waits until it closes. The window goes with its owner when the owner
// is destroyed meanwhile.
void ShowModal(QDialog* window)
{
    const QPointer<QDialog> guarded(window);
    guarded->exec();
    delete guarded.data();
}

}  // namespace

QString ProgramHelpFile()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kHelpFileName));
    return QFileInfo(path).isFile() ? path : QString();
}

void UseStandardMenuWindows(MainMenusHost& host, const StandardMenuWindows& windows)
{
    const QPointer<QWidget> owner(windows.owner);
    const auto controller = [get = windows.controller]() -> clsEthernetController* { return get ? get() : nullptr; };
    host.showWriteConfigurationFile = [owner, controller] { ShowModal(new frmWriteConfigurationFile(controller(), owner)); };
    host.showDetailedSystemInformation = [owner, controller] {
        ShowModal(new frmDetailedSystemInformation(controller(), ProgramConnectionGlobals().glngFirmwareBuildLevel, owner));
    };
    host.showSendCommand = [owner, controller] { ShowModal(new frmSendCommand(controller(), owner)); };
    host.showSetPassword = [owner, controller] {
        clsEthernetController* gobjVL = controller();
        if (!gobjVL || gobjVL->ConnectionState() != vlConnected) {
            MsgBox(QString::fromLatin1(frmSetPassword::kNoConnectionText), vbOKOnly + vbExclamation,
                   QString::fromLatin1(frmSetPassword::kCaption));
            return;
        }
        ShowModal(new frmSetPassword(gobjVL, owner));
    };
    host.showAbout = [owner, controller] { ShowModal(new frmAbout(owner, DllVersionOf(controller()))); };
    host.showParameterList = [owner, controller, setSuspendPolling = windows.setSuspendPolling,
                              settleOwedReset = windows.settleOwedReset] {
        auto* list = new frmParameterList(ParameterListHost{owner, setSuspendPolling, settleOwedReset}, controller());
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->show();
    };
    host.mnuFilePrintDetailedReport_Click = [owner, controller] {
        mnuFilePrintDetailedReport_Click(owner, controller());
    };
}

MainMenus::MainMenus(QMenuBar* menuBar, QWidget* window, MainMenusHost host)
    : QObject(window), m_window(window), m_host(std::move(host)), m_helpFile(ProgramHelpFile())
{
    BuildFileMenu(menuBar);
    m_edit = new EditMenu(window);
    mnuEdit = m_edit->Menu();
    menuBar->addMenu(mnuEdit);
    BuildViewMenu(menuBar);
    BuildCommandsMenu(menuBar);
    BuildToolsMenu(menuBar);
    BuildHelpMenu(menuBar);
    ShowEngineeringItems(ProgramState().switches.gblnShowHiddenMenus);
    // The Edit menu routes its own keys, by the platform's clipboard bindings.
    auto* keys = new MenuKeyRouter(window, this);
    for (QMenu* menu : {mnuFile, mnuView, mnuCommands, mnuTools, mnuHelp})
        keys->RouteMenu(menu);
    // A window held while the views were locked opens when they unlock (its menu is enabled).
    for (QMenu* menu : TopLevelMenus())
        if (menu)
            connect(menu->menuAction(), &QAction::changed, this, [this] {
                if (!m_held.empty())
                    QTimer::singleShot(0, this, &MainMenus::ShowHeldWindows);
            });
}

MainMenus::~MainMenus() = default;

void MainMenus::BuildFileMenu(QMenuBar* menuBar)
{
    mnuFile = AddMenu(menuBar, "&File", "mnuFile");
    mnuFileScanForVLs = AddItem(mnuFile, "&Scan for VL's", "mnuFileScanForVLs");
    mnuFileDash = AddSeparator(mnuFile, "mnuFileDash");
    mnuFileWriteConfigurationToFile = AddItem(mnuFile, "&Write Configuration to File", "mnuFileWriteConfigurationToFile");
    mnuFilePrintDetailedReport = AddItem(mnuFile, "&Print Configuration", "mnuFilePrintDetailedReport");
    mnuFileDash2 = AddSeparator(mnuFile, "mnuFileDash2");
    mnuFileExit = AddItem(mnuFile, "E&xit", "mnuFileExit");

    connect(mnuFile, &QMenu::aboutToShow, this, &MainMenus::mnuFile_Click);
    connect(mnuFileScanForVLs, &QAction::triggered, this, [this] { Run(m_host.mnuFileScanForVLs_Click); });
    OnChoose(mnuFileWriteConfigurationToFile, this, &MainMenus::mnuFileWriteConfigurationToFile_Click);
    connect(mnuFilePrintDetailedReport, &QAction::triggered, this,
            [this] { OpenWindow(mnuFilePrintDetailedReport, m_host.mnuFilePrintDetailedReport_Click); });
    OnChoose(mnuFileExit, this, &MainMenus::mnuFileExit_Click);
}

void MainMenus::BuildViewMenu(QMenuBar* menuBar)
{
    mnuView = AddMenu(menuBar, "&View", "mnuView");
    mnuViewGeneralInformation =
        AddItem(mnuView, "&General Information", "mnuViewGeneralInformation", QKeySequence(Qt::CTRL | Qt::Key_G));
    mnuViewWizardManager = AddItem(mnuView, "Wizard &Manager", "mnuViewWizardManager", QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuViewBar1 = AddSeparator(mnuView, "mnuViewBar1");
    mnuViewEthernetConfiguration = AddItem(mnuView, "&Ethernet Configuration", "mnuViewEthernetConfiguration",
                                           QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuViewSerialConfiguration = AddItem(mnuView, "&Serial Configuration", "mnuViewSerialConfiguration",
                                         QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuViewWirelessConfiguration = AddItem(mnuView, "&Wireless Configuration", "mnuViewWirelessConfiguration",
                                           QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuViewBar2 = AddSeparator(mnuView, "mnuViewBar2");
    mnuViewDiagnosticsUtility =
        AddItem(mnuView, "&Diagnostic Utility", "mnuViewDiagnosticsUtility", QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuViewFlashUtility = AddItem(mnuView, "&Flash Utility", "mnuViewFlashUtility", QKeySequence(Qt::CTRL | Qt::Key_F));

    m_viewItems = {mnuViewGeneralInformation,    mnuViewEthernetConfiguration, mnuViewSerialConfiguration,
                   mnuViewWirelessConfiguration, mnuViewDiagnosticsUtility,    mnuViewFlashUtility,
                   mnuViewWizardManager};
    for (QAction* item : m_viewItems)
        item->setCheckable(true);
    mnuViewGeneralInformation->setChecked(true);

    OnChoose(mnuViewGeneralInformation, this, &MainMenus::mnuViewGeneralInformation_Click);
    OnChoose(mnuViewWizardManager, this, &MainMenus::mnuViewWizardManager_Click);
    OnChoose(mnuViewEthernetConfiguration, this, &MainMenus::mnuViewEthernetConfiguration_Click);
    OnChoose(mnuViewSerialConfiguration, this, &MainMenus::mnuViewSerialConfiguration_Click);
    OnChoose(mnuViewWirelessConfiguration, this, &MainMenus::mnuViewWirelessConfiguration_Click);
    OnChoose(mnuViewDiagnosticsUtility, this, &MainMenus::mnuViewDiagnosticsUtility_Click);
    OnChoose(mnuViewFlashUtility, this, &MainMenus::mnuViewFlashUtility_Click);
}

void MainMenus::BuildCommandsMenu(QMenuBar* menuBar)
{
    mnuCommands = AddMenu(menuBar, "&Commands", "mnuCommands");
    mnuCommandsSaveSettings =
        AddItem(mnuCommands, "&Save Settings", "mnuCommandsSaveSettings", QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuCommandsResetVL = AddItem(mnuCommands, "&Reset VL", "mnuCommandsResetVL", QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuCommandsGetSystemDetails =
        AddItem(mnuCommands, "&Get System Details", "mnuCommandsGetSystemDetails", QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuCommandsDash1 = AddSeparator(mnuCommands, "mnuCommandsDash1");
    mnuCommandsConstantTransmit = AddItem(mnuCommands, "&Constant Transmit", "mnuCommandsConstantTransmit");
    mnuCommandsConstantTransmit->setCheckable(true);
    mnuCommandsSendCommand = AddItem(mnuCommands, "S&end Command", "mnuCommandsSendCommand");

    connect(mnuCommandsSaveSettings, &QAction::triggered, this,
            [this] { RunCommand(mnuCommandsSaveSettings, m_host.mnuCommandsSaveSettings_Click); });
    OnChoose(mnuCommandsResetVL, this, &MainMenus::mnuCommandsResetVL_Click);
    OnChoose(mnuCommandsGetSystemDetails, this, &MainMenus::mnuCommandsGetSystemDetails_Click);
    OnChoose(mnuCommandsConstantTransmit, this, &MainMenus::mnuCommandsConstantTransmit_Click);
    OnChoose(mnuCommandsSendCommand, this, &MainMenus::mnuCommandsSendCommand_Click);
}

void MainMenus::BuildToolsMenu(QMenuBar* menuBar)
{
    mnuTools = AddMenu(menuBar, "&Tools", "mnuTools");
    mnuToolsSetPassword = AddItem(mnuTools, "&Security Features", "mnuToolsSetPassword");
    mnuToolsOptions = AddItem(mnuTools, "&Options", "mnuToolsOptions");
    mnuToolsDash2 = AddSeparator(mnuTools, "mnuToolsDash2");
    mnuToolsParameterList = AddItem(mnuTools, "&Parameter List", "mnuToolsParameterList");

    OnChoose(mnuToolsSetPassword, this, &MainMenus::mnuToolsSetPassword_Click);
    OnChoose(mnuToolsOptions, this, &MainMenus::mnuToolsOptions_Click);
    OnChoose(mnuToolsParameterList, this, &MainMenus::mnuToolsParameterList_Click);
}

void MainMenus::BuildHelpMenu(QMenuBar* menuBar)
{
    mnuHelp = AddMenu(menuBar, "&Help", "mnuHelp");
    mnuHelpContents = AddItem(mnuHelp, "&Contents", "mnuHelpContents", QKeySequence(Qt::Key_F1));
    mnuHelpDash1 = AddSeparator(mnuHelp, "mnuHelpDash1");
    mnuHelpAbout = AddItem(mnuHelp, "&About ", "mnuHelpAbout");

    OnChoose(mnuHelpContents, this, &MainMenus::mnuHelpContents_Click);
    OnChoose(mnuHelpAbout, this, &MainMenus::mnuHelpAbout_Click);
}

void MainMenus::ShowEngineeringItems(bool visible)
{
    for (QAction* item : {mnuToolsDash2, mnuCommandsConstantTransmit, mnuToolsParameterList, mnuCommandsSendCommand,
                          mnuCommandsDash1})
        item->setVisible(visible);
}

void MainMenus::EnableLoginMenus(bool enabled)
{
    for (QAction* item : {mnuToolsSetPassword, mnuToolsParameterList, mnuCommandsSendCommand,
                          mnuCommandsConstantTransmit, mnuToolsOptions})
        item->setEnabled(enabled);
}

void MainMenus::SetConstantTransmitChecked(bool checked) { mnuCommandsConstantTransmit->setChecked(checked); }

QAction* MainMenus::ViewMenuItem(qint32 panel) const
{
    if (panel < 0 || static_cast<std::size_t>(panel) >= m_viewItems.size())
        return nullptr;
    return m_viewItems[static_cast<std::size_t>(panel)];
}

std::array<QMenu*, 6> MainMenus::TopLevelMenus() const
{
    return {mnuFile, mnuEdit, mnuView, mnuCommands, mnuTools, mnuHelp};
}

void MainMenus::mnuFile_Click()
{
    const bool connected = IsConnected();
    mnuFileWriteConfigurationToFile->setEnabled(connected);
    mnuFilePrintDetailedReport->setEnabled(connected);
}

void MainMenus::mnuFileWriteConfigurationToFile_Click()
{
    OpenWindow(mnuFileWriteConfigurationToFile, m_host.showWriteConfigurationFile);
}

void MainMenus::mnuFileExit_Click() { m_window->close(); }

void MainMenus::mnuViewGeneralInformation_Click() { ViewPanel(kGeneralInformationPanel); }
void MainMenus::mnuViewEthernetConfiguration_Click() { ViewPanel(kEthernetPanel); }
void MainMenus::mnuViewSerialConfiguration_Click() { ViewPanel(kSerialPanel); }
void MainMenus::mnuViewWirelessConfiguration_Click() { ViewPanel(kWirelessPanel); }
void MainMenus::mnuViewDiagnosticsUtility_Click() { ViewPanel(kDiagnosticUtilityPanel); }
void MainMenus::mnuViewFlashUtility_Click() { ViewPanel(kFirmwareUtilityPanel); }
void MainMenus::mnuViewWizardManager_Click() { ViewPanel(kWizardPanel); }

void MainMenus::ViewPanel(qint32 panel)
{
    Run(m_host.repaint);
    ShowPanel(panel, false);
}

void MainMenus::mnuCommandsResetVL_Click()
{
    RunCommand(mnuCommandsResetVL, [this] { ResetVL(); });
}

void MainMenus::ResetVL()
{
    // While the window is disabled, the connection handler shows no disconnection message for
    // the restart.
    const QPointer<QWidget> window(m_window);
    window->setEnabled(false);
    if (clsEthernetController* gobjVL = m_host.controller ? m_host.controller() : nullptr) {
        // The controller may go with the window while the reset waits; `this` goes with it.
        const QPointer<clsEthernetController> writer(gobjVL);
        const FlashResults result = gobjVL->Write_ResetVL(false);
        // A reset that reached the unit is what a scan owed it; one that did not is still owed.
        if (writer)
            Run(m_host.settleOwedReset);
        ShowFlashResultMessage(result, FlashErrorTail::None, writer.data());
    }
    if (!window)
        return;
    window->setEnabled(true);
    window->activateWindow();
    window->setFocus();
}

void MainMenus::mnuCommandsGetSystemDetails_Click()
{
    OpenWindow(mnuCommandsGetSystemDetails, m_host.showDetailedSystemInformation);
}

void MainMenus::GI_txtFirmwareVersion_DblClick() { mnuCommandsGetSystemDetails_Click(); }

void MainMenus::mnuCommandsConstantTransmit_Click()
{
    RunCommand(mnuCommandsConstantTransmit, [this] {
        if (clsEthernetController* gobjVL = m_host.controller ? m_host.controller() : nullptr)
            app::mnuCommandsConstantTransmit_Click(*gobjVL, *mnuCommandsConstantTransmit);
    });
}

void MainMenus::mnuCommandsSendCommand_Click()
{
    OpenWindow(mnuCommandsSendCommand, [this] {
        const QPointer<MainMenus> self(this);
        ShowGuarded(m_host.showSendCommand);
        if (!self)
            return;
        // A raw test sub-command may have switched constant transmit on or off.
        if (clsEthernetController* gobjVL = m_host.controller ? m_host.controller() : nullptr)
            ShowConstantTransmitMark(*gobjVL, *mnuCommandsConstantTransmit);
    });
}

void MainMenus::mnuToolsSetPassword_Click()
{
    OpenWindow(mnuToolsSetPassword, [this] { ShowGuarded(m_host.showSetPassword); });
}

void MainMenus::mnuToolsOptions_Click()
{
    OpenWindow(mnuToolsOptions, [this] {
        // An invalid panel has told the operator already.
        const qint32 current = m_host.currentPanel ? m_host.currentPanel() : 0;
        if (ShowPanel(current, false))
            ShowGuarded(m_host.showOptions);
    });
}

void MainMenus::mnuToolsParameterList_Click()
{
    Run(m_host.disableTrmDiagnostic);
    Run(m_host.disableTrmStatus);
    Run(m_host.showParameterList);
    // The current panel shows the records again, as they are now.
    ShowPanel(m_host.currentPanel ? m_host.currentPanel() : 0, true);
}

void MainMenus::mnuHelpContents_Click()
{
    OpenWindow(mnuHelpContents, [this] {
        if (m_helpFile.isEmpty()) {
            MsgBox(QString::fromLatin1(kNoHelpText), vbOKOnly | vbInformation, m_window->windowTitle());
            return;
        }
        // A help file that does not open is not reported.
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile));
    });
}

void MainMenus::mnuHelpAbout_Click()
{
    OpenWindow(mnuHelpAbout, [this] { ShowGuarded(m_host.showAbout); });
}

void MainMenus::ShowGuarded(const std::function<void()>& show)
{
    // A loss while the dialog is open is handled when it has closed, whatever the connection's
    // state was when it opened.
    Call(m_host.deferLossHandling, true);
    const QPointer<MainMenus> self(this);
    Run(show);
    if (!self)
        return;
    Call(m_host.deferLossHandling, false);
}

void MainMenus::OpenWindow(QAction* item, const std::function<void()>& open)
{
    if (!ConnectionBeingMade()) {
        Run(open);
        return;
    }
    Hold(item, open, false);
}

void MainMenus::Hold(QAction* item, const std::function<void()>& open, bool note)
{
    for (const HeldWindow& held : m_held)
        if (held.item == item)
            return;
    m_held.push_back({item, open, note});
    // Connected now, after the connection flow's handler: held windows open once it has returned.
    if (clsEthernetController* gobjVL = m_host.controller ? m_host.controller() : nullptr)
        connect(gobjVL, &clsEthernetController::ConnectionChanged, this, &MainMenus::ConnectionChanged,
                static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
}

void MainMenus::RunCommand(QAction* item, const std::function<void()>& command)
{
    if (!ConnectionBeingMade()) {
        Run(command);
        return;
    }
    const QString caption = Caption(item);
    Hold(item, [caption] { MsgBox(QString::fromLatin1(kNotCarriedOutText).arg(caption), vbOKOnly + vbExclamation); },
         true);
}

bool MainMenus::ConnectionBeingMade() const { return m_host.connectionBeingMade && m_host.connectionBeingMade(); }

void MainMenus::ConnectionChanged()
{
    if (m_held.empty())
        return;
    // Posted: what is on the stack around this call (the other handlers of the change, the
    // download's tick) returns first.
    QTimer::singleShot(0, this, &MainMenus::ShowHeldWindows);
}

void MainMenus::ShowHeldWindows()
{
    // A held window is open: the loop below goes on when it has closed.
    if (m_showingHeld)
        return;
    const QPointer<MainMenus> self(this);
    m_showingHeld = true;
    std::deque<HeldWindow> waiting;
    while (!m_held.empty() && !ConnectionBeingMade()) {
        const HeldWindow next = m_held.front();
        m_held.pop_front();
        // The window has closed (the program ends): nothing opens over it.
        if (!m_window->isVisible()) {
            m_held.clear();
            waiting.clear();
            break;
        }
        // A note tells what was not done, whatever the new connection offers.
        if (next.note || Offered(next.item)) {
            Run(next.open);
        } else if (MenuLocked(next.item)) {
            // The views are locked (a profile is being added or edited, a wizard runs): it opens
            // once they unlock.
            waiting.push_back(next);
        } else if (next.item) {
            // The new connection does not offer it (its login): the operator is told, not left
            // waiting for a window that never comes.
            MsgBox(QString::fromLatin1(kNotOpenedText).arg(Caption(next.item)), vbOKOnly + vbExclamation);
        }
        if (!self)
            return;
    }
    for (HeldWindow& held : waiting)
        m_held.push_back(std::move(held));
    m_showingHeld = false;
}

bool MainMenus::MenuLocked(const QAction* item)
{
    const auto* menu = item ? qobject_cast<const QMenu*>(item->parent()) : nullptr;
    return item && item->isEnabled() && item->isVisible() && menu && !menu->menuAction()->isEnabled();
}

QString MainMenus::Caption(const QAction* item) { return item->text().remove(QLatin1Char('&')).trimmed(); }

bool MainMenus::Offered(const QAction* item)
{
    if (!item || !item->isEnabled() || !item->isVisible())
        return false;
    // Its menu is disabled while the views are locked.
    const auto* menu = qobject_cast<const QMenu*>(item->parent());
    return !menu || menu->menuAction()->isEnabled();
}

bool MainMenus::IsConnected() const
{
    return m_host.connectionState && m_host.connectionState() == vlConnected;
}

bool MainMenus::ShowPanel(qint32 panel, bool skipCheck) const
{
    return m_host.ShowPanel && m_host.ShowPanel(panel, skipCheck);
}

void MainMenus::Run(const std::function<void()>& handler)
{
    if (handler)
        handler();
}

}  // namespace vl::app
