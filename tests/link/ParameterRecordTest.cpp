/*
 * Tests the current parameter record, kept in the Par1 image, and the defaults record, kept in the
 * boot image, over the RecordsTest image fixture. Reading some fields repairs erased flash (0xFF):
 * the replacement is stored once and blnParameterChanged is raised. The tests check which fields
 * repair, under which conditions, and that a second read writes nothing. Writes are checked for
 * range limits, WEP table index bounds, the WEP key layout, the network name marker tied to
 * network type 6, and the defaults record's need for blnUnlocked.
 */
#include "RecordsFixture.h"

#include <vl_link/ParameterValue.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsParameter_1.h>

using namespace vl;
using namespace Qt::StringLiterals;

namespace {

class ParameterRecordTest : public RecordsTest {
protected:
    // Sets the field's bytes to erased flash (0xFF).
    static void EraseField(const ImageRecord& record, const FieldDescriptor& field, qint32 vIndex = 0)
    {
        // index / kImagePageSize picks the page and the remainder the byte, so an erased field may
        // continue onto the following page.
        const FieldAddress at = *record.AddressOf(field, vIndex);
        for (qint32 k = 0; k < field.size; ++k) {
            const qint32 index = at.byte + k;
            *ImageByte(at.which, at.page + index / kImagePageSize, index % kImagePageSize) = 0xFF;
        }
    }
    static const FieldDescriptor& Field(const ImageRecord& record, const char* name)
    {
        return *record.FindField(QLatin1String(name));
    }
};

QVariant ExpectedRepair(FieldRepair repair)
{
    switch (repair) {
    case FieldRepair::ErasedAddressToZero:
    case FieldRepair::ErasedDestinationToZero: return u"0.0.0.0"_s;
    case FieldRepair::ErasedAddressToMask: return u"255.255.255.0"_s;
    case FieldRepair::MinusOneToAckMinimum: return 324;
    default: return 0;
    }
}

TEST_F(ParameterRecordTest, EveryRepairFixesErasedFlashOnceAndMarksTheChange)
{
    clsParameter_1 record;
    // Counting the repaired fields makes the test fail if a repair is added to or dropped from the
    // table; the table has 17.
    int repairs = 0;
    for (const FieldDescriptor& field : clsParameter_1::Fields()) {
        if (field.repair == FieldRepair::NoRepair)
            continue;
        SCOPED_TRACE(field.name);
        ++repairs;
        EraseField(record, field);
        // Cleared after erasing, so only the read itself can raise the flag.
        blnParameterChanged = false;
        const QVariant expected = ExpectedRepair(field.repair);
        EXPECT_EQ(record.Property(QLatin1String(field.name)), expected);
        EXPECT_TRUE(blnParameterChanged);
        // Reads the stored bytes by address and type to show the repair was written, not only
        // returned.
        EXPECT_EQ(GetParameterValue(Which_Par1, record.AddressOf(field)->page, record.AddressOf(field)->byte, field.type), expected)
            << "the repair is stored";

        // The second read finds no erased value, so it must neither repair again nor change any
        // image byte.
        blnParameterChanged = false;
        const auto before = Images();
        EXPECT_EQ(record.Property(QLatin1String(field.name)), expected);
        EXPECT_FALSE(blnParameterChanged) << "a second read writes nothing";
        EXPECT_TRUE(Images() == before);
    }
    EXPECT_EQ(repairs, 17);
}

TEST_F(ParameterRecordTest, RepairsFireOnlyOnTheirErasedValue)
{
    clsParameter_1 record;
    // -2 is stored in the serial MTU at page 2 byte 0 and the connection speed at page 2 byte 12.
    // The MTU keeps -2, while the speed repairs any negative value, which is shown by the stored
    // 0.
    SetParameterValue(Which_Par1, 2, 12, -2, Field_Long);
    SetParameterValue(Which_Par1, 2, 0, -2, Field_Long);
    blnParameterChanged = false;
    EXPECT_EQ(record.lngSerial_MTU_Size_1(), -2);
    EXPECT_FALSE(blnParameterChanged);
    EXPECT_EQ(record.lngPC_Card_Connection_Speed(), 0) << "any negative speed is repaired";
    EXPECT_TRUE(blnParameterChanged);
    EXPECT_EQ(GetParameterValue(Which_Par1, 2, 12, Field_Long), 0);
}

// 255.255.255.255 is also the destination a broadcast serial port sends to: with the transport
// type broadcast it is read as it is, and only then; the other serial addresses keep their repair.
TEST_F(ParameterRecordTest, TheSerialDestinationOfABroadcastPortIsNoErasedFlash)
{
    // Each row gives a transport type for serial port 1 and the destination a read must return and
    // leave stored after the port's three addresses are erased.
    const struct {
        const char* name;
        qint32 storedType;
        QString destination;  // what reading strSerial_IP_1 gives and leaves stored
    } rows[] = {
        {"broadcast keeps its address", 2, u"255.255.255.255"_s},
        {"TCP is repaired", 0, u"0.0.0.0"_s},
        {"UDP is repaired", 1, u"0.0.0.0"_s},
        {"an erased type is repaired, the type itself is not", -1, u"0.0.0.0"_s},
        {"a type beyond broadcast is repaired", 3, u"0.0.0.0"_s},
    };
    clsParameter_1 record;
    const FieldAddress destination = *record.AddressOf(Field(record, "strSerial_IP_1"));
    const FieldAddress type = *record.AddressOf(Field(record, "lngSerial_Transport_Type_1"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        for (const char* name : {"strSerial_IP_1", "strSerial_Mask_1", "strSerial_Gateway_1"})
            EraseField(record, Field(record, name));
        // The type is written straight into the image, past the record's setter, so it holds
        // exactly the stored value, including -1.
        SetParameterValue(Which_Par1, type.page, type.byte, row.storedType, Field_Long);
        blnParameterChanged = false;

        EXPECT_EQ(record.strSerial_IP_1(), row.destination);
        EXPECT_EQ(GetParameterValue(Which_Par1, destination.page, destination.byte, Field_IPAddress), row.destination);
        // Only a repair raises the flag; in the broadcast row the stored bytes are returned
        // unchanged.
        EXPECT_EQ(blnParameterChanged, row.destination != u"255.255.255.255"_s);
        EXPECT_EQ(GetParameterValue(Which_Par1, type.page, type.byte, Field_Long), row.storedType);
        EXPECT_EQ(record.strSerial_IP_1(), row.destination) << "a second read gives the same";

        // Mask and gateway are repaired whatever the transport type.
        EXPECT_EQ(record.strSerial_Mask_1(), u"255.255.255.0"_s);
        EXPECT_EQ(record.strSerial_Gateway_1(), u"0.0.0.0"_s);
    }
}

TEST_F(ParameterRecordTest, UnrepairedErasedFieldsReadByTheirType)
{
    EraseAll();
    clsParameter_1 record;
    EXPECT_EQ(record.lngBaud_Rate_1(), -1);
    EXPECT_EQ(record.lngPassword_Status(), -1);
    EXPECT_EQ(record.strIP_Address(), u"255.255.255.255"_s);
    // The password reads empty, while the WEP key reads 31 characters of 0xFF, because the key is
    // read at its full fixed length.
    EXPECT_EQ(record.strPassword(), QString());
    EXPECT_EQ(record.strPartner_Mac_Address(), u"FF:FF:FF:FF:FF:FF"_s);
    EXPECT_EQ(record.strWEP_Key(0), QString(31, QChar(255)));
    EXPECT_FALSE(blnParameterChanged);
}

TEST_F(ParameterRecordTest, ClearedImagesReadZeroAndNoReadWrites)
{
    for (ImageRecord* record : std::initializer_list<ImageRecord*>{new clsParameter_1, new clsDefaults}) {
        for (const FieldDescriptor& field : record->Descriptors()) {
            // Each descriptor is read through the name-based lookup with entry index 0.
            const QVariant value = record->Property(QLatin1String(field.name), 0);
            switch (field.type) {
            case Field_Long: EXPECT_EQ(value, 0) << field.name; break;
            case Field_IPAddress: EXPECT_EQ(value, u"0.0.0.0"_s) << field.name; break;
            case Field_MACAddress: EXPECT_EQ(value, u"00:00:00:00:00:00"_s) << field.name; break;
            default:
                // On a zeroed image, the current record's WEP key still reads as 31 NUL
                // characters. The defaults key and every other text field read empty.
                EXPECT_EQ(value.toString(), field.rule == FieldRule::WepKey && dynamic_cast<clsParameter_1*>(record)
                                                ? QString(31, QChar(0))
                                                : QString())
                    << field.name;
            }
        }
        delete record;
    }
    // Zero bytes are not the erased pattern, so no repair fires and the Par1 image stays all zero.
    EXPECT_FALSE(blnParameterChanged);
    for (const ImagePage& page : bytPar1Image)
        EXPECT_EQ(page, ImagePage{});
}

TEST_F(ParameterRecordTest, AckTimerRangeOnWriting)
{
    struct Case {
        qint32 written, currentStores, defaultsStores;
    };
    // Each row gives the written value and what each record then stores. The current record keeps
    // 324 to 5000 and stores 324 for anything else, while the defaults record keeps only 324 to
    // 2000. For example, 2001 is kept by the current record but becomes 324 in the defaults
    // record.
    const Case cases[] = {{323, 324, 324}, {324, 324, 324},   {100, 324, 324},  {-7, 324, 324},
                          {2000, 2000, 2000}, {2001, 2001, 324}, {5000, 5000, 324}, {5001, 324, 324}};
    // Needed for the defaults record's writes; the current record writes without it.
    blnUnlocked = true;
    clsParameter_1 current;
    clsDefaults defaults;
    for (const Case& c : cases) {
        current.set_lngACKTimer(c.written);
        defaults.set_lngACKTimer(c.written);
        // The current ACK timer sits at Par1 page 2 byte 16, the defaults one at boot page 18 byte
        // 16.
        EXPECT_EQ(GetParameterValue(Which_Par1, 2, 16, Field_Long), c.currentStores) << c.written;
        EXPECT_EQ(GetParameterValue(Which_Boot, 18, 16, Field_Long), c.defaultsStores) << c.written;
    }
}

TEST_F(ParameterRecordTest, WepTableIndexOutsideZeroToThreeSelectsNothing)
{
    blnUnlocked = true;
    EraseAll();
    clsParameter_1 current;
    clsDefaults defaults;
    const auto before = Images();
    // Covers indexes just outside 0 to 3, far outside, and the most negative qint32. On either
    // record, getters must return 0 or empty and setters must write nothing.
    for (qint32 index : {4, -1, 40, std::numeric_limits<qint32>::min()}) {
        for (ParameterRecord* record : {static_cast<ParameterRecord*>(&current), static_cast<ParameterRecord*>(&defaults)}) {
            EXPECT_EQ(record->lngWEP_Length(index), 0);
            EXPECT_EQ(record->lngWEP_Encryption_Type(index), 0);
            EXPECT_EQ(record->strWEP_Key(index), QString());
            record->set_lngWEP_Length(index, 13);
            record->set_lngWEP_Encryption_Type(index, 1);
            record->set_strWEP_Key(index, u"key"_s);
            record->set_strWEP_Key(index, QString());
        }
    }
    EXPECT_TRUE(Images() == before);
    EXPECT_FALSE(blnParameterChanged);
}

TEST_F(ParameterRecordTest, CurrentWepKeyIsKeptAsExactly31Characters)
{
    clsParameter_1 record;
    // Filling key 2's 32 bytes with 0x77 makes any byte the setter skips show up.
    Fill(Which_Par1, 1, 16, 32, 0x77);
    record.set_strWEP_Key(2, u"abc"_s);
    // A three-character key is stored as abc, then 28 NULs to reach 31 characters, then a
    // terminator: 32 bytes at page 1 bytes 16 to 47.
    std::vector<int> stored{'a', 'b', 'c'};
    stored.resize(31, 0);
    stored.push_back(0);
    EXPECT_EQ(Bytes(Which_Par1, 1, 16, 32), stored) << "record offsets 272 to 303";
    const QString padded = u"abc"_s + QString(28, QChar(0));
    // The getter returns all 31 characters, padding included, rather than stopping at the first
    // NUL.
    EXPECT_EQ(record.strWEP_Key(2), padded);

    // The short key and its padded form store the same bytes, so writing either again raises no
    // change.
    blnParameterChanged = false;
    record.set_strWEP_Key(2, u"abc"_s);
    record.set_strWEP_Key(2, padded);
    EXPECT_FALSE(blnParameterChanged);

    record.set_strWEP_Key(2, QString());
    EXPECT_EQ(Bytes(Which_Par1, 1, 16, 32), Repeat(0, 32));

    record.set_strWEP_Key(2, Chars(40));
    // 40 characters are cut to 31. Byte 47 keeps the terminator and byte 48, outside the field,
    // stays 0.
    EXPECT_EQ(record.strWEP_Key(2), Chars(31));
    EXPECT_EQ(Bytes(Which_Par1, 1, 47, 2), (std::vector<int>{0, 0})) << "nothing past the field";
}

TEST_F(ParameterRecordTest, CurrentWepKeyOneCrossesThePage)
{
    clsParameter_1 record;
    // Key 1 starts at page 0 byte 232, so its first 24 characters fill that page. The other 7 and
    // the terminator continue at page 1 bytes 0 to 7.
    record.set_strWEP_Key(1, Chars(31));
    EXPECT_EQ(Bytes(Which_Par1, 0, 232, 24), [] {
        std::vector<int> v;
        for (int k = 0; k < 24; ++k)
            v.push_back('a' + k);
        return v;
    }());
    EXPECT_EQ(Bytes(Which_Par1, 1, 0, 9), (std::vector<int>{'y', 'z', 'a', 'b', 'c', 'd', 'e', 0, 0}));
    EXPECT_EQ(record.strWEP_Key(1), Chars(31));
    EXPECT_EQ(record.lngWEP_Encryption_Type(1), 0) << "page 1 byte 8 untouched";
}

TEST_F(ParameterRecordTest, DefaultsWepKeyIsPlainText)
{
    blnUnlocked = true;
    clsDefaults record;
    // The defaults key is plain zero-terminated text. Writing abc over the 20-character key "A" to
    // "T" leaves the old characters after the terminator in place.
    record.set_strWEP_Key(0, Chars(20, 'A'));
    record.set_strWEP_Key(0, u"abc"_s);
    EXPECT_EQ(Bytes(Which_Boot, 16, 192, 5), (std::vector<int>{'a', 'b', 'c', 0, 'E'}));
    EXPECT_EQ(Bytes(Which_Boot, 16, 211, 2), (std::vector<int>{'T', 0}));
    EXPECT_EQ(record.strWEP_Key(0), u"abc"_s);

    // Encryption types are stored low byte first, with entries 40 bytes apart: entry 1 at page 17
    // byte 8 and entry 3 at byte 88.
    record.set_lngWEP_Encryption_Type(1, 0x0A0B0C0D);
    record.set_lngWEP_Encryption_Type(3, 1);
    EXPECT_EQ(Bytes(Which_Boot, 17, 8, 4), (std::vector<int>{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(Bytes(Which_Boot, 17, 88, 4), (std::vector<int>{1, 0, 0, 0}));
}

TEST_F(ParameterRecordTest, NetworkNameMarkerFollowsTheBridgeType)
{
    blnUnlocked = true;
    clsParameter_1 current;
    clsDefaults defaults;
    for (ParameterRecord* record : {static_cast<ParameterRecord*>(&current), static_cast<ParameterRecord*>(&defaults)}) {
        const FieldAddress at = *record->AddressOf(*record->FindField(u"strNetwork_Name"));
        // Reads the stored bytes directly so the marker can be seen; the getter returns the name
        // without it.
        const auto storedName = [&] { return GetParameterValue(at.which, at.page, at.byte, Field_Text32).toString(); };

        record->set_lngNetwork_Type(4);
        record->set_strNetwork_Name(u"net"_s);
        EXPECT_EQ(storedName(), u"net"_s);
        // Setting type 6 prefixes the stored name with U+00DC, which the getter hides.
        record->set_lngNetwork_Type(6);
        EXPECT_EQ(storedName(), u"\u00dcnet"_s);
        EXPECT_EQ(record->lngNetwork_Type(), 6);
        EXPECT_EQ(record->strNetwork_Name(), u"net"_s);

        record->set_strNetwork_Name(u"bridge"_s);
        EXPECT_EQ(storedName(), u"\u00dcbridge"_s) << "type already 6 adds the marker at once";
        record->set_strNetwork_Name(u"\u00dcown"_s);
        EXPECT_EQ(storedName(), u"\u00dcown"_s) << "no second marker";

        // The marker takes one of the 31 characters, so a 31-character name loses its last
        // character.
        record->set_strNetwork_Name(Chars(31));
        EXPECT_EQ(storedName(), u"\u00dc"_s + Chars(30)) << "the marker counts against 31 characters";

        record->set_lngNetwork_Type(3);
        EXPECT_EQ(storedName(), u"\u00dc"_s + Chars(30)) << "leaving type 6 keeps the marker";
        // A name written after leaving type 6 is stored without the marker.
        record->set_strNetwork_Name(u"plain"_s);
        EXPECT_EQ(storedName(), u"plain"_s);
    }
}

TEST_F(ParameterRecordTest, LockedDefaultsWriteNothingAndRepairNothing)
{
    clsDefaults record;
    // While the defaults are locked, the erased field reads -1 and no repair is stored. Every
    // name-based setter, here with entry index 1, is dropped.
    EraseField(record, Field(record, "lngUse_Default_Route_MAC"));
    const auto before = Images();
    for (const FieldDescriptor& field : clsDefaults::Fields())
        record.SetProperty(QLatin1String(field.name), field.type == Field_Long ? QVariant(6) : QVariant(u"1.2.3.4"_s), 1);
    EXPECT_EQ(record.lngUse_Default_Route_MAC(), -1);
    EXPECT_EQ(record.lngUse_Default_Route_MAC(), -1);
    EXPECT_TRUE(Images() == before);
    EXPECT_FALSE(blnParameterChanged);

    blnUnlocked = true;
    // Once unlocked, the same read repairs to 0, stores it at boot page 18 byte 84, and raises the
    // flag.
    EXPECT_EQ(record.lngUse_Default_Route_MAC(), 0);
    EXPECT_EQ(GetParameterValue(Which_Boot, 18, 84, Field_Long), 0);
    EXPECT_TRUE(blnParameterChanged);
}

TEST_F(ParameterRecordTest, DefaultsRepairNothingElse)
{
    blnUnlocked = true;
    EraseAll();
    clsDefaults record;
    // The repairs the current record makes to the ACK timer, serial addresses, DHCP and connection
    // speed do not happen here, even unlocked; those fields keep their erased values.
    EXPECT_EQ(record.lngACKTimer(), -1);
    EXPECT_EQ(record.strSerial_IP_1(), u"255.255.255.255"_s);
    EXPECT_EQ(record.strSerial_Mask_1(), u"255.255.255.255"_s);
    EXPECT_EQ(record.lngDHCP_Enabled(), -1);
    EXPECT_EQ(record.lngPC_Card_Connection_Speed(), -1);
    EXPECT_FALSE(blnParameterChanged);
}

TEST_F(ParameterRecordTest, CurrentParametersWriteOnlyThePar1Image)
{
    clsParameter_1 record;
    // The current record writes without an unlock, and only Par1 bytes change.
    record.set_strVL_Name(u"unit"_s);
    record.set_strIP_Address(u"10.77.0.11"_s);
    EXPECT_EQ(Bytes(Which_Par1, 0, 0, 5), (std::vector<int>{'u', 'n', 'i', 't', 0}));
    EXPECT_EQ(Bytes(Which_Par1, 0, 120, 4), (std::vector<int>{11, 0, 77, 10}));
    for (const ImagePage& page : bytPar2Image)
        EXPECT_EQ(page, ImagePage{});
    EXPECT_TRUE(blnParameterChanged);
}

}  // namespace
