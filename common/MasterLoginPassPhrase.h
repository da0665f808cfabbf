#pragma once

#include <QString>

namespace vl {

// The pass phrase that unlocks the component's write operations (`LogIn`). Set at build time;
// never logged or shown.
QString MasterLoginPassPhrase();

}  // namespace vl
