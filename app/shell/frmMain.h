#pragma once

#include "program/ConnectionFlow.h"
#include "shell/ProgramTermination.h"

#include "platform/VBTimer.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <memory>

class QCloseEvent;
class QLabel;
class QTcpServer;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

class DiagnosticPanel;
class EditMenu;
class EthernetPanel;
class FirmwarePanel;
class SerialPanel;
class WirelessPanel;
class GeneralInformationPanel;
class MainMenus;
class MainWindowBody;
class NavigationStrip;
class PanelSwitcher;
class SettingsActions;
class WizardPanel;
class ChannelEntry;

// The local port the start-up self-test binds and holds for the whole run.
inline constexpr quint16 kSelfTestPort = 15750;

// How often a close is refused while a status poll or link-test sample runs before it goes
// ahead regardless, and the delay of each retry.
inline constexpr int kMaxRefusedCloses = 10;
// The longest a close waits for the wire while a status poll's request is on it: the status's
// own wait and the wait for a reply the unit then owes.
inline constexpr int kCloseFreeWireWaitMs = 1400 + 4000;
inline constexpr int kExitRetryMs = 100;

// The main window: placement, options, menus, panels and navigation at load; the one-time
// start-up at first activation (self-test, profile store, controller and log-in, first panel,
// connect sequencer); the close with its save question, busy retries and device reset; the
// options and position saved at unload.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Runs on every activation; the start-up part runs once. Public so that a test can drive
    // it where no window manager activates windows.
    void Form_Activate();
    bool FirstActivationDone() const { return m_firstActivationDone; }

    QString StatusText(int panel) const;
    clsEthernetController* gobjVL() const { return m_gobjVL.get(); }
    ConnectionFlow* Flow() const { return m_flow.get(); }
    GeneralInformationPanel* GeneralInformation() const { return m_panel; }
    QTcpServer* TCPClient() const { return m_tcpClient; }
    EditMenu* Edit() const;
    MainMenus* Menus() const { return m_menus; }
    PanelSwitcher* Panels() const { return m_panels.get(); }
    NavigationStrip* Navigation() const;
    MainWindowBody* Body() const { return m_body; }
    SettingsActions* Settings() const { return m_settings.get(); }
    DiagnosticPanel* Diagnostic() const { return m_diagnostic; }
    FirmwarePanel* Firmware() const { return m_firmware; }
    EthernetPanel* Ethernet() const { return m_ethernet; }
    SerialPanel* Serial() const { return m_serial; }
    WirelessPanel* Wireless() const { return m_wireless; }
    VBTimer& trmExit() { return m_trmExit; }
    int RefusedCloses() const { return m_refusedCloses; }
    const QString& mstrProfileStorePath() const { return m_profileStorePath; }

    // The panel switch; False when it was refused.
    bool ShowPanel(qint32 Panel, bool SkipCheck);
    qint32 mlngCurrentPanel() const;

    // Finishes the handling of a real loss of the connection while the window was minimized (the
    // program's own ends of a link were handled when they came: ConnectionFlow's loss rule), or
    // keeps the window on the screen.
    void Form_Resize();
    void trmExit_Timer();

    // What SIGTERM, SIGINT and SIGHUP ask for: the program ends in every state, and no box or
    // dialog is answered with a write (ProgramTermination).
    void RequestTermination() { m_termination.Request(); }
    // The program's one way to end; its Ended ends the event loop.
    ProgramTermination& Termination() { return m_termination; }
    // The window has unloaded: its close ran and saved what the program keeps.
    bool Unloaded() const { return m_unloaded; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void BuildBody();
    void CreateDiagnosticPanel();
    void CreateWizardPanel();
    // The connection flow's deferred-disconnect flag and RestartVL, for the pieces built before
    // the flow exists (skipped until then).
    void DeferLossHandling(bool deferred);
    void BuildMenus();
    void BuildPanelSwitcher();
    void BuildStatusBar();
    void SetStatusText(int panel, const QString& text);
    // False: the self-test failed and the window is closing.
    bool BindSelfTestPort();
    void LoadProfileStore();
    bool CreateControllerAndLogIn();
    void CreateConnectionFlow();
    void CreateSettingsActions();
    void CreateFirmwarePanel();
    void CreateEthernetPanel();
    void CreateSerialPanel();
    void CreateWirelessPanel();
    // The hourglass or the default pointer over the whole window.
    void SetBusyCursor(bool busy);
    void Form_MouseMove();
    // The operator's close decided before anything stops: the profile-edit refusal and the save
    // question. True: the program ends.
    bool OperatorMayClose();
    // The rest of the close, once the program ends: true when the window may unload now.
    bool Form_QueryUnload();
    // The end's hold on the connected unit let go of (ConnectionFlow::LeaveConnectedUnit).
    void LetGoOfUnitForEnd();
    void Form_Unload();
    // The close of the program's end: Form_QueryUnload, then Form_Unload; true once unloaded.
    bool UnloadForEnd();
    bool Connected() const;
    void StopTimersForClose();
    ProgramTerminationHost TerminationHost();
    // A device write runs, or its result box is open (DeviceWriteRunning over this window's writers).
    bool DeviceWriting() const;

    std::unique_ptr<clsEthernetController> m_gobjVL;
    std::unique_ptr<ConnectionFlow> m_flow;
    std::unique_ptr<SettingsActions> m_settings;
    std::unique_ptr<PanelSwitcher> m_panels;
    WizardPanel* m_wizard = nullptr;  // owned by panel frame 6
    ChannelEntry* m_channelEntry = nullptr;  // owned by the window
    MainWindowBody* m_body = nullptr;
    GeneralInformationPanel* m_panel = nullptr;
    DiagnosticPanel* m_diagnostic = nullptr;
    FirmwarePanel* m_firmware = nullptr;
    EthernetPanel* m_ethernet = nullptr;
    SerialPanel* m_serial = nullptr;
    WirelessPanel* m_wireless = nullptr;
    MainMenus* m_menus = nullptr;
    QTcpServer* m_tcpClient = nullptr;
    std::array<QLabel*, 3> m_statusPanels{};
    VBTimer m_trmExit;
    ProgramTermination m_termination{TerminationHost()};
    QString m_profileStorePath;
    int m_refusedCloses = 0;
    bool m_firstActivationDone = false;
    bool m_activating = false;
    bool m_unloading = false;
    bool m_unloaded = false;
};

}  // namespace vl::app
