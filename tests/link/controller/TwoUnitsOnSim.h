#pragma once

#include "tests/support/ControllerOnSim.h"

namespace vl::test {

// Unit A (the fixture's device, at kSimDeviceAddress) and unit B at kUnitB, both simulated, each
// with a name and MAC of its own, restarting 50 ms after a reboot request; the controller is
// unlocked. The keep-alive notices an unanswered ping within a fraction of a second.
class TwoUnitsOnSim : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings.tcpWhileConnected = 100;
        timings.keepAliveSilence = 100;
        timings.keepAlivePingWait = 300;
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        unitB = StartSimDevice(kUnitB, 1, [](vl::sim::DeviceConfig& config) { config.rebootMs = 50; });
        ASSERT_TRUE(unitB->IsOn());
        ASSERT_NE(unitB->Record().vlName, device->Record().vlName);
        ASSERT_TRUE(LogIn());
    }

    void TearDown() override
    {
        ControllerOnSim::TearDown();
        unitB.reset();
    }

    static inline const QString kUnitB = QStringLiteral("10.77.0.12");
    std::unique_ptr<vl::sim::Device> unitB;
};

}  // namespace vl::test
