#include "controller/KeptWrites.h"

#include "controller/Packets.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsParameter_1.h>

#include <algorithm>
#include <span>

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

// What is kept for `unit`: by MAC when its boot block reads intact, else the latest kept at its
// address.
std::vector<KeptEntry>::iterator Find(const UnitName& unit)
{
    std::vector<KeptEntry>& kept = Kept();
    if (unit.mac)
        return std::find_if(kept.begin(), kept.end(), [&unit](const KeptEntry& entry) {
            return std::find(entry.macs.begin(), entry.macs.end(), *unit.mac) != entry.macs.end();
        });
    const auto latest = std::find_if(kept.rbegin(), kept.rend(),
                                     [&unit](const KeptEntry& entry) { return entry.address == unit.address; });
    return latest == kept.rend() ? kept.end() : std::prev(latest.base());
}

// The entry a write to `unit` keeps its copy in: by MAC, or for a unit whose boot block reads
// erased the latest at its address that names no unit by MAC, so that it never takes over what is
// kept for another unit.
std::vector<KeptEntry>::iterator Own(const UnitName& unit)
{
    if (unit.mac)
        return Find(unit);
    std::vector<KeptEntry>& kept = Kept();
    const auto latest = std::find_if(kept.rbegin(), kept.rend(), [&unit](const KeptEntry& entry) {
        return entry.macs.empty() && entry.address == unit.address;
    });
    return latest == kept.rend() ? kept.end() : std::prev(latest.base());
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

void UnbindKeptWrites() { Bound() = ConnectionWrites{}; }

void BindKeptWrites(const QString& address, bool backupSet)
{
    ConnectionWrites bound;
    bound.unit = UnitName{UnitMac(bytBootImage), address};
    const auto entry = Find(bound.unit);
    const Restored restored = entry != Kept().end() ? RestoreLostRecords(*entry) : Restored{};
    if (restored.records || restored.boot) {
        bound.restored = true;
        bound.unit.mac = UnitMac(bytBootImage);
        WriteLog(QStringLiteral("* The last write to this unit was interrupted: what it was writing is restored"));
    }
    bound.recordsNotRun = !restored.records
                       && ((RecordErased(bytPar1Image) && RecordErased(bytPar2Image)) || backupSet);
    Bound() = std::move(bound);
}

const ConnectionWrites& CurrentConnectionWrites() { return Bound(); }

const BootImage* KeptBootArea()
{
    const auto entry = Find(Bound().unit);
    return entry != Kept().end() && entry->boot ? &*entry->boot : nullptr;
}

KeptWrite::KeptWrite(const ParameterRecords& records, const BootImage* boot, bool firmware)
    : m_unit(Bound().unit), m_entry(std::make_unique<KeptEntry>()), m_firmware(firmware)
{
    AddMac(*m_entry, m_unit.mac);
    m_entry->address = m_unit.address;
    m_entry->records = records;
    if (boot) {
        m_entry->boot = *boot;
        AddMac(*m_entry, UnitMac(*boot));
    }
}

KeptWrite::~KeptWrite() = default;

void KeptWrite::Keep()
{
    if (m_kept)
        return;
    m_kept = true;
    const auto entry = Own(m_unit);
    if (entry == Kept().end()) {
        m_before.reset();
        Kept().push_back(*m_entry);
        return;
    }
    m_before = std::make_unique<KeptEntry>(*entry);
    // A settings write leaves the BOOT area a cut firmware write kept for the unit.
    KeptEntry merged = *m_entry;
    if (!merged.boot)
        merged.boot = entry->boot;
    for (const QByteArray& mac : entry->macs)
        AddMac(merged, mac);
    *entry = std::move(merged);
}

void KeptWrite::AfterErase(bool erasedNothing)
{
    if (!erasedNothing) {
        m_touched = true;
        return;
    }
    if (m_touched || !m_kept)
        return;
    // Nothing of this write reached the unit's flash: what was kept before it stands.
    m_kept = false;
    const auto entry = Own(m_unit);
    if (entry == Kept().end())
        return;
    if (m_before)
        *entry = *m_before;
    else
        Kept().erase(entry);
}

void KeptWrite::Completed()
{
    const auto entry = Own(m_unit);
    if (entry == Kept().end())
        return;
    if (!m_firmware && entry->boot) {
        entry->records.reset();
        return;
    }
    Kept().erase(entry);
}

void ForgetAllKeptWrites()
{
    Kept().clear();
    UnbindKeptWrites();
}

}  // namespace vl::link
