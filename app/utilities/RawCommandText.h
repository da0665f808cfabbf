#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vl::app {

// The command code typed into the raw command window: one or two hexadecimal digits of either
// case, blanks around them ignored, so every code read is a command byte 0-255. Any other text
// is no code, and nothing may be sent for it.
std::optional<qint32> ParseCommandCode(const QString& text);

// A raw reply as the response box shows it: the Latin-1 characters as they are, each line feed a
// line break, every other control byte (0x00-0x1F, 0x7F-0x9F) as \xNN with upper-case digits, so
// a binary reply stays readable and nothing in it is taken for layout.
QString ResponseDisplayText(const QString& reply);

}  // namespace vl::app
