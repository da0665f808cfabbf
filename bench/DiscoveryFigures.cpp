/*
 * Measures how discovery behaves with many devices answering at once, and prints the results as a
 * table. MeasureDiscovery runs four stages in a fixed order: a datagram burst at the reply port,
 * scans against 250 and then 1000 devices simulated in this process, and scans against 1000
 * devices in a separate simulator process when its executable exists. Every stage writes into one
 * shared DiscoveryFigures. Failures become notes rather than aborting the run.
 * PrintDiscoveryFigures only reads that structure, so it must run after MeasureDiscovery.
 */
#include "bench/DiscoveryFigures.h"

#include "bench/BoundedWait.h"
#include "bench/Clock.h"
#include "bench/DefaultScanLevel.h"
#include "bench/FigureTable.h"
#include "bench/ProgramProcess.h"
#include "bench/UdpCounters.h"
#include "bench/UnexpectedBoxes.h"

#include "controller/Discovery.h"
#include "sim/Simulator.h"

#include <vl_link/Protocol.h>
#include <vl_link/VL_Block.h>
#include <vl_link/clsEthernetController.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>

#include <cstdio>
#include <memory>

namespace vl::bench {

namespace {

namespace p = vl::protocol;

// A large installation, as in the field, and a segment full to the table's limit.
constexpr int kLargeInstallation = 250;
// Each size gets its own in-process case, and the full segment is also the device count given to
// the separate simulator process.
constexpr int kFullSegment = 1000;
// The burst at the reply port: datagrams of about a discovery reply's size, more than a buffer
// of several MiB holds.
constexpr int kBurstDatagrams = 10000;
// 10000 datagrams of 256 bytes come to about 2.4 MiB of payload, before the kernel's per-datagram
// overhead.
constexpr int kBurstBytes = 256;
// Caps how long the simulator process may take to print its ready line.
constexpr int kSimulatorLimitMs = 60000;
// Used twice at most, once after terminate and once after kill, so ending the process can take up
// to 10 s.
constexpr int kSimulatorEndMs = 5000;

// The datagrams a socket holds unread: a burst from a device address at the reply port while
// this thread does not read, less those the kernel dropped.
void MeasureBurst(DiscoveryFigures& f)
{
    // If the bind fails, bufferGranted stays at -1 and burstHeld stays at -1, so both print as
    // n/a.
    vl::link::Discovery discovery;
    if (!discovery.Bind()) {
        f.notes << QStringLiteral("the reply port could not be bound for the burst");
        return;
    }
    // The requested and granted sizes can differ because the kernel doubles the request and caps
    // it, as the printed header explains.
    f.bufferAsked = vl::link::kReplyBufferRequest;
    f.bufferGranted = discovery.ReplyBufferBytes();
    QUdpSocket device;
    // Binding the sender to this fixed address makes it the datagrams' source. The bind fails on a
    // host without that address, and the burst figures then keep their defaults.
    if (!device.bind(QHostAddress(QStringLiteral("10.77.0.11")), 0)) {
        f.notes << QStringLiteral("burst: no device address: ") + device.errorString();
        return;
    }
    const QByteArray datagram(kBurstBytes, 'x');
    const QHostAddress pc(QStringLiteral("10.77.0.1"));
    const UdpCounters before = ReadUdpCounters();
    int sent = 0;
    // The loop stops at the first write that is not sent whole, so sent can end below
    // kBurstDatagrams.
    while (sent < kBurstDatagrams && device.writeDatagram(datagram, pc, p::kDiscoveryReplyPort) == datagram.size())
        ++sent;
    // The drop count is the rise in the RcvbufErrors counter over the burst. A negative value
    // means the counter was unreadable, and burstHeld then stays -1.
    const qint64 dropped = RcvbufErrorsBetween(before, ReadUdpCounters());
    f.burstSent = sent;
    f.burstBytes = kBurstBytes;
    // For example, 10000 sent with 3200 dropped gives 6800 datagrams held.
    if (dropped >= 0)
        f.burstHeld = sent - static_cast<int>(dropped);
    // The held datagrams go with the socket, unread.
}

// `rounds` scan runs of one controller at the default scan level.
void ScanRuns(DiscoveryFigures::Case& c, int rounds)
{
    // One controller serves every round of the case, so each later run reuses the state left by
    // the earlier ones.
    const auto controller = std::make_unique<vl::clsEthernetController>();
    for (int round = 0; round < rounds; ++round) {
        QVector<VL_Block> blocks;
        // Each round reads the scan level afresh into locals, and those locals are what
        // Get_VLTable receives.
        qint32 between = DefaultScanLevel().timeBetweenScans;
        qint32 number = DefaultScanLevel().numberOfScans;
        // Reading the counters immediately around the call attributes each rise in RcvbufErrors to
        // that run alone.
        const UdpCounters before = ReadUdpCounters();
        const Instant start = Now();
        // wallMs, rcvbufErrors and found are pushed together, so index i in each vector describes
        // the same run.
        const qint32 found = controller->Get_VLTable(blocks, between, number);
        c.wallMs.push_back(Ms(Now().wallNs - start.wallNs));
        c.rcvbufErrors.push_back(RcvbufErrorsBetween(before, ReadUdpCounters()));
        c.found.push_back(found);
    }
}

// Runs the simulated devices inside this process, so their replies and the controller's reads
// share one process.
void MeasureInProcess(DiscoveryFigures& f, int devices, int rounds)
{
    DiscoveryFigures::Case c;
    c.what = QStringLiteral("%1 devices in this process").arg(devices);
    c.devices = devices;
    {
        vl::sim::Simulator sim;
        sim.AddDevices(devices);
        QString problem;
        const Instant start = Now();
        // If start fails, startMs stays -1 and no runs are recorded, so the case's rows print n/a
        // and its note explains why.
        if (sim.Start(&problem)) {
            c.startMs = Ms(Now().wallNs - start.wallNs);
            ScanRuns(c, rounds);
        } else {
            c.notes << QStringLiteral("cannot start the simulated devices: %1 (%2 devices need the lab's /22: "
                                      "scripts/bench)")
                           .arg(problem)
                           .arg(devices);
        }
    }
    f.cases.push_back(c);
}

// The devices as their own process, as on a segment: the replies arrive while this process waits
// and reads.
void MeasureSimulatorProcess(DiscoveryFigures& f, const QString& simulatorPath, int devices, int rounds)
{
    // This case counts as the simulator-process case because residentKiB is set only here;
    // PrintDiscoveryFigures relies on that to add its memory row.
    DiscoveryFigures::Case c;
    c.what = QStringLiteral("%1 devices, a vexlo-sim process").arg(devices);
    c.devices = devices;
    QProcess sim;
    QByteArray output;
    BoundedWait wait;
    // For 1000 devices the expected line is "ready 1000\n".
    const QByteArray ready = QByteArrayLiteral("ready ") + QByteArray::number(devices) + '\n';
    // Output is accumulated because the ready line may arrive split across several reads.
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&] {
        output += sim.readAllStandardOutput();
        if (output.contains(ready))
            wait.Quit();
    });
    // Quitting on finished keeps a process that exits early from holding the wait for the full 60
    // s.
    QObject::connect(&sim, &QProcess::finished, [&] { wait.Quit(); });
    const Instant start = Now();
    sim.start(simulatorPath, {QStringLiteral("--devices"), QString::number(devices)});
    // Run returns on the first Quit or after kSimulatorLimitMs.
    wait.Run(kSimulatorLimitMs);
    // Readiness is judged from the output, because the wait ends the same way on ready, on exit
    // and on timeout.
    if (!output.contains(ready)) {
        c.notes << QStringLiteral("vexlo-sim --devices %1 did not become ready: %2")
                       .arg(devices)
                       .arg(QString::fromLocal8Bit(sim.readAllStandardError()).trimmed());
    } else {
        c.startMs = Ms(Now().wallNs - start.wallNs);
        // Memory is read once the process is ready and before any scan.
        c.residentKiB = ProcessStatusKiB(sim.processId(), QStringLiteral("VmRSS"));
        ScanRuns(c, rounds);
    }
    // The process is stopped politely first and killed only if it is still running after 5 s.
    if (sim.state() != QProcess::NotRunning) {
        sim.terminate();
        if (!sim.waitForFinished(kSimulatorEndMs)) {
            sim.kill();
            sim.waitForFinished(kSimulatorEndMs);
        }
    }
    f.cases.push_back(c);
}

QString Joined(const std::vector<int>& values)
{
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    return texts.join(QStringLiteral(", "));
}

// Negative values print as n/a, matching the -1 that marks an unread counter.
QString Joined(const std::vector<qint64>& values)
{
    QStringList texts;
    for (qint64 value : values)
        texts << (value < 0 ? QStringLiteral("n/a") : QString::number(value));
    return texts.join(QStringLiteral(", "));
}

// For example, 8388608 bytes gives "8.00 MiB". Negative values, which mark unknown sizes, print as
// n/a.
QString MiBText(qint64 bytes)
{
    return bytes < 0 ? QStringLiteral("n/a") : QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" MiB");
}

}  // namespace

// boxes is created before any stage and read after the last one, so any message box raised during
// the measurement is reported.
DiscoveryFigures MeasureDiscovery(const QString& simulatorPath, int rounds)
{
    DiscoveryFigures figures;
    figures.rounds = rounds;
    figures.receiveBufferMax = ReceiveBufferMax();
    const UnexpectedBoxes boxes;
    MeasureBurst(figures);
    MeasureInProcess(figures, kLargeInstallation, rounds);
    MeasureInProcess(figures, kFullSegment, rounds);
    // A missing executable skips only this case and records a note instead.
    if (QFile::exists(simulatorPath))
        MeasureSimulatorProcess(figures, simulatorPath, kFullSegment, rounds);
    else
        figures.notes << QStringLiteral("no simulator at %1").arg(simulatorPath);
    for (const QString& prompt : boxes.Prompts())
        figures.notes << QStringLiteral("message box shown: ") + prompt;
    return figures;
}

// The header lines give the scan level and the round count. Then there is one burst row, and for
// each case a spread row, a start row, a memory row when the process's memory was read, and the
// case's notes. General notes come last.
void PrintDiscoveryFigures(const DiscoveryFigures& f)
{
    Line(QStringLiteral("Discovery of large installations: Get_VLTable at the default scan level (%1 scans %2 ms apart), %3")
             .arg(DefaultScanLevel().numberOfScans)
             .arg(DefaultScanLevel().timeBetweenScans)
             .arg(f.rounds));
    Line(QStringLiteral("runs per case, every simulated device answering each broadcast at once (in this process: the whole"));
    Line(QStringLiteral("burst is sent before the component reads any of it). found: devices returned, per run; RcvbufErrors:"));
    Line(QStringLiteral("the rise of the lab's UDP counter over each run (datagrams the kernel dropped, a receive buffer full)."));
    Line(QStringLiteral("Reply socket: receive buffer asked %1, granted %2 (the kernel doubles a request for its bookkeeping")
             .arg(MiBText(f.bufferAsked), MiBText(f.bufferGranted)));
    Line(QStringLiteral("and caps it at net.core.rmem_max, here %1).").arg(MiBText(f.receiveBufferMax)));
    Line({});
    FigureHeader();
    // A burstHeld of -1 prints as n/a.
    SingleRow(QStringLiteral("reply port: datagrams held unread"), f.burstHeld, 0, QStringLiteral("n"),
              QStringLiteral("of a burst of %1 of %2 bytes sent while the thread does not read").arg(f.burstSent).arg(f.burstBytes));
    for (const DiscoveryFigures::Case& c : f.cases) {
        // A case with no runs gets an empty detail, so the row shows only n/a.
        SpreadRow(QStringLiteral("Get_VLTable, ") + c.what, c.wallMs, QStringLiteral("ms"),
                  c.found.empty() ? QString()
                                  : QStringLiteral("found %1 of %2; RcvbufErrors %3")
                                        .arg(Joined(c.found))
                                        .arg(c.devices)
                                        .arg(Joined(c.rcvbufErrors)));
        // The "ready" wording is added only for the case where the process's memory was read,
        // meaning the simulator process. An unset startMs of -1 prints as n/a.
        SingleRow(c.what + QStringLiteral(": start"), c.startMs, 0, QStringLiteral("ms"),
                  c.residentKiB >= 0 ? QStringLiteral("until it printed \"ready\"") : QString());
        if (c.residentKiB >= 0)
            SingleRow(c.what + QStringLiteral(": memory"), MiB(c.residentKiB), 1, QStringLiteral("MiB"),
                      QStringLiteral("vexlo-sim's VmRSS once ready"));
        for (const QString& note : c.notes)
            Line(QStringLiteral("  note: ") + note);
    }
    for (const QString& note : f.notes)
        Line(QStringLiteral("  note: ") + note);
    // Flushing makes the table appear before any output written after it, even when stdout is
    // buffered.
    std::fflush(stdout);
}

}  // namespace vl::bench
