/*
 * Main window: at load it builds the body, navigation, menus, panel switcher and status bar; at
 * the first activation it creates the controller, logs in, and then builds the connection flow,
 * the settings actions and the firmware, Ethernet, Serial and Wireless panels. Each component gets
 * a host struct of lambdas that call back into this window at call time; most of them check for
 * null, because the pieces appear at different stages. Every close goes through m_termination,
 * which calls back through TerminationHost into OperatorMayClose, UnloadForEnd and close.
 * Form_QueryUnload refuses while a status poll or link test is busy and retries through trmExit.
 */
#include "shell/frmMain.h"

#include "program/OwnClock.h"

#include "devicelist/frmSelectVL.h"
#include "editor/EthernetPanel.h"
#include "editor/ProfileStore.h"
#include "editor/SaveSettings.h"
#include "editor/SerialPanel.h"
#include "editor/WirelessPanel.h"
#include "program/AppState.h"
#include "program/CommandLine.h"
#include "program/RegistrySettings.h"
#include "program/WindowEnabled.h"
#include "program/WindowPlacement.h"
#include "program/modGeneral.h"
#include "shell/DeviceWrites.h"
#include "shell/EditMenu.h"
#include "shell/GeneralInformationPanel.h"
#include "shell/MainMenus.h"
#include "shell/MainWindowBody.h"
#include "shell/NavigationStrip.h"
#include "shell/PanelSwitcher.h"
#include "shell/frmOptions.h"
#include "shell/frmSplash.h"
#include "utilities/DiagnosticPanel.h"
#include "utilities/FirmwarePanel.h"
#include "widgets/ChannelEntry.h"
#include "widgets/MainWindowBackground.h"
#include "wizards/EthernetPages.h"
#include "wizards/NetworkPages.h"
#include "wizards/SerialLinePages.h"
#include "wizards/SerialPages.h"
#include "wizards/WirelessPages.h"
#include "wizards/WizardPanel.h"

#include <vl_link/clsBoot_Block.h>

#include "common/MasterLoginPassPhrase.h"
#include "platform/DataFolder.h"
#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTcpServer>

namespace vl::app {

namespace {

const char* const kScanningText = "Scanning for Ethernet Controller...";
const char* const kSelfTestFailedText =
    "The TCP/IP protocol stack has errors that will make it impossible to run the \r\n"
    "Vantelo on this computer. Please install/fix TCP/IP before continuing.";
const char* const kProfileStoreFile = "DProfiles.vpf";

QRect ScreenOf(const QWidget& window)
{
    // Uses the window's own screen, then the primary screen, and a 1024 by 768 rectangle when no
    // screen is known at all.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    // The exit retry timer starts disabled; Form_QueryUnload enables it when a close must wait for
    // a busy poll, and its tick closes again.
    m_trmExit.set_Enabled(false);
    m_trmExit.set_Interval(kExitRetryMs);
    connect(&m_trmExit, &VBTimer::Timer, this, &frmMain::trmExit_Timer);
    Form_Load();
}

frmMain::~frmMain()
{
    // The termination check is stopped first so that no check runs while the members are torn
    // down; the settings actions and the flow go next, and the controller goes last.
    m_termination.trmTerminate().set_Enabled(false);
    // Everything that refers to the controller goes before it.
    m_settings.reset();
    m_flow.reset();
    delete m_menus;
    m_menus = nullptr;
    delete m_body;
    m_body = nullptr;
    // The panel pointers are cleared without a delete of their own, after the body has gone.
    m_panel = nullptr;
    m_diagnostic = nullptr;
    m_firmware = nullptr;
    m_ethernet = nullptr;
    m_serial = nullptr;
    m_wireless = nullptr;
    m_wizard = nullptr;
    m_panels.reset();
    m_gobjVL.reset();
}

void frmMain::Form_Load()
{
    setWindowTitle(QStringLiteral("Vexlo Vantelo"));
    LoadRegistrySettings();
    // The window is placed from the saved position within the screen's available area and then
    // fixed at that size, so the operator cannot resize it.
    PlaceMainWindowOnLoad(*this, ReadMainWindowPosition(), ScreenOf(*this));
    setFixedSize(size());
    // The program's data folder stands in for the program's own folder, which a user cannot
    // write to here.
    m_profileStorePath = DataFilePath(QString::fromLatin1(kProfileStoreFile));
    BuildBody();
    BuildMenus();
    // The switcher takes the body's frames and the menus' View items and top-level menus, so it
    // has to come after BuildBody and BuildMenus.
    BuildPanelSwitcher();
    BuildStatusBar();
    ApplyMainWindowBackground(*this);
}

void frmMain::BuildBody()
{
    NavigationHost nav;
    nav.connected = [this] { return Connected(); };
    // The flow and the settings actions exist only after the first activation; until then these
    // report not connecting and not saving, and AskToSaveChanges reports true.
    nav.mblnConnecting = [this] { return m_flow && m_flow->mblnConnecting; };
    nav.mblnSavingSettings = [this] { return m_settings && m_settings->mblnSavingSettings; };
    nav.mlngCurrentPanel = [this] { return mlngCurrentPanel(); };
    nav.mablnViewLocked = [this](int index) { return m_panels && m_panels->mablnViewLocked(index); };
    nav.ShowPanel = [this](qint32 panel, bool skipCheck) { return ShowPanel(panel, skipCheck); };
    nav.RefreshSettings = [this] {
        if (m_settings)
            m_settings->RefreshSettings();
    };
    nav.SaveSettings = [this] {
        if (m_settings)
            m_settings->SaveSettings();
    };
    nav.AskToSaveChanges = [this] { return !m_settings || m_settings->AskToSaveChanges(); };
    nav.DisconnectAndRescan = [this] {
        if (m_flow)
            m_flow->DisconnectAndRescan();
    };
    nav.setBusyCursor = [this](bool busy) { SetBusyCursor(busy); };
    m_body = new MainWindowBody(nav, this);
    // Mouse tracking delivers moves with no button pressed; the filter passes them to
    // Form_MouseMove, which refreshes the busy cursor.
    m_body->setMouseTracking(true);
    m_body->installEventFilter(this);
    setCentralWidget(m_body);

    GeneralInformationHost gi;
    // General Information reaches the controller only while it is connected; in any other state it
    // gets null.
    gi.controller = [this]() -> clsEthernetController* { return Connected() ? m_gobjVL.get() : nullptr; };
    // Before the flow exists, polling counts as suspended.
    gi.suspendPolling = [this] { return !m_flow || m_flow->blnSuspendPolling; };
    gi.currentPanel = [this] { return mlngCurrentPanel(); };
    gi.selectedVLIP = [] { return ProgramConnectionGlobals().gudtSelectedVL.IP; };
    gi.firmwareVersionDoubleClicked = [this] {
        if (m_menus)
            m_menus->GI_txtFirmwareVersion_DblClick();
    };
    gi.focusButton = m_body->FocusButton();
    m_panel = new GeneralInformationPanel(gi);
    m_body->SetPanelWidget(0, m_panel);
    // The diagnostic panel is built before the controller exists; its lambdas read m_gobjVL only
    // when they are called.
    CreateDiagnosticPanel();
    // The two-digit channel entry belongs to the main window; the Wireless panel's channel list
    // and the wizard's channel page share it.
    m_channelEntry = new ChannelEntry(this);
    // The wizard comes after the channel entry because its host copies m_channelEntry.
    CreateWizardPanel();
}

void frmMain::CreateDiagnosticPanel()
{
    DiagnosticPanelHost host;
    host.controller = [this] { return m_gobjVL.get(); };
    host.currentPanel = [this] { return mlngCurrentPanel(); };
    // The network type reads 0 while there is no General Information panel.
    host.statusNetworkType = [this] { return m_panel ? m_panel->mlngStatusNetworkType() : 0; };
    host.suspendPolling = [this] { return !m_flow || m_flow->blnSuspendPolling; };
    host.setResetOnLeave = [this] {
        if (m_flow)
            m_flow->mblnResetOnLeave = true;
    };
    host.deferLossHandling = [this](bool deferred) { DeferLossHandling(deferred); };
    host.repaint = [this] { repaint(); };
    host.focusButton = m_body->FocusButton();
    m_diagnostic = new DiagnosticPanel(host);
    m_body->SetPanelWidget(4, m_diagnostic);
}

void frmMain::DeferLossHandling(bool deferred)
{
    // Before the flow exists this does nothing; otherwise true defers and false resumes the flow's
    // handling of a lost connection.
    if (!m_flow)
        return;
    if (deferred)
        m_flow->DeferLossHandling();
    else
        m_flow->ResumeLossHandling();
}

void frmMain::BuildMenus()
{
    MainMenusHost host;
    host.controller = [this] { return m_gobjVL.get(); };
    // Without a controller the state counts as vlNotConnected.
    host.connectionState = [this] { return m_gobjVL ? m_gobjVL->ConnectionState() : vlNotConnected; };
    host.connectionBeingMade = [this] {
        const ConnectionState state = m_gobjVL ? m_gobjVL->ConnectionState() : vlNotConnected;
        // The connection counts as being made in the controller's connecting and initializing
        // states, and also whenever the flow reports one of its own, so the menus hold their
        // commands across the whole set-up.
        return state == vlConnecting || state == vlInitializing || (m_flow && m_flow->ConnectionBeingMade());
    };
    host.deferLossHandling = [this](bool deferred) { DeferLossHandling(deferred); };
    host.ShowPanel = [this](qint32 panel, bool skipCheck) { return ShowPanel(panel, skipCheck); };
    host.currentPanel = [this] { return mlngCurrentPanel(); };
    host.repaint = [this] { repaint(); };
    host.disableTrmDiagnostic = [this] { m_diagnostic->StopSampler(); };
    host.disableTrmStatus = [this] {
        if (m_panel)
            m_panel->trmStatus().set_Enabled(false);
    };
    host.mnuFileScanForVLs_Click = [this] {
        if (m_flow)
            m_flow->mnuFileScanForVLs_Click();
    };
    host.mnuCommandsSaveSettings_Click = [this] {
        if (m_settings)
            m_settings->mnuCommandsSaveSettings_Click();
    };
    // One lambda serves both the menus and the standard windows, so both settle an owed reset
    // through the same flow call.
    const auto settleOwedReset = [this] {
        if (m_flow)
            m_flow->SettleOwedReset();
    };
    host.settleOwedReset = settleOwedReset;
    StandardMenuWindows windows;
    windows.owner = this;
    windows.controller = [this] { return m_gobjVL.get(); };
    windows.setSuspendPolling = [this](bool suspended) {
        if (m_flow)
            m_flow->blnSuspendPolling = suspended;
    };
    windows.settleOwedReset = settleOwedReset;
    UseStandardMenuWindows(host, windows);
    host.showOptions = [this] {
        // The options window runs modally on the stack and gets the controller, which is null
        // before the first activation.
        frmOptions options(m_gobjVL.get(), this);
        options.exec();
    };
    m_menus = new MainMenus(menuBar(), this, host);
}

void frmMain::BuildPanelSwitcher()
{
    PanelSwitcherHost host;
    // Panel 0 has no apply step: entering it shows the general information and leaving it clears
    // it.
    host.panels[0] = {[this] { m_panel->GI_ShowInformation(); }, [this] { m_panel->GI_ClearInformation(); }, {}};
    host.panels[1] = {[this] {
                          if (m_ethernet)
                              m_ethernet->VL_LoadSettings();
                      },
                      [this] {
                          if (m_ethernet)
                              m_ethernet->VL_LeavePanel();
                      },
                      [this](bool& ok) {
                          // ok is preset to true, so a panel that does not exist yet counts as
                          // valid and never blocks a switch.
                          ok = true;
                          if (m_ethernet)
                              m_ethernet->VL_ApplySettings(ok);
                      }};
    host.panels[2] = {[this] {
                          if (m_serial)
                              m_serial->SC_LoadSettings();
                      },
                      [this] {
                          if (m_serial)
                              m_serial->SC_LeavePanel();
                      },
                      [this](bool& ok) {
                          ok = true;
                          if (m_serial)
                              m_serial->SC_ApplySettings(ok);
                      }};
    host.panels[3] = {[this] {
                          if (m_wireless)
                              m_wireless->WC_LoadSettings();
                      },
                      [this] {
                          if (m_wireless)
                              m_wireless->WC_LeavePanel();
                      },
                      [this](bool& ok) {
                          ok = true;
                          if (m_wireless)
                              m_wireless->WC_ApplySettings(ok);
                      }};
    // Panels 0 and 4 are called without a null check; both are built in BuildBody, before the
    // switcher.
    host.panels[4] = {[this] { m_diagnostic->DU_EnterPanel(); }, [this] { m_diagnostic->DU_LeavePanel(); }, {}};
    host.panels[5] = {[this] {
                          if (m_firmware)
                              m_firmware->FU_EnterPanel();
                      },
                      [this] {
                          if (m_firmware)
                              m_firmware->FU_LeavePanel();
                      },
                      {}};
    host.panels[6] = {[this] {
                          if (m_wizard)
                              m_wizard->WZ_EnterPanel();
                      },
                      [this] {
                          if (m_wizard)
                              m_wizard->WZ_LeavePanel();
                      },
                      {}};
    host.frmConfigure = m_body->Frames();
    // The View items are taken by panel number, so the switcher's index i always names panel i's
    // item.
    for (qint32 panel = 0; panel < kPanelCount; ++panel)
        host.viewItems[static_cast<std::size_t>(panel)] = m_menus->ViewMenuItem(panel);
    const std::array<QMenu*, 6> menus = m_menus->TopLevelMenus();
    // A missing top-level menu leaves its slot null, and the switcher skips null pointers.
    for (std::size_t i = 0; i < menus.size(); ++i)
        host.topMenus[i] = menus[i] ? menus[i]->menuAction() : nullptr;
    host.setStatusTitle = [this](const QString& title) { SetStatusText(0, title); };
    // The serial reads 0 while there is no controller.
    host.connectionSerial = [this] { return m_gobjVL ? m_gobjVL->ConnectionSerial() : 0U; };
    host.navigation = m_body->Navigation();
    m_panels = std::make_unique<PanelSwitcher>(host);
}

void frmMain::BuildStatusBar()
{
    // Panel 0 names the view and gets the spare width; 1 and 2 are sized to their longest text.
    const char* const longest[3] = {kScanningText, "Not Connected", "Not Initialized"};
    for (std::size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        // Each label is kept at least 12 pixels wider than its longest text; only label 0 gets
        // stretch 1, so it takes the spare width.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(longest[i])) + 12);
        statusBar()->addWidget(label, i == 0 ? 1 : 0);
        m_statusPanels[i] = label;
    }
    // No size grip, since the window was fixed in size at load.
    statusBar()->setSizeGripEnabled(false);
}

EditMenu* frmMain::Edit() const { return m_menus ? m_menus->Edit() : nullptr; }

NavigationStrip* frmMain::Navigation() const { return m_body ? m_body->Navigation() : nullptr; }

// Before the switcher exists every switch fails, and the current panel reads as 0.
bool frmMain::ShowPanel(qint32 Panel, bool SkipCheck) { return m_panels && m_panels->ShowPanel(Panel, SkipCheck); }

qint32 frmMain::mlngCurrentPanel() const { return m_panels ? m_panels->mlngCurrentPanel() : 0; }

// Only vlConnected counts; the connecting and initializing states do not.
bool frmMain::Connected() const { return m_gobjVL && m_gobjVL->ConnectionState() == vlConnected; }

void frmMain::SetStatusText(int panel, const QString& text)
{
    // Indices outside m_statusPanels are ignored rather than indexed.
    if (panel < 0 || static_cast<std::size_t>(panel) >= m_statusPanels.size())
        return;
    m_statusPanels[static_cast<std::size_t>(panel)]->setText(text);
    // Scripts that drive the program (the screenshot) follow the initialisation panel here.
    const QString statusFile = qEnvironmentVariable("VANTELO_STATUS_FILE");
    // Only panel 2 is mirrored; the file is truncated on each write, so it holds just the latest
    // text in Latin-1 and a newline.
    if (panel == 2 && !statusFile.isEmpty()) {
        QFile file(statusFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toLatin1() + '\n');
    }
}

QString frmMain::StatusText(int panel) const
{
    if (panel < 0 || static_cast<std::size_t>(panel) >= m_statusPanels.size())
        return {};
    return m_statusPanels[static_cast<std::size_t>(panel)]->text();
}

bool frmMain::event(QEvent* event)
{
    // The base handler runs first, so the window has finished showing or activating before the
    // start-up runs.
    const bool handled = QMainWindow::event(event);
    // Without a window manager a shown window may never be activated; the start-up then runs
    // once the window is shown.
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    else if (event->type() == QEvent::Show && !m_firstActivationDone)
        QMetaObject::invokeMethod(this, [this] { Form_Activate(); }, Qt::QueuedConnection);
    return handled;
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Runs on every state change except a change to minimized, and so also on a restore, where
    // Form_Resize reports a loss that came while the window was minimized.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        Form_Resize();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::MouseMove)
        Form_MouseMove();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::Form_Activate()
{
    // Waits inside the start-up let events through; a nested activation must not start it again.
    if (m_activating || m_unloading)
        return;
    // The second-instance check runs on every activation, before the first-activation test, and a
    // refused instance closes at once.
    if (RefuseSecondInstance()) {
        close();
        return;
    }
    if (m_firstActivationDone)
        return;
    m_activating = true;
    const ProgramBuild build;
    // The title gets the major, minor and revision numbers run together, followed by "A": 3, 1 and
    // 2 give "v3.12A".
    setWindowTitle(QStringLiteral("Vexlo Vantelo  (v%1.%2%3A)").arg(build.major).arg(build.minor).arg(build.revision));
    // The self-test comes first: on failure the window closes before any controller exists, and
    // m_firstActivationDone stays false.
    if (!BindSelfTestPort()) {
        m_activating = false;
        return;
    }
    if (NavigationStrip* navigation = Navigation())
        navigation->SetStartingPictures();
    ApplyMainWindowBackground(*this);
    LoadProfileStore();
    // After login the flow is built first, because the settings, firmware, Ethernet and Wireless
    // hosts take addresses of its flags; firmware comes before Ethernet so that Ethernet can hand
    // the firmware panel its IP configuration window.
    if (!CreateControllerAndLogIn()) {
        m_activating = false;
        return;
    }
    CreateConnectionFlow();
    CreateSettingsActions();
    CreateFirmwarePanel();
    CreateEthernetPanel();
    CreateSerialPanel();
    CreateWirelessPanel();
    SetStatusText(0, QString::fromLatin1(kScanningText));
    // Every panel exists by now; General Information is shown, and only then is the sequencer
    // armed.
    ShowPanel(0, false);
    m_flow->ArmSequencer();
    m_firstActivationDone = true;
    m_activating = false;
}

bool frmMain::BindSelfTestPort()
{
    m_tcpClient = new QTcpServer(this);
    if (m_tcpClient->listen(QHostAddress::LocalHost, kSelfTestPort))
        return true;
    // The listen fails when the local port cannot be bound; the critical message comes first and
    // then the window closes.
    MsgBox(QString::fromLatin1(kSelfTestFailedText), vbCritical | vbOKOnly);
    close();
    return false;
}

void frmMain::LoadProfileStore()
{
    QString text;
    // A successful load returns at once; otherwise a store that exists but cannot be read is set
    // aside under the current time.
    if (vl::app::LoadProfileStore(m_profileStorePath, text))
        return;
    // A store that cannot be read is put aside, not deleted: the operator's profiles may still be
    // recovered from it. A missing store is no error. The profiles read before a fault stay and
    // are written to a new store at the close.
    SetProfileStoreAside(m_profileStorePath, QDateTime::currentDateTime());
}

bool frmMain::CreateControllerAndLogIn()
{
    m_gobjVL = std::make_unique<clsEthernetController>();
    // On failure the window closes before the flow exists, and OperatorMayClose then lets the
    // close through without a question.
    if (m_gobjVL->LogIn(MasterLoginPassPhrase(), ProgramState().switches.gblnCommDiagnostics))
        return true;
    MsgBox(QStringLiteral("Failed Login"), vbCritical | vbOKOnly);
    close();
    return false;
}

void frmMain::CreateConnectionFlow()
{
    ConnectionHost host;
    host.setStatusText = [this](int panel, const QString& text) { SetStatusText(panel, text); };
    // The switch's result is dropped here.
    host.ShowPanel = [this](qint32 panel, bool skipCheck) { ShowPanel(panel, skipCheck); };
    host.UnlockAllViews = [this] { m_panels->UnlockAllViews(); };
    host.showSelectVL = [this](const QString& note) { ShowSelectVL(this, *m_gobjVL, note); };
    host.repaint = [this] { repaint(); };
    host.enableLoginMenus = [this](bool enabled) { m_menus->EnableLoginMenus(enabled); };
    host.setConstantTransmitChecked = [this](bool checked) { m_menus->SetConstantTransmitChecked(checked); };
    host.GI_ShowInformation = [this] { m_panel->GI_ShowInformation(); };
    // The reload goes through the switcher, which may hold it until no switch is running and the
    // views are unlocked.
    host.reloadCurrentPanel = [this] {
        if (m_panels)
            m_panels->ReloadCurrentPanel();
    };
    host.GC_ShowConnectionInfo = [this] { m_panel->GC_ShowConnectionInfo(); };
    host.GC_ShowHostInfo = [this] { m_panel->GC_ShowHostInfo(); };
    host.setTargetAddressText = [this](const QString& text) {
        // Entry 3 of the connection text boxes may be absent; the target address text is then
        // dropped.
        if (m_panel->GC_txtInformation[3])
            m_panel->GC_txtInformation[3]->setText(text);
    };
    host.clearSignalStatistics = [this] { m_panel->mobjSignalDiagnostic().ClearALL(); };
    host.clearPartnerName = [this] { m_diagnostic->DU_lblPartnerName->clear(); };
    host.DU_ClearStatistics = [this] { m_diagnostic->DU_ClearStatistics(); };
    host.setFirmwareImage = [this](const QString& text, const QString& path) {
        if (m_firmware)
            m_firmware->SetFirmwareImage(text, path);
    };
    host.tickRestoreFactoryDefaults = [this] { return m_firmware && m_firmware->TickRestoreFactoryDefaults(); };
    host.untickRestoreFactoryDefaults = [this] {
        if (m_firmware)
            m_firmware->ConnectionSetUp();
    };
    host.FU_cmdUpdateFlash_Click = [this] {
        if (m_firmware)
            m_firmware->FU_cmdUpdateFlash_Click();
    };
    host.WZ_ConfigureSecondVL = [this] {
        if (m_wizard)
            m_wizard->WZ_ConfigureSecondVL();
    };
    host.endWizardRun = [this] {
        if (m_wizard)
            m_wizard->EndRun();
    };
    // A write counts as running while any device write by the controller, the settings actions or
    // the firmware panel is under way.
    host.deviceWriteRunning = [this] { return DeviceWriting(); };
    host.AskToSaveChanges = [this] { return !m_settings || m_settings->AskToSaveChanges(); };
    host.isMinimized = [this] { return isMinimized(); };
    host.isEnabled = [this] { return WindowEnabled(*this); };
    // The attention signal of a loss while minimized; it ends when the window is restored.
    host.flashWindow = [this] { QApplication::alert(this); };
    host.setBusyCursor = [this](bool busy) { SetBusyCursor(busy); };
    host.wizardConnectionLost = [this] {
        if (m_wizard)
            m_wizard->ConnectionLost();
    };
    // What waits for the connection being made: the menus' held commands and windows.
    host.connectionSettled = [this](bool completed) {
        if (m_menus)
            m_menus->ConnectionSettled(completed);
    };
    host.panelsTakeInput = [this](bool take) {
        if (m_body)
            m_body->SetPanelsTakeInput(take);
    };
    // The flow is given the controller by reference, which is why the destructor resets m_flow
    // before m_gobjVL.
    m_flow = std::make_unique<ConnectionFlow>(*m_gobjVL, host);
}

void frmMain::CreateSettingsActions()
{
    SettingsHost host;
    host.controller = [this] { return m_gobjVL.get(); };
    host.ShowPanel = [this](qint32 panel, bool skipCheck) { return ShowPanel(panel, skipCheck); };
    host.currentPanel = [this] { return mlngCurrentPanel(); };
    host.setActivityText = [this](const QString& text) { SetStatusText(0, text); };
    host.setWindowEnabled = [this](bool enabled) { setEnabled(enabled); };
    host.setBusyCursor = [this](bool busy) { SetBusyCursor(busy); };
    host.setFocus = [this] {
        activateWindow();
        setFocus();
    };
    host.repaint = [this] { repaint(); };
    host.stop_trmStatus = [this] { m_panel->trmStatus().set_Enabled(false); };
    host.stop_trmDiagnostic = [this] { m_diagnostic->StopSampler(); };
    host.stop_trmScanning = [this] { m_diagnostic->trmScanning().set_Enabled(false); };
    host.mblnStatusPollBusy = [this] { return m_panel->mblnStatusPollBusy(); };
    host.mblnLinkTestBusy = [this] { return m_diagnostic->mblnLinkTestBusy(); };
    host.RestartVL = [this](bool noReconnect, bool noWait) { return m_flow->RestartVL(noReconnect, noWait); };
    host.settleOwedReset = [this] { m_flow->SettleOwedReset(); };
    // The settings actions hold raw pointers into the flow's flags and read and write them
    // directly, so the flow has to outlive them, as the destructor's order ensures.
    host.blnSuspendPolling = &m_flow->blnSuspendPolling;
    host.mblnExpectDisconnect = &m_flow->mblnExpectDisconnect;
    m_settings = std::make_unique<SettingsActions>(host);
}

void frmMain::CreateWizardPanel()
{
    WizardPanelHost host;
    host.Get_LogInMode = [this] { return m_gobjVL ? m_gobjVL->Get_LogInMode() : No_Login; };
    host.serialJacks = [this]() -> std::optional<SerialJacks> {
        // With no controller or no boot block the jacks are unknown and the result is nullopt.
        const std::shared_ptr<clsBoot_Block> boot = m_gobjVL ? m_gobjVL->Boot_Block() : nullptr;
        if (!boot)
            return std::nullopt;
        return SerialJacks{boot->lngPop_Serial_Jack_1(), boot->lngPop_Serial_Jack_2()};
    };
    host.LockAllViews = [this](qint32 panel) {
        if (m_panels)
            m_panels->LockAllViews(panel);
    };
    host.UnlockAllViews = [this] {
        if (m_panels)
            m_panels->UnlockAllViews();
    };
    host.focusButton = m_body->FocusButton();  // Command1
    host.controller = [this] { return m_gobjVL.get(); };
    host.channelEntry = m_channelEntry;
    // The settings actions come with the first activation, after the panel.
    host.SaveSettings = [this] { return m_settings && m_settings->SaveSettings(); };
    host.ShowPanel = [this](qint32 panel, bool skipCheck) { return ShowPanel(panel, skipCheck); };
    host.chooseAnotherUnit = [this](const QString& text, int style) {
        if (m_flow)
            m_flow->ChooseAnotherUnit(text, style);
    };
    // Gives a pointer to the flow's flag, or null before the flow exists; it is read when called,
    // because the wizard is built before the flow.
    host.blnIPSettingsChanged = [this] { return m_flow ? &m_flow->blnIPSettingsChanged : nullptr; };
    m_wizard = new WizardPanel(host);
    // The page sets are installed after the panel is constructed and before it joins the body.
    InstallNetworkPages(*m_wizard);
    InstallWirelessPages(*m_wizard);
    InstallEthernetPages(*m_wizard);
    InstallSerialPages(*m_wizard);
    InstallSerialLinePages(*m_wizard);
    m_body->SetPanelWidget(6, m_wizard);
}

void frmMain::CreateFirmwarePanel()
{
    FirmwarePanelHost host;
    host.controller = [this] { return m_gobjVL.get(); };
    host.setActivityText = [this](const QString& text) { SetStatusText(0, text); };
    host.setWindowEnabled = [this](bool enabled) { setEnabled(enabled); };
    host.setBusyCursor = [this](bool busy) { SetBusyCursor(busy); };
    host.repaint = [this] { repaint(); };
    host.RestartVL = [this](bool noReconnect, bool noWait) { return m_flow->RestartVL(noReconnect, noWait); };
    // After a firmware step the status bar goes back to the current panel's title.
    host.showPanelTitle = [this] { SetStatusText(0, PanelTitle(mlngCurrentPanel())); };
    host.blnSuspendPolling = &m_flow->blnSuspendPolling;
    host.mblnExpectDisconnect = &m_flow->mblnExpectDisconnect;
    host.mblnSkipVLInitialize = &m_flow->mblnSkipVLInitialize;
    host.settleOwedReset = [this] { m_flow->SettleOwedReset(); };
    host.mblnSuppressRestoreWarning = &m_flow->mblnSuppressRestoreWarning;
    host.blnIPSettingsChanged = &m_flow->blnIPSettingsChanged;
    m_firmware = new FirmwarePanel(host);
    m_body->SetPanelWidget(5, m_firmware);
}

void frmMain::CreateEthernetPanel()
{
    EthernetPanelHost host;
    host.controller = [this] { return m_gobjVL.get(); };
    host.blnIPSettingsChanged = &m_flow->blnIPSettingsChanged;
    m_ethernet = new EthernetPanel(host);
    m_body->SetPanelWidget(1, m_ethernet);
    // The firmware panel's DHCP offer opens the IP configuration window through this panel,
    // which keeps the address and mask it loaded.
    if (m_firmware)
        m_firmware->SetIPConfigurationWindow([this] {
            if (m_ethernet)
                m_ethernet->ShowIPConfiguration();
        });
}

void frmMain::CreateSerialPanel()
{
    SerialPanelHost host;
    host.controller = [this] { return m_gobjVL.get(); };
    host.glngFirmwareBuildLevel = [] { return ProgramConnectionGlobals().glngFirmwareBuildLevel; };
    host.selectedVLIP = [] { return ProgramConnectionGlobals().gudtSelectedVL.IP; };
    m_serial = new SerialPanel(host);
    m_body->SetPanelWidget(2, m_serial);
}

void frmMain::CreateWirelessPanel()
{
    WirelessPanelHost host;
    host.controller = [this] { return m_gobjVL.get(); };
    host.mablnViewLocked = [this](int index) { return m_panels && m_panels->mablnViewLocked(index); };
    // These calls have no null check; this panel is created at the first activation, long after
    // the switcher.
    host.LockAllViews = [this](qint32 panel) { m_panels->LockAllViews(panel); };
    host.UnlockAllViews = [this] { m_panels->UnlockAllViews(); };
    host.deferLossHandling = [this](bool deferred) { DeferLossHandling(deferred); };
    host.mblnResetOnLeave = &m_flow->mblnResetOnLeave;
    host.channelEntry = m_channelEntry;
    m_wireless = new WirelessPanel(host);
    m_body->SetPanelWidget(3, m_wireless);
}

void frmMain::SetBusyCursor(bool busy)
{
    // The cursor is set on the main window only; unsetCursor hands it back to the default.
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmMain::Form_MouseMove()
{
    // Recomputed on each mouse move over the body: busy while connecting, while saving settings,
    // or while a firmware update runs.
    SetBusyCursor((m_flow && m_flow->mblnConnecting) || (m_settings && m_settings->mblnSavingSettings)
                  || (m_firmware && m_firmware->UpdateRunning()));
}

void frmMain::Form_Resize()
{
    if (!m_flow || !m_flow->mblnDisconnectedWhileMinimized) {
        // The ordinary case only keeps the window on the screen after a state change.
        KeepMainWindowOnScreen(*this, ScreenOf(*this));
        return;
    }
    // Restored after the connection dropped while the window was minimized.
    m_flow->mblnDisconnectedWhileMinimized = false;
    // The message appears only while the window is enabled, the option is 1 and the disconnect was
    // not expected.
    if (WindowEnabled(*this) && ProgramState().options.glngShowDisconnectMessage == 1 && !m_flow->mblnExpectDisconnect)
        MsgBox(QString::fromLatin1(kDisconnectedText), vbOKOnly + vbCritical);
    ShowPanel(mlngCurrentPanel(), false);
    repaint();
    SetStatusText(0, QString::fromLatin1(kScanningText));
    if (m_wizard)
        m_wizard->ConnectionLost();
    // Restarts with noReconnect and noWait both set; the status panels are then reset to the
    // disconnected texts.
    m_flow->RestartVL(true, true);
    m_panel->GC_ShowHostInfo();
    SetStatusText(1, QStringLiteral("Not Connected"));
    SetStatusText(2, QStringLiteral("Not Initialized"));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Every close of this window is a request to end the program: the one path decides, and the
    // window goes only once it has unloaded.
    event->setAccepted(m_termination.CloseRequested());
}

bool frmMain::OperatorMayClose()
{
    // Before login there is nothing to ask, so the close goes ahead.
    if (!m_gobjVL || !m_flow)
        return true;
    // Refused before the save question, which would apply the wireless panel and so end the add
    // or edit under way.
    if (gblnProfileEditOpen) {
        RefusalBeep();
        return false;
    }
    // Without settings actions there is nothing to save, and the close is allowed.
    return !m_settings || m_settings->AskToSaveChanges();
}

bool frmMain::Form_QueryUnload()
{
    // Without a controller or flow there is nothing to stop or save, and the unload goes ahead at
    // once.
    if (!m_gobjVL || !m_flow) {
        m_unloading = true;
        return true;
    }
    // Polling is suspended and the unloading flags are set before the timers stop, so nothing
    // restarts polling under the close.
    m_flow->blnSuspendPolling = true;
    m_unloading = true;
    m_flow->mblnUnloading = true;
    StopTimersForClose();

    // m_diagnostic is not checked for null; it is built in BuildBody.
    const bool busy = (m_panel && m_panel->mblnStatusPollBusy()) || m_diagnostic->mblnLinkTestBusy();
    if (busy) {
        // The poll runs below this close: its request has its reply first, in its turn, and the
        // close's next try goes ahead once the poll has returned.
        if (m_panel && m_panel->mblnStatusPollBusy())
            WaitForAFreeWire(m_gobjVL.get(), kCloseFreeWireWaitMs);
        // Each refused close is counted; once the count reaches kMaxRefusedCloses, the close goes
        // ahead even while the link test is busy.
        ++m_refusedCloses;
        // After kExitRetryMs the timer calls close, which comes back through closeEvent and the
        // termination path into this query.
        m_trmExit.set_Enabled(true);
        if (m_refusedCloses < kMaxRefusedCloses)
            return false;
    }
    LetGoOfUnitForEnd();
    // The profile store is written only on the path that lets the window unload.
    SaveProfileStore(m_profileStorePath);
    return true;
}

void frmMain::LetGoOfUnitForEnd()
{
    // There is nothing to let go of unless the unit is connected.
    if (m_gobjVL->ConnectionState() != vlConnected)
        return;
    // Whichever way the program ends, the unit is let go of as Scan for VL's lets go of it: the
    // reset a scan asked for (not with the no-reset switch), a test mode turned off first. Once
    // the close goes ahead; the tenth refused close goes ahead while a link test still waits (a
    // status poll has its reply by then: the refused close waited for its wire), and what is sent
    // here then goes out after its reply (or its time-out), never refused for the busy wire (the
    // wire is taken in turns, link/controller/Packets.h).
    // The flow acts on no connection from now on (mblnUnloading): the link's end is no loss.
    m_flow->LeaveConnectedUnit(!ProgramState().switches.gblnNoReset);
    // Pending events are handled once and the window repainted, so it shows the state after the
    // unit has been let go.
    QCoreApplication::processEvents();
    repaint();
}

bool frmMain::UnloadForEnd()
{
    // Once unloaded, later calls report success without asking again.
    if (m_unloaded)
        return true;
    if (!Form_QueryUnload())
        return false;
    Form_Unload();
    return true;
}

void frmMain::StopTimersForClose()
{
    // Called only after Form_QueryUnload has found a flow, so m_flow is used unchecked below.
    if (m_panel)
        m_panel->trmStatus().set_Enabled(false);
    m_diagnostic->StopSampler();
    m_diagnostic->trmSound().set_Enabled(false);
    m_flow->trmVLInitialize().set_Enabled(false);
}

bool frmMain::DeviceWriting() const { return DeviceWriteRunning(m_gobjVL.get(), m_settings.get(), m_firmware); }

ProgramTerminationHost frmMain::TerminationHost()
{
    ProgramTerminationHost host;
    // Every callback reads this window's state when it is called, not when the host is built.
    host.writeRunning = [this] { return DeviceWriting(); };
    host.operatorMayClose = [this] { return OperatorMayClose(); };
    host.stopConnecting = [this] {
        if (m_flow)
            m_flow->BeginProgramEnd();
    };
    host.endRuns = [this] {
        if (m_flow)
            m_flow->EndRunsForProgramEnd();
    };
    host.dropProfileEdit = [this] {
        // A profile edit is dropped only in add or edit mode, and only through the wireless
        // panel's Cancel.
        if (m_wireless && (gblnProfileAddMode || gblnProfileEditMode))
            m_wireless->WC_cmdCancel_Click();
    };
    host.closeMainWindow = [this] { close(); };
    host.unloadMainWindow = [this] { return UnloadForEnd(); };
    // A retry counts as pending exactly while the exit timer is enabled.
    host.unloadRetryPending = [this] { return m_trmExit.Enabled(); };
    return host;
}

void frmMain::trmExit_Timer()
{
    // The timer is disabled before close, so a close that is refused again arms it afresh.
    m_trmExit.set_Enabled(false);
    close();
}

void frmMain::Form_Unload()
{
    m_unloading = true;
    // m_unloaded makes any later UnloadForEnd return true at once.
    m_unloaded = true;
    m_trmExit.set_Enabled(false);
    if (m_flow)
        m_flow->mblnUnloading = true;
    // The program's other windows close with it (a modeless one would otherwise keep it running).
    for (QWidget* other : QApplication::topLevelWidgets()) {
        // Every other visible top-level window is closed here.
        if (other != this && other->isVisible())
            other->close();
    }
    // The position of a minimized window is not stored.
    if (!isMinimized())
        SaveMainWindowPosition(MainWindowPositionOf(*this, ScreenOf(*this)));
    SaveRegistrySettings();
}

}  // namespace vl::app
