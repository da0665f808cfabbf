// A unit restarted by the program in a way of its own, through the main window over simulated
// units: one that goes down a while after it acknowledged the reboot request, and one that
// restarts at once without acknowledging it. The program takes either for the restart it asked
// for: the reset a scan owed is done once and not sent again, and a firmware update whose pages
// were all written and verified is reported done.

#include "tests/app/shell/connection/BulkRunOnSimulator.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "utilities/DiagnosticPanel.h"

#include "sim/Fault.h"

#include <vl_link/Protocol.h>

#include <QFile>

#include <cstdint>
#include <string>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

// Scan for VL's lets go of a unit a network scan was made on: the program resets it first. The
// unit acknowledges the reboot request and goes on answering for `value` ms before it goes down;
// the program's own reboot timings are in force.
class LateRestartTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<int> {};

TEST_P(LateRestartTest, TheOwedResetIsDoneOnceAndNotSentAgain)
{
    const int goesDownAfterMs = GetParam();
    AddUnit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("late-reboot:value=%1").arg(goesDownAfterMs)));
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
    // As a network scan on the unit leaves it.
    window->Flow()->mblnResetOnLeave = true;

    Choose("mnuFileScanForVLs");
    ASSERT_TRUE(WaitUntil([this] { return lists->Opened() == 2 && ConnectedTo(1); }, 20000));
    EXPECT_FALSE(window->Flow()->mblnResetOnLeave) << "the reset done is still owed";
    EXPECT_EQ(Unit(1).Boots(), 2);

    // The next let-go of the unit sends it nothing more to restart it.
    Unit(1).ClearLog();
    AnswerTheListWith([](vl::app::frmSelectVL&) {});
    Choose("mnuFileScanForVLs");
    ASSERT_TRUE(WaitUntil([this] { return lists->Opened() == 1; }, 20000));
    EXPECT_FALSE(Unit(1).Log().TcpCodes().contains(proto::Cmd_Reboot)) << "a second reset";
    EXPECT_EQ(Unit(1).Boots(), 2);
}

INSTANTIATE_TEST_SUITE_P(GoesDownAfter, LateRestartTest, ::testing::Values(100, 300, 1000),
                         [](const auto& p) { return std::to_string(p.param) + "ms"; });

// The same Scan chosen while the Diagnostic Utility's link test (sampling at 4.0 s) waits for a
// reply the unit sends 3.8 s late; the unit goes down 2 s after it acknowledged the reboot
// request. The reset waits for the link test, and the unit's 4.5 s start with its first reboot
// request: it is reset once, the rounds never go out together, and nothing is owed after it.
// When the rounds went out is read from the communication log, which notes each request as it is
// sent: the unit, in this process, takes a request only once the process runs and it has sent
// what it owed before, which a loaded machine delays by hundreds of milliseconds.
class LinkTestOnTheWireTest : public MainWindowOnSimulator {};

// The tick counts at which the log noted a request of `command` going out.
QVector<std::uint32_t> SentTimes(const QString& logFile, int command)
{
    QFile file(logFile);
    QVector<std::uint32_t> times;
    if (!file.open(QIODevice::ReadOnly))
        return times;
    const QByteArray sent = "TX " + QByteArray::number(command);
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon > 0 && line.mid(colon + 2).trimmed() == sent)
            times.push_back(line.left(colon).toUInt());
    }
    return times;
}

TEST_F(LinkTestOnTheWireTest, TheOwedResetGivesTheUnitItsWholeTime)
{
    AddUnit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("late-reboot:value=2000")));
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss dia"), EveryDeviceList::Pick(1)));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
    window->Flow()->mblnResetOnLeave = true;
    Choose("mnuViewDiagnosticsUtility");
    window->Diagnostic()->DU_cmbSampleTime->setCurrentIndex(2);
    ASSERT_EQ(window->Diagnostic()->DU_cmbSampleTime->currentText(), QStringLiteral("4.0 sec."));
    Unit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=%1,times=1,value=3800").arg(proto::Cmd_LinkTest)));

    // Read as each reboot request arrives: the log is started afresh at the next connection.
    QVector<std::uint32_t> reboots;
    bool asked = false;
    QObject::connect(&Unit(1), &vl::sim::Device::RequestReceived, &Unit(1), [&](const vl::sim::RequestRecord& r) {
        if (r.code == proto::Cmd_Reboot)
            reboots = SentTimes(home.FilePath(QStringLiteral("log.txt")), proto::Cmd_Reboot);
        if (r.code == proto::Cmd_LinkTest && !asked) {
            asked = true;
            QTimer::singleShot(0, [this] { Choose("mnuFileScanForVLs"); });
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return asked && lists->Opened() == 2 && ConnectedTo(1); }, 30000));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
    EXPECT_FALSE(window->Flow()->mblnResetOnLeave) << "the reset done is still owed";
    EXPECT_EQ(Unit(1).Boots(), 2);
    ASSERT_FALSE(reboots.isEmpty());
    for (qsizetype i = 1; i < reboots.size(); ++i)
        EXPECT_GE(reboots[i] - reboots[i - 1], 400u) << "reboot requests " << i - 1 << " and " << i << " went out together";
}

// Save Settings and Reset VL from the menu on a unit that restarts at once when asked, without
// acknowledging: the command is done, no box is shown, and the unit is connected again with
// nothing left to complete.
class UnacknowledgedRestartTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnacknowledgedRestartTest, TheCommandIsDoneWithoutABoxAndTheUnitIsConnectedAgain)
{
    AddUnit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("quiet-reboot:times=1")));
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));

    Choose(GetParam());
    ASSERT_TRUE(WaitUntil([this] { return Unit(1).Boots() == 2 && ConnectedTo(1); }, 20000));
    EXPECT_TRUE(Unit(1).Faults().Rules().isEmpty()) << "the unit was not asked to restart";
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
    EXPECT_FALSE(window->gobjVL()->FirmwareMayBeIncomplete());
}

INSTANTIATE_TEST_SUITE_P(Commands, UnacknowledgedRestartTest,
                         ::testing::Values("mnuCommandsSaveSettings", "mnuCommandsResetVL"),
                         [](const auto& p) { return std::string(p.param).substr(11); });

// Reset VL on a unit that acknowledges its reboot request 4 s late (past the ping's 3 s, within
// the unit's 4.5 s) and whose restart cuts the connections open then: the late acknowledgement is
// the answer, the program connects again only after the restart, no box is shown, and the log
// says nothing of a restart not confirmed.
class LateAcknowledgementTest : public MainWindowOnSimulator {};

TEST_F(LateAcknowledgementTest, TheRestartIsConfirmedAndTheUnitConnectedAgainWithoutABox)
{
    AddUnit(1);
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss dia"), EveryDeviceList::Pick(1)));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
    Unit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=%1,times=1,value=4000").arg(proto::Cmd_Reboot)));
    // Connections the program makes to the unit before it restarts.
    int connectedBeforeTheRestart = 0;
    QObject::connect(window->gobjVL(), &vl::clsEthernetController::ConnectionChanged, window.get(), [&](vl::ConnectionState state) {
        if (state == vl::vlConnected && Unit(1).Boots() == 1)
            ++connectedBeforeTheRestart;
    });

    Choose("mnuCommandsResetVL");
    ASSERT_TRUE(WaitUntil([this] { return Unit(1).Boots() == 2 && ConnectedTo(1); }, 20000));
    EXPECT_EQ(connectedBeforeTheRestart, 0) << "connected again to a unit that had not restarted";
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
    // The new connection's log begins with what the restart saw, else with its first request
    // (the status poll's).
    QFile file(home.FilePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(WaitUntil([&] { return file.exists() && file.size() > 0; }, 5000)) << "no communication log";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EXPECT_FALSE(log.contains("% Restart not confirmed")) << log.toStdString();
}

// A bulk run over two units; the first restarts at once, unacknowledged, when asked to at the end
// of its update. Both are flashed and reported so.
class UnacknowledgedRestartBulkTest : public BulkRunOnSimulator {};

TEST_F(UnacknowledgedRestartBulkTest, AnUpdateWrittenAndVerifiedIsReportedDone)
{
    AddUnit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("quiet-reboot:times=1")));
    AddUnit(2);
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), StartRun({1, 2})));
    boxes.expect(QStringLiteral("The Bulk Firmware Update Utility has completed!"));
    ASSERT_TRUE(WaitUntil([] { return vl::app::BFUState().gblnBFURunning; }, 20000)) << "the run did not start";
    AnswerTheListWith([](vl::app::frmSelectVL&) {});
    ASSERT_TRUE(WaitUntil([] { return !vl::app::BFUState().gblnBFURunning; }, 60000))
        << LogLines().join(QLatin1Char('\n')).toStdString();

    QStringList lines;
    for (const int n : {1, 2})
        lines << QStringLiteral("Attempting connection -  ") + DeviceIP(n)
              << QStringLiteral("Connect to Address - ") + DeviceIP(n) + QStringLiteral(" - Successful")
              << QStringLiteral("Attempting to download firmware - ") + kImageName
              << QStringLiteral("Download successful - ") + kImageName;
    ExpectLog(lines << QStringLiteral("BFU Complete"));
    ExpectFlashed(1);
    ExpectFlashed(2);
    EXPECT_TRUE(Unit(1).Faults().Rules().isEmpty()) << "unit 1 was not asked to restart";
}

// The same with the communication log on, one unit: its update runs as its connection completes.
// The log of that connection holds the update and what its restart saw; the fresh log the
// completed connection starts is started before the update, never over it.
TEST_F(UnacknowledgedRestartBulkTest, TheCommunicationLogKeepsTheUpdateAndWhatItsRestartSaw)
{
    AddUnit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("quiet-reboot:times=1")));
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss dia"), StartRun({1})));
    boxes.expect(QStringLiteral("The Bulk Firmware Update Utility has completed!"));
    ASSERT_TRUE(WaitUntil([] { return vl::app::BFUState().gblnBFURunning; }, 20000)) << "the run did not start";
    AnswerTheListWith([](vl::app::frmSelectVL&) {});
    ASSERT_TRUE(WaitUntil([] { return !vl::app::BFUState().gblnBFURunning; }, 60000))
        << LogLines().join(QLatin1Char('\n')).toStdString();
    ExpectFlashed(1);
    ASSERT_TRUE(Unit(1).Faults().Rules().isEmpty()) << "unit 1 was not asked to restart";

    QFile file(home.FilePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no communication log";
    const QByteArray log = file.readAll();
    EXPECT_TRUE(log.contains(": \tTX " + QByteArray::number(proto::Cmd_Reboot) + "\n")) << "the update's requests are gone";
    EXPECT_TRUE(log.contains(": % Restart not confirmed: the connection ended at the reboot request")) << log.toStdString();
}

}  // namespace
}  // namespace vl::test
