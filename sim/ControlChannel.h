#pragma once

#include "sim/Fault.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <optional>

class QSocketNotifier;

namespace vl::sim {

class Simulator;

// The program's control channel: one command per line (from standard input), answered by zero or
// more lines and then "ok" or "error: <reason>". An end-to-end test changes faults, powers devices
// off and on and reads their request logs through it while the component talks to them.
class ControlChannel : public QObject {
    Q_OBJECT
public:
    // A fault switch aimed at one device (0-based) or every device (-1).
    struct Target {
        int device = -1;
        FaultRule rule;
    };

    explicit ControlChannel(Simulator& simulator, QObject* parent = nullptr);
    ~ControlChannel() override;

    // Runs one command line; returns the answer's lines, the last one "ok" or "error: ...".
    QStringList Execute(const QString& line);
    // Reads commands from standard input and writes answers to standard output. The end of the
    // input ends the channel, not the program.
    void AttachStandardInput();

    static QString CommandHelp();
    // "[DEV@]NAME[:options]" with DEV 1-based among `deviceCount` devices.
    static std::optional<Target> ParseFaultTarget(const QString& text, int deviceCount, QString* error);

signals:
    void QuitRequested();

private:
    void OnInput();
    std::optional<int> DeviceIndex(const QString& text, QString* error) const;

    Simulator& m_simulator;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
};

}  // namespace vl::sim
