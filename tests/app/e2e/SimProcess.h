#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace vl::test {

// The simulated devices as a separate vexlo-sim process, driven through its control channel
// (standard input and output). The process is started and stopped by this object only.
class SimProcess {
public:
    explicit SimProcess(QStringList arguments);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Switches added to those given at construction, for the next Start.
    void AddArguments(const QStringList& arguments);
    // Runs in the new process before the program starts (another network namespace, say), for
    // the next Start; it ends the process with _exit when it cannot do its part.
    void SetChildSetup(const std::function<void()>& setup) { m_process.setChildProcessModifier(setup); }
    // Starts the program and waits for its "ready" line. False with `problem` set otherwise.
    bool Start(QString* problem);
    // Ends the program with SIGTERM (SIGKILL when it does not end); true when it had to be killed.
    bool Stop();
    qint64 Pid() const { return m_process.processId(); }

    // Runs one control command and returns its answer lines without the final "ok". A command
    // answered "error: ..." or not at all returns nothing and sets `ok` false.
    QStringList Command(const QString& line, bool* ok = nullptr);

    // The TCP command codes device `number` (1-based) received since its log was last cleared.
    QList<int> TcpCodes(int number);
    // The same for the UDP datagrams (discovery) it received.
    QList<int> UdpCodes(int number);
    // "on", "off" or "rebooting", and the boot count, from the "devices" listing.
    QString PowerState(int number);
    int Boots(int number);

    // Everything the program printed, for a failing test's message.
    QString Output() const { return m_output; }

private:
    void ReadOutput();
    QStringList DeviceLine(int number);
    QList<int> LoggedCodes(int number, QLatin1String transport);

    QStringList m_arguments;
    QProcess m_process;
    QString m_output;
    QStringList m_lines;
};

}  // namespace vl::test
