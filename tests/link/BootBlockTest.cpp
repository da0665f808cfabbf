/*
 * Tests the boot block record over the image fixture. Reads work at any time, but the master
 * password reads empty, and every write is dropped, until blnUnlocked is set. The tests also fix
 * the field layout: the MAC is six raw bytes, text can run across a page boundary or be cut to its
 * slot, and the end tag is stored low byte first. The watermark is marked read-only.
 */
#include "RecordsFixture.h"

#include <vl_link/clsBoot_Block.h>

using namespace vl;
using namespace Qt::StringLiterals;

namespace {

using BootBlockTest = RecordsTest;

TEST_F(BootBlockTest, MasterPasswordReadsEmptyWhileLocked)
{
    // The password is stored as zero-terminated text. While locked, it reads empty both through
    // the getter and through the name-based Property lookup.
    Put(Which_Boot, 5, 220, {'s', 'e', 'c', 'r', 'e', 't', 0});
    clsBoot_Block boot;
    EXPECT_EQ(boot.strMaster_Password(), QString());
    EXPECT_EQ(boot.Property(u"strMaster_Password"), QString());

    blnUnlocked = true;
    EXPECT_EQ(boot.strMaster_Password(), u"secret"_s);
}

TEST_F(BootBlockTest, EveryWriteWaitsForTheUnlock)
{
    clsBoot_Block boot;
    const auto before = Images();
    // Writes every field through the name-based setter with a value fitting its type, then once
    // through a typed setter. While locked, none may change an image byte or raise
    // blnParameterChanged.
    for (const FieldDescriptor& field : clsBoot_Block::Fields())
        boot.SetProperty(QLatin1String(field.name), field.type == Field_Long ? QVariant(7) : QVariant(u"07:07:07:07:07:07"_s));
    boot.set_lngMan_Year(2003);
    EXPECT_TRUE(Images() == before);
    EXPECT_FALSE(blnParameterChanged);

    blnUnlocked = true;
    boot.set_lngMan_Year(2003);
    // 2003 is 0x07D3, so it is stored low byte first as 211, 7, 0, 0 at page 1 byte 200.
    EXPECT_EQ(Bytes(Which_Boot, 1, 200, 4), (std::vector<int>{211, 7, 0, 0}));
    EXPECT_TRUE(blnParameterChanged);
}

TEST_F(BootBlockTest, MacAddressReadsSixRawBytesAsHexPairs)
{
    clsBoot_Block boot;
    EXPECT_EQ(boot.strMac_Address(), u"00:00:00:00:00:00"_s);
    // The two trailing 0x77 bytes show that reading stops after six bytes.
    Put(Which_Boot, 1, 0, {0, 64, 157, 42, 27, 12, 0x77, 0x77});
    EXPECT_EQ(boot.strMac_Address(), u"00:40:9D:2A:1B:0C"_s);

    blnUnlocked = true;
    boot.set_strMac_Address(u"02:FF:00:01:10:ab"_s);
    // The write stores six bytes and zeroes the seventh, but leaves the eighth. Lower-case hex is
    // accepted and reads back upper case.
    EXPECT_EQ(Bytes(Which_Boot, 1, 0, 8), (std::vector<int>{2, 255, 0, 1, 16, 171, 0, 0x77}));
    EXPECT_EQ(boot.strMac_Address(), u"02:FF:00:01:10:AB"_s);
}

TEST_F(BootBlockTest, PartNumberRunsIntoTheNextPage)
{
    blnUnlocked = true;
    clsBoot_Block boot;
    // The field starts at page 4 byte 236: character 19 lands on byte 255, and the rest continue
    // on page 5 up to byte 19, with the terminator at byte 20.
    boot.set_strPart_Number_PCB(Chars(40));
    EXPECT_EQ(Bytes(Which_Boot, 4, 255, 1), (std::vector<int>{'t'}));
    EXPECT_EQ(Bytes(Which_Boot, 5, 19, 2), (std::vector<int>{'n', 0}));
    EXPECT_EQ(boot.strPart_Number_PCB(), Chars(40));

    boot.set_strPart_Number_PCB(Chars(19, 'A'));
    // A 19-character name puts its terminator on the last byte of page 4.
    EXPECT_EQ(Bytes(Which_Boot, 4, 255, 1), (std::vector<int>{0}));
    EXPECT_EQ(boot.strPart_Number_PCB(), Chars(19, 'A'));
}

TEST_F(BootBlockTest, LongTextIsCutToTheSlot)
{
    blnUnlocked = true;
    clsBoot_Block boot;
    Put(Which_Boot, 4, 92, {0x77});
    // 70 characters are cut to 63 plus a terminator that ends at page 4 byte 91. The 0x77 guard at
    // byte 92 shows nothing is written past the slot.
    boot.set_strCustomer_Name(Chars(70));
    EXPECT_EQ(boot.strCustomer_Name(), Chars(63));
    EXPECT_EQ(Bytes(Which_Boot, 4, 91, 2), (std::vector<int>{0, 0x77})) << "slot ends at page 4 byte 91";
}

TEST_F(BootBlockTest, EndOfRecordTagIsTheLastFourBytes)
{
    blnUnlocked = true;
    clsBoot_Block boot;
    // The tag is stored low byte first in page 6 bytes 28 to 31, and the byte after stays 0.
    boot.set_lngEnd_Of_Record_Tag(0x01020304);
    EXPECT_EQ(Bytes(Which_Boot, 6, 28, 5), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST_F(BootBlockTest, WatermarkIsReadOnly)
{
    Put(Which_Boot, 3, 152, {'V', 'X', 0});
    clsBoot_Block boot;
    EXPECT_EQ(boot.strWatermark(), u"VX"_s);
    // Read-only is a property of the field's descriptor, looked up by name.
    const auto* field = boot.FindField(u"strWatermark");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->shape, PropertyShape::ReadOnly);
}

}  // namespace
