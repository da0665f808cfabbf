#pragma once

#include <vl_link/QueryRecords.h>

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace vl::link {

// Device queries and test commands. Each sends one request (in its turn, after any request on
// the wire, Packets.h) and returns its empty result when the device does not
// acknowledge it or its reply is malformed: a record missing, repeating or adding a counted key,
// a list whose "number" is absent, below 1 or above 1024, or that carries more items than
// announced. A text reply is read whole by what its reader keeps (Packets.h): a record once it
// holds every key of its record (counted or not: a status's "vendor" and "network_type", a link
// test's "vendor"), a list once it holds the items it announced with each of their keys, the
// system timer once it holds "sys_time"; a raw command's reply is everything that arrived within
// its wait.
Status ReadStatus();
QString ReadSystemTimer();
IP_Settings ReadIPSettings();
QVector<Network> ReadScannedNetworks();
QVector<Peer_Network> ReadScannedPeerNetworks();
Link_Test ReadLinkTest(qint32 ms);
// Any command code 0-255 with the text as payload; the whole reply text when acknowledged.
// Codes that erase, write, load an address, lock or reboot are not sent unless the component
// is unlocked and logged in as Master or Read_Write.
QString SendSpecificCommand(qint32 code, const QString& text);
// The same; nothing when the device did not acknowledge it (or it was not sent). `arriving`, when
// given, is told the reply text as it stands each time a piece of it arrives.
std::optional<QString> SpecificCommandReply(qint32 code, const QString& text,
                                            const std::function<void(const QString&)>& arriving = {});
// These return whether the device acknowledged.
bool SetPeerNetwork(const QString& name);
bool SetTransmitMode();
bool TurnOnConstantTransmit();
bool TurnOffConstantTransmit();
bool ClearScannedNetworkList();

}  // namespace vl::link
