// The main window in this process against a vexlo-sim process whose unit refuses the connection
// check that starts each pass of a write: Save Settings, a firmware update and the Parameter
// List's Save All send nothing that changes the unit. The box says the write could not start and
// the unit is unchanged, the unit keeps its flash and is not restarted, and the program stays
// connected to it, usable, waiting for no restart: the same write, tried again once the unit
// accepts the check, goes ahead and the program connects to the restarted unit as after any
// write.
// A link that ends before anything went out (the unit goes off during the connection check) is
// a loss: the loss's box says so (not one of the write's), and the program connects to the unit
// again once it is back.

#include "tests/app/e2e/EditorE2ETest.h"

#include "program/ConnectionFlow.h"
#include "program/Panels.h"
#include "reports/frmParameterList.h"
#include "shell/frmMain.h"
#include "utilities/FirmwarePanel.h"

#include "editor/SaveSettings.h"
#include "sim/Flash.h"
#include "tests/support/UnitChangingCodes.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/clsEthernetController.h>

#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace vl::test {
namespace {

class UnstartedWriteE2ETest;

struct UnstartedWriteCase {
    const char* name;
    // The write, as the operator starts it.
    std::function<void(UnstartedWriteE2ETest&)> write;
    const char* text;       // its box when nothing reached the unit
    const char* statusText;  // the first status-bar panel afterwards
};

void PrintTo(const UnstartedWriteCase& row, std::ostream* out) { *out << row.name; }

class UnstartedWriteE2ETest : public EditorE2ETest, public ::testing::WithParamInterface<UnstartedWriteCase> {
protected:
    void SetUp() override
    {
        EditorE2ETest::SetUp();
        // The program's own timings, except that the passes' unanswered connection checks (the
        // unit going off) end quickly: eleven of a save, six of a firmware write.
        vl::link::LinkTimings timings;
        timings.settingsPingWait = 300;
        timings.firmwarePingWait = 300;
        vl::link::SetTimings(timings);
    }

    void TearDown() override
    {
        delete parameterList.data();
        EditorE2ETest::TearDown();
        vl::link::ResetTimings();
    }

    // Device 1's whole flash, as the simulator holds it now.
    QByteArray WholeFlash()
    {
        const QString path = home.FilePath(QStringLiteral("whole-flash.mem"));
        bool ok = false;
        sim->Command(QStringLiteral("save 1 ") + path, &ok);
        EXPECT_TRUE(ok) << "the simulator did not save the flash";
        vl::sim::Flash flash;
        if (!ok || !flash.LoadMem(path))
            return {};
        return flash.Bytes();
    }

    void SimCommand(const QString& line)
    {
        bool ok = false;
        sim->Command(line, &ok);
        ASSERT_TRUE(ok) << line.toStdString();
    }

    // The program connected to device 1, a firmware image at hand; the connection and the flash
    // noted, then `fault` set on the device's connection checks: refused, or swallowed as by a
    // unit about to go off (a swallowed check stays owed: the unit is no longer usable on that
    // connection).
    void ConnectThenFaultTheChecks(const QString& fault)
    {
        WriteFirmwareImage(QStringLiteral("VL_316A.mem"));
        StartSim({});
        StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
        ASSERT_TRUE(WaitForInitialized());
        connection = window->gobjVL()->ConnectionSerial();
        flashBefore = WholeFlash();
        SimCommand(QStringLiteral("clear-log 1"));
        SimCommand(QStringLiteral("fault 1 ") + fault);
    }

    // The write's one box, which says it could not start.
    void ExpectTheNotStartedBox(const UnstartedWriteCase& c)
    {
        ASSERT_EQ(boxes.shown().size(), 1U);
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Flash Error"));
        EXPECT_EQ(boxes.shown()[0].prompt.toStdString(), std::string(c.text));
    }

    // The write was tried (its connection check went out) and nothing that changes the unit
    // reached it: its flash is as it was.
    void ExpectTheUnitUnchanged()
    {
        const QList<int> codes = sim->TcpCodes(1);
        EXPECT_TRUE(codes.contains(protocol::Cmd_Ping));
        EXPECT_EQ(UnitChangingCodes(codes), QList<int>{});
        EXPECT_EQ(WholeFlash(), flashBefore) << "the unit's flash changed";
    }

    quint32 connection = 0;
    QByteArray flashBefore;

public:
    using EditorE2ETest::OpenParameterList;
    using EditorE2ETest::window;
    QPointer<vl::app::frmParameterList> parameterList;
};

void SaveSettings(UnstartedWriteE2ETest& t) { t.window->Settings()->SaveSettings(); }

void UpdateFirmware(UnstartedWriteE2ETest& t)
{
    ASSERT_TRUE(t.window->ShowPanel(vl::app::kFirmwareUtilityPanel, false));
    ASSERT_TRUE(t.window->Firmware()->FU_cmdUpdateFlash->isEnabled());
    t.window->Firmware()->FU_cmdUpdateFlash->click();
}

// Opens the list the first time; Save All in it, which stays open after a failure.
void SaveAll(UnstartedWriteE2ETest& t)
{
    if (!t.parameterList)
        t.parameterList = t.OpenParameterList();
    ASSERT_TRUE(t.parameterList);
    t.parameterList->cmdSaveAllSettings->click();
}

// Every pass's connection check refused: the write fails before anything went out, with the
// stream in step, so the program stays on the connection.
TEST_P(UnstartedWriteE2ETest, TheBoxSaysSoAndTheProgramStaysConnectedToTheUnchangedUnit)
{
    const UnstartedWriteCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ConnectThenFaultTheChecks(QStringLiteral("nak:cmd=19")));
    const int boots = sim->Boots(1);
    // The unit accepts the checks again once the operator reads the box.
    boxes.expect(QString::fromLatin1(c.text), vbOK, [this] { SimCommand(QStringLiteral("clear 1")); });

    c.write(*this);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_NO_FATAL_FAILURE(ExpectTheNotStartedBox(c));
    ExpectTheUnitUnchanged();
    EXPECT_EQ(sim->Boots(1), boots) << "the unit was restarted";
    // The same connection, nothing waiting for the unit's restart.
    EXPECT_TRUE(Initialized());
    EXPECT_EQ(window->gobjVL()->ConnectionState(), vlConnected);
    EXPECT_EQ(window->gobjVL()->ConnectionSerial(), connection);
    EXPECT_FALSE(window->Flow()->trmVLInitialize().Enabled()) << "the connect sequencer was armed";
    EXPECT_FALSE(window->Flow()->mblnSkipVLInitialize);
    EXPECT_FALSE(window->Flow()->mblnExpectDisconnect);
    EXPECT_EQ(window->StatusText(0), QString::fromLatin1(c.statusText));
    if (parameterList) {
        EXPECT_TRUE(parameterList->isVisible());
        EXPECT_TRUE(parameterList->isEnabled());
    } else {
        EXPECT_TRUE(window->isEnabled());
    }

    // The checks accepted, the same write goes ahead: the unit restarts with it and the program
    // connects to it again by itself.
    c.write(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(boxes.shown().size(), 1U);
    ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) > boots; }, kConnectLimitMs)) << "the unit did not restart";
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_NE(window->gobjVL()->ConnectionSerial(), connection);
    EXPECT_TRUE(window->isEnabled());
}

// The link ends while the write waits for the answer to its connection check (the unit goes off),
// before anything that changes the unit went out. The loss's box says so, with no box of the
// write's own, and once the unit is back the program connects to it again by itself: after a
// firmware update too, which leaves the program without a connection only when it may have left
// the unit half written.
TEST_P(UnstartedWriteE2ETest, ALinkEndedBeforeAnythingWentOutIsConnectedAgain)
{
    const UnstartedWriteCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ConnectThenFaultTheChecks(QStringLiteral("no-reply:cmd=19")));
    // The unit goes off during the write's first connection checks (a timer of the write's own
    // waits sees the first one reach the unit, which may wait for a status poll's reply first)
    // and is back once the operator has read the box.
    bool wentOff = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [this, &watch, &wentOff] {
        if (!window->gobjVL()->WriteRunning() || !sim->TcpCodes(1).contains(protocol::Cmd_Ping))
            return;
        watch.stop();
        QTimer::singleShot(400, [this, &wentOff] {
            SimCommand(QStringLiteral("stop 1"));
            wentOff = true;
        });
    });
    watch.start(10);
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText), vbOK, [this, &wentOff] {
        EXPECT_TRUE(wentOff) << "the write ended before the unit went off";
        EXPECT_NE(window->gobjVL()->ConnectionState(), vlConnected) << "the link did not end";
        SimCommand(QStringLiteral("clear 1"));
        SimCommand(QStringLiteral("start 1"));
    });

    c.write(*this);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(boxes.shown().size(), 1U);
    ASSERT_TRUE(WaitForInitialized()) << "the program did not connect again";
    EXPECT_NE(window->gobjVL()->ConnectionSerial(), connection);
    ExpectTheUnitUnchanged();
    EXPECT_FALSE(window->Flow()->mblnSkipVLInitialize);
    // The Parameter List stays over the connection made again (it holds the main window).
    if (parameterList) {
        EXPECT_TRUE(parameterList->isVisible());
        EXPECT_TRUE(parameterList->isEnabled());
    } else {
        EXPECT_TRUE(window->isEnabled());
    }
    EXPECT_EQ(boxes.shown().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, UnstartedWriteE2ETest,
    ::testing::Values(UnstartedWriteCase{"SaveSettings", SaveSettings,
                                         "An error has occured during the flash up process!\r\n"
                                         "The save could not start: nothing was erased or written.\r\n"
                                         "The VL is unchanged and keeps its settings.",
                                         "General Information"},
                      UnstartedWriteCase{"FirmwareUpdate", UpdateFirmware,
                                         "An error has occured during the flash up process!\r\n"
                                         "The update could not start: nothing was erased or written.\r\n"
                                         "The VL is unchanged and keeps its firmware and settings.",
                                         "Firmware Utility"},
                      UnstartedWriteCase{"ParameterListSaveAll", SaveAll,
                                         "An error has occured during the flash up process!\r\n"
                                         "Save All could not start: nothing was erased or written.\r\n"
                                         "The VL is unchanged and keeps its firmware and settings.",
                                         "General Information"}),
    [](const ::testing::TestParamInfo<UnstartedWriteCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
