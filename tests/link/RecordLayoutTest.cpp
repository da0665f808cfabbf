/*
 * Checks the field tables of the boot block, the current parameters and the defaults: offsets are
 * packed with no gaps, fields sit at known image, page and byte positions, and name-based access
 * agrees with the typed accessors. ByNameTest writes every property with SetProperty and reads it
 * back with Property, using a distinct sample per row so crossed wiring shows. Macros expand each
 * record's field list into one comparison per field. The general-information object gets the same
 * by-name round trip over its own property list.
 */
#include "RecordsFixture.h"

#include <vl_link/ParameterValue.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <set>
#include <string>

using namespace vl;
using namespace Qt::StringLiterals;

namespace {

// Walks a table in order: every field starts where the previous one ended; the indexed rows form
// one 40-byte entry repeated four times.
void ExpectContiguous(std::span<const FieldDescriptor> fields, qint32 recordSize)
{
    // running is the offset the next field must have. entryBytes sums the indexed fields of the
    // current run, which describe one entry.
    qint32 running = 0;
    qint32 entryBytes = 0;
    for (const FieldDescriptor& field : fields) {
        const bool indexed = field.shape == PropertyShape::Indexed;
        // When a run of indexed fields ends, it must be exactly one stride, and running skips the
        // other three entries. With a 40-byte stride it adds 4*40-40 = 120.
        if (!indexed && entryBytes > 0) {
            EXPECT_EQ(entryBytes, kIndexedEntryStride);
            running += kIndexedEntries * kIndexedEntryStride - entryBytes;
            entryBytes = 0;
        }
        EXPECT_EQ(field.offset, running) << field.name;
        running += field.size;
        if (indexed)
            entryBytes += field.size;
    }
    EXPECT_EQ(running, recordSize);
}

TEST(RecordLayout, OffsetsFollowFromFieldSizesWithNoGap)
{
    // Entry counts for each table, followed by each table's total size in bytes.
    EXPECT_EQ(clsBoot_Block::Fields().size(), 72u);
    EXPECT_EQ(clsParameter_1::Fields().size(), 57u);
    EXPECT_EQ(clsDefaults::Fields().size(), 57u);
    ExpectContiguous(clsBoot_Block::Fields(), 1312);
    ExpectContiguous(clsParameter_1::Fields(), 616);
    ExpectContiguous(clsDefaults::Fields(), 616);
}

TEST(RecordLayout, DefaultsAndCurrentParametersShareTheLayoutButNotTheRepairs)
{
    const auto current = clsParameter_1::Fields();
    const auto defaults = clsDefaults::Fields();
    for (std::size_t k = 0; k < current.size(); ++k) {
        SCOPED_TRACE(current[k].name);
        EXPECT_STREQ(current[k].name, defaults[k].name);
        EXPECT_EQ(current[k].offset, defaults[k].offset);
        EXPECT_EQ(current[k].size, defaults[k].size);
        EXPECT_EQ(current[k].type, defaults[k].type);
        EXPECT_EQ(current[k].rule, defaults[k].rule);
        // In the defaults table, only lngUse_Default_Route_MAC carries a repair. Every other field
        // must have NoRepair.
        const bool defaultsRepair = std::string(current[k].name) == "lngUse_Default_Route_MAC";
        EXPECT_EQ(defaults[k].repair != FieldRepair::NoRepair, defaultsRepair);
    }
}

// One expected location: record, property name, entry index and the image, page and byte it should
// resolve to.
struct AddressCase {
    const ImageRecord* record;
    const char* property;
    qint32 vIndex;
    qint32 which, page, byte;
};

TEST(RecordLayout, FieldsLieWhereTheDeviceKeepsThem)
{
    const clsBoot_Block boot;
    const clsParameter_1 current;
    const clsDefaults defaults;
    // WEP key entries are 40 bytes apart: index 1 at Par1 byte 232 and index 3 at 232+80 = 312,
    // which is page 1 byte 56. Defaults sit from boot page 16 with the same page-relative layout.
    // For example, lngWEP_Encryption_Type goes 224, then 264-256 = 8, 48 and 88 on page 17.
    const AddressCase cases[] = {
        {&boot, "strMac_Address", 0, Which_Boot, 1, 0},
        {&boot, "lngMPU_Speed", 0, Which_Boot, 2, 24},
        {&boot, "strWatermark", 0, Which_Boot, 3, 152},
        {&boot, "strPart_Number_PCB", 0, Which_Boot, 4, 236},
        {&boot, "strMaster_Password", 0, Which_Boot, 5, 220},
        {&boot, "lngEnd_Of_Record_Tag", 0, Which_Boot, 6, 28},
        {&current, "strVL_Name", 0, Which_Par1, 0, 0},
        {&current, "strWEP_Key", 1, Which_Par1, 0, 232},
        {&current, "lngWEP_Length", 2, Which_Par1, 1, 12},
        {&current, "strWEP_Key", 3, Which_Par1, 1, 56},
        {&current, "strPartner_Mac_Address", 0, Which_Par1, 1, 124},
        {&current, "lngSerial_MTU_Size_1", 0, Which_Par1, 2, 0},
        {&current, "lngACKTimer", 0, Which_Par1, 2, 16},
        {&current, "lngDHCP_Direction", 0, Which_Par1, 2, 100},
        {&defaults, "strVL_Name", 0, Which_Boot, 16, 0},
        {&defaults, "lngWEP_Encryption_Type", 0, Which_Boot, 16, 224},
        {&defaults, "lngWEP_Encryption_Type", 1, Which_Boot, 17, 8},
        {&defaults, "lngWEP_Encryption_Type", 2, Which_Boot, 17, 48},
        {&defaults, "lngWEP_Encryption_Type", 3, Which_Boot, 17, 88},
        {&defaults, "lngACKTimer", 0, Which_Boot, 18, 16},
        {&defaults, "lngDHCP_Direction", 0, Which_Boot, 18, 100},
    };
    for (const AddressCase& c : cases) {
        // FindField's result is dereferenced directly, so every property named in the cases must
        // exist in that record.
        const auto at = c.record->AddressOf(*c.record->FindField(QLatin1String(c.property)), c.vIndex);
        ASSERT_TRUE(at.has_value()) << c.property;
        EXPECT_EQ(at->which, c.which) << c.property;
        EXPECT_EQ(at->page, c.page) << c.property << "(" << c.vIndex << ")";
        EXPECT_EQ(at->byte, c.byte) << c.property << "(" << c.vIndex << ")";
    }
}

// A value for every property that differs from every other property's, so that a name wired to
// the wrong field shows.
QVariant SampleFor(const FieldDescriptor& field, int row)
{
    switch (field.type) {
    // Each row gets its own value. Longs get 1000 plus the row, or 1500 plus the row under the
    // AckTimer rule.
    case Field_Long: return field.rule == FieldRule::AckTimer ? 1500 + row : 1000 + row;
    // Row 23 gives 10.20.2.4. Adding 1 to the last octet keeps it above zero.
    case Field_IPAddress: return u"10.20.%1.%2"_s.arg(row / 10).arg(row % 10 + 1);
    // The row becomes two upper-case hex digits, so row 26 gives 02:00:00:00:1A:5A.
    case Field_MACAddress: return u"02:00:00:00:%1:5A"_s.arg(row, 2, 16, QChar(u'0')).toUpper();
    default: return u"value %1"_s.arg(row);
    }
}

QVariant ExpectedRead(const ImageRecord& record, const FieldDescriptor& field, const QVariant& written)
{
    // In clsParameter_1 only, WEP keys read back padded with zero characters to kWepKeyLength.
    // Every other field reads back exactly what was written.
    if (field.rule == FieldRule::WepKey && dynamic_cast<const clsParameter_1*>(&record) != nullptr)
        return written.toString().leftJustified(ImageRecord::kWepKeyLength, QChar(0));
    return written;
}

class ByNameTest : public RecordsTest {
protected:
    // Writes each property by name, then checks that the name reads it back, that the field's
    // bytes in the image changed, and that no other property's value was overwritten.
    void ExpectEveryPropertyByName(ImageRecord& record)
    {
        blnUnlocked = true;
        const auto fields = record.Descriptors();
        // Indexed fields are written at entry 2, away from the first entry. The same index is
        // passed for fields of other shapes.
        constexpr qint32 vIndex = 2;
        for (std::size_t row = 0; row < fields.size(); ++row) {
            const FieldDescriptor& field = fields[row];
            SCOPED_TRACE(field.name);
            const QVariant sample = SampleFor(field, static_cast<int>(row));
            const auto before = Images();
            const bool accepted = record.SetProperty(QLatin1String(field.name), sample, vIndex);
            // Read-only fields must refuse the write and leave every image byte unchanged.
            if (field.shape == PropertyShape::ReadOnly) {
                EXPECT_FALSE(accepted);
                EXPECT_TRUE(Images() == before);
                continue;
            }
            EXPECT_TRUE(accepted);
            // An accepted write must change image bytes, which shows it reached a real field.
            EXPECT_FALSE(Images() == before);
            EXPECT_EQ(record.Property(QLatin1String(field.name), vIndex), ExpectedRead(record, field, sample));
        }
        // The second pass runs after all writes, so a property whose bytes another field overwrote
        // no longer reads back its own sample.
        for (std::size_t row = 0; row < fields.size(); ++row) {
            const FieldDescriptor& field = fields[row];
            if (field.shape == PropertyShape::ReadOnly)
                continue;
            EXPECT_EQ(record.Property(QLatin1String(field.name), vIndex),
                      ExpectedRead(record, field, SampleFor(field, static_cast<int>(row))))
                << field.name << " kept its value";
        }
    }
};

TEST_F(ByNameTest, EveryBootBlockProperty)
{
    clsBoot_Block record;
    ExpectEveryPropertyByName(record);
}

TEST_F(ByNameTest, EveryCurrentParameterProperty)
{
    clsParameter_1 record;
    ExpectEveryPropertyByName(record);
}

TEST_F(ByNameTest, EveryDefaultsProperty)
{
    clsDefaults record;
    ExpectEveryPropertyByName(record);
}

// The generated typed accessors and the by-name access reach the same field.
#define VL_EXPECT_SAME_ReadWrite(record, name) EXPECT_EQ(QVariant(record.name()), record.Property(QLatin1String(#name))) << #name;
// Read-only fields compare the same way as read-write ones, and indexed fields compare entry 1.
#define VL_EXPECT_SAME_ReadOnly(record, name) VL_EXPECT_SAME_ReadWrite(record, name)
#define VL_EXPECT_SAME_Indexed(record, name) EXPECT_EQ(QVariant(record.name(1)), record.Property(QLatin1String(#name), 1)) << #name;

TEST_F(ByNameTest, TypedAccessorsAndNamesReachTheSameField)
{
    blnUnlocked = true;
    // Boot pages and Par1 pages get the same non-zero pattern 1 + (page*7 + byte*13) % 200, with
    // Par1 pages wrapping. Page 0 byte 1 gives 14.
    for (qint32 page = 0; page < kBootImagePages; ++page)
        for (qint32 byte = 0; byte < kImagePageSize; ++byte)
            *ImageByte(Which_Boot, page, byte) = *ImageByte(Which_Par1, page % kParImagePages, byte) =
                static_cast<quint8>(1 + (page * 7 + byte * 13) % 200);

    clsBoot_Block boot;
    clsParameter_1 current;
    clsDefaults defaults;
// Each shape token picks its VL_EXPECT_SAME_ macro. The parameter list is checked against both the
// current and the defaults record.
#define VL_EXPECT_BOOT(shape, name, ...) VL_EXPECT_SAME_##shape(boot, name)
    VL_BOOT_BLOCK_FIELDS(VL_EXPECT_BOOT)
#define VL_EXPECT_PARAMETERS(shape, name, ...) VL_EXPECT_SAME_##shape(current, name) VL_EXPECT_SAME_##shape(defaults, name)
    VL_PARAMETER_RECORD_FIELDS(VL_EXPECT_PARAMETERS)
}

TEST_F(ByNameTest, RefusesUnknownNamesReadOnlyPropertiesAndValuesOfTheWrongKind)
{
    blnUnlocked = true;
    clsParameter_1 record;
    const auto before = Images();
    // Unknown or wrongly cased names are refused. Long fields refuse non-numeric text, fractions
    // and values beyond 32 bits, and text fields refuse numbers. None of these touches an image.
    EXPECT_FALSE(record.Property(u"strNo_Such_Property").isValid());
    EXPECT_FALSE(record.SetProperty(u"strNo_Such_Property", u"x"_s));
    EXPECT_FALSE(record.SetProperty(u"strvl_name", u"x"_s)) << "names match exactly";
    EXPECT_FALSE(record.SetProperty(u"lngChannel_ID", u"eleven"_s));
    EXPECT_FALSE(record.SetProperty(u"lngChannel_ID", 1.5));
    EXPECT_FALSE(record.SetProperty(u"lngChannel_ID", qint64{1} << 40));
    EXPECT_FALSE(record.SetProperty(u"strVL_Name", 5));
    EXPECT_TRUE(Images() == before);

    // Numeric text is accepted for a long field and converted.
    EXPECT_TRUE(record.SetProperty(u"lngChannel_ID", u"11"_s));
    EXPECT_EQ(record.lngChannel_ID(), 11);

    clsBoot_Block boot;
    // The boot block refuses strWatermark even while unlocked.
    EXPECT_FALSE(boot.SetProperty(u"strWatermark", u"mine"_s));
}

TEST(GeneralInformationByName, EveryPropertyByName)
{
    clsGeneralInformation info;
    const auto names = clsGeneralInformation::PropertyNames();
    ASSERT_EQ(names.size(), 15u);
    int row = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QVariant initial = info.Property(QLatin1String(name));
        ASSERT_TRUE(initial.isValid());
        QVariant sample;
        // The sample is chosen by the initial value's type: true for bools, 100 plus the row for
        // ints, text otherwise.
        switch (initial.metaType().id()) {
        case QMetaType::Bool: sample = true; break;
        case QMetaType::Int: sample = 100 + row; break;
        default: sample = u"text %1"_s.arg(row);
        }
        EXPECT_TRUE(info.SetProperty(QLatin1String(name), sample));
        EXPECT_EQ(info.Property(QLatin1String(name)), sample);
        ++row;
    }
// After the writes, each typed getter must equal the by-name read of the same property.
#define VL_EXPECT_GI(shape, type, name) EXPECT_EQ(QVariant::fromValue(info.name()), info.Property(QLatin1String(#name))) << #name;
    VL_GENERAL_INFORMATION_PROPERTIES(VL_EXPECT_GI)
    EXPECT_FALSE(info.SetProperty(u"lngDirection", u"sideways"_s));
    EXPECT_FALSE(info.SetProperty(u"strNoSuch", u"x"_s));
    EXPECT_FALSE(info.Property(u"strNoSuch").isValid());
}

}  // namespace
