/*
 * Runs the simulator as a child process and drives it line by line through its standard input and
 * merged output. ReadOutput keeps all output in m_output and appends each finished line to
 * m_lines. Start waits there for a line beginning "ready ". Command writes one line and scans only
 * the lines added after it for "ok" or "error:". The log and device queries are built on Command,
 * so they return nothing once the process has stopped; the destructor calls Stop.
 */
#include "tests/app/e2e/SimProcess.h"

#include "tests/support/WaitUntil.h"

namespace vl::test {

namespace {

constexpr int kStartLimitMs = 15000;
constexpr int kCommandLimitMs = 10000;
constexpr int kStopLimitMs = 10000;

}  // namespace

SimProcess::SimProcess(QStringList arguments) : m_arguments(std::move(arguments))
{
    m_process.setProgram(QStringLiteral(VL_E2E_SIM));
    m_process.setArguments(m_arguments);
    // Merged channels put the simulator's error text into m_output too, so a failed start can
    // report it.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { ReadOutput(); });
}

SimProcess::~SimProcess()
{
    Stop();
}

void SimProcess::AddArguments(const QStringList& arguments)
{
    m_arguments += arguments;
    m_process.setArguments(m_arguments);
}

bool SimProcess::Start(QString* problem)
{
    m_process.start();
    if (!m_process.waitForStarted(kStartLimitMs)) {
        *problem = QStringLiteral("vexlo-sim did not start: ") + m_process.errorString();
        return false;
    }
    const auto ready = [this] {
        for (const QString& line : m_lines)
            if (line.startsWith(QLatin1String("ready ")))
                return true;
        return false;
    };
    // The wait also ends when the process exits, so the second ready() is what decides success.
    if (!WaitUntil([&] { return ready() || m_process.state() == QProcess::NotRunning; }, kStartLimitMs) ||
        !ready()) {
        *problem = QStringLiteral("vexlo-sim is not ready: ") + m_output;
        return false;
    }
    return true;
}

bool SimProcess::Stop()
{
    // Returns false both when nothing runs and when SIGTERM was enough; true only when kill was
    // needed.
    if (m_process.state() == QProcess::NotRunning)
        return false;
    m_process.terminate();  // SIGTERM to this process's pid
    if (m_process.waitForFinished(kStopLimitMs))
        return false;
    m_process.kill();
    m_process.waitForFinished(kStopLimitMs);
    return true;
}

void SimProcess::ReadOutput()
{
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    const qsizetype end = m_output.lastIndexOf(QLatin1Char('\n'));
    if (end < 0)
        return;
    // Whole lines only; the text after the last line end waits for the rest of its line.
    const QStringList all = m_output.left(end).split(QLatin1Char('\n'));
    for (qsizetype k = m_lines.size(); k < all.size(); ++k)
        m_lines << all[k];
}

QStringList SimProcess::Command(const QString& line, bool* ok)
{
    if (ok)
        *ok = false;
    if (m_process.state() != QProcess::Running)
        return {};
    // Taken before the write, so an "ok" left from an earlier command is never read as this
    // answer.
    const qsizetype from = m_lines.size();
    m_process.write((line + QLatin1Char('\n')).toUtf8());
    qsizetype answerEnd = -1;
    const auto answered = [&] {
        for (qsizetype k = from; k < m_lines.size(); ++k) {
            if (m_lines[k] == QLatin1String("ok") || m_lines[k].startsWith(QLatin1String("error:"))) {
                answerEnd = k;
                return true;
            }
        }
        return false;
    };
    // On a timeout answerEnd stays -1, but the || stops before m_lines[answerEnd] is read.
    if (!WaitUntil(answered, kCommandLimitMs) || m_lines[answerEnd] != QLatin1String("ok"))
        return {};
    if (ok)
        *ok = true;
    return m_lines.mid(from, answerEnd - from);
}

QList<int> SimProcess::TcpCodes(int number) { return LoggedCodes(number, QLatin1String("tcp")); }

QList<int> SimProcess::UdpCodes(int number) { return LoggedCodes(number, QLatin1String("udp")); }

QList<int> SimProcess::LoggedCodes(int number, QLatin1String transport)
{
    QList<int> codes;
    for (const QString& entry : Command(QStringLiteral("log %1").arg(number))) {
        const QStringList words = entry.split(QLatin1Char(' '));
        // An entry counts only with exactly four words, the transport first. A second word that is
        // not a number gives code 0.
        if (words.size() == 4 && words[0] == transport)
            codes << words[1].toInt();
    }
    return codes;
}

QStringList SimProcess::DeviceLine(int number)
{
    // "device N ADDRESS NAME STATE boots=B locked=L"
    const QString prefix = QStringLiteral("device %1 ").arg(number);
    for (const QString& line : Command(QStringLiteral("devices")))
        if (line.startsWith(prefix))
            return line.split(QLatin1Char(' '));
    return {};
}

QString SimProcess::PowerState(int number)
{
    const QStringList words = DeviceLine(number);
    return words.size() == 7 ? words[4] : QString();
}

int SimProcess::Boots(int number)
{
    const QStringList words = DeviceLine(number);
    // For "device 1 ADDR NAME on boots=2 locked=0", words[5] is "boots=2" and mid(6) gives 2. A
    // missing or malformed line gives -1.
    return words.size() == 7 && words[5].startsWith(QLatin1String("boots=")) ? words[5].mid(6).toInt() : -1;
}

}  // namespace vl::test
