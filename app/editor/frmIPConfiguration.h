#pragma once

#include "program/DeviceBinding.h"
#include "program/HeldRecords.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

inline constexpr const char* kSubnetMismatchText =
    "The IP Base class or subnet you have specified does not match the settings of your PC.\r\n"
    "Are you sure you want to continue?";
inline constexpr const char* kHostAddressChosenText =
    "You have selected the IP address of the Host computer.\r\n"
    "Are you sure you want to continue?";

// What the IP configuration window reads and writes besides the controller's records.
struct IPConfigurationHost {
    std::function<clsEthernetController*()> controller;  // gobjVL; null before it exists
    // The device's address and mask as the Ethernet panel last loaded them; empty before.
    QString strLoadedIPAddress;
    QString strLoadedSubnetMask;
    // Set when the device's address or mask now differs from what was loaded, so that the
    // program stops reconnecting by itself to the address it remembers. Null: not kept.
    bool* blnIPSettingsChanged = nullptr;
};

// The modal "IP Configuration" window: a static address with mask and gateway, or DHCP on the
// device's wireless or Ethernet side. OK checks the entries, asks when the address leaves the
// PC's subnet or is the PC's own, and writes them into Parameter_1; nothing reaches the device
// before the next save. Cancel, Escape and the close box write nothing. OK checks and writes only
// the entries the operator changed (HeldRecords.h): the address and mask are checked, and the two
// questions asked, only once one of them changed, the gateway only once it changed; an address
// box left as loaded, or the choice of optDHCP left as loaded, writes nothing, so a DHCP direction
// the record holds while DHCP is off stays as it is, and a unit's own address outside the PC's
// subnet or a gateway the window would refuse if typed passes as it is.
//
// The window belongs to the device it was opened for: the end of that connection closes it as
// Cancel, and OK writes nothing unless that device is still the connected one (an answer to one
// of OK's questions can come after the program connected to another device).
class frmIPConfiguration : public QDialog {
    Q_OBJECT
public:
    // The three choices of optDHCP.
    enum Choice { kWirelessDhcp = 0, kEthernetDhcp = 1, kStaticAddress = 2 };

    frmIPConfiguration(IPConfigurationHost host, QWidget* owner);

    void WC_cmdOK_Click();
    void WC_cmdCancel_Click();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QRadioButton*, 3> optDHCP{};
    QLabel* lblIPAddress = nullptr;
    QLineEdit* txtIPAddress = nullptr;
    QLabel* lblSubnetMask = nullptr;
    QLineEdit* txtSubnetMask = nullptr;
    QLabel* lblGateway = nullptr;
    QLineEdit* txtGateway = nullptr;
    QPushButton* WC_cmdOK = nullptr;
    QPushButton* WC_cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void SetTabOrder();
    void Form_Load();
    // True when the window may close: the entries were written, or there was nothing to check.
    bool ValidateAndApply();
    // The address check and the two questions; False when the operator answered No.
    bool CheckAddress(bool& refused) const;
    bool CheckGateway() const;
    void WriteEntries() const;
    void NoteChangedAddress() const;
    clsEthernetController* Controller() const;

    IPConfigurationHost m_host;
    DeviceBinding m_device;
    ControlsAsLoaded m_shown;
};

// Shows the window modally over `owner` and returns when it has closed.
void ShowIPConfiguration(IPConfigurationHost host, QWidget* owner);

}  // namespace vl::app
