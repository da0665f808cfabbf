#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vl {

// The original run time's conversions of text to numbers. Numbers are decimal (sign, digits,
// fraction, exponent with E or D) or &H / &O digits with an optional trailing &; a radix number
// that fits in 16 bits without the & is a 16-bit value (&HFFFF is -1), otherwise 32 bits.

// Val: blanks, tabs and line feeds anywhere are skipped and the longest leading number is
// taken; a text without one is 0. Fails only when the number overflows.
std::optional<double> ValText(const QString& text);

// CDbl: the whole text, surrounding blanks aside, must be a number.
std::optional<double> CDblText(const QString& text);

// CLng: as CDbl, rounded to the nearest whole number (a half goes to the even neighbour);
// fails outside the 32-bit range.
std::optional<std::int32_t> CLngText(const QString& text);

}  // namespace vl
