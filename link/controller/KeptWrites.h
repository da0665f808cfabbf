#pragma once

#include <vl_link/FlashImages.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vl::link {

// What a write meant to write, kept so that a write cut by a lost link can be put right.
//
// Kept: just before a settings or firmware write sends its first erase, it keeps the records it
// writes and, for a firmware write, the whole BOOT area it writes back, under the unit's name.
// An erase the device refused erased nothing: what was kept before that write stands again. A
// settings write that completes forgets the records kept for the unit; a firmware write that
// completes forgets everything kept for it (a settings write never rewrites the BOOT area, so a
// BOOT area kept from a cut firmware write waits for the next firmware write).
//
// The unit's name: the MAC field of its boot block, or its address while the boot block reads
// erased. Another unit at the same address neither uses nor removes what is kept for the first.
//
// Decided once per connection: when the download has read the unit's records, before anything
// repairs a field of them, BindKeptWrites looks up what is kept for the unit. When the unit's
// parameter record reads erased or cut short (see RecordCutShort), the kept records are put into
// the PAR1 and PAR2 images; when its boot block or factory defaults read so, the kept BOOT area's
// pages of them go into the BOOT image. The views then show what the next write writes, an edit
// typed there is written, and nothing read or edited afterwards changes the decision.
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

// What the download of the current connection found.
struct ConnectionWrites {
    UnitName unit;
    // Kept data was put into the images: the last write to the unit was cut.
    bool restored = false;
    // The records the unit would run are not the images': both read erased, or the unit runs
    // from its backup set, and nothing kept replaced them. Settings and firmware writes that keep
    // the unit's parameters are refused.
    bool recordsNotRun = false;
};

// The start of a download: nothing is bound until BindKeptWrites.
void UnbindKeptWrites();
// After the download has read the unit's pages into the images (and the PAR2 pages of a unit on
// its backup set): decides and binds as above. `backupSet`: the unit reported its backup set.
void BindKeptWrites(const QString& address, bool backupSet);
const ConnectionWrites& CurrentConnectionWrites();

// The BOOT area kept for the connected unit; nullptr when none is kept.
const BootImage* KeptBootArea();

// What one unit has kept: the records and the BOOT area of the last write to it that did not
// complete, and the MAC fields that name it (as the unit was read, and as a BOOT area written to it
// names it).
struct KeptEntry {
    std::vector<QByteArray> macs;
    QString address;
    std::optional<ParameterRecords> records;
    std::optional<BootImage> boot;
};

// One write's copy, for the connected unit: Keep() before each erase request, AfterErase() with
// whether that erase erased nothing for sure (the device refused it, or it never went out), and
// Completed() when the write succeeded.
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
    void Completed();

private:
    UnitName m_unit;                      // the unit bound when the write started
    std::unique_ptr<KeptEntry> m_entry;   // what this write keeps
    std::unique_ptr<KeptEntry> m_before;  // what was kept for the unit before it, if anything
    bool m_firmware;
    bool m_kept = false;
    bool m_touched = false;  // an erase went out that the device did not refuse
};

// Nothing kept for any unit, as at the start of a process.
void ForgetAllKeptWrites();

}  // namespace vl::link
