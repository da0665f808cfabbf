#pragma once

#include <vl_link/QueryRecords.h>

#include <QString>
#include <QVector>

namespace vl::link {

// Device queries and test commands; each returns its empty result when the device does not
// answer as required.
Status ReadStatus();
QString ReadSystemTimer();
IP_Settings ReadIPSettings();
QVector<Network> ReadScannedNetworks();
QVector<Peer_Network> ReadScannedPeerNetworks();
Link_Test ReadLinkTest(qint32 ms);
QString SendSpecificCommand(qint32 code, const QString& text);
bool SetPeerNetwork(const QString& name);
bool SetTransmitMode();
bool TurnOnConstantTransmit();
bool TurnOffConstantTransmit();
bool ClearScannedNetworkList();

}  // namespace vl::link
