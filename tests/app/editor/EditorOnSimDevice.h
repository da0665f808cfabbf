#pragma once

#include "shell/AppState.h"
#include "shell/ConnectionFlow.h"

#include "common/MasterLoginPassPhrase.h"
#include "sim/Device.h"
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

    // The records as downloaded, then `adjust`; the changed flag cleared and the bytes noted.
    void LoadRecords(const std::function<void(clsParameter_1&, clsBoot_Block&)>& adjust = {})
    {
        bytPar1Image = downloadedPar1;
        bytBootImage = downloadedBoot;
        if (adjust)
            adjust(*controller->Parameter_1(), *controller->Boot_Block());
        blnParameterChanged = false;
        before = Par1Bytes();
    }

    clsParameter_1& Par() const { return *controller->Parameter_1(); }

    // The parameter record's bytes (pages 0-2 of PAR1).
    static QByteArray Par1Bytes()
    {
        QByteArray bytes;
        for (int page = 0; page < 3; ++page)
            bytes.append(reinterpret_cast<const char*>(bytPar1Image[static_cast<std::size_t>(page)].data()),
                         kImagePageSize);
        return bytes;
    }

    // The parameter fields whose bytes differ from the record as LoadRecords left it.
    QStringList ChangedFields() const
    {
        const QByteArray now = Par1Bytes();
        QStringList names;
        qint32 end = 0;
        for (const FieldDescriptor& field : clsParameter_1::Fields()) {
            const int entries = field.shape == PropertyShape::Indexed ? kIndexedEntries : 1;
            for (int entry = 0; entry < entries; ++entry) {
                const qint32 at = field.offset + entry * kIndexedEntryStride;
                end = std::max(end, at + field.size);
                const QString name = QString::fromLatin1(field.name);
                if (before.mid(at, field.size) != now.mid(at, field.size) && !names.contains(name))
                    names << name;
            }
        }
        if (before.mid(end) != now.mid(end))
            names << QStringLiteral("bytes after the record");
        return names;
    }

    ScriptedMsgBoxes boxes;
    std::unique_ptr<vl::sim::Device> device;
    std::unique_ptr<clsEthernetController> controller;
    ParImage downloadedPar1{};
    BootImage downloadedBoot{};
    QByteArray before;
};

}  // namespace vl::test
