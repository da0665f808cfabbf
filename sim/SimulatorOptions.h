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

    // `arguments` without the program name. Nothing on error, with the reason in *error.
    static std::optional<SimulatorOptions> Parse(const QStringList& arguments, QString* error);
    static QString HelpText();
};

}  // namespace vl::sim
