#pragma once

#include "platform/MsgBox.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace vl::test {

// Answers the system's message boxes during a test. Each expected box is announced with the
// text it must contain and the button that answers it; a box nobody announced fails the test
// (and is answered with its default button). Leaving scope checks that every announced box came.
class ScriptedMsgBoxes {
public:
    ScriptedMsgBoxes();
    ~ScriptedMsgBoxes();
    ScriptedMsgBoxes(const ScriptedMsgBoxes&) = delete;
    ScriptedMsgBoxes& operator=(const ScriptedMsgBoxes&) = delete;

    // The next box must contain `textPart`; it is answered with `answer`. `whileOpen`, when
    // given, runs before the answer, as events would while the operator reads the box: it may
    // run the event loop, as the box's own loop does.
    ScriptedMsgBoxes& expect(const QString& textPart, MsgBoxResult answer = vbOK,
                             std::function<void()> whileOpen = {});

    // Every box shown so far, in order.
    const std::vector<MsgBoxCall>& shown() const { return m_shown; }

private:
    struct Expected {
        QString textPart;
        MsgBoxResult answer;
        std::function<void()> whileOpen;
    };
    MsgBoxResult answer(const MsgBoxCall& call);

    std::deque<Expected> m_expected;
    std::vector<MsgBoxCall> m_shown;
    MsgBoxResponder m_previous;
};

}  // namespace vl::test
