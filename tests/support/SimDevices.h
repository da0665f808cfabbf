#pragma once

#include "sim/Device.h"

#include <QHostAddress>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vl::test {

// A simulated device in the test's process at `ip`: the defaults of device `index`, its identity
// derived from the address where the defaults leave it empty, then `adjust`; switched on. A
// device that cannot start fails the test and is returned switched off.
inline std::unique_ptr<vl::sim::Device> StartSimDevice(const QString& ip, int index = 0,
                                                       const std::function<void(vl::sim::DeviceConfig&)>& adjust = {})
{
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(index);
    config.address = QHostAddress(ip);
    config.FillIdentityFromAddress();
    if (adjust)
        adjust(config);
    auto device = std::make_unique<vl::sim::Device>(config);
    QString error;
    if (!device->PowerOn(&error))
        ADD_FAILURE() << "the simulated device at " << ip.toStdString() << " did not start: " << error.toStdString();
    return device;
}

}  // namespace vl::test
