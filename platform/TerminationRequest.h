#pragma once

#include <functional>

namespace vl {

// Runs `onRequest` from the event loop when the process receives SIGTERM, SIGINT or SIGHUP (a
// session ending, a service manager, Ctrl+C, the terminal it was started from closed, a remote
// session dropped), so that the program can end in an orderly way: inside
// whatever event loop runs then, a modal box's or a wait's included. Installs the handlers once; a
// later call replaces the function. Needs a QCoreApplication.
void OnTerminationRequest(std::function<void()> onRequest);

}  // namespace vl
