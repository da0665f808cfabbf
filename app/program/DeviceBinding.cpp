#include "program/DeviceBinding.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>

#include <QDialog>

namespace vl::app {

DeviceBinding::DeviceBinding(clsEthernetController* controller)
    : m_controller(controller), m_mac(ConnectedMac(controller))
{
}

bool DeviceBinding::StillConnected() const { return SameDevice(m_mac, ConnectedMac(m_controller)); }

bool DeviceBinding::ConnectedElsewhere() const { return Connected() && !StillConnected(); }

void DeviceBinding::CancelOnConnectionEnd(QDialog& dialog) const
{
    if (!m_controller)
        return;
    QDialog* shown = &dialog;
    QObject::connect(
        m_controller, &clsEthernetController::ConnectionChanged, shown,
        [shown](vl::ConnectionState state) {
            if (state != vlConnected && shown->isVisible())
                shown->reject();
        },
        Qt::DirectConnection);
}

bool DeviceBinding::CancelIfConnectedElsewhere(QDialog& dialog) const
{
    if (!ConnectedElsewhere())
        return false;
    dialog.reject();
    return true;
}

QString DeviceBinding::ConnectedMac(const clsEthernetController* controller)
{
    if (!controller || controller->ConnectionState() != vlConnected)
        return {};
    const auto boot = controller->Boot_Block();
    return boot ? boot->strMac_Address() : QString();
}

bool DeviceBinding::SameDevice(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool DeviceBinding::Connected() const { return m_controller && m_controller->ConnectionState() == vlConnected; }

}  // namespace vl::app
