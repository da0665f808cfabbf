#pragma once

#include "sim/Device.h"

#include <vl_link/Protocol.h>

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace vl::test {

// Makes the switched-off `device` another unit at the same address: its boot block takes `mac`
// (colon-separated hex pairs) as that unit's own, which discovery and a connection then show.
// Switch it on afterwards.
inline ::testing::AssertionResult BecomeAnotherUnit(vl::sim::Device& device, const QString& mac)
{
    // The boot record starts at BOOT page 1 with the MAC.
    constexpr int kMacOffset = 256;
    QByteArray boot = device.GetFlash().Area(vl::protocol::Area_Boot);
    const QByteArray bytes = QByteArray::fromHex(mac.toLatin1().replace(':', QByteArray()));
    boot.replace(kMacOffset, bytes.size(), bytes);
    if (!device.GetFlash().Erase(vl::protocol::Area_Boot) || !device.GetFlash().Program(vl::protocol::kBootBase, boot))
        return ::testing::AssertionFailure() << "the boot area could not be rewritten";
    return ::testing::AssertionSuccess();
}

}  // namespace vl::test
