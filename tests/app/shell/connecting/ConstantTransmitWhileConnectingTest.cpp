// Commands > Constant Transmit chosen while the program is not on a complete connection: the real
// main window (engineering menus) over simulated units. Whatever the connection then does, no unit
// is left in constant transmit without the program's mark showing it, no unit gets another
// unit's "off", and the mode is switched on only in the connection it was chosen in, once that
// connection has completed with a login that offers the item.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "program/ConnectionFlow.h"
#include "shell/MainMenus.h"

#include "controller/frmLogin.h"
#include "sim/Fault.h"

#include <vl_link/Protocol.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

const QString kPassword = QStringLiteral("secret");
const QString kNotCarriedOut =
    QStringLiteral("Constant Transmit was not carried out: it was chosen while the connection to the VL was being made.");

class ConstantTransmitWhileConnectingTest;

struct Row {
    const char* name;
    // Starts the units and the program and brings it to the moment of the choice; the test then
    // chooses Constant Transmit from the event loop.
    std::function<void(ConstantTransmitWhileConnectingTest&)> arrange;
    // What follows the choice, up to the end of the row.
    std::function<void(ConstantTransmitWhileConnectingTest&)> after;
    // The unit switched on (one test sub-command) in the connection the choice was made in; 0: none.
    int switchedOn = 0;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class ConstantTransmitWhileConnectingTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<Row> {
public:
    void TearDown() override
    {
        QObject::disconnect(watch);
        login.stop();
        MainWindowOnSimulator::TearDown();
    }

    // Unit 1 protected with kPassword (when `protectedUnit`) and its first download reply late;
    // unit 2 plain. The program starts on unit 1's address with the engineering menus.
    void StartOnSlowUnit1(bool protectedUnit, const QString& slowFault)
    {
        AddUnit(1, [protectedUnit](vl::sim::DeviceConfig& config) {
            if (protectedUnit) {
                config.passwordStatus = 1;
                config.password = kPassword;
            }
        }).SetFault(*vl::sim::ParseFaultRule(slowFault));
        AddUnit(2);
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss kwo sip") + DeviceIP(1), EveryDeviceList::Pick(2)));
    }

    // Constant Transmit chosen from the event loop the first time the connection reaches `state`.
    void ChooseWhenTheConnectionIs(ConnectionState state)
    {
        watch = QObject::connect(window->gobjVL(), &clsEthernetController::ConnectionChanged, window.get(),
                                 [this, state](ConnectionState now) {
                                     if (now != state || chosen)
                                         return;
                                     chosen = true;
                                     QTimer::singleShot(0, window.get(), [this] { Choose("mnuCommandsConstantTransmit"); });
                                 });
    }

    // The login window, whenever it opens: the password typed, or Cancel.
    void AnswerTheLogin(const std::function<void(vl::link::frmLogin&)>& answer)
    {
        QObject::connect(&login, &QTimer::timeout, [answer] {
            auto* dialog = qobject_cast<vl::link::frmLogin*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible())
                answer(*dialog);
        });
        login.start(10);
    }

    QAction* Item() const { return window->Menus()->mnuCommandsConstantTransmit; }

    // No unit transmits unless the program's mark says so for the unit it is connected to, and
    // none got a test sub-command but the one switched on, once.
    void ExpectNoUnitLeftTransmittingUnseen(int switchedOn)
    {
        for (const int n : {1, 2}) {
            SCOPED_TRACE(n);
            const bool connectedHere = ConnectedTo(n);
            EXPECT_FALSE(Unit(n).Radio().constantTransmit && !(connectedHere && Item()->isChecked()))
                << "transmitting, unseen";
            EXPECT_EQ(Unit(n).Log().TcpCodes().count(proto::Cmd_TestSubCommand), n == switchedOn ? 1 : 0)
                << "test sub-commands";
            EXPECT_EQ(Unit(n).Radio().constantTransmit, n == switchedOn);
        }
    }

    QMetaObject::Connection watch;
    QTimer login;
    bool chosen = false;
};

const Row kRows[] = {
    // The choice comes during the download of a protected unit; the operator then logs in: the
    // unit is switched on once its connection has completed, and the mark shows it.
    {"WhileConnectingThenLoggedIn",
     [](ConstantTransmitWhileConnectingTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.StartOnSlowUnit1(true, QStringLiteral("delay:cmd=20,value=600")));
         t.ChooseWhenTheConnectionIs(vlInitializing);
         t.AnswerTheLogin([](vl::link::frmLogin& d) {
             d.txtPassword->setText(kPassword);
             d.cmdOK->click();
         });
     },
     [](ConstantTransmitWhileConnectingTest& t) {
         ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(1) && t.Item()->isChecked(); }, 20000));
         EXPECT_EQ(t.window->gobjVL()->Get_LogInMode(), Read_Write);
         EXPECT_EQ(t.window->Menus()->HeldWindows(), 0);
         EXPECT_TRUE(t.boxes.shown().empty());
     },
     1},
    // The same, the login cancelled: the list opens, and unit 2 is chosen and connected, then the
    // operator scans for VL's: unit 2 gets no "off" meant for unit 1.
    {"WhileConnectingLoginCancelledThenAnotherUnitAndScan",
     [](ConstantTransmitWhileConnectingTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.StartOnSlowUnit1(true, QStringLiteral("delay:cmd=20,value=600")));
         t.ChooseWhenTheConnectionIs(vlInitializing);
         t.AnswerTheLogin([](vl::link::frmLogin& d) { d.cmdCancel->click(); });
         t.boxes.expect(kNotCarriedOut);
     },
     [](ConstantTransmitWhileConnectingTest& t) {
         ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(2) && t.boxes.shown().size() == 1u; }, 20000));
         t.AnswerTheListWith([](vl::app::frmSelectVL&) {});
         t.Choose("mnuFileScanForVLs");
         ASSERT_TRUE(WaitUntil([&t] { return t.window->gobjVL()->ConnectionState() != vlConnected; }, 5000));
     }},
    // The download so slow that the login is timed out: the unit connects read-only, the item
    // greyed out; nothing was turned on that the operator could not turn off.
    {"WhileConnectingWithASlowLogin",
     [](ConstantTransmitWhileConnectingTest& t) {
         vl::link::LinkTimings timings = ShortLinkTimings();
         timings.slowDownload = 1000;
         vl::link::SetTimings(timings);
         ASSERT_NO_FATAL_FAILURE(t.StartOnSlowUnit1(false, QStringLiteral("slow-download:value=200")));
         t.ChooseWhenTheConnectionIs(vlInitializing);
         t.boxes.expect(vl::app::kLoginTimeoutText);
         t.boxes.expect(kNotCarriedOut);
     },
     [](ConstantTransmitWhileConnectingTest& t) {
         ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(1) && t.boxes.shown().size() == 2u; }, 30000));
         EXPECT_EQ(t.window->gobjVL()->Get_LogInMode(), Login_Timeout);
         EXPECT_FALSE(t.Item()->isEnabled());
     }},
    // Unit 1 answers a keep-alive ping after the ping's wait: the link reports the loss and keeps
    // its socket open for the next connect, which goes out once the late answer has come. The
    // choice comes in between: nothing goes out on that socket.
    {"AfterAKeepAliveLoss",
     [](ConstantTransmitWhileConnectingTest& t) {
         // A keep-alive that notices an unanswered ping within a fraction of a second.
         vl::link::LinkTimings timings = ShortLinkTimings();
         timings.tcpWhileConnected = 100;
         timings.keepAliveSilence = 100;
         timings.keepAlivePingWait = 300;
         vl::link::SetTimings(timings);
         t.AddUnit(1);
         t.AddUnit(2);
         ASSERT_NO_FATAL_FAILURE(t.StartUnits());
         ASSERT_NO_FATAL_FAILURE(t.StartProgram(QStringLiteral("nss kwo sip") + DeviceIP(1)));
         ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(1); }, 20000));
         t.Unit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=19,value=1500,times=1")));
         t.ChooseWhenTheConnectionIs(vlNotConnected);
         t.boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
     },
     [](ConstantTransmitWhileConnectingTest& t) {
         ASSERT_TRUE(WaitUntil([&t] { return t.chosen && t.boxes.shown().size() >= 1u; }, 20000));
         // The program reconnects to the unit; whatever the gate said, the unit was not switched on.
         ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(1); }, 20000));
         EXPECT_FALSE(t.Item()->isChecked());
     }},
};

TEST_P(ConstantTransmitWhileConnectingTest, NoUnitIsLeftTransmittingUnseenAndNoneGetsAnothersOff)
{
    ASSERT_NO_FATAL_FAILURE(GetParam().arrange(*this));
    ASSERT_NO_FATAL_FAILURE(GetParam().after(*this));
    EXPECT_TRUE(chosen);
    ExpectNoUnitLeftTransmittingUnseen(GetParam().switchedOn);
}

INSTANTIATE_TEST_SUITE_P(Moments, ConstantTransmitWhileConnectingTest, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
