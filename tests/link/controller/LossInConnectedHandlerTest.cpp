#include "tests/support/ControllerOnSim.h"

#include "common/Delay.h"
#include "platform/MsgBox.h"

#include <vl_link/clsParameter_1.h>

#include <QEventLoop>
#include <QTimer>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

quint32 PageAt(quint32 base, int page) { return base + static_cast<quint32>(page) * 256; }

// The client's handler of vlConnected runs inside the TCP tick that raised it; the device's link
// dies while it runs. The helpers are what a handler in the table below does.
class LossInConnectedHandlerTest : public ControllerOnSim {
public:
    using ControllerOnSim::boxes;
    using ControllerOnSim::controller;
    using ControllerOnSim::device;
    using ControllerOnSim::form;
    using ControllerOnSim::ImageFile;

    // The device restarts, dropping the link; returns once the controller's socket has seen it.
    void KillLinkAndWait()
    {
        device->Reboot();
        EXPECT_TRUE(WaitUntil([this] { return LinkClosed(); }, 3000)) << "the controller saw the link die";
    }

    bool LinkClosed() const { return form && form->tcpClient.state() == QAbstractSocket::UnconnectedState; }

    // The link dies at the next page write to `address`.
    void CutWriteAt(quint32 address)
    {
        vl::sim::FaultRule cut;
        cut.fault = vl::sim::Fault::CutWrite;
        cut.value = static_cast<int>(address);
        cut.times = 1;
        device->SetFault(cut);
    }

    void ConnectAgain() { EXPECT_TRUE(controller->Connect(kSimDeviceAddress, QString(), QString())); }

protected:
    void SetUp() override
    {
        // A short keep-alive: a loss left unreported would not wait for it.
        timings.tcpWhileConnected = 100;
        timings.keepAliveSilence = 100;
        timings.keepAlivePingWait = 300;
        // A Connect's first attempt comes late enough that a loss right after it still finds the
        // old connection stored.
        timings.attemptFirstTick = 200;
        timings.requestWait = 500;
        timings.eraseWait = 1000;
        timings.firmwarePingWait = 500;
        timings.settingsPingWait = 500;
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_TRUE(LogIn());  // the writes need it
    }

    // The longest a loss can stay unnoticed by the keep-alive of a running TCP timer.
    int KeepAliveTime() const { return timings.tcpWhileConnected + timings.keepAliveSilence + timings.keepAlivePingWait; }

    static qsizetype NotConnectedIn(const QVector<ConnectionState>& part) { return part.count(vlNotConnected); }
};

struct HandlerRow {
    const char* name;
    // The client's handler of the first vlConnected; the link dies while it runs.
    std::function<void(LossInConnectedHandlerTest&)> handler;
    int ownReports;     // vlNotConnected the handler's own calls raise (Disconnect, a write's restart)
    bool lossReported;  // the loss follows once the handler has returned
    bool reconnects;    // the handler started a new connection, which completes
};

void PrintTo(const HandlerRow& row, std::ostream* os) { *os << row.name; }

const HandlerRow kHandlerRows[] = {
    {"NestedDelay", [](LossInConnectedHandlerTest& t) { t.KillLinkAndWait(); }, 0, true, false},
    {"NestedEventLoop",
     [](LossInConnectedHandlerTest& t) {
         QEventLoop loop;
         QObject::connect(&t.form->tcpClient, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
         QTimer::singleShot(3000, &loop, &QEventLoop::quit);
         t.device->Reboot();
         loop.exec();
         EXPECT_TRUE(t.LinkClosed());
     },
     0, true, false},
    {"BoxAnsweredAfterTheLoss",
     [](LossInConnectedHandlerTest& t) {
         t.boxes.expect(QStringLiteral("Look at this"), vbOK, [&t] { t.KillLinkAndWait(); });
         MsgBox(QStringLiteral("Look at this"), vbOKOnly);
     },
     0, true, false},
    {"SettingsWriteCut",
     [](LossInConnectedHandlerTest& t) {
         t.CutWriteAt(PageAt(proto::kPar1Base, 1));
         EXPECT_EQ(t.controller->Write_Settings(), Flash_Error);
     },
     0, true, false},
    {"FirmwareWriteCut",
     [](LossInConnectedHandlerTest& t) {
         const QString path = t.ImageFile(ImageFileBytes(4 * 256));
         t.CutWriteAt(PageAt(proto::kMainBase, 1));
         EXPECT_EQ(t.controller->Write_Flash(false, path, false), Flash_Error);
     },
     0, true, false},
    {"SettingsWriteCutInsideABox",
     [](LossInConnectedHandlerTest& t) {
         t.boxes.expect(QStringLiteral("Save now?"), vbYes, [&t] {
             t.CutWriteAt(PageAt(proto::kPar2Base, 1));
             EXPECT_EQ(t.controller->Write_Settings(), Flash_Error);
         });
         MsgBox(QStringLiteral("Save now?"), vbYesNo);
     },
     0, true, false},
    // The client ended the connection itself after the loss: its Disconnect is the report.
    {"LossThenDisconnect",
     [](LossInConnectedHandlerTest& t) {
         t.KillLinkAndWait();
         t.controller->Disconnect();
     },
     1, false, false},
    // The device restarts after the write, dropping the link before the write ends the
    // connection (RestartVL): the write's report is the only one.
    {"SettingsWriteThatRestartsTheDevice",
     [](LossInConnectedHandlerTest& t) { EXPECT_EQ(t.controller->Write_Settings(), No_Errors); }, 1, false,
     false},
    {"LossThenConnect",
     [](LossInConnectedHandlerTest& t) {
         t.KillLinkAndWait();
         t.ConnectAgain();
     },
     0, false, true},
    {"ConnectThenLoss",
     [](LossInConnectedHandlerTest& t) {
         t.ConnectAgain();
         t.KillLinkAndWait();
         EXPECT_EQ(t.controller->ConnectionState(), vlConnected) << "the loss came before the first attempt";
     },
     0, false, true},
};

class HandlerRowTest : public LossInConnectedHandlerTest, public ::testing::WithParamInterface<HandlerRow> {};

TEST_P(HandlerRowTest, LossIsReportedOnceTheHandlerReturnsUnlessTheConnectionWasEndedOrReplaced)
{
    const HandlerRow& row = GetParam();
    qsizetype handlerEnd = -1;  // states raised up to the handler's return
    bool entered = false;
    onState = [&](ConnectionState state) {
        if (state != vlConnected || entered)
            return;
        entered = true;
        row.handler(*this);
        handlerEnd = states.size();
    };
    ASSERT_TRUE(controller->Connect(kSimDeviceAddress, QString(), QString()));
    ASSERT_TRUE(WaitUntil([&] { return handlerEnd >= 0; }, 15000));
    EXPECT_EQ(NotConnectedIn(states.mid(0, handlerEnd)), row.ownReports) << "inside the handler";

    if (row.lossReported) {
        ASSERT_TRUE(WaitUntil([&] { return states.size() > handlerEnd; }, KeepAliveTime()))
            << "no report within the keep-alive time";
        EXPECT_EQ(states.at(handlerEnd), vlNotConnected);
        EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "") << "images cleared";
        EXPECT_FALSE(form->trmTCPConnection.Enabled());
    }
    if (row.reconnects) {
        ASSERT_TRUE(WaitUntil([&] { return states.size() > handlerEnd && states.back() == vlConnected; }, 15000));
        EXPECT_EQ(controller->Parameter_1()->strVL_Name(), device->Record().vlName);
    }
    vl::Delay(KeepAliveTime());  // room for a late or second report
    EXPECT_EQ(NotConnectedIn(states.mid(handlerEnd)), row.lossReported ? 1 : 0) << "after the handler";
}

INSTANTIATE_TEST_SUITE_P(Handlers, HandlerRowTest, ::testing::ValuesIn(kHandlerRows),
                         [](const auto& p) { return std::string(p.param.name); });

// The link dies while the keep-alive waits for its ping: the failed ping is the one report.
TEST_F(LossInConnectedHandlerTest, LossDuringTheKeepAlivePingIsReportedOnce)
{
    ASSERT_TRUE(ConnectAndWait(10000));
    vl::sim::FaultRule silent;
    silent.fault = vl::sim::Fault::NoReply;
    silent.command = proto::Cmd_Ping;
    device->SetFault(silent);
    bool pinged = false;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, [this, &pinged](const vl::sim::RequestRecord& r) {
        if (r.code != proto::Cmd_Ping || pinged)
            return;
        pinged = true;
        QTimer::singleShot(0, device.get(), [this] { device->Reboot(); });
    });
    const qsizetype from = states.size();
    ASSERT_TRUE(WaitUntil([&] { return states.size() > from; }, 5000));
    vl::Delay(KeepAliveTime());
    EXPECT_TRUE(pinged);
    EXPECT_EQ(states.mid(from), QVector<ConnectionState>{vlNotConnected});
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "");
}

// The client's handler of the state that ends a connection starts a new one and waits in a box
// until its attempt has begun (as a program that reports the end and reconnects does): the end
// never undoes what that Connect set up, and the new connection completes.
struct EndRow {
    const char* name;
    ConnectionState end;
    // Brings the end about on the connected unit.
    std::function<void(LossInConnectedHandlerTest&)> cause;
};

void PrintTo(const EndRow& row, std::ostream* os) { *os << row.name; }

vl::sim::FaultRule Unanswered(quint8 command)
{
    vl::sim::FaultRule silent;
    silent.fault = vl::sim::Fault::NoReply;
    silent.command = command;
    return silent;
}

// The next request of `command` is answered `ms` late.
vl::sim::FaultRule AnsweredLate(quint8 command, int ms)
{
    vl::sim::FaultRule late;
    late.fault = vl::sim::Fault::Delay;
    late.command = command;
    late.value = ms;
    late.times = 1;
    return late;
}

const EndRow kEndRows[] = {
    {"LinkLost", vlNotConnected, [](LossInConnectedHandlerTest& t) { t.device->Reboot(); }},
    // The keep-alive's ping is answered after its wait: the new connection downloads on the socket
    // left open, after that late answer.
    {"PingAnsweredLate", vlNotConnected,
     [](LossInConnectedHandlerTest& t) {
         t.device->SetFault(AnsweredLate(proto::Cmd_Ping, 3 * vl::link::Timings().keepAlivePingWait));
     }},
    {"DownloadFailed", vlConnectionAttemptFailed,
     [](LossInConnectedHandlerTest& t) {
         t.device->SetFault(Unanswered(proto::Cmd_GeneralInformation));
         t.ConnectAgain();
     }},
};

class EndRowTest : public LossInConnectedHandlerTest, public ::testing::WithParamInterface<EndRow> {};

TEST_P(EndRowTest, ConnectInsideTheHandlerOfTheEndCompletes)
{
    const EndRow& row = GetParam();
    ASSERT_TRUE(ConnectAndWait(10000));
    bool handled = false;
    onState = [&](ConnectionState state) {
        if (state != row.end || handled)
            return;
        handled = true;
        device->ClearFaults();
        ConnectAgain();
        boxes.expect(QStringLiteral("Reconnecting"), vbOK, [this] {
            EXPECT_TRUE(WaitUntil([this] { return states.back() == vlConnecting; }, 3000));
        });
        MsgBox(QStringLiteral("Reconnecting"), vbOKOnly);
    };
    row.cause(*this);
    ASSERT_TRUE(WaitUntil([&] { return handled; }, 10000));
    EXPECT_TRUE(WaitUntil([this] { return states.back() == vlConnected; }, 10000)) << "stopped at " << states.back();
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), device->Record().vlName);
}

INSTANTIATE_TEST_SUITE_P(Ends, EndRowTest, ::testing::ValuesIn(kEndRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
