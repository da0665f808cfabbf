#include "sim/ControlChannel.h"
#include "sim/FirmwareImage.h"
#include "sim/Flash.h"
#include "sim/FlashRecords.h"
#include "sim/Simulator.h"
#include "sim/SimulatorOptions.h"

#include "platform/TerminationRequest.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void Print(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s", text.toUtf8().constData());
    std::fflush(stream);
}

// The flash the device made from `config` powers on with: its image file, else the default
// content.
bool FirstFlash(const vl::sim::DeviceConfig& config, vl::sim::Flash& flash, QString* error)
{
    if (!config.imageFile.isEmpty())
        return flash.LoadMem(config.imageFile, error);
    vl::sim::FlashRecords::WriteDefaults(flash, config);
    return true;
}

// A firmware image file as a device maker ships one: the record areas of the first device's
// flash, then MAIN filled to the end of the flash.
int WriteImage(const vl::sim::SimulatorOptions& options)
{
    QString error;
    vl::sim::Flash flash;
    if (!FirstFlash(options.devices.front(), flash, &error)) {
        Print(stderr, QStringLiteral("vexlo-sim: %1\n").arg(error));
        return 1;
    }
    if (!vl::sim::WriteFirmwareImageFile(options.writeImage, flash.Bytes(), options.devices.front().firmwareVersion,
                                         &error)) {
        Print(stderr, QStringLiteral("vexlo-sim: cannot write %1: %2\n").arg(options.writeImage, error));
        return 1;
    }
    return 0;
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
    if (!options->writeImage.isEmpty())
        return WriteImage(*options);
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
    // SIGTERM and SIGINT end the event loop from the loop itself, so the devices close their
    // sockets on the way out. Installed before "ready": whoever waits for that line may stop us.
    vl::OnTerminationRequest([] { QCoreApplication::quit(); });
    const QStringList devices = control.Execute(QStringLiteral("devices"));
    Print(stdout, devices.mid(0, devices.size() - 1).join(QLatin1Char('\n')) +
                      QStringLiteral("\nready %1\n").arg(simulator.Count()));
    if (options->control)
        control.AttachStandardInput();

    return app.exec();
}
