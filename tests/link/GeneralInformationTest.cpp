/*
 * Tests the general information object and the process-wide current instance. A new object reads
 * empty text and zero or false values, except the channel list, which reads 2047 whenever 0 is
 * stored. The current instance can be replaced and ignores a null pointer. ClearVLImages swaps in
 * a different object.
 */
#include <vl_link/FlashImages.h>
#include <vl_link/clsGeneralInformation.h>

#include <gtest/gtest.h>

using namespace vl;
using namespace Qt::StringLiterals;

namespace {

TEST(GeneralInformation, NewObjectHoldsInitialValues)
{
    const clsGeneralInformation info;
    for (const char* name : clsGeneralInformation::PropertyNames()) {
        const QVariant value = info.Property(QLatin1String(name));
        // The channel list is the one property whose initial value is neither empty nor zero.
        if (QLatin1String(name) == "lngChannelList")
            EXPECT_EQ(value, 2047);
        else if (value.metaType().id() == QMetaType::QString)
            EXPECT_EQ(value.toString(), QString()) << name;
        else
            EXPECT_FALSE(value.toBool()) << name << " is 0 or false";
    }
}

TEST(GeneralInformation, ChannelListOfZeroReadsAsChannelsOneToEleven)
{
    clsGeneralInformation info;
    // 8191 and 1 read back as stored; only 0 reads as 2047, and reading twice gives the same
    // result.
    info.set_lngChannelList(8191);
    EXPECT_EQ(info.lngChannelList(), 8191);
    info.set_lngChannelList(0);
    EXPECT_EQ(info.lngChannelList(), 2047);
    EXPECT_EQ(info.lngChannelList(), 2047);
    info.set_lngChannelList(1);
    EXPECT_EQ(info.lngChannelList(), 1);
}

TEST(GeneralInformation, AnotherObjectCanBeMadeCurrent)
{
    const auto before = CurrentGeneralInformation();
    auto replacement = std::make_shared<clsGeneralInformation>();
    replacement->set_strHostName("pc-7");
    SetCurrentGeneralInformation(replacement);
    EXPECT_EQ(CurrentGeneralInformation(), replacement);
    SetCurrentGeneralInformation(nullptr);
    EXPECT_EQ(CurrentGeneralInformation(), replacement) << "an empty pointer changes nothing";
    ClearVLImages();
    // ClearVLImages installs a new current object, but the replacement keeps its state because
    // this test still holds a shared pointer to it.
    EXPECT_NE(CurrentGeneralInformation(), replacement);
    EXPECT_EQ(replacement->strHostName(), "pc-7");
    // Restores the original current object so later tests start from it.
    SetCurrentGeneralInformation(before);
}

}  // namespace
