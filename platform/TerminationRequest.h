#pragma once

#include <functional>

namespace vl {

// Runs `onRequest` on the event loop's thread when the process receives SIGTERM or SIGINT (a
// session ending, a service manager, Ctrl+C), so that the program can close as if its window were
// closed. Installs the handlers once; a later call replaces the function. Needs a
// QCoreApplication.
void OnTerminationRequest(std::function<void()> onRequest);

}  // namespace vl
