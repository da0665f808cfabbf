/*
 * Puts its own message box responder in place for as long as the object lives, keeping the one it
 * replaced so that the destructor can restore it.
 */
#include "bench/UnexpectedBoxes.h"

#include <cstdio>

namespace vl::bench {

UnexpectedBoxes::UnexpectedBoxes()
{
    m_previous = SetMsgBoxResponder([this](const MsgBoxCall& call) {
        m_prompts << call.prompt;
        std::fprintf(stderr, "vl_bench: unexpected message box \"%s\": %s\n", qPrintable(call.title),
                     qPrintable(call.prompt));
        return DefaultMsgBoxResult(call.style);
    });
}

UnexpectedBoxes::~UnexpectedBoxes() { SetMsgBoxResponder(m_previous); }

}  // namespace vl::bench
