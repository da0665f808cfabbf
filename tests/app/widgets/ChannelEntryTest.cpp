// The channel list built from a card's channel mask, and channel numbers typed into such a list:
// one digit, two digits within the wait, the wait running out, and keys that are no second digit.

#include "widgets/ChannelEntry.h"

#include "tests/support/WaitUntil.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace vl::test {
namespace {

using vl::app::ChannelEntry;
using vl::app::FillChannelList;

// Collects the channel numbers stored as item data and checks that each item's text is "Channel "
// plus that same number, so text and data cannot drift apart.
std::vector<int> Channels(const QComboBox& list)
{
    std::vector<int> channels;
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.itemText(i), QStringLiteral("Channel %1").arg(list.itemData(i).toInt()));
        channels.push_back(list.itemData(i).toInt());
    }
    return channels;
}

struct MaskCase {
    const char* name;
    qint32 mask;
    std::vector<int> channels;
};

class ChannelListTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ChannelListTest, ListsTheChannelsOfTheMaskInOrderWithoutASelection)
{
    QComboBox list;
    // The leftover item must be gone after filling, showing the list is cleared first, and no item
    // may be left selected.
    list.addItem(QStringLiteral("left over"));
    FillChannelList(&list, GetParam().mask);
    EXPECT_EQ(Channels(list), GetParam().channels);
    EXPECT_EQ(list.currentIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, ChannelListTest,
    ::testing::Values(MaskCase{"ChannelsOneToEleven", 2047, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                      MaskCase{"NoChannel", 0, {}},
                      MaskCase{"OnlyBitsAboveFifteen", static_cast<qint32>(0xFFFF0000U), {}},
                      MaskCase{"AllSixteen", 0xFFFF, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                      MaskCase{"SomeChannels", 0b1000'0100'0000'0101, {1, 3, 11, 16}}),
    [](const auto& row) { return std::string(row.param.name); });

struct KeysCase {
    const char* name;
    qint32 mask;
    QString keys;     // typed one after the other, each within the wait
    int selected;     // the channel selected afterwards; 0: none
    bool waiting;     // a second digit is awaited afterwards
};

class ChannelKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(ChannelKeysTest, SelectsTheTypedChannel)
{
    const KeysCase& c = GetParam();
    QComboBox list;
    FillChannelList(&list, c.mask);
    ChannelEntry entry;
    entry.Watch(&list);
    // Each character goes in as its own key click, all well within the second-digit wait, since no
    // time passes between them.
    for (const QChar key : c.keys)
        QTest::keyClicks(&list, QString(key));
    // No selection is recorded as 0, which no channel uses.
    EXPECT_EQ(list.currentIndex() < 0 ? 0 : list.currentData().toInt(), c.selected);
    EXPECT_EQ(entry.mblnChannelSecondDigit(), c.waiting);
    EXPECT_EQ(entry.trmComboBox().Enabled(), c.waiting);
    if (c.waiting) {
        // While a second digit is awaited, the timer must run with the second-digit interval;
        // otherwise it must be stopped.
        EXPECT_EQ(entry.trmComboBox().Interval(), ChannelEntry::kSecondDigitMs);
    }
}

constexpr qint32 kSixteen = 0xFFFF;
constexpr qint32 kEleven = 2047;

INSTANTIATE_TEST_SUITE_P(
    Keys, ChannelKeysTest,
    ::testing::Values(KeysCase{"OneWaitsForASecondDigit", kSixteen, QStringLiteral("1"), 1, true},
                      KeysCase{"OneOneIsEleven", kSixteen, QStringLiteral("11"), 11, false},
                      KeysCase{"OneZeroIsTen", kSixteen, QStringLiteral("10"), 10, false},
                      KeysCase{"OneSixIsSixteen", kSixteen, QStringLiteral("16"), 16, false},
                      KeysCase{"OneNineKeepsOneWhereNineteenIsMissing", kSixteen, QStringLiteral("19"), 1, false},
                      KeysCase{"OneTwoKeepsOneWhereTwelveIsMissing", kEleven, QStringLiteral("12"), 1, false},
                      KeysCase{"PlusAfterOneStartsAfresh", kSixteen, QStringLiteral("1+"), 1, false},
                      KeysCase{"ADigitAfterPlusIsAFirstDigit", kSixteen, QStringLiteral("1+2"), 2, false},
                      KeysCase{"LetterAfterOneStartsAfresh", kSixteen, QStringLiteral("1a"), 1, false},
                      KeysCase{"OneAfterOneOneWaitsAgain", kSixteen, QStringLiteral("111"), 1, true},
                      KeysCase{"DigitTwoToNineSelectsAtOnce", kSixteen, QStringLiteral("7"), 7, false},
                      KeysCase{"ZeroFirstDoesNothing", kSixteen, QStringLiteral("0"), 0, false},
                      KeysCase{"LetterFirstDoesNothing", kSixteen, QStringLiteral("x"), 0, false},
                      KeysCase{"FourThenOneThreeKeepsOneWhereThirteenIsMissing", kEleven, QStringLiteral("413"), 1, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ChannelEntryTest, TheWaitRunsOutAfterHalfASecondAndTheNextDigitStandsAlone)
{
    QComboBox list;
    FillChannelList(&list, kSixteen);
    ChannelEntry entry;
    entry.Watch(&list);
    // The spy counts the timer's firings, so the test can tell that exactly one tick ended the
    // wait.
    QSignalSpy ticks(&entry.trmComboBox(), &VBTimer::Timer);
    QTest::keyClicks(&list, QStringLiteral("1"));
    ASSERT_TRUE(entry.mblnChannelSecondDigit());
    // Gives the timer up to three seconds to end the wait by itself.
    ASSERT_TRUE(WaitUntil([&] { return !entry.mblnChannelSecondDigit(); }, 3000));
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_FALSE(entry.trmComboBox().Enabled());
    EXPECT_EQ(list.currentData().toInt(), 1);

    // Once the wait has run out, a 2 is a fresh first digit and selects channel 2, not 12.
    QTest::keyClicks(&list, QStringLiteral("2"));
    EXPECT_EQ(list.currentData().toInt(), 2);
    EXPECT_FALSE(entry.mblnChannelSecondDigit());
}

}  // namespace
}  // namespace vl::test
