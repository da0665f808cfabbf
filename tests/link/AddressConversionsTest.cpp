/*
 * Table tests for the address helpers. Dotted IPv4 text converts to a signed 32-bit value with the
 * first octet in the low byte, and back again. Hex text converts to dotted form and raw bytes to a
 * MAC string. Also covered are two-character hex padding, splitting or joining a value and four
 * bytes, and reading one hex digit pair. Each table fixes how malformed, empty and out-of-range
 * input is handled, so the expected values define behaviour beyond ordinary input.
 */
#include <vl_link/AddressConversions.h>

#include <gtest/gtest.h>

#include <QString>

using namespace vl;

namespace {

// One row: a label for failure messages, the input text, and the expected signed result.
struct IpCase {
    const char* name;
    const char* text;
    qint32 value;
};

TEST(AddressConversions, IPStringToLongPutsFirstOctetLowAndClamps)
{
    const IpCase cases[] = {
        {"ordinary", "10.1.2.3", 50462986},
        {"private", "192.168.1.10", 167880896},
        {"wraps to signed", "1.2.3.200", -939326975},
        {"all ones", "255.255.255.255", -1},
        {"octet above 255 clamps", "300.1.1.1", 16843263},
        {"same as 255.1.1.1", "255.1.1.1", 16843263},
        {"negative octet clamps to 0", "-5.1.1.1", 16843008},
        {"leading blanks skipped", " 10. 1. 2. 3", 50462986},
        {"reading stops at a non-digit", "10x.1y.2.3z", 50462986},
        {"no digits", "a.b.c.d", 0},
        {"empty", "", 0},
        {"missing dots leave later octets 0", "10.1", 266},
        {"a fourth dot ends the last octet", "1.2.3.4.5", 67305985},
        {"huge octet saturates", "99999999999999999999.0.0.0", 255},
    };
    for (const IpCase& c : cases)
        EXPECT_EQ(IPStringToLong(QString::fromLatin1(c.text)), c.value) << c.name;
}

TEST(AddressConversions, LongToIPStringIsTheInverseAndTreatsOutOfRangeAsZero)
{
    EXPECT_EQ(LongToIPString(-1), "255.255.255.255");
    EXPECT_EQ(LongToIPString(0), "0.0.0.0");
    EXPECT_EQ(LongToIPString(50462986), "10.1.2.3");
    EXPECT_EQ(LongToIPString(-939326975), "1.2.3.200");
    // 4294967295 still has all 32 bits set and reads as all ones. 4294967296 and -4294967297 fall
    // outside the 32-bit range and read as 0.0.0.0.
    EXPECT_EQ(LongToIPString(4294967295LL), "255.255.255.255");
    EXPECT_EQ(LongToIPString(4294967296LL), "0.0.0.0");
    EXPECT_EQ(LongToIPString(-4294967297LL), "0.0.0.0");
    // Round trip through both conversions, including the values that wrap negative and the
    // all-ones value.
    for (const char* text : {"10.1.2.3", "192.168.1.10", "1.2.3.200", "0.0.0.0", "255.255.255.255"})
        EXPECT_EQ(LongToIPString(IPStringToLong(QString::fromLatin1(text))), text);
}

TEST(AddressConversions, HexToDottedIPReadsFourPairs)
{
    // Pairs are read left to right, and a missing pair gives 0. An invalid digit ends its pair, so
    // "1G" gives 1 and "ZZ" gives 0. Characters after the fourth pair are ignored.
    const std::pair<const char*, const char*> cases[] = {
        {"0A010203", "10.1.2.3"}, {"0a010203", "10.1.2.3"}, {"FFFFFFFF", "255.255.255.255"},
        {"0A01", "10.1.0.0"},     {"ZZ010203", "0.1.2.3"},  {"1G010203", "1.1.2.3"},
        {"", "0.0.0.0"},          {"0A0102030405", "10.1.2.3"},
    };
    for (const auto& [hex, dotted] : cases)
        EXPECT_EQ(HexToDottedIP(QString::fromLatin1(hex)), dotted) << hex;
}

TEST(AddressConversions, BytesToMACStringFormatsSixUpperCasePairs)
{
    // Each QChar carries one byte value. 157 becomes 9D, which shows the hex is upper case.
    const QChar codes[] = {QChar(0), QChar(64), QChar(157), QChar(42), QChar(27), QChar(12)};
    const QString bytes(codes, 6);
    EXPECT_EQ(BytesToMACString(bytes), "00:40:9D:2A:1B:0C");
    EXPECT_EQ(BytesToMACString(QString(6, QChar(255))), "FF:FF:FF:FF:FF:FF");
    // A string shorter than six characters is padded with zero bytes.
    EXPECT_EQ(BytesToMACString(u"A"), "41:00:00:00:00:00");
    // A character above the byte range does not keep its value; each one comes out as 3F.
    EXPECT_EQ(BytesToMACString(QString(6, QChar(0x20AC))), "3F:3F:3F:3F:3F:3F");
}

TEST(AddressConversions, PadHex2)
{
    // A single digit is padded on the left, longer text is cut to its first two characters, and
    // empty text stays empty.
    EXPECT_EQ(PadHex2(u"A"), "0A");
    EXPECT_EQ(PadHex2(u"ABC"), "AB");
    EXPECT_EQ(PadHex2(u"AB"), "AB");
    EXPECT_EQ(PadHex2(u""), "");
}

TEST(AddressConversions, ConvertLongBytesSplitsOrJoinsByValue)
{
    // The direction depends on the value. A nonzero value in signed 32-bit range is split high
    // byte first (258 gives 0, 0, 1, 2) and is left unchanged.
    std::array<quint8, 4> bytes{};
    qint64 value = 258;
    ConvertLongBytes(bytes, value);
    EXPECT_EQ(bytes, (std::array<quint8, 4>{0, 0, 1, 2}));
    EXPECT_EQ(value, 258);

    value = -1;
    ConvertLongBytes(bytes, value);
    EXPECT_EQ(bytes, (std::array<quint8, 4>{255, 255, 255, 255}));

    // A zero value means join instead: the four 255 bytes left by the -1 split are read back into
    // -1.
    value = 0;
    ConvertLongBytes(bytes, value);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(bytes, (std::array<quint8, 4>{255, 255, 255, 255}));

    bytes = {0, 0, 1, 2};
    value = 0;
    ConvertLongBytes(bytes, value);
    EXPECT_EQ(value, 258);

    bytes = {0x7F, 0xFF, 0xFF, 0xFF};
    value = 0;
    ConvertLongBytes(bytes, value);
    EXPECT_EQ(value, 2147483647);

    bytes = {9, 9, 9, 9};
    // 2147483648 is one past the largest signed 32-bit value, so neither direction runs and both
    // sides keep their contents.
    value = 2147483648LL;
    ConvertLongBytes(bytes, value);
    EXPECT_EQ(bytes, (std::array<quint8, 4>{9, 9, 9, 9})) << "out of range stores nothing";
    EXPECT_EQ(value, 2147483648LL);
}

TEST(AddressConversions, HexPairValueStopsAtTheFirstNonHexDigit)
{
    // The second argument is the start position. "AB" from 1 reads only B, and positions at or
    // past the end, or negative, give 0.
    EXPECT_EQ(HexPairValue(u"9d", 0), 0x9D);
    EXPECT_EQ(HexPairValue(u"1G", 0), 1);
    EXPECT_EQ(HexPairValue(u"G1", 0), 0);
    EXPECT_EQ(HexPairValue(u"AB", 1), 0xB);
    EXPECT_EQ(HexPairValue(u"AB", 2), 0);
    EXPECT_EQ(HexPairValue(u"AB", -1), 0);
}

}  // namespace
