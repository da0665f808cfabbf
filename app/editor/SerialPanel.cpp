#include "editor/SerialPanel.h"

#include "editor/SerialPortNumbers.h"
#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include "common/IsValidIPAddress.h"
#include "platform/MsgBox.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace vl::app {

namespace {

constexpr int kTypeTcp = 0;
constexpr int kTypeUdp = 1;
constexpr int kTypeBroadcast = 2;
constexpr qint32 kServerRole = 0;
constexpr qint32 kClientRole = 1;
constexpr qint32 kSerialType = 1;          // Boot_Block.lngSerial_Type_1 of a port the panel writes
constexpr qint32 kTransportLevel = 1;      // build level of the transport settings
constexpr qint32 kPartNumberLevel = 5;     // build level from which a "502" board has a port

const QString kServer = QStringLiteral("Server");
const QString kClient = QStringLiteral("Client");
const QString kBroadcastAddress = QStringLiteral("255.255.255.255");

// The labels the apply step turns red.
constexpr std::size_t kSourcePortLabel = 1;
constexpr std::size_t kDestinationAddressLabel = 2;
constexpr std::size_t kDestinationPortLabel = 3;
constexpr std::size_t kTransportRoleLabel = 4;
constexpr std::size_t kTransportTypeLabel = 5;
constexpr std::size_t kPacketTypeLabel = 6;
constexpr std::size_t kParityBitLabel = 8;
constexpr std::size_t kStopBitsLabel = 9;
constexpr std::size_t kDataBitsLabel = 10;
constexpr std::size_t kBaudRateLabel = 11;

// Which of the three boxes take input in each transport case, and whether the destination shows
// the broadcast address instead of the record's.
struct TransportFieldStates {
    bool sourcePort;
    bool destinationAddress;
    bool destinationPort;
    bool broadcast;
};
constexpr TransportFieldStates kUdpFields{false, true, true, false};
constexpr TransportFieldStates kBroadcastFields{false, false, true, true};
constexpr TransportFieldStates kTcpServerFields{true, false, false, false};
constexpr TransportFieldStates kTcpClientFields{false, true, true, false};

QComboBox* List(QWidget* parent, const QString& name, const QString& toolTip)
{
    auto* list = Named(new QComboBox(parent), name);
    list->setToolTip(toolTip);
    return list;
}

// A list as designed: no entry selected, and the locked colour while it is still usable.
void FinishDesignList(QComboBox* list)
{
    list->setCurrentIndex(-1);
    SetComboBackColor(list, false);
}

// Selects entry `index` when the list has it; another index leaves the selection as it was.
void SelectListIndex(QComboBox* list, qint32 index)
{
    if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

// Shows a transport value of the record: the entry of that index, or no entry at all for a value
// the list has no entry for. The apply step refuses a list without a selection until the operator
// picks one.
void ShowListIndex(QComboBox* list, qint32 index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void SelectFirstEntryWhereNone(QComboBox* list)
{
    if (list->currentIndex() < 0)
        list->setCurrentIndex(0);
}

// The destination as typed in its plain form, when it is an address a client can send to.
std::optional<QString> DestinationAddress(const QString& text)
{
    const std::optional<QString> address = CanonicalDottedQuad(text);
    if (!address || !IsValidHostAddress(*address, QString()))
        return std::nullopt;
    return address;
}

}  // namespace

bool SerialPortFitted(const clsBoot_Block& boot, qint32 buildLevel)
{
    if (boot.lngPop_Serial_Jack_1() > 0 || boot.lngPop_Serial_Jack_2() > 0)
        return true;
    return buildLevel >= kPartNumberLevel && boot.strPart_Number_PCB().contains(QStringLiteral("502"));
}

SerialPanel::SerialPanel(SerialPanelHost host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("SerialPanel"));
    BuildControls();
    std::vector<const QWidget*> shown = LineControls();
    const std::vector<const QWidget*> transport = TransportControls();
    shown.insert(shown.end(), transport.begin(), transport.end());
    shown.push_back(SC_chkPortEnabled);
    m_shown = ControlsAsLoaded(std::move(shown));
}

std::vector<const QWidget*> SerialPanel::LineControls() const
{
    return {SC_cboBaudRate, SC_cboDataBits, SC_cboStopBits, SC_cboParityBit};
}

std::vector<const QWidget*> SerialPanel::TransportControls() const
{
    return {SC_cboTransportType, SC_cboTransportRole, SC_cboPacketType, SC_txtSourcePortNumber,
            SC_txtDestinationIPAddress, SC_txtDestinationPortNumber};
}

void SerialPanel::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    frmConfigure = Named(new QGroupBox(QStringLiteral("Serial Configuration"), this), QStringLiteral("frmConfigure_2"));
    outer->addWidget(frmConfigure);
    auto* layout = new QVBoxLayout(frmConfigure);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);

    SC_chkPortEnabled = Named(new QCheckBox(QStringLiteral("Enable Serial Port"), this), QStringLiteral("SC_chkPortEnabled"));
    SC_chkPortEnabled->setToolTip(QStringLiteral("Allows you to enable/disable the serial Data port."));
    layout->addWidget(SC_chkPortEnabled);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(8);
    auto* network = new QVBoxLayout;
    network->setSpacing(6);
    network->addWidget(BuildTransportFrame());
    network->addWidget(BuildAddressFrame(0, 0, 1, SC_txtSourceIPAddress, SC_txtSourcePortNumber));
    network->addWidget(BuildAddressFrame(1, 2, 3, SC_txtDestinationIPAddress, SC_txtDestinationPortNumber));
    network->addStretch(1);
    columns->addLayout(network, 1);
    auto* line = new QVBoxLayout;
    line->addWidget(BuildLineFrame());
    line->addStretch(1);
    columns->addLayout(line, 1);
    layout->addLayout(columns);
    layout->addStretch(1);

    SC_txtSourceIPAddress->setToolTip(
        QStringLiteral("Displays/sets the IP address that the VL should listen on for a client connection."));
    SC_txtSourcePortNumber->setToolTip(
        QStringLiteral("Displays/sets the TCP/UDP port that the VL should listen on for a client connection."));
    SC_txtDestinationIPAddress->setToolTip(
        QStringLiteral("Displays/sets the IP address of the server that the VL will connect with."));
    SC_txtDestinationPortNumber->setToolTip(
        QStringLiteral("Displays/sets the TCP/UDP port of the server that the VL will connect with."));
    for (QLineEdit* box : {SC_txtSourceIPAddress, SC_txtSourcePortNumber, SC_txtDestinationIPAddress,
                           SC_txtDestinationPortNumber}) {
        AcceptLatin1Only(box);
        SetTextBoxLocked(box, true);
    }

    connect(SC_chkPortEnabled, &QCheckBox::toggled, this, [this] { SC_chkPortEnabled_Click(); });
    connect(SC_cboTransportType, &QComboBox::currentIndexChanged, this, [this] { SC_cboTransportType_Click(); });
    connect(SC_cboTransportRole, &QComboBox::currentIndexChanged, this, [this] { SC_cboTransportRole_Click(); });
}

QGroupBox* SerialPanel::AddFrame(std::size_t index, const QString& caption)
{
    auto* frame = Named(new QGroupBox(caption, this), QStringLiteral("SC_frmSerialSettings_%1").arg(index));
    SC_frmSerialSettings[index] = frame;
    auto* grid = new QGridLayout(frame);
    grid->setColumnStretch(1, 1);
    return frame;
}

void SerialPanel::AddRow(QGroupBox* frame, std::size_t label, const QString& caption, QWidget* control)
{
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    const int row = grid->count() / 2;  // a label and a control on each row before this one
    SC_lbl[label] = Named(new QLabel(caption, frame), QStringLiteral("SC_lbl_%1").arg(label));
    grid->addWidget(SC_lbl[label], row, 0);
    grid->addWidget(control, row, 1);
    if (auto* list = qobject_cast<QComboBox*>(control))
        FinishDesignList(list);
}

QGroupBox* SerialPanel::BuildTransportFrame()
{
    QGroupBox* frame = AddFrame(2, QStringLiteral("Ethernet Settings"));
    SC_cboTransportType = List(frame, QStringLiteral("SC_cboTransportType"),
                               QStringLiteral("Displays/sets whether the VL will use TCP or UDP for serial communications."));
    for (const char* type : {"TCP", "UDP", "Broadcast"})
        SC_cboTransportType->addItem(QString::fromLatin1(type), 0);
    SC_cboTransportRole = List(frame, QStringLiteral("SC_cboTransportRole"),
                               QStringLiteral("Displays/sets whether the VL is a client or a server for serial communications."));
    SC_cboTransportRole->addItem(kServer, 0);
    SC_cboTransportRole->addItem(kClient, 0);
    SC_cboPacketType = List(frame, QStringLiteral("SC_cboPacketType"),
                            QStringLiteral("Displays/sets the type of packet used for serial communications."));
    SC_cboPacketType->addItem(QStringLiteral("Raw Data"), 0);

    AddRow(frame, 5, QStringLiteral("Transport Type:"), SC_cboTransportType);
    AddRow(frame, 4, QStringLiteral("Transport Role:"), SC_cboTransportRole);
    AddRow(frame, 6, QStringLiteral("Packet Type:"), SC_cboPacketType);
    return frame;
}

QGroupBox* SerialPanel::BuildAddressFrame(std::size_t index, std::size_t addressLabel, std::size_t portLabel,
                                          QLineEdit*& address, QLineEdit*& port)
{
    const bool listening = index == 0;
    QGroupBox* frame = AddFrame(index, listening ? QStringLiteral("Listen on (Server)") : QStringLiteral("Connect to (Client)"));
    const QString prefix = listening ? QStringLiteral("SC_txtSource") : QStringLiteral("SC_txtDestination");
    address = Named(new QLineEdit(frame), prefix + QStringLiteral("IPAddress"));
    port = Named(new QLineEdit(frame), prefix + QStringLiteral("PortNumber"));
    AddRow(frame, addressLabel, QStringLiteral("IP Address:"), address);
    AddRow(frame, portLabel, QStringLiteral("Port Number:"), port);
    return frame;
}

QGroupBox* SerialPanel::BuildLineFrame()
{
    QGroupBox* frame = AddFrame(3, QStringLiteral("Serial Port Settings"));
    SC_cboBaudRate = List(frame, QStringLiteral("SC_cboBaudRate"),
                          QStringLiteral("Displays/sets the baud rate used for serial communications on the Data port."));
    for (const qint32 baud : {600, 1200, 2400, 4800, 9600, 19200, 28800, 38400, 57600, 115200})
        SC_cboBaudRate->addItem(QString::number(baud), baud);
    SC_cboDataBits = List(frame, QStringLiteral("SC_cboDataBits"),
                          QStringLiteral("Displays/sets the number of data bits used for serial communications on the Data port."));
    for (const qint32 bits : {7, 8})
        SC_cboDataBits->addItem(QString::number(bits), bits);
    SC_cboStopBits = List(frame, QStringLiteral("SC_cboStopBits"),
                          QStringLiteral("Displays/sets the number of stop bits used for serial communications on the Data port."));
    for (const qint32 bits : {1, 2})
        SC_cboStopBits->addItem(QString::number(bits), bits);
    SC_cboParityBit = List(frame, QStringLiteral("SC_cboParityBit"),
                           QStringLiteral("Displays/sets the parity bit used for serial communications on the Data port."));
    qint32 parity = 0;
    for (const char* name : {"None", "Odd", "Even", "Mark", "Space"})
        SC_cboParityBit->addItem(QString::fromLatin1(name), parity++);

    AddRow(frame, 11, QStringLiteral("Baud Rate:"), SC_cboBaudRate);
    AddRow(frame, 10, QStringLiteral("Data Bits:"), SC_cboDataBits);
    AddRow(frame, 9, QStringLiteral("Stop Bits:"), SC_cboStopBits);
    AddRow(frame, 8, QStringLiteral("Parity Bit:"), SC_cboParityBit);
    return frame;
}

clsEthernetController* SerialPanel::Controller() const
{
    clsEthernetController* vl = m_host.controller ? m_host.controller() : nullptr;
    // While a connection is being made the records hold no unit's values yet (or another's).
    return vl && vl->ConnectionState() == vlConnected ? vl : nullptr;
}

qint32 SerialPanel::BuildLevel() const { return m_host.glngFirmwareBuildLevel ? m_host.glngFirmwareBuildLevel() : 0; }

bool SerialPanel::ApplyConditionHolds() const
{
    const clsEthernetController* vl = Controller();
    const std::shared_ptr<clsBoot_Block> boot = vl ? vl->Boot_Block() : nullptr;
    return boot && boot->lngSerial_Type_1() == kSerialType && boot->lngPop_Serial_Jack_1() > 0;
}

bool SerialPanel::TransportSettingsApply() const { return ApplyConditionHolds() && BuildLevel() >= kTransportLevel; }

void SerialPanel::SC_LoadSettings()
{
    m_loaded = DeviceBinding(m_host.controller ? m_host.controller() : nullptr);
    clsEthernetController* vl = Controller();
    const HeldRecordsLook look(vl);
    const std::shared_ptr<clsBoot_Block> boot = vl ? vl->Boot_Block() : nullptr;
    const std::shared_ptr<clsParameter_1> par = vl ? vl->Parameter_1() : nullptr;
    bool transportShown = false;
    if (!boot || !par) {
        SC_chkPortEnabled->setEnabled(false);
    } else if (!SerialPortFitted(*boot, BuildLevel())) {
        // Shown switched off; the record's enable stays as the unit has it.
        SC_chkPortEnabled->setEnabled(false);
    } else {
        if (BuildLevel() < kTransportLevel) {
            // The box cannot be changed here: it only shows the record's enable, which the apply
            // step then leaves as it is, and unlocks nothing of the transport settings.
            SC_chkPortEnabled->setEnabled(false);
            const QSignalBlocker quiet(SC_chkPortEnabled);
            SC_chkPortEnabled->setChecked(par->lngPort_Enabled_1() == 1);
        } else {
            LoadTransportSettings(*par);
            transportShown = true;
        }
        LoadLineSettings(*par);
    }
    SelectFirstEntriesWhereNone(transportShown);
    LockWhatTheApplyStepWouldNotWrite();
    if (!ComboLocked(SC_cboBaudRate))
        SC_cboBaudRate->setFocus();
    m_shown.Loaded();
}

void SerialPanel::LoadTransportSettings(clsParameter_1& par)
{
    SC_chkPortEnabled->setEnabled(true);
    // Only 1 is an enabled port; any other value (an erased -1) shows it disabled, with its fields
    // locked, as the apply step would write it.
    SC_chkPortEnabled->setChecked(par.lngPort_Enabled_1() == 1);
    SC_txtSourceIPAddress->setText(m_host.selectedVLIP ? m_host.selectedVLIP() : QString());
    SC_txtSourcePortNumber->setText(QString::number(par.lngSerial_Source_Port_1()));
    SC_txtDestinationIPAddress->setText(RecordDestinationAddress());
    SC_txtDestinationPortNumber->setText(QString::number(par.lngSerial_Destination_Port_1()));
    // The type's handler rebuilds the roles for the type shown.
    ShowListIndex(SC_cboTransportType, par.lngSerial_Transport_Type_1());
    const qint32 role = par.lngSerial_Transport_Role_1();
    if (role == kServerRole || role == kClientRole) {
        // UDP and broadcast list only "Client", which their handler has selected, for either role.
        SelectListIndex(SC_cboTransportRole, role);
    } else {
        SC_cboTransportRole->setCurrentIndex(-1);
    }
    ShowListIndex(SC_cboPacketType, par.lngSerial_Packet_Type_In_1());
    if (SC_chkPortEnabled->isChecked()) {
        SetTransportControlsEditable(true);
        SC_UpdateTransportFields();
    }
}

void SerialPanel::LoadLineSettings(clsParameter_1& par)
{
    const bool editable = SC_chkPortEnabled->isChecked();
    ShowComboItemByData(SC_cboBaudRate, par.lngBaud_Rate_1(), editable);
    ShowComboItemByData(SC_cboDataBits, par.lngData_Bits_1(), editable);
    ShowComboItemByData(SC_cboStopBits, par.lngStop_Bits_1(), editable);
    ShowComboItemByData(SC_cboParityBit, par.lngParity_Bit_1(), editable);
}

void SerialPanel::SelectFirstEntriesWhereNone(bool transportShown)
{
    // A transport type, role or packet type the record holds without an entry stays without a
    // selection.
    if (transportShown)
        return;
    SelectFirstEntryWhereNone(SC_cboPacketType);
    SelectFirstEntryWhereNone(SC_cboTransportRole);
    SelectFirstEntryWhereNone(SC_cboTransportType);
}

// An edit the apply step would not write is never offered.
void SerialPanel::LockWhatTheApplyStepWouldNotWrite()
{
    if (!ApplyConditionHolds()) {
        SC_chkPortEnabled->setEnabled(false);
        SetLineListsEditable(false);
        SetTransportControlsEditable(false);
    } else if (!TransportSettingsApply()) {
        SetTransportControlsEditable(false);
    }
}

QString SerialPanel::RecordDestinationAddress() const
{
    clsEthernetController* vl = Controller();
    const std::shared_ptr<clsParameter_1> par = vl ? vl->Parameter_1() : nullptr;
    // A broadcast record's 255.255.255.255 reads as it is stored, as the broadcast case shows it.
    const HeldRecordsLook look(vl);
    return par ? par->strSerial_IP_1() : QString();
}

void SerialPanel::SC_LeavePanel()
{
    SetTransportControlsEditable(false);
    SC_chkPortEnabled->setChecked(false);
    for (QLineEdit* box : {SC_txtSourceIPAddress, SC_txtSourcePortNumber, SC_txtDestinationIPAddress,
                           SC_txtDestinationPortNumber})
        box->clear();
    SelectListIndex(SC_cboTransportType, kTypeTcp);
    SelectListIndex(SC_cboTransportRole, 0);
    SelectListIndex(SC_cboPacketType, 0);
    // No line list keeps a value for the next visit, which may be another device's.
    for (QComboBox* list : {SC_cboBaudRate, SC_cboDataBits, SC_cboStopBits, SC_cboParityBit}) {
        list->setCurrentIndex(-1);
        SetComboEditable(list, false);
    }
}

void SerialPanel::SC_chkPortEnabled_Click()
{
    const bool enabled = SC_chkPortEnabled->isChecked();
    SetLineListsEditable(enabled);
    SetTransportControlsEditable(enabled);
    if (enabled)
        SC_UpdateTransportFields();
}

void SerialPanel::SC_cboTransportType_Click()
{
    {
        // Filling the list would select its first entry by itself, before it holds both roles.
        const QSignalBlocker quiet(SC_cboTransportRole);
        SC_cboTransportRole->clear();
        if (SC_cboTransportType->currentIndex() > kTypeTcp) {
            SC_cboTransportRole->addItem(kClient, 0);
        } else {
            SC_cboTransportRole->addItem(kServer, 0);
            SC_cboTransportRole->addItem(kClient, 0);
        }
        SC_cboTransportRole->setCurrentIndex(-1);
    }
    SC_cboTransportRole->setCurrentIndex(0);
}

void SerialPanel::SC_cboTransportRole_Click()
{
    // Below the transport level a checked box only shows the record's enable.
    if (SC_chkPortEnabled->isChecked() && BuildLevel() >= kTransportLevel)
        SC_UpdateTransportFields();
}

void SerialPanel::SC_UpdateTransportFields()
{
    const TransportFieldStates* fields = nullptr;
    switch (SC_cboTransportRole->count()) {
    case 1:
        fields = SC_cboTransportType->currentIndex() == kTypeUdp ? &kUdpFields : &kBroadcastFields;
        break;
    case 2:
        fields = SC_cboTransportRole->currentIndex() == 0 ? &kTcpServerFields : &kTcpClientFields;
        break;
    default:
        return;
    }
    SetTextBoxLocked(SC_txtSourcePortNumber, !fields->sourcePort);
    SetTextBoxLocked(SC_txtDestinationIPAddress, !fields->destinationAddress);
    SetTextBoxLocked(SC_txtDestinationPortNumber, !fields->destinationPort);
    SC_txtDestinationIPAddress->setText(fields->broadcast ? kBroadcastAddress : RecordDestinationAddress());
}

void SerialPanel::SetTransportControlsEditable(bool editable)
{
    for (QLineEdit* box : {SC_txtSourcePortNumber, SC_txtDestinationIPAddress, SC_txtDestinationPortNumber})
        SetTextBoxLocked(box, !editable);
    for (QComboBox* list : {SC_cboTransportType, SC_cboTransportRole, SC_cboPacketType})
        SetComboEditable(list, editable);
}

void SerialPanel::SetLineListsEditable(bool editable)
{
    for (QComboBox* list : {SC_cboBaudRate, SC_cboDataBits, SC_cboStopBits, SC_cboParityBit})
        SetComboEditable(list, editable);
}

void SerialPanel::SC_ApplySettings(bool& ok)
{
    ok = false;
    MarkFieldsAccepted();
    const clsEthernetController* vl = Controller();
    const std::shared_ptr<clsParameter_1> par = vl ? vl->Parameter_1() : nullptr;
    // Controls loaded in another connection (or in none) hold nothing of this one's records.
    if (m_loaded.Changed() || !par || !ApplyConditionHolds()) {
        ok = true;
        return;
    }
    // Three groups, each checked and written only once the operator changed it: the enable box,
    // the four line lists, the transport settings. A group as loaded passes whatever it shows (a
    // value without a list entry, a reserved port): the unit keeps its own values.
    const bool enableChanged = m_shown.Changed({SC_chkPortEnabled});
    if (!SC_chkPortEnabled->isChecked()) {
        // Below the transport level the box only shows the record's enable; a box left unticked
        // as loaded shows any value but 1, which stays.
        if (BuildLevel() >= kTransportLevel && enableChanged)
            par->set_lngPort_Enabled_1(0);
        ok = true;
        return;
    }
    const bool transportShown = BuildLevel() >= kTransportLevel;
    const bool lineChanged = m_shown.Changed(LineControls());
    const bool transportChanged = transportShown && m_shown.Changed(TransportControls());
    // A changed group's list without a choice shows a record value it has no entry for: refused,
    // and nothing is written.
    bool refused = false;
    std::optional<LineValues> line;
    if (lineChanged) {
        line = ChosenLineSettings();
        refused = !line;
    }
    if (transportChanged && !TransportListsChosen())
        refused = true;
    if (refused)
        return;
    if (line)
        WriteLineSettings(*par, *line);
    if (transportChanged) {
        const std::optional<qint32> port = CheckTransportFields();
        // The reserved-port question let connection changes run: what the controls hold is
        // written only into the connection they were loaded in.
        if (!port || m_loaded.Changed())
            return;
        MarkFieldsAccepted();
        WriteTransportSettings(*par, *port);
    }
    if (transportShown && enableChanged)
        par->set_lngPort_Enabled_1(1);
    ok = true;
}

void SerialPanel::MarkFieldsAccepted()
{
    for (const std::size_t label : {kSourcePortLabel, kDestinationAddressLabel, kDestinationPortLabel, kTransportRoleLabel,
                                    kTransportTypeLabel, kPacketTypeLabel, kBaudRateLabel, kDataBitsLabel, kStopBitsLabel, kParityBitLabel})
        MarkFieldRefused(SC_lbl[label], false);
}

std::optional<SerialPanel::LineValues> SerialPanel::ChosenLineSettings()
{
    const std::array<std::pair<QComboBox*, std::size_t>, 4> lists{{{SC_cboBaudRate, kBaudRateLabel},
                                                                   {SC_cboDataBits, kDataBitsLabel},
                                                                   {SC_cboParityBit, kParityBitLabel},
                                                                   {SC_cboStopBits, kStopBitsLabel}}};
    LineValues values{};
    bool complete = true;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        const std::optional<qint32> value = SelectedItemData(lists[k].first);
        MarkFieldRefused(SC_lbl[lists[k].second], !value);
        complete = complete && value.has_value();
        values[k] = value.value_or(0);
    }
    if (!complete)
        return std::nullopt;
    return values;
}

bool SerialPanel::TransportListsChosen()
{
    bool chosen = true;
    for (const auto& [list, label] : {std::pair{SC_cboTransportType, kTransportTypeLabel},
                                      std::pair{SC_cboTransportRole, kTransportRoleLabel},
                                      std::pair{SC_cboPacketType, kPacketTypeLabel}}) {
        MarkFieldRefused(SC_lbl[label], list->currentIndex() < 0);
        chosen = chosen && list->currentIndex() >= 0;
    }
    return chosen;
}

void SerialPanel::WriteLineSettings(clsParameter_1& par, const LineValues& values)
{
    par.set_lngBaud_Rate_1(values[0]);
    par.set_lngData_Bits_1(values[1]);
    par.set_lngParity_Bit_1(values[2]);
    par.set_lngStop_Bits_1(values[3]);
}

bool SerialPanel::TcpServerSelected() const { return SC_cboTransportRole->currentText() == kServer; }

std::optional<qint32> SerialPanel::CheckTransportFields()
{
    // Nothing that says which transport to write: refused like a list without a selection.
    if (SC_cboTransportType->currentIndex() < 0 || SC_cboTransportRole->currentIndex() < 0 ||
        SC_cboPacketType->currentIndex() < 0)
        return std::nullopt;
    if (TcpServerSelected()) {
        const std::optional<qint32> port = CheckPortBox(SC_txtSourcePortNumber);
        MarkFieldRefused(SC_lbl[kSourcePortLabel], !port);
        return port;
    }
    bool refused = false;
    if (SC_cboTransportType->currentIndex() != kTypeBroadcast && !DestinationAddress(SC_txtDestinationIPAddress->text())) {
        MarkFieldRefused(SC_lbl[kDestinationAddressLabel], true);
        refused = true;
    }
    const std::optional<qint32> port = CheckPortBox(SC_txtDestinationPortNumber);
    MarkFieldRefused(SC_lbl[kDestinationPortLabel], !port);
    if (refused)
        return std::nullopt;
    return port;
}

std::optional<qint32> SerialPanel::CheckPortBox(const QLineEdit* box) const
{
    const PortVerdict verdict = CheckPortNumber(box->text(), kLowestSerialPanelPort);
    if (!IsPort(verdict))
        return std::nullopt;
    if (verdict.check == PortCheck::Reserved
        && MsgBox(QString::fromLatin1(kReservedPortQuestion), vbYesNo | vbDefaultButton1) != vbYes)
        return std::nullopt;
    return verdict.port;
}

void SerialPanel::WriteTransportSettings(clsParameter_1& par, qint32 port)
{
    const int type = SC_cboTransportType->currentIndex();
    par.set_lngSerial_Destination_Port_1(port);
    par.set_lngSerial_Source_Port_1(port);
    if (!TcpServerSelected()) {
        // The address the checks accepted, in its plain form.
        par.set_strSerial_IP_1(type == kTypeBroadcast
                                   ? kBroadcastAddress
                                   : DestinationAddress(SC_txtDestinationIPAddress->text()).value_or(QString()));
    }
    par.set_lngSerial_Transport_Role_1(type == kTypeTcp ? SC_cboTransportRole->currentIndex() : kClientRole);
    par.set_lngSerial_Transport_Type_1(type);
    par.set_lngSerial_Packet_Type_In_1(SC_cboPacketType->currentIndex());
    par.set_lngSerial_Packet_Type_Out_1(SC_cboPacketType->currentIndex());
}

}  // namespace vl::app
