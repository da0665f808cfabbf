// The one wire, taken in turns, through the real main window over a simulated unit. What the
// operator asks while a link test or Send Command waits for a slow unit (a save, a firmware
// update) waits for it and is done: one restart, no box. What the program asks on its own clock
// meanwhile (the status poll, the Diagnostic Utility's link tests) skips its turn, and a request
// that never went out is never shown as the unit's state or counted as lost.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"
#include "tests/support/ImageFiles.h"

#include "shell/GeneralInformationPanel.h"
#include "utilities/DiagnosticPanel.h"
#include "utilities/FirmwarePanel.h"
#include "utilities/frmSendCommand.h"

#include "sim/Fault.h"

#include <vl_link/Protocol.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QTimer>

#include <functional>
#include <string>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

// How long the unit takes over what is on the wire when the operator asks.
constexpr int kSlowLinkTestMs = 3500;   // within the 4.0 s sample time
constexpr int kSlowRawReplyMs = 3000;   // within Send Command's wait below
constexpr int kRawWaitMs = 8000;

class WireInTurnsTest : public MainWindowOnSimulator {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        vl::link::LinkTimings timings = ShortLinkTimings();
        timings.requestWait = kRawWaitMs;
        vl::link::SetTimings(timings);
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
        ASSERT_TRUE(WriteFile(home.FilePath(QStringLiteral("ImageData/VL_316A.mem")), ImageFileBytes(3 * 256)));
    }

    void ConnectToUnit()
    {
        AddUnit(1);
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
        ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
    }

    void Fault(const QString& rule) { Unit(1).SetFault(*vl::sim::ParseFaultRule(rule)); }

    // The Diagnostic Utility sampling every 4.0 s.
    void SampleEveryFourSeconds()
    {
        Choose("mnuViewDiagnosticsUtility");
        window->Diagnostic()->DU_cmbSampleTime->setCurrentIndex(2);
        ASSERT_EQ(window->Diagnostic()->DU_cmbSampleTime->currentText(), QStringLiteral("4.0 sec."));
    }

    // Send Command opened, the status code sent; `inside` runs from inside the wait for its reply
    // once the window is closed, as the operator closes it and goes on in the main window.
    void SendCommandThen(const std::function<void()>& inside)
    {
        bool sent = false;
        QTimer::singleShot(0, [&] {
            auto* form1 = qobject_cast<vl::app::frmSendCommand*>(QApplication::activeModalWidget());
            ASSERT_NE(form1, nullptr) << "Send Command did not open";
            form1->txtCommand->setText(QStringLiteral("55"));
            QTimer::singleShot(200, [form1, inside] {
                form1->close();
                inside();
            });
            form1->cmdSend->click();
            sent = true;
        });
        Choose("mnuCommandsSendCommand");
        ASSERT_TRUE(sent);
    }

    // Runs `operatorAsks` from inside the wait for the first request of `code` the unit receives.
    void WhenTheUnitReceives(int code, std::function<void()> operatorAsks)
    {
        QObject::connect(&Unit(1), &vl::sim::Device::RequestReceived, &Unit(1),
                         [this, code, operatorAsks = std::move(operatorAsks), done = false](const vl::sim::RequestRecord& r) mutable {
                             if (r.code != code || done)
                                 return;
                             done = true;
                             QTimer::singleShot(100, operatorAsks);
                         });
    }

    // The write was done: the unit restarted once, the program connected again, no box.
    void ExpectDoneWithOneRestart()
    {
        ASSERT_TRUE(WaitUntil([this] { return Unit(1).Boots() == 2 && ConnectedTo(1); }, 30000))
            << "the unit was not restarted, or not connected again";
        EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
        EXPECT_EQ(Unit(1).Log().TcpCodes().count(proto::Cmd_Reboot) > 0, true);
        EXPECT_EQ(Unit(1).Boots(), 2) << "restarted more than once";
    }
};

TEST_F(WireInTurnsTest, SaveChosenWhileTheDiagnosticUtilitysLinkTestWaitsIsDone)
{
    ASSERT_NO_FATAL_FAILURE(ConnectToUnit());
    ASSERT_NO_FATAL_FAILURE(SampleEveryFourSeconds());
    Fault(QStringLiteral("delay:cmd=%1,value=%2").arg(proto::Cmd_LinkTest).arg(kSlowLinkTestMs));
    window->gobjVL()->Parameter_1()->set_strVL_Name(QStringLiteral("Pier 4"));
    WhenTheUnitReceives(proto::Cmd_LinkTest, [this] { Choose("mnuCommandsSaveSettings"); });
    ASSERT_NO_FATAL_FAILURE(ExpectDoneWithOneRestart());
    EXPECT_EQ(Unit(1).Record().vlName, QStringLiteral("Pier 4"));
}

TEST_F(WireInTurnsTest, SaveChosenWhileSendCommandWaitsIsDone)
{
    ASSERT_NO_FATAL_FAILURE(ConnectToUnit());
    Fault(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(proto::Cmd_Status).arg(kSlowRawReplyMs));
    window->gobjVL()->Parameter_1()->set_strVL_Name(QStringLiteral("Pier 5"));
    ASSERT_NO_FATAL_FAILURE(SendCommandThen([this] { Choose("mnuCommandsSaveSettings"); }));
    ASSERT_NO_FATAL_FAILURE(ExpectDoneWithOneRestart());
    EXPECT_EQ(Unit(1).Record().vlName, QStringLiteral("Pier 5"));
}

TEST_F(WireInTurnsTest, FirmwareUpdateStartedWhileSendCommandWaitsIsDone)
{
    ASSERT_NO_FATAL_FAILURE(ConnectToUnit());
    Choose("mnuViewFlashUtility");
    Fault(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(proto::Cmd_Status).arg(kSlowRawReplyMs));
    ASSERT_NO_FATAL_FAILURE(SendCommandThen([this] {
        ASSERT_TRUE(window->Firmware()->FU_cmdUpdateFlash->isEnabled());
        window->Firmware()->FU_cmdUpdateFlash->click();
    }));
    ASSERT_NO_FATAL_FAILURE(ExpectDoneWithOneRestart());
    EXPECT_TRUE(Unit(1).Log().TcpCodes().contains(proto::Cmd_WritePage)) << "nothing written";
}

// Send Command waits 3 s for an associated unit's reply: the status poll skips its turns
// meanwhile, and the General Information panel never shows the unit as not associated.
TEST_F(WireInTurnsTest, SendCommandNeverMakesTheGeneralInformationPanelShowTheUnitNotAssociated)
{
    ASSERT_NO_FATAL_FAILURE(ConnectToUnit());
    QLabel* state = window->GeneralInformation()->GI_lblCurrentStatus;
    ASSERT_TRUE(WaitUntil([state] { return state->text() == QLatin1String("Associated"); }, 10000)) << state->text().toStdString();
    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != state->text())
            seen << state->text();
    });
    watch.start(20);
    Fault(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(proto::Cmd_SystemTimer).arg(3 * kSlowRawReplyMs / 2));
    bool sentOut = false;
    QTimer::singleShot(0, [&] {
        auto* form1 = qobject_cast<vl::app::frmSendCommand*>(QApplication::activeModalWidget());
        ASSERT_NE(form1, nullptr) << "Send Command did not open";
        form1->txtCommand->setText(QStringLiteral("50"));
        form1->cmdSend->click();
        sentOut = !form1->txtResponse->toPlainText().isEmpty();
        form1->close();
    });
    Choose("mnuCommandsSendCommand");
    // Two poll intervals after the reply, so that a poll after it has shown its reading.
    const qsizetype polls = Unit(1).Log().TcpCodes().count(proto::Cmd_Status);
    ASSERT_TRUE(WaitUntil([&] { return Unit(1).Log().TcpCodes().count(proto::Cmd_Status) >= polls + 2; }, 10000));
    EXPECT_TRUE(sentOut) << "Send Command showed no reply";
    EXPECT_EQ(seen, QStringList{QStringLiteral("Associated")});
}

// The Diagnostic Utility sampling every second while Send Command waits 4.5 s: its link tests
// skip their turns, and only those that went out are counted; each was answered.
TEST_F(WireInTurnsTest, TheDiagnosticCountersCountOnlyLinkTestsThatWentOut)
{
    ASSERT_NO_FATAL_FAILURE(ConnectToUnit());
    Choose("mnuViewDiagnosticsUtility");
    vl::app::DiagnosticPanel* diagnostic = window->Diagnostic();
    ASSERT_EQ(diagnostic->DU_cmbSampleTime->currentText(), QStringLiteral("1.0 sec."));
    Fault(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(proto::Cmd_SystemTimer).arg(3 * kSlowRawReplyMs / 2));
    QTimer::singleShot(0, [&] {
        auto* form1 = qobject_cast<vl::app::frmSendCommand*>(QApplication::activeModalWidget());
        ASSERT_NE(form1, nullptr) << "Send Command did not open";
        form1->txtCommand->setText(QStringLiteral("50"));
        form1->cmdSend->click();
        form1->close();
    });
    Choose("mnuCommandsSendCommand");
    // Two more samples after the wait, then read between ticks.
    const qsizetype linkTests = Unit(1).Log().TcpCodes().count(proto::Cmd_LinkTest);
    ASSERT_TRUE(WaitUntil([&] { return Unit(1).Log().TcpCodes().count(proto::Cmd_LinkTest) >= linkTests + 2; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return !diagnostic->mblnLinkTestBusy(); }, 5000));
    const qsizetype sentByTheUnit = Unit(1).Log().TcpCodes().count(proto::Cmd_LinkTest);
    EXPECT_EQ(diagnostic->DU_lblSentPackets->text(), diagnostic->DU_lblReceivedPackets->text()) << "a link test counted lost";
    // The figures shown are those of the tick before (the latest reply is shown at the next one).
    EXPECT_LE(diagnostic->DU_lblSentPackets->text().toInt(), sentByTheUnit) << "counted a link test that did not go out";
    EXPECT_GE(diagnostic->DU_lblSentPackets->text().toInt(), sentByTheUnit - 1);
}

}  // namespace
}  // namespace vl::test
