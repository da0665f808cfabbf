#include "bench/ProgramFigures.h"

#include "bench/BoundedWait.h"

#include "sim/Simulator.h"

#include <vl_link/Protocol.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace vl::bench {

namespace {

constexpr int kInitializedLimitMs = 30000;
constexpr int kStatusPollMs = 2;
constexpr int kSettleMs = 1000;  // after "Initialized", before the idle stretch
constexpr int kEndLimitMs = 5000;
const char* const kDeviceAddress = "10.77.0.11";

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/<pid>/stat; the fields
// are counted after the command name, which may hold blanks and ends at the last ')').
std::optional<qint64> CpuTicks(qint64 pid)
{
    const QString stat = ReadText(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype nameEnd = stat.lastIndexOf(QLatin1Char(')'));
    if (nameEnd < 0)
        return std::nullopt;
    const QStringList fields = stat.mid(nameEnd + 2).split(QLatin1Char(' '));
    constexpr int kUtime = 14 - 3;  // field 3 (state) is the first after the name
    constexpr int kStime = 15 - 3;
    if (fields.size() <= kStime)
        return std::nullopt;
    return fields[kUtime].toLongLong() + fields[kStime].toLongLong();
}

// A "VmRSS:  1234 kB" line of /proc/<pid>/status, in KiB; -1 when missing.
qint64 StatusKiB(qint64 pid, const QString& key)
{
    for (const QString& line : ReadText(QStringLiteral("/proc/%1/status").arg(pid)).split(QLatin1Char('\n'))) {
        if (!line.startsWith(key + QLatin1Char(':')))
            continue;
        const QStringList words = line.mid(key.size() + 1).simplified().split(QLatin1Char(' '));
        return words.isEmpty() ? -1 : words[0].toLongLong();
    }
    return -1;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void End(QProcess& program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(kEndLimitMs)) {
        program.kill();
        program.waitForFinished(kEndLimitMs);
    }
}

// One start of the program in a folder of its own: data folder, status file, and a runtime
// folder for its instance lock, so that no other running vantelo is in the way.
class ProgramStart {
public:
    ProgramStart(const QString& programPath, const QString& folder)
        : m_programPath(programPath), m_statusFile(folder + QStringLiteral("/status.txt"))
    {
        const QString home = folder + QStringLiteral("/home");
        const QString runtime = folder + QStringLiteral("/run");
        QDir().mkpath(home);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VANTELO_HOME"), home);
        environment.insert(QStringLiteral("VANTELO_STATUS_FILE"), m_statusFile);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.setStandardOutputFile(QProcess::nullDevice());
    }
    ~ProgramStart() { End(m_program); }

    // Starts the program and follows its status file until "Initialized"; false when it does
    // not get there within the limit.
    bool Run()
    {
        BoundedWait wait;
        QTimer poll;
        poll.setInterval(kStatusPollMs);
        QElapsedTimer clock;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (m_firstStatusMs < 0 && QFile::exists(m_statusFile))
                m_firstStatusMs = ms;
            if (m_firstStatusMs >= 0 && Status() == QLatin1String("Initialized")) {
                m_initializedMs = ms;
                wait.Quit();
            }
            if (m_program.state() == QProcess::NotRunning)
                wait.Quit();
        });
        clock.start();
        m_program.start(m_programPath, {QStringLiteral("nss"), QStringLiteral("sip") + QLatin1String(kDeviceAddress)});
        poll.start();
        wait.Run(kInitializedLimitMs);
        poll.stop();
        return m_initializedMs >= 0;
    }

    QString Status() const { return ReadText(m_statusFile).trimmed(); }
    qint64 Pid() const { return m_program.processId(); }
    bool Running() const { return m_program.state() == QProcess::Running; }
    double FirstStatusMs() const { return m_firstStatusMs; }
    double InitializedMs() const { return m_initializedMs; }

private:
    QString m_programPath;
    QString m_statusFile;
    QProcess m_program;
    double m_firstStatusMs = -1;
    double m_initializedMs = -1;
};

void MeasureIdle(ProgramStart& start, vl::sim::Device& device, int idleMs, ProgramFigures& figures)
{
    BoundedWait settle;
    settle.Run(kSettleMs);
    device.ClearLog();
    const std::optional<qint64> before = CpuTicks(start.Pid());
    QElapsedTimer wall;
    wall.start();
    BoundedWait idle;  // the device in this process answers the polls meanwhile
    idle.Run(idleMs);
    const std::optional<qint64> after = CpuTicks(start.Pid());
    figures.idleWallS = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    if (!before || !after || !start.Running()) {
        figures.notes << QStringLiteral("the program's CPU time could not be read from /proc");
        return;
    }
    figures.idleCpuS = static_cast<double>(*after - *before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    figures.statusRequests = static_cast<int>(device.Log().TcpCodes().count(vl::protocol::Cmd_Status));
    figures.residentKiB = StatusKiB(start.Pid(), QStringLiteral("VmRSS"));
    figures.peakResidentKiB = StatusKiB(start.Pid(), QStringLiteral("VmHWM"));
}

void Line(const QString& text) { std::printf("%s\n", qPrintable(text)); }

QString Cell(const QString& text, int width) { return text.rightJustified(width); }

void Row(const QString& figure, const QString& value, const QString& low, const QString& high, const QString& unit,
         const QString& detail = {})
{
    Line(QStringLiteral("%1 %2 %3 %4  %5 %6")
             .arg(figure.leftJustified(48), Cell(value, 9), Cell(low, 9), Cell(high, 9), unit.leftJustified(4), detail)
             .trimmed());
}

void SpreadRow(const QString& figure, const std::vector<double>& values)
{
    if (values.empty()) {
        Row(figure, QStringLiteral("n/a"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("ms"));
        return;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    Row(figure, QString::number(Median(values), 'f', 1), QString::number(*low, 'f', 1), QString::number(*high, 'f', 1),
        QStringLiteral("ms"));
}

QString MiB(qint64 kib) { return kib < 0 ? QStringLiteral("n/a") : QString::number(static_cast<double>(kib) / 1024.0, 'f', 1); }

}  // namespace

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
        ProgramStart start(programPath, dir.filePath(QStringLiteral("start%1").arg(round)));
        if (!start.Run()) {
            figures.notes << QStringLiteral("start %1: no \"Initialized\" within %2 s (status \"%3\")")
                                 .arg(round + 1)
                                 .arg(kInitializedLimitMs / 1000)
                                 .arg(start.Status());
            continue;
        }
        figures.toFirstStatusMs.push_back(start.FirstStatusMs());
        figures.toInitializedMs.push_back(start.InitializedMs());
        if (round == rounds - 1)
            MeasureIdle(start, sim.At(0), idleMs, figures);
    }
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
    Row(QStringLiteral("figure"), QStringLiteral("median"), QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("unit"));
    SpreadRow(QStringLiteral("start-up: process start to first status write"), f.toFirstStatusMs);
    SpreadRow(QStringLiteral("start-up: process start to \"Initialized\""), f.toInitializedMs);
    if (f.idleWallS > 0 && f.idleCpuS >= 0 && f.residentKiB >= 0) {
        Row(QStringLiteral("idle CPU while connected, status poll running"),
            QString::number(100.0 * f.idleCpuS / f.idleWallS, 'f', 2), QStringLiteral("-"), QStringLiteral("-"),
            QStringLiteral("%"),
            QStringLiteral("%1 s CPU in %2 s, %3 status polls")
                .arg(f.idleCpuS, 0, 'f', 2)
                .arg(f.idleWallS, 0, 'f', 1)
                .arg(f.statusRequests));
    } else {
        Row(QStringLiteral("idle CPU while connected, status poll running"), QStringLiteral("n/a"), QStringLiteral("-"),
            QStringLiteral("-"), QStringLiteral("%"));
    }
    Row(QStringLiteral("resident memory (VmRSS)"), MiB(f.residentKiB), QStringLiteral("-"), QStringLiteral("-"),
        QStringLiteral("MiB"));
    Row(QStringLiteral("peak resident memory (VmHWM)"), MiB(f.peakResidentKiB), QStringLiteral("-"), QStringLiteral("-"),
        QStringLiteral("MiB"));
    for (const QString& note : f.notes)
        Line(QStringLiteral("  note: ") + note);
    std::fflush(stdout);
}

}  // namespace vl::bench
