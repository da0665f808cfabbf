#pragma once

#include "program/clsWirelessProfile.h"
#include "wizards/WizardPage.h"

#include <QPointer>
#include <QtGlobal>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

class ChannelEntry;
class WizardPanel;

// Creates the pages of frames 4 to 6 (network name, channel, WEP encryption) and puts them in the
// panel's engine in place of the placeholders.
void InstallWirelessPages(WizardPanel& panel);

// What the three wireless pages share: the panel, and the run's wireless profile.
class WirelessPageBase : public WizardPage {
protected:
    WirelessPageBase(WizardPanel& panel, qint32 frame);

    // The current run's profile; null without a run.
    std::shared_ptr<clsWirelessProfile> Profile() const;
    clsEthernetController* Controller() const;
    // The page is accepted with `next`, or refused (its own frame) after `refusal`'s critical box.
    void GoTo(qint32 next) const;
    void Refuse(const char* refusal) const;

    WizardPanel& m_panel;
    qint32 m_frame;
};

// Frame 4: the network name. An infrastructure network may be "any" network and can be chosen
// from a scan; a peer-to-peer or bridge network needs a real name and asks whether the devices
// are more than 12 miles apart (the long ACK timer).
class NetworkNamePage : public WirelessPageBase {
public:
    explicit NetworkNamePage(WizardPanel& panel);

    void ArrivalSetUp() override;
    void NextStep() override;

    // Opens the network list; a network picked there gives its name to the box and its channel to
    // the profile at once.
    void WZ_cmdScanNetworks_Click();

    QLineEdit* WZ_txtNetworkName = nullptr;
    QPushButton* WZ_cmdScanNetworks = nullptr;
    QLabel* WZ_lblNetworkName = nullptr;  // WZ_lblWizard(52)
    QLabel* WZ_lblDistance = nullptr;     // WZ_lblWizard(51)

private:
    void ShowDistanceQuestion(bool shown);
};

// Frame 5: the channel, from the connected device's channel list, typed as one or two digits
// through the main window's channel entry.
class ChannelPage : public WirelessPageBase {
public:
    explicit ChannelPage(WizardPanel& panel);

    void ArrivalSetUp() override;
    void NextStep() override;

    QComboBox* WZ_cmbChannelId = nullptr;

private:
    // The panel's shared channel entry, or one of the page's own when the host gives none.
    QPointer<ChannelEntry> m_channelEntry;
};

// Frame 6: WEP on or off, the four keys (set through the key dialog) and the key in use. The
// handlers store into the profile as the operator acts; Next only checks that a key is in use.
class EncryptionPage : public WirelessPageBase {
public:

    explicit EncryptionPage(WizardPanel& panel);

    void ArrivalSetUp() override;
    void NextStep() override;

    void WZ_optEncryption_Click(int Index);
    void WZ_optKey_Click(int Index);
    void WZ_cmdConfigure_Click(int Index);
    // Redraws the page from the profile.
    void WZ_ShowEncryptionKeys();

    std::array<QRadioButton*, 2> WZ_optEncryption{};
    QGroupBox* WZ_frmEncryption = nullptr;  // WZ_frmEncryption(0)
    std::array<QRadioButton*, clsWirelessProfile::kKeyCount> WZ_optKey{};
    std::array<QPushButton*, clsWirelessProfile::kKeyCount> WZ_cmdConfigure{};
    std::array<QLineEdit*, clsWirelessProfile::kKeyCount> WZ_txtKey{};
    std::array<QLabel*, clsWirelessProfile::kKeyCount> WZ_lblKey{};

private:
    // Selects the option from code; its Click runs only when it was not selected.
    void SelectEncryption(int Index);
    void ShowKeyRow(const clsWirelessProfile& profile, int index);
};

}  // namespace vl::app
