#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace vl::bench {

// Discovery of large installations: the component's Get_VLTable at the default scan level with
// hundreds of simulated devices answering every broadcast at once, and what the kernel lets the
// reply socket hold.
struct DiscoveryFigures {
    int rounds = 0;
    QStringList notes;

    // The reply socket of the component: its receive buffer as asked for and as granted, and the
    // cap the kernel puts on an unprivileged request.
    qint64 bufferAsked = 0;
    qint64 bufferGranted = -1;
    qint64 receiveBufferMax = -1;
    // A burst sent at the reply port while the thread does not read: how many datagrams of
    // `burstBytes` bytes the socket held.
    int burstSent = 0;
    int burstBytes = 0;
    int burstHeld = -1;

    struct Case {
        QString what;
        int devices = 0;
        std::vector<double> wallMs;        // Get_VLTable, per run
        std::vector<int> found;            // devices it returned, per run
        std::vector<qint64> rcvbufErrors;  // the lab's RcvbufErrors rise over the run, per run (-1: unread)
        double startMs = -1;               // the devices' start (the simulator process: until "ready")
        qint64 residentKiB = -1;           // the simulator process's VmRSS once ready
        QStringList notes;
    };
    std::vector<Case> cases;
};

// `simulatorPath` is the vexlo-sim executable; `rounds` scan runs are measured per case.
DiscoveryFigures MeasureDiscovery(const QString& simulatorPath, int rounds);

void PrintDiscoveryFigures(const DiscoveryFigures& figures);

}  // namespace vl::bench
