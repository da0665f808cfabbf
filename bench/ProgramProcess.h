#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vl::bench {

// One start of the vantelo program, headless (QT_QPA_PLATFORM=offscreen), in a folder of its own:
// data folder, status file, and a runtime folder for its instance lock, so that no other running
// vantelo is in the way. Its standard error is passed on without Qt's platform noise. Ended with
// SIGTERM (SIGKILL when that does not end it) at the latest when destroyed.
class ProgramProcess {
public:
    ProgramProcess(const QString& programPath, const QString& folder);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    void Start(const QStringList& arguments);
    // Runs the event loop and asks `done` every `pollMs` until it holds, the program has ended or
    // `limitMs` have passed; returns whether it held.
    bool WaitFor(const std::function<bool()>& done, int limitMs, int pollMs);
    void End();

    // The initialisation status the main window last showed (its status file); empty before.
    QString Status() const;
    bool StatusWritten() const;
    qint64 Pid() const { return m_program.processId(); }
    bool Running() const { return m_program.state() == QProcess::Running; }

private:
    void PassOnErrors(bool all);

    QString m_programPath;
    QString m_statusFile;
    QProcess m_program;
    QByteArray m_errors;
};

// utime + stime of a process, in clock ticks, from /proc/<pid>/stat.
std::optional<qint64> ProcessCpuTicks(qint64 pid);
// A "VmRSS:  1234 kB" line of /proc/<pid>/status, in KiB; -1 when missing.
qint64 ProcessStatusKiB(qint64 pid, const QString& key);

}  // namespace vl::bench
