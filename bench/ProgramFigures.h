#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vl::bench {

// The program's own figures: the vantelo process started with "nss sip<address>" against one
// simulated device served by this process, headless (QT_QPA_PLATFORM=offscreen).
struct ProgramFigures {
    bool available = false;
    QStringList notes;

    int rounds = 0;
    // Per start, ms from the start of the process (fork and exec included) to the program's
    // first write of its initialisation status (the window is shown, its first connection
    // attempt has begun) and to its writing "Initialized" (the device's configuration is in).
    std::vector<double> toFirstStatusMs;
    std::vector<double> toInitializedMs;

    // Over an idle stretch while connected, the status poll running (last start only).
    double idleWallS = 0;
    double idleCpuS = 0;        // utime + stime of the program, from /proc/<pid>/stat
    int statusRequests = 0;     // status polls the device answered in the stretch
    qint64 residentKiB = -1;    // VmRSS from /proc/<pid>/status, after the stretch
    qint64 peakResidentKiB = -1;  // VmHWM
};

// Starts the program `rounds` times; the last start also measures the idle stretch of `idleMs`.
// The program is ended with SIGTERM after each start. `programPath` is the vantelo executable.
ProgramFigures MeasureProgram(const QString& programPath, int rounds, int idleMs);

// Prints the figures as one table with their definitions.
void PrintProgramFigures(const ProgramFigures& figures);

}  // namespace vl::bench
