// The device list the program opens when it starts without an address, against a vexlo-sim
// process: the first scan lists the devices and a choice connects the main window to it; a
// device switched on later gets a row and one switched off goes "Offline"; a device that another
// user is logged in to shows "Busy" and is refused.

#include "tests/app/e2e/DeviceListE2E.h"
#include "tests/app/e2e/SimProcess.h"

#include "devicelist/frmSelectVL.h"
#include "program/AppState.h"
#include "program/CommandLine.h"
#include "program/ConnectionFlow.h"
#include "shell/GeneralInformationPanel.h"
#include "shell/frmMain.h"
#include "widgets/DeviceListGrid.h"
#include "widgets/DeviceListRules.h"

#include "platform/SettingsStore.h"
#include "tests/app/e2e/ProgramE2ETest.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsEthernetController.h>

#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Failure messages show texts as texts.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace vl::test {
namespace {

using vl::app::frmSelectVL;
using vl::app::kColIPAddress;
using vl::app::kColMACAddress;
using vl::app::kColVLName;

// Ceilings only: a passing test returns as soon as the awaited state is there.
constexpr int kListOpensLimitMs = 20000;
constexpr int kScanLimitMs = 20000;

const char* const kBusyText = "This device has already been logged in to by another user.";

// A private data folder, settings file and instance lock per test; the devices a vexlo-sim
// process; the program started with no address, so that its connect sequencer opens the list.
class DeviceListE2ETest : public ProgramE2ETest {
protected:
    void SimCommand(const QString& line)
    {
        bool ok = false;
        sim->Command(line, &ok);
        ASSERT_TRUE(ok) << line.toStdString() << ": " << sim->Output().toStdString();
    }

    // Runs `script` on the device list once the program has opened it, then starts the program
    // with no switches but "nss" and returns when the list has closed and the script has run.
    void RunProgramWithDeviceList(const std::function<void(frmSelectVL&)>& script)
    {
        DeviceListScript onList(script);
        StartProgram(QStringLiteral("nss"));
        ASSERT_TRUE(onList.WaitUntilRan(kListOpensLimitMs)) << "the device list did not open";
    }
};

TEST_F(DeviceListE2ETest, FirstScanListsTheDevicesAndTheChosenOneIsConnected)
{
    StartSim({QStringLiteral("--devices"), QStringLiteral("3")});

    // No scan level saved: the list runs at level 3, a scan every 5200 ms of three requests
    // 500 ms apart, the first scan 100 ms after the list opens.
    RunProgramWithDeviceList([&](frmSelectVL& list) {
        EXPECT_EQ(list.sldScanTime->value(), 3);
        EXPECT_EQ(list.mlngScanInterval, 5200);
        ASSERT_EQ(list.flxVL->Rows(), 1) << "the list does not start empty";
        ScanWatch scans(list);
        ASSERT_TRUE(WaitUntil([&] { return scans.Ended() >= 1; }, kScanLimitMs)) << "no scan";

        const QMap<QString, QString> first = scans.RowsAfterScan(1);
        EXPECT_EQ(first.size(), 3);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(first.value(DeviceMAC(n)), QStringLiteral("Online")) << "device " << n;
            const int row = RowOfMAC(*list.flxVL, DeviceMAC(n));
            ASSERT_NE(row, 0);
            EXPECT_EQ(list.flxVL->TextMatrix(row, kColIPAddress), DeviceIP(n));
            EXPECT_EQ(list.flxVL->TextMatrix(row, kColVLName), QStringLiteral("VL-%1").arg(n));
        }

        ClickRowOf(list, 2);
        ASSERT_FALSE(HasFatalFailure());
        QTest::mouseClick(list.cmdSelect, Qt::LeftButton);
        EXPECT_TRUE(list.Unloaded()) << "Select did not close the list";
    });

    const VL_Block& chosen = vl::app::ProgramConnectionGlobals().gudtSelectedVL;
    EXPECT_EQ(chosen.IP, DeviceIP(2));
    EXPECT_EQ(chosen.MAC, DeviceMAC(2));
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_EQ(window->GeneralInformation()->GC_txtInformation[2]->text(), QStringLiteral("VL-2"));
    EXPECT_EQ(window->GeneralInformation()->GC_txtInformation[3]->text(), DeviceIP(2));
    EXPECT_FALSE(sim->TcpCodes(2).isEmpty());
    EXPECT_TRUE(sim->TcpCodes(1).isEmpty()) << "a device that was not chosen was connected";
    EXPECT_TRUE(sim->TcpCodes(3).isEmpty()) << "a device that was not chosen was connected";
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(DeviceListE2ETest, DeviceSwitchedOnGetsARowAndOneSwitchedOffGoesOffline)
{
    StartSim({QStringLiteral("--devices"), QStringLiteral("4")});
    SimCommand(QStringLiteral("stop 4"));
    // The saved level 5: a scan every 1200 ms of five requests 100 ms apart.
    ASSERT_TRUE(SaveSetting(QStringLiteral("Options"), QStringLiteral("ShowScanRate"), QStringLiteral("5")));

    RunProgramWithDeviceList([&](frmSelectVL& list) {
        EXPECT_EQ(list.sldScanTime->value(), 5);
        EXPECT_EQ(list.mlngScanInterval, 1200);
        ScanWatch scans(list);
        ASSERT_TRUE(WaitUntil([&] { return scans.Ended() >= 1; }, kScanLimitMs)) << "no scan";
        ASSERT_EQ(scans.RowsAfterScan(1).size(), 3);
        EXPECT_FALSE(scans.RowsAfterScan(1).contains(DeviceMAC(4)));

        // A scan that was already running when the device came on may miss it; the next one
        // may not.
        SimCommand(QStringLiteral("start 4"));
        const int runningAtStart = scans.Started();
        ASSERT_TRUE(scans.WaitFor(DeviceMAC(4), QStringLiteral("Online"))) << "the fourth device never appeared";
        EXPECT_LE(scans.FirstScanWith(DeviceMAC(4), QStringLiteral("Online")), runningAtStart + 1)
            << "a scan that began after the device came on did not list it";
        // Without a sort the new row comes last.
        ASSERT_EQ(list.flxVL->Rows(), 5);
        EXPECT_EQ(list.flxVL->TextMatrix(4, kColMACAddress), DeviceMAC(4));
        EXPECT_EQ(list.flxVL->TextMatrix(4, kColIPAddress), DeviceIP(4));
        EXPECT_EQ(list.flxVL->TextMatrix(4, kColVLName), QStringLiteral("VL-4"));

        // One scan that misses the device marks it; its row and address stay.
        const int endedBeforeStop = scans.Ended();
        SimCommand(QStringLiteral("stop 2"));
        const int runningAtStop = scans.Started();
        ASSERT_TRUE(scans.WaitFor(DeviceMAC(2), QStringLiteral("Offline"))) << "the stopped device never went Offline";
        const int offlineAfter = scans.FirstScanWith(DeviceMAC(2), QStringLiteral("Offline"));
        EXPECT_GT(offlineAfter, endedBeforeStop) << "Offline while the device was still on";
        EXPECT_LE(offlineAfter, runningAtStop + 1) << "more than one scan missed the device before it was marked";
        const QMap<QString, QString> marked = scans.RowsAfterScan(offlineAfter);
        EXPECT_EQ(marked.size(), 4);
        for (int n : {1, 3, 4})
            EXPECT_EQ(marked.value(DeviceMAC(n)), QStringLiteral("Online")) << "device " << n;
        EXPECT_EQ(list.flxVL->TextMatrix(RowOfMAC(*list.flxVL, DeviceMAC(2)), kColIPAddress), DeviceIP(2));

        QTest::mouseClick(list.cmdCancel, Qt::LeftButton);
        EXPECT_TRUE(list.Unloaded());
    });

    // Closed without a choice: nothing is connected and the window waits for the operator.
    EXPECT_TRUE(vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP.isEmpty());
    EXPECT_EQ(window->StatusText(0), QStringLiteral("General Information"));
    EXPECT_EQ(window->gobjVL()->ConnectionState(), vlNotConnected);
    EXPECT_FALSE(window->Flow()->trmVLInitialize().Enabled());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(DeviceListE2ETest, DeviceWithAnotherUserLoggedInIsBusyAndRefused)
{
    StartSim({QStringLiteral("--devices"), QStringLiteral("3"), QStringLiteral("--fault"),
              QStringLiteral("3@logged-in")});

    RunProgramWithDeviceList([&](frmSelectVL& list) {
        ScanWatch scans(list);
        ASSERT_TRUE(WaitUntil([&] { return scans.Ended() >= 1; }, kScanLimitMs)) << "no scan";
        EXPECT_EQ(scans.RowsAfterScan(1).value(DeviceMAC(1)), QStringLiteral("Online"));
        EXPECT_EQ(scans.RowsAfterScan(1).value(DeviceMAC(2)), QStringLiteral("Online"));
        ASSERT_EQ(scans.RowsAfterScan(1).value(DeviceMAC(3)), QStringLiteral("Busy"));

        ClickRowOf(list, 3);
        ASSERT_FALSE(HasFatalFailure());
        boxes.expect(QString::fromLatin1(kBusyText), vbOK);
        QTest::mouseClick(list.cmdSelect, Qt::LeftButton);
        ASSERT_EQ(boxes.shown().size(), 1u) << "choosing the busy device showed no box";
        EXPECT_EQ(boxes.shown()[0].prompt, QString::fromLatin1(kBusyText));
        EXPECT_EQ(boxes.shown()[0].icon(), vbCritical);
        EXPECT_EQ(boxes.shown()[0].buttons(), vbOKOnly);
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Vantelo"));
        EXPECT_FALSE(list.Unloaded()) << "the list closed on a refused choice";
        EXPECT_TRUE(list.isVisible());
        EXPECT_TRUE(vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP.isEmpty());

        QTest::mouseClick(list.cmdCancel, Qt::LeftButton);
    });

    EXPECT_EQ(window->gobjVL()->ConnectionState(), vlNotConnected);
    EXPECT_TRUE(sim->TcpCodes(3).isEmpty()) << "the busy device was connected to";
    EXPECT_EQ(boxes.shown().size(), 1u);
}

}  // namespace
}  // namespace vl::test
