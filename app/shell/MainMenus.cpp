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

#include <algorithm>

namespace vl::app {

namespace {

const char* const kHelpFileName = "Kestrin VL Manual.chm";
const char* const kNoHelpText = "Unable to display Help Contents. There is no Help associated with this project.";
// A command held for a connection that did not complete, or ended before its turn.
const char* const kNotCarriedOutText =
    "%1 was not carried out: it was chosen while the connection to the VL was being made.\r\n"
    "That connection ended before it could be carried out. Nothing was sent to the VL.";
// A command held for a connection that completed without offering it.
const char* const kNotOfferedText =
    "%1 was not carried out: it was chosen while the connection to the VL was being made.\r\n"
    "The connection made does not offer it now. Nothing was sent to the VL.";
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
    // The operator asks for the mode the mark did not show; carried out later, a unit that is in
    // that mode by then (the connection found it still on) is left as it is.
    const bool switchOn = !mnuCommandsConstantTransmit->isChecked();
    RunCommand(mnuCommandsConstantTransmit, [this, switchOn] {
        if (mnuCommandsConstantTransmit->isChecked() == switchOn)
            return;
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
    if (StillHeld(item, false))
        return;
    if (!ConnectionBeingMade()) {
        Run(open);
        return;
    }
    Hold(item, open, false);
}

void MainMenus::RunCommand(QAction* item, const std::function<void()>& command)
{
    if (StillHeld(item, true))
        return;
    if (!ConnectionBeingMade()) {
        Run(command);
        return;
    }
    Hold(item, command, true);
}

bool MainMenus::StillHeld(const QAction* item, bool command) const
{
    return std::any_of(m_held.begin(), m_held.end(), [this, item, command](const HeldWindow& held) {
        if (held.item != item || held.command != command)
            return false;
        switch (held.outcome) {
        case HeldWindow::Outcome::Waiting:
            // A window waits for its turn; a command still waits for the connection being made,
            // or, that connection gone without settling it, is about to be told not carried out.
            return !command || ConnectionBeingMade();
        case HeldWindow::Outcome::Completed:
            return true;  // its turn in the connection it waited for comes
        case HeldWindow::Outcome::Ended:
            return false;  // told not carried out: chosen now, it is a new choice
        }
        return false;
    });
}

void MainMenus::Hold(QAction* item, const std::function<void()>& open, bool command)
{
    HeldWindow held;
    held.item = item;
    held.open = open;
    held.command = command;
    m_held.push_back(std::move(held));
    // Connected now, after the connection flow's handler: held windows open once it has returned.
    if (clsEthernetController* gobjVL = m_host.controller ? m_host.controller() : nullptr)
        connect(gobjVL, &clsEthernetController::ConnectionChanged, this, &MainMenus::ConnectionChanged,
                static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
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

void MainMenus::ConnectionSettled(bool completed)
{
    clsEthernetController* gobjVL = m_host.controller ? m_host.controller() : nullptr;
    // Every command still waiting was chosen while this connection was being made.
    for (HeldWindow& held : m_held) {
        if (!held.command || held.outcome != HeldWindow::Outcome::Waiting)
            continue;
        held.outcome = completed ? HeldWindow::Outcome::Completed : HeldWindow::Outcome::Ended;
        if (completed)
            held.connection.emplace(gobjVL);
    }
    if (m_held.empty())
        return;
    // The program ends: the operator is told now, before the window goes.
    if (ProgramState().programEnding) {
        ShowHeldWindows();
        return;
    }
    // Posted: the connection handler and the download's tick return first.
    QTimer::singleShot(0, this, &MainMenus::ShowHeldWindows);
}

void MainMenus::ShowHeldWindows()
{
    // A held window is open, or a held command runs: the loop below goes on when it has returned.
    if (m_showingHeld)
        return;
    const QPointer<MainMenus> self(this);
    m_showingHeld = true;
    // Rounds until one deals with nothing: what a round passed over (behind a connection that was
    // still being made, or a locked menu) may have its turn once what followed it is done. What is
    // passed over stays in its place, so that a choice made meanwhile finds it held.
    for (bool dealt = true; dealt;) {
        dealt = false;
        // A connection is being made: what waits for it waits, and so does all chosen after it.
        bool waitForConnection = false;
        for (std::size_t i = 0; i < m_held.size();) {
            // The window has closed (the program ends): nothing opens over it.
            if (!m_window->isVisible()) {
                m_held.clear();
                break;
            }
            // Once the program's end has begun no connection is being made for anything held.
            const bool ending = ProgramState().programEnding;
            const HeldWindow& entry = m_held[i];
            // A command whose connection has been settled is dealt with at once, whatever is
            // being made now.
            const bool settled = entry.command && entry.outcome != HeldWindow::Outcome::Waiting;
            if (!settled && !ending && (waitForConnection || ConnectionBeingMade())) {
                waitForConnection = true;
                ++i;
                continue;
            }
            // The views are locked (a profile is being added or edited, a wizard runs): a window
            // opens once they unlock.
            if (!entry.command && !ending && MenuLocked(entry.item)) {
                ++i;
                continue;
            }
            // Taken out before its turn: what it runs may hold new items, which go to the end.
            const HeldWindow next = std::move(m_held[i]);
            m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
            dealt = true;
            DealWithHeld(next, ending);
            if (!self)
                return;
        }
    }
    m_showingHeld = false;
}

void MainMenus::DealWithHeld(const HeldWindow& held, bool programEnding)
{
    if (!held.item)
        return;
    const QString caption = Caption(held.item);
    if (!held.command) {
        if (programEnding) {
            // No window opens once the program's end has begun.
        } else if (Offered(held.item)) {
            Run(held.open);
        } else {
            // The new connection does not offer it (its login): the operator is told, not left
            // waiting for a window that never comes.
            MsgBox(QString::fromLatin1(kNotOpenedText).arg(caption), vbOKOnly + vbExclamation);
        }
        return;
    }
    // Carried out only in the connection it waited for, completed and still the current one; a
    // command the flow never settled had no connection that completed for it.
    const bool inItsConnection = !programEnding && held.outcome == HeldWindow::Outcome::Completed
                              && held.connection && held.connection->StillConnected() && !ConnectionBeingMade();
    if (!inItsConnection) {
        MsgBox(QString::fromLatin1(kNotCarriedOutText).arg(caption), vbOKOnly + vbExclamation);
        return;
    }
    // Its login greys it out, or a profile edit or a wizard locks the menus: not carried out.
    if (!Offered(held.item)) {
        MsgBox(QString::fromLatin1(kNotOfferedText).arg(caption), vbOKOnly + vbExclamation);
        return;
    }
    Run(held.open);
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
