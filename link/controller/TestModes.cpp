/*
 * Keeps a controller's list of units in constant transmit, matched through SameUnit rather than
 * plain equality, so each unit is held at most once. It also names the connected unit from the
 * current connection's writes, and tells from a request's first payload byte whether it switches
 * constant transmit on or off.
 */
#include "controller/TestModes.h"

#include <vl_link/Protocol.h>

#include <algorithm>

namespace vl::link {

bool ConstantTransmitUnits::Holds(const UnitName& unit) const
{
    return std::any_of(m_units.begin(), m_units.end(), [&unit](const UnitName& u) { return SameUnit(u, unit); });
}

void ConstantTransmitUnits::Add(const UnitName& unit)
{
    if (!Holds(unit))
        m_units.push_back(unit);
}

void ConstantTransmitUnits::Remove(const UnitName& unit)
{
    m_units.erase(std::remove_if(m_units.begin(), m_units.end(), [&unit](const UnitName& u) { return SameUnit(u, unit); }),
                  m_units.end());
}

const UnitName& ConnectedUnit() { return CurrentConnectionWrites().unit; }

std::optional<bool> ConstantTransmitSwitchOf(qint32 command, const QByteArray& payload)
{
    // An empty payload has no sub-command byte to read, so it switches nothing.
    if (command != protocol::Cmd_TestSubCommand || payload.isEmpty())
        return std::nullopt;
    switch (static_cast<quint8>(payload.at(0))) {
    case protocol::kSubConstantTransmitOn: return true;
    case protocol::kSubConstantTransmitOff: return false;
    default: return std::nullopt;
    }
}

}  // namespace vl::link
