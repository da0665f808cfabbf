/*
 * Runs one vantelo program as a headless child process, with its own home, runtime folder and
 * status file under a given folder. The caller polls it through WaitFor and reads its progress
 * from the status file. End stops it and is also called by the destructor. Standard error is
 * gathered in m_errors and handed to PassOnErrorLines. ProcessCpuTicks and ProcessStatusKiB read a
 * process's CPU ticks and memory from /proc.
 */
#include "bench/ProgramProcess.h"

#include "bench/BoundedWait.h"
#include "bench/PlatformNoise.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace vl::bench {

namespace {

constexpr int kEndLimitMs = 5000;

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

}  // namespace

ProgramProcess::ProgramProcess(const QString& programPath, const QString& folder)
    : m_programPath(programPath), m_statusFile(folder + QStringLiteral("/status.txt"))
{
    const QString home = folder + QStringLiteral("/home");
    const QString runtime = folder + QStringLiteral("/run");
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    // The runtime folder is limited to its owner, as a directory given in XDG_RUNTIME_DIR is
    // expected to be.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VANTELO_HOME"), home);
    environment.insert(QStringLiteral("VANTELO_STATUS_FILE"), m_statusFile);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_program.setProcessEnvironment(environment);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    // Standard error is passed on as it arrives; End passes on what remains with `all` set.
    QObject::connect(&m_program, &QProcess::readyReadStandardError, [this] { PassOnErrors(false); });
}

ProgramProcess::~ProgramProcess() { End(); }

void ProgramProcess::Start(const QStringList& arguments) { m_program.start(m_programPath, arguments); }

bool ProgramProcess::WaitFor(const std::function<bool()>& done, int limitMs, int pollMs)
{
    // A condition that already holds returns at once, without running the event loop.
    if (done())
        return true;
    BoundedWait wait;
    bool held = false;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        held = done();
        // The wait also stops when the program has exited, so a failed start does not wait out the
        // limit; `held` keeps the last check's result.
        if (held || m_program.state() == QProcess::NotRunning)
            wait.Quit();
    });
    poll.start();
    wait.Run(limitMs);
    return held;
}

void ProgramProcess::End()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        // SIGTERM first, SIGKILL only after 5 s without an exit. A second End on an ended process
        // only passes on errors.
        if (!m_program.waitForFinished(kEndLimitMs)) {
            m_program.kill();
            m_program.waitForFinished(kEndLimitMs);
        }
    }
    PassOnErrors(true);
}

QString ProgramProcess::Status() const { return ReadText(m_statusFile).trimmed(); }

bool ProgramProcess::StatusWritten() const { return QFile::exists(m_statusFile); }

void ProgramProcess::PassOnErrors(bool all)
{
    m_errors += m_program.readAllStandardError();
    PassOnErrorLines(m_errors, all);
}

// The fields are counted after the command name, which may hold blanks and ends at the last ')'.
std::optional<qint64> ProcessCpuTicks(qint64 pid)
{
    const QString stat = ReadText(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype nameEnd = stat.lastIndexOf(QLatin1Char(')'));
    if (nameEnd < 0)
        return std::nullopt;
    // E.g. "42 (a b) S 1 ...": the text from two past the last ')' is "S 1 ...", so field 3 is
    // index 0 and utime, field 14, is index 11.
    const QStringList fields = stat.mid(nameEnd + 2).split(QLatin1Char(' '));
    constexpr int kUtime = 14 - 3;  // field 3 (state) is the first after the name
    constexpr int kStime = 15 - 3;
    if (fields.size() <= kStime)
        return std::nullopt;
    return fields[kUtime].toLongLong() + fields[kStime].toLongLong();
}

qint64 ProcessStatusKiB(qint64 pid, const QString& key)
{
    for (const QString& line : ReadText(QStringLiteral("/proc/%1/status").arg(pid)).split(QLatin1Char('\n'))) {
        if (!line.startsWith(key + QLatin1Char(':')))
            continue;
        // E.g. "VmRSS:\t  1234 kB" leaves "1234 kB" after the key and colon, and its first word
        // gives 1234.
        const QStringList words = line.mid(key.size() + 1).simplified().split(QLatin1Char(' '));
        return words.isEmpty() ? -1 : words[0].toLongLong();
    }
    return -1;
}

}  // namespace vl::bench
