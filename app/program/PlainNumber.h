#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace vl::app {

// Whole numbers as the program's number boxes take them: ASCII digits, after a minus sign where a
// negative number is allowed. No blanks, plus sign, fraction, exponent or "&H" prefix, so that no
// text is read as a number the operator did not write.

// The value of one or more ASCII digits and nothing else; a run too long to count reads as
// kPlainDigitsCeiling, so that it still compares above every limit.
inline constexpr qint64 kPlainDigitsCeiling = 1000000000000LL;
std::optional<qint64> PlainDigits(QStringView text);

// Digits with an optional leading minus, within the signed 32-bit range.
std::optional<qint32> PlainDecimal(QStringView text);

}  // namespace vl::app
