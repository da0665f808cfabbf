// A unit's time to go down is its own: it runs from the moment its first reboot request went out,
// and every round starts a pause after the one before. A request the restart meets on the wire
// (a link test or a status poll whose reply is late: before the first reboot request of a reset,
// or made in the pause between two rounds of a write's restart) delays the rounds and never
// shortens that time. Units go down a while after they acknowledged; the program's own reboot
// rounds are in force (500 ms apart, ten of them).

#include "tests/support/ControllerOnSim.h"

#include "platform/SteadyClock.h"
#include "sim/Fault.h"

#include <QTimer>

#include <optional>
#include <string>
#include <tuple>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

enum class Operation { Reset, SettingsWrite, FirmwareWrite };
// What is on the wire, and how late the unit answers it.
enum class OnTheWire { Nothing, LinkTest3800, LinkTest4900, Status1300 };

const char* Name(Operation o)
{
    switch (o) {
    case Operation::Reset: return "Reset";
    case Operation::SettingsWrite: return "SettingsWrite";
    case Operation::FirmwareWrite: return "FirmwareWrite";
    }
    return "";
}

const char* Name(OnTheWire w)
{
    switch (w) {
    case OnTheWire::Nothing: return "QuietWire";
    case OnTheWire::LinkTest3800: return "LinkTest3800msLate";
    case OnTheWire::LinkTest4900: return "LinkTest4900msLate";
    case OnTheWire::Status1300: return "Status1300msLate";
    }
    return "";
}

int CodeOf(OnTheWire w) { return w == OnTheWire::Status1300 ? proto::Cmd_Status : proto::Cmd_LinkTest; }

int LatenessOf(OnTheWire w)
{
    switch (w) {
    case OnTheWire::Nothing: return 0;
    case OnTheWire::LinkTest3800: return 3800;
    case OnTheWire::LinkTest4900: return 4900;
    case OnTheWire::Status1300: return 1300;
    }
    return 0;
}

const vl::link::LinkTimings kProgramTimings{};

// Two reboot requests sent closer than this went out together: each round starts the pause
// after the one before went out, by the PC's own clock (the room left is for the log line,
// written just after each send, that gives the time). The times the unit received them are not
// compared: a machine under load may hold one request in the socket long after it went out, and
// the next then arrives close behind it.
const std::uint32_t kClosestRounds = static_cast<std::uint32_t>(kProgramTimings.rebootRoundPause) - 50;

const QString kKeptAnswering = QStringLiteral("% Reset not done: the unit kept answering after the reboot requests");

class RestartTimeTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings.eraseWait = 1000;
        timings.settingsPingWait = 300;
        timings.firmwarePingWait = 300;
        timings.rebootWait = 1000;  // the unit acknowledges at once; a loaded machine may be slow
        timings.rebootPingWait = 1000;
        // The unit's time as the program gives it.
        timings.rebootRoundPause = kProgramTimings.rebootRoundPause;
        timings.rebootRounds = kProgramTimings.rebootRounds;
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_TRUE(LogIn(true));
        ASSERT_TRUE(ConnectAndWait(15000));
        QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [this](const vl::sim::RequestRecord& r) {
            if (r.code == proto::Cmd_Reboot)
                reboots.push_back(TickCount());
        });
    }

    void SetFault(const QString& rule) { device->SetFault(*vl::sim::ParseFaultRule(rule)); }

    // The request on the wire, its reply `wire`'s lateness late; its waiter's time outlasts that.
    void Ask(OnTheWire wire)
    {
        if (wire == OnTheWire::Status1300)
            controller->Get_Status();
        else
            controller->Get_LinkTest(LatenessOf(wire) + 1000);
    }

    FlashResults Write(Operation operation)
    {
        switch (operation) {
        case Operation::Reset: return controller->Write_ResetVL(false);
        case Operation::SettingsWrite: return controller->Write_Settings();
        case Operation::FirmwareWrite: return controller->Write_Flash(false, ImageFile(ImageFileBytes(2 * 256 + 10)), false);
        }
        return Flash_Error;
    }

    // The communication log holds this line.
    bool Logged(const QString& text) const
    {
        QFile file(HomeFile(QStringLiteral("log.txt")));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(": " + text.toLatin1() + "\n");
    }

    // When each reboot request went out, as the communication log's send lines have it.
    QVector<std::uint32_t> RebootsSent() const
    {
        QVector<std::uint32_t> sent;
        QFile file(HomeFile(QStringLiteral("log.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return sent;
        const QByteArray sendLine = ": \tTX " + QByteArray::number(proto::Cmd_Reboot);
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.endsWith(sendLine))
                sent.push_back(line.left(line.indexOf(':')).toUInt());
        }
        return sent;
    }

    // The unit received a reboot request, and none went out closer to the one before than the
    // pause.
    void ExpectRoundsApart() const
    {
        ASSERT_FALSE(reboots.isEmpty()) << "no reboot request reached the unit";
        const QVector<std::uint32_t> sent = RebootsSent();
        ASSERT_FALSE(sent.isEmpty()) << "no reboot request in the log";
        for (qsizetype i = 1; i < sent.size(); ++i)
            EXPECT_GE(sent[i] - sent[i - 1], kClosestRounds) << "reboot requests " << i - 1 << " and " << i << " of "
                                                             << sent.size();
    }

    QVector<std::uint32_t> reboots;  // when the unit received each reboot request
};

class UnitTimeTest : public RestartTimeTest,
                     public ::testing::WithParamInterface<std::tuple<Operation, OnTheWire, int>> {};

// A reset is asked for from inside the wait for the request on the wire: its first reboot request
// goes out once that request is answered. A write's restart meets the request in the pause after
// its first round: the request goes out there and the next round waits for its reply.
TEST_P(UnitTimeTest, TheUnitIsRestartedOnceAndTheRoundsNeverGoOutTogether)
{
    const auto [operation, wire, goesDownAfterMs] = GetParam();
    SetFault(QStringLiteral("late-reboot:value=%1").arg(goesDownAfterMs));
    if (wire != OnTheWire::Nothing)
        SetFault(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(CodeOf(wire)).arg(LatenessOf(wire)));
    const int boots = device->Boots();

    std::optional<FlashResults> result;
    bool asked = false;
    if (wire == OnTheWire::Nothing) {
        result = Write(operation);
    } else if (operation == Operation::Reset) {
        QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
            if (r.code != CodeOf(wire) || asked)
                return;
            asked = true;
            QTimer::singleShot(0, [&, operation = operation] { result = Write(operation); });
        });
        Ask(wire);
        ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }, 20000)) << "the reset did not return";
    } else {
        QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
            if (r.code != proto::Cmd_Ping || reboots.isEmpty() || asked)
                return;
            asked = true;
            // In the pause after the first round, with nothing on the wire.
            QTimer::singleShot(100, [&, wire = wire] { Ask(wire); });
        });
        result = Write(operation);
        EXPECT_TRUE(asked) << "the restart met nothing on the wire";
    }

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, No_Errors);
    EXPECT_TRUE(controller->WriteReachedUnit()) << "a reset a scan owes would stay owed";
    EXPECT_FALSE(Logged(kKeptAnswering));
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    EXPECT_TRUE(WaitUntil([&] { return device->Boots() == boots + 1 && device->IsOn(); }, 10000)) << "the unit was not restarted";
    ExpectRoundsApart();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnitTimeTest,
    ::testing::Combine(::testing::Values(Operation::Reset, Operation::SettingsWrite, Operation::FirmwareWrite),
                       ::testing::Values(OnTheWire::Nothing, OnTheWire::LinkTest3800, OnTheWire::LinkTest4900,
                                         OnTheWire::Status1300),
                       ::testing::Values(300, 2000, 3800)),
    [](const ::testing::TestParamInfo<std::tuple<Operation, OnTheWire, int>>& p) {
        return std::string(Name(std::get<0>(p.param))) + "_" + Name(std::get<1>(p.param)) + "_GoesDown"
             + std::to_string(std::get<2>(p.param)) + "msAfter";
    });

// The constant-transmit "off" a reset sends first waits its turn like any request: it waits for the link
// test on the wire, and its own wait starts when it goes out. The unit acknowledges it late, but
// within that wait: it leaves the mode, then is reset.
TEST_F(RestartTimeTest, TheOffBeforeAResetHasItsOwnTimeAfterTheRequestOnTheWire)
{
    timings.requestWait = 2000;
    vl::link::SetTimings(timings);
    ASSERT_TRUE(controller->Set_TurnOnConstantTransmitMode());
    SetFault(QStringLiteral("late-reboot:value=300"));
    SetFault(QStringLiteral("delay:cmd=%1,times=1,value=3800").arg(proto::Cmd_LinkTest));
    SetFault(QStringLiteral("delay:cmd=%1,times=1,value=1500").arg(proto::Cmd_TestSubCommand));
    const int boots = device->Boots();

    std::optional<FlashResults> result;
    bool asked = false;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code != proto::Cmd_LinkTest || asked)
            return;
        asked = true;
        QTimer::singleShot(0, [&] { result = controller->Write_ResetVL(false); });
    });
    Ask(OnTheWire::LinkTest3800);
    ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(*result, No_Errors);
    EXPECT_FALSE(device->Radio().constantTransmit) << "the off was given up before its acknowledgement";
    EXPECT_FALSE(controller->ConstantTransmitOn());
    EXPECT_TRUE(WaitUntil([&] { return device->Boots() == boots + 1 && device->IsOn(); }, 10000));
    ExpectRoundsApart();
}

}  // namespace
}  // namespace vl::test
