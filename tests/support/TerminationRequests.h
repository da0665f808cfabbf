#pragma once

#include "shell/frmMain.h"

#include "platform/MsgBox.h"
#include "platform/TerminationRequest.h"

#include <memory>

namespace vl::test {

// Hands SIGTERM, SIGINT and SIGHUP to the test's main window, as the program's main does, while it
// stands; then takes the handler away and lets message boxes write again.
class TerminationRequestsTo {
public:
    explicit TerminationRequestsTo(const std::unique_ptr<vl::app::frmMain>& window)
    {
        vl::OnTerminationRequest([&window] {
            if (window)
                window->RequestTermination();
        });
    }
    ~TerminationRequestsTo()
    {
        vl::OnTerminationRequest({});
        vl::SetMsgBoxesAnsweredWithoutWriting(false);
    }
    TerminationRequestsTo(const TerminationRequestsTo&) = delete;
    TerminationRequestsTo& operator=(const TerminationRequestsTo&) = delete;
};

}  // namespace vl::test
