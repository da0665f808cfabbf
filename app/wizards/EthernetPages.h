#pragma once

#include "wizards/EthernetPageRules.h"
#include "wizards/WizardPage.h"

#include <QtGlobal>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace vl::app {

class WizardPanel;
class clsVL_Wizard;
class clsWizard;

// Creates the Ethernet pages in the panel's frames 7 to 10 and hands them to its engine; a panel
// that has them already keeps them.
void InstallEthernetPages(WizardPanel& panel);

// Frame 7 (the name of the first or only device) or frame 8 (the second device's name).
class EthernetNamePage : public WizardPage {
public:
    EthernetNamePage(WizardPanel& panel, qint32 frame);

    void ArrivalSetUp() override;
    void NextStep() override;

    QLabel* WZ_lblInstruction = nullptr;  // WZ_lblWizard(11) on frame 7, (14) on frame 8
    QLabel* WZ_lblName = nullptr;         // WZ_lblWizard(12), (13)
    QLineEdit* WZ_txtVLName = nullptr;    // WZ_txtVLName(0), (1)

private:
    bool SecondDevice() const { return m_frame == kSecondNameFrame; }
    void SetUpFirstName(clsWizard& run);
    void SetUpSecondName(clsWizard& run);
    void ShowName(const QString& name);

    WizardPanel& m_panel;
    qint32 m_frame;
};

// Frame 9 (IP information and address source of the first or only device) or frame 10 (the
// second device's).
class EthernetIPPage : public WizardPage {
public:
    EthernetIPPage(WizardPanel& panel, qint32 frame);

    void ArrivalSetUp() override;
    void NextStep() override;

    QLabel* WZ_lblInstruction = nullptr;  // WZ_lblWizard(15) on frame 9, (24) on frame 10
    // "IP Address:", "Subnet Mask:", "Gateway:": WZ_lblWizard(16..18), (23, 22, 21)
    std::array<QLabel*, 3> WZ_lblAddressing{};
    QLineEdit* WZ_txtIPAddress = nullptr;   // WZ_txtIPAddress(0), (1)
    QLineEdit* WZ_txtSubnetMask = nullptr;  // WZ_txtSubnetMask(0), (1)
    QLineEdit* WZ_txtGateway = nullptr;     // WZ_txtGateway(0), (1)
    QLabel* WZ_lblDHCPNote = nullptr;       // WZ_lblWizard(57), (19)
    // Wireless, Ethernet, static: WZ_optDHCP(0..2) on frame 9, (3..5) on frame 10.
    std::array<QRadioButton*, 3> WZ_optDHCP{};

private:
    bool SecondDevice() const { return m_frame == kSecondIPFrame; }
    std::shared_ptr<clsVL_Wizard> Device(const clsWizard& run) const;
    IPInformation Typed() const;
    AddressSource ChosenSource() const;
    PCSide PC() const;
    bool ConnectedDeviceHasSerialPort() const;
    bool Check(const clsWizard& run, const IPInformation& entry);

    WizardPanel& m_panel;
    qint32 m_frame;
};

}  // namespace vl::app
