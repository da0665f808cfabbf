// A reply that comes after its request was given up is still the unit's answer to that request: it
// is owed, dropped when it comes, and never taken by a later request. Against a simulated unit
// that answers one request at a time, in order.

#include "tests/support/ControllerOnSim.h"
#include "tests/support/OwedEndPings.h"
#include "tests/link/queries/QueryRecordChecks.h"

#include "controller/Packets.h"

#include "platform/SteadyClock.h"
#include "sim/Fault.h"

#include <vl_link/QueryRecords.h>
#include <vl_link/clsParameter_1.h>

#include <QFile>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::link::WireBusy;

class OwedReplyTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings.statusWait = 150;
        timings.owedReplyWait = 3000;
        ControllerOnSim::SetUp();
        StartDevice();
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(10000));
        device->ClearLog();
    }

    void Fault(const QString& rule) { device->SetFault(*vl::sim::ParseFaultRule(rule)); }

    // When the unit begins on the next request of `code` (it begins on each once it has answered
    // the one before), by the tick counter.
    std::optional<std::uint32_t>* WatchStart(int code)
    {
        auto* start = new std::optional<std::uint32_t>;
        m_starts.emplace_back(start);
        QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(),
                         [start, code](const vl::sim::RequestRecord& r) {
                             if (r.code == code && !*start)
                                 *start = TickCount();
                         });
        return start;
    }

private:
    std::vector<std::unique_ptr<std::optional<std::uint32_t>>> m_starts;
};

// A status answered after its wait is given up and owed: the next request waits for it and takes
// only its own reply, whatever shape the late one has; the wire is free once it came.
TEST_F(OwedReplyTest, ALateReplyIsDroppedAndTheNextRequestTakesItsOwn)
{
    const IP_Settings expected = controller->Get_IPSettings();
    ASSERT_FALSE(expected.IP_Address.isEmpty());
    const struct {
        const char* name;
        const char* fault;  // the status reply's shape besides its delay
    } rows[] = {{"whole", ""}, {"an uncounted key left out", "drop-key:cmd=85,key=vendor"}, {"ending with a NUL", "trailer:cmd=85"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        device->ClearFaults();
        if (*row.fault)
            Fault(QString::fromLatin1(row.fault));
        Fault(QStringLiteral("delay:cmd=85,value=500,times=1"));
        const std::uint32_t asked = TickCount();
        const Status late = controller->Get_Status();
        EXPECT_TRUE(late.Network_Name.isEmpty()) << "taken although it came after its wait";
        EXPECT_LT(TicksSince(asked), 500u);
        EXPECT_TRUE(WireBusy()) << "the unit owes the status";
        const IP_Settings settings = controller->Get_IPSettings();
        EXPECT_GE(TicksSince(asked), 490u) << "went out before the owed reply came";
        EXPECT_EQ(settings.IP_Address, expected.IP_Address);
        EXPECT_EQ(settings.MAC_Address, expected.MAC_Address);
        EXPECT_FALSE(WireBusy());
        EXPECT_FALSE(IsEmptyRecord(controller->Get_Status())) << "the next status is its own";
    }
}

// An owed text whose end the unit leaves open (its reader's uncounted key left out) has its end
// asked by a ping behind it once it rested, so the wire is free again without another request.
TEST_F(OwedReplyTest, AnOwedTextThatLeavesItsEndOpenIsEndedByAPing)
{
    Fault(QStringLiteral("drop-key:cmd=85,key=vendor"));
    Fault(QStringLiteral("delay:cmd=85,value=400,times=1"));
    EXPECT_TRUE(IsEmptyRecord(controller->Get_Status()));
    ASSERT_TRUE(WireBusy());
    ASSERT_TRUE(WaitUntil([] { return !WireBusy(); }, 2000)) << "the owed text was never ended";
    EXPECT_EQ(device->Log().TcpCodes(), (QVector<int>{proto::Cmd_Status, proto::Cmd_Ping}));
}

// A ping goes out behind what the unit owes at once (its answer comes after theirs, within its own
// wait); any other request waits until the owed replies came.
TEST_F(OwedReplyTest, APingGoesOutBehindOwedRepliesAndOtherRequestsAfterThem)
{
    Fault(QStringLiteral("delay:cmd=85,value=600,times=1"));
    std::optional<std::uint32_t>* pingStart = WatchStart(proto::Cmd_Ping);
    std::optional<std::uint32_t>* readStart = WatchStart(proto::Cmd_SystemTimer);
    const std::uint32_t asked = TickCount();
    EXPECT_TRUE(IsEmptyRecord(controller->Get_Status()));
    EXPECT_TRUE(vl::link::CheckConnection(2000)) << "the ping's answer comes after the owed status";
    ASSERT_TRUE(pingStart->has_value());
    EXPECT_LT(TicksSince(asked), 1000u);

    device->ClearLog();
    Fault(QStringLiteral("delay:cmd=85,value=600,times=1"));
    const std::uint32_t again = TickCount();
    EXPECT_TRUE(IsEmptyRecord(controller->Get_Status()));
    EXPECT_FALSE(controller->Get_SystemTimer().isEmpty());
    ASSERT_TRUE(readStart->has_value());
    EXPECT_GE(**readStart - again, 590u) << "the read reached the unit before the owed status was answered";
    EXPECT_EQ(device->Log().TcpCodes(), (QVector<int>{proto::Cmd_Status, proto::Cmd_SystemTimer}));
}

// A keep-alive that ticks every 300 ms and pings after 600 ms of silence.
class OwedReplyKeepAliveTest : public OwedReplyTest {
protected:
    void SetUp() override
    {
        timings.tcpWhileConnected = 300;
        timings.keepAliveSilence = 600;
        timings.keepAlivePingWait = 400;
        OwedReplyTest::SetUp();
    }
};

// A unit that stops answering with its connection open is judged by the keep-alive, though the
// reply it owes keeps anything on the program's own clock from asking.
TEST_F(OwedReplyKeepAliveTest, AUnitThatOwesForTheKeepAlivesSilenceIsLost)
{
    Fault(QStringLiteral("no-reply"));
    const std::uint32_t silent = TickCount();
    EXPECT_TRUE(IsEmptyRecord(controller->Get_Status()));
    ASSERT_TRUE(WaitUntil([this] { return states.contains(vlNotConnected); }, 5000));
    EXPECT_LT(TicksSince(silent),
              static_cast<std::uint32_t>(timings.tcpWhileConnected + timings.keepAliveSilence + timings.keepAlivePingWait + 500));
    EXPECT_EQ(device->Log().TcpCodes(), (QVector<int>{proto::Cmd_Status, proto::Cmd_Ping}));
}

// A Connect to the connected address while a request waits within its time: the request keeps its
// reply, and the new download goes out after it.
TEST_F(OwedReplyTest, AConnectInsideARequestsWaitLetsItKeepItsReply)
{
    Fault(QStringLiteral("delay:cmd=85,value=100,times=1"));
    states.clear();
    QTimer::singleShot(40, [this] { controller->Connect(kSimDeviceAddress, QString(), QString()); });
    const Status status = controller->Get_Status();
    EXPECT_FALSE(IsEmptyRecord(status)) << "given up for the Connect";
    ASSERT_TRUE(WaitUntil([this] { return states.contains(vlConnected); }, 10000));
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlInitializing, vlConnected}));
    EXPECT_EQ(device->Log().TcpCodes().first(), proto::Cmd_Status);
    EXPECT_EQ(device->Log().TcpCodes().count(proto::Cmd_Status), 1);
}

// The reboot request's short wait runs out before a slow unit acknowledges it; the acknowledgement
// is owed, and heard: the reset is a restart the unit acknowledged.
TEST_F(OwedReplyTest, ALateRebootAcknowledgementIsHeard)
{
    ASSERT_TRUE(LogIn(true));
    Fault(QStringLiteral("delay:cmd=31,value=400,times=1"));
    EXPECT_EQ(controller->Write_ResetVL(true), No_Errors);
    EXPECT_TRUE(WaitUntil([this] { return device->Boots() == 2; }, 3000)) << "not restarted";
    QFile log(HomeFile(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    EXPECT_FALSE(lines.contains("Restart not confirmed")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("given up before, dropped")) << lines.toStdString();
}

// ---- pings the unit owes ------------------------------------------------------------------------

struct OwedPingQueryCase {
    const char* name;
    OwedEndPings owed;
    int lateMs;
};

void PrintTo(const OwedPingQueryCase& c, std::ostream* os) { *os << c.name; }

const OwedPingQueryCase kOwedPingQueryCases[] = {
    {"OnePingOwed", OwedEndPings::One, 350},
    {"TwoPingsOwed", OwedEndPings::Two, 350},
};

class OwedPingQueryTest : public OwedReplyTest, public ::testing::WithParamInterface<OwedPingQueryCase> {
protected:
    void SetUp() override
    {
        timings.settingsPingWait = 400;
        timings.replyEndPingWait = 400;
        OwedReplyTest::SetUp();
    }
};

// A query asked right after one whose end pings the unit still owes goes out once their answers
// have come (a ping's answer follows everything the unit owed ahead of it) and reads its own
// record; a ping asked meanwhile sends nothing and takes the last owed one's answer.
TEST_P(OwedPingQueryTest, AQueryRightAfterOneWhoseEndPingsAreOwedReadsItsOwnRecord)
{
    const OwedPingQueryCase& c = GetParam();
    const Link_Test tidy = controller->Get_LinkTest(1000);
    ASSERT_FALSE(IsEmptyRecord(tidy));
    const int owedPings = c.owed == OwedEndPings::One ? 1 : 2;
    for (const bool pingFirst : {false, true}) {
        SCOPED_TRACE(pingFirst ? "a ping asked first" : "the link test at once");
        ArrangeOwedEndPings(*device, c.owed, c.lateMs);
        device->ClearLog();
        if (c.owed == OwedEndPings::One)
            EXPECT_FALSE(IsEmptyRecord(controller->Get_Status()));
        else
            EXPECT_EQ(controller->Get_IPSettings().IP_Address, kSimDeviceAddress);
        ASSERT_TRUE(WireBusy());
        const std::uint32_t asked = TickCount();
        if (pingFirst) {
            EXPECT_TRUE(vl::link::CheckConnection(timings.settingsPingWait)) << "the owed answers did not prove the unit";
        }
        const Link_Test test = controller->Get_LinkTest(1000);
        EXPECT_EQ(Describe(test), Describe(tidy));
        EXPECT_LE(TicksSince(asked), static_cast<std::uint32_t>(owedPings * c.lateMs + 500));
        device->ClearFaults();
        EXPECT_EQ(device->Log().TcpCodes().count(proto::Cmd_Ping), owedPings) << "a ping went out while one was owed";
        EXPECT_FALSE(WireBusy());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OwedPingQueryTest, ::testing::ValuesIn(kOwedPingQueryCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A keep-alive whose whole time (its silence and its ping's wait) is one second.
class LossWatchTest : public OwedReplyKeepAliveTest {
protected:
    void SetUp() override
    {
        timings.owedReplyWait = 200;
        timings.replyEndPingWait = 300;
        timings.settingsPingWait = 300;
        OwedReplyKeepAliveTest::SetUp();
    }

    std::uint32_t KeepAlivesTime() const
    {
        return static_cast<std::uint32_t>(timings.tcpWhileConnected + timings.keepAliveSilence + timings.keepAlivePingWait);
    }

    // Asks the unit's status until the connection is reported lost, at most `limitMs`; the time
    // from the start to the loss.
    std::optional<std::uint32_t> AskUntilLost(int limitMs)
    {
        states.clear();
        const std::uint32_t start = TickCount();
        while (!states.contains(vlNotConnected) && TicksSince(start) < static_cast<std::uint32_t>(limitMs)) {
            controller->Get_Status();
            vl::Delay(20);
        }
        if (!states.contains(vlNotConnected))
            return std::nullopt;
        return TicksSince(start);
    }
};

// A unit that stops answering, or answers everything but pings, while a client keeps asking (so
// the keep-alive never finds the link idle): the link is reported lost within the keep-alive's
// time, the client told by vlNotConnected, and nothing more goes out.
TEST_F(LossWatchTest, AUnitThatStopsAnsweringIsLostWhileAClientKeepsAsking)
{
    const struct {
        const char* name;
        const char* fault;
    } rows[] = {
        {"answers nothing", "no-reply"},
        // Each status leaves out a key it may leave out, so its end is asked with a ping.
        {"never answers a ping", "no-reply:cmd=19"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (controller->ConnectionState() != vlConnected) {
            device->ClearFaults();
            ASSERT_TRUE(ConnectAndWait(10000));
        }
        Fault(QStringLiteral("drop-key:cmd=85,key=vendor"));
        Fault(QString::fromLatin1(row.fault));
        const std::optional<std::uint32_t> lostAfter = AskUntilLost(10000);
        ASSERT_TRUE(lostAfter.has_value()) << "never reported lost";
        EXPECT_LE(*lostAfter, KeepAlivesTime() + static_cast<std::uint32_t>(timings.statusWait + timings.owedReplyWait + 500));
        EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
        device->ClearLog();
        EXPECT_TRUE(IsEmptyRecord(controller->Get_Status()));
        EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "a request went out after the loss";
    }
}

// A unit that swallowed one request and answers pings at once is out of step: every answer since
// is taken for the reply it owes. A settings write then is reported lost within the keep-alive's
// time, having written nothing, and is not told the unit does not answer.
TEST_F(LossWatchTest, AUnitOutOfStepIsLostAndAWriteWritesNothing)
{
    ASSERT_TRUE(LogIn());
    Fault(QStringLiteral("no-reply:cmd=85,times=1"));
    EXPECT_TRUE(IsEmptyRecord(controller->Get_Status()));
    ASSERT_TRUE(WireBusy());
    device->ClearLog();
    states.clear();
    const std::uint32_t start = TickCount();
    EXPECT_EQ(controller->Write_Settings(), Flash_Error);
    EXPECT_LE(TicksSince(start), KeepAlivesTime() + 500u);
    EXPECT_TRUE(states.contains(vlNotConnected));
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    const QVector<int> codes = device->Log().TcpCodes();
    EXPECT_FALSE(codes.contains(proto::Cmd_ErasePar1)) << "the write reached a unit out of step";
    EXPECT_EQ(codes.count(proto::Cmd_Ping), 1) << "more than one ping owed";
}

}  // namespace
}  // namespace vl::test
