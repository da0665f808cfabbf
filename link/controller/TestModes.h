#pragma once

#include "controller/KeptWrites.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace vl::link {

// The units a controller turned constant transmit on for, each until it acknowledges "off".
// A unit is named as the kept writes name it (KeptWrites.h): its boot block's MAC, or its address
// while its boot block reads erased.
class ConstantTransmitUnits {
public:
    bool Holds(const UnitName& unit) const;
    void Add(const UnitName& unit);
    void Remove(const UnitName& unit);

private:
    std::vector<UnitName> m_units;
};

// The unit the current connection reached, as its download named it.
const UnitName& ConnectedUnit();

// What a request switches constant transmit to: on or off for the test sub-command whose payload
// starts with the "on" or "off" sub-command byte (the device reads that first byte, whichever
// path sent it: the controller's members or a raw command); nothing for any other request.
std::optional<bool> ConstantTransmitSwitchOf(qint32 command, const QByteArray& payload);

// The download's part of the controller's constant-transmit rule (clsEthernetController.h).
class ControllerAccess {
public:
    // The unit just read, once its login is decided, when the current controller noted it as in
    // constant transmit: "off" to it; its acknowledgement forgets the note. The same "off" as
    // every other, sent in its turn (Packets.h); inside the download nothing else is on the wire
    // (no query goes out before vlConnected, and each download request is answered or given up
    // before the next), so it goes out at once.
    static void TurnOffConstantTransmitLeftOn();
};

}  // namespace vl::link
