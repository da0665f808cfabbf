// The Diagnostic Utility panel of the main window in this process against a vexlo-sim process:
// reached through the navigation, sampling the connected device with the program's own times,
// cleared when the device connects again, holding the close while a link test waits (the save
// question asked once per close, a refused close leaving the program whole), and ending its link
// test without the scanning animation when the device is lost during the wait.

#include "devicelist/frmSelectVL.h"
#include "program/AppState.h"
#include "shell/NavigationStrip.h"
#include "shell/frmMain.h"
#include "utilities/DiagnosticPanel.h"

#include "tests/app/e2e/ProgramE2ETest.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

class DiagnosticPanelE2ETest : public ProgramE2ETest {
protected:
    void StartConnected(const QStringList& simArguments)
    {
        StartSim(simArguments);
        StartProgram(QStringLiteral("nss sip10.77.0.11"));
        ASSERT_TRUE(WaitForInitialized());
    }

    // The operator's way to the panel: the Utilities tab, whose first panel it is.
    void ShowTheDiagnosticPanel()
    {
        QTest::mouseClick(window->Navigation()->picUtilities(), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_EQ(window->mlngCurrentPanel(), vl::app::kDiagnosticUtilityPanel);
        ASSERT_EQ(window->StatusText(0), QStringLiteral("Diagnostic Utility"));
    }

    vl::app::DiagnosticPanel& Panel() const { return *window->Diagnostic(); }

    // Sampling with each link test held `delayMs` by the device, and an edit not yet saved.
    void SampleWithAnUnsavedEdit(int delayMs)
    {
        ASSERT_NO_FATAL_FAILURE(StartConnected({}));
        bool ok = false;
        sim->Command(QStringLiteral("fault 1 delay:cmd=%1,value=%2").arg(protocol::Cmd_LinkTest).arg(delayMs), &ok);
        ASSERT_TRUE(ok);
        ASSERT_NO_FATAL_FAILURE(ShowTheDiagnosticPanel());
        window->gobjVL()->Parameter_1()->set_strVL_Name(QStringLiteral("VL-Unsaved"));
    }

    // The operator's close, from inside a link test's wait as the click would arrive.
    void CloseWhileALinkTestWaits()
    {
        bool tried = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (tried || !Panel().mblnLinkTestBusy())
                return;
            tried = true;
            window->close();
        });
        probe.start(5);
        ASSERT_TRUE(WaitUntil([&] { return tried; }, 5000));
    }
};

// The operator says No at the close's save question while a link test waits: the close waits for
// the tick and then goes ahead; its retries do not ask again.
TEST_F(DiagnosticPanelE2ETest, TheSaveQuestionIsAskedOncePerCloseThroughItsRetries)
{
    ASSERT_NO_FATAL_FAILURE(SampleWithAnUnsavedEdit(800));
    boxes.expect(QStringLiteral("You have made changes to the configuration of the VL."), vbNo);
    ASSERT_NO_FATAL_FAILURE(CloseWhileALinkTestWaits());
    EXPECT_TRUE(window->isVisible()) << "closed while the link test still waited";
    ASSERT_TRUE(WaitUntil([this] { return !window->isVisible(); }, 10000));
    EXPECT_EQ(boxes.shown().size(), 1U);
    EXPECT_FALSE(vl::app::DeviceWritesMayStart());
}

// Cancel at the save question refuses the close: the program goes on as before it. Sampling goes
// on, a later loss of the unit is reported, and Scan opens the device list.
TEST_F(DiagnosticPanelE2ETest, ACloseRefusedAtTheSaveQuestionLeavesTheProgramWhole)
{
    ASSERT_NO_FATAL_FAILURE(SampleWithAnUnsavedEdit(300));
    boxes.expect(QStringLiteral("You have made changes to the configuration of the VL."), vbCancel);
    ASSERT_NO_FATAL_FAILURE(CloseWhileALinkTestWaits());
    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 1 && !Panel().mblnLinkTestBusy(); }, 5000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(vl::app::DeviceWritesMayStart());
    EXPECT_FALSE(window->Flow()->mblnUnloading);
    EXPECT_FALSE(window->Flow()->blnSuspendPolling);
    EXPECT_FALSE(window->trmExit().Enabled());

    const auto linkTests = sim->TcpCodes(1).count(protocol::Cmd_LinkTest);
    ASSERT_TRUE(WaitUntil([&] { return sim->TcpCodes(1).count(protocol::Cmd_LinkTest) >= linkTests + 2; }, 10000))
        << "sampling stopped";

    boxes.expect(QStringLiteral("VL has been disconnected!"));
    sim->Command(QStringLiteral("stop 1"));
    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 2; }, 15000)) << "the loss was not reported";
    EXPECT_EQ(window->StatusText(1), QStringLiteral("Not Connected"));

    bool listOpened = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* list = qobject_cast<vl::app::frmSelectVL*>(QApplication::activeModalWidget());
        if (!list || listOpened)
            return;
        listOpened = true;
        list->cmdCancel_Click();
    });
    probe.start(10);
    auto* scan = window->findChild<QAction*>(QStringLiteral("mnuFileScanForVLs"));
    ASSERT_NE(scan, nullptr);
    scan->trigger();
    EXPECT_TRUE(WaitUntil([&] { return listOpened; }, 10000)) << "Scan opened nothing";
}

TEST_F(DiagnosticPanelE2ETest, ThePanelSamplesTheDeviceAndStartsAfreshWhenItConnectsAgain)
{
    vl::link::SetTimings(ReconnectTimings());
    StartConnected({QStringLiteral("--name"), QStringLiteral("VL-Lab"), QStringLiteral("--reboot-ms"),
                    QStringLiteral("500")});
    ShowTheDiagnosticPanel();
    EXPECT_EQ(Panel().DU_cmbSampleTime->currentText(), QStringLiteral("1.0 sec."));

    // A tick a second; the first sample is dropped.
    ASSERT_TRUE(WaitUntil([this] { return Panel().DU_lblSentPackets->text() == QLatin1String("2"); }, 10000))
        << Panel().DU_lblSentPackets->text().toStdString();
    EXPECT_GE(sim->TcpCodes(1).count(protocol::Cmd_LinkTest), 3);
    EXPECT_EQ(Panel().DU_lblReceivedPackets->text(), QStringLiteral("2"));
    EXPECT_EQ(Panel().DU_lblStationName->text(), QStringLiteral("VL-Lab"));
    EXPECT_EQ(Panel().DU_lblStationSignalNumber->text(), QStringLiteral("-62"));
    EXPECT_EQ(Panel().DU_lblStationNoiseNumber->text(), QStringLiteral("-95"));
    EXPECT_EQ(Panel().DU_lblStationSNRNumber->text(), QStringLiteral("33"));
    EXPECT_EQ(Panel().DU_lblPartnerSNRNumber->text(), QStringLiteral("28"));
    EXPECT_EQ(Panel().DU_lblStationRatePercentage[0]->text(), QStringLiteral("100%"));
    EXPECT_EQ(Panel().DU_lblPartnerRatePercentage[1]->text(), QStringLiteral("100%"));
    EXPECT_FALSE(Panel().DU_frmScanningForConnection->isVisible());

    // Every caption whole.
    for (QLabel* label : Panel().findChildren<QLabel*>()) {
        if (label->isVisible() && label->pixmap().isNull()) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        }
    }

    // Commands > Reset VL: the device restarts and connects again; the statistics start afresh.
    auto* reset = window->findChild<QAction*>(QStringLiteral("mnuCommandsResetVL"));
    ASSERT_NE(reset, nullptr);
    reset->trigger();
    ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) == 2; }, 10000)) << "the device did not reboot";
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_EQ(Panel().DU_lblSentPackets->text(), QStringLiteral("0"));
    EXPECT_EQ(Panel().DU_lblStationRatePercentage[0]->text(), QStringLiteral("0%"));
    EXPECT_TRUE(Panel().DU_lblStationName->text().isEmpty());
    EXPECT_TRUE(Panel().DU_lblPartnerName->text().isEmpty());
    EXPECT_EQ(Panel().Sampler().mobjStationDiagnostic.High_Signal(), -999);
}

TEST_F(DiagnosticPanelE2ETest, ACloseWhileALinkTestWaitsIsRetriedUntilTheTickHasEnded)
{
    StartConnected({});
    bool ok = false;
    sim->Command(QStringLiteral("fault 1 delay:cmd=%1,value=800").arg(protocol::Cmd_LinkTest), &ok);
    ASSERT_TRUE(ok);
    ShowTheDiagnosticPanel();

    // The close comes while the tick waits for the device (in the wait's event loop, as the
    // operator's click would).
    struct {
        bool tried = false;
        bool visibleAfter = false;
        int refused = -1;
        bool retryArmed = false;
        bool timersStopped = false;
    } attempt;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (attempt.tried || !Panel().mblnLinkTestBusy())
            return;
        attempt.tried = true;
        window->close();
        attempt.visibleAfter = window->isVisible();
        attempt.refused = window->RefusedCloses();
        attempt.retryArmed = window->trmExit().Enabled();
        attempt.timersStopped = !Panel().trmDiagnostic().Enabled() && !Panel().trmScanning().Enabled() &&
                                !Panel().trmSound().Enabled();
    });
    probe.start(5);
    ASSERT_TRUE(WaitUntil([&] { return attempt.tried; }, 5000));
    probe.stop();
    EXPECT_TRUE(attempt.visibleAfter) << "closed while the link test still waited";
    EXPECT_EQ(attempt.refused, 1);
    EXPECT_TRUE(attempt.retryArmed);
    EXPECT_TRUE(attempt.timersStopped);

    ASSERT_TRUE(WaitUntil([this] { return !window->isVisible(); }, 5000));
    EXPECT_FALSE(Panel().mblnLinkTestBusy());
}

// The device lost while a tick waits for a link test: the main window says so and shows the
// general information panel, leaving this one; the tick that then ends without a station starts
// no scanning animation off the panel. The device answers each link test late, within the
// tick's wait, so every tick waits and the second one goes out once the first is answered.
TEST_F(DiagnosticPanelE2ETest, ALinkLostWhileALinkTestWaitsLeavesTheScanningAnimationStopped)
{
    vl::link::SetTimings(ReconnectTimings());
    StartConnected({});
    bool ok = false;
    sim->Command(QStringLiteral("fault 1 delay:cmd=%1,value=800").arg(protocol::Cmd_LinkTest), &ok);
    ASSERT_TRUE(ok);
    ShowTheDiagnosticPanel();
    boxes.expect(QStringLiteral("VL has been disconnected!"), vbOK);

    // In the wait of the second tick (the first one's sample is dropped unseen).
    bool stopped = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (stopped || !Panel().mblnLinkTestBusy() || Panel().mblnSkipFirstSample())
            return;
        stopped = true;
        sim->Command(QStringLiteral("stop 1"));
    });
    probe.start(5);
    ASSERT_TRUE(WaitUntil([&] { return stopped; }, 10000));
    probe.stop();
    ASSERT_TRUE(WaitUntil([this] { return !boxes.shown().empty() && !Panel().mblnLinkTestBusy(); }, 10000));
    EXPECT_EQ(window->mlngCurrentPanel(), vl::app::kGeneralInformationPanel);
    EXPECT_FALSE(Panel().mblnScanningForConnection());
    EXPECT_FALSE(Panel().trmScanning().Enabled());
}

}  // namespace
}  // namespace vl::test
