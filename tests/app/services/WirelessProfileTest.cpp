/*
 * Tests clsWirelessProfile's accessors: plain setters and getters for names and numeric settings,
 * and indexed setters and getters for each WEP key slot. Key indexes outside the valid range read
 * back as zero or empty and leave the stored slots untouched.
 */
#include "editor/clsWirelessProfile.h"

#include <gtest/gtest.h>

namespace vl::app {
namespace {

TEST(clsWirelessProfile, ScalarPropertiesKeepTheirOwnValues)
{
    clsWirelessProfile p;
    p.set_strProfile_Name(QStringLiteral("Office"));
    p.set_strNetwork_Name(QStringLiteral("NET-1"));
    p.set_strPartner_Name(QStringLiteral("Bridge"));
    // Distinct values 1 to 6 make a getter wired to the wrong field fail.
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
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        // Offsets 10 and 20 keep each slot's values distinct from one another and across
        // properties, so a slot mix-up shows.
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
    // Every valid slot is filled first, so a stray write from a bad index would show as a changed
    // slot afterwards.
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        p.set_lngWEP_Length(key, 7);
        p.set_strWEP_Key(key, QStringLiteral("kept"));
        p.set_lngWEP_Encryption_Type(key, 8);
    }
    // 4 lies just past the last slot, and INT_MIN and INT_MAX probe the extremes of the index
    // type.
    for (int bad : {-1, 4, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(bad);
        p.set_lngWEP_Length(bad, 99);
        p.set_strWEP_Key(bad, QStringLiteral("lost"));
        p.set_lngWEP_Encryption_Type(bad, 99);
        EXPECT_EQ(p.lngWEP_Length(bad), 0);
        EXPECT_TRUE(p.strWEP_Key(bad).isEmpty());
        EXPECT_EQ(p.lngWEP_Encryption_Type(bad), 0);
    }
    // All slots still hold the values written before the bad indexes, so out-of-range writes
    // touched nothing.
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        EXPECT_EQ(p.lngWEP_Length(key), 7);
        EXPECT_EQ(p.strWEP_Key(key), QStringLiteral("kept"));
        EXPECT_EQ(p.lngWEP_Encryption_Type(key), 8);
    }
}

}  // namespace
}  // namespace vl::app
