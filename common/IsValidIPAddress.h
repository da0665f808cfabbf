#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vl {

// The one address rule of both deliverables, for every typed address, mask and gateway: four
// decimal numbers 0-255 of one to three digits, separated by single dots, with blanks allowed
// only around the whole text. Any other text (a fifth part, blanks or letters inside, exponents,
// "&H" prefixes, signs) is refused, so no part is read in a way the operator did not mean.

// The address as its 32-bit value, first octet in the most significant byte; nothing when the
// text breaks the rule.
std::optional<quint32> ParseDottedQuad(const QString& text);

// The address in its plain form ("010.1.0.001 " gives "10.1.0.1"): the text to store or send
// for a typed address, so that what was checked is exactly what is written.
std::optional<QString> CanonicalDottedQuad(const QString& text);

// The plain form of a 32-bit address value (first octet most significant).
QString DottedQuadText(quint32 address);

// True when the text follows the rule.
bool IsValidIPAddress(const QString& text);

}  // namespace vl
