#include "editor/SerialPortNumbers.h"

#include "program/PlainNumber.h"

#include <optional>

namespace vl::app {

PortVerdict CheckPortNumber(const QString& text)
{
    const std::optional<qint64> number = PlainDigits(text);
    // Port 0 names no port at all.
    if (!number || *number < kLowestPort)
        return {PortCheck::Invalid, 0};
    if (*number > kHighestPort)
        return {PortCheck::AboveMaximum, 0};
    const auto port = static_cast<qint32>(*number);
    return {port < kFirstUnreservedPort ? PortCheck::Reserved : PortCheck::Accepted, port};
}

}  // namespace vl::app
