#include "common/IsValidIPAddress.h"

#include "platform/VBConvert.h"

namespace vl {

namespace {

bool isOctet(const QString& part)
{
    const auto value = CLngText(part);
    return value && *value >= 0 && *value <= 255;
}

}  // namespace

bool IsValidIPAddress(const QString& text)
{
    QString rest = text;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(u'.');
        if (dot < 0 || !isOctet(rest.left(dot)))
            return false;
        rest = rest.mid(dot + 1);
    }
    return !rest.isEmpty() && isOctet(rest);
}

}  // namespace vl
