// The login of a unit whose replies reach the PC in pieces, against the program's own request
// timings (the text requests' wait shortened to kWait): how a reply arrived never opens a
// protected unit, whatever the gap up to that wait, nor keeps a unit from connecting.
#include "tests/link/requests/ProgramRequestTimings.h"
#include "tests/support/ControllerOnSim.h"

#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QTimer>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

const QString kPassword = QStringLiteral("rw-pass");

// The text requests' wait in these tests.
constexpr int kWait = 3000;

// A protected unit: password status 1 and a read/write password.
class SplitReplyLoginTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings = ProgramRequestTimings();
        timings.requestWait = kWait;
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice([](vl::sim::DeviceConfig& c) {
            c.passwordStatus = 1;
            c.password = kPassword;
        }));
        ASSERT_TRUE(LogIn());
    }

    // One fault rule, or several joined by ";".
    void SetFault(const QString& rules)
    {
        for (const QString& rule : rules.split(QLatin1Char(';'))) {
            QString error;
            const auto parsed = vl::sim::ParseFaultRule(rule, &error);
            ASSERT_TRUE(parsed) << error.toStdString();
            device->SetFault(*parsed);
        }
    }

    // The download read the unit as it is: its records, its firmware and card versions, its
    // radio card's channel list; and a query after it reads whole too.
    void ExpectReadWhole()
    {
        const auto info = controller->GeneralInformation();
        EXPECT_EQ(info->strFirmware_Version(), device->FirmwareVersion());
        EXPECT_EQ(info->strFirmware_Time(), device->Config().firmwareTime);
        EXPECT_FALSE(info->strStationCardFirmwareVersion().isEmpty());
        EXPECT_EQ(info->lngChannelList(), device->Config().channelList);
        EXPECT_EQ(info->lngEncryption_Capability(), device->Config().wepKeySize);
        EXPECT_EQ(controller->Parameter_1()->strVL_Name(), device->Record().vlName);
        const Status status = controller->Get_Status();
        EXPECT_EQ(status.Network_Name, device->Record().networkName);
        EXPECT_EQ(status.Network_Type, device->Record().networkType);
    }
};

struct LoginCase {
    const char* name;
    const char* fault;  // how the unit's replies reach the PC: fault rules joined by ";"
    bool rightPassword;
    bool opens;         // vlConnected with Read_Write; else vlConnectionAttemptFailed, Failed_Login
    const char* whichPar;
    bool downloadFails = false;  // not opened: the download failed before any login (No_Login)
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class SplitReplyLoginRowTest : public SplitReplyLoginTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(SplitReplyLoginRowTest, OpensWithItsPasswordOnly)
{
    const LoginCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetFault(QString::fromLatin1(c.fault)));
    const bool connected = ConnectAndWait(15000, c.rightPassword ? kPassword : QStringLiteral("wrong"));
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.back(), c.opens ? vlConnected : vlConnectionAttemptFailed);
    EXPECT_EQ(controller->Get_LogInMode(), c.opens ? Read_Write : c.downloadFails ? No_Login : Failed_Login);
    if (connected) {
        EXPECT_EQ(controller->GeneralInformation()->strWhich_Par(), QString::fromLatin1(c.whichPar));
        ExpectReadWhole();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SplitReplyLoginRowTest,
    ::testing::Values(
        // The active parameter set's text comes after its header, as a delayed acknowledgement
        // on Linux, on other systems, or a retransmission holds it back.
        LoginCase{"WhichParAfterItsHeader25msWrongPassword", "split:cmd=23,value=25,at=23", false, false, ""},
        LoginCase{"WhichParAfterItsHeader60msWrongPassword", "split:cmd=23,value=60,at=23", false, false, ""},
        LoginCase{"WhichParAfterItsHeader250msWrongPassword", "split:cmd=23,value=250,at=23", false, false, ""},
        LoginCase{"WhichParAfterItsHeader25msRightPassword", "split:cmd=23,value=25,at=23", true, true, "real"},
        LoginCase{"WhichParAfterItsHeader60msRightPassword", "split:cmd=23,value=60,at=23", true, true, "real"},
        LoginCase{"WhichParAfterItsHeader250msRightPassword", "split:cmd=23,value=250,at=23", true, true, "real"},
        LoginCase{"WhichParCutInsideItsTextWrongPassword", "split:cmd=23,value=250,at=30", false, false, ""},
        // Its text comes later than a second after the header (a retransmission on a stack whose
        // shortest retransmission time is 1 s), after the header line, or inside the value
        // ("active parameter set" and its line feed are 21 bytes, "which_par: [re" 14).
        LoginCase{"WhichParAfterItsHeader1100msWrongPassword", "split:cmd=23,value=1100,at=23", false, false, ""},
        LoginCase{"WhichParAfterItsHeader1500msWrongPassword", "split:cmd=23,value=1500,at=23", false, false, ""},
        LoginCase{"WhichParAfterItsFirstLine1100msWrongPassword", "split:cmd=23,value=1100,at=44", false, false, ""},
        LoginCase{"WhichParAfterItsFirstLine1500msWrongPassword", "split:cmd=23,value=1500,at=44", false, false, ""},
        LoginCase{"WhichParInsideItsValue1100msWrongPassword", "split:cmd=23,value=1100,at=58", false, false, ""},
        LoginCase{"WhichParInsideItsValue1500msWrongPassword", "split:cmd=23,value=1500,at=58", false, false, ""},
        LoginCase{"WhichParAfterItsFirstLineTheWaitLess100msWrongPassword", "split:cmd=23,value=2900,at=44", false, false, ""},
        LoginCase{"WhichParAfterItsHeader1100msRightPassword", "split:cmd=23,value=1100,at=23", true, true, "real"},
        LoginCase{"WhichParAfterItsHeader1500msRightPassword", "split:cmd=23,value=1500,at=23", true, true, "real"},
        LoginCase{"WhichParAfterItsFirstLine1100msRightPassword", "split:cmd=23,value=1100,at=44", true, true, "real"},
        LoginCase{"WhichParAfterItsFirstLine1500msRightPassword", "split:cmd=23,value=1500,at=44", true, true, "real"},
        LoginCase{"WhichParInsideItsValue1100msRightPassword", "split:cmd=23,value=1100,at=58", true, true, "real"},
        LoginCase{"WhichParInsideItsValue1500msRightPassword", "split:cmd=23,value=1500,at=58", true, true, "real"},
        // Its text comes after the wait and after the 4 s the ping that asks for the reply's end
        // is given: no reply, the download fails, whatever the password.
        LoginCase{"WhichParAfterItsFirstLineAfterTheWaitWrongPassword", "split:cmd=23,value=4400,at=44", false, false, "", true},
        LoginCase{"WhichParAfterItsFirstLineAfterTheWaitRightPassword", "split:cmd=23,value=4400,at=44", true, false, "", true},
        // After the request's wait, but within the ping's 4 s: read, and the password decides.
        LoginCase{"WhichParAfterItsFirstLineWithinThePingsWaitWrongPassword", "split:cmd=23,value=3500,at=44", false, false, ""},
        LoginCase{"WhichParAfterItsFirstLineWithinThePingsWaitRightPassword", "split:cmd=23,value=3500,at=44", true, true, "real"},
        // Bytes after every packet in its send (a C string's NUL, CR LF), or after the ping's
        // answers only, also with an uncounted key left out.
        LoginCase{"NulAfterEveryPacketWrongPassword", "packet-end", false, false, ""},
        LoginCase{"NulAfterEveryPacketRightPassword", "packet-end", true, true, "real"},
        LoginCase{"CrLfAfterEveryPacketWrongPassword", "packet-end:value=1", false, false, ""},
        LoginCase{"CrLfAfterEveryPacketRightPassword", "packet-end:value=1", true, true, "real"},
        LoginCase{"NulAfterPingAnswersCardKeysLeftOutWrongPassword", "packet-end:cmd=19;drop-key:cmd=83,key=channel_list", false, false, ""},
        LoginCase{"NulAfterPingAnswersCardKeysLeftOutRightPassword", "packet-end:cmd=19;drop-key:cmd=83,key=channel_list", true, true, "real"},
        // A value that holds a whole ping's answer, the reply cut right after it while the ping
        // that asks for the reply's end is out ("active parameter set" and its line feed are 21
        // bytes, "note: [" 7, the answer 23): it never ends the reply.
        LoginCase{"PingAnswerInsideAValueWrongPassword", "look-alike:cmd=23;split:cmd=23,value=100,at=44/74", false, false, ""},
        LoginCase{"PingAnswerInsideAValueRightPassword", "look-alike:cmd=23;split:cmd=23,value=100,at=44/74", true, true, "real"},
        // Each of the download's text replies in two pieces, 60 ms apart.
        LoginCase{"GeneralInformationAfterItsHeader", "split:cmd=20,value=60,at=23", true, true, "real"},
        LoginCase{"BootStatusAfterItsHeader", "split:cmd=36,value=60,at=23", true, true, "real"},
        LoginCase{"RadioCardAfterItsHeader", "split:cmd=83,value=60,at=23", true, true, "real"},
        // Every reply as two writes with Nagle's algorithm on: the second waits for the PC's
        // acknowledgement of the first.
        LoginCase{"EveryReplyAsTwoWritesWrongPassword", "two-writes", false, false, ""},
        LoginCase{"EveryReplyAsTwoWritesRightPassword", "two-writes", true, true, "real"},
        // A unit that sends no "which_par" at all (it answers the ping behind its reply at once)
        // is protected all the same: its records say so, and only its password opens it.
        LoginCase{"WhichParNeverSentWrongPassword", "drop-key:cmd=23,key=which_par", false, false, ""},
        LoginCase{"WhichParNeverSentRightPassword", "drop-key:cmd=23,key=which_par", true, true, ""},
        // Every text reply without a line feed after its last line.
        LoginCase{"NoFinalLineFeedWrongPassword", "no-final-lf", false, false, ""},
        LoginCase{"NoFinalLineFeedRightPassword", "no-final-lf", true, true, "real"}),
    [](const auto& row) { return std::string(row.param.name); });

// A unit that leaves keys out of two download replies (no card versions, no "which_par", so its
// password is asked) costs one ping for each, never a wait: its login is no time-out. A unit slow
// by itself still is one.
TEST_F(SplitReplyLoginTest, KeysAUnitDoesNotSendMakeNoSlowLogin)
{
    const struct {
        const char* name;
        int replyDelayMs;
        LoginMode mode;
    } rows[] = {{"answering at once", 0, Read_Write}, {"answering slowly", 250, Login_Timeout}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        timings.slowDownload = kWait + 1000;
        vl::link::SetTimings(timings);
        device->ClearFaults();
        ASSERT_NO_FATAL_FAILURE(SetFault(QStringLiteral("drop-key:cmd=20,key=sta_minor")));
        ASSERT_NO_FATAL_FAILURE(SetFault(QStringLiteral("drop-key:cmd=23,key=which_par")));
        if (row.replyDelayMs > 0) {
            ASSERT_NO_FATAL_FAILURE(SetFault(QStringLiteral("delay:value=%1").arg(row.replyDelayMs)));
        }
        device->ClearLog();
        ASSERT_TRUE(ConnectAndWait(20000, kPassword));
        EXPECT_EQ(controller->Get_LogInMode(), row.mode);
        EXPECT_EQ(device->Log().TcpCodes().count(proto::Cmd_Ping), 2) << "one proof for each reply";
        controller->Disconnect();
    }
}

// The link ends after the active parameter set's header, before its text: no one can tell what
// the unit would have said, so the download fails; the unit is never opened as unprotected.
TEST_F(SplitReplyLoginTest, ALinkEndedInsideTheActiveParameterSetsReplyFailsTheDownload)
{
    ASSERT_NO_FATAL_FAILURE(SetFault(QStringLiteral("split:cmd=23,value=5000,at=23")));
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [this](const vl::sim::RequestRecord& r) {
        if (r.code == proto::Cmd_ActiveParameterSet)
            QTimer::singleShot(100, device.get(), [this] { device->PowerOff(); });
    });
    EXPECT_FALSE(ConnectAndWait(15000, QStringLiteral("wrong")));
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.back(), vlConnectionAttemptFailed);
    EXPECT_NE(controller->Get_LogInMode(), Read_Write);
    EXPECT_TRUE(controller->Parameter_1()->strVL_Name().isEmpty()) << "a failed download leaves no records";
}

}  // namespace
}  // namespace vl::test
