#pragma once

#include "tests/support/ImageFiles.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/SimDevices.h"
#include "tests/support/WaitUntil.h"

#include "controller/FirmwareFileImages.h"
#include "controller/KeptWrites.h"
#include "controller/Packets.h"
#include "controller/Timings.h"
#include "controller/frmMain.h"
#include "controller/frmProgress.h"

#include "common/MasterLoginPassPhrase.h"
#include "sim/Device.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace vl::test {

inline const QString kSimDeviceAddress = QStringLiteral("10.77.0.11");

// The BOOT pages the component edits through its records; a firmware write keeps every other
// BOOT page as the device held it.
inline constexpr std::array<int, 10> kRecordBootPages{0, 1, 2, 3, 4, 5, 6, 16, 17, 18};

inline bool IsRecordBootPage(int page)
{
    return std::find(kRecordBootPages.begin(), kRecordBootPages.end(), page) != kRecordBootPages.end();
}

inline quint32 BootAddress(int page) { return vl::protocol::kBootBase + static_cast<quint32>(page) * 256; }

// The progress window while one is open.
inline vl::link::frmProgress* ProgressWindow()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* window = qobject_cast<vl::link::frmProgress*>(widget))
            return window;
    return nullptr;
}

// One clsEthernetController against one simulated device at kSimDeviceAddress, with a private
// data folder (VANTELO_HOME). Every state the controller raises is recorded in `states`, then
// handed to `onState` when a test has set it.
//
// A fixture's SetUp adjusts `timings` (short ones to start from, with a short wait for the
// discovery answer a device on its own never gives) before calling this SetUp, which puts them
// in force; it then starts the device, logs in and connects in the order it needs.
// TearDown removes the controller and waits for its communication form to go, restores the
// program's timings and clears the firmware-file and record images.
class ControllerOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("VANTELO_HOME", QFile::encodeName(m_home.path()));
        vl::link::SetTimings(timings);
        vl::link::blnDiagnostics = false;
        vl::link::ClearFirmwareFileImages();
        // Each test is a new run of the program: nothing kept from an earlier test's writes.
        vl::link::ForgetAllKeptWrites();
    }

    void TearDown() override
    {
        controller.reset();
        WaitUntil([this] { return form.isNull(); }, 3000);
        device.reset();
        vl::link::ResetTimings();
        vl::link::ClearFirmwareFileImages();
        ClearVLImages();
        vl::link::blnDiagnostics = false;
        vl::link::ForgetAllKeptWrites();
    }

    // Powers on the defaults of device 0, restarting 50 ms after a reboot request, then `adjust`.
    void StartDevice(const std::function<void(vl::sim::DeviceConfig&)>& adjust = {})
    {
        device = StartSimDevice(kSimDeviceAddress, 0, [&adjust](vl::sim::DeviceConfig& config) {
            config.rebootMs = 50;
            if (adjust)
                adjust(config);
        });
        ASSERT_TRUE(device->IsOn());
    }

    // Gives each BOOT page outside the records bytes of its own, so that a page written in the
    // wrong place shows (`seed` tells one unit's pages from another's).
    void MarkBootPagesOutsideRecords(int seed = 0)
    {
        for (int p = 0; p < kBootImagePages; ++p) {
            if (IsRecordBootPage(p))
                continue;
            QByteArray marks(256, '\0');
            for (int i = 0; i < 256; ++i)
                marks[i] = static_cast<char>(p * 5 + i * 3 + 1 + seed * 41);
            ASSERT_TRUE(device->GetFlash().Program(BootAddress(p), marks));
        }
    }

    // Creates the controller on first use.
    void MakeController()
    {
        if (controller)
            return;
        controller = std::make_unique<clsEthernetController>();
        form = vl::link::CommunicationForm();
        QObject::connect(controller.get(), &clsEthernetController::ConnectionChanged, [this](ConnectionState s) {
            states.push_back(s);
            if (onState)
                onState(s);
        });
    }

    bool LogIn(bool diagnostics = false)
    {
        MakeController();
        return controller->LogIn(MasterLoginPassPhrase(), diagnostics);
    }

    // Connects and waits up to `limitMs` for the attempt to end; whether it ended connected.
    bool ConnectAndWait(int limitMs, const QString& password = {})
    {
        MakeController();
        return ConnectTo(kSimDeviceAddress, QString(), password, limitMs);
    }

    // Connects the controller made to `address` (with `mac`, empty for none), the states recorded
    // from the Connect on, and waits up to `limitMs` for the attempt to end; whether it ended
    // connected.
    bool ConnectTo(const QString& address, const QString& mac, const QString& password, int limitMs)
    {
        states.clear();
        if (!controller->Connect(address, mac, password))
            return false;
        const bool ended = WaitUntil([this] {
            return !states.isEmpty() && (states.back() == vlConnected || states.back() == vlConnectionAttemptFailed);
        }, limitMs);
        return ended && states.back() == vlConnected;
    }

    // The link dropped and the same unit connected again: a new connection, its records read
    // afresh. Whether it ended connected within `limitMs`.
    bool Reconnect(int limitMs)
    {
        controller->Disconnect();
        return ConnectAndWait(limitMs);
    }

    QString HomeFile(const QString& name) const { return m_home.filePath(name); }

    // Writes `bytes` as image.mem in the data folder; returns its path.
    QString ImageFile(const QByteArray& bytes) const
    {
        const QString path = HomeFile(QStringLiteral("image.mem"));
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    ImagePage DevicePage(quint32 address) const
    {
        ImagePage page{};
        if (const auto bytes = device->GetFlash().Read(address, vl::protocol::kFlashPageSize))
            std::copy(bytes->begin(), bytes->end(), page.begin());
        return page;
    }

    ScriptedMsgBoxes boxes;
    vl::link::LinkTimings timings = NoDiscoveryAnswerTimings();
    std::unique_ptr<vl::sim::Device> device;
    std::unique_ptr<clsEthernetController> controller;
    QPointer<vl::link::frmMain> form;
    QVector<ConnectionState> states;
    std::function<void(ConnectionState)> onState;

private:
    QTemporaryDir m_home;
};

}  // namespace vl::test
