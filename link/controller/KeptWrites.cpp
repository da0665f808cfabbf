#include "controller/KeptWrites.h"

#include "controller/Packets.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsParameter_1.h>

#include <QStringList>

#include <algorithm>
#include <span>
#include <utility>

namespace vl::link {

namespace {

// Where a record's end-of-record tag lies in its image, from the record's table.
template <typename Record>
FieldAddress EndOfRecordTag(const char* field)
{
    const Record record;
    return *record.AddressOf(*record.FindField(field));
}

bool TagErased(std::span<const ImagePage> image, const FieldAddress& tag)
{
    constexpr int kTagBytes = 4;
    const ImagePage& page = image[static_cast<std::size_t>(tag.page)];
    const auto first = page.begin() + tag.byte;
    return std::all_of(first, first + kTagBytes, [](quint8 b) { return b == 0xFF; });
}

// The part of a record on the pages after the one holding its tag: pages first..last, of the
// last only its first lastBytes bytes. Empty (first > last) when the tag lies on the last page.
struct RecordEnd {
    qint32 first;
    qint32 last;
    qint32 lastBytes;
};

template <typename Record>
RecordEnd EndAfterTag(const char* field)
{
    constexpr qint32 kPageBytes = static_cast<qint32>(std::tuple_size_v<ImagePage>);
    const Record record;
    const FieldAddress tag = *record.AddressOf(*record.FindField(field));
    const RecordPlace place = record.Place();
    const qint32 lastByte = place.firstPage * kPageBytes + place.size - 1;
    return {tag.page + 1, lastByte / kPageBytes, lastByte % kPageBytes + 1};
}

bool EndErased(std::span<const ImagePage> image, const RecordEnd& end)
{
    for (qint32 page = end.first; page <= end.last; ++page) {
        const ImagePage& bytes = image[static_cast<std::size_t>(page)];
        const auto stop = page == end.last ? bytes.begin() + end.lastBytes : bytes.end();
        if (!std::all_of(bytes.begin(), stop, [](quint8 b) { return b == 0xFF; }))
            return false;
    }
    return true;
}

bool CutShort(std::span<const ImagePage> image, std::span<const ImagePage> kept, const RecordEnd& end)
{
    return end.first <= end.last && EndErased(image, end) && !EndErased(kept, end);
}

std::vector<KeptEntry>& Kept()
{
    static std::vector<KeptEntry> kept;
    return kept;
}

ConnectionWrites& Bound()
{
    static ConnectionWrites bound;
    return bound;
}

// Lines written for a unit's next connection (LogForNextConnection), oldest first.
struct CarriedLines {
    quint64 id = 0;
    UnitName unit;
    QString line;
};

std::vector<CarriedLines>& Carried()
{
    static std::vector<CarriedLines> carried;
    return carried;
}

bool CarriedFor(const CarriedLines& carried, const ConnectionWrites& bound, const UnitName& asRead)
{
    return SameUnit(carried.unit, bound.unit) || SameUnit(carried.unit, asRead);
}

// The MAC field of the unit a BOOT image was read from (or is written into); nothing when its
// boot block reads erased.
std::optional<QByteArray> UnitMac(const BootImage& image)
{
    static const clsBoot_Block record;
    static const FieldDescriptor& field = *record.FindField("strMac_Address");
    static const FieldAddress mac = *record.AddressOf(field);
    if (BootRecordErased(image))
        return std::nullopt;
    const ImagePage& page = image[static_cast<std::size_t>(mac.page)];
    return QByteArray(reinterpret_cast<const char*>(page.data()) + mac.byte, field.size);
}

KeptEntry* EntryWithId(const std::optional<quint64>& id)
{
    if (!id)
        return nullptr;
    std::vector<KeptEntry>& kept = Kept();
    const auto entry = std::find_if(kept.begin(), kept.end(), [&id](const KeptEntry& e) { return e.id == *id; });
    return entry == kept.end() ? nullptr : &*entry;
}

quint64 NewEntryId()
{
    static quint64 last = 0;
    return ++last;
}

// Forgets a copy; the connection that took it has none from then on.
void Forget(quint64 id)
{
    std::vector<KeptEntry>& kept = Kept();
    kept.erase(std::remove_if(kept.begin(), kept.end(), [id](const KeptEntry& e) { return e.id == id; }), kept.end());
    if (Bound().copy == id)
        Bound().copy.reset();
}

bool Names(const KeptEntry& entry, const QByteArray& mac)
{
    return std::find(entry.macs.begin(), entry.macs.end(), mac) != entry.macs.end();
}

// The BOOT page from which on a unit whose boot block is written page by page reads its MAC
// again: the later of the pages holding the MAC field and the end-of-record tag.
qint32 BootBlockReadablePage()
{
    const clsBoot_Block record;
    const FieldAddress mac = *record.AddressOf(*record.FindField("strMac_Address"));
    const FieldAddress tag = *record.AddressOf(*record.FindField("lngEnd_Of_Record_Tag"));
    return std::max(mac.page, tag.page);
}

// The copies that can be `unit`'s, by the rule in the header.
std::vector<const KeptEntry*> Candidates(const UnitName& unit)
{
    std::vector<const KeptEntry*> candidates;
    for (const KeptEntry& entry : Kept()) {
        const bool candidate = unit.mac ? Names(entry, *unit.mac)
                                        : entry.address == unit.address
                                              && (entry.macs.empty()
                                                  || (entry.by == KeptBy::FirmwareWrite && entry.bootBlockOpen));
        if (candidate)
            candidates.push_back(&entry);
    }
    return candidates;
}

bool KeptAt(const QString& address)
{
    return std::any_of(Kept().begin(), Kept().end(), [&address](const KeptEntry& e) { return e.address == address; });
}

// The copies a unit not identified is told of: those kept at its address, or naming its MAC.
bool ToldOf(const KeptEntry& entry, const UnitName& unit)
{
    return entry.address == unit.address || (unit.mac && Names(entry, *unit.mac));
}

// Which copies were there, by name and kind only: never their passwords, keys or pages.
std::vector<CopyNotTaken> CopiesNotTaken(const UnitName& unit, const std::vector<const KeptEntry*>& candidates)
{
    std::vector<CopyNotTaken> copies;
    for (const KeptEntry& entry : Kept()) {
        if (!ToldOf(entry, unit))
            continue;
        CopyNotTaken copy;
        if (!entry.macs.empty())
            copy.mac = entry.macs.front();
        copy.firmware = entry.by == KeptBy::FirmwareWrite;
        copy.couldBeOwn = std::find(candidates.begin(), candidates.end(), &entry) != candidates.end();
        copies.push_back(copy);
    }
    return copies;
}

void LogCopiesNotTaken(const UnitName& unit, QStringList& lines)
{
    lines << (unit.mac ? QStringLiteral("% More than one interrupted write kept names this unit's MAC: none is used")
                      : QStringLiteral("% This unit's boot block reads erased and not exactly one interrupted write "
                                       "kept at its address can be its own: none is used"));
    for (const KeptEntry& entry : Kept()) {
        if (!ToldOf(entry, unit))
            continue;
        QStringList macs;
        for (const QByteArray& mac : entry.macs)
            macs << MacText(mac);
        lines << QStringLiteral("%   kept at %1: %2 write, %3")
                     .arg(entry.address,
                          entry.by == KeptBy::FirmwareWrite ? QStringLiteral("firmware") : QStringLiteral("settings"),
                          macs.isEmpty() ? QStringLiteral("no MAC") : QStringLiteral("MAC ") + macs.join(u' '));
    }
}

void AddMac(KeptEntry& entry, const std::optional<QByteArray>& mac)
{
    if (mac && std::find(entry.macs.begin(), entry.macs.end(), *mac) == entry.macs.end())
        entry.macs.push_back(*mac);
}

void CopyPages(BootImage& to, const BootImage& from, qint32 first, qint32 last)
{
    for (qint32 page = first; page <= last; ++page)
        to[static_cast<std::size_t>(page)] = from[static_cast<std::size_t>(page)];
}

// The BOOT pages of the boot block and of the factory defaults.
constexpr qint32 kBootRecordFirstPage = 0;
constexpr qint32 kBootRecordLastPage = 6;
constexpr qint32 kDefaultsFirstPage = 16;
constexpr qint32 kDefaultsLastPage = 18;

struct Restored {
    bool records = false;
    bool boot = false;
};

// Puts into the images what the entry holds of the records the unit lost.
Restored RestoreLostRecords(const KeptEntry& entry)
{
    Restored restored;
    if (entry.records && (RecordErased(bytPar1Image) || RecordCutShort(bytPar1Image, entry.records->par1))) {
        bytPar1Image = entry.records->par1;
        bytPar2Image = entry.records->par2;
        restored.records = true;
    }
    if (entry.boot && BootRecordErased(bytBootImage)) {
        CopyPages(bytBootImage, *entry.boot, kBootRecordFirstPage, kBootRecordLastPage);
        restored.boot = true;
    }
    if (entry.boot && (DefaultsRecordErased(bytBootImage) || DefaultsRecordCutShort(bytBootImage, *entry.boot))) {
        CopyPages(bytBootImage, *entry.boot, kDefaultsFirstPage, kDefaultsLastPage);
        restored.boot = true;
    }
    return restored;
}

}  // namespace

bool RecordErased(const ParImage& image)
{
    static const FieldAddress tag = EndOfRecordTag<clsParameter_1>("lngEnd_Of_Record_Tag_2");
    return TagErased(image, tag);
}

bool BootRecordErased(const BootImage& image)
{
    static const FieldAddress tag = EndOfRecordTag<clsBoot_Block>("lngEnd_Of_Record_Tag");
    return TagErased(image, tag);
}

bool DefaultsRecordErased(const BootImage& image)
{
    static const FieldAddress tag = EndOfRecordTag<clsDefaults>("lngEnd_Of_Record_Tag_2");
    return TagErased(image, tag);
}

bool RecordCutShort(const ParImage& image, const ParImage& kept)
{
    static const RecordEnd end = EndAfterTag<clsParameter_1>("lngEnd_Of_Record_Tag_2");
    return CutShort(image, kept, end);
}

bool DefaultsRecordCutShort(const BootImage& image, const BootImage& kept)
{
    static const RecordEnd end = EndAfterTag<clsDefaults>("lngEnd_Of_Record_Tag_2");
    return CutShort(image, kept, end);
}

QString MacText(const QByteArray& mac) { return QString::fromLatin1(mac.left(6).toHex(':').toUpper()); }

bool SameUnit(const UnitName& a, const UnitName& b)
{
    if (a.mac || b.mac)
        return a.mac == b.mac;
    return a.address == b.address;
}

void UnbindKeptWrites() { Bound() = ConnectionWrites{}; }

void BindKeptWrites(const QString& address, bool backupSet)
{
    ConnectionWrites bound;
    bound.unit = UnitName{UnitMac(bytBootImage), address};
    const UnitName asRead = bound.unit;
    const std::vector<const KeptEntry*> candidates = Candidates(bound.unit);
    Restored restored;
    if (candidates.size() == 1) {
        bound.copy = candidates.front()->id;
        restored = RestoreLostRecords(*candidates.front());
    } else if (!candidates.empty() || (!bound.unit.mac && KeptAt(address))) {
        bound.notIdentified = true;
        bound.copiesNotTaken = CopiesNotTaken(bound.unit, candidates);
        LogCopiesNotTaken(bound.unit, bound.logLines);
    }
    if (restored.records || restored.boot) {
        bound.restored = true;
        bound.unit.mac = UnitMac(bytBootImage);
        bound.logLines << QStringLiteral("* The last write to this unit was interrupted: what it was writing is restored");
    }
    // What earlier connections to the unit saw of their end comes first.
    QStringList carried;
    for (const CarriedLines& c : Carried()) {
        if (CarriedFor(c, bound, asRead)) {
            carried << c.line;
            bound.carriedLines.push_back(c.id);
        }
    }
    bound.logLines = carried + bound.logLines;
    for (const QString& line : bound.logLines)
        WriteLog(line);
    bound.recordsNotRun = !restored.records
                       && ((RecordErased(bytPar1Image) && RecordErased(bytPar2Image)) || backupSet);
    Bound() = std::move(bound);
}

const ConnectionWrites& CurrentConnectionWrites() { return Bound(); }

const BootImage* KeptBootArea()
{
    const KeptEntry* entry = EntryWithId(Bound().copy);
    return entry && entry->boot ? &*entry->boot : nullptr;
}

bool InterruptedFirmwareKept()
{
    const KeptEntry* entry = EntryWithId(Bound().copy);
    return entry && entry->by == KeptBy::FirmwareWrite;
}

IncompleteFirmware FirmwareMayBeIncomplete()
{
    if (InterruptedFirmwareKept())
        return IncompleteFirmware::CutFirmwareKept;
    const ConnectionWrites& bound = Bound();
    const bool ownAmongThem = std::any_of(bound.copiesNotTaken.begin(), bound.copiesNotTaken.end(),
                                          [](const CopyNotTaken& copy) { return copy.couldBeOwn; });
    if (bound.notIdentified && ownAmongThem)
        return IncompleteFirmware::NotIdentified;
    // A unit not identified with no copy that can be its own is one whose boot block reads erased.
    if (bound.notIdentified || !bound.unit.mac)
        return IncompleteFirmware::BootBlockErased;
    return IncompleteFirmware::No;
}

KeptWrite::KeptWrite(const ParameterRecords& records, const BootImage* boot, bool firmware)
    : m_unit(Bound().unit), m_entry(std::make_unique<KeptEntry>()), m_copy(Bound().copy)
{
    m_entry->by = firmware ? KeptBy::FirmwareWrite : KeptBy::SettingsWrite;
    AddMac(*m_entry, m_unit.mac);
    m_entry->address = m_unit.address;
    m_entry->records = records;
    if (boot) {
        m_entry->boot = *boot;
        AddMac(*m_entry, UnitMac(*boot));
    }
}

KeptWrite::~KeptWrite() = default;

KeptEntry* KeptWrite::Entry() const { return EntryWithId(m_copy); }

void KeptWrite::Keep()
{
    if (m_kept)
        return;
    m_kept = true;
    // The erase about to go out erases the boot block with the BOOT area this write writes back.
    m_entry->bootBlockOpen = m_entry->boot.has_value();
    KeptEntry* entry = Entry();
    if (!entry) {
        // A write runs inside one connection: the copy it adds is the connected unit's.
        m_before.reset();
        m_entry->id = NewEntryId();
        Kept().push_back(*m_entry);
        m_copy = m_entry->id;
        m_added = true;
        Bound().copy = m_copy;
        return;
    }
    m_before = std::make_unique<KeptEntry>(*entry);
    KeptEntry merged = *m_entry;
    merged.id = entry->id;
    // A unit whose firmware write was cut keeps its incomplete MAIN area until a firmware write
    // completes, and a write that does not write the BOOT area leaves the one kept for it.
    if (entry->by == KeptBy::FirmwareWrite)
        merged.by = KeptBy::FirmwareWrite;
    if (!merged.boot) {
        merged.boot = entry->boot;
        merged.bootBlockOpen = entry->bootBlockOpen;
    }
    for (const QByteArray& mac : entry->macs)
        AddMac(merged, mac);
    *entry = std::move(merged);
}

void KeptWrite::AfterErase(bool erasedNothing)
{
    if (!erasedNothing) {
        m_touched = true;
        KeptEntry* entry = Entry();
        if (entry && m_entry->boot)
            entry->bootBlockOpen = true;
        return;
    }
    if (m_touched || !m_kept)
        return;
    // Nothing of this write reached the unit's flash: what was kept before it stands.
    m_kept = false;
    KeptEntry* entry = Entry();
    if (!entry)
        return;
    if (m_added) {
        Forget(entry->id);
        m_copy.reset();
        m_added = false;
    } else if (m_before) {
        *entry = *m_before;
    }
}

void KeptWrite::BootPageWritten(qint32 page)
{
    static const qint32 readable = BootBlockReadablePage();
    if (page < readable)
        return;
    if (KeptEntry* entry = Entry())
        entry->bootBlockOpen = false;
}

void KeptWrite::Completed()
{
    KeptEntry* entry = Entry();
    if (!entry)
        return;
    if (m_entry->by == KeptBy::SettingsWrite && entry->by == KeptBy::FirmwareWrite) {
        // The unit's MAIN area is still incomplete: the copy waits for a firmware write.
        entry->records.reset();
        return;
    }
    Forget(entry->id);
}

void LogForNextConnection(const QString& line)
{
    WriteLog(line);
    // Without a log there is nothing to carry.
    static quint64 lastId = 0;
    if (blnDiagnostics)
        Carried().push_back({++lastId, Bound().unit, line});
}

void WriteConnectionLogLines()
{
    ConnectionWrites& bound = Bound();
    for (const QString& line : bound.logLines)
        WriteLog(line);
    const std::vector<quint64> delivered = std::exchange(bound.carriedLines, {});
    std::erase_if(Carried(), [&delivered](const CarriedLines& c) {
        return std::find(delivered.begin(), delivered.end(), c.id) != delivered.end();
    });
}

void ForgetAllKeptWrites()
{
    Kept().clear();
    Carried().clear();
    UnbindKeptWrites();
}

}  // namespace vl::link
