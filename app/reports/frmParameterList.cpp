#include "reports/frmParameterList.h"

#include "shell/WindowPlacement.h"

#include "platform/SettingsStore.h"

#include <vl_link/clsEthernetController.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::app {

frmParameterList::frmParameterList(ParameterListHost host, clsEthernetController* controller)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_host(std::move(host))
{
    setObjectName(QStringLiteral("frmParameterList"));

    cmdOK = new QPushButton(QStringLiteral("Exit"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumSize(480, 160);

    connect(cmdOK, &QPushButton::clicked, this, &frmParameterList::cmdOK_Click);

    Form_Load(controller);
}

void frmParameterList::Form_Load(clsEthernetController* controller)
{
    setWindowTitle(QStringLiteral("Parameter List"));
    if (QWidget* main = m_host.mainWindow) {
        setWindowIcon(main->windowIcon());
        main->setCursor(Qt::WaitCursor);
        main->setEnabled(false);
        adjustSize();
        move(main->frameGeometry().center() - rect().center());
    }
    if (m_host.setSuspendPolling)
        m_host.setSuspendPolling(true);
    tmpVL = controller;
    if (tmpVL) {
        m_connectionChanged = connect(tmpVL, &clsEthernetController::ConnectionChanged, this,
                                      &frmParameterList::tmpVL_ConnectionChanged, Qt::DirectConnection);
    }
}

void frmParameterList::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmParameterList::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    disconnect(m_connectionChanged);
    tmpVL = nullptr;
    // Written for whoever looks; nothing reads it back.
    SaveSetting(QStringLiteral("ParameterList"), QStringLiteral("MainLeft"), QString::number(qRound(x() * kTwipsPerPixel)));
    SaveSetting(QStringLiteral("ParameterList"), QStringLiteral("MainTop"), QString::number(qRound(y() * kTwipsPerPixel)));
    if (QWidget* main = m_host.mainWindow) {
        main->setEnabled(true);
        main->unsetCursor();
        main->activateWindow();
        main->setFocus();
        main->repaint();
    }
    if (m_host.setSuspendPolling)
        m_host.setSuspendPolling(false);
}

void frmParameterList::cmdOK_Click() { close(); }

void frmParameterList::tmpVL_ConnectionChanged(vl::ConnectionState pConnectionStatus)
{
    if (pConnectionStatus == vlNotConnected)
        close();
}

}  // namespace vl::app
