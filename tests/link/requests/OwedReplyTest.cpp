// A reply that comes after its request was given up is still the unit's answer to that request: it
// is owed, dropped when it comes, and never taken by a later request. Against a simulated unit
// that answers one request at a time, in order.

#include "tests/support/ControllerOnSim.h"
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

}  // namespace
}  // namespace vl::test
