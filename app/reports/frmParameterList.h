#pragma once

#include <QPointer>
#include <QWidget>

#include <vl_link/Enums.h>

#include <functional>

class QCloseEvent;
class QPushButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// What the parameter list needs of the main window.
struct ParameterListHost {
    QPointer<QWidget> mainWindow;                        // frmMain
    std::function<void(bool suspended)> setSuspendPolling;  // frmMain.blnSuspendPolling
};

// The "Parameter List" window, the engineering editor of the connected device's raw flash
// records. It is shown modeless, yet behaves like a modal window over the main window: while it
// is open the main window is disabled, shows the hourglass and its polling is suspended; every
// way of closing it gives the main window back. A loss of the connection closes it.
//
// The record fields, Refresh and Save All are not built yet: the window holds only its Exit
// button. It is a top-level window of its own, since a child of the main window would be
// disabled with it.
class frmParameterList : public QWidget {
    Q_OBJECT
public:
    // `controller` is gobjVL, whose ConnectionChanged the window follows while it is open (it
    // may be null before the controller exists).
    frmParameterList(ParameterListHost host, clsEthernetController* controller);

    QPushButton* cmdOK = nullptr;  // "Exit"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load(clsEthernetController* controller);
    void Form_Unload();
    void cmdOK_Click();
    void tmpVL_ConnectionChanged(vl::ConnectionState pConnectionStatus);

    ParameterListHost m_host;
    QPointer<clsEthernetController> tmpVL;
    QMetaObject::Connection m_connectionChanged;
    bool m_unloaded = false;
};

}  // namespace vl::app
