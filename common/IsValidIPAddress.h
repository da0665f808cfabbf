#pragma once

#include <QString>

namespace vl {

// True when the text is four parts separated by dots, each converting to a whole number from
// 0 to 255 by the run time's text-to-integer conversion (blanks ignored, fractions rounded).
// The fourth part is everything after the third dot.
bool IsValidIPAddress(const QString& text);

}  // namespace vl
