#include "program/ConnectionFlow.h"

#include "program/AppState.h"
#include "program/BulkUpdateLog.h"
#include "program/DeviceBinding.h"
#include "program/FirmwareBuildLevel.h"
#include "program/HostCall.h"
#include "program/Panels.h"

#include "common/Delay.h"
#include "common/NetworkTypes.h"
#include "platform/MsgBox.h"
#include "platform/SteadyClock.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vl::app {

namespace {

constexpr qint32 kDefaultChannel = 3;
constexpr int kMaxChannel = 31;

bool ChannelSupported(qint32 channel, qint32 channelList)
{
    if (channel < 1 || channel > kMaxChannel)
        return false;
    return ((static_cast<quint32>(channelList) >> (channel - 1)) & 1U) != 0;
}

// One of the copies a unit not identified was told of could be its own: the unit may be
// identified, and take it, once the other units' interrupted writes are completed.
bool OwnCopyAmong(const QVector<KeptWriteNotTaken>& copies)
{
    return std::any_of(copies.begin(), copies.end(), [](const KeptWriteNotTaken& c) { return c.Could_Be_This_Unit; });
}

}  // namespace

void ConnectionGlobals::SelectAddressOnly(const QString& ip)
{
    gudtSelectedVL.IP = ip;
    gudtSelectedVL.MAC.clear();
}

QString UnitNotIdentifiedText(const QVector<KeptWriteNotTaken>& copies, bool showsMac)
{
    const bool ownAmongThem = OwnCopyAmong(copies);
    QString text = QString::fromLatin1(showsMac       ? kUnitNotIdentifiedNamedText
                                       : ownAmongThem ? kUnitNotIdentifiedErasedOwnText
                                                      : kUnitNotIdentifiedErasedNoneText);
    for (const KeptWriteNotTaken& copy : copies) {
        const bool named = !copy.MAC_Address.isEmpty();
        const char* line = copy.Firmware_Write ? (named ? kKeptFirmwareWithMacLine : kKeptFirmwareNoMacLine)
                                               : (named ? kKeptSettingsWithMacLine : kKeptSettingsNoMacLine);
        text += named ? QString::fromLatin1(line).arg(copy.MAC_Address) : QString::fromLatin1(line);
    }
    text += QString::fromLatin1(kUnitNotIdentifiedNothingUsedText);
    // Another listed unit that still reads its MAC is identified by it: completing its update
    // forgets its copy, which leaves this unit's own.
    if (showsMac)
        text += QString::fromLatin1(kUnitNotIdentifiedLastResortText);
    else if (ownAmongThem)
        text += QString::fromLatin1(kUnitNotIdentifiedCompleteFirstText);
    else
        text += QString::fromLatin1(kUnitNotIdentifiedFactoryRepairText);
    return text;
}

ConnectionGlobals& ProgramConnectionGlobals()
{
    static ConnectionGlobals globals;
    return globals;
}

void SettleOwedReset(bool& mblnResetOnLeave, const clsEthernetController& vl)
{
    if (vl.WriteReachedUnit())
        mblnResetOnLeave = false;
}

bool WaitForConnection(clsEthernetController& controller, qint32 Milliseconds)
{
    const std::uint32_t start = TickCount();
    const std::uint32_t limit = static_cast<std::uint32_t>(qMax(Milliseconds, 0));
    for (;;) {
        if (TicksSince(start) >= limit) {
            QCoreApplication::processEvents();
            return false;
        }
        // A short event-loop wait, so the loop lets messages through without spinning.
        Delay(1);
        if (controller.ConnectionState() == vlConnected)
            return true;
    }
}

ConnectionFlow::ConnectionFlow(clsEthernetController& controller, ConnectionHost host,
                               int sequencerInterval, QObject* parent)
    : QObject(parent), m_vl(controller), m_host(std::move(host)), m_interval(sequencerInterval)
{
    // Disabled with interval 0 until armed.
    m_sequencer.set_Enabled(false);
    m_sequencer.set_Interval(0);
    connect(&m_sequencer, &VBTimer::Timer, this, &ConnectionFlow::trmVLInitialize_Timer);
    connect(&m_vl, &clsEthernetController::ConnectionChanged, this,
            &ConnectionFlow::m_VL_ConnectionChanged, Qt::DirectConnection);
}

void ConnectionFlow::ArmSequencer()
{
    m_sequencer.set_Interval(m_interval);
    m_sequencer.set_Enabled(true);
}

void ConnectionFlow::SetStatus(int panel, const QString& text) const
{
    Call(m_host.setStatusText, panel, text);
}

void ConnectionFlow::ShowPanel(qint32 panel, bool skipCheck) const
{
    Call(m_host.ShowPanel, panel, skipCheck);
}

void ConnectionFlow::SetBusy(bool busy) const
{
    Call(m_host.setBusyCursor, busy);
}

void ConnectionFlow::EndConnectingPointer()
{
    // Only the sequencer's own attempt set the hourglass; a save or flash keeps its own.
    if (std::exchange(mblnConnecting, false))
        SetBusy(false);
}

void ConnectionFlow::trmVLInitialize_Timer()
{
    m_sequencer.set_Enabled(false);
    if (mblnUnloading)
        return;
    // A write and its result box wait in nested loops: the list or a connection opened there
    // would act before the write has ended (a wizard would take the device chosen as a partner).
    if (m_host.deviceWriteRunning && m_host.deviceWriteRunning()) {
        ArmSequencer();
        return;
    }
    if (mblnSkipVLInitialize) {
        mblnSkipVLInitialize = false;
        return;
    }

    ConnectionGlobals& g = ProgramConnectionGlobals();
    CommandLineSwitches& switches = ProgramState().switches;
    BulkUpdateState& bfu = BFUState();

    std::optional<RestartedUnit> restarted = std::exchange(m_restartedUnit, std::nullopt);
    bool listAsked = std::exchange(m_listAsked, false);
    // What the list's status line says when it opens: a restarted unit that did not come back.
    QString note = std::exchange(m_listNote, QString());
    // A unit whose IP settings the write changed will not come back at its address.
    if (restarted && blnIPSettingsChanged) {
        restarted.reset();
        listAsked = true;
        note = QString::fromLatin1(kRestartingWithNewIPText);
    }
    if (restarted) {
        g.gudtSelectedVL.IP = restarted->ip;
        g.gudtSelectedVL.MAC = restarted->mac;
    } else if (switches.gblnUseSpecifiedIP && !listAsked && !g.gblnWizardSecondVLPending) {
        g.SelectAddressOnly(switches.gstrSpecifiedIP);
    } else {
        if (bfu.gblnBFURunning)
            ++bfu.glngBFUIndex;
        else
            Call(m_host.showSelectVL, note);
        Call(m_host.repaint);
    }

    Call(m_host.setConstantTransmitChecked, false);

    // A tick of a run connects its target and nothing else.
    if (bfu.gblnBFURunning) {
        ConnectBulkTarget();
        return;
    }

    if (!g.gudtSelectedVL.IP.isEmpty()) {
        m_vl.set_Unattended(false);
        if (!ConnectTo(g.gudtSelectedVL.IP, g.gudtSelectedVL.MAC, QString())) {
            MsgBox(QStringLiteral("Could not connect to Selected VL"), vbOKOnly);
            if (g.gblnWizardSecondVLPending) {
                // No partner comes: the run waiting for it ends, as when none is chosen.
                g.gblnWizardSecondVLPending = false;
                Call(m_host.endWizardRun);
                ShowPanel(kGeneralInformationPanel, false);
            }
        } else {
            SetBusy(true);
            mblnConnecting = true;
            if (restarted)
                m_awaitingRestartedUnit = restarted->confirmed;
        }
        return;
    }

    Call(m_host.UnlockAllViews);
    SetStatus(0, QStringLiteral("General Information"));
    if (g.gblnWizardSecondVLPending) {
        g.gblnWizardSecondVLPending = false;
        MsgBox(PartnerNotWrittenAbortText(), vbOKOnly + vbExclamation);
        Call(m_host.endWizardRun);
        ShowPanel(kGeneralInformationPanel, false);
    }
}

bool ConnectionFlow::ConnectBulkTarget()
{
    BulkUpdateState& bfu = BFUState();
    const clsBFU* target = bfu.Target(bfu.glngBFUIndex);
    if (target == nullptr) {
        EndBulkRun(QStringLiteral("BFU Complete"));
        MsgBox(QStringLiteral("The Bulk Firmware Update Utility has completed!"), vbOKOnly);
        m_sequencer.set_Enabled(true);
        return false;
    }
    // Nobody is there to answer the link's own windows during a run.
    m_vl.set_Unattended(true);
    for (;;) {
        // Copied: the connect may raise events that change the target list's state.
        const clsBFU current = *target;
        if (ConnectTo(current.IPAddress(), current.MACAddress(), bfu.gstrBFUPassword)) {
            WriteLogEntry(QStringLiteral("Attempting connection -  ") + current.IPAddress());
            bfu.blnTargetOpen = true;
            return true;
        }
        WriteTargetResult(QStringLiteral("Connection failed - ") + current.IPAddress());
        ++bfu.glngBFUIndex;
        target = bfu.Target(bfu.glngBFUIndex);
        if (target == nullptr) {
            EndBulkRun(QStringLiteral("BFU Complete with error"));
            MsgBox(QStringLiteral("The Bulk Firmare Update Utility has completed!"), vbOKOnly);
            return false;
        }
    }
}

void ConnectionFlow::StopBulkRun(const QString& reason, bool untried, const QString& endLine)
{
    const BulkUpdateState& bfu = BFUState();
    const qint32 count = static_cast<qint32>(bfu.gcolBFUTargets.size());
    const qint32 first = bfu.blnTargetOpen ? bfu.glngBFUIndex : bfu.glngBFUIndex + 1;
    const qint32 last = untried ? count : (bfu.blnTargetOpen ? first : first - 1);
    for (qint32 index = qMax(first, 1); index <= last; ++index) {
        if (const clsBFU* target = bfu.Target(index))
            WriteTargetResult(QStringLiteral("Not flashed: ") + reason + QStringLiteral(" - ") + target->IPAddress());
    }
    EndBulkRun(endLine);
}

void ConnectionFlow::EndBulkRun(const QString& line)
{
    BulkUpdateState& bfu = BFUState();
    WriteLogEntry(line);
    bfu.gblnBFURunning = false;
    // The run's password is kept no longer than the run.
    bfu.gstrBFUPassword.clear();
    m_vl.set_Unattended(false);
}

bool ConnectionFlow::ConnectTo(const QString& ip, const QString& mac, const QString& password)
{
    if (!m_vl.Connect(ip, mac, password))
        return false;
    m_chosenIP = ip;
    m_chosenMac = mac;
    ForgetWhatFollowsTheWrite();
    // A connection still being made is replaced by this one: it ends here.
    SettleAttempt(false);
    ++m_attempt;
    m_attemptOpen = true;
    return true;
}

void ConnectionFlow::SettleAttempt(bool completed)
{
    if (!std::exchange(m_attemptOpen, false))
        return;
    Call(m_host.connectionSettled, completed);
}

bool ConnectionFlow::RestartVL(bool NoReconnect, bool NoWait)
{
    if (mblnUnloading)
        return false;
    SetStatus(0, QStringLiteral("Scanning for Ethernet Controller..."));
    SetStatus(1, QStringLiteral("Not Connected"));
    SetStatus(2, QStringLiteral("Not Initialized"));
    m_sequencer.set_Enabled(false);

    if (m_vl.ConnectionState() == vlConnected)
        DisconnectAsOwn();
    // The connection is over here, also when its loss was put off (a profile was being edited),
    // and so is an attempt under way: a state change of the next attempt is not the loss of this
    // one, and the end of that attempt's link is handled by the sequencer just armed.
    m_connectionEstablished = false;
    m_connectionBeingMade = false;
    m_lossNoted = false;
    EndConnectingPointer();
    // A connection being made has ended without completing; a reconnection below is a new one.
    SettleAttempt(false);

    Call(m_host.GC_ShowHostInfo);
    ShowPanel(kGeneralInformationPanel, true);
    Call(m_host.repaint);

    if (!NoWait)
        WaitForConnection(m_vl, 5000);

    if (!NoReconnect && !blnIPSettingsChanged) {
        const VL_Block& selected = ProgramConnectionGlobals().gudtSelectedVL;
        if (ConnectTo(selected.IP, selected.MAC, QString()))
            return false;
    }
    ArmSequencer();
    return true;
}

void ConnectionFlow::DisconnectAndRescan()
{
    // The operator's scan ends a run; a target still under way gets the line that says so.
    if (BFUState().gblnBFURunning)
        StopBulkRun(QStringLiteral("the run was stopped"), false, QStringLiteral("BFU Stopped by Scan for VL's"));
    SetStatus(0, QStringLiteral("Scanning for Ethernet Controller..."));
    mblnExpectDisconnect = true;
    ProgramConnectionGlobals().gudtSelectedVL.IP.clear();

    const vl::ConnectionState state = m_vl.ConnectionState();
    if (state == vlConnected) {
        LeaveConnectedUnit(true);
    } else if (state != vlNotConnected) {
        // The attempt under way ends here, as the program's own doing: the restart below is its
        // only handling.
        DisconnectAsOwn();
    }
    // The operator chooses in the list, afresh.
    ForgetWhatFollowsTheWrite();
    RestartVL(true, true);
    // Expected for this end only: the loss of a connection made later is a loss.
    mblnExpectDisconnect = false;
}

void ConnectionFlow::LeaveConnectedUnit(bool mayReset)
{
    const bool resetAsked = std::exchange(mblnResetOnLeave, false);
    if (m_vl.ConnectionState() != vlConnected)
        return;
    if (resetAsked && mayReset && !m_vl.FirmwareMayBeIncomplete()) {
        // A reset not done (its request never went out, the unit refused it or kept answering)
        // stays owed to this unit: the next time the program lets go of it.
        m_vl.Write_ResetVL(true);
        mblnResetOnLeave = true;
        SettleOwedReset();
    }
    if (m_vl.ConnectionState() == vlConnected)
        DisconnectAsOwn();
}

void ConnectionFlow::SettleOwedReset() { vl::app::SettleOwedReset(mblnResetOnLeave, m_vl); }

void ConnectionFlow::DisconnectAsOwn()
{
    mblnDeferDisconnect = true;
    m_vl.Disconnect();
    mblnDeferDisconnect = false;
}

void ConnectionFlow::mnuFileScanForVLs_Click()
{
    const bool goOn = m_host.AskToSaveChanges ? m_host.AskToSaveChanges() : true;
    if (!goOn)
        return;
    ProgramConnectionGlobals().gudtSelectedVL.IP.clear();
    ProgramState().switches.gblnUseSpecifiedIP = false;
    DisconnectAndRescan();
}

void ConnectionFlow::BeginProgramEnd()
{
    mblnUnloading = true;
    m_sequencer.set_Enabled(false);
    // No connection is completed any more.
    SettleAttempt(false);
}

void ConnectionFlow::EndRunsForProgramEnd()
{
    if (BFUState().gblnBFURunning)
        StopBulkRun(QStringLiteral("the program was ended"), true, QStringLiteral("BFU Stopped: the program was ended"));
    ConnectionGlobals& g = ProgramConnectionGlobals();
    if (g.gblnWizardSecondVLPending) {
        g.gblnWizardSecondVLPending = false;
        Call(m_host.endWizardRun);
    }
}

void ConnectionFlow::m_VL_ConnectionChanged(vl::ConnectionState pConnectionStatus)
{
    // A write that ends the link has restarted the unit, or was cut: what it sent decides the
    // reset a scan asked for.
    if (pConnectionStatus == vlNotConnected && m_vl.WriteRunning())
        SettleOwedReset();
    // The program is ending: nothing more is done for any connection.
    if (mblnUnloading)
        return;
    switch (pConnectionStatus) {
    case vlNotConnected:
        OnNotConnected();
        break;
    case vlConnecting:
        m_connectionBeingMade = false;
        SetStatus(1, QStringLiteral("Connecting"));
        SetStatus(2, QStringLiteral("Not Initialized"));
        break;
    case vlInitializing:
        m_connectionBeingMade = true;
        SetStatus(1, QStringLiteral("Connected"));
        SetStatus(2, QStringLiteral("Initializing"));
        break;
    case vlConnected:
        OnConnected();
        break;
    case vlConnectionAttemptFailed:
        OnAttemptFailed();
        break;
    default:
        break;
    }
}

void ConnectionFlow::DeferLossHandling() { ++m_lossDeferrals; }

void ConnectionFlow::ResumeLossHandling()
{
    if (m_lossDeferrals > 0)
        --m_lossDeferrals;
    if (m_lossDeferrals > 0 || !m_lossNoted)
        return;
    m_lossNoted = false;
    // A connection made since the loss has been set up by its own handler.
    if (mblnUnloading || m_vl.ConnectionState() == vlConnected)
        return;
    m_connectionEstablished = false;
    // A link the program ended itself (a write restarted the unit) is no loss: no box.
    if (m_notedEndIsOwn) {
        Call(m_host.wizardConnectionLost);
        RestartVL(true, true);
        return;
    }
    // Any other is handled as a loss is now: the window takes boxes again, so it is told.
    HandleLoss();
}

void ConnectionFlow::OnNotConnected()
{
    // The link of an attempt was open (its download or login ran): its end is a loss too.
    const bool linkWasOpen = std::exchange(m_connectionBeingMade, false) || m_connectionEstablished;
    if (mblnUnloading || !linkWasOpen || mblnDeferDisconnect)
        return;
    NoteWhatFollowsTheWrite();
    if (m_lossDeferrals > 0) {
        m_lossNoted = true;
        m_notedEndIsOwn = OwnEndOfLink();
        // Its handling waits; that the connection being made has ended is known now, and the
        // status bar says so at once.
        SettleAttempt(false);
        SetStatus(1, QStringLiteral("Not Connected"));
        SetStatus(2, QStringLiteral("Not Initialized"));
        return;
    }
    m_connectionEstablished = false;
    HandleLoss();
}

void ConnectionFlow::HandleLoss()
{
    if (BFUState().gblnBFURunning) {
        // A loss after the target's result line (a failed update drops the link) adds none.
        if (!mblnExpectDisconnect && BFUState().blnTargetOpen)
            WriteTargetResult(QString::fromLatin1(kDisconnectedText));
        RestartVL(true, true);
        return;
    }
    // A link the program ended itself is judged now, when it ends, not when the window is
    // restored: no loss, minimized or not. A real loss while minimized waits for the restore.
    if (m_host.isMinimized && m_host.isMinimized() && !OwnEndOfLink()) {
        Call(m_host.flashWindow);
        mblnDisconnectedWhileMinimized = true;
        return;
    }
    // A write that lost its link before anything of it reached the unit disabled the window
    // itself (no window the operator opened is over it), and its result says nothing of its own:
    // its loss is told.
    const bool lostByAWrite = WriteLostBeforeItReachedTheUnit();
    const bool enabled = lostByAWrite || (m_host.isEnabled ? m_host.isEnabled() : true);
    if (enabled && ProgramState().options.glngShowDisconnectMessage == 1 && (!mblnExpectDisconnect || lostByAWrite))
        MsgBox(QString::fromLatin1(kDisconnectedText), vbOKOnly + vbCritical);
    // Before the restart, so that the views a wizard run held are free for it.
    Call(m_host.wizardConnectionLost);
    RestartVL(true, true);
}

void ConnectionFlow::NoteWhatFollowsTheWrite()
{
    if (!m_vl.WriteRunning() || !m_vl.WriteRestartedUnit() || BFUState().gblnBFURunning)
        return;
    // The partner is chosen in the list, which the sequencer opens while the run waits.
    if (ProgramConnectionGlobals().gblnWizardSecondVLPending)
        return;
    m_restartedUnit = RestartedUnit{m_chosenIP, DeviceBinding::NamesDevice(m_connectedMac) ? m_connectedMac : QString(),
                                    m_vl.WriteRestartConfirmed()};
}

void ConnectionFlow::ForgetWhatFollowsTheWrite()
{
    m_restartedUnit.reset();
    m_listAsked = false;
    m_awaitingRestartedUnit.reset();
    m_listNote.clear();
}

bool ConnectionFlow::OwnEndOfLink() const
{
    return !WriteLostBeforeItReachedTheUnit() && (mblnExpectDisconnect || m_vl.WriteRunning());
}

bool ConnectionFlow::WriteLostBeforeItReachedTheUnit() const
{
    return m_vl.WriteRunning() && !m_vl.WriteReachedUnit() && !m_vl.WriteRestartedUnit();
}

void ConnectionFlow::OnConnected()
{
    m_connectionBeingMade = false;
    m_awaitingRestartedUnit.reset();
    // The set-up below lets events through (its boxes, the status query): the connection may end,
    // or another one be asked for, before it has run to its end.
    const quint32 attempt = m_attempt;
    const quint32 connection = m_vl.ConnectionSerial();
    const QString mac = DeviceBinding::ConnectedMac(&m_vl);
    if (!TakesConnectedUnit(mac))
        return;
    // From here until the panels hold this connection's records (below, or the set-up's end,
    // however it ends), nothing the operator types goes into a panel the set-up then refills.
    Call(m_host.panelsTakeInput, false);
    struct TakeInputAgain {
        const ConnectionHost& host;
        ~TakeInputAgain() { Call(host.panelsTakeInput, true); }
    } const takeInputAgain{m_host};
    // After every step that lets events through, the set-up goes on only for the connection it
    // sets up: one that ended or was replaced meanwhile has been handled by whoever ended it.
    const auto current = [this, attempt, connection] {
        return m_attempt == attempt && m_vl.ConnectionState() == vlConnected && m_vl.ConnectionSerial() == connection;
    };
    const auto stop = [this, attempt] {
        if (m_attempt != attempt)
            return;  // a newer attempt owns the flags
        SetBusy(false);
        mblnConnecting = false;
        SettleAttempt(false);
    };

    ConnectionGlobals& g = ProgramConnectionGlobals();
    BulkUpdateState& bfu = BFUState();

    const LoginMode mode = m_vl.Get_LogInMode();
    const bool writable = mode == Master || mode == Read_Write;
    if (mode == Login_Timeout) {
        if (bfu.gblnBFURunning)
            WriteLogEntry(QString::fromLatin1(kLoginTimeoutText).section(QStringLiteral("\r\n"), 0, 0));
        else
            MsgBox(QString::fromLatin1(kLoginTimeoutText), vbOKOnly);
        if (!current())
            return stop();
    }
    Call(m_host.enableLoginMenus, writable);

    m_connectionEstablished = true;
    mblnExpectDisconnect = false;
    blnIPSettingsChanged = false;
    // The reset a scan asks for belongs to the unit scanned, never to another one connected since.
    if (!DeviceBinding::SameDevice(mac, m_connectedMac))
        mblnResetOnLeave = false;
    m_connectedMac = mac;
    // Restoring the factory defaults is a choice for one connection, never carried to the next.
    Call(m_host.untickRestoreFactoryDefaults);

    const std::shared_ptr<clsGeneralInformation> info = m_vl.GeneralInformation();
    const std::shared_ptr<clsParameter_1> par = m_vl.Parameter_1();
    const clsBFU* target = bfu.gblnBFURunning ? bfu.Target(bfu.glngBFUIndex) : nullptr;

    // The side of the PC the unit was found on: the run's target's own, else the chosen device's.
    const QString direction = bfu.gblnBFURunning ? (target ? target->Direction() : QString())
                                                  : g.gudtSelectedVL.Direction;
    if (info) {
        if (direction == QLatin1String("Wireless"))
            info->set_lngDirection(1);
        else if (direction == QLatin1String("Local"))
            info->set_lngDirection(2);
    }

    if (bfu.gblnBFURunning)
        LogBulkConnection(target);
    if (par) {
        g.glngCurrentNetworkType = par->lngNetwork_Type();
        RepairChannel(*par, info.get());
    }

    Call(m_host.clearSignalStatistics);
    Call(m_host.GI_ShowInformation);
    if (!current())
        return stop();
    Call(m_host.GC_ShowConnectionInfo);
    SetStatus(0, QStringLiteral("General Information"));
    SetStatus(1, QStringLiteral("Connected"));
    SetStatus(2, QStringLiteral("Initialized"));
    // A unit that did not acknowledge the "off" its connection sent is still in the mode.
    Call(m_host.setConstantTransmitChecked, m_vl.ConstantTransmitOn());

    if (bfu.gblnBFURunning) {
        // Only the run acts on its target.
        SettleAttempt(false);
        FlashBulkTarget(target, connection);
        return;
    }

    Call(m_host.GI_ShowInformation);
    if (!current())
        return stop();
    Call(m_host.clearPartnerName);
    Call(m_host.DU_ClearStatistics);
    CaptureProfile();

    CheckFirmwareVersion(ProgramState().switches.gblnNoFirmwareWarnings, g.glngFirmwareBuildLevel);
    if (!current())
        return stop();
    // A unit restored from a kept copy gets its own settings back with the next write (for a cut
    // firmware update, the update repeated), and one not identified may get them from a copy that
    // could be its own once the other units' writes are completed: no factory defaults are
    // offered to either (they would replace what is kept for it).
    const bool kept = m_vl.InterruptedWriteRestored() || m_vl.InterruptedFirmwareWrite()
                   || OwnCopyAmong(m_vl.KeptWritesNotTaken());
    const bool memoryFault = !kept && info && info->strWhich_Par() == QLatin1String("backup");
    // After the profile capture and the build level, which the panels' loaders read. A unit with a
    // memory fault has no settings to edit: it is sent to the firmware panel instead, and a panel
    // the views keep on show meanwhile goes on holding no unit's values, so it can be left for it.
    if (!memoryFault)
        Call(m_host.reloadCurrentPanel);
    if (!current())
        return stop();
    // What the panels show is this connection's now: they take input again (before the boxes
    // below, which leave the panels as they are).
    Call(m_host.panelsTakeInput, true);

    TellWhatWasKept();
    if (!current())
        return stop();
    if (memoryFault) {
        // No wizard run goes on with this device; ending it frees the views, so the firmware
        // panel the box sends the operator to is shown.
        Call(m_host.endWizardRun);
        ShowPanel(kFirmwareUtilityPanel, true);
        // A profile edit keeps the panel from being shown: the tick waits for its entry.
        const bool ticked = m_host.tickRestoreFactoryDefaults && m_host.tickRestoreFactoryDefaults();
        QString text = QString::fromLatin1(kMemoryFaultText);
        if (!ticked)
            text += QStringLiteral("\r\n") + QString::fromLatin1(kMemoryFaultPanelLockedLine);
        MsgBox(text, vbOKOnly + vbCritical, QString::fromLatin1(kMemoryFaultTitle));
        g.gblnWizardSecondVLPending = false;
        if (!current())
            return stop();
    }
    if (g.gblnWizardSecondVLPending)
        Call(m_host.WZ_ConfigureSecondVL);
    SetBusy(false);
    mblnConnecting = false;
    // Completed, unless it ended while the set-up ran; one asked for since is not this one.
    if (m_attempt == attempt)
        SettleAttempt(m_vl.ConnectionState() == vlConnected && m_vl.ConnectionSerial() == connection);
}

void ConnectionFlow::TellWhatWasKept() const
{
    const bool bulk = BFUState().gblnBFURunning;
    const auto tell = [bulk](const QString& text, const char* logLine) {
        if (bulk)
            WriteLogEntry(QString::fromLatin1(logLine));
        else
            MsgBox(text, vbOKOnly + vbExclamation, QString::fromLatin1(kInterruptedWriteTitle));
    };
    if (m_vl.InterruptedFirmwareWrite())
        tell(QString::fromLatin1(kInterruptedFirmwareText), kInterruptedFirmwareLogLine);
    else if (m_vl.InterruptedWriteRestored())
        tell(QString::fromLatin1(kInterruptedWriteText), kInterruptedWriteLogLine);
    if (m_vl.UnitNotIdentified()) {
        const bool showsMac = DeviceBinding::NamesDevice(DeviceBinding::ConnectedMac(&m_vl));
        tell(UnitNotIdentifiedText(m_vl.KeptWritesNotTaken(), showsMac), kUnitNotIdentifiedLogLine);
    }
}

void ConnectionFlow::RepairChannel(clsParameter_1& par, const clsGeneralInformation* info)
{
    const bool bulk = BFUState().gblnBFURunning;
    const qint32 channel = par.lngChannel_ID();
    const bool unset = par.lngNetwork_Type() == kNetworkTypeInfrastructure && channel == 0;
    // An unset channel is repaired to the default channel, which the card must list as well.
    const qint32 repaired = unset ? kDefaultChannel : channel;
    const bool unsupported = info && info->strWhich_Par() == QLatin1String("real")
                          && !ChannelSupported(repaired, info->lngChannelList());
    if (!unset && !unsupported)
        return;
    // A run writes the unit's own settings with the image: it keeps its channel, and says so.
    if (bulk) {
        WriteLogEntry(QStringLiteral("Channel %1 kept: %2").arg(channel).arg(
            unset ? QStringLiteral("no channel is set") : QStringLiteral("the wireless card does not list it")));
        return;
    }
    if (unsupported)
        MsgBox(QString::fromLatin1(kUnsupportedChannelText), vbOKOnly + vbInformation);
    par.set_lngChannel_ID(kDefaultChannel);
}

bool ConnectionFlow::TakesConnectedUnit(const QString& connectedMac)
{
    // A connection that named no unit by MAC reaches the unit at its address.
    if (!DeviceBinding::NamesDevice(m_chosenMac) || DeviceBinding::SameDevice(m_chosenMac, connectedMac))
        return true;
    RefuseConnectedUnit(connectedMac);
    return false;
}

void ConnectionFlow::RefuseConnectedUnit(const QString& connectedMac)
{
    const bool unconfirmed = !DeviceBinding::NamesDevice(connectedMac);
    if (!BFUState().gblnBFURunning) {
        ChooseAnotherUnit(unconfirmed ? QString::fromLatin1(kUnconfirmedUnitText).arg(m_chosenIP, m_chosenMac)
                                      : QString::fromLatin1(kNotTheChosenUnitText).arg(m_chosenIP, m_chosenMac, connectedMac),
                          vbOKOnly + vbExclamation);
        return;
    }
    // A run's target is let go of as well; its line says why, and the run goes on.
    if (m_vl.ConnectionState() == vlConnected)
        DisconnectAsOwn();
    const BulkUpdateState& bfu = BFUState();
    LogBulkConnection(bfu.Target(bfu.glngBFUIndex));
    WriteTargetResult(unconfirmed ? QString::fromLatin1(kUnconfirmedTargetLine).arg(m_chosenIP, m_chosenMac)
                                  : QString::fromLatin1(kNotTheListedUnitLine).arg(m_chosenIP, connectedMac, m_chosenMac));
    RestartVL(true, true);
}

void ConnectionFlow::ChooseAnotherUnit(const QString& text, int style)
{
    // The link goes first, as the program's own disconnect: nothing acts on the unit while the
    // operator reads why.
    if (m_vl.ConnectionState() == vlConnected)
        DisconnectAsOwn();
    // The list opens afresh; a partner the wizard waits for is chosen there again.
    ProgramConnectionGlobals().gudtSelectedVL.IP.clear();
    SetStatus(1, QStringLiteral("Not Connected"));
    SetStatus(2, QStringLiteral("Not Initialized"));
    EndConnectingPointer();
    MsgBox(text, style);
    m_listAsked = true;
    RestartVL(true, true);
}

void ConnectionFlow::LogBulkConnection(const clsBFU* target) const
{
    // The address the run connected to: a unit whose record reads erased shows no address of its own.
    const std::shared_ptr<clsParameter_1> par = m_vl.Parameter_1();
    WriteLogEntry(QStringLiteral("Connect to Address - ")
                  + (target ? target->IPAddress() : par ? par->strIP_Address() : QString())
                  + QStringLiteral(" - Successful"));
}

void ConnectionFlow::FlashBulkTarget(const clsBFU* target, quint32 connection)
{
    const BulkUpdateState& bfu = BFUState();
    TellWhatWasKept();
    if (target)
        Call(m_host.setTargetAddressText, target->IPAddress());
    ShowPanel(kFirmwareUtilityPanel, true);
    Call(m_host.setFirmwareImage, bfu.gstrBFUFirmwareImage, bfu.gstrBFUFirmwareImagePath);
    QCoreApplication::processEvents();
    // The target's connection ended or was replaced meanwhile (a Scan ends the run): whoever ended
    // it has handled the target.
    if (!bfu.gblnBFURunning || m_vl.ConnectionState() != vlConnected || m_vl.ConnectionSerial() != connection)
        return;
    mblnSuppressRestoreWarning = true;
    Call(m_host.FU_cmdUpdateFlash_Click);
    // For this flash only: an update that returns before it writes leaves the flag set.
    mblnSuppressRestoreWarning = false;
}

void ConnectionFlow::CaptureProfile() const
{
    // A unit bearing the built-in profile's name leaves the built-in entry as it is.
    if (const std::shared_ptr<clsParameter_1> par = m_vl.Parameter_1())
        ProgramConnectionGlobals().gcolProfiles.Capture(clsWirelessProfile::OfUnit(*par));
}

QString AddressConflictText(const AddressConflict& conflict)
{
    QString text = QString::fromLatin1(kAddressConflictText).arg(conflict.IP_Address);
    for (const UnitAtAddress& unit : conflict.Units)
        text += QString::fromLatin1(kAddressConflictUnitLine).arg(unit.MAC_Address, unit.Interface_Name);
    if (!conflict.Route_Interface.isEmpty())
        text += QString::fromLatin1(kAddressConflictRouteLine).arg(conflict.Route_Interface);
    return text + QString::fromLatin1(kAddressConflictChooseText);
}

void ConnectionFlow::OnAttemptFailed()
{
    ConnectionGlobals& g = ProgramConnectionGlobals();
    g.gudtSelectedVL.IP.clear();
    ProgramState().switches.gblnUseSpecifiedIP = false;
    // The unit a write restarted did not come back within the attempts: the list says so.
    if (const std::optional<bool> confirmed = std::exchange(m_awaitingRestartedUnit, std::nullopt))
        m_listNote = QString::fromLatin1(*confirmed ? kDidNotComeBackText : kRestartNotConfirmedText);
    if (BFUState().gblnBFURunning) {
        const bool refused = m_vl.Get_LogInMode() == Failed_Login;
        WriteTargetResult(!refused                              ? QStringLiteral("Connection failed")
                          : BFUState().gstrBFUPassword.isEmpty() ? QStringLiteral("Unit failed login: it is protected and the run has no password")
                                                                 : QStringLiteral("Unit failed login due to invalid password"));
    } else if (const AddressConflict conflict = m_vl.LastAddressConflict(); !conflict.Units.isEmpty()) {
        // The operator chooses the unit: the box says who answers where, then the list opens (the
        // sequencer armed below finds no address).
        SetStatus(1, QStringLiteral("Not Connected"));
        SetStatus(2, QStringLiteral("Not Initialized"));
        EndConnectingPointer();
        MsgBox(AddressConflictText(conflict), vbOKOnly + vbExclamation, QString::fromLatin1(kAddressConflictTitle));
    }
    RestartVL(true, true);
    m_connectionEstablished = false;
    Call(m_host.GC_ShowHostInfo);
    SetStatus(1, QStringLiteral("Not Connected"));
    SetStatus(2, QStringLiteral("Not Initialized"));
    SetBusy(false);
    mblnConnecting = false;
}

}  // namespace vl::app
