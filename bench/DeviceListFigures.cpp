/*
 * Measures the device list with 250 simulated devices in three stages: one timed discovery in this
 * process, ticks of the device list window fed that recorded table for each sort order and list
 * size, and the memory and CPU of the program run as a separate process. MeasureDeviceList runs
 * the stages in that order over one simulator, whose power state Scan leaves at the first half on,
 * which the program stage depends on. PrintDeviceListFigures writes the results as table rows
 * followed by notes.
 */
#include "bench/DeviceListFigures.h"

#include "bench/BoundedWait.h"
#include "bench/Clock.h"
#include "bench/DefaultScanLevel.h"
#include "bench/FigureTable.h"
#include "bench/ProgramProcess.h"
#include "bench/UnexpectedBoxes.h"

#include "devicelist/frmSelectVL.h"
#include "program/AppState.h"
#include "widgets/DeviceListGrid.h"
#include "widgets/DeviceListRules.h"

#include "sim/Simulator.h"

#include <vl_link/Protocol.h>
#include <vl_link/VL_Block.h>
#include <vl_link/clsEthernetController.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>
#include <unistd.h>

namespace vl::bench {

namespace {

// 10.77.0.5 to 10.77.0.254: the lab's /24 but the network and broadcast addresses, the PC's .1
// and three spare low addresses; the simulator's own numbering starts at .11, which leaves room
// for 244 only.
constexpr int kDevices = 250;
// Device k gets this address plus k, so the last device sits 249 addresses above it.
const char* const kFirstAddress = "10.77.0.5";
// The program's figures start with half of the devices switched on and the other half coming on
// once its list scans, so that its first tick both starts empty and ends with every device.
constexpr int kHalf = kDevices / 2;
// Looked up in SortByTexts() for its sort index and reused in the row labels.
const QString kSortByName = QStringLiteral("VL Name");
// The larger list: the gathered table four times over, 1,000 rows.
constexpr int kLargerListCopies = 4;
// Longest wait for a grid repaint after a tick or after the window is shown.
constexpr int kPaintLimitMs = 2000;
// Longest wait for each of the program's two scan milestones; the notes print it in seconds.
constexpr int kProgramLimitMs = 20000;
// Passed to WaitFor together with the limit above.
constexpr int kPollMs = 2;


vl::sim::DeviceConfig ConfigAt(int index)
{
    // Starts from the simulator's per-index config, then moves it to the consecutive address and
    // clears MAC and serial number before FillIdentityFromAddress is called.
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(index);
    // The IPv4 address as a number plus the index: index 3 lands three addresses above the first.
    config.address = QHostAddress(QHostAddress(QLatin1String(kFirstAddress)).toIPv4Address() + static_cast<quint32>(index));
    config.macAddress.clear();
    config.serialNumber.clear();
    config.FillIdentityFromAddress();
    return config;
}

// Switches on the devices from `first` to `last` (inclusive) and off the others.
void PowerRange(vl::sim::Simulator& sim, int first, int last, QStringList& notes)
{
    // Devices outside the range are powered off even if already off; a failed power-on only adds a
    // note with the 1-based device number.
    for (int k = 0; k < sim.Count(); ++k) {
        if (k < first || k > last) {
            sim.At(k).PowerOff();
            continue;
        }
        QString problem;
        if (!sim.At(k).PowerOn(&problem))
            notes << QStringLiteral("device %1 did not switch on: %2").arg(k + 1).arg(problem);
    }
}

// The device list window in this process, shown on the offscreen screen. Its scan timer is off:
// each Tick() runs the scan tick by hand, and the host's Get_VLTable hands over a recorded table
// at once, so that only the window's own work is timed.
class ListWindow : public QObject {
public:
    struct TickTimes {
        double mergeMs = -1;
        bool changed = false;  // the grid's model or selection changed: a repaint is due
        double paintMs = -1;   // -1: not repainted within the limit, or nothing to repaint
    };

    // Builds the window with a host whose Get_VLTable hands out the stored table and stamps its
    // return time, counts model and selection changes, then shows the window and waits for its
    // first paint.
    ListWindow(const QVector<VL_Block>& table, qint32 sortBy) : m_table(table)
    {
        vl::app::ProgramState().options.glngSortBy = sortBy;  // the window applies it when it loads
        vl::app::SelectVLHost host;
        host.Get_VLTable = [this](QVector<VL_Block>& blocks, qint32&, qint32&) {
            blocks = m_table;
            // This stamp is where Tick() starts the merge time.
            m_returned = Now();
            return static_cast<qint32>(blocks.size());
        };
        m_window = std::make_unique<vl::app::frmSelectVL>(nullptr, std::move(host));
        m_window->trmSendUDP().set_Enabled(false);
        // Paint events on the grid's viewport are counted in eventFilter.
        m_window->flxVL->viewport()->installEventFilter(this);
        // Any of the signals below bumps one counter; Tick() compares it before and after the tick
        // to decide whether a repaint is due.
        const auto changed = [this] { ++m_changes; };
        const QAbstractItemModel* model = m_window->flxVL->model();
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(m_window->flxVL->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
        m_window->show();
        // Zero paints as the starting count, so the initial show is painted before any tick is
        // timed.
        WaitForPaint(0);
    }
    // The filter is removed here, before the window member is destroyed.
    ~ListWindow() override { m_window->flxVL->viewport()->removeEventFilter(this); }

    // Calls the timer handler directly; merge time runs from Get_VLTable's return to the handler's
    // return, and paint time from there to the next paint, measured only when a change was seen.
    TickTimes Tick()
    {
        TickTimes times;
        // Counts taken before the tick, so changes and paints caused by it can be told apart.
        const int paints = m_paints;
        const int changes = m_changes;
        m_window->trmSendUDP_Timer();
        const Instant handled = Now();
        times.mergeMs = Ms(handled.wallNs - m_returned.wallNs);
        times.changed = m_changes != changes;
        if (times.changed && WaitForPaint(paints))
            times.paintMs = Ms(Now().wallNs - handled.wallNs);
        return times;
    }

    // One less than the grid's Rows(), as the figure it feeds counts data rows only.
    int Rows() const { return m_window->flxVL->Rows() - 1; }

protected:
    // The wait ends once the paint has been handled: the loop quits when control comes back to it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_paints;
            m_wait.Quit();
        }
        // Returning false lets the viewport still handle the paint.
        return false;
    }

private:
    // Waits only if no paint has come since the given count, so a paint that already arrived ends
    // it at once. Returns true when at least one paint came, false after the 2 s limit.
    bool WaitForPaint(int paintsBefore)
    {
        if (m_paints == paintsBefore)
            m_wait.Run(kPaintLimitMs);
        return m_paints > paintsBefore;
    }

    // Copy of the table handed out on every Get_VLTable call.
    QVector<VL_Block> m_table;
    std::unique_ptr<vl::app::frmSelectVL> m_window;
    Instant m_returned;
    BoundedWait m_wait;
    int m_paints = 0;
    int m_changes = 0;
};

// One scan tick's Get_VLTable with every device on (timed): the window's table. Leaves the first
// half switched on, for the program's figures.
QVector<VL_Block> Scan(DeviceListFigures& figures, vl::sim::Simulator& sim)
{
    // A fresh controller used for this one discovery only.
    auto controller = std::make_unique<vl::clsEthernetController>();
    QVector<VL_Block> blocks;
    // Passed as modifiable values, because Get_VLTable takes them by reference.
    qint32 between = DefaultScanLevel().timeBetweenScans;
    qint32 number = DefaultScanLevel().numberOfScans;
    const Instant before = Now();
    figures.found = controller->Get_VLTable(blocks, between, number);
    figures.scanWallMs = Ms(Now().wallNs - before.wallNs);

    // The table is cut to the reported count, clamped to the blocks held, so a negative count
    // gives an empty table.
    const QVector<VL_Block> table = blocks.mid(0, std::clamp<qsizetype>(figures.found, 0, blocks.size()));
    // Switches the second half off before the program stage, which starts with only the first half
    // answering.
    PowerRange(sim, 0, kHalf - 1, figures.notes);
    if (table.size() != kDevices)
        figures.notes << QStringLiteral("the table holds %1 of %2 devices").arg(table.size()).arg(kDevices);
    // The controller's sockets go now: the program binds the same discovery reply port.
    controller.reset();
    // Handles pending DeferredDelete events now, so objects queued with deleteLater are destroyed
    // here rather than at some later return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return table;
}

// `copies` times the devices of `table`, each copy with MAC and serial numbers of its own and the
// same names, so that a sort by name meets every name `copies` times.
QVector<VL_Block> Copies(const QVector<VL_Block>& table, int copies)
{
    QVector<VL_Block> larger;
    for (int copy = 0; copy < copies; ++copy) {
        // Taken by value, so each copy can be altered without touching the input.
        for (VL_Block block : table) {
            // The first copy keeps the original MAC and serial number.
            if (copy > 0) {
                // Replaces the MAC's first two characters with a hex byte: copy 1 gives 06, copy 2
                // gives 0A, copy 3 gives 0E.
                block.MAC = QStringLiteral("%1").arg(copy * 4 + 2, 2, 16, QLatin1Char('0')).toUpper() + block.MAC.mid(2);
                // The serial number gets a suffix such as -2 for copy 2.
                block.Serial_Number += QStringLiteral("-%1").arg(copy);
            }
            larger << block;
        }
    }
    return larger;
}

void MeasureTicks(DeviceListFigures& figures, const QVector<VL_Block>& table, int rounds)
{
    // Index of the name-sort entry in the program's sort texts; indexOf gives -1 if it is absent.
    const qint32 sortByName = static_cast<qint32>(vl::app::SortByTexts().indexOf(kSortByName));
    const QVector<VL_Block> larger = Copies(table, kLargerListCopies);
    struct Case {
        QString name;
        qint32 sortBy;
        const QVector<VL_Block>* table;
    };
    const QString byName = QStringLiteral("by ") + kSortByName;
    // Four cases: the gathered table and its fourfold copy, each unsorted (sort index 0) and
    // sorted by name.
    const Case cases[] = {{QStringLiteral("not sorted"), 0, &table},
                          {byName, sortByName, &table},
                          {QStringLiteral("not sorted"), 0, &larger},
                          {byName, sortByName, &larger}};
    // Saved because ListWindow writes the sort order into the shared program options; restored
    // after all cases.
    const qint32 savedSortBy = vl::app::ProgramState().options.glngSortBy;
    for (const Case& c : cases) {
        DeviceListFigures::Tick first;
        first.what = QStringLiteral("tick 1, %1 new rows, %2").arg(c.table->size()).arg(c.name);
        DeviceListFigures::Tick next;
        next.what = QStringLiteral("tick 2, the same %1 rows, %2").arg(c.table->size()).arg(c.name);
        for (int round = 0; round < rounds; ++round) {
            // A new window each round, so every round's first tick starts on a fresh window.
            ListWindow window(*c.table, c.sortBy);
            // The same window's second tick gets the same table again, timing a refresh with no
            // new rows.
            for (DeviceListFigures::Tick* tick : {&first, &next}) {
                const ListWindow::TickTimes times = window.Tick();
                tick->mergeMs.push_back(times.mergeMs);
                // Once any round sees a change, the flag stays set, and the paint row is printed
                // for the tick.
                tick->changed = tick->changed || times.changed;
                // A paint time is kept only when one was measured; a change with no paint within
                // the limit becomes a note instead.
                if (times.paintMs >= 0)
                    tick->paintMs.push_back(times.paintMs);
                else if (times.changed)
                    figures.notes << tick->what + QStringLiteral(": the grid was not repainted within %1 ms").arg(kPaintLimitMs);
                // Overwritten each round, so the last round's row count is kept.
                tick->rows = window.Rows();
            }
        }
        figures.ticks.push_back(first);
        figures.ticks.push_back(next);
    }
    vl::app::ProgramState().options.glngSortBy = savedSortBy;
}

// Counts the discovery requests that reach one device.
class DiscoveryCounter : public QObject {
public:
    explicit DiscoveryCounter(vl::sim::Device& device)
    {
        // Counts only UDP requests carrying the discovery code; other requests to the device are
        // ignored.
        connect(&device, &vl::sim::Device::RequestReceived, this, [this](const vl::sim::RequestRecord& r) {
            if (r.transport == vl::sim::RequestRecord::Transport::Udp && r.code == vl::protocol::Cmd_Discovery)
                ++m_count;
        });
    }
    int Count() const { return m_count; }

private:
    int m_count = 0;
};

// The program's first tick sees the first half of the devices in its first scan and the second
// half in its other scans, so its list gets every device; its second tick's first scan then
// reaches the second half.
void MeasureProgramMemory(DeviceListFigures& figures, const QString& programPath, vl::sim::Simulator& sim)
{
    // Working folder for the program process, passed to ProgramProcess with the executable's path.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        figures.notes << QStringLiteral("the program: no temporary folder");
        return;
    }
    // Device 0 stands for the first half and device kHalf for the second.
    const DiscoveryCounter firstHalf(sim.At(0));
    const DiscoveryCounter secondHalf(sim.At(kHalf));
    ProgramProcess program(programPath, dir.path());
    program.Start({QStringLiteral("nss")});
    // The first discovery reaching device 0 marks the program's first scan; its resident memory is
    // read then, with the list still empty.
    if (!program.WaitFor([&] { return firstHalf.Count() >= 1; }, kProgramLimitMs, kPollMs)) {
        figures.notes << QStringLiteral("the program's device list sent no scan within %1 s").arg(kProgramLimitMs / 1000);
        return;
    }
    figures.openResidentKiB = ProcessStatusKiB(program.Pid(), QStringLiteral("VmRSS"));
    // CPU ticks and wall time start together, just before the power switch.
    const std::optional<qint64> cpuBefore = ProcessCpuTicks(program.Pid());
    const Instant before = Now();
    // Turns the second half on and, through PowerRange, the first half off.
    PowerRange(sim, kHalf, kDevices - 1, figures.notes);
    // With 3 scans per tick, the first tick's two later scans bring the count to 2, and the second
    // tick's first scan brings it to 3.
    if (!program.WaitFor([&] { return secondHalf.Count() >= DefaultScanLevel().numberOfScans; }, kProgramLimitMs, kPollMs)) {
        figures.notes << QStringLiteral("the program's device list began no second tick within %1 s").arg(kProgramLimitMs / 1000);
        return;
    }
    // Both memory figures are read from the process status at the same moment.
    figures.listedResidentKiB = ProcessStatusKiB(program.Pid(), QStringLiteral("VmRSS"));
    figures.listedPeakKiB = ProcessStatusKiB(program.Pid(), QStringLiteral("VmHWM"));
    const std::optional<qint64> cpuAfter = ProcessCpuTicks(program.Pid());
    figures.firstTickWallMs = Ms(Now().wallNs - before.wallNs);
    // Clock ticks become milliseconds: 25 ticks at 100 per second give 250 ms. A failed read on
    // either side leaves the figure at -1.
    if (cpuBefore && cpuAfter)
        figures.firstTickCpuMs = 1000.0 * static_cast<double>(*cpuAfter - *cpuBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

DeviceListFigures MeasureDeviceList(const QString& programPath, int rounds)
{
    DeviceListFigures figures;
    figures.devices = kDevices;
    figures.rounds = rounds;
    vl::sim::Simulator sim;
    for (int k = 0; k < kDevices; ++k)
        sim.AddDevice(ConfigAt(k));
    figures.firstAddress = ConfigAt(0).address.toString();
    figures.lastAddress = ConfigAt(kDevices - 1).address.toString();
    QString problem;
    // Without the simulator nothing is measured; the figures come back holding only this note.
    if (!sim.Start(&problem)) {
        figures.notes << QStringLiteral("cannot start the simulated devices: ") + problem;
        return figures;
    }
    // Collects message boxes across all stages; each one becomes a note at the end.
    const UnexpectedBoxes boxes;
    const QVector<VL_Block> table = Scan(figures, sim);
    // The tick stage needs a table; an empty scan skips it, but the program stage still runs.
    if (!table.isEmpty())
        MeasureTicks(figures, table, rounds);
    if (QFile::exists(programPath))
        MeasureProgramMemory(figures, programPath, sim);
    else
        figures.notes << QStringLiteral("no program at %1").arg(programPath);
    // Boxes are read only after every stage has finished, so each stage's prompts are included.
    for (const QString& prompt : boxes.Prompts())
        figures.notes << QStringLiteral("message box shown: ") + prompt;
    return figures;
}

void PrintDeviceListFigures(const DeviceListFigures& f)
{
    Line(QStringLiteral("Device list: %1 simulated devices (%2 to %3: the lab's /24 but the PC's address and three spare")
             .arg(f.devices)
             .arg(f.firstAddress, f.lastAddress));
    // The scan interval is kept in ms and shown in seconds with one decimal.
    Line(QStringLiteral("ones) served by the bench process, the default scan level: a tick every %1 s, %2 scans %3 ms apart.")
             .arg(DefaultScanLevel().scanInterval / 1000.0, 0, 'f', 1)
             .arg(DefaultScanLevel().numberOfScans)
             .arg(DefaultScanLevel().timeBetweenScans));
    Line(QStringLiteral("Get_VLTable: the component's discovery in the bench process with every device on; the replies to one"));
    Line(QStringLiteral("broadcast come in one burst; its table is the window's."));
    Line(QStringLiteral("Ticks: the window frmSelectVL in the bench process on the offscreen screen, its scan tick run by hand"));
    Line(QStringLiteral("with that table, so the scans' waits are left out; %1 windows per sort order, two ticks each. The")
             .arg(f.rounds));
    Line(QStringLiteral("%1 rows are that table %2 times over, each copy with MAC addresses of its own and the same names.")
             .arg(f.devices * kLargerListCopies)
             .arg(kLargerListCopies));
    Line(QStringLiteral("merge: from Get_VLTable's return to the tick's end (rows refreshed, new rows added, the grid sorted once"));
    Line(QStringLiteral("when a sort order is chosen and rows were added); paint: from there until the grid has been repainted"));
    Line(QStringLiteral("(the event loop's layout and painting). Program: \"vantelo nss\" as a process, headless, its device list"));
    Line(QStringLiteral("scanning the same devices, half of them answering its first scan and the other half its later ones."));
    Line(QStringLiteral("VmRSS when its first scan reaches the devices (the list still empty) and when its second tick's first"));
    Line(QStringLiteral("scan does (the first tick's rows are in and painted); its CPU time (utime + stime) between the two."));
    Line({});
    FigureHeader();
    SingleRow(QStringLiteral("Get_VLTable in this process, %1 scans").arg(DefaultScanLevel().numberOfScans), f.scanWallMs, 1,
              QStringLiteral("ms"), QStringLiteral("%1 of %2 devices found").arg(f.found).arg(f.devices));
    for (const DeviceListFigures::Tick& tick : f.ticks) {
        SpreadRow(tick.what + QStringLiteral(": merge"), tick.mergeMs, QStringLiteral("ms"),
                  QStringLiteral("%1 rows after it").arg(tick.rows));
        // A tick that never changed the grid prints dashes instead of paint times.
        if (tick.changed)
            SpreadRow(tick.what + QStringLiteral(": paint"), tick.paintMs, QStringLiteral("ms"));
        else
            FigureRow(tick.what + QStringLiteral(": paint"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                      QStringLiteral("ms"), QStringLiteral("no cell changed: nothing to repaint"));
    }
    SingleRow(QStringLiteral("program: resident memory, list open and empty"), MiB(f.openResidentKiB), 1, QStringLiteral("MiB"));
    SingleRow(QStringLiteral("program: resident memory, %1 rows in").arg(f.devices), MiB(f.listedResidentKiB), 1,
              QStringLiteral("MiB"));
    SingleRow(QStringLiteral("program: peak resident memory then (VmHWM)"), MiB(f.listedPeakKiB), 1, QStringLiteral("MiB"));
    // The wall-time remark appears only once the program stage has reached its end; the step is
    // one clock tick in whole ms, 10 at 100 ticks per second.
    SingleRow(QStringLiteral("program: CPU over its first scan tick"), f.firstTickCpuMs, 0, QStringLiteral("ms"),
              f.firstTickWallMs >= 0 ? QStringLiteral("in %1 s, read in steps of %2 ms")
                                           .arg(f.firstTickWallMs / 1000.0, 0, 'f', 1)
                                           .arg(1000 / sysconf(_SC_CLK_TCK))
                                     : QString());
    for (const QString& note : f.notes)
        Line(QStringLiteral("  note: ") + note);
    // Flushes so that the table appears at once even when stdout is buffered.
    std::fflush(stdout);
}

}  // namespace vl::bench
