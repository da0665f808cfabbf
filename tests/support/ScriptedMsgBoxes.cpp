/*
 * Replaces the program's message-box responder for as long as the object lives, answering each box
 * from a queue of announced expectations in order and recording every box shown. The destructor
 * puts the earlier responder back and fails the test once for each announcement still unused.
 */
#include "tests/support/ScriptedMsgBoxes.h"

#include <gtest/gtest.h>

namespace vl::test {

ScriptedMsgBoxes::ScriptedMsgBoxes()
{
    m_previous = SetMsgBoxResponder([this](const MsgBoxCall& call) { return answer(call); });
}

ScriptedMsgBoxes::~ScriptedMsgBoxes()
{
    // The earlier responder goes back before the failures are reported.
    SetMsgBoxResponder(std::move(m_previous));
    for (const auto& e : m_expected)
        ADD_FAILURE() << "expected message box never shown: " << e.textPart.toStdString();
}

ScriptedMsgBoxes& ScriptedMsgBoxes::expect(const QString& textPart, MsgBoxResult answer,
                                           std::function<void()> whileOpen)
{
    m_expected.push_back({textPart, answer, std::move(whileOpen)});
    return *this;
}

MsgBoxResult ScriptedMsgBoxes::answer(const MsgBoxCall& call)
{
    m_shown.push_back(call);
    // The box is still answered with its style's default, so the code under test goes on running.
    if (m_expected.empty()) {
        ADD_FAILURE() << "unexpected message box: [" << call.title.toStdString() << "] "
                      << call.prompt.toStdString();
        return DefaultMsgBoxResult(call.style);
    }
    // A copy, because popping destroys the front entry and whileOpen may itself call expect.
    const Expected next = m_expected.front();
    m_expected.pop_front();
    EXPECT_TRUE(call.prompt.contains(next.textPart))
        << "message box [" << call.prompt.toStdString() << "] does not contain ["
        << next.textPart.toStdString() << "]";
    if (next.whileOpen)
        next.whileOpen();
    return next.answer;
}

}  // namespace vl::test
