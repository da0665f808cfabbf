#include "shell/frmMain.h"

#include "shell/AppState.h"
#include "shell/CommandLine.h"
#include "shell/EditMenu.h"
#include "shell/GeneralInformationPanel.h"
#include "shell/MainWindowBackground.h"
#include "shell/RegistrySettings.h"
#include "shell/WindowPlacement.h"
#include "shell/frmAbout.h"
#include "shell/frmSplash.h"

#include "common/MasterLoginPassPhrase.h"
#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTcpServer>

namespace vl::app {

namespace {

const char* const kScanningText = "Scanning for Ethernet Controller...";
const char* const kSelfTestFailedText =
    "The TCP/IP protocol stack has errors that will make it impossible to run the \r\n"
    "Vantelo on this computer. Please install/fix TCP/IP before continuing.";

QRect ScreenOf(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    Form_Load();
}

frmMain::~frmMain()
{
    // The flow and the panel refer to the controller: they go first.
    m_flow.reset();
    delete m_panel;
    m_panel = nullptr;
    m_gobjVL.reset();
}

void frmMain::Form_Load()
{
    setWindowTitle(QStringLiteral("Vexlo Vantelo"));
    LoadRegistrySettings();
    PlaceMainWindowOnLoad(*this, ReadMainWindowPosition(), ScreenOf(*this));
    BuildMenus();
    BuildStatusBar();
    ApplyMainWindowBackground(*this);
}

void frmMain::BuildMenus()
{
    m_editMenu = new EditMenu(this);
    menuBar()->addMenu(m_editMenu->Menu());
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About"), this, [this] { mnuHelpAbout_Click(); });
}

void frmMain::BuildStatusBar()
{
    // Panel 0 names the view and gets the spare width; 1 and 2 are sized to their longest text.
    const char* const longest[3] = {kScanningText, "Not Connected", "Not Initialized"};
    for (std::size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(longest[i])) + 12);
        statusBar()->addWidget(label, i == 0 ? 1 : 0);
        m_statusPanels[i] = label;
    }
    statusBar()->setSizeGripEnabled(false);
}

void frmMain::SetStatusText(int panel, const QString& text)
{
    if (panel < 0 || static_cast<std::size_t>(panel) >= m_statusPanels.size())
        return;
    m_statusPanels[static_cast<std::size_t>(panel)]->setText(text);
    // Scripts that drive the program (the screenshot) follow the initialisation panel here.
    const QString statusFile = qEnvironmentVariable("VANTELO_STATUS_FILE");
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
    const bool handled = QMainWindow::event(event);
    // Without a window manager a shown window may never be activated; the start-up then runs
    // once the window is shown.
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    else if (event->type() == QEvent::Show && !m_firstActivationDone)
        QMetaObject::invokeMethod(this, [this] { Form_Activate(); }, Qt::QueuedConnection);
    return handled;
}

void frmMain::Form_Activate()
{
    // Waits inside the start-up let events through; a nested activation must not start it again.
    if (m_activating || m_unloading)
        return;
    if (RefuseSecondInstance()) {
        close();
        return;
    }
    if (m_firstActivationDone)
        return;
    m_activating = true;
    const ProgramBuild build;
    setWindowTitle(QStringLiteral("Vexlo Vantelo  (v%1.%2%3A)").arg(build.major).arg(build.minor).arg(build.revision));
    if (!BindSelfTestPort()) {
        m_activating = false;
        return;
    }
    ApplyMainWindowBackground(*this);
    LoadProfileStore();
    if (!CreateControllerAndLogIn()) {
        m_activating = false;
        return;
    }
    SetStatusText(0, QString::fromLatin1(kScanningText));
    ShowGeneralInformationPanel();
    CreateConnectionFlow();
    m_flow->ArmSequencer();
    m_firstActivationDone = true;
    m_activating = false;
}

bool frmMain::BindSelfTestPort()
{
    m_tcpClient = new QTcpServer(this);
    if (m_tcpClient->listen(QHostAddress::LocalHost, kSelfTestPort))
        return true;
    MsgBox(QString::fromLatin1(kSelfTestFailedText), vbCritical | vbOKOnly);
    close();
    return false;
}

void frmMain::LoadProfileStore()
{
    // The wireless profile store is later work: nothing is loaded from it yet.
}

bool frmMain::CreateControllerAndLogIn()
{
    m_gobjVL = std::make_unique<clsEthernetController>();
    if (m_gobjVL->LogIn(MasterLoginPassPhrase(), ProgramState().switches.gblnCommDiagnostics))
        return true;
    MsgBox(QStringLiteral("Failed Login"), vbCritical | vbOKOnly);
    close();
    return false;
}

void frmMain::ShowGeneralInformationPanel()
{
    GeneralInformationHost host;
    host.controller = [this]() -> clsEthernetController* {
        return m_gobjVL && m_gobjVL->ConnectionState() == vlConnected ? m_gobjVL.get() : nullptr;
    };
    host.suspendPolling = [this] { return !m_flow || m_flow->blnSuspendPolling; };
    host.currentPanel = [this] { return m_currentPanel; };
    host.selectedVLIP = [] { return ProgramConnectionGlobals().gudtSelectedVL.IP; };
    m_panel = new GeneralInformationPanel(host, this);
    setCentralWidget(m_panel);
    m_currentPanel = 0;
}

void frmMain::CreateConnectionFlow()
{
    ConnectionHost host;
    host.setStatusText = [this](int panel, const QString& text) { SetStatusText(panel, text); };
    host.ShowPanel = [this](qint32 panel, bool) {
        // Only the General Information panel exists yet.
        if (panel == 0)
            m_currentPanel = 0;
    };
    host.repaint = [this] { repaint(); };
    host.GI_ShowInformation = [this] { m_panel->GI_ShowInformation(); };
    host.GC_ShowConnectionInfo = [this] { m_panel->GC_ShowConnectionInfo(); };
    host.GC_ShowHostInfo = [this] { m_panel->GC_ShowHostInfo(); };
    host.setTargetAddressText = [this](const QString& text) {
        if (m_panel->GC_txtInformation[3])
            m_panel->GC_txtInformation[3]->setText(text);
    };
    host.clearSignalStatistics = [this] { m_panel->mobjSignalDiagnostic().ClearALL(); };
    host.isMinimized = [this] { return isMinimized(); };
    host.isEnabled = [this] { return isEnabled(); };
    host.flashWindow = [this] { QApplication::alert(this); };
    host.setBusyCursor = [this](bool busy) {
        if (busy)
            setCursor(Qt::WaitCursor);
        else
            unsetCursor();
    };
    m_flow = std::make_unique<ConnectionFlow>(*m_gobjVL, host);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded) {
        Form_QueryUnload();
        Form_Unload();
    }
    event->accept();
}

void frmMain::Form_QueryUnload()
{
    if (!m_gobjVL || !m_flow) {
        m_unloading = true;
        return;
    }
    m_flow->blnSuspendPolling = true;
    if (m_gobjVL->ConnectionState() == vlConnected && !ProgramState().switches.gblnNoReset &&
        !m_unloading && m_flow->mblnResetOnLeave) {
        m_flow->mblnDeferDisconnect = true;
        m_flow->mblnResetOnLeave = false;
        m_gobjVL->Write_ResetVL(true);
        QCoreApplication::processEvents();
        repaint();
    }
    m_unloading = true;
    m_flow->mblnUnloading = true;
    m_flow->trmVLInitialize().set_Enabled(false);
    if (m_panel)
        m_panel->trmStatus().set_Enabled(false);
}

void frmMain::Form_Unload()
{
    m_unloading = true;
    m_unloaded = true;
    if (!isMinimized())
        SaveMainWindowPosition(MainWindowPositionOf(*this, ScreenOf(*this)));
    SaveRegistrySettings();
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout about(this, DllVersionOf(m_gobjVL.get()));
    about.exec();
}

}  // namespace vl::app
