/*
 * Records which controller connection a holder's values belong to by noting the controller's
 * connection serial, and compares that note with the current serial on every query. StillConnected
 * and Changed recompute the current serial each time, Rebind replaces the note after a fresh read,
 * and the two Cancel methods reject a dialog once the noted connection is no longer current.
 */
#include "program/DeviceBinding.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>

#include <QDialog>

namespace vl::app {

namespace {

// The MAC text of a boot block whose bytes read erased.
constexpr const char* kErasedMac = "FF:FF:FF:FF:FF:FF";

}  // namespace

DeviceBinding::DeviceBinding(clsEthernetController* controller)
    : m_controller(controller), m_serial(CurrentSerial(controller))
{
}

quint32 DeviceBinding::CurrentSerial(const clsEthernetController* controller)
{
    // A controller that is missing, not yet connected or still connecting yields 0, which the
    // binding treats as having noted no connection.
    return controller && controller->ConnectionState() == vlConnected ? controller->ConnectionSerial() : 0;
}

bool DeviceBinding::Changed() const
{
    // Without a controller no connection can be seen, so none can be taken for the one noted.
    return !m_controller || CurrentSerial(m_controller) != m_serial;
}

// A noted 0 never counts as connected, even when the current serial is also 0. m_controller is a
// QPointer, so a destroyed controller reads as null and yields 0.
bool DeviceBinding::StillConnected() const { return m_serial != 0 && CurrentSerial(m_controller) == m_serial; }

void DeviceBinding::Rebind() { m_serial = CurrentSerial(m_controller); }

void DeviceBinding::CancelOnConnectionEnd(QDialog& dialog) const
{
    if (!m_controller)
        return;
    QDialog* shown = &dialog;
    QObject::connect(
        m_controller, &clsEthernetController::ConnectionChanged, shown,
        [shown, binding = *this](vl::ConnectionState) {
            if (!binding.StillConnected() && shown->isVisible())
                shown->reject();
        },
        Qt::DirectConnection);
}

bool DeviceBinding::CancelIfNotConnected(QDialog& dialog) const
{
    if (StillConnected())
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

bool DeviceBinding::NamesDevice(const QString& mac)
{
    return !mac.isEmpty() && mac.compare(QLatin1String(kErasedMac), Qt::CaseInsensitive) != 0;
}

bool DeviceBinding::SameDevice(const QString& a, const QString& b)
{
    return NamesDevice(a) && a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace vl::app
