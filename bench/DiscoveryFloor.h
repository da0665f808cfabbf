#pragma once

#include "bench/BoundedWait.h"

#include <QObject>
#include <QUdpSocket>

namespace vl::bench {

// The floor of a discovery scan: the same broadcast request sent from a plain QUdpSocket and the
// wait until every device's reply has come to the reply port. It needs the reply port, so it runs
// while no controller holds it.
class DiscoveryFloor : public QObject {
public:
    DiscoveryFloor();

    bool Bind(QString* problem);
    void Release();

    // Sends one request and returns how many replies carrying the signature came before
    // `expected` were counted or `timeoutMs` passed.
    int Scan(int expected, int timeoutMs);

private:
    void OnDatagrams();

    QUdpSocket m_sender;
    QUdpSocket m_replies;
    BoundedWait m_wait;
    int m_expected = 0;
    int m_received = 0;
};

}  // namespace vl::bench
