/*
 * Builds the wizard's first pages: the wizard choice on frame 0 and three yes/no question pages.
 * The choice page's NextStep records the wizard type, serial configuration, device count and next
 * frame, copies the connected device's settings into VL_1, and locks the host's views; arriving
 * back at frame 0 re-initializes the run and unlocks them. Each question page is driven by a
 * Question: its frame, label index and text, the index of its first option, two captions, a test
 * for which option to check on arrival, and a store function that updates the run and returns the
 * next frame. InstallNetworkPages installs all of these at most once.
 */
#include "wizards/NetworkPages.h"

#include "program/HostCall.h"
#include "program/Panels.h"
#include "wizards/WizardCodes.h"
#include "wizards/WizardPageControls.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "common/NetworkTypes.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QBoxLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace vl::app {

namespace {

constexpr std::array<const char*, 3> kWizardDescriptions = {
    "This Wizard will walk you through setting up the wireless, ethernet, and/or serial settings that apply "
    "to your wireless network configuration.",
    "This Wizard will help you set up the serial settings for either a serial-to-serial  connection or a "
    "serial-to-ethernet configuration.",
    "This Wizard will help you set up a pair of VLs as a Wireless Bridge Network.",
};

}  // namespace

// Frame 0.

WizardChoicePage::WizardChoicePage(WizardPanel& panel) : m_panel(panel)
{
    // Each description label goes just after its wizard option. If the frame has no box layout or
    // the option is missing, the label is created but not placed.
    QGroupBox* frame = panel.WZ_frmMain(kWizardChoiceFrame);
    auto* layout = qobject_cast<QBoxLayout*>(frame->layout());
    for (std::size_t k = 0; k < kWizardDescriptions.size(); ++k) {
        QLabel* description = WizardLabel(frame, static_cast<int>(k), kWizardDescriptions[k]);
        description->setIndent(kDescriptionIndent);
        QRadioButton* option = panel.WZ_optWizard[k];
        if (layout && option)
            layout->insertWidget(layout->indexOf(option) + 1, description);
    }
}

void WizardChoicePage::ArrivalSetUp()
{
    WizardEngine& engine = m_panel.Engine();
    engine.SetFirstPageButtons();
    engine.AppendPageTitle(kWizardChoiceFrame);
    // Coming back to frame 0 resets the whole run, so a new choice starts from fresh values.
    if (const std::shared_ptr<clsWizard> run = engine.mobjWizard())
        run->ReInitialize();
    Call(m_panel.Host().UnlockAllViews);
}

void WizardChoicePage::NextStep()
{
    WizardEngine& engine = m_panel.Engine();
    engine.SetRunningButtons();
    // Each run starts with the subnet warning not yet accepted.
    engine.set_blnSubnetWarningAccepted(false);
    if (const std::shared_ptr<clsWizard> run = engine.mobjWizard()) {
        StoreChosenWizard(*run);
        SeedFirstDeviceFromDevice(*run);
        m_panel.NoteRunConnection();
    }
    Call(m_panel.Host().LockAllViews, kWizardPanel);
}

void WizardChoicePage::StoreChosenWizard(clsWizard& run) const
{
    const auto chosen = [this](int index) {
        const QRadioButton* option = m_panel.WZ_optWizard[static_cast<std::size_t>(index)];
        return option && option->isChecked();
    };
    // The bridge wizard is the fallback when neither of the other two options is checked.
    if (chosen(kUniversalWizardOption)) {
        run.set_WizardType(kUniversalWizard);
        run.set_lngTypeOfSerialConfiguration(kNoSerialConfiguration);
        run.set_lngCurrentFrame(kAccessPointFrame);
    } else if (chosen(kSerialWizardOption)) {
        run.set_WizardType(kSerialWizard);
        run.set_lngTypeOfSerialConfiguration(kSerialToSerial);
        run.set_lngNumberOfVLsToConfigure(2);
        run.set_lngCurrentFrame(kSerialArrangementFrame);
    } else {
        run.Wireless_Profile()->set_lngNetwork_Type(kNetworkTypeBridge);
        run.set_lngTypeOfSerialConfiguration(kNoSerialConfiguration);
        run.set_lngNumberOfVLsToConfigure(2);
        run.set_WizardType(kBridgeWizard);
        run.set_lngCurrentFrame(kNetworkNameFrame);
    }
}

// The name and IP pages start from the device's present settings; without the device's record
// the defaults stay.
void WizardChoicePage::SeedFirstDeviceFromDevice(clsWizard& run) const
{
    const auto& controller = m_panel.Host().controller;
    const clsEthernetController* vl = controller ? controller() : nullptr;
    // Only name, address, mask and gateway are copied; nothing happens if the host has no
    // controller or the controller has no Parameter_1 record.
    const std::shared_ptr<clsParameter_1> device = vl ? vl->Parameter_1() : nullptr;
    if (!device)
        return;
    clsVL_Wizard& first = *run.VL_1();
    first.set_strIP_Address(device->strIP_Address());
    first.set_strVL_Name(device->strVL_Name());
    first.set_strSubnet_Mask(device->strSubnet_Mask());
    first.set_strGateway(device->strGateway());
}

// Frames 1 to 3.

NetworkQuestionPage::NetworkQuestionPage(WizardPanel& panel, Question question)
    : m_panel(panel), m_question(std::move(question))
{
    QGroupBox* frame = panel.WZ_frmMain(m_question.frame);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(WizardLabel(frame, m_question.labelIndex, m_question.text));
    // Each question uses two neighbouring option indices: firstOption is the first caption,
    // firstOption + 1 the second.
    panel.AddOption(m_question.firstOption, m_question.frame, QString::fromLatin1(m_question.firstCaption));
    panel.AddOption(m_question.firstOption + 1, m_question.frame, QString::fromLatin1(m_question.secondCaption));
    layout->addStretch(1);
}

void NetworkQuestionPage::ArrivalSetUp()
{
    m_panel.Engine().AppendPageTitle(m_question.frame);
    const std::shared_ptr<clsWizard> run = m_panel.Engine().mobjWizard();
    if (!run)
        return;
    // For example, on the access-point page a network type of 0 or infrastructure checks "Yes".
    const bool first = m_question.firstChosen(*run);
    m_panel.ChooseOption(first ? m_question.firstOption : m_question.firstOption + 1);
}

void NetworkQuestionPage::NextStep()
{
    const std::shared_ptr<clsWizard> run = m_panel.Engine().mobjWizard();
    if (!run)
        return;
    // Counts as the second answer when the first option is missing or unchecked.
    const QRadioButton* firstOption = m_panel.WZ_optWizard[static_cast<std::size_t>(m_question.firstOption)];
    const bool first = firstOption && firstOption->isChecked();
    // The store function both updates the run and returns the frame to go to next.
    run->set_lngCurrentFrame(m_question.store(*run, first));
}

// The installer.

void InstallNetworkPages(WizardPanel& panel)
{
    WizardEngine& engine = panel.Engine();
    // The pages build their controls on the frames: a second installation would build them twice.
    if (dynamic_cast<WizardChoicePage*>(engine.Page(kWizardChoiceFrame)))
        return;
    engine.SetPage(kWizardChoiceFrame, std::make_unique<WizardChoicePage>(panel));

    const auto networkType = [](const clsWizard& run) { return run.Wireless_Profile()->lngNetwork_Type(); };

    // Uses label 5 and options 3 and 4; "Yes" sets infrastructure with one device.
    engine.SetPage(kAccessPointFrame, std::make_unique<NetworkQuestionPage>(panel, NetworkQuestionPage::Question{
        kAccessPointFrame, 5, "Will you be joining a wireless network via an 802.11b Access Point?", 3, "Yes", "No",
        [networkType](const clsWizard& run) {
            return networkType(run) == 0 || networkType(run) == kNetworkTypeInfrastructure;
        },
        [](clsWizard& run, bool yes) {
            // "No" goes to the segments question without changing the network type.
            if (!yes)
                return kSegmentsFrame;
            run.Wireless_Profile()->set_lngNetwork_Type(kNetworkTypeInfrastructure);
            run.set_lngNumberOfVLsToConfigure(1);
            return kNetworkNameFrame;
        }}));

    // Uses label 3 and options 5 and 6; "No" sets peer-to-peer and leaves the device count as it
    // is.
    engine.SetPage(kSegmentsFrame, std::make_unique<NetworkQuestionPage>(panel, NetworkQuestionPage::Question{
        kSegmentsFrame, 3, "Are you attempting to join two network segments with two Vexlos?", 5, "Yes", "No",
        [networkType](const clsWizard& run) {
            return networkType(run) == 0 || networkType(run) == kNetworkTypeBridge;
        },
        [](clsWizard& run, bool yes) {
            if (!yes) {
                run.Wireless_Profile()->set_lngNetwork_Type(kNetworkTypePeerToPeer);
                return kPeerGroupFrame;
            }
            run.Wireless_Profile()->set_lngNetwork_Type(kNetworkTypeBridge);
            run.set_lngNumberOfVLsToConfigure(2);
            return kNetworkNameFrame;
        }}));

    // Uses label 4 and options 7 and 8, with "One" first; both answers lead to the network-name
    // frame.
    engine.SetPage(kPeerGroupFrame, std::make_unique<NetworkQuestionPage>(panel, NetworkQuestionPage::Question{
        kPeerGroupFrame, 4, "Will you be configuring one or two Vexlos to join a new or existing Peer Group?", 7, "One",
        "Two", [](const clsWizard& run) { return run.lngNumberOfVLsToConfigure() == 1; },
        [](clsWizard& run, bool one) {
            run.set_lngNumberOfVLsToConfigure(one ? 1 : 2);
            return kNetworkNameFrame;
        }}));
}

}  // namespace vl::app
