#include "sim/ControlChannel.h"
#include "sim/Simulator.h"
#include "sim/SimulatorOptions.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

void Print(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s", text.toUtf8().constData());
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    const std::optional<vl::sim::SimulatorOptions> options =
        vl::sim::SimulatorOptions::Parse(app.arguments().mid(1), &error);
    if (!options) {
        Print(stderr, QStringLiteral("vexlo-sim: %1 (see --help)\n").arg(error));
        return 2;
    }
    if (options->help) {
        Print(stdout, vl::sim::SimulatorOptions::HelpText());
        return 0;
    }
    // The discovery listener takes every broadcast on port 15700; that is only harmless inside a
    // private network namespace.
    if (qgetenv("VL_LAB") != "1") {
        Print(stderr, QStringLiteral("vexlo-sim: runs only inside the lab: scripts/lab vexlo-sim ...\n"));
        return 2;
    }

    vl::sim::Simulator simulator;
    for (const vl::sim::DeviceConfig& config : options->devices)
        simulator.AddDevice(config);
    for (const auto& fault : options->faults)
        for (int k = 0; k < simulator.Count(); ++k)
            if (fault.device < 0 || fault.device == k)
                simulator.At(k).SetFault(fault.rule);
    if (!simulator.Start(&error)) {
        Print(stderr, QStringLiteral("vexlo-sim: %1\n").arg(error));
        return 1;
    }

    vl::sim::ControlChannel control(simulator);
    QObject::connect(&control, &vl::sim::ControlChannel::QuitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    const QStringList devices = control.Execute(QStringLiteral("devices"));
    Print(stdout, devices.mid(0, devices.size() - 1).join(QLatin1Char('\n')) +
                      QStringLiteral("\nready %1\n").arg(simulator.Count()));
    if (options->control)
        control.AttachStandardInput();

    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    return app.exec();
}
