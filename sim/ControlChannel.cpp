/*
 * Parses and runs the simulator's line commands against its devices. Execute splits a line into
 * words, answers quit and devices without a device argument, resolves the device by 1-based number
 * or by address, and applies the command; each path ends in "ok" or one "error:" line. OnInput
 * gathers standard input into m_pending, runs each complete line through Execute and prints the
 * answer lines. It flushes standard output after each command.
 */
#include "sim/ControlChannel.h"

#include "sim/Simulator.h"

#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace vl::sim {

namespace {

// Bound on the unfinished line held in m_pending; OnInput drops the held text once it grows past
// this.
constexpr qsizetype kMaxLine = 4096;

QString DeviceLine(int index, Device& device)
{
    // On is checked before rebooting, and anything else counts as off.
    const QString state = device.IsOn() ? QStringLiteral("on") : device.IsRebooting() ? QStringLiteral("rebooting") : QStringLiteral("off");
    // The bound address falls back to the configured one while the device has none, and the flash
    // name falls back to the configured name when the record holds none; the three-argument arg
    // fills %2 to %4 in one pass, so a % in a name is not substituted again.
    return QStringLiteral("device %1 %2 %3 %4 boots=%5 locked=%6")
        .arg(index + 1)
        .arg(device.Address().isNull() ? device.Config().address.toString() : device.Address().toString(),
             device.Record().vlName.isEmpty() ? device.Config().vlName : device.Record().vlName, state)
        .arg(device.Boots())
        .arg(device.GetFlash().BootLocked() ? 1 : 0);
}

}  // namespace

ControlChannel::ControlChannel(Simulator& simulator, QObject* parent) : QObject(parent), m_simulator(simulator) {}

ControlChannel::~ControlChannel() = default;

QString ControlChannel::CommandHelp()
{
    return QStringLiteral(
        "    devices                   one line per device: number, address, name, on/off/rebooting\n"
        "    fault DEV|all SPEC        set a fault (SPEC as for --fault, without DEV@)\n"
        "    clear DEV|all [NAME]      clear every fault, or those named NAME\n"
        "    faults DEV                list the faults in force\n"
        "    log DEV                   the requests received: 'tcp|udp CODE ID PAYLOAD-LENGTH' per line\n"
        "    clear-log DEV             empty the request log\n"
        "    start DEV | stop DEV      power a device on or off\n"
        "    reboot DEV                reboot as on the reboot command\n"
        "    reboot-ms DEV MS          set the reboot time\n"
        "    firmware DEV VERSION      set the firmware version reported\n"
        "    save DEV FILE             save the device's flash as a .mem file\n"
        "    quit                      end the program\n");
}

// Splits at the first '@': "2@delay:300" with three devices gives device 1 and spec "delay:300",
// while "4@delay" gives an error; without '@' the device stays -1, meaning every device. error
// must not be null, since it is written on failure.
std::optional<ControlChannel::Target> ControlChannel::ParseFaultTarget(const QString& text, int deviceCount, QString* error)
{
    Target target;
    QString spec = text;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        bool ok = false;
        const int number = text.left(at).toInt(&ok);
        if (!ok || number < 1 || number > deviceCount) {
            *error = QStringLiteral("no device '%1'").arg(text.left(at));
            return std::nullopt;
        }
        target.device = number - 1;
        spec = text.mid(at + 1);
    }
    // The rule text is parsed by the same parser as the fault command, and its error message comes
    // back through the same pointer.
    const std::optional<FaultRule> rule = ParseFaultRule(spec, error);
    if (!rule)
        return std::nullopt;
    target.rule = *rule;
    return target;
}

// A number from 1 to Count() is taken first; any other text is read as an address, and the device
// found is mapped back to its index by comparing pointers over At(k).
std::optional<int> ControlChannel::DeviceIndex(const QString& text, QString* error) const
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok && number >= 1 && number <= m_simulator.Count())
        return number - 1;
    if (Device* device = m_simulator.Find(QHostAddress(text))) {
        for (int k = 0; k < m_simulator.Count(); ++k)
            if (&m_simulator.At(k) == device)
                return k;
    }
    *error = QStringLiteral("no device '%1'").arg(text);
    return std::nullopt;
}

QStringList ControlChannel::Execute(const QString& line)
{
    // simplified() folds runs of blanks, tabs and a trailing carriage return, so "  fault  1
    // delay \r" gives three words.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString command = words[0];
    QString error;
    QStringList out;
    auto fail = [&out](const QString& why) {
        out << QStringLiteral("error: ") + why;
        return out;
    };

    // Only signals the request; when the program ends is up to the receiver, and "ok" is answered
    // either way.
    if (command == QLatin1String("quit")) {
        emit QuitRequested();
        return {QStringLiteral("ok")};
    }
    if (command == QLatin1String("devices")) {
        for (int k = 0; k < m_simulator.Count(); ++k)
            out << DeviceLine(k, m_simulator.At(k));
        out << QStringLiteral("ok");
        return out;
    }
    // Every command below this point needs at least a device word.
    if (words.size() < 2)
        return fail(QStringLiteral("'%1' needs a device").arg(command));

    // Commands that may address every device.
    if (command == QLatin1String("fault") || command == QLatin1String("clear")) {
        QVector<int> targets;
        // With no devices, "all" gives an empty target list and the answer is still "ok".
        if (words[1] == QLatin1String("all")) {
            for (int k = 0; k < m_simulator.Count(); ++k)
                targets << k;
        } else if (const auto index = DeviceIndex(words[1], &error)) {
            targets << *index;
        } else {
            return fail(error);
        }
        if (command == QLatin1String("fault")) {
            // SPEC must be a single word, because the line is split at blanks.
            if (words.size() != 3)
                return fail(QStringLiteral("fault DEV SPEC"));
            // Parsed without a "DEV@" prefix; the device comes from the second word.
            const std::optional<FaultRule> rule = ParseFaultRule(words[2], &error);
            if (!rule)
                return fail(error);
            for (const int k : targets)
                m_simulator.At(k).SetFault(*rule);
        } else if (words.size() == 3) {
            const std::optional<Fault> fault = FaultFromName(words[2]);
            if (!fault)
                return fail(QStringLiteral("unknown fault '%1'").arg(words[2]));
            for (const int k : targets)
                m_simulator.At(k).ClearFault(*fault);
        } else {
            for (const int k : targets)
                m_simulator.At(k).ClearFaults();
        }
        return {QStringLiteral("ok")};
    }

    // The remaining commands address one device; "all" is not accepted here.
    const std::optional<int> index = DeviceIndex(words[1], &error);
    if (!index)
        return fail(error);
    Device& device = m_simulator.At(*index);
    // Empty when the command gives no third word; words after the third are ignored.
    const QString argument = words.size() > 2 ? words[2] : QString();

    // faults and log answer one line per rule or record before the final "ok".
    if (command == QLatin1String("faults")) {
        for (const FaultRule& rule : device.Faults().Rules())
            out << FormatFaultRule(rule);
    } else if (command == QLatin1String("log")) {
        for (const RequestRecord& record : device.Log().Entries())
            out << record.ToString();
    } else if (command == QLatin1String("clear-log")) {
        device.ClearLog();
    } else if (command == QLatin1String("start")) {
        if (!device.PowerOn(&error))
            return fail(error);
    } else if (command == QLatin1String("stop")) {
        device.PowerOff();
    } else if (command == QLatin1String("reboot")) {
        device.Reboot();
    } else if (command == QLatin1String("reboot-ms")) {
        bool ok = false;
        const int ms = argument.toInt(&ok);
        // Rejects a non-number or a negative time.
        if (!ok || ms < 0)
            return fail(QStringLiteral("reboot-ms DEV MS"));
        device.SetRebootMs(ms);
    } else if (command == QLatin1String("firmware")) {
        if (argument.isEmpty())
            return fail(QStringLiteral("firmware DEV VERSION"));
        device.SetFirmwareVersion(argument);
    } else if (command == QLatin1String("save")) {
        // With no file name the error stays empty and the usage text is shown; a failing save
        // shows its own message, or the usage text if it gave none.
        if (argument.isEmpty() || !device.GetFlash().SaveMem(argument, &error))
            return fail(error.isEmpty() ? QStringLiteral("save DEV FILE") : error);
    } else {
        return fail(QStringLiteral("unknown command '%1'").arg(command));
    }
    out << QStringLiteral("ok");
    return out;
}

void ControlChannel::AttachStandardInput()
{
    // Watches file descriptor 0 for readability; the notifier is owned by the channel.
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ControlChannel::OnInput);
}

void ControlChannel::OnInput()
{
    char buffer[4096];
    // Reads at most one buffer per activation; more waiting input raises another activation.
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // End of input (0) or a read error (below 0) stops watching standard input, but the program
    // goes on.
    if (got <= 0) {
        m_notifier->setEnabled(false);
        return;
    }
    m_pending.append(buffer, static_cast<qsizetype>(got));
    qsizetype newline;
    // Takes each complete line in turn; a part after the last line feed waits in m_pending for the
    // next read.
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(newline));
        m_pending.remove(0, newline + 1);
        for (const QString& answer : Execute(line))
            std::fprintf(stdout, "%s\n", answer.toUtf8().constData());
        // Flushed after every command so that a reader at the other end of a pipe sees the answer
        // at once.
        std::fflush(stdout);
    }
    // Only the unfinished remainder is checked, after every complete line was taken.
    if (m_pending.size() > kMaxLine)
        m_pending.clear();
}

}  // namespace vl::sim
