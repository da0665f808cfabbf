/*
 * Turns a port box's text into a verdict. Text that yields no number, or a number below the
 * window's lowest port, is Invalid; above 65535 is AboveMaximum; below 1024 is Reserved; anything
 * else is Accepted with its port, so "80" gives Reserved, 80.
 */
#include "editor/SerialPortNumbers.h"

#include "program/PlainNumber.h"

#include <optional>

namespace vl::app {

PortVerdict CheckPortNumber(const QString& text, qint32 lowest)
{
    const std::optional<qint64> number = PlainDigits(text);
    if (!number || *number < lowest)
        return {PortCheck::Invalid, 0};
    if (*number > kHighestPort)
        return {PortCheck::AboveMaximum, 0};
    const auto port = static_cast<qint32>(*number);
    return {port < kFirstUnreservedPort ? PortCheck::Reserved : PortCheck::Accepted, port};
}

}  // namespace vl::app
