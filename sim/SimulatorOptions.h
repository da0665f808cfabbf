#pragma once

#include "sim/DeviceConfig.h"
#include "sim/Fault.h"

#include <QStringList>
#include <QVector>

#include <optional>

namespace vl::sim {

// The program's command line: the devices to run and the faults they start with.
struct SimulatorOptions {
    struct DeviceFault {
        int device = -1;  // 0-based; -1: every device
        FaultRule rule;
    };

    QVector<DeviceConfig> devices;
    QVector<DeviceFault> faults;
    bool control = true;
    bool help = false;
    // Where to write a firmware image file made from the first device's flash; the program then
    // writes it and ends without starting any device.
    QString writeImage;

    // `arguments` without the program name. Nothing on error, with the reason in *error.
    static std::optional<SimulatorOptions> Parse(const QStringList& arguments, QString* error);
    static QString HelpText();
};

}  // namespace vl::sim
