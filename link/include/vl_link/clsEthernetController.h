#pragma once

#include <vl_link/Enums.h>
#include <vl_link/QueryRecords.h>
#include <vl_link/VL_Block.h>

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace vl {

class clsBoot_Block;
class clsDefaults;
class clsGeneralInformation;
class clsParameter_1;

namespace link {
class ControllerAccess;
class ConstantTransmitUnits;
class frmMain;
}

// A write kept for a unit and not completed, as a connection that could not identify its unit
// found it at the unit's address (or naming the unit's MAC): what the communication log lists.
struct KeptWriteNotTaken {
    QString MAC_Address;         // the unit the copy names, "" when it names none
    bool Firmware_Write = false; // kept by a firmware write (else a settings write)
    bool Could_Be_This_Unit = false;  // one of the copies that could be the connected unit's own
};

// A unit that answered at an address given to Connect alone: its MAC and the PC's interface its
// answer arrived on, by name ("eth1").
struct UnitAtAddress {
    QString MAC_Address;
    QString Interface_Name;
};

// Why a connection to an address given alone (Connect with no MAC: typed, or given at start) ended
// in vlConnectionAttemptFailed without connecting: the component never guesses between units.
// More than one unit answers at the address (one on each of two cables), or the unit that answers
// is not where a route more specific than a default route sends the address (a unit on the cable
// inside a VPN's route to another). The client asks the operator to choose the unit from the list.
struct AddressConflict {
    QString IP_Address;
    QVector<UnitAtAddress> Units;  // each unit with each interface it answered on, as heard
    QString Route_Interface;       // where that route sends the address; "" when no such route
};

// The component's one creatable class: the record objects, the connection state with its event,
// and every device operation. Members never throw; failures come back as the documented failure
// value (false, an empty record or array, empty text, a FlashResults value).
//
// Arguments are passed by reference, as the interface has always passed them; inputs that the
// component never writes back are const references.
//
// One controller per process is foreseen. The images, the unlock and changed flags, the login
// mode and the connection parameters are component-wide, not members of the controller.
//
// What the controller leaves in a unit when it lets go of it is what its client chose, and never
// worse than it found it:
// - Queries and test commands (Get_LinkTest to Set_PeerNetwork, the test sub-commands) go out
//   only while the state is vlConnected. In any other state (a connection being made, a failed
//   attempt, after a loss, also after a failed keep-alive ping, which leaves the socket open)
//   they send nothing and return their empty result (False for the test sub-commands). The
//   connection's own requests while it is made are the download's, never these.
// - Constant transmit belongs to the unit it was turned on for, named as the kept writes name a
//   unit (its boot block's MAC; its address while that reads erased): the controller notes the
//   unit when the unit acknowledges "on", and forgets it only when that unit acknowledges "off",
//   whichever member carried it (Set_TurnOn/OffConstantTransmitMode, or Get_SpecificCommand with
//   the test sub-command and the "on" or "off" byte first). "Off" goes to that unit only, never
//   to another. Every way the controller lets go of a connected unit sends it first when the
//   unit is noted: Disconnect, and Write_ResetVL before its reboot request. What the controller
//   sends to let go of a unit (every "off", the reset's reboot request and its pings) is never
//   lost to a busy wire: it goes out after the request waiting there has been answered or given
//   up, as every request does (link/controller/Packets.h). A reset is done once a reboot request
//   went out and the unit then went down or its link ended, acknowledged or not; one that was not
//   done (no reboot request went out, the unit still answered after the time a restart takes)
//   returns Flash_Error, and the communication log says why. A connection that ends otherwise
//   (a loss, a failed ping, a client that ends without Disconnect) leaves the unit noted: the
//   next connection to it sends "off" as the last request of its download, once the login is
//   decided, before vlConnected.
// - A unit whose firmware may be incomplete (FirmwareMayBeIncomplete: a cut firmware write kept
//   for it, a unit not identified, a boot block that reads erased and that no kept BOOT area
//   restored) is never restarted: Write_ResetVL, and Write_Settings, which ends with a restart,
//   are refused with nothing sent. Write_Flash, which completes it, goes ahead.
class clsEthernetController : public QObject {
    Q_OBJECT
public:
    // Identity of the class in the type library "VL".
    static constexpr const char TypeLibraryName[] = "VL";
    static constexpr const char ProgId[] = "VL.clsEthernetController";
    static constexpr const char ClassId[] = "{62955E56-E43A-4DFD-A7E9-40B9F7E65E74}";
    static constexpr const char InterfaceId[] = "{12B7B0E2-5A2F-4F21-8EDC-B679A0F30194}";
    static constexpr const char EventInterfaceId[] = "{93E9099A-142F-4E1C-AE43-21FD100CB5B5}";

    // The component's version 3.01.0005.
    static constexpr int kVersionMajor = 3;
    static constexpr int kVersionMinor = 1;
    static constexpr int kVersionRevision = 5;

    // Creates the four record objects, loads the hidden communication object (UDP sockets bound,
    // protocol constants built) and becomes the component's current controller.
    explicit clsEthernetController(QObject* parent = nullptr);
    // Releases the record objects, stops being the current controller and unloads the
    // communication object (refused while a timer tick or a device command runs; then retried
    // every 100 ms and, at the 15th request, forced once the running waits have returned).
    ~clsEthernetController() override;

    // 0-7: the record objects. The same object is returned every time until it is replaced.
    std::shared_ptr<clsBoot_Block> Boot_Block() const;
    void set_Boot_Block(const std::shared_ptr<clsBoot_Block>& value);
    std::shared_ptr<clsDefaults> Defaults() const;
    void set_Defaults(const std::shared_ptr<clsDefaults>& value);
    // The component's current general information; a fresh object after every image clear.
    std::shared_ptr<clsGeneralInformation> GeneralInformation() const;
    // Replaces the current general information with `value`, which GeneralInformation() then
    // returns; a null `value` is ignored.
    void set_GeneralInformation(const std::shared_ptr<clsGeneralInformation>& value);
    std::shared_ptr<clsParameter_1> Parameter_1() const;
    void set_Parameter_1(const std::shared_ptr<clsParameter_1>& value);

    // 8-9
    vl::ConnectionState ConnectionState() const { return m_connectionState; }
    bool ParameterChanged() const;
    // Names the connection the records were read in: a number not used before in this process,
    // taken each time vlConnected is stored (a unit that reconnects gets a new one), and 0 while
    // the state is anything else. It changes before ConnectionChanged is raised, so a handler
    // already sees it. Values a client read from the records in one connection belong to it: a
    // client compares the number it noted with this one before it writes them.
    quint32 ConnectionSerial() const { return m_connectionSerial; }

    // 10: one discovery run; replaces pVLBlocks by the devices found and returns their number.
    // Each scan's request leaves through every interface of the PC that can broadcast, whatever
    // the routing table says (link/controller/Discovery.h); a unit is then reached through the
    // interface its reply arrived on.
    qint32 Get_VLTable(QVector<VL_Block>& pVLBlocks, qint32& pTimeBetweenScans, qint32& pNumberOfScans);
    // The discovery requests the last Get_VLTable run sent out of the PC (one per scan and
    // interface). 0 when not one could leave (no interface up): its empty result then says
    // nothing about the units on the network, and the client should say so.
    qint32 ScanRequestsSent() const;
    // The discovery requests of the last Get_VLTable run that had an interface to leave through
    // but that the PC refused (a firewall; the request port held by another program). With
    // ScanRequestsSent 0 and this 0, no interface could carry one.
    qint32 ScanRequestsRefused() const;

    // Why the last connection attempt failed without connecting to an address given alone
    // (AddressConflict), read after vlConnectionAttemptFailed; no Units when it failed otherwise
    // or has not failed. Connect clears it.
    vl::AddressConflict LastAddressConflict() const;

    // 11: false (and nothing changes) unless IP_Address is a dotted quad of four decimal octets
    // 0-255. Otherwise stores the connection parameters, sets the login mode to No_Login and
    // starts a connection attempt 10 ms later; returns at once. Called inside a write, it is
    // carried out when the write returns. The connection reaches the unit at IP_Address: a
    // socket still open or connecting to another address (a failed keep-alive ping leaves it
    // open) is closed first, without an event; one to the same address is kept and the attempt
    // downloads again on it. A download or login still running for the previous call is dropped.
    // With MAC_Address empty (an address alone) the first attempt asks who answers at IP_Address,
    // and the attempt fails at once where more than one unit could be meant (LastAddressConflict).
    bool Connect(const QString& IP_Address, const QString& MAC_Address, const QString& pPassword);
    // 12: constant transmit off when the connected unit is in it (see above), then the connection
    // ends (vlNotConnected is raised before the images are cleared). Called inside a write, it
    // waits for the write.
    void Disconnect();

    // 13, 14, 29: the write operations. Checks, in order: connected (VL_Not_Present), unlocked
    // (DLL_Not_Logged_In), Master or Read_Write (Incorrect_Permissions; not for the reset), the
    // file (Cannot_Open_File; firmware only), the records (below), the old-firmware question
    // (User_Stopped; not for the reset). A write called while another write runs returns
    // Flash_Error without touching the device.
    // The records: Write_Settings and Write_ResetVL to a unit whose firmware may be incomplete
    // (FirmwareMayBeIncomplete) give Flash_Error with nothing sent: a restart might leave it
    // without firmware, and only Write_Flash, with or without factory defaults, completes it. The
    // refusal says why: its last firmware write was cut (WriteRefusedForInterruptedFirmware), it
    // is not identified (WriteRefusedForUnitNotIdentified), or its boot block reads erased
    // (WriteRefusedForErasedBootBlock; a Write_Settings to such a unit that would not run the
    // records written is refused for those, as below). With factory defaults, a file
    // whose parameter record reads erased gives Cannot_Open_File. Otherwise a unit that would not
    // run the records written (both read erased, or it runs from its backup set, and no copy kept
    // from an interrupted write to it was restored) gives Flash_Error with nothing sent
    // (WriteRefusedForLostRecords; WriteRefusedForUnitNotIdentified when it is not identified and
    // a copy kept could be its own, which would give it its records once it is identified).
    // A settings or firmware write whose passes all wrote and verified is complete whatever its
    // boot lock and reboot request then did: No_Errors, and the connection ends as after any
    // restart, with one vlNotConnected before the result (a loss of the link while a write runs is
    // held for it); the communication log says when the lock was not made or the restart not
    // confirmed (link/controller/SettingsWrite.h).
    // What a settings or firmware write meant to write is kept in memory for the unit from its
    // first erase until a write to that unit completes it: a copy from a settings write is
    // completed by either write, one from a firmware write only by Write_Flash. The next
    // connection to a unit whose records that write left erased or cut short shows it
    // (InterruptedWriteRestored), and the next write writes it, with the unit's own boot area. A
    // unit takes only its own copy: the one bound to the MAC its boot block reads, or, while its
    // boot block reads erased, the one copy kept at its address that can be its own; otherwise it
    // takes none (UnitNotIdentified).
    FlashResults Write_Flash(const bool& pUseFactoryDefaults, const QString& pFilename, const bool& pLockBootBlock);
    FlashResults Write_Settings();
    FlashResults Write_ResetVL(const bool& pDoNotWaitForRestart);

    // 15-21, 23, 25-28: queries and test commands; only while vlConnected (see above).
    Link_Test Get_LinkTest(const qint32& pTimeOutValue);
    QVector<Network> Get_ScannedNetworks();
    QVector<Peer_Network> Get_ScannedPeerNetworks();
    // The reply is everything the unit sent within the request's wait; `pArriving`, when given, is
    // told the reply text as it stands each time a piece of it arrives.
    QString Get_SpecificCommand(const qint32& pHexCode, const QString& pString,
                                const std::function<void(const QString& pSoFar)>& pArriving = {});
    vl::Status Get_Status();
    QString Get_SystemTimer();
    IP_Settings Get_IPSettings();
    bool Set_PeerNetwork(const QString& pNetworkName);
    bool Set_TransmitMode();
    // Acknowledged: the connected unit is noted as in constant transmit.
    bool Set_TurnOnConstantTransmitMode();
    // Acknowledged: the connected unit is no longer noted.
    bool Set_TurnOffConstantTransmitMode();
    bool Clear_ScannedNetworkList();

    // 22: "3.15" (major, ".", minor, revision).
    QString Get_DllVersion() const;

    // 24: locks the device's boot block for good. False unless unlocked, connected and logged
    // in as Master or Read_Write.
    bool Set_BootBlock();

    // 30: unlocks the write operations when pPassword is the component's pass phrase and sets
    // the communication log on or off. A wrong phrase changes nothing.
    bool LogIn(const QString& pPassword, const bool& pDiagnosticsOn);
    // 31
    LoginMode Get_LogInMode() const;

    // The connected unit is noted as in constant transmit (false while not vlConnected).
    bool ConstantTransmitOn() const;
    // While true the controller opens no window of its own and asks nothing, for a client that
    // runs without an operator: a protected unit opens only to the password given to Connect
    // (an empty one opens a unit whose read/write password is empty) and otherwise fails its
    // login (Failed_Login, the login window not shown), and a write that would ask about old
    // firmware over a wireless link is not made (User_Stopped, no question).
    bool Unattended() const { return m_unattended; }
    void set_Unattended(bool value) { m_unattended = value; }
    // True from the first check of Write_Flash, Write_Settings or Write_ResetVL until it returns.
    bool WriteRunning() const { return m_writeRunning; }
    // Whether what a client asks on its own clock (a poll, a sampler, a refresh) skips its turn:
    // a request is on the wire (sent, neither answered nor given up), one waits for its turn, or
    // the unit still owes the reply to a request that was given up (the unit answers in order).
    // Every member waits its turn instead; a client shows nothing of a request it did not make.
    bool WireBusy() const;
    // Waits, the events running, until WireBusy is false or `pMilliseconds` have passed, asking
    // the unit nothing; a request whose wait is over is given up meanwhile. Whether the wire is
    // free.
    bool AwaitFreeWire(const qint32& pMilliseconds);
    // Whether this controller's last write (Write_Flash, Write_Settings or Write_ResetVL) sent the
    // unit a request that may have changed or restarted it: an erase, a page write, the boot lock
    // or a reboot request that went out and that the unit did not refuse. True from the moment
    // such a request goes out, so also while the write runs (when the write ends the link, for
    // one); false for a write refused or stopped before anything went out (every refusal above,
    // the old-firmware question answered No) and for one whose every such request the unit
    // refused. A write that reached the unit restarted it, or may have left its flash changed
    // whatever it returned. Once Write_ResetVL has returned, it reached the unit exactly when the
    // reset was done (No_Errors): a unit that acknowledged its reboot request and kept answering
    // was not restarted. Cleared when a write starts.
    bool WriteReachedUnit() const;
    // Whether this controller's last write ended the link with the unit's restart: a settings or
    // firmware write whose passes all wrote and verified, or a reset done (No_Errors, each of
    // them). True from the moment the write ends the link, so already at its vlNotConnected,
    // raised inside the write; false for a write cut by a lost link, whose loss is reported too
    // while it runs. Cleared when a write starts.
    bool WriteRestartedUnit() const;
    // Whether that restart was confirmed: the unit answered after its reboot request went out.
    // False when WriteRestartedUnit is, and for a restart seen only as the unit going quiet or
    // the link ending at the request (the request may not have reached the unit: a cable out
    // looks the same). Set and cleared with WriteRestartedUnit.
    bool WriteRestartConfirmed() const;
    // Whether this controller's last write returned Flash_Error without touching the device
    // because the unit would not run the parameter records it writes: they read as erased (the
    // unit is on neither parameter set), or the unit runs from its backup set, and no copy kept
    // from an interrupted write to it supplied them. Only a firmware write with factory defaults
    // gives such a unit its settings. Cleared when a write starts.
    bool WriteRefusedForLostRecords() const;
    // Whether the last write to the connected unit was interrupted and the download put what
    // that write meant to write into the records (where the unit read them erased or cut short):
    // the records show it, and the next Save Settings or firmware update writes it (only the
    // firmware update when the interrupted write was one: InterruptedFirmwareWrite).
    bool InterruptedWriteRestored() const;
    // Whether the connected unit carries what a firmware write to it kept and did not complete:
    // its firmware (and maybe its boot area) is incomplete, and only a firmware write completes it.
    // Write_Settings to such a unit returns Flash_Error with nothing sent
    // (WriteRefusedForInterruptedFirmware).
    bool InterruptedFirmwareWrite() const;
    // Whether this controller's last write was a Write_Settings or Write_ResetVL refused, with
    // nothing sent, because of InterruptedFirmwareWrite(). Cleared when a write starts.
    bool WriteRefusedForInterruptedFirmware() const;
    // Whether the connected unit's firmware may be incomplete: a copy kept from a firmware write
    // that did not complete is bound to it (InterruptedFirmwareWrite), it is not identified
    // (UnitNotIdentified), or its boot block reads erased and no kept BOOT area restored it (only a
    // firmware write's erase erases it). Such a unit is never restarted: Write_ResetVL and
    // Write_Settings are refused with nothing sent, and only Write_Flash completes it. False
    // while not vlConnected.
    bool FirmwareMayBeIncomplete() const;
    // Whether this controller's last write was refused, with nothing sent, because the connected
    // unit is not identified and a copy kept could be its own: a Write_Settings or Write_ResetVL
    // (its firmware may be incomplete), or a Write_Flash without factory defaults to a unit that
    // would not run the records written. Completing the other listed units' interrupted writes
    // first may let it be identified and restored whole; factory defaults replace what is kept
    // for it. Cleared when a write starts.
    bool WriteRefusedForUnitNotIdentified() const;
    // Whether this controller's last write was a Write_Settings or Write_ResetVL refused, with
    // nothing sent, because the connected unit's boot block reads erased and no kept BOOT area
    // restored it: its firmware may be incomplete. Cleared when a write starts.
    bool WriteRefusedForErasedBootBlock() const;
    // Whether the connected unit could not be told apart from other units at its address: its boot
    // block reads erased (it has no MAC of its own), and not exactly one of the copies kept at its
    // address can be its own. Nothing kept was used or consumed for it.
    bool UnitNotIdentified() const;
    // For a unit not identified, the copies that were there (empty otherwise), in the order they
    // were kept. Where one that could be its own names another unit that still reads its MAC,
    // completing that unit's interrupted write (a firmware write to it) forgets that copy, and
    // this unit may then be identified by the one left.
    QVector<KeptWriteNotTaken> KeptWritesNotTaken() const;

signals:
    // Raised synchronously, inside the call that stored the state, on every store (also when the
    // state did not change). Connect with a direct (or automatic) connection.
    void ConnectionChanged(vl::ConnectionState pConnectionStatus);

private:
    friend class link::ControllerAccess;
    friend class link::frmMain;

    // Stores the state and raises ConnectionChanged; the component's own code only.
    void SetConnectionState(vl::ConnectionState state);

    // The frame of every write: the nested-write refusal, the checks in order, the write flow
    // flag around the worker, then the Connect/Disconnect calls that arrived during the write.
    enum class WriteKind { Flash, Settings, Reset };
    struct WriteRequest {
        WriteKind kind;
        QString filename;
        bool useFactoryDefaults = false;
    };
    FlashResults RunWrite(const WriteRequest& request, const std::function<FlashResults()>& worker);
    FlashResults CheckWrite(const WriteRequest& request);
    bool OldFirmwareDeclined() const;
    void RunDeferredCalls();

    // The connected unit is noted as in constant transmit: "off" to it, before the controller
    // lets go of it. Its acknowledgement forgets the note.
    void TurnOffConstantTransmitOfConnectedUnit();
    // "On" or "off" to the connected unit, in any state (the callers decide when it may go out):
    // the unit's acknowledgement notes it, or forgets it. Whether it was acknowledged.
    bool SendConstantTransmit(bool on);
    // The one place the notes change: `request` switches the connected unit's constant transmit
    // on or off (a member's test sub-command, or a raw command carrying it) and tells whether the
    // unit acknowledged; then the unit is noted, or forgotten. Whether it was acknowledged.
    bool SwitchConstantTransmit(bool on, const std::function<bool()>& request);
    bool QueriesMayGoOut() const { return m_connectionState == vlConnected; }

    // The workers behind the write operations.
    FlashResults WriteFirmwareWorker(bool useFactoryDefaults, bool lockBootBlock);
    FlashResults WriteSettingsWorker();
    FlashResults ResetWorker(bool doNotWaitForRestart);

    std::shared_ptr<clsBoot_Block> m_bootBlock;
    std::shared_ptr<clsDefaults> m_defaults;
    std::shared_ptr<clsParameter_1> m_parameter1;
    vl::ConnectionState m_connectionState = vlNotConnected;
    quint32 m_connectionSerial = 0;
    std::unique_ptr<link::ConstantTransmitUnits> m_constantTransmit;
    bool m_unattended = false;

    bool m_writeRunning = false;
    // WriteReachedUnit: the unit-changing requests counted when the last write started, and the
    // answer once it has returned.
    quint64 m_unitChangesAtWriteStart = 0;
    bool m_writeReachedUnit = false;
    quint64 m_restartsAtWriteStart = 0;
    bool m_writeRestartedUnit = false;
    quint64 m_confirmedRestartsAtWriteStart = 0;
    bool m_writeRestartConfirmed = false;
    // Why the last write was refused with nothing sent.
    enum class Refused { Nothing, LostRecords, InterruptedFirmware, UnitNotIdentified, ErasedBootBlock };
    Refused RestartRefused(WriteKind kind) const;
    Refused m_refused = Refused::Nothing;
    QVector<std::function<void()>> m_deferredCalls;
    link::frmMain* m_form = nullptr;
};

}  // namespace vl
