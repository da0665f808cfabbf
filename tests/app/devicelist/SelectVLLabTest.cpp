/*
 * Drives the device-list window against a real clsEthernetController talking to a simulator of
 * three devices. SetUp points the program home at a temporary directory, installs test link
 * timings, clears the global program and connection state, and starts the simulator before it
 * creates the controller. The first test calls the scan timer's handler by hand and finds rows by
 * MAC address. The second runs the modal ShowSelectVL and uses timers to choose a row from inside
 * its event loop.
 */
#include "devicelist/frmSelectVL.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "widgets/DeviceListGrid.h"

#include "sim/Simulator.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsEthernetController.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vl::test {
namespace {

using namespace vl::app;

// Three simulated devices at 10.77.0.11 to 10.77.0.13 and the controller that discovers them.
class SelectVLLabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("VANTELO_HOME", home.path().toLocal8Bit());
        vl::link::SetTimings(ShortLinkTimings());
        // Both globals are reset here and again in TearDown, so options or a selected device from
        // another test never carry over.
        ProgramState() = {};
        ProgramConnectionGlobals() = {};
        simulator.AddDevices(3);
        QString error;
        // The simulator must be listening before the controller is made, or the first scan could
        // find nothing.
        ASSERT_TRUE(simulator.Start(&error)) << error.toStdString();
        controller = std::make_unique<clsEthernetController>();
    }

    void TearDown() override
    {
        // The window goes first because its host lambda calls into the controller, and the
        // controller goes before the simulator stops.
        window.reset();
        controller.reset();
        simulator.Stop();
        ProgramState() = {};
        ProgramConnectionGlobals() = {};
        // Undoes SetTimings, so later tests run with the normal link timings.
        vl::link::ResetTimings();
        ClearVLImages();
        qunsetenv("VANTELO_HOME");
    }

    // The window over the controller; its timer is left to the test, each scan two requests.
    void Open()
    {
        SelectVLHost host;
        host.Get_VLTable = [this](QVector<VL_Block>& blocks, qint32& between, qint32& number) {
            return controller->Get_VLTable(blocks, between, number);
        };
        SelectVLTimings timings;
        // Ten minutes for the first scan and for every level, so the timer never fires during a
        // test. The 80 and 2 reach Get_VLTable as the time between requests and their count.
        timings.firstScan = 600000;
        timings.levels.fill({600000, 80, 2});
        window = std::make_unique<frmSelectVL>(nullptr, host, timings);
    }

    int RowOf(const QString& mac) const
    {
        // Row 0 is the header, so the search starts at 1, and 0 means not listed. Status turns
        // that 0 into an empty string.
        for (int row = 1; row < window->flxVL->Rows(); ++row) {
            if (window->flxVL->TextMatrix(row, kColMACAddress) == mac)
                return row;
        }
        return 0;
    }
    QString Status(int device)
    {
        const int row = RowOf(simulator.At(device).Record().macAddress);
        return row == 0 ? QString() : window->flxVL->TextMatrix(row, kColStatus);
    }

    QTemporaryDir home;
    ScriptedMsgBoxes boxes;
    vl::sim::Simulator simulator;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<frmSelectVL> window;
};

TEST_F(SelectVLLabTest, DevicesOnTheNetworkAreListedAndMarkedByEachScan)
{
    vl::sim::FaultRule loggedIn;
    loggedIn.fault = vl::sim::Fault::LoggedIn;
    simulator.At(1).SetFault(loggedIn);
    Open();
    // Calling the handler directly runs one whole scan before it returns.
    window->trmSendUDP_Timer();
    // One header row plus the three devices.
    ASSERT_EQ(window->flxVL->Rows(), 4);
    for (int device = 0; device < 3; ++device) {
        const int row = RowOf(simulator.At(device).Record().macAddress);
        ASSERT_NE(row, 0) << device;
        EXPECT_EQ(window->flxVL->TextMatrix(row, kColIPAddress), QStringLiteral("10.77.0.%1").arg(11 + device));
        EXPECT_EQ(window->flxVL->TextMatrix(row, kColVLName), QStringLiteral("VL-%1").arg(device + 1));
        EXPECT_EQ(window->flxVL->TextMatrix(row, kColDirection), "Local");
        EXPECT_EQ(window->flxVL->TextMatrix(row, kColNetworkType), "Infrastructure");
    }
    EXPECT_EQ(Status(0), "Online");
    EXPECT_EQ(Status(1), "Busy");

    simulator.At(1).ClearFaults();
    simulator.At(2).PowerOff();
    window->trmSendUDP_Timer();
    // A device that stops answering keeps its row and only changes status.
    EXPECT_EQ(window->flxVL->Rows(), 4);
    EXPECT_EQ(Status(1), "Online");
    EXPECT_EQ(Status(2), "Offline");

    ASSERT_TRUE(simulator.At(2).PowerOn());
    // PowerOn can return before the device answers, so the test waits for it before the next scan.
    ASSERT_TRUE(WaitUntil([&] { return simulator.At(2).IsOn(); }));
    window->trmSendUDP_Timer();
    EXPECT_EQ(Status(2), "Online");
}

TEST_F(SelectVLLabTest, ShowSelectVLReturnsTheChosenDevice)
{
    // Level 5 is the shortest scan interval, so the modal window's own timer fills the list
    // quickly.
    ProgramState().options.glngShowScanRate = 5;
    ProgramState().options.glngSortBy = 4;  // "MAC Address"
    const QString mac = simulator.At(2).Record().macAddress;
    QTimer chooser;
    int seenRows = 0;
    // ShowSelectVL blocks in its modal loop, so this timer polls every 20 ms. It acts once the
    // header and all three devices are listed.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* list = qobject_cast<frmSelectVL*>(QApplication::activeModalWidget());
        if (!list || list->flxVL->Rows() < 4)
            return;
        chooser.stop();
        seenRows = list->flxVL->Rows() - 1;
        list->flxVL->SelectRow(3);  // sorted by MAC: the third device
        list->cmdSelect_Click();
    });
    chooser.start(20);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // If no choice is ever made, the window is cancelled after eight seconds so the test cannot
    // hang.
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (auto* list = qobject_cast<frmSelectVL*>(QApplication::activeModalWidget()))
            list->cmdCancel_Click();
    });
    giveUp.start(8000);

    ShowSelectVL(nullptr, *controller);
    // The row count minus the header row.
    EXPECT_EQ(seenRows, 3);
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.IP, "10.77.0.13");
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.MAC, mac);
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.VL_Name, "VL-3");
}

}  // namespace
}  // namespace vl::test
