#pragma once

#include "program/AppState.h"
#include "program/ConnectionFlow.h"

#include "common/MasterLoginPassPhrase.h"
#include "sim/Device.h"
#include "tests/support/ParameterRecordChanges.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/SimDevices.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FieldDescriptor.h>
#include <vl_link/FlashImages.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace vl::test {

// The editor's panels and windows over real records: the program's controller connected to a
// simulated device in this process (so the connection state is the controller's own), unlocked
// for writes as after the program's start-up. Each case starts from the records as the download
// left them, adjusted by the case, with nothing counted as changed; ChangedFields() then names
// every parameter field whose bytes the case's actions changed.
class EditorOnSimDevice : public ::testing::Test {
protected:
    static inline const QString kDeviceIP = QStringLiteral("10.77.0.31");

    void SetUp() override
    {
        vl::link::SetTimings(ShortLinkTimings());
        ResetProgramGlobals();
        ClearVLImages();
        device = StartSimDevice(kDeviceIP);
        ASSERT_TRUE(device->IsOn());
        controller = std::make_unique<clsEthernetController>();
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        ASSERT_TRUE(controller->Connect(kDeviceIP, QString(), QString()));
        ASSERT_TRUE(WaitUntil([this] { return Connected(); }, 15000)) << "the simulated device did not connect";
        downloadedPar1 = bytPar1Image;
        downloadedBoot = bytBootImage;
    }

    void TearDown() override
    {
        controller.reset();
        device.reset();
        ResetProgramGlobals();
        ClearVLImages();
        blnParameterChanged = false;
        vl::link::ResetTimings();
    }

    static void ResetProgramGlobals()
    {
        vl::app::ProgramState() = {};
        vl::app::ProgramConnectionGlobals() = {};
    }

    bool Connected() const { return controller->ConnectionState() == vlConnected; }

    // Ends the connection and connects to the device at `ip` instead, as the program does after
    // a loss when the operator picks another device; whether it connected.
    bool ReconnectTo(const QString& ip)
    {
        controller->Disconnect();
        return controller->Connect(ip, QString(), QString()) && WaitUntil([this] { return Connected(); }, 15000);
    }

    // The records as downloaded, then `adjust`; the changed flag cleared and the bytes noted.
    void LoadRecords(const std::function<void(clsParameter_1&, clsBoot_Block&)>& adjust = {})
    {
        bytPar1Image = downloadedPar1;
        bytBootImage = downloadedBoot;
        if (adjust)
            adjust(*controller->Parameter_1(), *controller->Boot_Block());
        blnParameterChanged = false;
        before = Par1RecordBytes();
    }

    clsParameter_1& Par() const { return *controller->Parameter_1(); }

    // Every field after the record's end tag, from the serial destination on, reads erased flash,
    // as on a unit whose firmware predates them: the fields a read repairs. Written byte by byte,
    // so that nothing counts as changed.
    static void EraseLaterParameterFields()
    {
        const FieldDescriptor* first = clsParameter_1().FindField("strSerial_IP_1");
        ASSERT_NE(first, nullptr);
        for (qint32 offset = first->offset; offset < clsParameter_1::kPlace.size; ++offset)
            *ImageByte(Which_Par1, offset / kImagePageSize, offset % kImagePageSize) = 0xFF;
    }

    // The parameter fields whose bytes differ from the record as LoadRecords left it.
    QStringList ChangedFields() const
    {
        return ChangedParameterFields(before, Par1RecordBytes());
    }

    ScriptedMsgBoxes boxes;
    std::unique_ptr<vl::sim::Device> device;
    std::unique_ptr<clsEthernetController> controller;
    ParImage downloadedPar1{};
    BootImage downloadedBoot{};
    QByteArray before;
};

}  // namespace vl::test
