#pragma once

#include "program/DeviceBinding.h"
#include "program/HeldRecords.h"

#include <vl_link/FieldType.h>

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// What the ethernet configuration panel needs of the main window. An empty callback or a null
// flag pointer is skipped, as a statement with nothing to act on.
struct EthernetPanelHost {
    std::function<clsEthernetController*()> controller;  // gobjVL; null before it exists
    // Main-window flag kept by the connection flow: the IP configuration window sets it.
    bool* blnIPSettingsChanged = nullptr;
};

// Panel 1, "Ethernet Configuration", in its frame of the main window, with the enter, leave and
// validate-and-write-back procedures the panel switch calls. It shows the device's name, its IP
// settings and its own MAC address, and edits the name and the default route for unknown
// addresses (a fixed MAC address, or searching with ARP); the IP settings are changed in the
// IP configuration window that Change IP Information opens. Everything is written into
// Parameter_1 only; the device gets it with the next save.
//
// The boxes hold the values of the connection they were loaded in, or of none: loaded while no
// connection is complete (or for a unit without the Ethernet options), the panel shows nothing of
// a unit, every box empty and locked, and its apply writes nothing. The main window loads it again
// when a connection completes while it is shown. The apply checks and writes only what the
// operator changed (HeldRecords.h), in two groups: the name, and the default route (the search
// box with the address box). A group as loaded is neither checked nor written, so a unit's own
// empty name or a fixed default route it holds without a usable address stays as it is; the
// search box's choice is written only when it differs from the one loaded.
class EthernetPanel : public QWidget {
    Q_OBJECT
public:
    // The name box holds what the 32-byte name field gives back: the box keeps what is typed and
    // the apply step refuses a name that does not fit. A MAC address is six pairs with five
    // separators.
    static constexpr int kNameLength = TextCapacity(Field_Text32);
    static constexpr int kMacAddressLength = 17;

    explicit EthernetPanel(EthernetPanelHost host, QWidget* parent = nullptr);

    void VL_LoadSettings();
    void VL_LeavePanel();
    void VL_ApplySettings(bool& ok);

    // Shows the IP configuration window modally over this device, comparing with the address
    // and mask this panel loaded. The firmware panel's DHCP offer opens it the same way.
    void ShowIPConfiguration();

    void VL_cmdChangeIPInformation_Click();
    void VL_chkUseDefaultRouteMac_Click();
    // `KeyAscii` is the character code of the key; set to 0 the key is discarded, changed it
    // is typed as the new character.
    void VL_txtDefaultMACAddress_KeyPress(int& KeyAscii);
    void VL_txtDefaultMACAddress_Change();
    void VL_txtDefaultMACAddress_DblClick();
    void VL_txtVLName_DblClick();
    void StripMacSeparators(const QString& Text);
    QString InsertMacSeparators() const;

    // Main-window members kept by this panel: the device's address and mask as the loader read
    // them. Only the loader writes them; they outlast a leave.
    QString strLoadedIPAddress;
    QString strLoadedSubnetMask;

    QLabel* VL_lblVLName = nullptr;
    QLineEdit* VL_txtVLName = nullptr;
    QLabel* VL_lblMACAddress = nullptr;
    QLineEdit* VL_txtMACAddress = nullptr;
    std::array<QLabel*, 4> VL_lbl{};  // IP Configuration, Static IP Address, Subnet Mask, Gateway
    QLineEdit* VL_txtIPAddressType = nullptr;
    QLineEdit* VL_txtIPAddress = nullptr;
    QLineEdit* VL_txtSubnetMask = nullptr;
    QLineEdit* VL_txtGateway = nullptr;
    QPushButton* VL_cmdChangeIPInformation = nullptr;
    QCheckBox* VL_chkUseDefaultRouteMac = nullptr;
    QLabel* VL_lblDefaultAddress = nullptr;
    QLineEdit* VL_txtDefaultMACAddress = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetTabOrder();
    // The key press of the default-route box as a character code; False for keys that type
    // nothing (movement, Delete, shortcuts), which go to the box untouched.
    bool DefaultMacKeyPress(QKeyEvent* key);
    void ShowIPAddressType();
    // The check box's value set from code runs its click handling, also when it is unchanged.
    void SetUseArp(bool checked);
    clsEthernetController* Controller() const;
    bool Gate() const;
    // Loaded with the gate closed: no value of a unit stays on show or open to typing.
    void ShowNoDevice();

    EthernetPanelHost m_host;
    bool mblnMacKeyTyped = false;
    QString mstrMacDigits;
    // The connection the controls were loaded in, and what they showed of it.
    DeviceBinding m_loaded{nullptr};
    ControlsAsLoaded m_shown;
};

}  // namespace vl::app
