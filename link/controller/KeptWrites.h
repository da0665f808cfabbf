#pragma once

#include <vl_link/FlashImages.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vl::link {

// What a write meant to write, kept so that a write cut by a lost link can be put right.
//
// Kept: just before a settings or firmware write sends its first erase, it keeps the records it
// writes and, for a firmware write, the whole BOOT area it writes back, marked with the kind of
// write that kept it. An erase the device refused erased nothing: what was kept before that write
// stands again. A write that completes forgets the copy it acted on. A copy kept by a firmware
// write stands for a unit whose MAIN area is incomplete (whether or not a BOOT area was kept: a
// protected one keeps none), so only a firmware write completes it; a settings write to a unit
// with such a copy is refused before anything is sent.
//
// Which copy is a unit's, decided from its boot block as the download read it:
// - A unit whose boot block reads its MAC takes only a copy bound to that MAC (one that names it,
//   as the unit was read when the copy was kept or as the BOOT area kept names it), wherever it
//   was kept. Never one found by its address.
// - A unit whose boot block reads erased can only be a unit whose kept write was cut before its
//   boot block was written again. Of the copies kept at its address only those qualify: one that
//   names no MAC (its unit's boot block read erased already when it was kept), and one kept by a
//   firmware write whose erase went out (was not refused) and that has not written back, since
//   that erase, the BOOT pages up to the one holding the boot block's MAC field and end-of-record
//   tag. A copy whose boot block was written back names its unit by MAC: that unit reads its MAC
//   again, so the copy never qualifies for an erased unit. (A unit whose boot block was erased
//   otherwise cannot be told from one whose write was cut: it is taken for that unit.)
// - Exactly one copy qualifies: it is the unit's. Otherwise, when copies could have been the
//   unit's (an erased unit with copies kept at its address, or more than one copy naming the
//   unit's MAC), the unit is not identified: nothing kept is used or consumed, and the
//   communication log lists the copies that were there (MAC or "no MAC", the kind of write, the
//   address; nothing of their data). A unit that reads its MAC and is named by no copy, or an
//   erased unit with nothing kept at its address, simply has nothing kept.
// - The connection remembers the copy it took by identity, not by name. The writes of that
//   connection act on that copy, or on one they add while none was taken, and on no other: what
//   is kept for one unit is never used, replaced or forgotten through another.
//
// Decided once per connection: when the download has read the unit's records, before anything
// repairs a field of them, BindKeptWrites looks up the unit's copy. When the unit's parameter
// record reads erased or cut short (see RecordCutShort), the kept records are put into the PAR1
// and PAR2 images; when its boot block or factory defaults read so, the kept BOOT area's pages of
// them go into the BOOT image. The views then show what the next write writes, an edit typed
// there is written, and nothing read or edited afterwards changes the decision.
//
// Whether the connected unit's firmware may be incomplete has one answer (FirmwareMayBeIncomplete),
// which every restart and every piece of advice asks. Yes, for the unit the connection's download
// bound:
// - when a copy kept from a firmware write that did not complete is bound to it: its MAIN area is
//   incomplete until a firmware write completes it;
// - when it is not identified: one of the copies that could be its own may be a cut firmware
//   write's, and which one is its own cannot be told;
// - when its boot block reads erased and no kept BOOT area restored it (a settings write's copy
//   restores records, not the boot block): only a firmware write's erase erases the boot block,
//   so a firmware write to it may have been cut, in this run or another.
// Such a unit is never restarted: Write_ResetVL, and Write_Settings, which ends with a restart,
// are refused with nothing sent. Only a firmware write goes ahead: it is what completes a unit.
// What the operator is told follows the reason: where a copy kept could be the unit's own, it is
// sent to complete the other units' interrupted writes first (which may let it be identified and
// restored whole), the factory defaults being the last resort, since they replace what is kept
// for it; where nothing kept can be its own, a unit that would not run the records written is
// sent to the factory defaults.
//
// The copies live as long as the process, shared by every controller in it, and are never written
// to disk: they hold the unit's passwords and WEP keys, and a copy from an earlier run could be
// written into a unit that was set up again since.

// The parameter records a write puts into the unit: the record pages of two parameter images.
struct ParameterRecords {
    ParImage par1{};
    ParImage par2{};
};

// A record whose end-of-record tag field reads as erased flash (all four bytes 0xFF) was never
// written, or was erased: the parameter record of a parameter image, the boot block and the
// factory defaults of a BOOT image.
bool RecordErased(const ParImage& image);
bool BootRecordErased(const BootImage& image);
bool DefaultsRecordErased(const BootImage& image);

// A record a cut write left short: its tag page was written but the rest of the record, on the
// pages after it, reads erased where the copy kept from that write holds data. (Without a kept
// copy an erased end is no sign of a cut: older units leave those bytes erased.)
bool RecordCutShort(const ParImage& image, const ParImage& kept);
bool DefaultsRecordCutShort(const BootImage& image, const BootImage& kept);

// The unit a connection reaches.
struct UnitName {
    std::optional<QByteArray> mac;  // its boot block's MAC field, when the boot block reads intact
    QString address;
};
// Two names of one unit: the same MAC, or, for two units whose boot blocks read erased, the same
// address.
bool SameUnit(const UnitName& a, const UnitName& b);

// A copy kept at the address of a unit that was not identified (or naming its MAC), as the
// communication log lists it: nothing of its data.
struct CopyNotTaken {
    QByteArray mac;  // the first MAC field that names its unit; empty when it names none
    bool firmware = false;
    bool couldBeOwn = false;  // it is one of the copies that can be the unit's own
};
// A MAC field as text: six colon-separated upper-case hexadecimal pairs; "" for none.
QString MacText(const QByteArray& mac);

// What the download of the current connection found.
struct ConnectionWrites {
    UnitName unit;
    // The copy taken as the unit's (its identity in the store), or added by a write to it since.
    std::optional<quint64> copy;
    // Kept data was put into the images: the last write to the unit was cut.
    bool restored = false;
    // The records the unit would run are not the images': both read erased, or the unit runs
    // from its backup set, and nothing kept replaced them. Settings and firmware writes that keep
    // the unit's parameters are refused.
    bool recordsNotRun = false;
    // Copies are kept that could be the unit's, and not exactly one of them: none was taken.
    bool notIdentified = false;
    // For a unit not identified: the copies that were there, in the order they were kept.
    std::vector<CopyNotTaken> copiesNotTaken;
    // What the decision wrote to the communication log, after the lines carried to this
    // connection (LogForNextConnection). A connection that completes deletes the log (it starts
    // afresh with each connection): these lines are written again after that.
    QStringList logLines;
    // The lines carried from earlier connections to the unit, among logLines (their identities).
    std::vector<quint64> carriedLines;
};

// The start of a download: nothing is bound until BindKeptWrites.
void UnbindKeptWrites();
// After the download has read the unit's pages into the images (and the PAR2 pages of a unit on
// its backup set): decides and binds as above. `backupSet`: the unit reported its backup set.
void BindKeptWrites(const QString& address, bool backupSet);
const ConnectionWrites& CurrentConnectionWrites();

// The BOOT area kept for the connected unit; nullptr when none is kept.
const BootImage* KeptBootArea();
// The connected unit's copy was kept by a firmware write that did not complete.
bool InterruptedFirmwareKept();

// Why the connected unit's firmware may be incomplete, by the rule above; No when it is not.
enum class IncompleteFirmware {
    No,
    CutFirmwareKept,  // InterruptedFirmwareKept()
    NotIdentified,    // not identified, and a copy kept could be its own
    BootBlockErased,  // its boot block reads erased and no kept BOOT area restored it
};
IncompleteFirmware FirmwareMayBeIncomplete();

enum class KeptBy { SettingsWrite, FirmwareWrite };

// What one unit has kept: the records and the BOOT area of the last write to it that did not
// complete, and the MAC fields that name it (as the unit was read, and as a BOOT area written to it
// names it).
struct KeptEntry {
    quint64 id = 0;  // its identity in the store
    KeptBy by = KeptBy::SettingsWrite;
    std::vector<QByteArray> macs;
    QString address;
    std::optional<ParameterRecords> records;
    std::optional<BootImage> boot;
    // A firmware write's erase went out and the boot block's pages have not been written back
    // since: the unit's boot block may read erased.
    bool bootBlockOpen = false;
};

// One write's copy, for the connected unit: Keep() before each erase request, AfterErase() with
// whether that erase erased nothing for sure (the device refused it, or it never went out),
// BootPageWritten() for each BOOT page a firmware write verified, and Completed() when the write
// succeeded.
class KeptWrite {
public:
    // `boot`: the whole BOOT area a firmware write writes back; nullptr for a settings write or a
    // protected BOOT area.
    KeptWrite(const ParameterRecords& records, const BootImage* boot, bool firmware);
    ~KeptWrite();
    KeptWrite(const KeptWrite&) = delete;
    KeptWrite& operator=(const KeptWrite&) = delete;

    void Keep();
    void AfterErase(bool erasedNothing);
    void BootPageWritten(qint32 page);
    void Completed();

private:
    KeptEntry* Entry() const;

    UnitName m_unit;                      // the unit bound when the write started
    std::unique_ptr<KeptEntry> m_entry;   // what this write keeps
    std::unique_ptr<KeptEntry> m_before;  // the copy it acts on as it was before, if there was one
    std::optional<quint64> m_copy;        // the copy it acts on
    bool m_added = false;                 // it added that copy
    bool m_kept = false;
    bool m_touched = false;  // an erase went out that the device did not refuse
};

// What a write saw of its end outlives the connection it ended. The communication log is deleted
// at each connection, and a write that restarts the unit ends its connection: the reconnection
// that follows would erase the lines that say what the write saw (the reboot request's outcome,
// a boot lock not made). Such a line goes through LogForNextConnection: it is written at once and
// kept, for the unit of the current connection, until a connection to that unit completes; that
// connection's fresh log starts with it (WriteConnectionLogLines), before what its own download
// decided. A connection that does not complete leaves the lines kept for the next one. The lines
// live as long as the process, like the copies. The fresh log is started before the completed
// connection is reported to the client, so a write the client makes in that event (a bulk run's
// update, a wizard's write to its partner) is logged in it, its own end's line included.
void LogForNextConnection(const QString& line);

// At a completed connection, after the log was deleted and before vlConnected is reported: writes
// the connection's log lines (the carried ones first) and forgets the lines carried to it.
void WriteConnectionLogLines();

// Nothing kept for any unit, as at the start of a process.
void ForgetAllKeptWrites();

}  // namespace vl::link
