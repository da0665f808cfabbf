/*
 * Tests the field-level read and write functions over the boot image and the two parameter images,
 * using fixture helpers (Fill, Put, Bytes, Images) to set and inspect raw bytes. Each test writes
 * with SetParameterValue, then checks the stored bytes, the GetParameterValue result and the
 * blnParameterChanged and blnUnlocked globals. The tests cover how longs, IP and MAC addresses and
 * Latin-1 text are encoded, when a write counts as a change, boot image locking, out-of-range
 * addresses, whole-page copies and clearing the images. Loops that reuse one location refill or
 * reset it first, so one case cannot leak into the next.
 */
#include "RecordsFixture.h"

#include <vl_link/ParameterValue.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <limits>

using namespace vl;
using namespace Qt::StringLiterals;

namespace {

using FieldAccessTest = RecordsTest;

TEST_F(FieldAccessTest, LongIsStoredLeastSignificantByteFirst)
{
    // Each case pairs a value with its four stored bytes. 258 is 0x0102, so it stores 2, 1, 0, 0.
    // 2003 is 7*256+211, so it stores 211, 7. The qint32 minimum has only the top bit set, so only
    // the last byte is 128.
    const std::pair<qint32, std::vector<int>> cases[] = {
        {-1, {255, 255, 255, 255}},
        {258, {2, 1, 0, 0}},
        {2003, {211, 7, 0, 0}},
        {std::numeric_limits<qint32>::min(), {0, 0, 0, 128}},
        {0, {0, 0, 0, 0}},
    };
    // Pre-filling with 0x55 exposes any byte the write skips, and it makes the final zero case
    // overwrite a non-zero field.
    Fill(Which_Par1, 0, 96, 4, 0x55);
    for (const auto& [value, bytes] : cases) {
        SetParameterValue(Which_Par1, 0, 96, value, Field_Long);
        EXPECT_EQ(Bytes(Which_Par1, 0, 96, 4), bytes) << value;
        // Reading back the same offset checks that decoding reverses encoding, with the sign kept
        // for -1 and the minimum.
        EXPECT_EQ(GetParameterValue(Which_Par1, 0, 96, Field_Long, 0), value);
    }
}

TEST_F(FieldAccessTest, AddressIsStoredFourthOctetFirst)
{
    // The dotted text is stored in reverse: the fourth octet, 3, goes first and the first octet,
    // 10, goes last.
    SetParameterValue(Which_Par1, 0, 120, u"10.1.2.3"_s, Field_IPAddress);
    EXPECT_EQ(Bytes(Which_Par1, 0, 120, 4), (std::vector<int>{3, 2, 1, 10}));

    // Bytes put in directly are decoded with the same reversal, so 10, 1, 168, 192 reads as
    // 192.168.1.10.
    Put(Which_Par1, 0, 124, {10, 1, 168, 192});
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 124, Field_IPAddress), u"192.168.1.10"_s);

    // An all-zero address still writes four zero bytes over the address stored before it.
    SetParameterValue(Which_Par1, 0, 124, u"0.0.0.0"_s, Field_IPAddress);
    EXPECT_EQ(Bytes(Which_Par1, 0, 124, 4), Repeat(0, 4));
}

TEST_F(FieldAccessTest, TextIsCutToItsFieldAndEndsWithAZeroByte)
{
    // The 0x77 fill shows where the write stops. A 31-character text fills bytes 0 to 30, its zero
    // lands on byte 31, and byte 32 keeps 0x77.
    Fill(Which_Par1, 0, 0, 64, 0x77);
    SetParameterValue(Which_Par1, 0, 0, Chars(31), Field_Text32);
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 0, Field_Text32), Chars(31));
    EXPECT_EQ(Bytes(Which_Par1, 0, 31, 2), (std::vector<int>{0, 0x77}));

    // A 40-character text is cut to 31 characters, so the zero still fits in the 32-byte field.
    SetParameterValue(Which_Par1, 0, 0, Chars(40, 'A'), Field_Text32);
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 0, Field_Text32), Chars(31, 'A'));
    EXPECT_EQ(Bytes(Which_Par1, 0, 31, 1), (std::vector<int>{0}));

    // A Text64 field keeps 63 characters plus the zero, here on page 1.
    SetParameterValue(Which_Par1, 1, 0, Chars(70), Field_Text64);
    EXPECT_EQ(GetParameterValue(Which_Par1, 1, 0, Field_Text64), Chars(63));
    EXPECT_EQ(Bytes(Which_Par1, 1, 63, 1), (std::vector<int>{0}));
}

TEST_F(FieldAccessTest, LongerTextAlwaysCountsAsAChange)
{
    SetParameterValue(Which_Par1, 0, 0, Chars(31), Field_Text32);
    blnParameterChanged = false;
    const auto before = Images();
    SetParameterValue(Which_Par1, 0, 0, Chars(40), Field_Text32);
    EXPECT_TRUE(blnParameterChanged);
    // The images stay identical while the flag is raised. A too-long text counts as a change even
    // when truncation leaves the stored bytes as they were.
    EXPECT_TRUE(Images() == before);
}

TEST_F(FieldAccessTest, TextRunsOnIntoTheNextPage)
{
    // Filling the end of page 0 and the start of page 1 with 0x77 makes any spill across the page
    // boundary visible.
    Fill(Which_Par1, 0, 236, 20, 0x77);
    Fill(Which_Par1, 1, 0, 8, 0x77);

    // 19 characters at byte 236 end on byte 254 and put the zero on byte 255, so page 1 is not
    // touched.
    SetParameterValue(Which_Par1, 0, 236, Chars(19), Field_Text64);
    EXPECT_EQ(Bytes(Which_Par1, 0, 255, 1), (std::vector<int>{0}));
    EXPECT_EQ(Bytes(Which_Par1, 1, 0, 1), (std::vector<int>{0x77}));

    // 25 characters cross the page: 20 fill bytes 236 to 255, the other 5 and the zero land on
    // page 1 bytes 0 to 5, and byte 6 keeps 0x77.
    SetParameterValue(Which_Par1, 0, 236, Chars(25, 'A'), Field_Text64);
    EXPECT_EQ(Bytes(Which_Par1, 0, 255, 1), (std::vector<int>{'T'}));
    EXPECT_EQ(Bytes(Which_Par1, 1, 0, 7), (std::vector<int>{'U', 'V', 'W', 'X', 'Y', 0, 0x77}));
    // Reading follows the same page crossing and returns the whole text.
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 236, Field_Text64), Chars(25, 'A'));
}

TEST_F(FieldAccessTest, EmptyTextChangesOnlyAFieldThatHoldsText)
{
    // An empty text is not written when the field's first byte is 0 or 255, because the field
    // already reads as empty. The flag stays clear and no byte moves.
    for (int first : {0, 255}) {
        Reset();
        Put(Which_Par1, 0, 0, {first, 'x'});
        SetParameterValue(Which_Par1, 0, 0, QString(), Field_Text32);
        EXPECT_FALSE(blnParameterChanged) << first;
        EXPECT_EQ(Bytes(Which_Par1, 0, 0, 2), (std::vector<int>{first, 'x'}));
    }
    // When the field holds text, an empty write stores a single zero at its start and leaves the
    // next byte, 'b', in place.
    Put(Which_Par1, 0, 0, {'a', 'b'});
    SetParameterValue(Which_Par1, 0, 0, QString(), Field_Text32);
    EXPECT_TRUE(blnParameterChanged);
    EXPECT_EQ(Bytes(Which_Par1, 0, 0, 2), (std::vector<int>{0, 'b'}));
}

TEST_F(FieldAccessTest, WritingTheStoredValueStoresNothingAndKeepsTheFlag)
{
    SetParameterValue(Which_Par1, 0, 96, 1234, Field_Long);
    SetParameterValue(Which_Par1, 0, 0, u"name"_s, Field_Text32);
    SetParameterValue(Which_Par1, 1, 0, u"long name"_s, Field_Text64);
    SetParameterValue(Which_Par1, 0, 120, u"10.1.2.3"_s, Field_IPAddress);
    // Clearing the flag after the first round lets the second, identical round show that rewriting
    // stored values raises nothing.
    blnParameterChanged = false;

    SetParameterValue(Which_Par1, 0, 96, 1234, Field_Long);
    SetParameterValue(Which_Par1, 0, 0, u"name"_s, Field_Text32);
    SetParameterValue(Which_Par1, 1, 0, u"long name"_s, Field_Text64);
    SetParameterValue(Which_Par1, 0, 120, u"10.1.2.3"_s, Field_IPAddress);
    EXPECT_FALSE(blnParameterChanged);

    // A change flag that is already set survives an unchanged write.
    blnParameterChanged = true;
    SetParameterValue(Which_Par1, 0, 96, 1234, Field_Long);
    EXPECT_TRUE(blnParameterChanged) << "an unchanged write does not clear the flag";

    // A text that differs only in letter case counts as different and is stored.
    SetParameterValue(Which_Par1, 0, 0, u"Name"_s, Field_Text32);
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 0, Field_Text32), u"Name"_s) << "the compare is case-sensitive";
}

TEST_F(FieldAccessTest, MacAddressFollowsThePairRule)
{
    // ':' and '-' separators and either letter case give the same six bytes. Here 'zz' reads as 0,
    // '1G' as 1 and missing pairs as 0. Each write stores six bytes plus one zero, so the eighth
    // byte keeps 0x77.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"00:40:9d:2a:1b:0c", {0, 64, 157, 42, 27, 12, 0, 0x77}},
        {"00-40-9D-2A-1B-0C", {0, 64, 157, 42, 27, 12, 0, 0x77}},
        {"zz:1G:5", {0, 1, 5, 0, 0, 0, 0, 0x77}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0x77}},
    };
    for (const auto& [text, bytes] : cases) {
        Fill(Which_Par1, 1, 124, 8, 0x77);
        blnParameterChanged = false;
        SetParameterValue(Which_Par1, 1, 124, QString::fromLatin1(text), Field_MACAddress);
        // Every MAC write raises the flag, including an empty one.
        EXPECT_TRUE(blnParameterChanged) << text;
        EXPECT_EQ(Bytes(Which_Par1, 1, 124, 8), bytes) << text;
    }
}

TEST_F(FieldAccessTest, RewritingAMacAddressAlwaysCountsAsAChange)
{
    SetParameterValue(Which_Par1, 1, 124, u"02:40:9D:2A:1B:0C"_s, Field_MACAddress);
    blnParameterChanged = false;
    SetParameterValue(Which_Par1, 1, 124, u"02:40:9D:2A:1B:0C"_s, Field_MACAddress);
    // Unlike the other types, writing the same MAC address again still raises the flag.
    EXPECT_TRUE(blnParameterChanged);
}

TEST_F(FieldAccessTest, ErasedFlashReadsByTheTypeRule)
{
    EraseAll();
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 0, Field_Text32), QString());
    EXPECT_EQ(GetParameterValue(Which_Par1, 1, 0, Field_Text64), QString());
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 96, Field_Long), -1);
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 120, Field_IPAddress), u"255.255.255.255"_s);
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 0, Field_MACAddress), QString());

    // A raw read returns one character per byte, including 0 and 255, and does not stop at a zero.
    Put(Which_Par1, 1, 124, {0, 255, 7, 0, 255, 9});
    const QString raw = GetParameterValue(Which_Par1, 1, 124, Field_RawBytes, 6).toString();
    const QChar codes[] = {QChar(0), QChar(255), QChar(7), QChar(0), QChar(255), QChar(9)};
    EXPECT_EQ(raw, QString(codes, 6));
}

TEST_F(FieldAccessTest, TextIsLatin1OneBytePerCharacter)
{
    // Text is stored as Latin-1 with one byte per character. 'é' fits as 0xE9, the euro sign
    // cannot and becomes '?', and the zero follows.
    SetParameterValue(Which_Par1, 0, 0, u"caf\u00e9 \u20ac"_s, Field_Text32);
    EXPECT_EQ(Bytes(Which_Par1, 0, 0, 7), (std::vector<int>{'c', 'a', 'f', 0xE9, ' ', '?', 0}));
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 0, Field_Text32), u"caf\u00e9 ?"_s);
}

TEST_F(FieldAccessTest, BootImageIsWrittenOnlyOnceUnlocked)
{
    const auto before = Images();
    // While blnUnlocked is false, writes to the boot image change no byte and do not raise the
    // flag.
    SetParameterValue(Which_Boot, 1, 200, 2003, Field_Long);
    SetParameterValue(Which_Boot, 1, 8, u"serial"_s, Field_Text64);
    EXPECT_TRUE(Images() == before);
    EXPECT_FALSE(blnParameterChanged);

    blnUnlocked = true;
    // After unlocking, the same write lands and counts as a change.
    SetParameterValue(Which_Boot, 1, 200, 2003, Field_Long);
    EXPECT_EQ(GetParameterValue(Which_Boot, 1, 200, Field_Long), 2003);
    EXPECT_TRUE(blnParameterChanged);
}

TEST_F(FieldAccessTest, ParameterImagesNeedNoUnlock)
{
    // Page 31, the last page of Par2, is writable without unlocking.
    SetParameterValue(Which_Par2, 31, 0, 7, Field_Long);
    EXPECT_EQ(GetParameterValue(Which_Par2, 31, 0, Field_Long), 7);
    EXPECT_TRUE(blnParameterChanged);
}

TEST_F(FieldAccessTest, NothingOutsideTheImagesIsWrittenOrFlagged)
{
    blnUnlocked = true;
    Fill(Which_Par1, 5, 0, 8, 0x11);
    const auto before = Images();
    struct Place {
        qint32 which, page, byte;
    };
    // Each place breaks one bound: which is 0, 4 or -1, the boot page is 64, a parameter page is
    // 32 or -1, or the byte is 256 or -1.
    const Place outside[] = {{0, 0, 0}, {4, 0, 0}, {-1, 0, 0}, {Which_Boot, 64, 0}, {Which_Par1, 32, 0},
                             {Which_Par2, -1, 0}, {Which_Par1, 0, 256}, {Which_Par1, 0, -1}};
    for (const Place& p : outside) {
        // Every field type is tried with both a number and a text at each place.
        for (FieldType type : {Field_Long, Field_Text32, Field_Text64, Field_IPAddress, Field_MACAddress, Field_RawBytes}) {
            SetParameterValue(p.which, p.page, p.byte, 5, type);
            SetParameterValue(p.which, p.page, p.byte, u"10.1.2.3"_s, type);
        }
        EXPECT_EQ(GetParameterValue(p.which, p.page, p.byte, Field_Long), 0);
        EXPECT_EQ(GetParameterValue(p.which, p.page, p.byte, Field_IPAddress), u"0.0.0.0"_s);
        EXPECT_EQ(GetParameterValue(p.which, p.page, p.byte, Field_Text64), QString());
    }
    // Type codes outside the known set are ignored for writes, and reads with them return an empty
    // string.
    for (qint32 type : {0, 7, -3}) {
        SetParameterValue(Which_Par1, 0, 0, u"x"_s, static_cast<FieldType>(type));
        SetParameterValue(Which_Par1, 0, 0, 1, static_cast<FieldType>(type));
        EXPECT_EQ(GetParameterValue(Which_Par1, 0, 0, static_cast<FieldType>(type), 4), QString());
    }
    // A number is for Field_Long only, text for the other types.
    SetParameterValue(Which_Par1, 0, 0, 5, Field_Text32);
    SetParameterValue(Which_Par1, 0, 0, u"5"_s, Field_Long);
    // None of the writes above changed an image or raised the flag.
    EXPECT_TRUE(Images() == before);
    EXPECT_FALSE(blnParameterChanged);
}

TEST_F(FieldAccessTest, FieldsAtTheImageEndStopAtTheEnd)
{
    // Only six bytes remain from byte 250 of Par1's last page, so six characters are stored with
    // no room for the zero, and the read returns those six.
    SetParameterValue(Which_Par1, 31, 250, Chars(20), Field_Text32);
    EXPECT_EQ(Bytes(Which_Par1, 31, 250, 6), (std::vector<int>{'a', 'b', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(GetParameterValue(Which_Par1, 31, 250, Field_Text32), Chars(6));

    // A long at byte 254 writes only the two bytes left on the page. Reading joins just those two,
    // so -1 comes back as 65535.
    SetParameterValue(Which_Par1, 30, 254, -1, Field_Long);
    EXPECT_EQ(Bytes(Which_Par1, 30, 254, 2), (std::vector<int>{255, 255}));
    EXPECT_EQ(Bytes(Which_Par1, 31, 0, 2), (std::vector<int>{0, 0})) << "four-byte fields never cross a page";
    EXPECT_EQ(GetParameterValue(Which_Par1, 30, 254, Field_Long), 65535);

    // A raw read is clamped to the image end, so at most 256 bytes come back from page 31 byte 0.
    // A negative count gives empty text.
    EXPECT_EQ(GetParameterValue(Which_Par1, 31, 0, Field_RawBytes, std::numeric_limits<qint32>::max()).toString().size(), 256);
    EXPECT_EQ(GetParameterValue(Which_Par1, 0, 0, Field_RawBytes, -5), QString());
}

TEST_F(FieldAccessTest, WholePagesAreCopiedInAndOutWithinBounds)
{
    // Filling the page with byte values 0 to 255 makes any shift or truncation in the copy
    // visible.
    ImagePage page{};
    for (int k = 0; k < kImagePageSize; ++k)
        page[static_cast<std::size_t>(k)] = static_cast<quint8>(k);
    // A whole-page write to boot page 63 succeeds and does not raise the change flag.
    EXPECT_TRUE(WriteImagePage(Which_Boot, 63, page));
    EXPECT_EQ(bytBootImage[63], page);
    EXPECT_FALSE(blnParameterChanged);

    ImagePage out{};
    EXPECT_TRUE(ReadImagePage(Which_Boot, 63, out));
    EXPECT_EQ(out, page);

    const auto before = Images();
    // Out-of-range pages or which values make both copies return false and leave the images
    // unchanged.
    EXPECT_FALSE(WriteImagePage(Which_Par1, 32, page));
    EXPECT_FALSE(WriteImagePage(0, 0, page));
    EXPECT_FALSE(ReadImagePage(Which_Par2, -1, out));
    EXPECT_TRUE(Images() == before);

    // The boot image has 64 pages, Par1 and Par2 have 32 each, and an unknown which gives an empty
    // span.
    EXPECT_EQ(ImageByWhich(Which_Boot).size(), 64u);
    EXPECT_EQ(ImageByWhich(Which_Par1).size(), 32u);
    EXPECT_EQ(ImageByWhich(Which_Par2).size(), 32u);
    EXPECT_TRUE(ImageByWhich(4).empty());
}

TEST_F(FieldAccessTest, ClearVLImagesZerosTheImagesAndReplacesGeneralInformation)
{
    EraseAll();
    // Holding the old shared_ptr keeps that object alive, so the test can show the clear leaves it
    // untouched.
    const std::shared_ptr<clsGeneralInformation> old = CurrentGeneralInformation();
    old->set_strFirmware_Version(u"2.14"_s);
    old->set_lngChannelList(8191);

    // Clearing zeros every page and installs a new general-information object in place of the old
    // one.
    ClearVLImages();

    for (qint32 which : {Which_Boot, Which_Par1, Which_Par2})
        for (const ImagePage& page : ImageByWhich(which))
            EXPECT_EQ(page, ImagePage{});
    const std::shared_ptr<clsGeneralInformation> fresh = CurrentGeneralInformation();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->strFirmware_Version(), QString());
    // The new object starts with lngChannelList at 2047, not the 8191 set on the old one.
    EXPECT_EQ(fresh->lngChannelList(), 2047);
    EXPECT_EQ(old->strFirmware_Version(), u"2.14"_s);
    EXPECT_EQ(old->lngChannelList(), 8191);
    EXPECT_EQ(CurrentGeneralInformation(), fresh);

    clsParameter_1 parameters;
    EXPECT_EQ(parameters.lngBaud_Rate_1(), 0);
    EXPECT_EQ(parameters.strVL_Name(), QString());
    EXPECT_EQ(parameters.strIP_Address(), u"0.0.0.0"_s);
    EXPECT_EQ(parameters.strPartner_Mac_Address(), u"00:00:00:00:00:00"_s);
}

}  // namespace
