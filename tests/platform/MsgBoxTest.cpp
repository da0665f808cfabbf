#include "platform/MsgBox.h"
#include "tests/support/ScriptedMsgBoxes.h"

#include <gtest/gtest.h>

namespace {

TEST(MsgBox, ResponderAnswersAndSeesTheDefaultTitle)
{
    vl::test::ScriptedMsgBoxes boxes;
    boxes.expect("Save changes", vl::vbNo).expect("Device says", vl::vbOK);
    EXPECT_EQ(vl::MsgBox("Save changes?", vl::vbYesNoCancel + vl::vbQuestion), vl::vbNo);
    EXPECT_EQ(vl::MsgBox("Device says <b>hi</b>", vl::vbCritical, "Memory Fault Error"), vl::vbOK);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].title, "Vantelo");
    EXPECT_EQ(boxes.shown()[0].buttons(), vl::vbYesNoCancel);
    EXPECT_EQ(boxes.shown()[0].icon(), vl::vbQuestion);
    EXPECT_EQ(boxes.shown()[1].title, "Memory Fault Error");
}

TEST(MsgBox, ResponderIsRestoredWhenTheScriptEnds)
{
    int calls = 0;
    auto previous = vl::SetMsgBoxResponder([&](const vl::MsgBoxCall&) { ++calls; return vl::vbRetry; });
    {
        vl::test::ScriptedMsgBoxes boxes;
        boxes.expect("inner", vl::vbYes);
        EXPECT_EQ(vl::MsgBox("inner", vl::vbYesNo), vl::vbYes);
    }
    EXPECT_EQ(vl::MsgBox("outer", vl::vbRetryCancel), vl::vbRetry);
    EXPECT_EQ(calls, 1);
    vl::SetMsgBoxResponder(previous);
}

struct DefaultCase {
    int style;
    vl::MsgBoxResult expected;
};

TEST(MsgBox, DefaultButtonFollowsTheStyle)
{
    const DefaultCase cases[] = {
        {vl::vbOKOnly, vl::vbOK},
        {vl::vbYesNo, vl::vbYes},
        {vl::vbYesNo + vl::vbDefaultButton2, vl::vbNo},
        {vl::vbYesNoCancel + vl::vbDefaultButton3, vl::vbCancel},
        {vl::vbAbortRetryIgnore + vl::vbDefaultButton2, vl::vbRetry},
        {vl::vbOKCancel + vl::vbDefaultButton3, vl::vbOK},  // no third button: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(vl::DefaultMsgBoxResult(c.style), c.expected) << "style " << c.style;
}

}  // namespace
