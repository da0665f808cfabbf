// The main window in this process and a vexlo-sim device whose radio-card reply reaches the PC
// in pieces: a unit on channel 13 whose card allows channels 1-13 (mask 8191), its channel list
// line coming last and late, as a unit that asks its radio for the list last sends it. The
// program reads the list, so it repairs nothing, asks nothing and saves channel 13 back.

#include "tests/app/e2e/EditorE2ETest.h"

#include "tests/support/WaitUntil.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <gtest/gtest.h>

#include <string>

namespace vl::test {
namespace {

class SplitRadioCardE2ETest : public EditorE2ETest, public ::testing::WithParamInterface<int> {};

TEST_P(SplitRadioCardE2ETest, TheChannelListCountsHoweverLateItsLineComes)
{
    const int gapMs = GetParam();
    // "channel_list: [8191]" and its line feed are the reply's last 21 bytes.
    StartSimWithParameters(
        [](clsParameter_1& par) {
            par.set_lngNetwork_Type(4);
            par.set_lngChannel_ID(13);
        },
        {QStringLiteral("--channel-list"), QStringLiteral("8191"), QStringLiteral("--reboot-ms"), QStringLiteral("500"),
         QStringLiteral("--fault"), QStringLiteral("split:cmd=83,times=1,at=-21,value=%1").arg(gapMs)});
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_TRUE(boxes.shown().empty()) << "a box: " << boxes.shown().front().prompt.toStdString();
    EXPECT_EQ(window->gobjVL()->GeneralInformation()->lngChannelList(), 8191);
    EXPECT_EQ(window->gobjVL()->Parameter_1()->lngChannel_ID(), 13);

    const int boots = sim->Boots(1);
    ChooseMenuItem("mnuCommandsSaveSettings");
    ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) > boots; }, 15000)) << "the device did not restart";
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_EQ(FlashParameter(1, 2, "lngChannel_ID").toInt(), 13) << "the save wrote another channel";
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Gaps, SplitRadioCardE2ETest, ::testing::Values(25, 300),
                         [](const auto& row) { return std::to_string(row.param) + "ms"; });

}  // namespace
}  // namespace vl::test
