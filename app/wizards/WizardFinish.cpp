#include "wizards/WizardFinish.h"

#include "program/ConnectionFlow.h"
#include "program/DeviceBinding.h"
#include "program/HeldRecords.h"
#include "program/HostCall.h"
#include "program/Panels.h"
#include "wizards/WizardCodes.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "common/NetworkTypes.h"
#include "platform/MsgBox.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QStringList>

namespace vl::app {

namespace {

constexpr qint32 kHighestWizardChannel = 16;
constexpr qint32 kFirstDhcpBuildLevel = 6;

// Where serial port 1 sends: address, mask and gateway.
struct SerialDestination {
    QString ip;
    QString mask;
    QString gateway;
};

const SerialDestination kServerDestination{QStringLiteral("0.0.0.0"), QStringLiteral("255.255.255.0"),
                                           QStringLiteral("0.0.0.0")};
const SerialDestination kBroadcastDestination{QStringLiteral("255.255.255.255"), QStringLiteral("255.255.255.0"),
                                              QStringLiteral("0.0.0.0")};

SerialDestination EthernetAddressOf(const clsVL_Wizard& vl)
{
    return {vl.strIP_Address(), vl.strSubnet_Mask(), vl.strGateway()};
}

SerialDestination SerialServerOf(const clsVL_Wizard& vl)
{
    return {vl.strSerial_IP_Address(), vl.strSerial_Subnet_Mask(), vl.strSerial_Gateway()};
}

bool WritesWirelessSettings(qint32 wizardType)
{
    return wizardType == kUniversalWizard || wizardType == kBridgeWizard;
}

// The first device's serial destination: a TCP server waits for anyone, a TCP client reaches the
// server typed on the serial pages; over UDP a serial-to-serial pair of the universal or bridge
// wizard reaches the partner's own Ethernet address; a broadcast goes to everyone.
std::optional<SerialDestination> FirstVLDestination(const clsWizard& run)
{
    const clsVL_Wizard& first = *run.VL_1();
    switch (first.lngSerial_Transport_Type()) {
    case kTransportTcp:
        return first.lngSerial_Transport_Role() == kRoleServer ? kServerDestination : SerialServerOf(first);
    case kTransportUdp:
        if (run.lngTypeOfSerialConfiguration() == kSerialToSerial && run.WizardType() != kSerialWizard)
            return EthernetAddressOf(*run.VL_2());
        return SerialServerOf(first);
    case kTransportBroadcast:
        return kBroadcastDestination;
    default:
        return std::nullopt;
    }
}

// The partner always aims at the first device's own Ethernet address, or broadcasts.
std::optional<SerialDestination> SecondVLDestination(const clsWizard& run)
{
    const clsVL_Wizard& first = *run.VL_1();
    switch (first.lngSerial_Transport_Type()) {
    case kTransportTcp:
    case kTransportUdp:
        return EthernetAddressOf(first);
    case kTransportBroadcast:
        return kBroadcastDestination;
    default:
        return std::nullopt;
    }
}

// Serial port 1: the line, ports, packet type and transport of `line`; the buffer wait and MTU,
// asked once for both devices, of `timing`; then the destination.
void AppendSerialCopy(ParameterWrites& w, const clsVL_Wizard& line, const clsVL_Wizard& timing,
                      const std::optional<SerialDestination>& destination)
{
    w.push_back({"lngBaud_Rate_1", line.lngSerial_Baud_Rate()});
    w.push_back({"lngData_Bits_1", line.lngSerial_Data_Bits()});
    w.push_back({"lngParity_Bit_1", line.lngSerial_Parity_Bits()});
    w.push_back({"lngPort_Enabled_1", line.lngSerial_Enabled()});
    w.push_back({"lngSerial_Destination_Port_1", line.lngSerial_Destination_Port()});
    // One packet type serves both directions.
    w.push_back({"lngSerial_Packet_Type_In_1", line.lngSerial_Packet_Type()});
    w.push_back({"lngSerial_Packet_Type_Out_1", line.lngSerial_Packet_Type()});
    w.push_back({"lngSerial_Source_Port_1", line.lngSerial_Source_Port()});
    w.push_back({"lngSerial_Transport_Role_1", line.lngSerial_Transport_Role()});
    w.push_back({"lngSerial_Transport_Type_1", line.lngSerial_Transport_Type()});
    w.push_back({"lngStop_Bits_1", line.lngSerial_Stop_Bits()});
    w.push_back({"lngSerial_Duration_Time_1", timing.lngSerial_Duration_Time()});
    w.push_back({"lngSerial_MTU_Size_1", timing.lngSerial_Max_Buffer_Size()});
    if (!destination)
        return;
    w.push_back({"strSerial_IP_1", destination->ip});
    w.push_back({"strSerial_Mask_1", destination->mask});
    w.push_back({"strSerial_Gateway_1", destination->gateway});
}

void AppendSerialPortOff(ParameterWrites& w) { w.push_back({"lngPort_Enabled_1", 0}); }

// The wireless settings both devices share, with the device's own name and its partner's. The
// network type goes before the network name, whose stored form depends on it.
void AppendWirelessSettings(ParameterWrites& w, const clsWizard& run, const QString& ownName,
                            const QString& partnerName, const QString& profileName)
{
    const clsWirelessProfile& WP = *run.Wireless_Profile();
    w.push_back({"strProfile_Name", profileName});
    w.push_back({"lngNetwork_Type", WP.lngNetwork_Type()});
    w.push_back({"strNetwork_Name", WP.strNetwork_Name()});
    w.push_back({"lngChannel_ID", WP.lngChannel_ID()});
    w.push_back({"strPartner_Name", partnerName});
    w.push_back({"strVL_Name", ownName});
    w.push_back({"lngWEP_Status", WP.lngWEP_Status()});
    w.push_back({"lngWEP_Index", WP.lngWEP_Index()});
    w.push_back({"lngACKTimer", WP.lngACKTimer()});
    for (qint32 key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        w.push_back({"lngWEP_Length", WP.lngWEP_Length(key), key});
        w.push_back({"strWEP_Key", WP.strWEP_Key(key), key});
        w.push_back({"lngWEP_Encryption_Type", WP.lngWEP_Encryption_Type(key), key});
    }
}

void AppendDeviceAddresses(ParameterWrites& w, const clsVL_Wizard& vl)
{
    w.push_back({"lngWhich_MAC", vl.lngWhich_MAC_Address()});
    w.push_back({"strIP_Address", vl.strIP_Address()});
    w.push_back({"strSubnet_Mask", vl.strSubnet_Mask()});
    w.push_back({"strGateway", vl.strGateway()});
    w.push_back({"lngDHCP_Direction", vl.lngDHCP_Direction()});
    w.push_back({"lngDHCP_Enabled", vl.lngDHCP_Enabled()});
}

}  // namespace

ParameterWrites FirstVLWrites(const clsWizard& run)
{
    ParameterWrites w;
    const clsVL_Wizard& first = *run.VL_1();
    if (run.WizardType() == kSerialWizard) {
        AppendSerialCopy(w, first, first, FirstVLDestination(run));
        return w;
    }
    if (!WritesWirelessSettings(run.WizardType()))
        return w;
    const QString networkName = run.Wireless_Profile()->strNetwork_Name();
    const QString profileName = networkName.isEmpty() ? QStringLiteral("Any Network") : networkName;
    AppendWirelessSettings(w, run, first.strVL_Name(), run.VL_2()->strVL_Name(), profileName);
    AppendDeviceAddresses(w, first);
    if (run.lngTypeOfSerialConfiguration() == kNoSerialConfiguration)
        AppendSerialPortOff(w);
    else
        AppendSerialCopy(w, first, first, FirstVLDestination(run));
    return w;
}

ParameterWrites SecondVLWrites(const clsWizard& run)
{
    ParameterWrites w;
    const clsVL_Wizard& first = *run.VL_1();
    const clsVL_Wizard& second = *run.VL_2();
    if (run.WizardType() == kSerialWizard) {
        AppendSerialCopy(w, second, first, SecondVLDestination(run));
        return w;
    }
    if (!WritesWirelessSettings(run.WizardType()))
        return w;
    const QString networkName = run.Wireless_Profile()->strNetwork_Name();
    AppendWirelessSettings(w, run, second.strVL_Name(), first.strVL_Name(), networkName);
    if (run.lngTypeOfSerialConfiguration() == kSerialToSerial)
        AppendSerialCopy(w, second, first, SecondVLDestination(run));
    else
        AppendSerialPortOff(w);
    AppendDeviceAddresses(w, second);
    return w;
}

int ApplyParameterWrites(const ParameterWrites& writes, ParameterRecord& P)
{
    int refused = 0;
    for (const ParameterWrite& write : writes) {
        if (!P.SetProperty(QLatin1String(write.property), write.value, write.index))
            ++refused;
    }
    return refused;
}

bool ShowsTwoDeviceGreeting(const clsWizard& run)
{
    const qint32 networkType = run.Wireless_Profile()->lngNetwork_Type();
    if (networkType == kNetworkTypeInfrastructure)
        return false;
    if (networkType == kNetworkTypeBridge)
        return true;
    return run.lngNumberOfVLsToConfigure() != 1;
}

bool ChannelOffered(qint32 channel, qint32 channelList)
{
    if (channel < 1 || channel > kHighestWizardChannel)
        return false;
    return ((static_cast<quint32>(channelList) >> (channel - 1)) & 1U) != 0;
}

std::optional<PartnerRefusal> SecondVLRefusal(const clsWizard& run, const QString& firstVLMac,
                                              const PartnerDevice& partner)
{
    if (DeviceBinding::SameDevice(firstVLMac, partner.strMac_Address))
        return PartnerRefusal{QString::fromLatin1(kSameVLAgainText), vbOKOnly + vbExclamation, true};
    if (!WritesWirelessSettings(run.WizardType()))
        return std::nullopt;
    if (!ChannelOffered(run.Wireless_Profile()->lngChannel_ID(), partner.lngChannelList))
        return PartnerRefusal{QString::fromLatin1(kPartnerChannelText), vbOKOnly + vbCritical};
    if (run.VL_2()->lngDHCP_Enabled() > 0 && partner.glngFirmwareBuildLevel < kFirstDhcpBuildLevel)
        return PartnerRefusal{QString::fromLatin1(kPartnerDhcpText), vbOKOnly + vbCritical};
    return std::nullopt;
}

WizardFinish::WizardFinish(WizardPanel& panel) : m_panel(panel) {}

WizardFinish::~WizardFinish() { QObject::disconnect(m_watch); }

void WizardFinish::WZ_ConfigureFirstVL()
{
    SetButtonsEnabled(false);
    WizardEngine& engine = m_panel.Engine();
    // Held for the whole finish: the run's answers are read after the save as well.
    const std::shared_ptr<clsWizard> run = engine.mobjWizard();
    if (!run) {
        SetButtonsEnabled(true);
        return;
    }
    if (!RunConnectionCurrent()) {
        AbortRun();
        return;
    }
    ConnectionGlobals& g = ProgramConnectionGlobals();
    // Raised before anything is written, so that the save's re-entry of the panel keeps the run
    // for the partner.
    if (run->lngNumberOfVLsToConfigure() == 2)
        g.gblnWizardSecondVLPending = true;
    m_firstVLMac = ConnectedMac();
    // The answers go into the unit's records only to be saved.
    HeldRecordsFill fill(Controller());
    const bool anotherAddress = WriteIntoDevice(FirstVLWrites(*run));

    if (!Save(anotherAddress)) {
        fill.PutBack();
        // Nothing was written, so there is no partner to wait for; Finish may be pressed again.
        g.gblnWizardSecondVLPending = false;
        // Another connection made while the save waited (in a box, or for the device) is one
        // the run does not belong to.
        if (DeviceConnected() && !RunConnectionCurrent()) {
            AbortRun();
            return;
        }
        SetButtonsEnabled(true);
        engine.SetFrameVisible(kFinishingFrame, true);
        return;
    }
    fill.Saved();
    if (g.gblnWizardSecondVLPending)
        return;
    // The run ends with the device written: a fresh run on frame 0.
    engine.SetFrameVisible(kFinishingFrame, false);
    m_panel.WZ_Navigate(WizardCancel);
    SetButtonsEnabled(true);
    // The device restarted inside the save while the run still held the views, so the loss could
    // not bring up the General Information panel; with the views free it comes now, as after any
    // other save.
    if (!DeviceConnected())
        ShowGeneralInformation();
}

void WizardFinish::WZ_ConfigureSecondVL()
{
    const std::shared_ptr<clsWizard> run = m_panel.Engine().mobjWizard();
    if (!run) {
        ProgramConnectionGlobals().gblnWizardSecondVLPending = false;
        return;
    }
    // From here the run belongs to the partner's connection. A partner lost before its step
    // began is none: the wait goes on for the next one.
    NoteRunConnection();
    if (!RunConnectionCurrent())
        return;
    m_partnerStep = true;
    ConfigurePartner(*run);
    m_partnerStep = false;
}

void WizardFinish::ConfigurePartner(const clsWizard& run)
{
    if (const std::optional<PartnerRefusal> refusal = SecondVLRefusal(run, m_firstVLMac, ConnectedPartner())) {
        if (refusal->waitsForAnother && m_panel.Host().chooseAnotherUnit) {
            m_panel.Host().chooseAnotherUnit(refusal->text, refusal->style);
            return;
        }
        MsgBox(refusal->text, refusal->style);
        EndRun();
        return;
    }
    // The answers go into the partner's records only to be saved.
    HeldRecordsFill fill(Controller());
    const bool anotherAddress = WriteIntoDevice(SecondVLWrites(run));
    // Cleared before the save, so that the save's re-entry of the panel starts a fresh run.
    ProgramConnectionGlobals().gblnWizardSecondVLPending = false;
    if (Save(anotherAddress)) {
        fill.Saved();
        m_panel.Engine().SetFrameVisible(kFinishingFrame, false);
        return;
    }
    fill.PutBack();
    // The save's box has said why the partner keeps its configuration, in its records as well as
    // in its flash. Nothing retries it, and
    // a read-only login renews no run on the save's re-entry: the run ends here, leaving the
    // File menu free for a new connection.
    MsgBox(PartnerNotWrittenAbortText(), vbOKOnly + vbExclamation);
    EndRun();
    ShowGeneralInformation();
}

void WizardFinish::EndRun()
{
    bool& pending = ProgramConnectionGlobals().gblnWizardSecondVLPending;
    const bool inProgress = pending || RunUnderWay();
    pending = false;
    // An idle wizard on frame 0 holds no lock and nothing to end.
    if (!inProgress)
        return;
    m_panel.Engine().SetFrameVisible(kFinishingFrame, false);
    m_panel.WZ_Navigate(WizardCancel);
}

void WizardFinish::NoteRunConnection()
{
    m_runConnection = DeviceBinding(Controller());
    WatchConnections();
}

void WizardFinish::ConnectionLost() { EndRunOutlivingItsConnection(); }

bool WizardFinish::RunUnderWay() const
{
    const WizardEngine& engine = m_panel.Engine();
    const std::shared_ptr<clsWizard> run = engine.mobjWizard();
    return engine.FrameVisible(kFinishingFrame) || (run && run->lngCurrentFrame() != kWizardChoiceFrame);
}

bool WizardFinish::RunConnectionCurrent() const
{
    return !Controller() || m_runConnection.StillConnected();
}

void WizardFinish::EndRunOutlivingItsConnection()
{
    const bool exempt = ProgramConnectionGlobals().gblnWizardSecondVLPending
                        || m_panel.Engine().FinishInProgress() || m_partnerStep;
    if (!exempt && RunUnderWay() && !RunConnectionCurrent())
        AbortRun();
}

void WizardFinish::AbortRun()
{
    // Ended before the box: a connection change inside the box finds no run left to end.
    EndRun();
    MsgBox(QString::fromLatin1(kWizardAbortedText), vbOKOnly + vbExclamation);
}

void WizardFinish::WatchConnections()
{
    clsEthernetController* vl = Controller();
    if (!vl || vl == m_watched)
        return;
    QObject::disconnect(m_watch);
    m_watched = vl;
    m_watch = QObject::connect(
        vl, &clsEthernetController::ConnectionChanged, &m_panel,
        [this](vl::ConnectionState state) {
            if (state == vlConnected)
                EndRunOutlivingItsConnection();
        },
        Qt::DirectConnection);
}

void WizardFinish::SetButtonsEnabled(bool enabled)
{
    WizardEngine& engine = m_panel.Engine();
    engine.SetButtonEnabled(WizardButton::Cancel, enabled);
    engine.SetButtonEnabled(WizardButton::Next, enabled);
    engine.SetButtonEnabled(WizardButton::Back, enabled);
}

clsEthernetController* WizardFinish::Controller() const
{
    const WizardPanelHost& host = m_panel.Host();
    return host.controller ? host.controller() : nullptr;
}

QString WizardFinish::ConnectedMac() const { return DeviceBinding::ConnectedMac(Controller()); }

PartnerDevice WizardFinish::ConnectedPartner() const
{
    PartnerDevice partner;
    partner.strMac_Address = ConnectedMac();
    partner.glngFirmwareBuildLevel = ProgramConnectionGlobals().glngFirmwareBuildLevel;
    const clsEthernetController* vl = Controller();
    if (const std::shared_ptr<clsGeneralInformation> info = vl ? vl->GeneralInformation() : nullptr)
        partner.lngChannelList = info->lngChannelList();
    return partner;
}

bool WizardFinish::WriteIntoDevice(const ParameterWrites& writes) const
{
    const clsEthernetController* vl = Controller();
    const std::shared_ptr<clsParameter_1> P = vl ? vl->Parameter_1() : nullptr;
    if (!P)
        return false;
    // Read in looks: a field that reads erased is repaired in no record by being compared.
    const auto address = [&] {
        const HeldRecordsLook look(vl);
        return QStringList{P->strIP_Address(), P->strSubnet_Mask(), QString::number(P->lngDHCP_Enabled())};
    };
    const QStringList before = address();
    ApplyParameterWrites(writes, *P);
    return address() != before;
}

bool WizardFinish::DeviceConnected() const
{
    const clsEthernetController* vl = Controller();
    return vl && vl->ConnectionState() == vlConnected;
}

void WizardFinish::ShowGeneralInformation() const
{
    Call(m_panel.Host().ShowPanel, kGeneralInformationPanel, true);
}

bool WizardFinish::Save(bool anotherAddress) const
{
    const WizardPanelHost& host = m_panel.Host();
    // Noted before the save, which ends the link with the unit's restart; taken back when the
    // save did not succeed.
    bool* const ipChanged = host.blnIPSettingsChanged ? host.blnIPSettingsChanged() : nullptr;
    const bool notedHere = anotherAddress && ipChanged && !*ipChanged;
    if (notedHere)
        *ipChanged = true;
    // Without the main window's save nothing reaches the device.
    const bool saved = host.SaveSettings && host.SaveSettings();
    if (notedHere && !saved)
        *ipChanged = false;
    return saved;
}

}  // namespace vl::app
