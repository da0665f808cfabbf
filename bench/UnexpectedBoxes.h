#pragma once

#include "platform/MsgBox.h"

#include <QStringList>

namespace vl::bench {

// While it lives, every message box is answered with its default button, named on standard error
// and kept: the bench expects none, and a box shown headless would wait for ever. The responder
// before it comes back when it is destroyed.
class UnexpectedBoxes {
public:
    UnexpectedBoxes();
    ~UnexpectedBoxes();
    UnexpectedBoxes(const UnexpectedBoxes&) = delete;
    UnexpectedBoxes& operator=(const UnexpectedBoxes&) = delete;

    // The prompts of the boxes shown so far.
    const QStringList& Prompts() const { return m_prompts; }

private:
    QStringList m_prompts;
    MsgBoxResponder m_previous;
};

}  // namespace vl::bench
