/*
 * Provides the base class shared by the serial wizard pages, together with the pages of the serial
 * choice, arrangement, transport, role and port frames. The path runs choice (Yes), arrangement,
 * transport, the role page for TCP without a serial-to-serial pair, then port and on to the first
 * line frame; choice No goes straight to finishing. Each page reads its initial state from the run
 * and the first device record on arrival. On Next it writes its answer into the run and both
 * device records and names the next frame with GoTo. Options are the panel's shared WZ_optWizard
 * buttons addressed by the kOption indices. PortPageFor decides from the stored arrangement,
 * transport and role which controls the port page shows and how it handles the address.
 */
#include "wizards/SerialPages.h"

#include "editor/SerialPortNumbers.h"
#include "program/PlainNumber.h"
#include "program/modGeneral.h"
#include "widgets/EditorControls.h"
#include "wizards/WizardCodes.h"
#include "wizards/WizardPageControls.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "common/IsValidIPAddress.h"
#include "platform/Latin1.h"
#include "platform/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>


namespace vl::app {

namespace {

// Indices into the panel's WZ_optWizard array: passed to AddOption when a page is built and to
// OptionChosen and ChooseOption afterwards.
constexpr int kOptionYes = 19;
constexpr int kOptionNo = 20;
constexpr int kOptionSerialToSerial = 21;
constexpr int kOptionSerialToEthernet = 22;
constexpr int kOptionTcp = 23;
constexpr int kOptionUdp = 24;
constexpr int kOptionServer = 25;
constexpr int kOptionClient = 26;
constexpr int kOptionBroadcast = 27;

// The broadcast step stores this address and mask. kNoAddress is what the port page stores for a
// blank mask, and what it puts into the address box in place of a broadcast address.
const QString kBroadcastAddress = QStringLiteral("255.255.255.255");
const QString kBroadcastMask = QStringLiteral("255.255.255.0");
const QString kNoAddress = QStringLiteral("0.0.0.0");

// Only spaces and tabs are trimmed by SerialPageNumber; any other character is left for
// PlainDigits to judge.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The partner's mask in the plain form the checks accepted: empty for a blank box ("no mask"),
// nothing when the text breaks the address rule.
std::optional<QString> PartnerMaskText(const QString& text)
{
    // trimmed() drops all whitespace, so a box holding only spaces counts as "no mask".
    if (text.trimmed().isEmpty())
        return QString();
    return CanonicalDottedQuad(text);
}

}  // namespace

// Trims spaces and tabs from both ends, takes at most one leading sign and hands the rest to
// PlainDigits. Example: " -12\t" becomes "-12", then 12 from PlainDigits, then -12.
std::optional<qint64> SerialPageNumber(const QString& text)
{
    QStringView rest(text);
    while (!rest.isEmpty() && IsBlank(rest.front()))
        rest = rest.mid(1);
    while (!rest.isEmpty() && IsBlank(rest.back()))
        rest.chop(1);
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    const std::optional<qint64> value = PlainDigits(rest);
    if (!value)
        return std::nullopt;
    // The sign is applied only after PlainDigits accepted the digits, so a bad digit string fails
    // whatever its sign.
    return negative ? -*value : *value;
}

// Examples: serial-to-Ethernet TCP as client gives the client page with an address check; a serial
// wizard's serial-to-serial TCP gives the server page with no address step. In another wizard,
// broadcast shows the broadcast page but stores no address.
PortPageLayout PortPageFor(qint32 WizardType, qint32 TypeOfSerialConfiguration, qint32 TransportType,
                           qint32 TransportRole)
{
    const bool tcp = TransportType == kTransportTcp;
    const bool udp = TransportType == kTransportUdp;
    // Only for serial-to-Ethernet with TCP does the role change the page; UDP and broadcast ignore
    // it.
    if (TypeOfSerialConfiguration == kSerialToEthernet) {
        if (tcp)
            return TransportRole == kRoleServer ? PortPageLayout{PortPageVariant::Server, PortAddressStep::Nothing}
                                                : PortPageLayout{PortPageVariant::Client, PortAddressStep::Check};
        if (udp)
            return {PortPageVariant::Udp, PortAddressStep::Check};
        return {PortPageVariant::Broadcast, PortAddressStep::Broadcast};
    }
    if (WizardType == kSerialWizard) {
        if (tcp)
            return {PortPageVariant::Server, PortAddressStep::Nothing};
        if (udp)
            return {PortPageVariant::Udp, PortAddressStep::Check};
        return {PortPageVariant::Broadcast, PortAddressStep::Broadcast};
    }
    // Outside the serial wizard and serial-to-Ethernet, no address step is taken for any
    // transport.
    if (tcp || udp)
        return {PortPageVariant::Server, PortAddressStep::Nothing};
    return {PortPageVariant::Broadcast, PortAddressStep::Nothing};
}

SerialWizardPage::SerialWizardPage(WizardPanel& panel, qint32 frame) : m_panel(panel), m_frame(frame) {}

WizardEngine& SerialWizardPage::Engine() const { return m_panel.Engine(); }

// The panel's group box for this page's frame; every control the page builds is created with it as
// parent.
QGroupBox* SerialWizardPage::Frame() const { return m_panel.WZ_frmMain(m_frame); }

std::shared_ptr<clsWizard> SerialWizardPage::Run() const { return Engine().mobjWizard(); }

std::shared_ptr<clsVL_Wizard> SerialWizardPage::VL_1() const { return Run()->VL_1(); }

std::shared_ptr<clsVL_Wizard> SerialWizardPage::VL_2() const { return Run()->VL_2(); }

// Pages choose the next frame by setting the run's current frame; setting the page's own frame
// keeps the walk on it.
void SerialWizardPage::GoTo(qint32 frame) const { Run()->set_lngCurrentFrame(frame); }

void SerialWizardPage::AppendPageTitle() const { Engine().AppendPageTitle(m_frame); }

// Created on first use as the frame's layout; later calls return the same column, so every Add
// helper appends to it in call order.
QVBoxLayout* SerialWizardPage::Column()
{
    if (!m_column) {
        m_column = new QVBoxLayout(Frame());
        m_column->setContentsMargins(10, 8, 10, 6);
        m_column->setSpacing(6);
    }
    return m_column;
}

QLabel* SerialWizardPage::AddLabel(int index, const QString& caption, int indent)
{
    // The label is made with empty text and captioned afterwards, so the caption can be any
    // QString rather than a Latin-1 literal.
    QLabel* label = WizardLabel(Frame(), index, "");
    label->setText(caption);
    // The indent is a left content margin, which keeps a description's text moved in under its
    // option.
    label->setContentsMargins(indent, 0, 0, 0);
    Column()->addWidget(label);
    return label;
}

void SerialWizardPage::AddOption(int index, const QString& caption)
{
    // Makes sure the frame has its column before the panel adds the option to the frame.
    Column();
    m_panel.AddOption(index, m_frame, caption);
}

// Adds the heading, then each option followed by its description when it has a description label
// index of 0 or more, and a closing stretch. The first option starts checked.
void SerialWizardPage::BuildAnswerPage(int headingLabel, const char* heading, std::initializer_list<AnswerOption> options)
{
    AddLabel(headingLabel, QString::fromLatin1(heading));
    for (const AnswerOption& answer : options) {
        AddOption(answer.option, QString::fromLatin1(answer.caption));
        if (answer.descriptionLabel >= 0)
            AddLabel(answer.descriptionLabel, QString::fromLatin1(answer.description), kDescriptionIndent);
    }
    Column()->addStretch(1);
    if (options.size() > 0)
        DesignChoice(options.begin()->option);
}

// A button the panel lacks counts as not chosen.
bool SerialWizardPage::OptionChosen(int index) const
{
    const QRadioButton* option = m_panel.WZ_optWizard[static_cast<std::size_t>(index)];
    return option && option->isChecked();
}

void SerialWizardPage::ChooseOption(int index) const { m_panel.ChooseOption(index); }

void SerialWizardPage::DesignChoice(int index) const
{
    if (QRadioButton* option = m_panel.WZ_optWizard[static_cast<std::size_t>(index)])
        option->setChecked(true);
}

void SerialWizardPage::SetOptionEnabled(int index, bool enabled) const
{
    if (QRadioButton* option = m_panel.WZ_optWizard[static_cast<std::size_t>(index)])
        option->setEnabled(enabled);
}

namespace {

// Frame 11: whether the devices' serial ports are to be configured at all.
class SerialChoicePage : public SerialWizardPage {
public:
    explicit SerialChoicePage(WizardPanel& panel) : SerialWizardPage(panel, kSerialChoiceFrame)
    {
        BuildAnswerPage(25, "Would you like to configure the Vexlo(s) for serial communications?",
                        {{kOptionYes, "Yes"}, {kOptionNo, "No"}});
    }

    void ArrivalSetUp() override
    {
        AppendPageTitle();
        // Any stored arrangement other than none shows Yes.
        ChooseOption(Run()->lngTypeOfSerialConfiguration() == kNoSerialConfiguration ? kOptionNo : kOptionYes);
    }

    // Yes only moves on; the arrangement is stored on the next page. No clears the arrangement,
    // turns serial off on both devices and skips to finishing.
    void NextStep() override
    {
        if (OptionChosen(kOptionYes)) {
            GoTo(kSerialArrangementFrame);
            return;
        }
        Run()->set_lngTypeOfSerialConfiguration(kNoSerialConfiguration);
        VL_1()->set_lngSerial_Enabled(0);
        VL_2()->set_lngSerial_Enabled(0);
        GoTo(kFinishingFrame);
    }
};

// Frame 12: serial-to-serial between two devices or serial-to-Ethernet from one.
class SerialArrangementPage : public SerialWizardPage {
public:
    explicit SerialArrangementPage(WizardPanel& panel) : SerialWizardPage(panel, kSerialArrangementFrame)
    {
        BuildAnswerPage(26, "Please select the type of configuration you wish to create.",
                        {{kOptionSerialToSerial, "Serial to Serial Configuration", 27,
                          "This configuration will configure two Vexlos to transmit serial data in a full duplex end to "
                          "end configuration."},
                         {kOptionSerialToEthernet, "Serial to Ethernet Configuration", 28,
                          "This configuration will configure one Vexlo to convert and transmit serial data into "
                          "Ethernet data over the wireless network."}});
    }

    // The serial wizard enables both options and picks none, so the radio state of the last visit
    // stays. Other wizards choose from the device count their network pages stored.
    void ArrivalSetUp() override
    {
        AppendPageTitle();
        const std::shared_ptr<clsWizard> run = Run();
        if (run->WizardType() == kSerialWizard) {
            // The serial wizard lets the operator choose either; the last choice stays.
            SetOptionEnabled(kOptionSerialToSerial, true);
            SetOptionEnabled(kOptionSerialToEthernet, true);
        } else if (run->lngNumberOfVLsToConfigure() != 1) {
            SetOptionEnabled(kOptionSerialToSerial, true);
            ChooseOption(run->lngTypeOfSerialConfiguration() == kSerialToEthernet ? kOptionSerialToEthernet
                                                                                  : kOptionSerialToSerial);
        } else {
            // Serial-to-serial needs two devices.
            SetOptionEnabled(kOptionSerialToSerial, false);
            ChooseOption(kOptionSerialToEthernet);
        }
    }

    // Serial is enabled on the second device only for serial-to-serial. Example:
    // serial-to-Ethernet in the serial wizard stores one device, second device serial 0.
    void NextStep() override
    {
        const std::shared_ptr<clsWizard> run = Run();
        const bool serialToSerial = OptionChosen(kOptionSerialToSerial);
        run->set_lngTypeOfSerialConfiguration(serialToSerial ? kSerialToSerial : kSerialToEthernet);
        VL_1()->set_lngSerial_Enabled(1);
        VL_2()->set_lngSerial_Enabled(serialToSerial ? 1 : 0);
        // The other wizards keep the number of devices their network pages chose.
        if (run->WizardType() == kSerialWizard)
            run->set_lngNumberOfVLsToConfigure(serialToSerial ? 2 : 1);
        GoTo(kTransportFrame);
    }
};

// Frame 13: TCP, UDP or broadcast, the same for both devices.
class SerialTransportPage : public SerialWizardPage {
public:
    explicit SerialTransportPage(WizardPanel& panel) : SerialWizardPage(panel, kTransportFrame)
    {
        BuildAnswerPage(29, "Please select the connection type of your configuration.",
                        {{kOptionTcp, "TCP Connection", 30,
                          "The Transmission Control Protocol is a connection oriented protocol that provides a "
                          "reliable end to end delivery of data."},
                         {kOptionUdp, "UDP Connection", 31,
                          "The User Datagram Protocol is a connectionless protocol that provides a 'best effort' end "
                          "to end delivery of data. (Faster)"},
                         {kOptionBroadcast, "Broadcast (Connection-less)", 20,
                          "The Broadcast network type is a connectionless network between all devices in the "
                          "wireless network."}});
    }

    void ArrivalSetUp() override
    {
        AppendPageTitle();
        // A stored type other than the three leaves the options as they were.
        switch (VL_1()->lngSerial_Transport_Type()) {
        case kTransportTcp: ChooseOption(kOptionTcp); break;
        case kTransportUdp: ChooseOption(kOptionUdp); break;
        case kTransportBroadcast: ChooseOption(kOptionBroadcast); break;
        default: break;
        }
    }

    // TCP with a serial-to-serial pair fixes the roles and skips the role page, while other TCP
    // runs ask for the role. UDP and broadcast make both devices clients and go straight to the
    // port page.
    void NextStep() override
    {
        if (OptionChosen(kOptionTcp)) {
            SetBoth(kTransportTcp);
            if (Run()->lngTypeOfSerialConfiguration() != kSerialToSerial) {
                GoTo(kRoleFrame);
                return;
            }
            // A serial-to-serial pair: the first device listens, its partner connects.
            VL_1()->set_lngSerial_Transport_Role(kRoleServer);
            VL_2()->set_lngSerial_Transport_Role(kRoleClient);
        } else {
            SetBoth(OptionChosen(kOptionUdp) ? kTransportUdp : kTransportBroadcast);
            VL_1()->set_lngSerial_Transport_Role(kRoleClient);
            VL_2()->set_lngSerial_Transport_Role(kRoleClient);
        }
        GoTo(kPortFrame);
    }

private:
    // Both devices always share one transport type.
    void SetBoth(qint32 type) const
    {
        VL_1()->set_lngSerial_Transport_Type(type);
        VL_2()->set_lngSerial_Transport_Type(type);
    }
};

// Frame 14: the TCP role of the one serial-to-Ethernet device.
class SerialRolePage : public SerialWizardPage {
public:
    explicit SerialRolePage(WizardPanel& panel) : SerialWizardPage(panel, kRoleFrame)
    {
        BuildAnswerPage(34, "Please select the connection type of your configuration.",
                        {{kOptionServer, "Server Role", 33,
                          "Under the Client/Server model, the Server will be looking actively for a Clients request "
                          "for a connection."},
                         {kOptionClient, "Client Role", 32,
                          "Under the Client/Server model, the Client will request a connection to the Server."}});
    }

    void ArrivalSetUp() override
    {
        AppendPageTitle();
        // Any stored role other than server shows Client.
        ChooseOption(VL_1()->lngSerial_Transport_Role() == kRoleServer ? kOptionServer : kOptionClient);
    }

    void NextStep() override
    {
        // Only the first device's role is set: this page is reached only when no serial-to-serial
        // pair is configured.
        VL_1()->set_lngSerial_Transport_Role(OptionChosen(kOptionServer) ? kRoleServer : kRoleClient);
        GoTo(kPortFrame);
    }
};

const QString kPortNote = QStringLiteral("Note: The normal range for ports is between 1024 and 10000.") +
                          QString(31, u' ') +
                          QStringLiteral("If you do not know which port number to use, leave the default.");

// Frame 15: the one port number of the serial connection and, where the connection needs one,
// the address and mask of the server or partner it sends to.
class SerialPortPage : public SerialWizardPage {
public:
    // The address and mask rows always exist; each arrival shows or hides them and recaptions them
    // for the current variant.
    explicit SerialPortPage(WizardPanel& panel) : SerialWizardPage(panel, kPortFrame)
    {
        QGroupBox* frame = Frame();
        WZ_lblHeading = AddLabel(36, QString());
        // One grid, so that the port and address boxes line up; the port note spans it.
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        WZ_lblPort = Named(new QLabel(Latin1("Port Number:"), frame), QStringLiteral("WZ_lblWizard_43"));
        WZ_txtPortNumber = NewBox(QStringLiteral("WZ_txtPortNumber"));
        WZ_lblAddress = Named(new QLabel(frame), QStringLiteral("WZ_lblWizard_48"));
        WZ_lblSubnet = Named(new QLabel(frame), QStringLiteral("WZ_lblWizard_49"));
        WZ_txtServerIPAddress = NewBox(QStringLiteral("WZ_txtServerIPAddress"));
        WZ_txtServerSubnet = NewBox(QStringLiteral("WZ_txtServerSubnet"));
        QLabel* portNote = WizardLabel(frame, 35, "");
        portNote->setText(kPortNote);
        grid->addWidget(WZ_lblPort, 0, 0);
        grid->addWidget(WZ_txtPortNumber, 0, 1);
        grid->addWidget(portNote, 1, 0, 1, 3);
        grid->addWidget(WZ_lblAddress, 2, 0);
        grid->addWidget(WZ_txtServerIPAddress, 2, 1);
        grid->addWidget(WZ_lblSubnet, 3, 0);
        grid->addWidget(WZ_txtServerSubnet, 3, 1);
        grid->setColumnStretch(2, 1);
        Column()->addLayout(grid);
        WZ_lblNote = AddLabel(50, QString());
        Column()->addStretch(1);
    }

    // The boxes are filled before the variant is shown, so ShowAddressForm sees the stored address
    // when it replaces a broadcast address.
    void ArrivalSetUp() override
    {
        AppendPageTitle();
        const std::shared_ptr<clsVL_Wizard> vl1 = VL_1();
        WZ_txtPortNumber->setText(QString::number(vl1->lngSerial_Destination_Port()));
        WZ_txtServerIPAddress->setText(vl1->strSerial_IP_Address());
        WZ_txtServerSubnet->setText(vl1->strSerial_Subnet_Mask());
        switch (Layout().variant) {
        case PortPageVariant::Client: WZ_ShowClientPortPage(); break;
        case PortPageVariant::Server: WZ_ShowServerPortPage(); break;
        case PortPageVariant::Udp: WZ_ShowUDPPortPage(); break;
        case PortPageVariant::Broadcast: WZ_ShowBroadcastPortPage(); break;
        }
    }

    // The page sets its own frame first, so every early return keeps the walk on the port page.
    // The port is stored before the address check, so a refused address still leaves the new port
    // in both records.
    void NextStep() override
    {
        const std::optional<qint32> port = CheckedPort();
        GoTo(kPortFrame);
        if (!port)
            return;
        StorePort(*port);
        switch (Layout().addressStep) {
        case PortAddressStep::Check: {
            // A true result refuses the page, and the address and mask stay unstored.
            if (WZ_ValidateServerAddress())
                return;
            // The forms just checked; a blank mask is stored as 0.0.0.0.
            const QString mask = PartnerMaskText(WZ_txtServerSubnet->text()).value_or(QString());
            VL_1()->set_strSerial_IP_Address(CanonicalDottedQuad(WZ_txtServerIPAddress->text()).value_or(kNoAddress));
            VL_1()->set_strSerial_Subnet_Mask(mask.isEmpty() ? kNoAddress : mask);
            break;
        }
        // Broadcast overwrites the address and mask with the broadcast values, whatever the boxes
        // hold.
        case PortAddressStep::Broadcast:
            VL_1()->set_strSerial_IP_Address(kBroadcastAddress);
            VL_1()->set_strSerial_Subnet_Mask(kBroadcastMask);
            break;
        // Server and the other wizards' cases leave the stored address and mask as they are.
        case PortAddressStep::Nothing: break;
        }
        GoTo(kFirstLineFrame);
    }

    void WZ_ShowClientPortPage()
    {
        ShowAddressForm(Latin1("Please select the port number and IP address of the Server to connect to."),
                        Latin1("Server IP Address:"), Latin1("Server Subnet:"),
                        Latin1("Note: You will need to tell the Vexlo the server it is you wish\r\n"
                               "      to communicate with by filling in the Server IP Address and Subnet."));
    }

    void WZ_ShowServerPortPage()
    {
        // The server page hides the address rows and the note, leaving only the heading and the
        // port.
        WZ_lblHeading->setText(Latin1("Please select the port number that you wish to use for serial communication."));
        SetAddressRowsVisible(false);
        WZ_lblNote->setVisible(false);
    }

    void WZ_ShowUDPPortPage()
    {
        ShowAddressForm(Latin1("Please select the port number and IP address of the device to send data to."),
                        Latin1("Partner IP Address:"), Latin1("Partner Subnet:"),
                        Latin1("Note: You will need to tell the Vexlo the IP Address and Subnet\r\n"
                               "      of the device (PC, VL, etc.) you wish to communicate with."));
    }

    void WZ_ShowBroadcastPortPage()
    {
        // The broadcast page hides the address rows but shows its own note.
        WZ_lblHeading->setText(Latin1("Please select the port number that all serial data will be sent/received on."));
        SetAddressRowsVisible(false);
        WZ_lblNote->setText(Latin1("Note: The IP Address and Subnet of the Vexlo is \r\n"
                                   "           pre-programmed in to all broadcast devices on the network."));
        WZ_lblNote->setVisible(true);
    }

    // True refuses the page: the address or mask is no host address, or lies outside the first
    // device's subnet and the operator does not want it.
    bool WZ_ValidateServerAddress() const
    {
        // Both fields are brought to their canonical forms before the checks. A blank mask passes
        // as an empty string, while an address or mask that breaks the address rule fails at once.
        const std::optional<QString> address = CanonicalDottedQuad(WZ_txtServerIPAddress->text());
        const std::optional<QString> mask = PartnerMaskText(WZ_txtServerSubnet->text());
        if (!address || !mask || !IsValidHostAddress(*address, *mask)) {
            MsgBox(Latin1("The IP address/subnet mask you have chosen is not valid!"), vbCritical | vbOKOnly);
            return true;
        }
        const std::shared_ptr<clsVL_Wizard> vl1 = VL_1();
        // A subnet mismatch refuses only when the operator answers No; Yes accepts the address.
        if (!IsSameSubnet(*address, *mask, vl1->strIP_Address(), vl1->strSubnet_Mask())) {
            return MsgBox(Latin1("The subnet you have specified for serial communication does not match the\r\n"
                                 "subnet of the Vexlo. Are you sure you want to continue?"),
                          vbYesNo | vbInformation) == vbNo;
        }
        return false;
    }

private:
    QLineEdit* NewBox(const QString& name)
    {
        auto* box = Named(new QLineEdit(Frame()), name);
        box->setFixedWidth(120);
        AcceptLatin1Only(box);
        return box;
    }

    // Worked out afresh from the run's stored values on each call, so it follows changes made on
    // earlier pages.
    PortPageLayout Layout() const
    {
        const std::shared_ptr<clsWizard> run = Run();
        const std::shared_ptr<clsVL_Wizard> vl1 = run->VL_1();
        return PortPageFor(run->WizardType(), run->lngTypeOfSerialConfiguration(), vl1->lngSerial_Transport_Type(),
                           vl1->lngSerial_Transport_Role());
    }

    void ShowAddressForm(const QString& heading, const QString& address, const QString& subnet, const QString& note)
    {
        WZ_lblHeading->setText(heading);
        WZ_lblAddress->setText(address);
        WZ_lblSubnet->setText(subnet);
        WZ_lblNote->setText(note);
        SetAddressRowsVisible(true);
        WZ_lblNote->setVisible(true);
        // The broadcast address names no server or partner.
        if (WZ_txtServerIPAddress->text() == kBroadcastAddress)
            WZ_txtServerIPAddress->setText(kNoAddress);
    }

    // The heading, port row and note label are not part of this set.
    void SetAddressRowsVisible(bool visible)
    {
        for (QWidget* control : {static_cast<QWidget*>(WZ_lblAddress), static_cast<QWidget*>(WZ_txtServerIPAddress),
                                 static_cast<QWidget*>(WZ_lblSubnet), static_cast<QWidget*>(WZ_txtServerSubnet)})
            control->setVisible(visible);
    }

    // The port box's number, once any question about it has been answered; nothing after a
    // refusal (its message box shown).
    std::optional<qint32> CheckedPort() const
    {
        // CheckPortNumber classifies the text. A reserved port is accepted only after the operator
        // answers Yes; invalid and too-large ports show their message and give nothing.
        const PortVerdict verdict = CheckPortNumber(WZ_txtPortNumber->text());
        switch (verdict.check) {
        case PortCheck::Invalid:
            MsgBox(Latin1("You have entered an invalid port number!"), vbCritical | vbOKOnly);
            return std::nullopt;
        case PortCheck::AboveMaximum:
            MsgBox(Latin1("You have entered a port number greater than 65,535!"), vbCritical | vbOKOnly);
            return std::nullopt;
        case PortCheck::Reserved:
            if (MsgBox(Latin1(kReservedPortQuestion), vbYesNo) == vbNo)
                return std::nullopt;
            return verdict.port;
        case PortCheck::Accepted: return verdict.port;
        }
        // Reached only for a verdict outside the four handled cases, which is treated as a
        // refusal.
        return std::nullopt;
    }

    // One port serves as both source and destination on both devices.
    void StorePort(qint32 port) const
    {
        VL_1()->set_lngSerial_Source_Port(port);
        VL_2()->set_lngSerial_Source_Port(port);
        VL_1()->set_lngSerial_Destination_Port(port);
        VL_2()->set_lngSerial_Destination_Port(port);
    }

    QLabel* WZ_lblHeading = nullptr;  // WZ_lblWizard(36)
    QLabel* WZ_lblPort = nullptr;     // (43)
    QLabel* WZ_lblAddress = nullptr;  // (48)
    QLabel* WZ_lblSubnet = nullptr;   // (49)
    QLabel* WZ_lblNote = nullptr;     // (50)
    QLineEdit* WZ_txtPortNumber = nullptr;
    QLineEdit* WZ_txtServerIPAddress = nullptr;
    QLineEdit* WZ_txtServerSubnet = nullptr;
};

}  // namespace

// Installs the choice, arrangement, transport, role and port pages on their frames in place of
// whatever pages were there.
void InstallSerialPages(WizardPanel& panel)
{
    WizardEngine& engine = panel.Engine();
    // The pages build their controls on the frames: a second installation would build them twice.
    if (dynamic_cast<SerialChoicePage*>(engine.Page(kSerialChoiceFrame)))
        return;
    engine.SetPage(kSerialChoiceFrame, std::make_unique<SerialChoicePage>(panel));
    engine.SetPage(kSerialArrangementFrame, std::make_unique<SerialArrangementPage>(panel));
    engine.SetPage(kTransportFrame, std::make_unique<SerialTransportPage>(panel));
    engine.SetPage(kRoleFrame, std::make_unique<SerialRolePage>(panel));
    engine.SetPage(kPortFrame, std::make_unique<SerialPortPage>(panel));
}

}  // namespace vl::app
