#include "controller/KeptWrites.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsParameter_1.h>

#include <algorithm>
#include <map>

namespace vl::link {

bool blnErasedRecordsRefused = false;

namespace {

struct KeptWrite {
    std::optional<BootImage> boot;
    std::optional<ParameterRecords> records;
    std::optional<QByteArray> unit;  // the MAC field of the unit written, when its boot block read intact
};

std::map<QString, KeptWrite>& Kept()
{
    static std::map<QString, KeptWrite> kept;
    return kept;
}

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

// The MAC field of the unit the BOOT image was read from; nothing when its boot block reads
// erased (a cut write left it so, and the address is all that names the unit then).
std::optional<QByteArray> UnitMac(const BootImage& image)
{
    static const FieldAddress mac = [] {
        const clsBoot_Block record;
        return *record.AddressOf(*record.FindField("strMac_Address"));
    }();
    static const qint32 size = clsBoot_Block().FindField("strMac_Address")->size;
    if (BootRecordErased(image))
        return std::nullopt;
    const ImagePage& page = image[static_cast<std::size_t>(mac.page)];
    return QByteArray(reinterpret_cast<const char*>(page.data()) + mac.byte, size);
}

// What is kept for the address, for the unit now connected there: an entry kept for another
// unit (a spare put in at the same address) is dropped, so that its boot area and settings are
// never written into this one.
KeptWrite* KeptFor(const QString& address)
{
    const auto it = Kept().find(address);
    if (it == Kept().end())
        return nullptr;
    const std::optional<QByteArray> unit = UnitMac(bytBootImage);
    if (it->second.unit && unit && *it->second.unit != *unit) {
        Kept().erase(it);
        return nullptr;
    }
    return &it->second;
}

// The entry to keep a write's data in, naming the unit when its boot block reads intact.
KeptWrite& KeepFor(const QString& address)
{
    KeptWrite& entry = Kept()[address];
    if (std::optional<QByteArray> unit = UnitMac(bytBootImage))
        entry.unit = std::move(unit);
    return entry;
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

std::optional<ParameterRecords> ParameterRecordsToWrite(const QString& address)
{
    const KeptWrite* entry = KeptFor(address);
    const ParameterRecords* kept = entry && entry->records ? &*entry->records : nullptr;
    const auto lost = [kept](const ParImage& image, const ParImage& keptImage) {
        return RecordErased(image) || (kept && RecordCutShort(image, keptImage));
    };
    if (!lost(bytPar1Image, kept ? kept->par1 : bytPar1Image) || !lost(bytPar2Image, kept ? kept->par2 : bytPar2Image))
        return ParameterRecords{bytPar1Image, bytPar2Image};
    if (!kept) {
        blnErasedRecordsRefused = true;
        return std::nullopt;
    }
    return *kept;
}

void KeepParameterRecords(const QString& address, const ParameterRecords& records)
{
    KeepFor(address).records = records;
}

const BootImage* KeptBootArea(const QString& address)
{
    const KeptWrite* entry = KeptFor(address);
    return entry && entry->boot ? &*entry->boot : nullptr;
}

void KeepBootArea(const QString& address, const BootImage& boot) { KeepFor(address).boot = boot; }

void ForgetKeptParameterRecords(const QString& address)
{
    const auto it = Kept().find(address);
    if (it == Kept().end())
        return;
    it->second.records.reset();
    if (!it->second.boot)
        Kept().erase(it);
}

void ForgetKeptWrites(const QString& address) { Kept().erase(address); }

void ForgetAllKeptWrites() { Kept().clear(); }

}  // namespace vl::link
