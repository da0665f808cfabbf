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

std::optional<ParameterRecords> ParameterRecordsToWrite(const QString& address)
{
    if (!RecordErased(bytPar1Image) || !RecordErased(bytPar2Image))
        return ParameterRecords{bytPar1Image, bytPar2Image};
    const auto it = Kept().find(address);
    if (it == Kept().end() || !it->second.records)
        return std::nullopt;
    return *it->second.records;
}

void KeepParameterRecords(const QString& address, const ParameterRecords& records)
{
    Kept()[address].records = records;
}

const BootImage* KeptBootArea(const QString& address)
{
    const auto it = Kept().find(address);
    return it != Kept().end() && it->second.boot ? &*it->second.boot : nullptr;
}

void KeepBootArea(const QString& address, const BootImage& boot) { Kept()[address].boot = boot; }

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
