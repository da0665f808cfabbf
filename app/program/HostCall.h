#pragma once

#include <utility>

namespace vl::app {

// Calls a host callback when the host provides it: an empty one stands for a statement with
// nothing to act on, which is skipped.
template <typename F, typename... Args>
void Call(const F& f, Args&&... args)
{
    if (f)
        f(std::forward<Args>(args)...);
}

}  // namespace vl::app
