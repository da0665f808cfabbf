#pragma once

#include "shell/ConnectionFlow.h"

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

class EditMenu;
class GeneralInformationPanel;

// The local port the start-up self-test binds and holds for the whole run.
inline constexpr quint16 kSelfTestPort = 15750;

// The main window: placement and options at load, the one-time start-up at first activation
// (self-test, controller, log-in, General Information panel, connect sequencer), and the
// options and position saved at close.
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
    EditMenu* Edit() const { return m_editMenu; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void BuildMenus();
    void BuildStatusBar();
    void SetStatusText(int panel, const QString& text);
    // False: the self-test failed and the window is closing.
    bool BindSelfTestPort();
    // The profile store is not built yet; this step does nothing until it is.
    void LoadProfileStore();
    bool CreateControllerAndLogIn();
    void ShowGeneralInformationPanel();
    void CreateConnectionFlow();
    void Form_QueryUnload();
    void Form_Unload();
    void mnuHelpAbout_Click();

    std::unique_ptr<clsEthernetController> m_gobjVL;
    std::unique_ptr<ConnectionFlow> m_flow;
    GeneralInformationPanel* m_panel = nullptr;
    EditMenu* m_editMenu = nullptr;
    QTcpServer* m_tcpClient = nullptr;
    std::array<QLabel*, 3> m_statusPanels{};
    qint32 m_currentPanel = 0;
    bool m_firstActivationDone = false;
    bool m_activating = false;
    bool m_unloading = false;
    bool m_unloaded = false;
};

}  // namespace vl::app
