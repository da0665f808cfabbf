/*
 * Prints the bench report for a BenchRun to standard output. It opens with a header of
 * definitions, then gives per operation the median run's table row, its verdict against the two
 * targets, its fixed parts and its per-command step times against the plain-socket floor. It ends
 * with every run's times and the deduplicated notes. Each section walks kOperations in the same
 * order, and most use only the measurement Median picks from the operation's runs; PrintRuns and
 * PrintNotes look at all runs. Widths come from Cell, Num and the longest operation name, so rows
 * line up under their headers.
 */
#include "bench/Report.h"

#include "bench/BenchRun.h"
#include "bench/FigureTable.h"

#include <QString>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <set>

namespace vl::bench {

namespace {

// Protocol time may be at most 1.5 times the plain-socket floor: 1.42x is met, 1.63x missed.
constexpr double kRatioTarget = 1.5;
// The CPU share in the waits must stay strictly below this value.
constexpr double kWaitCpuTarget = 2.0;  // percent

// A fixed-decimal number padded on the left to `width`, e.g. Num(3.14159, 1, 9) gives "      3.1".
QString Num(double value, int decimals, int width) { return QString::number(value, 'f', decimals).rightJustified(width); }

// The operation column: as wide as the longest name.
int NameWidth(const BenchRun& run)
{
    qsizetype width = 0;
    for (Operation operation : kOperations)
        width = std::max(width, run.Name(operation).size());
    return static_cast<int>(width);
}

// A ratio exists only when the floor was measured; otherwise a dash keeps the column filled.
QString RatioText(const Measurement& m)
{
    return m.floorMeasured ? QString::number(m.Ratio(), 'f', 2) + QLatin1Char('x') : QStringLiteral("-");
}

void PrintTable(const BenchRun& run)
{
    const int width = NameWidth(run);
    // The header cell widths here must match those of the data rows below, or the columns shift.
    Line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
             .arg(QStringLiteral("operation").leftJustified(width), Cell(QStringLiteral("trips"), 6),
                  Cell(QStringLiteral("wall ms"), 9), Cell(QStringLiteral("fixed ms"), 9),
                  Cell(QStringLiteral("protocol ms"), 11), Cell(QStringLiteral("floor ms"), 9),
                  Cell(QStringLiteral("prot/floor"), 10), Cell(QStringLiteral("CPU ms"), 8),
                  Cell(QStringLiteral("floor CPU"), 9), Cell(QStringLiteral("CPU/wall"), 8),
                  Cell(QStringLiteral("waits ms"), 8), Cell(QStringLiteral("CPU/waits"), 9)));
    for (Operation operation : kOperations) {
        const Measurement& m = Median(run.Runs(operation));
        // An operation that could not be measured still shows its trips and wall time, with the
        // rest of the row replaced by a note.
        if (!m.available) {
            Line(QStringLiteral("%1 %2 %3  not available")
                     .arg(run.Name(operation).leftJustified(width), Cell(QString::number(m.roundTrips), 6),
                          Num(m.WallMs(), 1, 9)));
            continue;
        }
        Line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
                 .arg(run.Name(operation).leftJustified(width), Cell(QString::number(m.roundTrips), 6),
                      Num(m.WallMs(), 1, 9), Num(m.FixedMs(), 1, 9), Num(m.ProtocolMs(), 1, 11),
                      m.floorMeasured ? Num(m.FloorMs(), 1, 9) : Cell(QStringLiteral("-"), 9),
                      Cell(RatioText(m), 10), Num(m.CpuMs(), 1, 8),
                      m.floorMeasured ? Num(Ms(m.floor.cpuNs), 1, 9) : Cell(QStringLiteral("-"), 9),
                      Cell(QString::number(m.CpuShare(), 'f', 1) + QLatin1Char('%'), 8),
                      Num(Ms(m.waits.wallNs), 1, 8),
                      Cell(QString::number(m.WaitCpuShare(), 'f', 2) + QLatin1Char('%'), 9)));
    }
}

void PrintTargets(const BenchRun& run)
{
    const int width = NameWidth(run);
    Line(QStringLiteral("targets: protocol time within %1 x the floor; CPU time in the waits under %2 % of their wall time")
             .arg(kRatioTarget)
             .arg(kWaitCpuTarget));
    for (Operation operation : kOperations) {
        const Measurement& m = Median(run.Runs(operation));
        if (!m.available) {
            Line(QStringLiteral("  %1 not available").arg(run.Name(operation).leftJustified(width)));
            continue;
        }
        // Without a floor there is no ratio to judge, and with no wait wall time there is no CPU
        // share, so each verdict is replaced by text.
        const QString ratio = m.floorMeasured
                                  ? QStringLiteral("%1 %2").arg(RatioText(m), m.Ratio() <= kRatioTarget ? "met" : "MISSED")
                                  : QStringLiteral("no floor");
        const QString waits = m.waits.wallNs > 0
                                  ? QStringLiteral("%1 % %2").arg(QString::number(m.WaitCpuShare(), 'f', 2),
                                                                 m.WaitCpuShare() < kWaitCpuTarget ? "met" : "MISSED")
                                  : QStringLiteral("no wait");
        Line(QStringLiteral("  %1 protocol/floor %2; CPU in waits %3").arg(run.Name(operation).leftJustified(width), ratio, waits));
    }
}

void PrintFixed(const BenchRun& run)
{
    Line(QStringLiteral("fixed times, counted apart from protocol time (protocol = wall - fixed):"));
    for (Operation operation : kOperations) {
        const Measurement& m = Median(run.Runs(operation));
        // Operations without fixed parts are left out entirely, their name included.
        if (m.fixed.empty())
            continue;
        Line(QStringLiteral("  ") + run.Name(operation));
        for (const FixedPart& part : m.fixed)
            Line(QStringLiteral("    %1 %2 ms").arg(part.what.leftJustified(78), Num(part.ms, 1, 9)));
    }
}

void PrintSteps(const BenchRun& run)
{
    Line(QStringLiteral("where the protocol time goes: mean time from a request's arrival at the device to the next"));
    Line(QStringLiteral("request's (the last: to the return), by command: the reply, its handling and the next send;"));
    Line(QStringLiteral("the component against the plain socket:"));
    for (Operation operation : kOperations) {
        const Measurement& m = Median(run.Runs(operation));
        // An operation is listed when it has step times or breakdown lines; the step table is
        // printed only when there are steps.
        if (m.steps.empty() && m.breakdown.isEmpty())
            continue;
        Line(QStringLiteral("  ") + run.Name(operation));
        for (const QString& line : m.breakdown)
            Line(QStringLiteral("    ") + line);
        if (m.steps.empty())
            continue;
        Line(QStringLiteral("    %1 %2 %3 %4 %5").arg(Cell(QStringLiteral("cmd"), 5), Cell(QStringLiteral("count"), 6),
                                                      Cell(QStringLiteral("component us"), 13),
                                                      Cell(QStringLiteral("floor us"), 10), Cell(QStringLiteral("ratio"), 8)));
        for (const auto& [code, stats] : m.steps) {
            // Mean per request in microseconds: 4 requests totalling 2,000,000 ns give 2,000,000 /
            // 1000 / 4 = 500 us.
            const double mine = static_cast<double>(stats.wallNs) / 1e3 / stats.count;
            const auto floorIt = m.floorSteps.find(code);
            // The floor needs a step for the same code with a nonzero count, so its mean never
            // divides by zero. The ratio also needs a floor above zero: 500 us against 400 us
            // prints 1.25x.
            const bool hasFloor = floorIt != m.floorSteps.end() && floorIt->second.count > 0;
            const double floor = hasFloor ? static_cast<double>(floorIt->second.wallNs) / 1e3 / floorIt->second.count : 0;
            Line(QStringLiteral("    %1 %2 %3 %4 %5")
                     .arg(Cell(QString::number(code), 5), Cell(QString::number(stats.count), 6), Num(mine, 1, 13),
                          hasFloor ? Num(floor, 1, 10) : Cell(QStringLiteral("-"), 10),
                          hasFloor && floor > 0 ? Num(mine / floor, 2, 7) + QLatin1Char('x') : Cell(QStringLiteral("-"), 8)));
        }
    }
}

void PrintRuns(const BenchRun& run)
{
    const int width = NameWidth(run);
    Line(QStringLiteral("every run, protocol ms (wall ms):"));
    for (Operation operation : kOperations) {
        QStringList runs;
        // Runs are listed in their stored order, with unavailable ones as n/a, so a single slow
        // round stands out against the median.
        for (const Measurement& m : run.Runs(operation))
            runs << (m.available ? QStringLiteral("%1 (%2)").arg(m.ProtocolMs(), 0, 'f', 1).arg(m.WallMs(), 0, 'f', 1)
                                 : QStringLiteral("n/a"));
        Line(QStringLiteral("  %1 %2").arg(run.Name(operation).leftJustified(width), runs.join(QStringLiteral(", "))));
    }
}

void PrintNotes(const BenchRun& run)
{
    QStringList notes;
    for (Operation operation : kOperations) {
        std::set<QString> seen;
        for (const Measurement& m : run.Runs(operation)) {
            for (const QString& note : m.notes) {
                // Notes that only differ by a number are told once per operation.
                QString key = note;
                // Every run of digits and dots becomes #, so "retry after 12.5 ms" and "retry
                // after 9 ms" share the key "retry after # ms" and only the first wording is
                // printed. The set is per operation, so the same note under two operations is
                // printed twice.
                key.replace(QRegularExpression(QStringLiteral("[0-9.]+")), QStringLiteral("#"));
                if (seen.insert(key).second)
                    notes << QStringLiteral("  %1: %2").arg(run.Name(operation), note);
            }
        }
    }
    // Message boxes are counted over the whole run, not per operation.
    if (!run.MessageBoxes().isEmpty())
        notes << QStringLiteral("  %1 message boxes were shown (none should be)").arg(run.MessageBoxes().size());
    if (notes.isEmpty())
        return;
    Line(QStringLiteral("notes (the first run's wording; numbers vary by run):"));
    for (const QString& note : notes)
        Line(note);
}

}  // namespace

void PrintReport(const BenchRun& run)
{
    // The definitions come first, the sections follow separated by empty lines, and the final
    // flush pushes the whole report out at once.
    const BenchOptions& o = run.Options();
    Line(QStringLiteral("VL_Link bench: %1 rounds, the run with the median protocol time shown; %2 simulated devices in this "
                        "process, the target reboots in %3 ms")
             .arg(o.rounds)
             .arg(o.devices)
             .arg(o.rebootMs));
    Line(QStringLiteral("trips: requests in the devices' request logs (discovery: one per device and scan). CPU: process"));
    Line(QStringLiteral("CPU time (all threads but the bench's sampler), which includes the simulated devices; floor CPU:"));
    Line(QStringLiteral("the same for the plain-socket floor. waits: the middle 80 % of each gap of 50 ms or more without"));
    Line(QStringLiteral("a request in flight (timer ticks, Delay calls, the reboot wait); CPU/waits: the process CPU time"));
    Line(QStringLiteral("there, read every 2 ms by a thread of the bench."));
    Line({});
    PrintTable(run);
    Line({});
    PrintTargets(run);
    Line({});
    PrintFixed(run);
    Line({});
    PrintSteps(run);
    Line({});
    PrintRuns(run);
    Line({});
    PrintNotes(run);
    std::fflush(stdout);
}

}  // namespace vl::bench
