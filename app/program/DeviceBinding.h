#pragma once

#include <vl_link/clsEthernetController.h>

#include <QPointer>
#include <QString>
#include <QtGlobal>

class QDialog;

namespace vl::app {

// Whatever a window or a step holds of a device's records (a panel's controls, a dialog's
// entries, a wizard run's answers, an apply waiting on a question) was read in one connection,
// and is written into no other. Connection changes run inside every nested event loop, modal
// dialogs and message boxes included: while such a window is open, or while a box of such a step
// waits, the link may drop, the same unit may reconnect (a new connection: its records are read
// afresh) or another unit may be connected. A binding notes the connection at the moment it is
// made (the controller's ConnectionSerial); the holder writes nothing, and a dialog closes as
// Cancel, unless that connection is still the current one.
//
// A binding made with no connection complete (none at all, or one still being made) noted none:
// it counts as changed as soon as any connection exists, so values loaded then (which are no
// unit's) are written into no connection. A binding made without a controller cannot see the
// connections at all and counts as changed at all times. A holder therefore always binds with the
// controller, whatever its state.
class DeviceBinding {
public:
    // Notes the current connection; none when the controller is not connected (or is missing).
    explicit DeviceBinding(clsEthernetController* controller);

    // True while the connection noted is the current one; never when none was noted.
    bool StillConnected() const;

    // True when the current connection is not the one noted: the noted one ended, or another one
    // (the same unit's included) was made; also any connection since a binding that noted none;
    // and always without a controller.
    bool Changed() const;

    // Notes the current connection again (the holder has just read the records afresh).
    void Rebind();

    // From now on, any connection change away from the noted connection closes `dialog` as Cancel
    // (reject) while it is shown.
    void CancelOnConnectionEnd(QDialog& dialog) const;
    // When the noted connection is no longer the current one, closes `dialog` as Cancel and returns
    // true: what it holds must not be written.
    bool CancelIfNotConnected(QDialog& dialog) const;

    // The MAC address of the device `controller` is connected to; empty when not connected.
    static QString ConnectedMac(const clsEthernetController* controller);
    // Whether `mac` names a device: not empty, and not the erased pattern (all FF) that a boot
    // block reading erased shows, which is no unit's own.
    static bool NamesDevice(const QString& mac);
    // Two MAC addresses name the same device when they are equal without regard to case; an
    // address that names no device (empty, erased) matches nothing.
    static bool SameDevice(const QString& a, const QString& b);

private:
    static quint32 CurrentSerial(const clsEthernetController* controller);

    QPointer<clsEthernetController> m_controller;
    quint32 m_serial = 0;
};

}  // namespace vl::app
