/*
 * Builds and runs the wizard's Ethernet pages: one name page each for the first and second device,
 * and one IP page each for the same two. InstallEthernetPages creates the four page objects once,
 * and each constructor adds its controls to its own frame. ArrivalSetUp fills the controls from
 * the run's device record, VL_1 or VL_2, chosen by the page's frame number. NextStep checks what
 * was typed, stores it in that record and sets the run's current frame, either to the next page or
 * back to its own frame when it refuses the input. The run object comes from the engine's
 * mobjWizard; the IP pages also share the engine's subnet-warning flag.
 */
#include "wizards/EthernetPages.h"

#include "editor/EthernetAddressing.h"
#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "program/HeldRecords.h"
#include "widgets/EditorControls.h"
#include "wizards/WizardPageControls.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "platform/Latin1.h"
#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace vl::app {

namespace {

// The name, address, mask and gateway the connected unit holds: the first device's own values,
// which its pages show until the operator types others. Nothing without a unit connected.
struct UnitsOwnValues {
    QString name;
    IPInformation ip;
};

// Empty when the host has no controller callback, the callback returns null, the unit is not in
// vlConnected state, or it has no Parameter_1 record. Otherwise the values are copied as the unit
// holds them.
std::optional<UnitsOwnValues> ConnectedUnitsOwn(const WizardPanel& panel)
{
    const auto& controller = panel.Host().controller;
    const clsEthernetController* vl = controller ? controller() : nullptr;
    if (!vl || vl->ConnectionState() != vlConnected)
        return std::nullopt;
    // Created before the record is read and alive until the return, so every read below happens
    // while it exists.
    const HeldRecordsLook look(vl);
    const std::shared_ptr<clsParameter_1> par = vl->Parameter_1();
    if (!par)
        return std::nullopt;
    return UnitsOwnValues{par->strVL_Name(), {par->strIP_Address(), par->strSubnet_Mask(), par->strGateway()}};
}

constexpr const char* kNameCaption = "Vexlo Name:";
constexpr const char* kOnlyNameInstruction =
    "Please enter the name of the Vexlo. The length of the name can be no greater than 31 characters.";
constexpr const char* kFirstNameInstruction =
    "Please enter the name of the first Vexlo. The length of the name can be no greater than 31 characters.";
constexpr const char* kSecondNameInstruction =
    "Please enter the name of the second Vexlo. The length of the name can be no greater than 31 characters.";
constexpr const char* kOnlyIPInstruction = "Please enter the required IP information for the Vexlo.";
constexpr const char* kFirstIPInstruction = "Please enter the required IP information for the first Vexlo.";
constexpr const char* kSecondIPInstruction = "Please enter the required IP information for the second Vexlo. ";
constexpr const char* kDHCPNote =
    "If your network supports DHCP, you may want to have the VL obtain an IP address automatically. All units "
    "will still need static IP information in case of a failed DHCP request.";
// In the same order as the three boxes (address, mask, gateway); both constructor loops pair them
// by position k.
constexpr std::array<const char*, 3> kAddressingCaptions = {"IP Address:", "Subnet Mask:", "Gateway:"};
// Frame 9's boxes explain themselves; frame 10's have no tool tips.
constexpr std::array<const char*, 3> kFirstAddressingTips = {
    "Displays the static IP address.", "Displays the static subnet mask.", "Displays the static gateway."};
// Read in AddressSource order: ArrivalSetUp and ChosenSource index WZ_optDHCP with
// static_cast<std::size_t>(AddressSource), so this order must match those values.
constexpr std::array<const char*, 3> kSourceCaptions = {
    "Obtain an IP address from the wireless interface",
    "Obtain an IP address from the Ethernet interface",
    "Use static IP address",
};

// The label numbers of WZ_lblWizard on each page, as the main window numbers them.
constexpr int kFirstNameInstructionLabel = 11;
constexpr int kFirstNameLabel = 12;
constexpr int kSecondNameInstructionLabel = 14;
constexpr int kSecondNameLabel = 13;
constexpr int kFirstIPInstructionLabel = 15;
constexpr std::array<int, 3> kFirstAddressingLabels = {16, 17, 18};
constexpr int kFirstDHCPNoteLabel = 57;
constexpr int kSecondIPInstructionLabel = 24;
// Paired by position with kAddressingCaptions, so on the second page label 23 carries "IP
// Address:" and label 21 carries "Gateway:".
constexpr std::array<int, 3> kSecondAddressingLabels = {23, 22, 21};
constexpr int kSecondDHCPNoteLabel = 19;

// Wide enough for a dotted quad with room to spare.
constexpr int kAddressBoxWidth = 130;

// The run's device count: anything but one counts as two devices.
bool TwoDevices(const clsWizard& run) { return run.lngNumberOfVLsToConfigure() != 1; }

// A label beside a box: one line, never wrapped.
QLabel* BoxLabel(QWidget* page, int number, const char* text)
{
    QLabel* label = WizardLabel(page, number, text);
    label->setWordWrap(false);
    return label;
}

// The frame's layout: the one it has, or a new column.
QVBoxLayout* FrameLayout(QGroupBox* frame)
{
    // Reusing the frame's column keeps anything already in it above the new controls. A frame with
    // no QVBoxLayout gets a new one, which the constructor sets on the frame.
    if (auto* layout = qobject_cast<QVBoxLayout*>(frame->layout()))
        return layout;
    return new QVBoxLayout(frame);
}

}  // namespace

void InstallEthernetPages(WizardPanel& panel)
{
    WizardEngine& engine = panel.Engine();
    // Once is enough: a second set would put a second set of controls into the frames.
    if (dynamic_cast<EthernetNamePage*>(engine.Page(kFirstNameFrame)))
        return;
    // The frame number is the page's only state about which device it serves: SecondDevice
    // compares it with the second frame constant.
    engine.SetPage(kFirstNameFrame, std::make_unique<EthernetNamePage>(panel, kFirstNameFrame));
    engine.SetPage(kSecondNameFrame, std::make_unique<EthernetNamePage>(panel, kSecondNameFrame));
    engine.SetPage(kFirstIPFrame, std::make_unique<EthernetIPPage>(panel, kFirstIPFrame));
    engine.SetPage(kSecondIPFrame, std::make_unique<EthernetIPPage>(panel, kSecondIPFrame));
}

EthernetNamePage::EthernetNamePage(WizardPanel& panel, qint32 frame) : m_panel(panel), m_frame(frame)
{
    QGroupBox* page = panel.WZ_frmMain(frame);
    // Box index 0 or 1; it only sets the object-name suffix, so the two pages' boxes get different
    // names.
    const int box = SecondDevice() ? 1 : 0;
    // Left empty here: SetUpFirstName or SetUpSecondName sets the instruction text on each
    // arrival.
    WZ_lblInstruction = WizardLabel(page, SecondDevice() ? kSecondNameInstructionLabel : kFirstNameInstructionLabel, "");
    WZ_lblName = BoxLabel(page, SecondDevice() ? kSecondNameLabel : kFirstNameLabel, kNameCaption);
    WZ_txtVLName = Named(new QLineEdit(page), QStringLiteral("WZ_txtVLName_%1").arg(box));
    // Uses the same kWizardNameLength that ShowName cuts displayed names to.
    AcceptRecordText(WZ_txtVLName, kWizardNameLength);
    WZ_lblName->setBuddy(WZ_txtVLName);

    // Column order: instruction, an 8-pixel gap, then the label beside a box that takes the row's
    // spare width. The final stretch keeps everything at the top.
    QVBoxLayout* layout = FrameLayout(page);
    layout->addWidget(WZ_lblInstruction);
    layout->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->addWidget(WZ_lblName);
    row->addWidget(WZ_txtVLName, 1);
    layout->addLayout(row);
    layout->addStretch(1);
}

void EthernetNamePage::ArrivalSetUp()
{
    // The title is appended on every arrival, even when there is no run; without a run the
    // controls keep what they last showed.
    m_panel.Engine().AppendPageTitle(m_frame);
    const std::shared_ptr<clsWizard> run = m_panel.Engine().mobjWizard();
    if (!run)
        return;
    if (SecondDevice())
        SetUpSecondName(*run);
    else
        SetUpFirstName(*run);
}

void EthernetNamePage::SetUpFirstName(clsWizard& run)
{
    clsVL_Wizard& first = *run.VL_1();
    // With one device the stored name is shown as it is: no proposal, and blnVL_Name_Changed is
    // left untouched.
    if (!TwoDevices(run)) {
        WZ_lblInstruction->setText(Latin1(kOnlyNameInstruction));
        ShowName(first.strVL_Name());
        return;
    }
    WZ_lblInstruction->setText(Latin1(kFirstNameInstruction));
    // Only the first arrival with two devices proposes a name, because the flag set below makes
    // later arrivals show the stored name instead.
    if (first.blnVL_Name_Changed()) {
        ShowName(first.strVL_Name());
        return;
    }
    // The proposal is only shown: Next stores what the box holds.
    first.set_blnVL_Name_Changed(true);
    ShowName(FirstNameProposal(first.strVL_Name()));
}

void EthernetNamePage::SetUpSecondName(clsWizard& run)
{
    WZ_lblInstruction->setText(Latin1(kSecondNameInstruction));
    clsVL_Wizard& second = *run.VL_2();
    // Unlike the first device, the proposal is stored in VL_2 right away, and only on the first
    // arrival. When SecondNameProposal gives nothing, the stored name stays. The flag is set in
    // both cases.
    if (!second.blnVL_Name_Changed()) {
        second.set_blnVL_Name_Changed(true);
        if (const std::optional<QString> proposal = SecondNameProposal(run.VL_1()->strVL_Name()))
            second.set_strVL_Name(*proposal);
    }
    ShowName(second.strVL_Name());
}

void EthernetNamePage::ShowName(const QString& name)
{
    // A stored name longer than kWizardNameLength is cut here, so a Next without edits stores the
    // cut name.
    WZ_txtVLName->setText(name.left(kWizardNameLength));
}

// On refusal the current frame is set back to this page; on success the name is stored and the
// next frame is picked.
void EthernetNamePage::NextStep()
{
    const std::shared_ptr<clsWizard> run = m_panel.Engine().mobjWizard();
    if (!run)
        return;
    const QString name = WZ_txtVLName->text();
    // The connected unit's own name left as the page showed it passes unchecked (HeldRecords.h);
    // a name typed, a proposal and the second device's name are checked.
    const std::optional<UnitsOwnValues> unit = SecondDevice() ? std::nullopt : ConnectedUnitsOwn(m_panel);
    // Exact match only: one character changed means the name counts as typed and is checked.
    const bool unitsOwnName = unit && name == unit->name;
    // An empty name, or one that FitsField rejects, is refused with an error box.
    if (!unitsOwnName && (name.isEmpty() || !FitsField(WZ_txtVLName))) {
        MsgBox(Latin1(kEnterValidNameText), vbCritical);
        run->set_lngCurrentFrame(m_frame);
        return;
    }
    if (SecondDevice()) {
        // Letter case counts: "Office" and "office" are different names.
        if (name == run->VL_1()->strVL_Name()) {
            MsgBox(Latin1(kSecondNameEqualsFirstText), vbCritical);
            run->set_lngCurrentFrame(m_frame);
            return;
        }
        // Stored only after it passes both checks; a refused name leaves VL_2 as it was.
        run->VL_2()->set_strVL_Name(name);
        run->set_lngCurrentFrame(kFirstIPFrame);
        return;
    }
    run->VL_1()->set_strVL_Name(name);
    // With a count of 1 the run goes straight to the first IP page; any other count goes to the
    // second name page.
    run->set_lngCurrentFrame(TwoDevices(*run) ? kSecondNameFrame : kFirstIPFrame);
}

EthernetIPPage::EthernetIPPage(WizardPanel& panel, qint32 frame) : m_panel(panel), m_frame(frame)
{
    QGroupBox* page = panel.WZ_frmMain(frame);
    const int box = SecondDevice() ? 1 : 0;
    // The first page's instruction stays empty here because ArrivalSetUp chooses between the
    // only-device and first-device texts; the second page's text never changes.
    WZ_lblInstruction = WizardLabel(page, SecondDevice() ? kSecondIPInstructionLabel : kFirstIPInstructionLabel,
                                    SecondDevice() ? kSecondIPInstruction : "");
    // A reference to one of the two constant arrays; position k gives the label number for caption
    // k.
    const std::array<int, 3>& labels = SecondDevice() ? kSecondAddressingLabels : kFirstAddressingLabels;
    for (std::size_t k = 0; k < WZ_lblAddressing.size(); ++k)
        WZ_lblAddressing[k] = BoxLabel(page, labels[k], kAddressingCaptions[k]);
    WZ_txtIPAddress = Named(new QLineEdit(page), QStringLiteral("WZ_txtIPAddress_%1").arg(box));
    WZ_txtSubnetMask = Named(new QLineEdit(page), QStringLiteral("WZ_txtSubnetMask_%1").arg(box));
    WZ_txtGateway = Named(new QLineEdit(page), QStringLiteral("WZ_txtGateway_%1").arg(box));
    const std::array<QLineEdit*, 3> boxes{WZ_txtIPAddress, WZ_txtSubnetMask, WZ_txtGateway};
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        AcceptLatin1Only(boxes[k]);
        boxes[k]->setFixedWidth(kAddressBoxWidth);
        if (!SecondDevice())
            boxes[k]->setToolTip(Latin1(kFirstAddressingTips[k]));
        WZ_lblAddressing[k]->setBuddy(boxes[k]);
    }
    WZ_lblDHCPNote = WizardLabel(page, SecondDevice() ? kSecondDHCPNoteLabel : kFirstDHCPNoteLabel, kDHCPNote);
    for (std::size_t k = 0; k < WZ_optDHCP.size(); ++k) {
        // k + 3 * box numbers the options 0..2 on the first page and 3..5 on the second. For
        // example, the second page's static option is WZ_optDHCP_5.
        WZ_optDHCP[k] = Named(new QRadioButton(Latin1(kSourceCaptions[k]), page),
                              QStringLiteral("WZ_optDHCP_%1").arg(static_cast<int>(k) + 3 * box));
    }

    QVBoxLayout* layout = FrameLayout(page);
    layout->addWidget(WZ_lblInstruction);
    // Labels go in column 0 and boxes in column 1. Column 2 is empty and takes the stretch, so the
    // fixed-width boxes stay beside their labels.
    auto* grid = new QGridLayout;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        grid->addWidget(WZ_lblAddressing[k], static_cast<int>(k), 0);
        grid->addWidget(boxes[k], static_cast<int>(k), 1);
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addWidget(WZ_lblDHCPNote);
    for (QRadioButton* option : WZ_optDHCP)
        layout->addWidget(option);
    layout->addStretch(1);
}

void EthernetIPPage::ArrivalSetUp()
{
    m_panel.Engine().AppendPageTitle(m_frame);
    const std::shared_ptr<clsWizard> run = m_panel.Engine().mobjWizard();
    if (!run)
        return;
    const std::shared_ptr<clsVL_Wizard> device = Device(*run);
    // The boxes are refilled from the record on every arrival, so text typed and not stored by
    // Next is replaced.
    WZ_txtIPAddress->setText(device->strIP_Address());
    WZ_txtSubnetMask->setText(device->strSubnet_Mask());
    WZ_txtGateway->setText(device->strGateway());

    // Below the DHCP build level the device has no DHCP client: only the static address.
    const qint32 level = ProgramConnectionGlobals().glngFirmwareBuildLevel;
    const bool dhcp = level >= kDhcpBuildLevel;
    // Only the two DHCP options depend on the level; the static option always stays enabled.
    WZ_optDHCP[static_cast<std::size_t>(AddressSource::Wireless)]->setEnabled(dhcp);
    WZ_optDHCP[static_cast<std::size_t>(AddressSource::Ethernet)]->setEnabled(dhcp);
    const AddressSource shown = ShownAddressSource(level, device->lngDHCP_Enabled(), device->lngDHCP_Direction());
    QRadioButton* chosen = WZ_optDHCP[static_cast<std::size_t>(shown)];
    // All three options share the page as parent, so Qt's auto-exclusive radio buttons clear the
    // other two.
    chosen->setChecked(true);
    // Tab enters the choice at the chosen option; the arrow keys move among the options.
    for (QRadioButton* option : WZ_optDHCP)
        option->setFocusPolicy(option == chosen ? Qt::StrongFocus : Qt::ClickFocus);

    // The second page's instruction was set once in the constructor.
    if (!SecondDevice())
        WZ_lblInstruction->setText(Latin1(TwoDevices(*run) ? kFirstIPInstruction : kOnlyIPInstruction));
}

// On refusal the run stays on this frame. The first page of a two-device run goes to the second IP
// page; every other case goes to the frame FrameAfterIPInformation picks from whether a serial
// jack is present.
void EthernetIPPage::NextStep()
{
    const std::shared_ptr<clsWizard> run = m_panel.Engine().mobjWizard();
    if (!run)
        return;
    const IPInformation entry = PlainIPInformation(Typed());
    if (!Check(*run, entry)) {
        run->set_lngCurrentFrame(m_frame);
        return;
    }
    StoreIPInformation(*Device(*run), entry, ChosenSource());
    if (!SecondDevice() && TwoDevices(*run))
        run->set_lngCurrentFrame(kSecondIPFrame);
    else
        run->set_lngCurrentFrame(FrameAfterIPInformation(ConnectedDeviceHasSerialPort()));
}

// The second device is checked against the first device's stored address. It reads the
// subnet-warning flag but never writes it back; only the first device's check can change it.
bool EthernetIPPage::Check(const clsWizard& run, const IPInformation& entry)
{
    WizardEngine& engine = m_panel.Engine();
    if (SecondDevice())
        return CheckSecondIPInformation(entry, run.VL_1()->strIP_Address(), PC(), engine.blnSubnetWarningAccepted());
    // The connected unit's own address with its mask, or its own gateway, left as the page showed
    // them pass unchecked (HeldRecords.h): no question, no refusal.
    IPGroupsToCheck groups;
    if (const std::optional<UnitsOwnValues> unit = ConnectedUnitsOwn(m_panel)) {
        const IPInformation own = PlainIPInformation(unit->ip);
        // Example: the unit holds address A with mask M and the operator changes only the gateway.
        // Then address is false and gateway is true, so only the gateway group is checked. Without
        // a connected unit the groups keep their defaults.
        groups.address = !SameAddress(entry.ip, own.ip) || !SameAddress(entry.mask, own.mask);
        groups.gateway = !SameAddress(entry.gateway, own.gateway);
    }
    // An in/out value: CheckFirstIPInformation may change it, and it goes back to the engine.
    // WizardChoicePage::NextStep clears it at the start of each run.
    bool accepted = engine.blnSubnetWarningAccepted();
    const bool ok = CheckFirstIPInformation(entry, PC(), accepted, groups);
    engine.set_blnSubnetWarningAccepted(accepted);
    return ok;
}

std::shared_ptr<clsVL_Wizard> EthernetIPPage::Device(const clsWizard& run) const
{
    return SecondDevice() ? run.VL_2() : run.VL_1();
}

IPInformation EthernetIPPage::Typed() const
{
    return {WZ_txtIPAddress->text(), WZ_txtSubnetMask->text(), WZ_txtGateway->text()};
}

AddressSource EthernetIPPage::ChosenSource() const
{
    // Returns Static when neither DHCP option is checked, including when no option is checked at
    // all.
    for (AddressSource source : {AddressSource::Wireless, AddressSource::Ethernet})
        if (WZ_optDHCP[static_cast<std::size_t>(source)]->isChecked())
            return source;
    return AddressSource::Static;
}

PCSide EthernetIPPage::PC() const
{
    // The host address and mask stay empty when there is no controller or no general-information
    // record.
    PCSide pc;
    pc.askSubnetQuestion = ProgramState().options.glngShowIPAddressMessage != 0;
    const WizardPanelHost& host = m_panel.Host();
    const clsEthernetController* controller = host.controller ? host.controller() : nullptr;
    if (const std::shared_ptr<clsGeneralInformation> info = controller ? controller->GeneralInformation() : nullptr) {
        pc.hostIP = info->strHostIP();
        pc.hostMask = info->strHostSubnetMask();
    }
    return pc;
}

bool EthernetIPPage::ConnectedDeviceHasSerialPort() const
{
    const WizardPanelHost& host = m_panel.Host();
    const std::optional<SerialJacks> jacks = host.serialJacks ? host.serialJacks() : std::nullopt;
    // True when either jack count is at least one; no callback, or no value from it, counts as no
    // serial port.
    return jacks && (jacks->jack1 >= 1 || jacks->jack2 >= 1);
}

}  // namespace vl::app
