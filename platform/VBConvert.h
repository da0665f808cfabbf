#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vl {

// The original run time's conversion of text to a 32-bit integer: surrounding blanks are
// ignored; an optional sign; decimal digits with an optional fraction and exponent, rounded
// to the nearest whole number (a half goes to the even neighbour); or &H / &O followed by
// hexadecimal / octal digits. Anything else, or a value outside the 32-bit range, fails.
std::optional<std::int32_t> CLngText(const QString& text);

}  // namespace vl
