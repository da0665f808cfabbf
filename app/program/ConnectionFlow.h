#pragma once

#include "program/FlashResultMessages.h"
#include "program/ProfileCollection.h"

#include "platform/VBTimer.h"

#include <vl_link/Enums.h>
#include <vl_link/QueryRecords.h>
#include <vl_link/VL_Block.h>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vl {
struct AddressConflict;
struct KeptWriteNotTaken;
class clsEthernetController;
class clsGeneralInformation;
class clsParameter_1;
}

namespace vl::app {

class clsBFU;

// Program-wide state read and written by the connect sequencer and the connection-state handler.
struct ConnectionGlobals {
    VL_Block gudtSelectedVL;                 // the device to connect to (IP, MAC, Direction used)
    Network gudtSelectedNetwork;             // the network last chosen in the network list
    Peer_Network gudtSelectedPeer;           // the peer last chosen in the peer list
    bool gblnWizardSecondVLPending = false;  // the wizard waits for its second device
    qint32 glngFirmwareBuildLevel = 0;
    qint32 glngCurrentNetworkType = 0;
    // The wireless profiles, keyed by profile name without regard to case.
    ProfileCollection gcolProfiles;

    // Selects the unit at `ip` by its address alone (typed, or given on the command line): no
    // list row names it, so the MAC of a unit chosen earlier is dropped (it would be checked
    // against the unit there, and given to Connect for its host route).
    void SelectAddressOnly(const QString& ip);
};

// The program's one set of these globals.
ConnectionGlobals& ProgramConnectionGlobals();

// What the operator is told when the unit that answered a connection is not the one the list's
// row named: the address, the row's MAC, the unit's MAC.
inline constexpr const char* kNotTheChosenUnitText =
    "The VL now at %1 is not the one chosen in the list: that VL has the MAC address %2,\r\n"
    "this one has %3. Nothing was written to it. Choose the VL again from the updated list.";
// The unit that answered shows no MAC (its boot block reads erased): the address, the row's MAC.
inline constexpr const char* kUnconfirmedUnitText =
    "The VL now at %1 shows no MAC address, so it cannot be confirmed as the one chosen in the\r\n"
    "list (MAC address %2). Nothing was written to it. Choose the VL again from the updated list,\r\n"
    "or use Manual IP Selection to reach the VL at this address.";
// A bulk run's log lines for the same two cases: the address, the unit's MAC where it shows
// one, the listed MAC.
inline constexpr const char* kNotTheListedUnitLine = "Not flashed: the unit at %1 is %2, not the listed %3";
inline constexpr const char* kUnconfirmedTargetLine =
    "Not flashed: the unit at %1 shows no MAC address and cannot be confirmed as the listed %2";

// What the main window and the other pieces provide to the connection flow. A callback left
// empty is skipped (the statement has nothing to act on).
struct ConnectionHost {
    // Status bar: panel 0 names the view, 1 the link, 2 the initialisation.
    std::function<void(int panel, const QString& text)> setStatusText;
    std::function<void(qint32 panel, bool skipCheck)> ShowPanel;
    std::function<void()> UnlockAllViews;
    // frmSelectVL shown modally, `note` on its status line (none when empty); it fills (or leaves
    // empty) gudtSelectedVL and may start a bulk run.
    std::function<void(const QString& note)> showSelectVL;
    std::function<void()> repaint;
    // The five menu items switched by login mode.
    std::function<void(bool enabled)> enableLoginMenus;
    std::function<void(bool checked)> setConstantTransmitChecked;
    std::function<void()> GI_ShowInformation;
    // A normal connection has completed: the configuration (or diagnostic) panel on show, loaded
    // while no connection was complete (or in another), is loaded again from this connection's
    // records.
    std::function<void()> reloadCurrentPanel;
    std::function<void()> GC_ShowConnectionInfo;
    std::function<void()> GC_ShowHostInfo;
    std::function<void(const QString& text)> setTargetAddressText;  // GC_txtInformation(3)
    std::function<void()> clearSignalStatistics;                    // mobjSignalDiagnostic.ClearALL
    std::function<void()> clearPartnerName;                         // DU_lblPartnerName
    std::function<void()> DU_ClearStatistics;
    // FU_cboFirmwareImage shows the bulk run's image: its display text and its real path.
    std::function<void(const QString& text, const QString& path)> setFirmwareImage;
    // The memory fault's tick of FU_chkRestoreFactoryDefaults, its warning skipped once: made
    // only on the shown firmware panel, else waiting for its next entry in this connection. True
    // when made now.
    std::function<bool()> tickRestoreFactoryDefaults;
    // A connection has been set up: the restore box unticked, a tick waiting for an earlier
    // connection dropped.
    std::function<void()> untickRestoreFactoryDefaults;
    std::function<void()> FU_cmdUpdateFlash_Click;
    std::function<void()> WZ_ConfigureSecondVL;
    // Ends a wizard run that cannot go on, writing nothing: a fresh run on frame 0, which
    // unlocks the views.
    std::function<void()> endWizardRun;
    // A save or a flash is writing to a device, its result box included.
    std::function<bool()> deviceWriteRunning;
    std::function<bool()> AskToSaveChanges;        // True: go on
    std::function<bool()> isMinimized;
    std::function<bool()> isEnabled;               // no modal window or box is open over it
    std::function<void()> flashWindow;             // attention signal while minimized
    std::function<void(bool busy)> setBusyCursor;  // hourglass or default pointer
    // The connection has been lost: a wizard run begun in it ends (views unlocked, a box), unless
    // it waits for its partner or its finish is writing.
    std::function<void()> wizardConnectionLost;
    // A connection the flow asked for is no longer being made (ConnectionFlow::ConnectionBeingMade),
    // told once for each: `completed` when its set-up has run to its end and it is still the
    // current connection; not completed when it ended first (the attempt failed, the link was
    // lost, the unit was refused, the operator scanned, the program's end began) or was a bulk
    // run's target, which only the run acts on. The menus' held commands wait for it (MainMenus).
    std::function<void(bool completed)> connectionSettled;
    // Whether the panels take the operator's input: not while a completed connection's set-up
    // runs, from vlConnected until the panels hold its records (or it ended first), so nothing
    // typed is refilled by the set-up's own steps. (A panel used while the link is opened or the
    // records read holds no unit's values; one on show is loaded again at the set-up.)
    std::function<void(bool take)> panelsTakeInput;
};

inline constexpr const char* kLoginTimeoutText =
    "The log-in process exceeded the preferred timeout limit.\r\n"
    "The Vantelo will not allow you to write to the flash.\r\n"
    "Therefore, you can not write any settings or update the flash.\r\n"
    "This error was caused by a lengthy log-in process that may be\r\n"
    "indicative of a bad network card (NIC) or a poor Ethernet connection.";
inline constexpr const char* kUnsupportedChannelText =
    "The VL is configured for a channel id that is not supported by the wireless card attached.\r\n"
    "The channel id has been changed to a default channel of 3. If you do not want this change\r\n"
    "to be saved, do not Save Settings or Update the Flash.";
inline constexpr const char* kWizardAbortedText = "The Wizard has been aborted!";
// Added to it where a run is abandoned after its first unit was written: its partner was not.
inline constexpr const char* kPartnerNotWrittenLine = "The first Vexlo has been configured; its partner has not.";
inline QString PartnerNotWrittenAbortText()
{
    return QString::fromLatin1(kWizardAbortedText) + QStringLiteral("\r\n") + QString::fromLatin1(kPartnerNotWrittenLine);
}
// The device list's status line after a write that restarted the unit with other IP settings.
inline constexpr const char* kRestartingWithNewIPText = "Settings saved: the VL is restarting with its new IP settings.";
// Its status line when the connection to a unit a write restarted failed: the restart was
// confirmed, or it was seen only as the unit going quiet (a reset whose request may never have
// reached the unit: a cable out looks the same).
inline constexpr const char* kDidNotComeBackText = "The VL did not come back after its restart.";
inline constexpr const char* kRestartNotConfirmedText =
    "The VL did not confirm its restart and did not come back: it may not have restarted.";
// Added to the memory-fault box when the firmware panel could not be shown (a wireless profile
// is being added or edited, which keeps the views locked).
inline constexpr const char* kMemoryFaultPanelLockedLine =
    "Finish adding or editing the wireless profile, then open the Firmware Utility, where Restore Factory Defaults will be ticked.";
// A unit whose last write was cut: the records show what that write was saving.
inline constexpr const char* kInterruptedWriteTitle = "Warning!";
inline constexpr const char* kInterruptedWriteText =
    "The last write to this VL was interrupted before it was finished.\r\n"
    "The settings shown are the ones that write was saving. The next Save Settings\r\n"
    "or firmware update writes them back into the VL.";
inline constexpr const char* kInterruptedWriteLogLine =
    "The last write to this unit was interrupted: its own settings are written back";
// A unit whose last firmware update was cut: its firmware is incomplete, and only a firmware
// update completes it (Save Settings is refused).
inline constexpr const char* kInterruptedFirmwareText =
    "The last firmware update of this VL was interrupted\r\n"
    "before it was finished. Its firmware is incomplete:\r\n"
    "do not restart it. Repeat the firmware update now;\r\n"
    "it writes the settings shown back into the VL.\r\n"
    "Save Settings is refused until then.";
inline constexpr const char* kInterruptedFirmwareLogLine =
    "The last firmware update of this unit was interrupted: this update completes it";
// A unit that cannot be told apart from other units at its address: its boot block reads erased
// and not exactly one of the copies kept there can be its own (or, rarely, more than one copy
// names its MAC). None was used. The box lists the copies and says what can still be done: where
// one of them can be this unit's, completing the other units' interrupted updates first may let
// it be identified; only where none can be is the factory repair the way back to its identity.
inline constexpr const char* kUnitNotIdentifiedErasedOwnText =
    "This VL cannot be identified: its boot block is erased, and\r\n"
    "more than one of the interrupted writes kept for its address\r\n"
    "can be its own:\r\n";
inline constexpr const char* kUnitNotIdentifiedErasedNoneText =
    "This VL cannot be identified: its boot block is erased, and\r\n"
    "none of the interrupted writes kept for its address can be\r\n"
    "its own:\r\n";
inline constexpr const char* kUnitNotIdentifiedNamedText =
    "This VL cannot be identified: more than one of the\r\n"
    "interrupted writes kept names its MAC address:\r\n";
// One line per copy: the kind of write, then the MAC address it names.
inline constexpr const char* kKeptFirmwareWithMacLine = "  - a firmware update of the VL with MAC %1\r\n";
inline constexpr const char* kKeptSettingsWithMacLine = "  - a settings write to the VL with MAC %1\r\n";
inline constexpr const char* kKeptFirmwareNoMacLine = "  - a firmware update of a VL that showed no MAC\r\n";
inline constexpr const char* kKeptSettingsNoMacLine = "  - a settings write to a VL that showed no MAC\r\n";
inline constexpr const char* kUnitNotIdentifiedNothingUsedText =
    "Nothing kept from those writes was used for it, and none of\r\n"
    "them was removed.\r\n";
inline constexpr const char* kUnitNotIdentifiedCompleteFirstText =
    "Connect each other VL listed that still shows its MAC address\r\n"
    "and repeat its firmware update first: this VL may then be\r\n"
    "identified and restored whole, with its MAC address, serial\r\n"
    "number and its own settings. A firmware update with the\r\n"
    "Factory Defaults is the last resort: it replaces the settings\r\n"
    "kept for this VL.";
inline constexpr const char* kUnitNotIdentifiedLastResortText =
    "A firmware update with the Factory Defaults is the last\r\n"
    "resort: it replaces the settings kept for this VL.";
inline constexpr const char* kUnitNotIdentifiedFactoryRepairText =
    "If the VL has no valid settings or firmware, update its\r\n"
    "firmware with the Factory Defaults. Its MAC address and\r\n"
    "serial number can only be restored by a factory repair.";
inline constexpr const char* kUnitNotIdentifiedLogLine =
    "Unit not identified: its boot block is erased and nothing kept from an interrupted write is used for it";
inline constexpr const char* kDisconnectedText = "VL has been disconnected!";
// An address typed or given at start that more than one unit could hold: the connection was not
// made, and the box says which units answer there and where, one line each (the unit's MAC and
// the PC's interface; the interface a route sends the address to), before the list opens.
inline constexpr const char* kAddressConflictTitle = "Two Vexlos at one address";
inline constexpr const char* kAddressConflictText = "More than one Vexlo answers at %1:\r\n";
inline constexpr const char* kAddressConflictUnitLine = "%1 on %2\r\n";
inline constexpr const char* kAddressConflictRouteLine = "the routing table: %1\r\n";
inline constexpr const char* kAddressConflictChooseText = "Please choose the Vexlo from the list.";

// The box's text for what the controller heard at the address (LastAddressConflict).
QString AddressConflictText(const AddressConflict& conflict);

// The box of a unit that cannot be identified, from the copies the controller lists
// (KeptWritesNotTaken); `showsMac`: the unit's boot block reads its MAC.
QString UnitNotIdentifiedText(const QVector<KeptWriteNotTaken>& copies, bool showsMac);

// The reset owed on leaving a unit (`mblnResetOnLeave`, ConnectionFlow's let-go rule) after a
// write of `vl` to that unit: dropped when the write reached the unit (WriteReachedUnit), left as
// it was when nothing did.
void SettleOwedReset(bool& mblnResetOnLeave, const clsEthernetController& vl);

// Waits, letting events through, until the controller is vlConnected (True) or `Milliseconds`
// have passed on the wrapping tick counter (False).
bool WaitForConnection(clsEthernetController& controller, qint32 Milliseconds);

// The connect sequencer, RestartVL, the rescan and the handler of the controller's
// ConnectionChanged, with the main-window members they share.
//
// What a connection change does to what is open or running. The handler and the sequencer run
// inside every nested event loop, modal boxes and dialogs included.
// - Every value the views hold (a panel's controls, a dialog's entries, a wizard run's answers, an
//   apply or a save waiting on a question) was read in one connection, named by the controller's
//   ConnectionSerial (the same unit reconnected is a new connection), and is written into no
//   other: its holder notes the connection (DeviceBinding) and, after each box of a write path,
//   checks that it is still the current one, ending as Cancel and writing nothing if not. A device
//   dialog whose connection ended closes as Cancel, never as accepted. A configuration panel on
//   show when a connection completes was loaded in none (or another): it is loaded again from the
//   new connection's records before the operator can edit it (reloadCurrentPanel); for a unit
//   with a memory fault, which has no settings to edit, the firmware panel is shown instead, and
//   a panel kept on show by a locked view goes on holding no unit's values.
// - While a save runs, from its first step (its questions included) to its result box, and while a
//   flash writes, to its result box, the sequencer neither opens the device list nor connects: its
//   tick re-arms and tries again later.
// - A loss while a dialog, a list or a profile edit puts the loss handling off is handled when the
//   last of them ends, whatever the state was when it began; a loss is never dropped.
// - A wizard run ends, the views freed, when its unit's connection ends, except while it waits for
//   its partner or its own finish runs; every end of a run leaves the views unlocked.
// - A bulk run flashes the chosen image, with the unit's own settings, into each listed unit
//   once, and nothing else: no factory defaults, no channel repair, no unit other than the one
//   its row names (by MAC), no chosen device of the list. Every target ends with exactly one
//   result line that tells the truth (WriteTargetResult), and nothing waits for an operator: the
//   controller runs unattended (no login window, no old-firmware question), what would be a box
//   is a line of the log, and a loss while the window is minimized goes on at once. A tick of a
//   run connects its target and does nothing else; the operator's Scan ends the run.
// - A tick nobody saw is no tick. What the set-up of a connection ticks, selects or arms on a
//   view (the factory-defaults tick of a memory fault, a bulk run's image) is set only on a view
//   that is shown; one that cannot be shown (the views are locked) gets nothing. The memory
//   fault's tick then waits for the firmware panel's next entry in the same connection, and its
//   box says how to get there; every connection set up drops a tick of an earlier one and starts
//   with the box unticked. A flag that skips a warning is set only right before the step that
//   clears it, and never outlives that step.
// - Once the program's end has begun (ProgramTermination.h, every way to end), the flow acts on
//   no connection: the handler, the sequencer and RestartVL do nothing, so a unit being connected
//   is neither flashed nor configured. After a running write, a bulk run ends with a line for
//   each target it did not flash and its end line, and a wizard's wait for its partner ends.
// - A connection reaches the unit it was made for. Every connection the flow makes (a device-list
//   row, the wizard's partner chosen there, a reconnect to the selected unit, a bulk run's
//   target) notes the MAC it is made for; an address typed or given on the command line, and a
//   row whose MAC reads erased, name no unit by MAC (the address names it, nothing better
//   does). At vlConnected, before anything else of the set-up acts on the unit (the login
//   time-out box, the channel repair, the profile capture, the memory-fault tick, the partner's
//   write, the bulk flash), that MAC is compared with the one the unit's boot block shows
//   (TakesConnectedUnit). A unit with another MAC, or with none (its boot block reads erased),
//   is not taken for it: the link is dropped as the program's own, nothing is written or set up,
//   the operator is told (a run logs its line instead and goes on with the next target), the
//   selection's address is cleared and the device list opens afresh; a wizard waiting for its
//   partner keeps waiting.
// - What the program leaves in a unit when it lets go of it is what the operator chose, and never
//   worse than it found it. The controller keeps the unit-side rules (clsEthernetController.h:
//   queries and test commands only on a complete connection; constant transmit off, for the unit
//   it was turned on for only, whenever the controller lets go of it; no restart of a unit whose
//   firmware may be incomplete). The flow lets go of a connected unit in these ways, and each ends
//   the link through the controller (Disconnect or Write_ResetVL), which sends the "off" first:
//   RestartVL; DisconnectAndRescan and the program's end, both through LeaveConnectedUnit (the
//   reset a scan asked for, then the link's end); RefuseConnectedUnit. What the controller sends
//   for them (the "off", the reset) goes out after the request waiting on the wire, from inside
//   whatever wait the let-go runs in (a link test, a status poll, a box), and is never refused
//   for a busy wire (the wire is taken in turns, link/controller/Packets.h). A reset that was not done
//   stays owed to the unit (below), for the next time the program lets go of it. The check
//   mark of Constant Transmit shows, at each completed connection, whether that unit is still in
//   the mode (ConstantTransmitOn).
// - The reset a scan asked for (mblnResetOnLeave) belongs to the unit scanned, and it is owed to
//   that unit until something restarted it or may have changed its flash: a reset done (its
//   reboot request went out and the unit went down or its link ended; one still answering after
//   the reboot request's time was not reset), a write that restarted it, a write cut after it
//   reached the unit (whose firmware may then be incomplete: it is not restarted), or another
//   unit connecting. A write refused or stopped
//   before anything reached the unit (an image file that cannot be read, No to the old-firmware
//   question, a login without write rights, a refusal for the unit's records or firmware, a unit
//   that refused every request) keeps it owed, whatever the write returned. After a write only
//   SettleOwedReset decides, from what the controller says reached the unit (WriteReachedUnit),
//   never from the write's result; every holder of a write calls it once its write returns: Save
//   Settings (the save question at Scan and at the end, and the wizard's finish, go through it),
//   the firmware update (a bulk target's too), the Parameter List's Save All, Reset VL, and the
//   flow's own reset on leaving; the flow calls it too when a write ends the link. The reset is
//   never sent to a unit whose firmware may be incomplete (FirmwareMayBeIncomplete: a cut
//   firmware write kept for it, a unit not identified, a boot block that reads erased), which
//   might not start again: leaving such a unit drops it.
// - A write that restarted the unit (Save Settings, a firmware update, Save All, Reset VL, a
//   wizard's Finish or its partner's save) is followed by a connection to the same unit, wherever
//   its connection came from (a list row, a typed address, the command line): at the address it
//   was connected at, for the MAC its boot block showed, made by the sequencer once the write and
//   its result box are over. The connection's attempts wait out the restart; a unit that does
//   not come back within them ends as any failed attempt, and the device list that opens says
//   so on its status line: kDidNotComeBackText, or kRestartNotConfirmedText when the restart was
//   seen only as the unit going quiet or the link ending (WriteRestartConfirmed false: a reset
//   whose request never reached the unit looks the same, so it may not have been done). What follows a write is judged when the
//   link ends (WriteRestartedUnit: a write cut by a lost link restarted nothing, and the list
//   opens as after any loss):
//   - a bulk run goes on with its next target;
//   - a wizard waiting for its partner gets the device list, whatever the command line gave: the
//     unit there is the one just written;
//   - a unit whose IP settings the write changed (blnIPSettingsChanged: IP Configuration, a
//     firmware update with factory defaults, a wizard's answers that give the unit another
//     address, mask or DHCP setting) will not come back at the address: the device list, its
//     status line saying so (kRestartingWithNewIPText);
//   - the operator's Scan, and any other connection asked for, drop what was noted.
//   A unit refused for a connection (not the unit chosen, or the wizard's first unit chosen as its
//   partner) is let go of as the program's own, and the device list opens afresh
//   (ChooseAnotherUnit).
// - A connection the flow asks for is being made from its Connect until its set-up has run to
//   its end, or until it ended first (ConnectionBeingMade); its end is told once, completed or
//   not (connectionSettled).
// - A loss is the end of a link that was open: a vlNotConnected after vlConnected, or after
//   vlInitializing (the attempt's socket was open while its download or login ran), gets the
//   loss handling (the box, the wizard told, the re-arm). One between attempts (after
//   vlConnecting) is none, and the program's own ends of a link (mblnDeferDisconnect; what
//   RestartVL and DisconnectAndRescan end) are handled by the step that ended it, once.
//   Whether an end is the program's own is judged when the link ends, never later: a write that
//   ends the link (its restart: a save, an update, Reset VL, a Save All; or a cut after it reached
//   the unit, which its result reports), or an end a step expects (mblnExpectDisconnect), is no
//   loss whether or not the main window is minimized (a write that lost its link before anything
//   reached the unit is: its result says nothing of its own): no box, no attention signal, and the unit is connected again as soon as
//   it is back, while the window stays minimized. Only a real loss while the window is minimized
//   waits for the restore, flashing the window, and gets its box then (Form_Resize).
class ConnectionFlow : public QObject {
    Q_OBJECT
public:
    static constexpr int kSequencerInterval = 10;

    // `controller` is gobjVL; its ConnectionChanged is connected directly to the handler.
    // `sequencerInterval` is the delay of an armed sequencer (shortened or lengthened in tests).
    ConnectionFlow(clsEthernetController& controller, ConnectionHost host,
                   int sequencerInterval = kSequencerInterval, QObject* parent = nullptr);

    VBTimer& trmVLInitialize() { return m_sequencer; }
    // Arms the sequencer: the main window's first activation.
    void ArmSequencer();

    void trmVLInitialize_Timer();
    bool RestartVL(bool NoReconnect, bool NoWait);
    void DisconnectAndRescan();
    void mnuFileScanForVLs_Click();
    // The connected unit is not the one wanted: lets go of it as the program's own doing, says
    // why (`text`, `style`), and opens the device list afresh, never the command line's address;
    // a wizard waiting for its partner keeps waiting.
    void ChooseAnotherUnit(const QString& text, int style);
    // Lets go of the connected unit as the operator leaves it (Scan for VL's, the program's end):
    // the reset a scan asked for, unless `mayReset` is false or the unit's firmware may be
    // incomplete (FirmwareMayBeIncomplete), then the end of the link as the program's own. The
    // reset's request is dropped, except for a reset made and not done
    // (SettleOwedReset), which stays owed to this unit (mblnResetOnLeave). Nothing while no
    // connection is complete.
    void LeaveConnectedUnit(bool mayReset);
    // A write of the controller has returned: the reset a scan asked for is settled by what the
    // write sent (the let-go rule above). Every holder of a write calls it once its write returns.
    void SettleOwedReset();
    void m_VL_ConnectionChanged(vl::ConnectionState pConnectionStatus);

    // The program's end has begun: from now on the flow acts on no connection (mblnUnloading).
    void BeginProgramEnd();
    // No write runs any more: a bulk run ends, each target it did not flash with its line, and a
    // wizard's wait for its partner ends. Once only; later calls find nothing running.
    void EndRunsForProgramEnd();

    bool ConnectionEstablished() const { return m_connectionEstablished; }
    // A connection the flow asked for (the sequencer's, a reconnect, a bulk run's target) is being
    // made: from its Connect until it has completed or ended (ConnectionHost::connectionSettled).
    bool ConnectionBeingMade() const { return m_attemptOpen; }

    // A step during which a loss is noted but not handled: a dialog over the main window, a
    // wireless profile being added or edited. Steps may nest; the end of a link noted while one
    // runs shows in the status bar at once and is handled when the last one ends, unless a
    // connection has been made since: a loss as a loss is then (the box, now that the window
    // takes boxes again; the wizard told; the re-arm), the program's own end (a write that
    // restarted the unit, judged when the link ended) with the re-arm only.
    void DeferLossHandling();
    void ResumeLossHandling();
    bool LossHandlingDeferred() const { return m_lossDeferrals > 0; }

    // Main-window members shared with other pieces.
    bool mblnSkipVLInitialize = false;
    bool mblnConnecting = false;
    bool mblnExpectDisconnect = false;
    // The program's own disconnect: its vlNotConnected is no loss and is ignored.
    bool mblnDeferDisconnect = false;
    bool mblnResetOnLeave = false;
    bool blnIPSettingsChanged = false;
    bool mblnUnloading = false;
    bool blnSuspendPolling = false;
    // Skips the restore box's warning once: set by the firmware panel right before its own tick
    // (whose click handler clears it) and for a bulk run's flash (cleared when the flash returns).
    bool mblnSuppressRestoreWarning = false;
    bool mblnDisconnectedWhileMinimized = false;

private:
    void SetStatus(int panel, const QString& text) const;
    void ShowPanel(qint32 panel, bool skipCheck) const;
    void SetBusy(bool busy) const;
    // The sequencer's attempt is over: its hourglass ends.
    void EndConnectingPointer();
    // Ends the link (or the attempt under way) as the program's own doing: its vlNotConnected is
    // no loss (mblnDeferDisconnect).
    void DisconnectAsOwn();
    void OnNotConnected();
    // A loss no step puts off: the run's line and the re-arm, the minimized window's attention
    // signal, or the box, the wizard told and the re-arm.
    void HandleLoss();
    // The link's end is the program's own (the loss rule above): a write ended it (its restart,
    // or a cut the write reports itself), or a step that expects it (a save, an update, a Scan).
    bool OwnEndOfLink() const;
    // A write lost its link before anything of it reached the unit (the unit stopped answering,
    // or answered out of step): it reports nothing of its own, so the end is a loss, told as one.
    bool WriteLostBeforeItReachedTheUnit() const;
    void OnConnected();
    // Connects to `ip` for the unit `mac` names (none when empty or erased) and notes it.
    bool ConnectTo(const QString& ip, const QString& mac, const QString& password);
    // The connection being made has completed, or ended without completing: told once
    // (connectionSettled). Nothing while none is being made.
    void SettleAttempt(bool completed);
    // The one check of the unit reached at vlConnected against the unit the connection was made
    // for; false when it is not taken (the refusal has been carried out).
    bool TakesConnectedUnit(const QString& connectedMac);
    // Ends the connection to a unit that is not the one chosen, writing nothing into it.
    void RefuseConnectedUnit(const QString& connectedMac);
    // The link has ended inside a write: what the sequencer does next, by the rule above.
    void NoteWhatFollowsTheWrite();
    // Drops what was noted for the next tick: a connection asked for, or the operator's Scan.
    void ForgetWhatFollowsTheWrite();
    // The run's line of the connection to its target.
    void LogBulkConnection(const clsBFU* target) const;
    void OnAttemptFailed();
    // A run's step of the tick: the next target connected, or the run's end; False when none.
    bool ConnectBulkTarget();
    // The run's end, with its last log line.
    void EndBulkRun(const QString& line);
    // The run ended by the operator or the program's end: the target under way gets its line
    // (every target not yet tried too, when `untried`), then the run its end line.
    void StopBulkRun(const QString& reason, bool untried, const QString& endLine);
    // A run's target connected, and taken as its row's unit: updated.
    void FlashBulkTarget(const clsBFU* target, quint32 connection);
    // What the unit's kept copies say (an interrupted write, a unit not identified): a box each,
    // or in a run a log line each.
    void TellWhatWasKept() const;
    // The channel repairs of a new connection; a run writes none of them and logs them instead.
    static void RepairChannel(clsParameter_1& par, const clsGeneralInformation* info);
    void CaptureProfile() const;

    clsEthernetController& m_vl;
    ConnectionHost m_host;
    VBTimer m_sequencer;
    int m_interval;
    bool m_connectionEstablished = false;
    // vlInitializing has come and no other state since: the attempt's link is open.
    bool m_connectionBeingMade = false;
    // A connection the flow asked for has not yet completed or ended; m_attempt counts them.
    bool m_attemptOpen = false;
    quint32 m_attempt = 0;
    // The connection the flow made last: the address and the MAC it was made for.
    QString m_chosenIP;
    QString m_chosenMac;
    int m_lossDeferrals = 0;
    bool m_lossNoted = false;
    bool m_notedEndIsOwn = false;  // the noted end was the program's own, judged when it ended
    QString m_connectedMac;  // the unit of the last connection set up
    // What the sequencer's next tick does instead of its own choice: connect to the unit a write
    // restarted (the address it was connected at, its MAC), unless the write changed its IP
    // settings; or open the list whatever the command line gave.
    struct RestartedUnit {
        QString ip;
        QString mac;
        bool confirmed = false;  // the unit answered after its reboot request (WriteRestartConfirmed)
    };
    std::optional<RestartedUnit> m_restartedUnit;
    bool m_listAsked = false;
    // The connection being made is the one to the restarted unit: whether its restart was
    // confirmed. Its failure leaves the list's status line saying so (m_listNote).
    std::optional<bool> m_awaitingRestartedUnit;
    QString m_listNote;
};

}  // namespace vl::app
