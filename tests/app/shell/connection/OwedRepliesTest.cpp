// Replies a unit owes, through the real main window over a simulated unit. A unit slower than
// what the program asks on its own clock (the General Information panel's status poll, the
// Diagnostic Utility's link tests) never holds two of its requests, and a save chosen then is done
// behind the one reply still owed. A unit that stops answering with its connection open is
// reported lost by the keep-alive within its times, whatever the poll was doing. A keep-alive
// ping answered late, with a save and the unit's restart inside its wait, leaves the new
// connection standing.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "editor/SaveSettings.h"
#include "program/ConnectionFlow.h"
#include "shell/GeneralInformationPanel.h"
#include "utilities/DiagnosticPanel.h"

#include "controller/frmLogin.h"
#include "controller/frmProgress.h"
#include "platform/SteadyClock.h"
#include "sim/Fault.h"

#include <vl_link/Protocol.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

const QString kPassword = QStringLiteral("Quay7");

// The unit's end of its open command connections: when requests arrive and when its replies go
// out. The unit takes one request at a time, so its log tells when it took a request, not when one
// arrived and waited in its socket; this watch tells that.
class UnitWire {
public:
    explicit UnitWire(vl::sim::Device& unit) : m_start(TickCount())
    {
        for (QTcpSocket* socket : unit.findChildren<QTcpSocket*>()) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                continue;
            ++m_sockets;
            auto unanswered = std::make_shared<int>(0);
            m_links.push_back(QObject::connect(socket, &QIODevice::readyRead, socket, [this, unanswered] {
                const QString at = QString::number(TicksSince(m_start));
                if (*unanswered > 0)
                    m_heldTwice << at;
                ++*unanswered;
                m_events << QStringLiteral("in@") + at;
            }));
            m_links.push_back(QObject::connect(socket, &QIODevice::bytesWritten, socket, [this, unanswered] {
                if (*unanswered > 0)
                    --*unanswered;
                m_events << QStringLiteral("out@") + QString::number(TicksSince(m_start));
            }));
        }
    }
    ~UnitWire() { Stop(); }

    void Stop()
    {
        for (const QMetaObject::Connection& link : m_links)
            QObject::disconnect(link);
        m_links.clear();
    }

    int Sockets() const { return m_sockets; }
    // The times (ms from the start) at which a request arrived while the unit still held one.
    const QStringList& HeldTwice() const { return m_heldTwice; }
    std::string Events() const { return m_events.join(QLatin1Char(' ')).toStdString(); }

private:
    std::uint32_t m_start;
    int m_sockets = 0;
    std::vector<QMetaObject::Connection> m_links;
    QStringList m_heldTwice;
    QStringList m_events;
};

class OwedRepliesTest : public MainWindowOnSimulator {
public:
    void TearDown() override
    {
        QObject::disconnect(m_states);
        m_login.reset();
        MainWindowOnSimulator::TearDown();
    }

    void Fault(const QString& rule) { Unit(1).SetFault(*vl::sim::ParseFaultRule(rule)); }

    // Unit 1 (protected with kPassword when `protectedUnit`, the login answered with it) chosen
    // from the device list and connected.
    void ConnectFromTheList(bool protectedUnit = false)
    {
        AddUnit(1, [protectedUnit](vl::sim::DeviceConfig& config) {
            if (protectedUnit) {
                config.passwordStatus = 1;
                config.password = kPassword;
            }
        });
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        if (protectedUnit)
            AnswerTheLoginWith(kPassword);
        ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
        ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
        if (protectedUnit) {
            ASSERT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
        }
    }

    void AnswerTheLoginWith(const QString& password)
    {
        m_login.emplace();
        QObject::connect(&*m_login, &QTimer::timeout, [password] {
            auto* login = qobject_cast<vl::link::frmLogin*>(QApplication::activeModalWidget());
            if (!login || !login->isVisible())
                return;
            login->txtPassword->setText(password);
            login->cmdOK->click();
        });
        m_login->start(10);
    }

    // `act` runs `afterMs` after the unit next receives a request of `code` (0: from inside the
    // unit's receipt, before it acts on the request).
    void WhenTheUnitReceives(int code, int afterMs, std::function<void()> act)
    {
        auto link = std::make_shared<QMetaObject::Connection>();
        *link = QObject::connect(&Unit(1), &vl::sim::Device::RequestReceived, &Unit(1),
                                 [code, afterMs, act = std::move(act), link](const vl::sim::RequestRecord& r) {
                                     if (r.code != code || !*link)
                                         return;
                                     QObject::disconnect(*link);
                                     *link = {};
                                     if (afterMs == 0)
                                         act();
                                     else
                                         QTimer::singleShot(afterMs, act);
                                 });
    }

    // The requests of `code` the unit receives from now on, with the time each came.
    std::shared_ptr<std::vector<std::uint32_t>> CountRequests(int code)
    {
        auto times = std::make_shared<std::vector<std::uint32_t>>();
        QObject::connect(&Unit(1), &vl::sim::Device::RequestReceived, &Unit(1), [code, times](const vl::sim::RequestRecord& r) {
            if (r.code == code)
                times->push_back(TickCount());
        });
        return times;
    }

    // The states the controller reports from now on.
    void RecordStates()
    {
        m_states = QObject::connect(window->gobjVL(), &clsEthernetController::ConnectionChanged, window.get(),
                                    [this](ConnectionState state) { states.push_back(state); });
    }

    // What one Save Settings did: from the click to its reboot request reaching the unit, and the
    // pages it wrote.
    struct Save {
        std::uint32_t clickToRebootMs = 0;
        qsizetype pagesWritten = 0;
        std::string received;  // the unit's requests, code@ms from the click
    };

    // Save Settings with the unit's name changed to `name`, chosen 100 ms after the unit next
    // receives a request of `code` (`atClick` runs first); waits until the unit has restarted once
    // and is connected again.
    Save SaveNameWhenTheUnitReceives(int code, const QString& name, std::function<void()> atClick = {})
    {
        const int boots = Unit(1).Boots();
        const qsizetype logged = Unit(1).Log().TcpCodes().size();
        auto reboots = CountRequests(proto::Cmd_Reboot);
        // What the unit receives, ms from the click: the evidence of a failed bound.
        auto received = std::make_shared<QStringList>();
        auto clickedAt = std::make_shared<std::optional<std::uint32_t>>();
        QObject::connect(&Unit(1), &vl::sim::Device::RequestReceived, &Unit(1), [received, clickedAt](const vl::sim::RequestRecord& r) {
            if (*clickedAt && received->size() < 60)
                *received << QStringLiteral("%1@%2").arg(r.code).arg(TicksSince(**clickedAt));
        });
        WhenTheUnitReceives(code, 100, [this, name, clickedAt, atClick] {
            if (!window)
                return;
            if (atClick)
                atClick();
            window->gobjVL()->Parameter_1()->set_strVL_Name(name);
            *clickedAt = TickCount();
            Choose("mnuCommandsSaveSettings");
        });
        Save save;
        const bool done = WaitUntil([&] { return Unit(1).Boots() == boots + 1 && ConnectedTo(1); }, 90000);
        EXPECT_TRUE(done) << "not restarted and connected again";
        EXPECT_TRUE(clickedAt->has_value()) << "the unit received no request of code " << code;
        EXPECT_FALSE(reboots->empty()) << "no reboot request reached the unit";
        if (!done || !*clickedAt || reboots->empty())
            return save;
        save.clickToRebootMs = TicksSince(**clickedAt, reboots->front());
        save.received = received->join(QLatin1Char(' ')).toStdString();
        save.pagesWritten = Unit(1).Log().TcpCodes().mid(logged).count(proto::Cmd_WritePage);
        EXPECT_EQ(Unit(1).Boots(), boots + 1) << "restarted more than once";
        EXPECT_EQ(Unit(1).Record().vlName, name);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
        return save;
    }

    std::vector<ConnectionState> states;

private:
    QMetaObject::Connection m_states;
    std::optional<QTimer> m_login;
};

// ---- 1, 2: a unit slower than the own clock's wait --------------------------------------------

enum class Clock { StatusPoll, DiagnosticSampler };

struct SlowRow {
    const char* name;
    Clock clock;
    int lateMs;  // the unit answers the own clock's request this late, beyond its wait
};

void PrintTo(const SlowRow& row, std::ostream* os) { *os << row.name; }

const SlowRow kSlowRows[] = {
    // The poll asks every 1500 ms and waits 1400 ms (the real times).
    {"StatusTwoSecondsLate", Clock::StatusPoll, 2000},
    {"StatusThreeSecondsLate", Clock::StatusPoll, 3000},
    // Sampling every 0.5 s, each link test waiting the sample time; the later reply comes after
    // the sampler's next tick.
    {"LinkTestEightHundredMsLate", Clock::DiagnosticSampler, 800},
    {"LinkTestTwelveHundredMsLate", Clock::DiagnosticSampler, 1200},
};

// The delayed reply's timer may fire late (a coarse timer: 5 % of its time), and the save's
// steps run on a loaded machine a little slower than the tidy one measured.
int SaveMarginMs(int lateMs) { return lateMs / 20 + 400; }

class SlowUnitTest : public OwedRepliesTest, public ::testing::WithParamInterface<SlowRow> {};

TEST_P(SlowUnitTest, HoldsOneOwnClockRequestAtATimeAndASaveIsDoneBehindTheOneOwed)
{
    const SlowRow& row = GetParam();
    const int code = row.clock == Clock::StatusPoll ? proto::Cmd_Status : proto::Cmd_LinkTest;
    ASSERT_EQ(vl::link::Timings().statusWait, 1400);
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheList());
    // The own clock asking: the poll, which runs again after each connection, or the sampler,
    // which a save stops until its panel is entered again.
    const auto ownClockAsks = [&] {
        if (row.clock == Clock::StatusPoll) {
            ASSERT_TRUE(WaitUntil([this] { return window->GeneralInformation()->trmStatus().Interval() == 1500; }, 5000));
            return;
        }
        Choose("mnuViewGeneralInformation");
        Choose("mnuViewDiagnosticsUtility");
        window->Diagnostic()->DU_cmbSampleTime->setCurrentIndex(0);
        ASSERT_EQ(window->Diagnostic()->DU_cmbSampleTime->currentText(), QStringLiteral(".50 sec."));
    };
    ASSERT_NO_FATAL_FAILURE(ownClockAsks());

    // A tidy save of the same unit, chosen in the same way.
    const Save tidy = SaveNameWhenTheUnitReceives(code, QStringLiteral("Tidy"));
    ASSERT_GT(tidy.pagesWritten, 0);
    ASSERT_NO_FATAL_FAILURE(ownClockAsks());

    Fault(QStringLiteral("delay:cmd=%1,value=%2").arg(code).arg(row.lateMs));
    auto asked = CountRequests(code);
    UnitWire wire(Unit(1));
    ASSERT_EQ(wire.Sockets(), 1);
    // The panel stays open about 12 s; the save is chosen 100 ms after the next request the unit
    // receives then, while that request waits for its late reply.
    const std::uint32_t openedAt = TickCount();
    WaitUntil([&] { return TicksSince(openedAt) >= 12000; }, 13000);
    const Save late = SaveNameWhenTheUnitReceives(code, QStringLiteral("Pier 9"), [&wire] { wire.Stop(); });

    EXPECT_TRUE(wire.HeldTwice().isEmpty()) << "requests arrived while the unit held one, at ms "
                                            << wire.HeldTwice().join(QLatin1Char(' ')).toStdString()
                                            << "\nthe unit's wire: " << wire.Events();
    EXPECT_GE(asked->size(), 3u) << "the own clock hardly asked";
    // Counted from the click: the reply still owed, then a tidy save.
    EXPECT_LE(late.clickToRebootMs, static_cast<std::uint32_t>(row.lateMs + tidy.clickToRebootMs + SaveMarginMs(row.lateMs)))
        << "the tidy save took " << tidy.clickToRebootMs << " ms; the unit received (code@ms from the click) "
        << late.received;
    EXPECT_EQ(late.pagesWritten, tidy.pagesWritten) << "pages written";
}

INSTANTIATE_TEST_SUITE_P(Rows, SlowUnitTest, ::testing::ValuesIn(kSlowRows),
                         [](const ::testing::TestParamInfo<SlowRow>& p) { return std::string(p.param.name); });

// ---- 3: a unit that stops answering with its connection open ----------------------------------

struct SilentRow {
    const char* name;
    bool protectedUnit;
    // The unit falls silent this long after it receives a status request; 0: as it receives it,
    // so that request stays on the wire unanswered.
    int silentAfterMs;
};

void PrintTo(const SilentRow& row, std::ostream* os) { *os << row.name; }

const SilentRow kSilentRows[] = {
    {"StatusOnTheWire", false, 0},
    {"RightAfterAStatusReply", false, 1},
    {"MidPollInterval", false, 750},
    {"ProtectedStatusOnTheWire", true, 0},
    {"ProtectedRightAfterAStatusReply", true, 1},
    {"ProtectedMidPollInterval", true, 750},
};

vl::link::LinkTimings KeepAliveTimings(int tickMs, int silenceMs, int pingWaitMs)
{
    vl::link::LinkTimings t = ShortLinkTimings();
    t.tcpWhileConnected = tickMs;
    t.keepAliveSilence = silenceMs;
    t.keepAlivePingWait = pingWaitMs;
    return t;
}

class SilentUnitTest : public OwedRepliesTest, public ::testing::WithParamInterface<SilentRow> {};

TEST_P(SilentUnitTest, IsReportedLostByTheKeepAliveAndGetsOneStatusRequestMeanwhile)
{
    const SilentRow& row = GetParam();
    // The connection's tick as long as the poll's interval, and a silence of two of them (the real
    // ones are ten): the poll has turns to ask the silent unit before the keep-alive pings.
    const vl::link::LinkTimings timings = KeepAliveTimings(1500, 3000, 900);
    vl::link::SetTimings(timings);
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheList(row.protectedUnit));
    // The poll has asked and been answered.
    ASSERT_TRUE(WaitUntil([this] { return window->GeneralInformation()->GI_lblCurrentStatus->text() == QLatin1String("Associated"); }, 10000));
    // The list, opened once the loss has been handled, finds nothing and is closed.
    AnswerTheListWith([](vl::app::frmSelectVL&) {});

    auto silentAt = std::make_shared<std::uint32_t>(0);
    auto toldAt = std::make_shared<std::uint32_t>(0);
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText), vbOK, [toldAt] { *toldAt = TickCount(); });
    auto statusAsked = CountRequests(proto::Cmd_Status);
    WhenTheUnitReceives(proto::Cmd_Status, row.silentAfterMs, [this, silentAt, statusAsked, swallowed = row.silentAfterMs == 0] {
        Fault(QStringLiteral("no-reply"));
        *silentAt = TickCount();
        // Counted from here: the request swallowed as it arrived is the one held.
        statusAsked->clear();
        if (swallowed)
            statusAsked->push_back(*silentAt);
    });

    ASSERT_TRUE(WaitUntil([&] { return *toldAt != 0; }, 30000)) << "the loss was not reported";
    ASSERT_NE(*silentAt, 0u);
    // The keep-alive pings at its first tick after the unit was silent for its time, and a ping
    // unanswered ends the connection. The poll may send its one status request just before that
    // tick: the keep-alive stands back at each tick while the request holds the wire (the status
    // wait). 300 ms for the event loop on a loaded machine.
    const int ticksHeld = (timings.statusWait + timings.tcpWhileConnected - 1) / timings.tcpWhileConnected;
    const int boundMs = timings.tcpWhileConnected + timings.keepAliveSilence + timings.keepAlivePingWait
                        + ticksHeld * timings.tcpWhileConnected + 300;
    EXPECT_LE(TicksSince(*silentAt, *toldAt), static_cast<std::uint32_t>(boundMs));
    ASSERT_TRUE(WaitUntil([this] { return window->StatusText(1) == QLatin1String("Not Connected"); }, 5000))
        << window->StatusText(1).toStdString();
    EXPECT_NE(window->gobjVL()->ConnectionState(), vlConnected);
    EXPECT_LE(statusAsked->size(), 1u) << "status requests sent to the silent unit";
    EXPECT_EQ(boxes.shown().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, SilentUnitTest, ::testing::ValuesIn(kSilentRows),
                         [](const ::testing::TestParamInfo<SilentRow>& p) { return std::string(p.param.name); });

// ---- 4: the keep-alive's ping answered late, a save and the restart inside its wait -----------

struct LatePingRow {
    const char* name;
    int pingLateMs;
};

void PrintTo(const LatePingRow& row, std::ostream* os) { *os << row.name; }

constexpr int kKeepAlivePingWaitMs = 1300;

const LatePingRow kLatePingRows[] = {
    {"WithinThePingsWait", 500},
    {"AfterThePingsWait", 1400},
};

class LatePingTest : public OwedRepliesTest, public ::testing::WithParamInterface<LatePingRow> {};

TEST_P(LatePingTest, ASaveInsideTheKeepAlivesWaitEndsConnectedAgainWithTheNewName)
{
    const LatePingRow& row = GetParam();
    vl::link::SetTimings(KeepAliveTimings(1000, 1000, kKeepAlivePingWaitMs));
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheList());
    // No poll keeps the link busy: the keep-alive pings the quiet unit.
    Choose("mnuViewFlashUtility");
    RecordStates();

    // Only the keep-alive's ping is late: the new connection's own pings are answered in time.
    Fault(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(proto::Cmd_Ping).arg(row.pingLateMs));
    SaveNameWhenTheUnitReceives(proto::Cmd_Ping, QStringLiteral("Pier 12"));
    ASSERT_FALSE(HasFailure());
    // Connected again: the keep-alive pings the unit twice more and the connection stands.
    const qsizetype pings = Unit(1).Log().TcpCodes().count(proto::Cmd_Ping);
    EXPECT_TRUE(WaitUntil([&] { return Unit(1).Log().TcpCodes().count(proto::Cmd_Ping) >= pings + 2; }, 10000));
    EXPECT_TRUE(ConnectedTo(1)) << "the new connection ended";
    EXPECT_EQ(window->GeneralInformation()->GC_txtInformation[2]->text(), QStringLiteral("Pier 12"));
    EXPECT_EQ(window->gobjVL()->Parameter_1()->strVL_Name(), QStringLiteral("Pier 12"));
    // Only the restart ended the link; then the attempt, and one connection that stands.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), vlNotConnected);
    EXPECT_EQ(std::count(states.begin(), states.end(), vlNotConnected), 1) << "a connection ended as not connected";
    EXPECT_EQ(std::count(states.begin(), states.end(), vlConnectionAttemptFailed), 0) << "an attempt failed";
    EXPECT_EQ(std::count(states.begin(), states.end(), vlConnected), 1);
    EXPECT_EQ(states.back(), vlConnected);
    EXPECT_EQ(Unit(1).Boots(), 2);
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, LatePingTest, ::testing::ValuesIn(kLatePingRows),
                         [](const ::testing::TestParamInfo<LatePingRow>& p) { return std::string(p.param.name); });

// ---- 5: a unit slow to answer pings, and one out of step --------------------------------------

// Pings answered one and a half times the ping before a write's wait late (6 s of the program's
// 4 s), everything else at once: Save Settings is done. Its first check is given up, the next one
// takes that ping's answer instead of sending another, so the unit never holds two pings, and the
// progress window never says the unit does not answer (it sent nothing only for one check's wait).
TEST_F(OwedRepliesTest, ASaveToAUnitAnsweringPingsLateIsDoneWithOnePingOwedAndNoLine)
{
    vl::link::LinkTimings timings = ShortLinkTimings();
    timings.settingsPingWait = 400;
    vl::link::SetTimings(timings);
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheList());
    Choose("mnuViewFlashUtility");
    Fault(QStringLiteral("delay:cmd=%1,value=%2").arg(proto::Cmd_Ping).arg(timings.settingsPingWait * 3 / 2));
    const int boots = Unit(1).Boots();
    const qsizetype logged = Unit(1).Log().TcpCodes().size();
    UnitWire wire(Unit(1));
    bool lineShown = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&lineShown] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<vl::link::frmProgress*>(widget); progress && progress->NoAnswerShown())
                lineShown = true;
    });
    look.start(10);
    window->gobjVL()->Parameter_1()->set_strVL_Name(QStringLiteral("Pier 6"));
    Choose("mnuCommandsSaveSettings");
    look.stop();
    wire.Stop();
    ASSERT_TRUE(WaitUntil([&] { return Unit(1).Boots() == boots + 1 && ConnectedTo(1); }, 20000)) << "not restarted and connected again";
    EXPECT_EQ(Unit(1).Record().vlName, QStringLiteral("Pier 6"));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
    EXPECT_FALSE(lineShown) << "the progress window said the unit does not answer";
    EXPECT_TRUE(wire.HeldTwice().isEmpty()) << "a request came while the unit held a ping: " << wire.Events();
    const QVector<int> codes = Unit(1).Log().TcpCodes().mid(logged);
    EXPECT_EQ(codes.mid(0, codes.indexOf(proto::Cmd_ErasePar1)).count(proto::Cmd_Ping), 1) << "pings before the erase";
}

// A unit that never answers one status request but answers pings at once: every answer since is
// taken for the status it owes, so the unit is out of step. A save chosen then is not run through
// passes that end in "the save could not start": the connection is reported lost within the
// keep-alive's time, and nothing was written.
TEST_F(OwedRepliesTest, ASaveToAUnitOutOfStepEndsInTheLossWithinTheKeepAlivesTime)
{
    vl::link::LinkTimings timings = KeepAliveTimings(600, 1200, 800);
    timings.settingsPingWait = 400;
    vl::link::SetTimings(timings);
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheList());
    ASSERT_TRUE(WaitUntil([this] { return window->GeneralInformation()->trmStatus().Interval() == 1500; }, 5000));
    AnswerTheListWith([](vl::app::frmSelectVL&) {});
    auto toldAt = std::make_shared<std::uint32_t>(0);
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText), vbOK, [toldAt] { *toldAt = TickCount(); });
    const qsizetype logged = Unit(1).Log().TcpCodes().size();
    Fault(QStringLiteral("no-reply:cmd=%1,times=1").arg(proto::Cmd_Status));
    auto clickedAt = std::make_shared<std::uint32_t>(0);
    WhenTheUnitReceives(proto::Cmd_Status, 100, [this, clickedAt] {
        window->gobjVL()->Parameter_1()->set_strVL_Name(QStringLiteral("Never"));
        *clickedAt = TickCount();
        Choose("mnuCommandsSaveSettings");
    });
    ASSERT_TRUE(WaitUntil([&] { return *toldAt != 0; }, 30000)) << "the loss was not reported";
    const std::uint32_t keepAlivesTime =
        static_cast<std::uint32_t>(timings.tcpWhileConnected + timings.keepAliveSilence + timings.keepAlivePingWait);
    // Before its write the save waits for the running poll's wire, at most its busy wait.
    const auto savesWaits = static_cast<std::uint32_t>(vl::app::SettingsActions::kBusyWaitMs);
    EXPECT_LE(TicksSince(*clickedAt, *toldAt), savesWaits + keepAlivesTime + 1000u);
    EXPECT_EQ(boxes.shown().size(), 1u) << boxes.shown().back().prompt.toStdString();
    EXPECT_FALSE(Unit(1).Log().TcpCodes().mid(logged).contains(proto::Cmd_ErasePar1)) << "the save reached the unit";
    EXPECT_NE(Unit(1).Record().vlName, QStringLiteral("Never"));
}

}  // namespace
}  // namespace vl::test
