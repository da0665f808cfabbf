#pragma once

#include "sim/Device.h"
#include "sim/Fault.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vl::test {

// Two units that took turns at one address, each with a firmware update cut: Y's at its first
// BOOT page (its boot block and records read erased), then X's with its erase unanswered (X erased
// nothing and reads its MAC, but its copy could be that of a unit whose boot block reads erased).
// Y, switched on again, cannot be identified: both copies kept could be its own.
//
// `controller` is unlocked and not connected, and no connection flow listens to it; `y` is on at
// `ip`; `startX` switches on another unit at `ip`; `image` is a firmware image file. With
// `yOnBackupSet`, Y's backup parameter set (PAR2 as it was) is put back, so that Y runs from it.
// Leaves Y on and not connected, X off.
inline void CutTwoUnitsAtOneAddress(clsEthernetController& controller, const QString& ip, const QString& image,
                                    vl::sim::Device& y, const std::function<vl::sim::Device&()>& startX,
                                    bool yOnBackupSet)
{
    namespace proto = vl::protocol;
    const auto connect = [&controller, &ip] {
        return controller.Connect(ip, QString(), QString())
            && WaitUntil([&controller] { return controller.ConnectionState() == vlConnected; }, 15000);
    };
    const QByteArray yPar2 = y.GetFlash().Area(proto::Area_Par2);

    ASSERT_TRUE(connect());
    vl::sim::FaultRule cut;
    cut.fault = vl::sim::Fault::CutWrite;
    cut.value = static_cast<int>(proto::kBootBase);
    cut.times = 1;
    y.SetFault(cut);
    ASSERT_EQ(controller.Write_Flash(false, image, false), Flash_Error);
    ASSERT_FALSE(y.Faults().Has(vl::sim::Fault::CutWrite)) << "Y's link died at its first BOOT page";
    y.PowerOff();

    vl::sim::Device& x = startX();
    ASSERT_TRUE(connect());
    ASSERT_FALSE(controller.Boot_Block()->strMac_Address().isEmpty());
    vl::sim::FaultRule swallow;
    swallow.fault = vl::sim::Fault::NoReply;
    swallow.command = proto::Cmd_EraseAll;
    swallow.times = 1;
    x.SetFault(swallow);
    const QMetaObject::Connection powerOff =
        QObject::connect(&x, &vl::sim::Device::RequestReceived, &x, [&x](const vl::sim::RequestRecord& record) {
            if (record.code == proto::Cmd_EraseAll)
                QTimer::singleShot(0, &x, [&x] { x.PowerOff(); });
        });
    ASSERT_EQ(controller.Write_Flash(false, image, false), Flash_Error);
    QObject::disconnect(powerOff);
    ASSERT_TRUE(WaitUntil([&x] { return !x.IsOn(); }, 5000));
    ASSERT_TRUE(WaitUntil([&controller] { return controller.ConnectionState() != vlConnected; }, 15000));

    if (yOnBackupSet) {
        ASSERT_TRUE(y.GetFlash().Program(proto::kPar2Base, yPar2));
    }
    ASSERT_TRUE(y.PowerOn());
    ASSERT_EQ(y.Record().runsFromBackup, yOnBackupSet);
}

}  // namespace vl::test
