#pragma once

#include <QPointer>
#include <QString>

class QDialog;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// A window or step that edits one device's records belongs to the device it was opened for.
// Connection changes run inside every nested event loop (modal dialogs and message boxes
// included), so while such a window is open the link can drop and the program can connect to
// another device. The rule: when the connection ends, the window closes as Cancel; and it writes
// nothing unless the controller is still connected to the device it was opened for, identified by
// the boot block's MAC address.
class DeviceBinding {
public:
    // Notes the MAC address of the device `controller` is connected to now; none when it is not
    // connected (or there is no controller).
    explicit DeviceBinding(clsEthernetController* controller);

    // The MAC address noted at opening; empty when no device was connected.
    const QString& Mac() const { return m_mac; }

    // True when the controller is connected to the device the window was opened for.
    bool StillConnected() const;
    // True when the controller is connected, but to another device (or the window was opened
    // while none was connected): what the window holds is not this device's.
    bool ConnectedElsewhere() const;

    // From now on, every connection state the controller reports other than vlConnected closes
    // `dialog` as Cancel (reject) while it is shown. The connection goes with the dialog.
    void CancelOnConnectionEnd(QDialog& dialog) const;
    // When ConnectedElsewhere(), closes `dialog` as Cancel and returns true: what it holds must
    // not be written into the device connected now.
    bool CancelIfConnectedElsewhere(QDialog& dialog) const;

    // The MAC address of the device `controller` is connected to; empty when not connected.
    static QString ConnectedMac(const clsEthernetController* controller);
    // Two MAC addresses name the same device when they are equal without regard to case; an empty
    // address names no device and matches nothing.
    static bool SameDevice(const QString& a, const QString& b);

private:
    bool Connected() const;

    QPointer<clsEthernetController> m_controller;
    QString m_mac;
};

}  // namespace vl::app
