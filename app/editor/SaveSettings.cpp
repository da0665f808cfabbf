#include "editor/SaveSettings.h"

#include "program/AppState.h"
#include "program/DeviceBinding.h"
#include "program/OwnClock.h"
#include "program/FlashResultMessages.h"
#include "program/HeldRecords.h"
#include "program/HostCall.h"
#include "program/Panels.h"
#include "program/clsWirelessProfile.h"

#include "common/Delay.h"
#include "common/NetworkTypes.h"
#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QCoreApplication>

#include <utility>

namespace vl::app {

namespace {

constexpr qint32 kDynamicMAC = 0;
constexpr qint32 kSerialModeDeviceDefaults = 0;
constexpr qint32 kSerialModeCustom = 1;

const char* const kIllegalCombinationText =
    "The configuration you have chosen is illegal. One of the two settings below need to be changed:"
    "\r\n\r\n";
const char* const kDhcpWithDynamicMacText = "DHCP Enabled = True\r\nMAC Address Selection = Dynamic MAC";
const char* const kBridgeWithDynamicMacText =
    "Network Type = Wireless Bridge\r\nMAC Address Selection = Dynamic MAC";
const char* const kSaveBeforeDisconnectText =
    "You have made changes to the configuration of the VL. If you would like to keep these settings,\r\n"
    "you must save the settings before disconnecting from the VL.\r\n"
    "Would you like to save the settings to the VL?";
const char* const kInvalidSettingsText = "Invalid settings have been selected!";
const char* const kRefreshText =
    "This will erase all changes that have been made since the last\r\n"
    "time the Ethernet Controller has been updated!\r\n"
    "Are you sure you wish to continue?";

bool InRange(qint32 value, qint32 low, qint32 high) { return value >= low && value <= high; }

}  // namespace

SettingsActions::SettingsActions(SettingsHost host, int busyWaitMs)
    : m_host(std::move(host)), m_busyWaitMs(busyWaitMs)
{
}

clsEthernetController* SettingsActions::Controller() const
{
    return m_host.controller ? m_host.controller() : nullptr;
}

std::shared_ptr<clsParameter_1> SettingsActions::Parameters() const
{
    const clsEthernetController* vl = Controller();
    return vl ? vl->Parameter_1() : nullptr;
}

qint32 SettingsActions::CurrentPanel() const { return m_host.currentPanel ? m_host.currentPanel() : 0; }

bool SettingsActions::ShowCurrentPanel() const
{
    // Without a panel switch there is nothing to refuse.
    return m_host.ShowPanel ? m_host.ShowPanel(CurrentPanel(), false) : true;
}

void SettingsActions::SetActivityText(const char* text) const
{
    Call(m_host.setActivityText, QString::fromLatin1(text));
}

void SettingsActions::SetFlag(bool* flag, bool value)
{
    if (flag)
        *flag = value;
}

namespace {

// Counts a save (or a save question) on the stack, for SaveRunning.
class FlowScope {
public:
    explicit FlowScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~FlowScope() { --m_depth; }
    FlowScope(const FlowScope&) = delete;
    FlowScope& operator=(const FlowScope&) = delete;

private:
    int& m_depth;
};

}  // namespace

bool SettingsActions::ConnectionChanged(const DeviceBinding& connection) const
{
    return Controller() && connection.Changed();
}

bool SettingsActions::SaveSettings() { return SaveSettings(DeviceBinding(Controller())); }

bool SettingsActions::SaveSettings(const DeviceBinding& connection)
{
    const FlowScope flow(m_flowDepth);
    if (ConnectionChanged(connection) || !ShowCurrentPanel() || ConnectionChanged(connection))
        return false;
    // The open panel's apply stays in the records; what the save adds (the options, the WEP keys
    // cleared) is there only for this write, and so is whatever a caller filled them with.
    HeldRecordsFill fill(Controller());
    if (const char* conflict = IllegalCombination()) {
        fill.PutBack();
        MsgBox(QString::fromLatin1(kIllegalCombinationText) + QString::fromLatin1(conflict), vbOKOnly + vbCritical);
        return false;
    }
    QuietMainWindow();
    const bool saved = WriteIntoConnection(connection, fill);
    RestoreMainWindow();
    ClearSaveFlags();
    return saved;
}

bool SettingsActions::WriteIntoConnection(const DeviceBinding& connection, HeldRecordsFill& fill)
{
    // The window's pending events and the wait for a running poll let connection changes run.
    if (ConnectionChanged(connection))
        return false;
    CopyOptionsIntoParameters();
    SetActivityText("Downloading new settings...");
    StopPollingTimers();
    WaitForRunningPoll();
    if (ConnectionChanged(connection) || !DeviceWritesMayStart()) {
        fill.PutBack();
        return false;
    }
    ClearWepKeysWhenWepIsOff();
    SetActivityText("Waiting for reboot...");
    SetFlag(m_host.mblnExpectDisconnect, true);
    const qint32 result = WriteSettings();
    // Before the result's box and the panel shown again, which reads the records.
    if (result == No_Errors)
        fill.Saved();
    else
        fill.PutBack();
    return ActOnWriteResult(result);
}

const char* SettingsActions::IllegalCombination() const
{
    // The check judges the operator's choice in Options: with "Keep Current Setting" (or any value
    // outside the range) the unit keeps its own MAC selection, whatever it is, and nothing is
    // refused for it.
    const auto par = Parameters();
    if (!par || ProgramState().options.glngWhichMAC != kDynamicMAC)
        return nullptr;
    // Its reads repair nothing in the records.
    const HeldRecordsLook look(Controller());
    // A DHCP-assigned address and a bridge both need a fixed MAC; DHCP is named first.
    if (par->lngDHCP_Enabled() > 0)
        return kDhcpWithDynamicMacText;
    if (par->lngNetwork_Type() == kNetworkTypeBridge)
        return kBridgeWithDynamicMacText;
    return nullptr;
}

void SettingsActions::QuietMainWindow()
{
    mblnSavingSettings = true;
    SetFlag(m_host.blnSuspendPolling, true);
    Call(m_host.setBusyCursor, true);
    QCoreApplication::processEvents();
    Call(m_host.repaint);
    Call(m_host.setWindowEnabled, false);
}

void SettingsActions::CopyOptionsIntoParameters() const
{
    const auto par = Parameters();
    if (!par)
        return;
    const ProgramOptions& options = ProgramState().options;
    // A value outside its range ("Keep Current Setting" above all) leaves the device's own.
    if (InRange(options.glngWhichMAC, 0, 2))
        par->set_lngWhich_MAC(options.glngWhichMAC);
    if (InRange(options.glngEthernetMode, 0, 7))
        par->set_lngEthernet_Mode(options.glngEthernetMode);
    if (InRange(options.glngPCCardSpeed, 0, 2))
        par->set_lngPC_Card_Connection_Speed(options.glngPCCardSpeed);
    if (InRange(options.glngAntenna, 0, 1))
        par->set_lngInternal_Antenna(options.glngAntenna);
    // On the Wizard Manager the wizard has set the serial MTU and wait itself.
    if (CurrentPanel() == kWizardPanel)
        return;
    if (options.glngSerialMode == kSerialModeDeviceDefaults) {
        par->set_lngSerial_MTU_Size_1(0);
        par->set_lngSerial_Duration_Time_1(0);
    } else if (options.glngSerialMode == kSerialModeCustom) {
        par->set_lngSerial_MTU_Size_1(options.glngSerial_MTUSize);
        par->set_lngSerial_Duration_Time_1(CalculateSerialDuration());
    }
}

void SettingsActions::StopPollingTimers() const
{
    Call(m_host.stop_trmStatus);
    Call(m_host.stop_trmDiagnostic);
    Call(m_host.stop_trmScanning);
}

void SettingsActions::WaitForRunningPoll() const
{
    const bool pollBusy = m_host.mblnStatusPollBusy && m_host.mblnStatusPollBusy();
    const bool linkTestBusy = m_host.mblnLinkTestBusy && m_host.mblnLinkTestBusy();
    // One wait with the events running, no second look, ended once the wire is free: the running
    // poll's request then has its reply (or owes it), and the write's first request waits its
    // turn behind whatever is left. (The poll itself cannot end meanwhile: it runs below the save.)
    if (pollBusy || linkTestBusy) {
        QCoreApplication::processEvents();
        WaitForAFreeWire(Controller(), m_busyWaitMs);
    }
}

void SettingsActions::ClearWepKeysWhenWepIsOff() const
{
    const auto par = Parameters();
    if (!par || par->lngWEP_Status() != 0)
        return;
    for (qint32 key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        par->set_strWEP_Key(key, QString());
        par->set_lngWEP_Encryption_Type(key, 0);
        par->set_lngWEP_Length(key, 0);
    }
    par->set_lngWEP_Index(0);
}

qint32 SettingsActions::WriteSettings() const
{
    // No controller is no device: reported as the controller reports a missing connection.
    clsEthernetController* vl = Controller();
    if (!vl)
        return VL_Not_Present;
    const qint32 result = vl->Write_Settings();
    // A unit the write reached needs no reset when the program leaves it; one it did not reach
    // (a refusal with nothing sent) still does.
    Call(m_host.settleOwedReset);
    return result;
}

bool SettingsActions::ActOnWriteResult(qint32 result) const
{
    switch (result) {
    case No_Errors:
        return true;
    case User_Stopped:
        ShowCurrentPanel();
        return false;
    case Flash_Error:
    case Cannot_Open_File:
    case VL_Not_Present:
    case Incorrect_Permissions:
    case DLL_Not_Logged_In:
        ShowFlashResultMessage(result, FlashErrorTail::SettingsWrite, Controller());
        ShowCurrentPanel();
        return false;
    default:
        return false;
    }
}

void SettingsActions::RestoreMainWindow() const
{
    Call(m_host.setWindowEnabled, true);
    Call(m_host.setBusyCursor, false);
    Call(m_host.setFocus);
    Call(m_host.repaint);
}

void SettingsActions::ClearSaveFlags()
{
    SetFlag(m_host.blnSuspendPolling, false);
    SetFlag(m_host.mblnExpectDisconnect, false);
    mblnSavingSettings = false;
}

void SettingsActions::mnuCommandsSaveSettings_Click() { SaveSettings(); }

bool SettingsActions::AskToSaveChanges()
{
    clsEthernetController* vl = Controller();
    if (!vl || vl->ConnectionState() != vlConnected)
        return true;
    const FlowScope flow(m_flowDepth);
    const DeviceBinding connection(vl);
    // Applying the open panel writes what its controls hold, so unapplied edits count too.
    const bool invalid = !ShowCurrentPanel();
    // The apply's questions let connection changes run: the question is about a connection
    // that has ended, and the caller stops.
    if (connection.Changed())
        return false;
    if (!vl->ParameterChanged() && !invalid)
        return true;
    const MsgBoxResult answer = MsgBox(QString::fromLatin1(kSaveBeforeDisconnectText), vbYesNoCancel);
    if (connection.Changed())
        return false;
    switch (answer) {
    case vbYes:
        if (invalid) {
            MsgBox(QString::fromLatin1(kInvalidSettingsText), vbOKOnly + vbCritical);
            return false;
        }
        Call(m_host.setBusyCursor, true);
        SaveSettings(connection);
        // A save refused before it quietened the window would leave the hourglass behind.
        Call(m_host.setBusyCursor, false);
        // The caller's action is not carried out after a save; the operator repeats it.
        return false;
    case vbNo:
        return true;
    default:
        return false;
    }
}

void SettingsActions::RefreshSettings()
{
    // The refresh is asked for the connection on show when the question is put.
    const DeviceBinding asked(Controller());
    if (MsgBox(QString::fromLatin1(kRefreshText), vbYesNoCancel, QStringLiteral("Refresh Settings")) != vbYes)
        return;
    if (asked.Changed())
        return;
    SetFlag(m_host.mblnExpectDisconnect, true);
    Call(m_host.RestartVL, false, true);
    SetFlag(m_host.mblnExpectDisconnect, false);
}

qint32 SettingsActions::CalculateSerialDuration() const
{
    qint32 units = ProgramState().options.glngSerial_Time;
    if (units == 0)
        return 0;
    const auto par = Parameters();
    if (!par)
        return units;
    for (;;) {
        const qint32 baud = par->lngBaud_Rate_1();
        // Zero (a record not loaded) makes any wait long enough; a negative rate (an erased
        // field) would never reach one millisecond: both keep the operator's value.
        if (baud <= 0)
            return units;
        const double milliseconds = (1.0 / baud) * (4.0 * units) * 1000.0;
        if (milliseconds >= 1.0)
            return units;
        ++units;
    }
}

}  // namespace vl::app
