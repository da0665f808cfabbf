/*
 * Measures the vantelo program as a separate process against one simulated device. MeasureProgram
 * starts it `rounds` times, each in a new subfolder of one temporary directory. RunToInitialized
 * times each start from launch to the first status write and to "Initialized". Only the last
 * round, if it reaches "Initialized", goes on to MeasureIdle, which reads the program's CPU ticks
 * and memory from /proc around an idle stretch and counts the status polls in the device's log.
 * PrintProgramFigures prints the collected figures as one table with their definitions.
 */
#include "bench/ProgramFigures.h"

#include "bench/BoundedWait.h"
#include "bench/FigureTable.h"
#include "bench/ProgramProcess.h"

#include "sim/Simulator.h"

#include <vl_link/Protocol.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace vl::bench {

namespace {

// Each start gets 30 s to report "Initialized"; the status file is checked every 2 ms, which
// bounds how finely the start-up times are resolved.
constexpr int kInitializedLimitMs = 30000;
constexpr int kStatusPollMs = 2;
constexpr int kSettleMs = 1000;  // after "Initialized", before the idle stretch
const char* const kDeviceAddress = "10.77.0.11";

// One start with "nss sip<address>": ms from the start of the process to its first status write
// and to "Initialized" (-1 for what did not come).
struct StartTimes {
    double firstStatusMs = -1;
    double initializedMs = -1;
};

// The clock starts before Start, so fork and exec count in both times. "Initialized" is only
// accepted once the first status write has been seen. The result of WaitFor is not used: a field
// left at -1 shows what did not come, whether the limit passed or the program exited early.
StartTimes RunToInitialized(ProgramProcess& program)
{
    StartTimes times;
    QElapsedTimer clock;
    clock.start();
    program.Start({QStringLiteral("nss"), QStringLiteral("sip") + QLatin1String(kDeviceAddress)});
    program.WaitFor(
        [&] {
            const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (times.firstStatusMs < 0 && program.StatusWritten())
                times.firstStatusMs = ms;
            if (times.firstStatusMs >= 0 && program.Status() == QLatin1String("Initialized"))
                times.initializedMs = ms;
            return times.initializedMs >= 0;
        },
        kInitializedLimitMs, kStatusPollMs);
    return times;
}

// The device log is cleared after the settle wait, so the poll count covers only the idle stretch.
// The wall time is always stored. CPU, polls and memory keep their defaults when either tick
// reading failed or the program is no longer running.
void MeasureIdle(ProgramProcess& start, vl::sim::Device& device, int idleMs, ProgramFigures& figures)
{
    BoundedWait settle;
    settle.Run(kSettleMs);
    device.ClearLog();
    const std::optional<qint64> before = ProcessCpuTicks(start.Pid());
    QElapsedTimer wall;
    wall.start();
    BoundedWait idle;  // the device in this process answers the polls meanwhile
    idle.Run(idleMs);
    const std::optional<qint64> after = ProcessCpuTicks(start.Pid());
    figures.idleWallS = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    if (!before || !after || !start.Running()) {
        figures.notes << QStringLiteral("the program's CPU time could not be read from /proc");
        return;
    }
    // Ticks divided by ticks per second, e.g. 25 ticks at 100 ticks/s give 0.25 s of CPU.
    figures.idleCpuS = static_cast<double>(*after - *before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    figures.statusRequests = static_cast<int>(device.Log().TcpCodes().count(vl::protocol::Cmd_Status));
    figures.residentKiB = ProcessStatusKiB(start.Pid(), QStringLiteral("VmRSS"));
    figures.peakResidentKiB = ProcessStatusKiB(start.Pid(), QStringLiteral("VmHWM"));
}

}  // namespace

// A missing program, or a failed temporary directory or simulator start, returns figures with
// `available` false and a note. Each round uses its own subfolder (start0, start1, ...), so no
// start sees an earlier start's status file or lock. The process ends when `start` goes out of
// scope at the end of the round.
ProgramFigures MeasureProgram(const QString& programPath, int rounds, int idleMs)
{
    ProgramFigures figures;
    figures.rounds = rounds;
    if (!QFile::exists(programPath)) {
        figures.notes << QStringLiteral("no program at %1").arg(programPath);
        return figures;
    }
    QTemporaryDir dir;
    vl::sim::Simulator sim;
    sim.AddDevices(1);
    QString problem;
    if (!dir.isValid() || !sim.Start(&problem)) {
        figures.notes << QStringLiteral("cannot start the simulated device: %1").arg(problem);
        return figures;
    }
    for (int round = 0; round < rounds; ++round) {
        ProgramProcess start(programPath, dir.filePath(QStringLiteral("start%1").arg(round)));
        const StartTimes times = RunToInitialized(start);
        // A start that never reached "Initialized" adds no times, only a note with its last
        // status; if it was the last round, no idle figures are taken.
        if (times.initializedMs < 0) {
            figures.notes << QStringLiteral("start %1: no \"Initialized\" within %2 s (status \"%3\")")
                                 .arg(round + 1)
                                 .arg(kInitializedLimitMs / 1000)
                                 .arg(start.Status());
            continue;
        }
        figures.toFirstStatusMs.push_back(times.firstStatusMs);
        figures.toInitializedMs.push_back(times.initializedMs);
        if (round == rounds - 1)
            MeasureIdle(start, sim.At(0), idleMs, figures);
    }
    // True as soon as one start reached "Initialized", even when the idle stretch was not
    // measured.
    figures.available = !figures.toInitializedMs.empty();
    return figures;
}

void PrintProgramFigures(const ProgramFigures& f)
{
    Line(QStringLiteral("Vantelo program: \"vantelo nss sip%1\" as a process, headless (QT_QPA_PLATFORM=offscreen), against one")
             .arg(QLatin1String(kDeviceAddress)));
    Line(QStringLiteral("simulated device served by the bench process, default link timings; started %1 times, each run ended")
             .arg(f.rounds));
    Line(QStringLiteral("with SIGTERM. Start-up is timed from the start of the process (fork and exec included) to the first"));
    Line(QStringLiteral("write of the status file (the window is shown and its first connection attempt has begun) and to"));
    Line(QStringLiteral("\"Initialized\" (the device's configuration is in; this includes the link's 500 ms TCP timer tick)."));
    Line(QStringLiteral("The idle stretch begins %1 s after the last run's \"Initialized\"; CPU is the program's utime + stime")
             .arg(kSettleMs / 1000));
    Line(QStringLiteral("from /proc/<pid>/stat over it, memory its VmRSS and VmHWM from /proc/<pid>/status at its end."));
    Line({});
    FigureHeader();
    SpreadRow(QStringLiteral("start-up: process start to first status write"), f.toFirstStatusMs, QStringLiteral("ms"));
    SpreadRow(QStringLiteral("start-up: process start to \"Initialized\""), f.toInitializedMs, QStringLiteral("ms"));
    // The idle row is filled only when MeasureIdle stored a wall time and a memory reading;
    // otherwise -1 goes to the row. E.g. 0.05 s CPU over 30.0 s gives 100 × 0.05 / 30 ≈ 0.17 %.
    const bool idleMeasured = f.idleWallS > 0 && f.idleCpuS >= 0 && f.residentKiB >= 0;
    SingleRow(QStringLiteral("idle CPU while connected, status poll running"),
              idleMeasured ? 100.0 * f.idleCpuS / f.idleWallS : -1, 2, QStringLiteral("%"),
              idleMeasured ? QStringLiteral("%1 s CPU in %2 s, %3 status polls")
                                 .arg(f.idleCpuS, 0, 'f', 2)
                                 .arg(f.idleWallS, 0, 'f', 1)
                                 .arg(f.statusRequests)
                           : QString());
    SingleRow(QStringLiteral("resident memory (VmRSS)"), MiB(f.residentKiB), 1, QStringLiteral("MiB"));
    SingleRow(QStringLiteral("peak resident memory (VmHWM)"), MiB(f.peakResidentKiB), 1, QStringLiteral("MiB"));
    for (const QString& note : f.notes)
        Line(QStringLiteral("  note: ") + note);
    std::fflush(stdout);
}

}  // namespace vl::bench
