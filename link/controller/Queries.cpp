#include "controller/Queries.h"

namespace vl::link {

// The queries are built next; until then each returns its empty result without traffic.
Status ReadStatus() { return {}; }
QString ReadSystemTimer() { return {}; }
IP_Settings ReadIPSettings() { return {}; }
QVector<Network> ReadScannedNetworks() { return {}; }
QVector<Peer_Network> ReadScannedPeerNetworks() { return {}; }
Link_Test ReadLinkTest(qint32) { return {}; }
QString SendSpecificCommand(qint32, const QString&) { return {}; }
bool SetPeerNetwork(const QString&) { return false; }
bool SetTransmitMode() { return false; }
bool TurnOnConstantTransmit() { return false; }
bool TurnOffConstantTransmit() { return false; }
bool ClearScannedNetworkList() { return false; }

}  // namespace vl::link
