// What the program owes a unit when it lets go of it (constant transmit off, the reset a network
// scan asked for) reaches the unit when the let-go comes while another request waits on the wire:
// a link test of the Diagnostic Utility or the General Information panel's status poll whose reply
// is slow. The real main window in this process over a simulated unit; each way of letting go is
// chosen from inside that request's wait, as the operator's click, the window's close or a signal
// arrive there. Every row: the unit gets the "off", then what is owed (the reset), and nothing
// after them.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"
#include "tests/support/TerminationRequests.h"

#include "program/ConnectionFlow.h"
#include "shell/MainMenus.h"
#include "shell/NavigationStrip.h"
#include "utilities/DiagnosticPanel.h"
#include "utilities/frmSendCommand.h"

#include "platform/MsgBox.h"
#include "sim/Fault.h"

#include <vl_link/Protocol.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <optional>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

enum class Path { WindowClose, FileExit, Sigterm, ScanMenu, ScanButton, ScanInsideABox, ResetVL };
enum class Outstanding { LinkTest, StatusPoll };

const char* PathName(Path path)
{
    switch (path) {
    case Path::WindowClose: return "WindowClose";
    case Path::FileExit: return "FileExit";
    case Path::Sigterm: return "Sigterm";
    case Path::ScanMenu: return "ScanMenu";
    case Path::ScanButton: return "ScanButton";
    case Path::ScanInsideABox: return "ScanInsideABox";
    case Path::ResetVL: return "ResetVL";
    }
    return "";
}

bool Ends(Path path) { return path == Path::WindowClose || path == Path::FileExit || path == Path::Sigterm; }

const QString kBoxOverTheWait = QStringLiteral("A box opened over the wait");

// The unit's reply to the request on the wire comes this late, well within that request's own
// time: the let-go (the end's tenth refused close included) comes while it still waits.
constexpr int kSlowReplyMs = 3000;
constexpr int kOuterWaitMs = 4000;

class LetGoTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<std::tuple<Path, Outstanding>> {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        vl::link::LinkTimings timings = ShortLinkTimings();
        timings.statusWait = kOuterWaitMs;
        // A reset whose requests are refused gives up within a second.
        timings.rebootRounds = 3;
        vl::link::SetTimings(timings);
        termination.emplace(window);
    }

    void TearDown() override
    {
        termination.reset();
        MainWindowOnSimulator::TearDown();
    }

    void LetGo(Path path)
    {
        switch (path) {
        case Path::WindowClose: window->close(); break;
        case Path::FileExit: Choose("mnuFileExit"); break;
        case Path::Sigterm: std::raise(SIGTERM); break;
        case Path::ScanMenu: Choose("mnuFileScanForVLs"); break;
        case Path::ScanButton: {
            vl::app::NavImage* scan = window->Navigation()->picScan();
            QTest::mousePress(scan, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseRelease(scan, Qt::LeftButton, {}, QPoint(3, 3));
            break;
        }
        case Path::ScanInsideABox:
            boxes.expect(kBoxOverTheWait, vbOK, [this] { Choose("mnuFileScanForVLs"); });
            MsgBox(kBoxOverTheWait, vbOKOnly);
            break;
        case Path::ResetVL: Choose("mnuCommandsResetVL"); break;
        }
    }

    // The let-go has ended its work: the window gone, the device list open, or the reset returned
    // with the unit reconnected.
    bool LetGoDone(Path path)
    {
        if (Ends(path))
            return !window->isVisible();
        if (path == Path::ResetVL)
            return ConnectedTo(1) && Unit(1).Boots() > 1;
        return lists->Opened() > 0;
    }

    std::optional<TerminationRequestsTo> termination;
};

TEST_P(LetGoTest, TheUnitGetsTheOffAndTheOwedResetAfterTheRequestOnTheWire)
{
    const auto [path, outstanding] = GetParam();
    AddUnit(1);
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    // The device list, when the Scan opens it, is closed without a choice.
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss kwo sip") + DeviceIP(1), [](vl::app::frmSelectVL&) {}));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
    Choose("mnuCommandsConstantTransmit");
    ASSERT_TRUE(Unit(1).Radio().constantTransmit);
    // As the Diagnostic Utility's or the Wireless panel's Scan leaves it.
    window->Flow()->mblnResetOnLeave = true;

    const int outerCode = outstanding == Outstanding::LinkTest ? proto::Cmd_LinkTest : proto::Cmd_Status;
    if (outstanding == Outstanding::LinkTest) {
        Choose("mnuViewDiagnosticsUtility");
        window->Diagnostic()->DU_cmbSampleTime->setCurrentIndex(2);  // "4.0 sec.": the link test's wait
        ASSERT_EQ(window->Diagnostic()->DU_cmbSampleTime->currentText(), QStringLiteral("4.0 sec."));
    }
    Unit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(outerCode).arg(kSlowReplyMs)));
    Unit(1).ClearLog();
    bool asked = false;
    QObject::connect(&Unit(1), &vl::sim::Device::RequestReceived, &Unit(1), [&](const vl::sim::RequestRecord& r) {
        if (r.code != outerCode || asked)
            return;
        asked = true;
        // Inside the program's wait for this request's reply.
        QTimer::singleShot(0, [this, path = path] { LetGo(path); });
    });

    ASSERT_TRUE(WaitUntil([&] { return asked && LetGoDone(path); }, 30000)) << "the let-go did not end";
    if (Ends(path)) {
        EXPECT_EQ(window->RefusedCloses(), vl::app::kMaxRefusedCloses) << "the tenth close went ahead while it waited";
    }
    ASSERT_TRUE(WaitUntil([this] { return Unit(1).Boots() == 2 && Unit(1).IsOn(); }, 10000)) << "the unit was not reset";
    EXPECT_FALSE(Unit(1).Radio().constantTransmit) << "left transmitting";
    const QVector<int> codes = Unit(1).Log().TcpCodes();
    const qsizetype outer = codes.indexOf(outerCode);
    ASSERT_GE(outer, 0);
    const QVector<int> owed{proto::Cmd_TestSubCommand, proto::Cmd_Reboot};
    if (path == Path::ResetVL)
        EXPECT_EQ(codes.mid(outer + 1, owed.size()), owed) << "the unit reconnects afterwards";
    else
        EXPECT_EQ(codes.mid(outer + 1), owed) << "the off and the owed reset, and nothing after them";
    EXPECT_FALSE(window->Flow()->mblnResetOnLeave);
}

INSTANTIATE_TEST_SUITE_P(
    PathsAndWaits, LetGoTest,
    ::testing::Combine(::testing::Values(Path::WindowClose, Path::FileExit, Path::Sigterm, Path::ScanMenu,
                                         Path::ScanButton, Path::ScanInsideABox, Path::ResetVL),
                       ::testing::Values(Outstanding::LinkTest, Outstanding::StatusPoll)),
    [](const ::testing::TestParamInfo<std::tuple<Path, Outstanding>>& p) {
        return std::string(PathName(std::get<0>(p.param)))
             + (std::get<1>(p.param) == Outstanding::LinkTest ? "_LinkTest" : "_StatusPoll");
    });

// Commands > Send Command with the test sub-command (code 5F) and the data "9" or "A" switches the
// unit as Commands > Constant Transmit does: the program's mark follows, and the end turns off a
// unit left in the mode.
class SendCommandTest : public MainWindowOnSimulator {
public:
    // Send Command chosen, code 5F and `data` sent, the window closed.
    void SendTestSubCommand(const QString& data)
    {
        bool sent = false;
        QTimer::singleShot(0, [&] {
            auto* form1 = qobject_cast<vl::app::frmSendCommand*>(QApplication::activeModalWidget());
            ASSERT_NE(form1, nullptr) << "Send Command did not open";
            form1->txtCommand->setText(QStringLiteral("5F"));
            form1->txtData->setText(data);
            form1->cmdSend->click();
            sent = true;
            form1->close();
        });
        Choose("mnuCommandsSendCommand");
        ASSERT_TRUE(sent);
    }

    bool Marked() const { return window->Menus()->mnuCommandsConstantTransmit->isChecked(); }
};

TEST_F(SendCommandTest, TheTestSubCommandIsNotedAsTheMenusAndTheEndTurnsItOff)
{
    AddUnit(1);
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss kwo sip") + DeviceIP(1)));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));

    ASSERT_NO_FATAL_FAILURE(SendTestSubCommand(QStringLiteral("9")));
    EXPECT_TRUE(Unit(1).Radio().constantTransmit);
    EXPECT_TRUE(Marked());
    ASSERT_NO_FATAL_FAILURE(SendTestSubCommand(QStringLiteral("A")));
    EXPECT_FALSE(Unit(1).Radio().constantTransmit);
    EXPECT_FALSE(Marked()) << "the off forgets it";

    ASSERT_NO_FATAL_FAILURE(SendTestSubCommand(QStringLiteral("9")));
    ASSERT_TRUE(Marked());
    Unit(1).ClearLog();
    window->close();
    ASSERT_TRUE(WaitUntil([this] { return !window->isVisible(); }, 10000));
    EXPECT_FALSE(Unit(1).Radio().constantTransmit) << "left transmitting";
    EXPECT_EQ(Unit(1).Log().TcpCodes().value(Unit(1).Log().TcpCodes().size() - 1), proto::Cmd_TestSubCommand);
}

// A reset a network scan asked for that was not done when the operator left the unit (it kept
// answering) stays owed to that unit: the next time the program lets go of it, it is sent.
class OwedResetTest : public MainWindowOnSimulator {};

TEST_F(OwedResetTest, AResetThatWasNotDoneIsSentTheNextTimeTheUnitIsLeft)
{
    vl::link::LinkTimings timings = ShortLinkTimings();
    timings.rebootRounds = 2;
    vl::link::SetTimings(timings);
    AddUnit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("ping-after-reboot")));
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
    window->Flow()->mblnResetOnLeave = true;

    Choose("mnuFileScanForVLs");
    ASSERT_TRUE(WaitUntil([this] { return lists->Opened() == 2 && ConnectedTo(1); }, 20000));
    EXPECT_EQ(Unit(1).Boots(), 1) << "the unit was not restarted";
    EXPECT_TRUE(window->Flow()->mblnResetOnLeave) << "the reset not done was dropped";

    Unit(1).ClearFaults();
    AnswerTheListWith([](vl::app::frmSelectVL&) {});
    Choose("mnuFileScanForVLs");
    ASSERT_TRUE(WaitUntil([this] { return lists->Opened() == 1; }, 20000));
    EXPECT_TRUE(WaitUntil([this] { return Unit(1).Boots() == 2; }, 5000)) << "the owed reset was not sent";
    EXPECT_FALSE(window->Flow()->mblnResetOnLeave);
}

}  // namespace
}  // namespace vl::test
