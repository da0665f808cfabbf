/*
 * Table-driven tests for the general helpers: parsing dotted addresses into four bytes, checking
 * subnet masks, host addresses, subnet matches, MAC addresses and hex digits, locking a combo box
 * by selecting an item by its data, and a stable merge sort of strings with its split and merge
 * steps. Each table row is one input with its expected result, and the parse cases also pin down
 * the odd inputs the parser must read the same way. The combo tests share a fixture whose box
 * holds two items with the same data.
 */
#include "program/modGeneral.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vl::app {
namespace {

struct BytesCase {
    const char* name;
    const char* text;
    AddressBytes expected;
};

// Worked cases: "&HFFFF" read as a signed 16-bit value is -1, outside 0..255, so that byte is 0;
// the fourth part takes the rest of the text, so "254.5" rounds to the even 254, "3.5" to 4, and
// "255.5" to 256, which is out of range and becomes 0.
TEST(IPAddressToBytes, ReadsEachPartAsTheRunTimeDid)
{
    const BytesCase cases[] = {
        {"plain", "10.1.1.254", {10, 1, 1, 254}},
        {"missing last dot restarts at the beginning", "10.1.1", {10, 1, 0, 10}},
        {"empty", "", {0, 0, 0, 0}},
        {"leading numeric part", "12abc.1x.2.3y", {12, 1, 2, 3}},
        {"blanks inside a number are ignored", " 1 9 2.16 8.0.1", {192, 168, 0, 1}},
        {"out of range leaves 0", "300.1.256.-1", {0, 1, 0, 0}},
        {"fraction in the last part rounds half down to even", "1.2.3.254.5", {1, 2, 3, 254}},
        {"fraction in the last part rounds half up to even", "1.2.3.3.5", {1, 2, 3, 4}},
        {"fraction rounding past 255 leaves 0", "1.2.3.255.5", {1, 2, 3, 0}},
        {"fourth part holds the rest", "1.2.3.4.5", {1, 2, 3, 4}},
        {"hexadecimal part", "&H0A.&hff.&O10.1", {10, 255, 8, 1}},
        {"hexadecimal in 16 bits is signed", "&HFFFF.1.1.1", {0, 1, 1, 1}},
        {"huge exponent fails that byte only", "1e999.2.3.4", {0, 2, 3, 4}},
        {"no digits at all", "a.b.c.d", {0, 0, 0, 0}},
        {"dots only", "...", {0, 0, 0, 0}},
    };
    for (const BytesCase& c : cases)
        EXPECT_EQ(IPAddressToBytes(QString::fromLatin1(c.text)), c.expected) << c.name;
}

// The first loop builds every mask made of leading one bits, from 0 to 32 of them, and only 8 or
// more are accepted, which is 32 - 8 + 1 = 25 masks.
TEST(IsValidSubnetMask, AcceptsExactlyTheContiguousMasksFromSlash8)
{
    int accepted = 0;
    for (int ones = 0; ones <= 32; ++ones) {
        // Zero ones is handled on its own because shifting a 32-bit value by 32 is undefined in
        // C++; for example 20 ones gives 0xFFFFF000, which is 255.255.240.0.
        const quint32 bits = ones == 0 ? 0u : ~quint32{0} << (32 - ones);
        const AddressBytes mask{static_cast<quint8>(bits >> 24), static_cast<quint8>(bits >> 16),
                                static_cast<quint8>(bits >> 8), static_cast<quint8>(bits)};
        EXPECT_EQ(IsValidSubnetMask(mask), ones >= 8) << ones << " one bits";
        accepted += IsValidSubnetMask(mask) ? 1 : 0;
    }
    EXPECT_EQ(accepted, 25);

    const AddressBytes notContiguous[] = {{255, 255, 0, 255}, {255, 0, 255, 0}, {255, 255, 255, 253},
                                          {254, 255, 255, 0}, {0, 255, 255, 255}};
    for (const AddressBytes& m : notContiguous)
        EXPECT_FALSE(IsValidSubnetMask(m)) << int(m[0]) << "." << int(m[1]) << "." << int(m[2]) << "." << int(m[3]);

    // Arrays of three and of five bytes, and an empty one, are refused even when their bytes form
    // a contiguous mask.
    const quint8 three[] = {255, 255, 255};
    const quint8 five[] = {255, 255, 255, 0, 0};
    EXPECT_FALSE(IsValidSubnetMask(three));
    EXPECT_FALSE(IsValidSubnetMask(five));
    EXPECT_FALSE(IsValidSubnetMask({}));
}

struct HostCase {
    const char* ip;
    const char* mask;
    bool valid;
};

TEST(IsValidHostAddress, RefusesLoopbackMulticastNetworkAndBroadcast)
{
    const HostCase cases[] = {
        {"127.0.0.5", "", false},
        {"127.0.0.5", "255.0.0.0", false},
        {"224.1.1.1", "", false},
        {"224.1.1.1", "255.255.255.0", false},
        {"223.1.1.1", "255.255.255.0", true},
        {"10.1.1.0", "", false},
        {"10.1.1.1", "", true},
        {"10.1.1.300", "", false},
        {"192.168.1.0", "255.255.255.0", false},
        {"192.168.1.255", "255.255.255.0", false},
        {"192.168.1.1", "255.255.255.0", true},
        {"192.168.1.254", "255.255.255.0", true},
        {"172.16.0.255", "255.255.0.0", true},
        {"172.16.255.255", "255.255.0.0", false},
        {"172.16.0.0", "255.255.0.0", false},
        {"10.1.1.1", "255.255.255.255", false},
        {"10.1.1.1", "255.255.255.254", false},
        {"10.1.1.2", "255.255.255.254", false},
        {"10.1.1.1", "255.255.0.255", false},
        {"10.1.1.1", "0.0.0.0", false},
        {"10.1.1.1", "garbage", false},
        {"10.1.1.1", "255.255.255.252", true},
        {"10.1.1.3", "255.255.255.252", false},
    };
    for (const HostCase& c : cases)
        EXPECT_EQ(IsValidHostAddress(QString::fromLatin1(c.ip), QString::fromLatin1(c.mask)), c.valid)
            << c.ip << " / " << c.mask;
}

TEST(IsSameSubnet, CombinesEachAddressWithItsOwnMask)
{
    struct Case {
        const char *ip1, *mask1, *ip2, *mask2;
        bool same;
    };
    const Case cases[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.200", "255.255.255.0", true},
        {"192.168.1.10", "255.255.255.0", "192.168.2.10", "255.255.0.0", false},
        {"192.168.1.10", "255.255.0.0", "192.168.2.10", "255.255.0.0", true},
        {"10.0.0.1", "255.255.255.0", "10.0.0.1", "255.255.0.0", true},
        {"10.0.1.1", "255.255.255.0", "10.0.1.1", "255.255.0.0", false},
        {"", "", "", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameSubnet(QString::fromLatin1(c.ip1), QString::fromLatin1(c.mask1),
                               QString::fromLatin1(c.ip2), QString::fromLatin1(c.mask2)),
                  c.same)
            << c.ip1 << "/" << c.mask1 << " vs " << c.ip2 << "/" << c.mask2;
}

// Accepted only in the exact shape of six two-digit pairs with five colons between them, in either
// case of letter; dashes, a missing or extra digit, a trailing colon and non-hex letters are
// refused.
TEST(IsValidMACAddress, NeedsSixHexPairsSeparatedByColons)
{
    struct Case {
        const char* mac;
        bool valid;
    };
    const Case cases[] = {
        {"00:0A:bc:12:34:5F", true},
        {"ff:FF:ff:FF:ff:FF", true},
        {"00-0A-bc-12-34-5F", false},
        {"00:0A:bc:12:34:5", false},
        {"00:0A:bc:12:34:5F0", false},
        {"00:0A:bc:12:34:5F:", false},
        {"g0:0A:bc:12:34:5F", false},
        {"00:0A:bc:12:34:5g", false},
        {"00:0A:bc:1G:34:5F", false},
        {"000:A:bc:12:34:5F", false},
        {"00:0A:bc:12:34::F", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidMACAddress(QString::fromLatin1(c.mac)), c.valid) << c.mac;
    // A full-width letter is refused, so the check is limited to ASCII hex and does not accept
    // other Unicode forms of the same letter.
    EXPECT_FALSE(IsValidMACAddress(QStringLiteral("00:0A:bc:12:34:5\uFF26")));  // full-width F
}

// The refused cases sit just outside the ASCII hex ranges: '/' comes right before '0', ':' right
// after '9', '@' before 'A' and '`' before 'a'; in a longer text only the first character is
// tested, and an empty text is refused.
TEST(IsHexDigit, LooksAtTheFirstCharacterOnly)
{
    struct Case {
        QString text;
        bool hex;
    };
    const Case cases[] = {
        {"0", true},  {"9", true},  {"a", true},   {"F", true},  {"f", true},
        {"g", false}, {"G", false}, {"/", false},  {":", false}, {"@", false},
        {"`", false}, {"", false},  {"az", true},  {"za", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHexDigit(c.text), c.hex) << c.text.toStdString();
}

// Two items share the data 7, so the tests can check that the first match wins; every test starts
// with index 0 selected.
class SelectComboItemByDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        combo.addItem(QStringLiteral("one"), 1);
        combo.addItem(QStringLiteral("seven"), 7);
        combo.addItem(QStringLiteral("seven again"), 7);
        combo.addItem(QStringLiteral("nine"), 9);
        combo.setCurrentIndex(0);
    }
    QComboBox combo;
};

// The third argument chooses editable (true) or locked (false); the shown calls return 0, and the
// base colour switches between the locked colour and EditableBackColor().
TEST_F(SelectComboItemByDataTest, SelectsTheFirstMatchAndColoursTheBox)
{
    EXPECT_EQ(SelectComboItemByData(&combo, 7, false), 0);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.palette().color(QPalette::Base), kLockedBackColor);
    EXPECT_EQ(kLockedBackColor, QColor(0xFF, 0xFB, 0xF0));
    EXPECT_TRUE(ComboLocked(&combo));

    EXPECT_EQ(SelectComboItemByData(&combo, 9, true), 0);
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_EQ(combo.palette().color(QPalette::Base), EditableBackColor());
    EXPECT_FALSE(ComboLocked(&combo));
}

// When no item has the data asked for, the selection stays where it was, but the box is still
// coloured and locked or unlocked as asked.
TEST_F(SelectComboItemByDataTest, NoMatchKeepsTheSelectionButStillColoursAndLocks)
{
    combo.setCurrentIndex(3);
    SelectComboItemByData(&combo, 42, false);
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_TRUE(ComboLocked(&combo));
    EXPECT_EQ(combo.palette().color(QPalette::Base), kLockedBackColor);

    SelectComboItemByData(&combo, 42, true);
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_FALSE(ComboLocked(&combo));
    EXPECT_EQ(combo.palette().color(QPalette::Base), EditableBackColor());
}

// Locking removes focus and lets mouse events pass through the box. Unlocking restores the focus
// policy the box had before, so locking a second time must not replace that saved policy with
// NoFocus.
TEST_F(SelectComboItemByDataTest, ALockedBoxTakesNoInputAndUnlockingRestoresIt)
{
    combo.setFocusPolicy(Qt::StrongFocus);
    SelectComboItemByData(&combo, 1, false);
    EXPECT_EQ(combo.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(combo.testAttribute(Qt::WA_TransparentForMouseEvents));
    SelectComboItemByData(&combo, 1, false);  // locking twice keeps the remembered policy
    SelectComboItemByData(&combo, 1, true);
    EXPECT_EQ(combo.focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(combo.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// A null box is accepted and returns 0.
TEST(SelectComboItemByData, NoBoxIsHarmless)
{
    EXPECT_EQ(SelectComboItemByData(nullptr, 1, true), 0);
}

// Strings are compared by UTF-16 code unit, so 'B' (66) comes before 'a' (97), 'é' (233) comes
// after 'z' (122), and a prefix comes before every longer string that starts with it.
TEST(SortStrings, AscendingByCharacterCodeAndStable)
{
    struct Case {
        const char* name;
        QStringList items;
        QStringList sorted;
    };
    const Case cases[] = {
        {"image names", {"ZZ_301A", "ZZ_300B", "ZZ_300A"}, {"ZZ_300A", "ZZ_300B", "ZZ_301A"}},
        {"upper case first", {"b", "B", "a"}, {"B", "a", "b"}},
        {"repeated name kept", {"x", "a", "x", "b"}, {"a", "b", "x", "x"}},
        {"empty", {}, {}},
        {"one", {"only"}, {"only"}},
        {"two out of order", {"b", "a"}, {"a", "b"}},
        {"two in order", {"a", "b"}, {"a", "b"}},
        {"prefix first", {"abc", "ab", "", "a"}, {"", "a", "ab", "abc"}},
        {"odd count", {"e", "d", "c", "b", "a"}, {"a", "b", "c", "d", "e"}},
        {"latin-1 after ascii", {"\u00e9", "z", "A"}, {"A", "z", "\u00e9"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortStrings(c.items), c.sorted) << c.name;
}

// Each string comes from its own fromLatin1 call and so has its own buffer, and the sorted copies
// keep pointing at those buffers. The a strings from indices 0, 2, 4 and 6 must therefore come out
// in that order, ahead of the b strings from indices 1, 3 and 5.
TEST(SortStrings, EqualStringsKeepTheirOrder)
{
    // Equal content in distinct objects: the order of the objects shows through their raw data.
    QStringList items;
    for (int i = 0; i < 7; ++i)
        items << QString::fromLatin1(i % 2 ? "b" : "a");
    QList<const QChar*> before;
    for (const QString& s : items)
        before << s.constData();
    const QStringList sorted = SortStrings(items);
    ASSERT_EQ(sorted.size(), 7);
    QList<const QChar*> after;
    for (const QString& s : sorted)
        after << s.constData();
    const QList<const QChar*> expected{before[0], before[2], before[4], before[6],
                                       before[1], before[3], before[5]};
    EXPECT_EQ(after, expected);
}

// Splitting five items puts 5 / 2 = 2 in the lower half and 3 in the upper half; merging two
// sorted lists interleaves them in order, and merging with an empty list returns the other list as
// it is.
TEST(SortStrings, StepsSplitAtHalfAndMergeLowerFirst)
{
    QStringList lower;
    QStringList upper;
    SplitStringArray({"a", "b", "c", "d", "e"}, lower, upper);
    EXPECT_EQ(lower, (QStringList{"a", "b"}));
    EXPECT_EQ(upper, (QStringList{"c", "d", "e"}));
    EXPECT_EQ(MergeStringArrays({"a", "c", "e"}, {"b", "d"}), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(MergeStringArrays({}, {"b"}), QStringList{"b"});
}

}  // namespace
}  // namespace vl::app
