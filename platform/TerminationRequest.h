#pragma once

#include <functional>

namespace vl {

// Runs `onRequest` from the event loop when the process receives SIGTERM or SIGINT (a session
// ending, a service manager, Ctrl+C), so that the program can end in an orderly way: inside
// whatever event loop runs then, a modal box's or a wait's included. Installs the handlers once; a
// later call replaces the function. Needs a QCoreApplication.
void OnTerminationRequest(std::function<void()> onRequest);

}  // namespace vl
