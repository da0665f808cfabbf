/*
 * Tests clsWirelessProfile, a wireless profile with scalar fields and four numbered WEP keys,
 * together with its one-line record form. GetProfilesForFile writes a bracketed run of (Key)value
 * pairs, and ParseProfile reads one back, consuming the text up to the closing bracket. Most tests
 * pass records through Parsed and RecordOf, so a single round trip checks both directions.
 * SameProfile compares two profiles by their records plus power management, which the written
 * records show as 0 even when the field holds another value. Parameterized tables cover pair
 * order, repeated keys, unknown pairs kept in order, values escaped as hexadecimal under a _Hex
 * key, and texts refused outright.
 */
#include "program/clsWirelessProfile.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace vl::app {
namespace {

TEST(clsWirelessProfile, ScalarPropertiesKeepTheirOwnValues)
{
    clsWirelessProfile p;
    p.set_strProfile_Name(QStringLiteral("Office"));
    p.set_strNetwork_Name(QStringLiteral("NET-1"));
    p.set_strPartner_Name(QStringLiteral("Bridge"));
    p.set_lngNetwork_Type(1);
    p.set_lngChannel_ID(2);
    p.set_lngWEP_Status(3);
    p.set_lngWEP_Index(4);
    p.set_lngPower_Management(5);
    p.set_lngACKTimer(6);

    EXPECT_EQ(p.strProfile_Name(), QStringLiteral("Office"));
    EXPECT_EQ(p.strNetwork_Name(), QStringLiteral("NET-1"));
    EXPECT_EQ(p.strPartner_Name(), QStringLiteral("Bridge"));
    EXPECT_EQ(p.lngNetwork_Type(), 1);
    EXPECT_EQ(p.lngChannel_ID(), 2);
    EXPECT_EQ(p.lngWEP_Status(), 3);
    EXPECT_EQ(p.lngWEP_Index(), 4);
    EXPECT_EQ(p.lngPower_Management(), 5);
    EXPECT_EQ(p.lngACKTimer(), 6);
}

TEST(clsWirelessProfile, EachKeyNumberHoldsItsOwnKey)
{
    clsWirelessProfile p;
    // The values differ per key, so a setter that wrote to the wrong slot shows up as a mismatch
    // in the second loop.
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        p.set_lngWEP_Length(key, 10 + key);
        p.set_strWEP_Key(key, QStringLiteral("key%1").arg(key));
        p.set_lngWEP_Encryption_Type(key, 20 + key);
    }
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        SCOPED_TRACE(key);
        EXPECT_EQ(p.lngWEP_Length(key), 10 + key);
        EXPECT_EQ(p.strWEP_Key(key), QStringLiteral("key%1").arg(key));
        EXPECT_EQ(p.lngWEP_Encryption_Type(key), 20 + key);
    }
}

TEST(clsWirelessProfile, KeyNumbersOutsideZeroToThreeReadEmptyAndWriteNothing)
{
    clsWirelessProfile p;
    // Every valid slot is filled first, so the checks at the end can show that the out-of-range
    // writes left it unchanged.
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        p.set_lngWEP_Length(key, 7);
        p.set_strWEP_Key(key, QStringLiteral("kept"));
        p.set_lngWEP_Encryption_Type(key, 8);
    }
    // One below and one above the valid 0 to 3, a far value and both int limits: each read gives 0
    // or an empty string, and no write lands in a valid slot.
    for (int bad : {-1, 4, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(bad);
        p.set_lngWEP_Length(bad, 99);
        p.set_strWEP_Key(bad, QStringLiteral("lost"));
        p.set_lngWEP_Encryption_Type(bad, 99);
        EXPECT_EQ(p.lngWEP_Length(bad), 0);
        EXPECT_TRUE(p.strWEP_Key(bad).isEmpty());
        EXPECT_EQ(p.lngWEP_Encryption_Type(bad), 0);
    }
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        EXPECT_EQ(p.lngWEP_Length(key), 7);
        EXPECT_EQ(p.strWEP_Key(key), QStringLiteral("kept"));
        EXPECT_EQ(p.lngWEP_Encryption_Type(key), 8);
    }
}

TEST(clsWirelessProfile, NamesLongerThan32CharactersAreRefusedAndWepKeysAreNotLimited)
{
    clsWirelessProfile p;
    const QString name32(32, QLatin1Char('n'));
    const QString name33(33, QLatin1Char('x'));
    p.set_strVL_Name(name32);
    p.set_strProfile_Name(name32);
    p.set_strNetwork_Name(name32);
    p.set_strPartner_Name(name32);
    // Setting 33-character names after 32-character ones shows the longer value is refused and the
    // previous one kept, rather than truncated or cleared.
    p.set_strVL_Name(name33);
    p.set_strProfile_Name(name33);
    p.set_strNetwork_Name(name33);
    p.set_strPartner_Name(name33);
    EXPECT_EQ(p.strVL_Name(), name32);
    EXPECT_EQ(p.strProfile_Name(), name32);
    EXPECT_EQ(p.strNetwork_Name(), name32);
    EXPECT_EQ(p.strPartner_Name(), name32);

    // A 200-character key is kept whole; the 32-character limit applies only to the names.
    p.set_strWEP_Key(0, QString(200, QLatin1Char('k')));
    EXPECT_EQ(p.strWEP_Key(0).size(), 200);
}

// The profile of the record in the file format's own example.
clsWirelessProfile Office()
{
    // Fields not set here stay at their defaults, which the record writes as empty names and zero
    // numbers.
    clsWirelessProfile p;
    p.set_strProfile_Name(QStringLiteral("Office"));
    p.set_lngNetwork_Type(4);
    p.set_lngChannel_ID(3);
    p.set_lngACKTimer(324);
    return p;
}

// Every known scalar field is written in writing order, empty or zero ones included; there are no
// WEP pairs because WEP_Status is 0.
const char kOfficeRecord[] =
    "[(Profile_Name)Office(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)3(Power_Management)0"
    "(WEP_Status)0(WEP_Index)0(ACKTimer)324]";

// EXPECT_TRUE is used because gtest's fatal ASSERT macros can only be used in functions returning
// void; a failed write is reported, and whatever record was produced is still returned.
QString RecordOf(const clsWirelessProfile& p)
{
    QString record;
    EXPECT_TRUE(p.GetProfilesForFile(record));
    return record;
}

// Reads `record` into a new profile, expecting it to read to its "]".
clsWirelessProfile Parsed(const QString& record)
{
    clsWirelessProfile p;
    // ParseProfile takes its text by non-const reference and cuts from it what it reads, so a copy
    // is passed to keep `record` whole for the failure message.
    QString text = record;
    EXPECT_TRUE(p.ParseProfile(text)) << record.toStdString();
    return p;
}

::testing::AssertionResult SameProfile(const clsWirelessProfile& a, const clsWirelessProfile& b)
{
    const QString left = RecordOf(a);
    const QString right = RecordOf(b);
    // Power management is compared apart from the records because the records carry 0 for it, so
    // two records can match while the fields differ.
    if (left == right && a.lngPower_Management() == b.lngPower_Management())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << left.toStdString() << " vs " << right.toStdString();
}

TEST(ProfileRecord, IsWrittenInTheStoreFormat)
{
    // The record is checked in both directions, and the read profile is written again to show that
    // the round trip adds or loses nothing.
    EXPECT_EQ(RecordOf(Office()), QLatin1String(kOfficeRecord));
    const clsWirelessProfile read = Parsed(QLatin1String(kOfficeRecord));
    EXPECT_EQ(read.strProfile_Name(), QStringLiteral("Office"));
    EXPECT_EQ(read.lngNetwork_Type(), 4);
    EXPECT_EQ(read.lngChannel_ID(), 3);
    EXPECT_EQ(read.lngACKTimer(), 324);
    EXPECT_EQ(RecordOf(read), QLatin1String(kOfficeRecord));
}

TEST(ProfileRecord, WepPairsAreWrittenForAllFourKeysOnlyWhileWepIsOn)
{
    clsWirelessProfile p = Office();
    p.set_lngWEP_Status(1);
    p.set_lngWEP_Index(2);
    p.set_lngWEP_Length(0, 5);
    p.set_strWEP_Key(0, QStringLiteral("abcde"));
    p.set_lngWEP_Length(2, 13);
    // Key 2 holds control bytes, bytes above 0x7F, a space and a closing parenthesis, and must
    // still read back exactly with its length of 13.
    p.set_strWEP_Key(2, QString::fromLatin1("\x00\x01\xFE\xFF\x7F\x80 )z0123", 13));
    p.set_lngWEP_Encryption_Type(2, 1);
    p.set_lngWEP_Length(3, 5);
    p.set_strWEP_Key(3, QStringLiteral("vwxyz"));
    const QString record = RecordOf(p);
    // Unset keys are still written, with length 0, an empty key and type 0, so all four triples
    // appear once WEP_Status is non-zero.
    EXPECT_TRUE(record.contains(QLatin1String("(ACKTimer)324(WEP_Length_0)5(WEP_Key_0)abcde(WEP_Encryption_Type_0)0"
                                              "(WEP_Length_1)0(WEP_Key_1)(WEP_Encryption_Type_1)0(WEP_Length_2)13")))
        << record.toStdString();
    EXPECT_TRUE(SameProfile(Parsed(record), p));
    const clsWirelessProfile read = Parsed(record);
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        EXPECT_EQ(read.strWEP_Key(key), p.strWEP_Key(key)) << key;
        EXPECT_EQ(read.lngWEP_Length(key), p.lngWEP_Length(key)) << key;
    }

    // Switched off, the keys stay in the profile but not in its record.
    p.set_lngWEP_Status(0);
    // With WEP off the record has no key pairs, so reading it back leaves every key empty although
    // `p` still holds them.
    EXPECT_FALSE(RecordOf(p).contains(QLatin1String("WEP_Length_")));
    const clsWirelessProfile off = Parsed(RecordOf(p));
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        EXPECT_EQ(off.lngWEP_Length(key), 0);
        EXPECT_EQ(off.strWEP_Key(key), QString());
        EXPECT_EQ(off.lngWEP_Encryption_Type(key), 0);
    }
}

// Records as another writer may have left them, and the record this program writes back.
struct RecordCase {
    const char* name;
    const char* read;
    const char* written;
};

class ProfileRecordCase : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ProfileRecordCase, ReadsAndIsWrittenBack)
{
    // A case passes only if the parsed record is written back exactly as `written`, which checks
    // reading and writing together rather than single fields.
    EXPECT_EQ(RecordOf(Parsed(QString::fromLatin1(GetParam().read))), QString::fromLatin1(GetParam().written));
}

// Each case's name becomes the test name. The rules covered: unknown pairs such as Antenna go
// after all known ones, in read order and with duplicates kept. A ) inside a value stays in it. A
// repeated known key takes its last value, unless that value is a name over 32 characters, which
// is dropped. WEP_Key_4 and WEP_Key_01 are unknown pairs. A leading + is accepted but not written,
// and -2147483648 is in range.
INSTANTIATE_TEST_SUITE_P(
    Store, ProfileRecordCase,
    ::testing::Values(
        RecordCase{"PowerManagementIsAlwaysZero",
                   "[(Profile_Name)P(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)3(Power_Management)7(WEP_Status)0(WEP_Index)0(ACKTimer)324]",
                   "[(Profile_Name)P(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)3(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)324]"},
        RecordCase{"UnknownPairsAreKeptInOrderAfterTheKnownOnes",
                   "[(Antenna)1(Profile_Name)P(Future)a)b()(Network_Type)4(Antenna)2]",
                   "[(Profile_Name)P(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)0(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)0(Antenna)1(Future)a)b()(Antenna)2]"},
        RecordCase{"PairsInAnyOrderAreWrittenInWritingOrder",
                   "[(ACKTimer)2500(Channel_ID)11(Network_Type)6(Partner_Name)Far(Network_Name)Net(Profile_Name)Bridge]",
                   "[(Profile_Name)Bridge(Network_Name)Net(Partner_Name)Far(Network_Type)6(Channel_ID)11(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)2500]"},
        RecordCase{"AClosingParenthesisStaysInTheName",
                   "[(Profile_Name)Lab 2)) x(Network_Type)4]",
                   "[(Profile_Name)Lab 2)) x(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)0(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)0]"},
        RecordCase{"ALaterPairOfAKnownKeyWins",
                   "[(Profile_Name)First(Channel_ID)1(Profile_Name)Second(Channel_ID)2]",
                   "[(Profile_Name)Second(Network_Name)(Partner_Name)(Network_Type)0(Channel_ID)2(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)0]"},
        RecordCase{"ANameOver32CharactersIsNotTaken",
                   "[(Profile_Name)Short(Profile_Name)123456789012345678901234567890123]",
                   "[(Profile_Name)Short(Network_Name)(Partner_Name)(Network_Type)0(Channel_ID)0(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)0]"},
        RecordCase{"KeyNumbersOutsideZeroToThreeAreUnknownPairs",
                   "[(Profile_Name)P(WEP_Status)1(WEP_Key_4)x(WEP_Key_01)y(WEP_Length_3)5]",
                   "[(Profile_Name)P(Network_Name)(Partner_Name)(Network_Type)0(Channel_ID)0(Power_Management)0(WEP_Status)1(WEP_Index)0(ACKTimer)0"
                   "(WEP_Length_0)0(WEP_Key_0)(WEP_Encryption_Type_0)0(WEP_Length_1)0(WEP_Key_1)(WEP_Encryption_Type_1)0"
                   "(WEP_Length_2)0(WEP_Key_2)(WEP_Encryption_Type_2)0(WEP_Length_3)5(WEP_Key_3)(WEP_Encryption_Type_3)0(WEP_Key_4)x(WEP_Key_01)y]"},
        RecordCase{"NegativeNumbersAndASign",
                   "[(Profile_Name)P(Channel_ID)-1(ACKTimer)+324(Network_Type)-2147483648]",
                   "[(Profile_Name)P(Network_Name)(Partner_Name)(Network_Type)-2147483648(Channel_ID)-1(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)324]"}),
    [](const ::testing::TestParamInfo<RecordCase>& row) { return std::string(row.param.name); });

// Texts that do not read as a record.
struct BadRecord {
    const char* name;
    const char* text;
};

class ProfileRecordRefused : public ::testing::TestWithParam<BadRecord> {};

TEST_P(ProfileRecordRefused, ReadsFalse)
{
    clsWirelessProfile p;
    QString text = QString::fromLatin1(GetParam().text);
    // A refused record makes ParseProfile return false; what the profile holds afterwards is not
    // checked.
    EXPECT_FALSE(p.ParseProfile(text));
}

// Any one bad value refuses the whole record. For numbers that means blanks, a fraction, &H
// digits, a lone sign, an empty value or a value past 32 bits. Structural faults, a missing ] or a
// key without its opening (, are refused too.
INSTANTIATE_TEST_SUITE_P(
    Store, ProfileRecordRefused,
    ::testing::Values(BadRecord{"NetworkTypeNotANumber", "[(Profile_Name)P(Network_Type)four]"},
                      BadRecord{"NetworkTypeEmpty", "[(Profile_Name)P(Network_Type)]"},
                      BadRecord{"NumberWithBlanks", "[(Channel_ID) 3]"},
                      BadRecord{"NumberWithAFraction", "[(Channel_ID)3.0]"},
                      BadRecord{"HexadecimalNumber", "[(Channel_ID)&H3]"},
                      BadRecord{"NumberBeyond32Bits", "[(ACKTimer)2147483648]"},
                      BadRecord{"SignAlone", "[(ACKTimer)-]"},
                      BadRecord{"KeyLengthNotANumber", "[(WEP_Length_2)x]"},
                      BadRecord{"NoClosingBracket", "[(Profile_Name)P"},
                      BadRecord{"AKeyWithoutItsOpeningParenthesis", "[Profile_Name)P]"}),
    [](const ::testing::TestParamInfo<BadRecord>& row) { return std::string(row.param.name); });

TEST(ProfileRecord, ReadingStopsAtTheClosingBracketAndLeavesWhatFollows)
{
    clsWirelessProfile p;
    QString text = QStringLiteral("[(Profile_Name)A][(Profile_Name)B]");
    EXPECT_TRUE(p.ParseProfile(text));
    EXPECT_EQ(p.strProfile_Name(), QStringLiteral("A"));
    // The remaining text starts with the closing ] of the record just read, so the next record
    // begins one character further on.
    EXPECT_EQ(text, QStringLiteral("][(Profile_Name)B]"));
}

// Values holding "(", "[" or "]" would cut the record; they are written as hexadecimal digits
// under the key with "_Hex" added, and read back as they were.
TEST(ProfileRecord, ValuesHoldingRecordCharactersRoundTripInTheirEscapedForm)
{
    clsWirelessProfile p = Office();
    p.set_strProfile_Name(QStringLiteral("Lab [2] (east)"));
    p.set_strNetwork_Name(QStringLiteral("net("));
    p.set_strPartner_Name(QStringLiteral("]"));
    p.set_lngWEP_Status(1);
    p.set_lngWEP_Length(1, 13);
    p.set_lngWEP_Encryption_Type(1, 1);
    // A key typed in hexadecimal: its bytes include "(" 0x28, "[" 0x5B and "]" 0x5D.
    const QString key = QString::fromLatin1(QByteArray::fromHex("28005B5D29FF2801020304055D"));
    p.set_strWEP_Key(1, key);
    const QString record = RecordOf(p);
    // The three names come first under their _Hex keys with upper-case digits; Network_Type,
    // holding no record character, stays plain.
    EXPECT_TRUE(record.startsWith(QLatin1String("[(Profile_Name_Hex)4C6162205B325D20286561737429"
                                                "(Network_Name_Hex)6E657428(Partner_Name_Hex)5D(Network_Type)4")))
        << record.toStdString();
    // Key 1 is written in hexadecimal because its bytes include record characters, while its
    // encryption type next to it stays plain.
    EXPECT_TRUE(record.contains(QLatin1String("(WEP_Key_1_Hex)28005B5D29FF2801020304055D(WEP_Encryption_Type_1)1")))
        << record.toStdString();

    const clsWirelessProfile read = Parsed(record);
    EXPECT_EQ(read.strProfile_Name(), p.strProfile_Name());
    EXPECT_EQ(read.strNetwork_Name(), p.strNetwork_Name());
    EXPECT_EQ(read.strPartner_Name(), p.strPartner_Name());
    EXPECT_EQ(read.strWEP_Key(1), key);
    // Writing the read profile again gives the same record, so the escaped form stays stable
    // across repeated round trips.
    EXPECT_EQ(RecordOf(read), record);
}

// Records in writing order that this program writes back byte for byte: pairs of keys it does
// not know, "_Hex" ones included, and known keys in the hexadecimal form whose value did not need
// it, as a later version or another writer may leave them.
struct KeptRecord {
    const char* name;
    const char* record;
};

class ProfileRecordKept : public ::testing::TestWithParam<KeptRecord> {};

TEST_P(ProfileRecordKept, IsWrittenBackByteForByte)
{
    const QString record = QString::fromLatin1(GetParam().record);
    // The record must come back unchanged. For values that were not edited, the program therefore
    // keeps the exact form it read: digit case, _Hex keys and unknown pairs.
    EXPECT_EQ(RecordOf(Parsed(record)), record);
}

// The nine known scalar pairs of the Office profile in writing order, with WEP off; each kept case
// adds its own pairs after them.
#define OFFICE_PAIRS "(Profile_Name)Office(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)3(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)324"

// Unknown _Hex keys keep their value whatever its digits: odd length, non-hex characters, empty, a
// bare _Hex key or a doubled suffix. A known key spelled with _hex, with an out-of-range key
// number or with a doubled suffix also counts as unknown, and so does a known key whose digits do
// not decode.
INSTANTIATE_TEST_SUITE_P(
    Store, ProfileRecordKept,
    ::testing::Values(
        KeptRecord{"UnknownHexPair", "[" OFFICE_PAIRS "(Antenna_Hex)41]"},
        KeptRecord{"UnknownHexPairsOfEveryShape",
                   "[" OFFICE_PAIRS "(Antenna_Hex)6a6B(Other_Hex)414(Wide_Hex)4G(Empty_Hex)(_Hex)41(Antenna_Hex_Hex)3431]"},
        KeptRecord{"KnownKeysWithTheirSuffixInAnotherCaseOrAnOutOfRangeKeyNumber",
                   "[" OFFICE_PAIRS "(Network_Name_hex)41(WEP_Key_4_Hex)41(Profile_Name_Hex_Hex)41]"},
        KeptRecord{"AKnownKeyWhoseDigitsDoNotReadIsAnUnknownPair", "[" OFFICE_PAIRS "(Network_Name_Hex)4G]"},
        KeptRecord{"KnownTextsInHexadecimalFormThatDidNotNeedIt",
                   "[(Profile_Name_Hex)4F6666696365(Network_Name_Hex)6e6574(Partner_Name_Hex)(Network_Type)4(Channel_ID)3"
                   "(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)324]"},
        KeptRecord{"KnownNumbersInHexadecimalForm",
                   "[(Profile_Name)Office(Network_Name)(Partner_Name)(Network_Type_Hex)34(Channel_ID_Hex)3131"
                   "(Power_Management_Hex)30(WEP_Status_Hex)31(WEP_Index)0(ACKTimer_Hex)2D31"
                   "(WEP_Length_0_Hex)35(WEP_Key_0_Hex)6162636465(WEP_Encryption_Type_0)0"
                   "(WEP_Length_1)0(WEP_Key_1_Hex)(WEP_Encryption_Type_1)0"
                   "(WEP_Length_2)0(WEP_Key_2)(WEP_Encryption_Type_2)0"
                   "(WEP_Length_3)0(WEP_Key_3)(WEP_Encryption_Type_3_Hex)30(Antenna)1]"},
        KeptRecord{"AValueThatNeedsItsHexadecimalFormInLowerCaseDigits",
                   "[(Profile_Name_Hex)5b6c61625d(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)3"
                   "(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)324]"}),
    [](const ::testing::TestParamInfo<KeptRecord>& row) { return std::string(row.param.name); });

#undef OFFICE_PAIRS

// A known key's hexadecimal form is kept only while it still says what this program writes.
INSTANTIATE_TEST_SUITE_P(
    HexForm, ProfileRecordCase,
    ::testing::Values(
        RecordCase{"PowerManagementOtherThanZero", "[(Profile_Name)P(Power_Management_Hex)37]",
                   "[(Profile_Name)P(Network_Name)(Partner_Name)(Network_Type)0(Channel_ID)0(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)0]"},
        RecordCase{"ANumberNotInTheFormWritten", "[(Profile_Name)P(ACKTimer_Hex)2B333234(Channel_ID_Hex)3033]",
                   "[(Profile_Name)P(Network_Name)(Partner_Name)(Network_Type)0(Channel_ID)3(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)324]"},
        RecordCase{"ANameOver32CharactersIsNotTaken",
                   "[(Profile_Name)P(Profile_Name_Hex)313233343536373839303132333435363738393031323334353637383930313233]",
                   "[(Profile_Name)P(Network_Name)(Partner_Name)(Network_Type)0(Channel_ID)0(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)0]"},
        RecordCase{"ALaterPlainPairWins", "[(Profile_Name)P(Network_Name_Hex)6E6574(Network_Name)net]",
                   "[(Profile_Name)P(Network_Name)net(Partner_Name)(Network_Type)0(Channel_ID)0(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)0]"},
        RecordCase{"ALaterHexadecimalPairWins", "[(Profile_Name)P(Network_Name)net(Network_Name_Hex)6E6574]",
                   "[(Profile_Name)P(Network_Name_Hex)6E6574(Partner_Name)(Network_Type)0(Channel_ID)0(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)0]"}),
    [](const ::testing::TestParamInfo<RecordCase>& row) { return std::string(row.param.name); });

TEST(ProfileRecord, AnEditedValueIsWrittenInThisProgramsOwnForm)
{
    // The profile name, network name and key 2 arrive in hexadecimal form with some lower-case
    // digits, followed by an unknown _Hex pair.
    clsWirelessProfile p = Parsed(QStringLiteral("[(Profile_Name_Hex)4F6666696365(Network_Name_Hex)6e6574(WEP_Status)1"
                                                 "(WEP_Key_2_Hex)6b6579(Antenna_Hex)41]"));
    // An edit drops the kept form. The new network name needs no escape and is written plain. The
    // new key holds ( and ), so it is written in hexadecimal again, now with upper-case digits.
    p.set_strNetwork_Name(QStringLiteral("lab"));
    p.set_strWEP_Key(2, QStringLiteral("(k)"));
    const QString record = RecordOf(p);
    // The unedited profile name keeps the hexadecimal form it was read in, and the unknown
    // Antenna_Hex pair stays last.
    EXPECT_TRUE(record.startsWith(QLatin1String("[(Profile_Name_Hex)4F6666696365(Network_Name)lab(Partner_Name)")))
        << record.toStdString();
    EXPECT_TRUE(record.contains(QLatin1String("(WEP_Key_2_Hex)286B29(")) && record.endsWith(QLatin1String("(Antenna_Hex)41]")))
        << record.toStdString();
}

TEST(ProfileRecord, AnEscapedKeyWhoseValueIsNotHexadecimalIsAnUnknownPair)
{
    // 4G has a non-hex digit and 414 an odd number of digits, so neither decodes. The network name
    // stays empty, and both pairs are kept verbatim as ExtraPairs in read order.
    const clsWirelessProfile read = Parsed(QStringLiteral("[(Profile_Name)P(Network_Name_Hex)4G(Other_Hex)414]"));
    EXPECT_EQ(read.strNetwork_Name(), QString());
    ASSERT_EQ(read.ExtraPairs().size(), 2);
    EXPECT_EQ(read.ExtraPairs()[0], (clsWirelessProfile::ExtraPair{QStringLiteral("Network_Name_Hex"), QStringLiteral("4G")}));
    EXPECT_EQ(read.ExtraPairs()[1], (clsWirelessProfile::ExtraPair{QStringLiteral("Other_Hex"), QStringLiteral("414")}));
}

}  // namespace
}  // namespace vl::app
