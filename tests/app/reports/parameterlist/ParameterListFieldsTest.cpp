// The parameter list's table of boxes against the record classes, the conversions between box
// text and record values, and the image list's real paths.

#include "reports/ParameterListFields.h"
#include "utilities/FirmwareImageList.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace vl::test {
namespace {

using vl::app::ParameterCheck;
using vl::app::ParameterFormat;
using vl::app::ParameterListField;
using vl::app::ParameterSource;

// Scans the table in order and returns the first descriptor whose name matches exactly; a name
// found nowhere gives nullptr, so the caller can report which property is missing.
const FieldDescriptor* FindDescriptor(std::span<const FieldDescriptor> fields, const char* name)
{
    for (const FieldDescriptor& field : fields)
        if (qstrcmp(field.name, name) == 0)
            return &field;
    return nullptr;
}

// Every row names a property of its record whose type fits the row's format, and together the
// rows cover each writable field exactly once, except those the list leaves out.
void ExpectRowsCover(std::span<const ParameterListField> rows, std::span<const FieldDescriptor> fields,
                     const QSet<QString>& leftOut, bool indexed)
{
    // Holds the property of every row checked so far, so that a property named by two rows fails,
    // and so that the second loop can find record fields that no row names.
    QSet<QString> seen;
    for (const ParameterListField& row : rows) {
        // General-information rows name properties of clsGeneralInformation rather than of the
        // record under test; BootBlockRowsCoverTheRecordAndTheFirmwareFacts checks them on their
        // own.
        if (row.source == ParameterSource::GeneralInformation)
            continue;
        SCOPED_TRACE(row.box);
        const FieldDescriptor* field = FindDescriptor(fields, row.property);
        // A failed ASSERT inside this void helper returns from the helper only, so the calling
        // test goes on to its later checks.
        ASSERT_NE(field, nullptr) << row.property;
        // Indexed fields such as the WEP entries belong only in the table called with indexed set;
        // the plain tables must hold scalar fields only.
        EXPECT_EQ(field->shape == PropertyShape::Indexed, indexed);
        // Decimal, Hex and Port boxes all need a Field_Long property, and a Text box needs one
        // that is not Field_Long.
        EXPECT_EQ(field->type == Field_Long, row.format != ParameterFormat::Text);
        EXPECT_FALSE(seen.contains(QString::fromLatin1(row.property)));
        seen << QString::fromLatin1(row.property);
    }
    for (const FieldDescriptor& field : fields) {
        const QString name = QString::fromLatin1(field.name);
        // A field needs a box when it is writable and its shape matches the table being checked;
        // read-only fields never do, and neither do names in leftOut.
        const bool listed = field.shape != PropertyShape::ReadOnly && (field.shape == PropertyShape::Indexed) == indexed;
        if (listed && !leftOut.contains(name)) {
            EXPECT_TRUE(seen.contains(name)) << "no box for " << field.name;
        }
    }
}

TEST(ParameterListTable, BootBlockRowsCoverTheRecordAndTheFirmwareFacts)
{
    const auto rows = vl::app::BootBlockFields();
    // Two general-information rows plus 71 boot-block rows; adding or removing a row must change
    // this count.
    EXPECT_EQ(rows.size(), 2u + 71u);
    // The boot block has no indexed fields and no field is left out, so every writable scalar
    // field needs a box.
    ExpectRowsCover(rows, clsBoot_Block::Fields(), {}, false);

    // The two general-information rows come first, read-only and never stored.
    const auto names = clsGeneralInformation::PropertyNames();
    for (int i = 0; i < 2; ++i) {
        const ParameterListField& row = rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.source, ParameterSource::GeneralInformation);
        // The row's property must be one of the names clsGeneralInformation reports.
        EXPECT_TRUE(std::find_if(names.begin(), names.end(), [&](const char* n) { return qstrcmp(n, row.property) == 0; })
                    != names.end()) << row.property;
        EXPECT_TRUE(row.locked);
        EXPECT_FALSE(row.stored);
    }
    // Every row after the first two reads and writes the boot block itself.
    for (std::size_t i = 2; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].source, ParameterSource::BootBlock) << rows[i].box;
        EXPECT_TRUE(rows[i].stored) << rows[i].box;
    }
}

TEST(ParameterListTable, ParameterRowsCoverTheRecordWithTheirGates)
{
    const auto rows = vl::app::ParameterFields();
    // These three writable fields of clsParameter_1 deliberately get no box on the parameter tabs.
    ExpectRowsCover(rows, clsParameter_1::Fields(),
                    {"lngLogin_Dialog_Control", "lngUse_Default_Route_MAC", "strDefault_Route_Mac_Address"}, false);
    // The WEP table is checked against the same record, but here only its indexed fields must be
    // covered.
    ExpectRowsCover(vl::app::WepTableFields(), clsParameter_1::Fields(), {}, true);

    // Level 1 gates the serial, PC-card and ACK-timer boxes and level 6 gates the DHCP boxes, as
    // the window test for build levels shows; rows at any other level fall into none of these
    // counts.
    int ungated = 0, serial = 0, dhcp = 0;
    for (const ParameterListField& row : rows) {
        ungated += row.minimumLevel == 0;
        serial += row.minimumLevel == 1;
        dhcp += row.minimumLevel == 6;
        // Only the ACK timer is shown without being stored.
        EXPECT_EQ(row.stored, qstrcmp(row.property, "lngACKTimer") != 0) << row.property;
    }
    EXPECT_EQ(ungated, 35);
    EXPECT_EQ(serial, 14);
    EXPECT_EQ(dhcp, 2);

    // The type is stored before the name, so that the name takes the marker of the new type.
    auto position = [&rows](const char* property) {
        // Returns the row's index, or rows.size() when no row names the property.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (qstrcmp(rows[i].property, property) == 0)
                return i;
        return rows.size();
    };
    // Storing lngNetwork_Type first lets strNetwork_Name be written with or without the bridge
    // marker that the new type calls for.
    EXPECT_LT(position("lngNetwork_Type"), position("strNetwork_Name"));
}

TEST(ParameterListTable, BoxNamesAreUniqueOnEachTab)
{
    // Each tab gets its own set, so the same box name may appear on two tabs but never twice on
    // one.
    for (const auto rows : {vl::app::BootBlockFields(), vl::app::ParameterFields(), vl::app::WepTableFields()}) {
        QSet<QString> names;
        for (const ParameterListField& row : rows) {
            EXPECT_FALSE(names.contains(QString::fromLatin1(row.box))) << row.box;
            names << QString::fromLatin1(row.box);
        }
    }
}

// These are the signed 32-bit edges used by the decimal, hex and round-trip cases.
constexpr qint32 kMin = std::numeric_limits<qint32>::min();
constexpr qint32 kMax = std::numeric_limits<qint32>::max();

// A shared row for the conversion tests: `what` names the case in the trace, and an empty `value`
// means the text is refused.
struct ConversionCase {
    const char* what;
    const char* text;
    std::optional<qint32> value;
};

// A decimal box takes plain decimal digits with an optional minus, in the signed 32-bit range:
// no other reading of the text is stored.
TEST(ParameterListConversions, DecimalBoxes)
{
    // For example, "2147483647" is kMax and accepted, while "2147483648" is one above it and
    // refused; sign, blanks, exponents and the &H prefix are all refused rather than read some
    // other way.
    const ConversionCase cases[] = {
        {"plain", "42", 42},
        {"negative", "-5", -5},
        {"leading zeros", "007", 7},
        {"largest", "2147483647", kMax},
        {"smallest", "-2147483648", kMin},
        {"above the range", "2147483648", std::nullopt},
        {"below the range", "-2147483649", std::nullopt},
        {"far above the range", "99999999999999999999999", std::nullopt},
        {"a 16-bit hexadecimal all ones", "&HFFFF", std::nullopt},
        {"a 16-bit hexadecimal sign bit", "&H8000", std::nullopt},
        {"an exponent", "1e3", std::nullopt},
        {"a fraction", "12.5", std::nullopt},
        {"a plus sign", "+5", std::nullopt},
        {"blanks around", "  42 ", std::nullopt},
        {"a minus alone", "-", std::nullopt},
        {"empty", "", std::nullopt},
        {"blanks only", "   ", std::nullopt},
        {"letters after digits", "6a", std::nullopt},
        {"letters", "six", std::nullopt},
        {"blank inside", "1 2", std::nullopt},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vl::app::DecimalValue(QString::fromLatin1(c.text)), c.value);
    }
}

// The two serial port boxes take a port, 1 to 65535 in plain digits, without the reserved-port
// question; a box still holding the text it was filled with stores the record's value back.
TEST(ParameterListConversions, PortBoxes)
{
    // `shown` is the text the box was filled with from the record; StoredValue compares it with
    // the typed text.
    const struct {
        const char* what;
        const char* text;
        const char* shown;
        // An empty value means StoredValue refuses the text and nothing is stored.
        std::optional<qint32> value;
    } cases[] = {
        {"a port", "4001", "5000", 4001},
        {"a reserved port", "80", "5000", 80},
        {"the first", "1", "5000", 1},
        {"the last", "65535", "5000", 65535},
        {"0 typed", "0", "5000", std::nullopt},
        {"above the last", "65536", "5000", std::nullopt},
        {"a negative", "-5", "5000", std::nullopt},
        {"a blank before", " 80", "5000", std::nullopt},
        {"a plus sign", "+80", "5000", std::nullopt},
        {"hexadecimal", "&HFFFF", "5000", std::nullopt},
        {"the record's 0 as shown", "0", "0", 0},
        {"the factory record's erased value as shown", "-1", "-1", -1},
        {"a box emptied", "", "", std::nullopt},
    };
    // Both serial port properties must be Port boxes and must follow the same cases.
    for (const char* property : {"lngSerial_Destination_Port_1", "lngSerial_Source_Port_1"}) {
        const auto field = std::find_if(vl::app::ParameterFields().begin(), vl::app::ParameterFields().end(),
                                        [property](const auto& f) { return qstrcmp(f.property, property) == 0; });
        ASSERT_NE(field, vl::app::ParameterFields().end()) << property;
        EXPECT_EQ(field->format, ParameterFormat::Port) << property;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << property << ": " << c.what);
            // The field, the current text and the text shown at fill time go in; an empty optional
            // means the box is refused.
            const std::optional<QVariant> stored =
                vl::app::StoredValue(*field, QString::fromLatin1(c.text), QString::fromLatin1(c.shown));
            // The expected int is wrapped in a QVariant so that it compares with what StoredValue
            // returns.
            EXPECT_EQ(stored, c.value ? std::optional<QVariant>(*c.value) : std::nullopt);
        }
    }
}

// Unlike decimal boxes, hex boxes read leading hex digits up to the first other character and give
// 0 when there are none.
TEST(ParameterListConversions, HexBoxes)
{
    // For example, "12g4" stops at g and gives 0x12, that is 18; "ffffffff" wraps to -1;
    // "000000001" is accepted because its leading zeros do not count toward the eight-digit limit,
    // while nine significant digits are refused.
    const ConversionCase cases[] = {
        {"four digits", "8000", 32768},
        {"all ones lower case", "ffffffff", -1},
        {"all ones upper case", "FFFFFFFF", -1},
        {"mixed case", "7fFfFfFf", kMax},
        {"sign bit", "80000000", kMin},
        {"shown for 16777216", "1000000", 16777216},
        {"empty", "", 0},
        {"zero", "0", 0},
        {"digits up to the first other character", "12g4", 0x12},
        {"no leading digit", "g12", 0},
        {"a leading blank", " 12", 0},
        {"a prefix", "0x10", 0},
        {"leading zeros do not count", "000000001", 1},
        {"nine digits", "123456789", std::nullopt},
        {"nine digits before a letter", "fffffffff-", std::nullopt},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vl::app::HexValue(QString::fromLatin1(c.text)), c.value);
    }
}

// Checks that the text a box is filled with converts back to the value it came from in both number
// formats.
TEST(ParameterListConversions, ShownTextReadsBackAsTheSameValue)
{
    struct Case {
        qint32 value;
        const char* hex;
        const char* decimal;
    };
    const Case cases[] = {
        {0, "0", "0"},
        {16777216, "1000000", "16777216"},
        {-1, "FFFFFFFF", "-1"},
        {kMin, "80000000", "-2147483648"},
        {kMax, "7FFFFFFF", "2147483647"},
        {32768, "8000", "32768"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Hex text is upper case with no leading zeros, so 16777216 shows as "1000000", and
        // negative values show as their 32-bit pattern, so -1 shows as "FFFFFFFF".
        EXPECT_EQ(vl::app::ParameterText(ParameterFormat::Hex, c.value), QString::fromLatin1(c.hex));
        EXPECT_EQ(vl::app::ParameterText(ParameterFormat::Decimal, c.value), QString::fromLatin1(c.decimal));
        EXPECT_EQ(vl::app::ParameterValue(ParameterFormat::Hex, QString::fromLatin1(c.hex)), QVariant(c.value));
        EXPECT_EQ(vl::app::ParameterValue(ParameterFormat::Decimal, QString::fromLatin1(c.decimal)), QVariant(c.value));
    }
    // Text goes both ways unchanged, blanks and all.
    EXPECT_EQ(vl::app::ParameterValue(ParameterFormat::Text, QStringLiteral(" a b ")), QVariant(QStringLiteral(" a b ")));
    // A null QString stays a null QString; it does not become an empty one.
    EXPECT_EQ(vl::app::ParameterValue(ParameterFormat::Text, QString()), QVariant(QString()));
}

// The edges of a key's length: the box shows the stored key cut at its length, an edited key is
// stored only when it is exactly as long as its length box says, 0 to 31.
TEST(ParameterListConversions, WepKeysFollowTheirLength)
{
    // A record keeps a key padded with NULs to 31 characters: five letters plus 26 NULs.
    const QString raw = QStringLiteral("abcde") + QString(26, QChar(0));
    const struct {
        qint32 length;
        QString shown;
    } shownCases[] = {{5, QStringLiteral("abcde")}, {0, QString()}, {-3, QString()}, {31, raw}, {40, raw}};
    for (const auto& c : shownCases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(vl::app::WepKeyText(raw, c.length), c.shown);
    }

    // A key fits only when its length text is a whole number from 0 to 31 and equals the key's
    // length; a blank or non-numeric length never fits, even with an empty key.
    const struct {
        const char* length;
        QString key;
        bool fits;
    } fitCases[] = {
        {"5", QStringLiteral("abcde"), true},
        {"0", QString(), true},
        {"31", QString(31, u'k'), true},
        {"5", QStringLiteral("abcd"), false},
        {"5", QStringLiteral("abcdef"), false},
        {"0", QStringLiteral("a"), false},
        {"32", QString(32, u'k'), false},
        {"-1", QString(), false},
        {"", QString(), false},
        {"x", QString(), false},
    };
    for (const auto& c : fitCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.length << "\" " << c.key.size());
        EXPECT_EQ(vl::app::FitsWepKey(c.key, QString::fromLatin1(c.length)), c.fits);
    }
}

// The network name holds 31 characters, 30 when the type typed beside it is the bridge.
TEST(ParameterListConversions, NetworkNameCapacityFollowsTheTypedType)
{
    // Only the exact text "6" selects the 30-character capacity; "6x" and "-6" are not read as 6.
    const struct {
        const char* type;
        int capacity;
    } cases[] = {{"6", 30}, {"4", 31}, {"", 31}, {"6x", 31}, {"-6", 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(vl::app::NetworkNameCapacity(QString::fromLatin1(c.type)), c.capacity);
    }
}

// IP checks need four dotted parts, each at most 255. MAC checks need six colon-separated pairs,
// and dashes fail. The OrEmpty check also accepts an empty box, and None accepts anything.
TEST(ParameterListConversions, ChecksOfAddressBoxes)
{
    struct Case {
        ParameterCheck check;
        const char* text;
        bool passes;
    };
    const Case cases[] = {
        {ParameterCheck::IPAddress, "10.1.10.180", true},
        {ParameterCheck::IPAddress, "255.255.255.1", true},
        {ParameterCheck::IPAddress, "10.1.10", false},
        {ParameterCheck::IPAddress, "10.1.10.256", false},
        {ParameterCheck::IPAddress, "", false},
        {ParameterCheck::MACAddress, "02:56:58:00:00:0b", true},
        {ParameterCheck::MACAddress, "", false},
        {ParameterCheck::MACAddress, "02:56:58:00:00", false},
        {ParameterCheck::MACAddressOrEmpty, "", true},
        {ParameterCheck::MACAddressOrEmpty, "08:0C:14:55:AA:A5", true},
        {ParameterCheck::MACAddressOrEmpty, "08-0C-14-55-AA-A5", false},
        {ParameterCheck::None, "anything", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vl::app::PassesCheck(c.check, QString::fromLatin1(c.text)), c.passes);
    }
}

TEST(ParameterListImages, EachEntryKeepsTheFileItShows)
{
    // The directory and the files created in it are removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"VL_309A.mem", "VL_312B.MEM", "VL_310A.test.mem", "VL_30.mem"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // Opening for writing creates an empty file, which the QFile closes when it is destroyed
        // at the end of each pass.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QList<vl::app::FirmwareImageFile> files = vl::app::FirmwareImageFiles(dir.path());
    // Only three of the four files are listed; VL_30.mem is not.
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].baseName, "VL_312B");
    // The base name stops at the first dot, but the path keeps the file's own name, including its
    // upper-case extension or extra dotted part.
    EXPECT_EQ(files[0].path, dir.filePath("VL_312B.MEM"));
    EXPECT_EQ(files[1].baseName, "VL_310A");
    EXPECT_EQ(files[1].path, dir.filePath("VL_310A.test.mem"));
    // The expected order for these files is 312B, then 310A, then 309A.
    EXPECT_EQ(files[2].path, dir.filePath("VL_309A.mem"));
    for (const vl::app::FirmwareImageFile& file : files)
        EXPECT_TRUE(QFile::exists(file.path)) << file.path.toStdString();
}

}  // namespace
}  // namespace vl::test
