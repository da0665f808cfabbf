/*
 * Drives a clsEthernetController against a scripted FakeDevice or against simulated units. It
 * checks the states raised through ConnectionChanged, the requests the device receives, and what
 * the download leaves in the global flash images and record objects. Each test sets shortened
 * timings through vl::link::SetTimings before it calls Connect. The malformed-reply and
 * open-socket cases are table-driven: each row bends the device or the connection, then the same
 * checks run. The two-unit tests check that a Connect to a second address reaches only that unit,
 * whatever socket the first connection left behind.
 */
#include "ControllerFixture.h"

#include "tests/link/controller/TwoUnitsOnSim.h"

#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include "controller/ComponentState.h"
#include "controller/Packets.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QDialog>
#include <QTimer>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::link::lngLoginMode;

using ConnectionTest = ControllerTest;

TEST_F(ConnectionTest, ConnectRaisesTheStatesAndFillsTheImagesFromTheDevice)
{
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlInitializing, vlConnected}));
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
    EXPECT_EQ(controller->Get_LogInMode(), Read_Write);
    // The device logs each request code in order, so an exact match with DownloadSequence means no
    // request was added, dropped or reordered.
    EXPECT_EQ(device.requests, DownloadSequence());

    // The fixture fills PAR1 and PAR2 with different patterns, so a PAR2 image equal to the
    // device's PAR1 can only have come from PAR1's pages.
    for (int p : {0, 1, 2, 3}) {
        EXPECT_EQ(bytPar1Image[p], device.par1[p]) << "PAR1 page " << p;
        EXPECT_EQ(bytPar2Image[p], device.par1[p]) << "PAR2 image holds PAR1 page " << p;
    }
    // The images start zeroed, so any page the download does not read stays equal to an empty
    // page.
    EXPECT_EQ(bytPar1Image[4], ImagePage{}) << "only pages 0-3 are read";
    // The boot pages read are 0-6 and 16-18; pages 7 and 19 below check the edges just outside
    // those ranges.
    for (int p : {0, 1, 2, 3, 4, 5, 6, 16, 17, 18})
        EXPECT_EQ(bytBootImage[p], device.boot[p]) << "BOOT page " << p;
    EXPECT_EQ(bytBootImage[7], ImagePage{});
    EXPECT_EQ(bytBootImage[19], ImagePage{});

    const auto info = controller->GeneralInformation();
    EXPECT_EQ(info->strFirmware_Version(), "3.15");
    EXPECT_EQ(info->strFirmware_Date(), "03/14/2003");
    EXPECT_EQ(info->strFirmware_Time(), "10:21:05");
    EXPECT_EQ(info->strPrimaryCardFirmwareVersion(), "1.2.3");
    EXPECT_EQ(info->strNICFirmwareVersion(), "4.5.6");
    EXPECT_EQ(info->strStationCardFirmwareVersion(), "7.8.9");
    EXPECT_TRUE(info->blnBoot_Block_Protected());
    EXPECT_EQ(info->strWhich_Par(), "real");
    EXPECT_EQ(info->lngEncryption_Capability(), 128);
    EXPECT_EQ(info->lngChannelList(), 1023);
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "VL-1");
    EXPECT_FALSE(controller->ParameterChanged());
}

TEST_F(ConnectionTest, DeviceRunningFromBackupIsUnprotectedAndItsBackupPagesAreKept)
{
    // The records carry password status 1 and a password, yet a unit running from its backup set
    // still logs in Read_Write.
    WriteDeviceRecords(Protection(1, "secret"));
    device.whichPar = "backup";
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
    EXPECT_EQ(controller->Get_LogInMode(), Read_Write);
    QList<int> expected = DownloadSequence();
    // Each code goes in just before the last entry, the radio card request, so the five extra
    // requests keep their order: ..., 23, 32, 33, 33, 33, 33, 83.
    for (const int code : {32, 33, 33, 33, 33})
        expected.insert(expected.size() - 1, code);
    EXPECT_EQ(device.requests, expected);
    // Here PAR2 holds the device's own PAR2 pages, unlike a unit that runs its real set.
    for (int p : {0, 1, 2, 3}) {
        EXPECT_EQ(bytPar1Image[p], device.par1[p]) << "PAR1 page " << p;
        EXPECT_EQ(bytPar2Image[p], device.par2[p]) << "PAR2 page " << p;
    }
}

TEST_F(ConnectionTest, SlowDownloadConnectsWithLoginTimeout)
{
    // With a 300 ms limit, 19 replies at 25 ms each take about 475 ms, so the connection still
    // completes, but as Login_Timeout.
    timings.slowDownload = 300;
    vl::link::SetTimings(timings);
    device.replyDelayMs = 25;  // 19 replies before the radio card: well over the limit
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
    EXPECT_EQ(controller->Get_LogInMode(), Login_Timeout);
}

TEST_F(ConnectionTest, DownloadWithinTheLimitKeepsItsLoginMode)
{
    timings.slowDownload = 5000;
    vl::link::SetTimings(timings);
    // 21 requests at 5 ms each take about 105 ms, far inside the 5000 ms limit.
    device.replyDelayMs = 5;
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(controller->Get_LogInMode(), Read_Write);
}

// A window opened inside the download's waits (the operator's, from any control) holds the
// download until it closes: that time is not the unit's, and does not make the login a time-out.
// A unit slow by itself still is one, window or not.
TEST_F(ConnectionTest, AWindowHeldOpenOverTheDownloadCountsNotAgainstItsLogin)
{
    // Each row sets its own reply delay; the window is held open for the same 600 ms in both rows,
    // twice the 300 ms limit.
    const struct {
        const char* name;
        int replyDelayMs;
        LoginMode mode;
    } rows[] = {{"a quick unit", 2, Read_Write}, {"a slow unit", 25, Login_Timeout}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        timings.slowDownload = 300;
        vl::link::SetTimings(timings);
        device.replyDelayMs = row.replyDelayMs;
        bool opened = false;
        // The controller is kept across rows, so the second row reuses it after the first row's
        // Disconnect.
        if (!controller)
            CreateController();
        const QMetaObject::Connection watch = QObject::connect(
            controller.get(), &clsEthernetController::ConnectionChanged, [&opened](ConnectionState state) {
                // Reacts only once, to the first vlInitializing, so the window opens after the
                // download has started.
                if (state != vlInitializing || opened)
                    return;
                opened = true;
                // Inside the download's first wait: a box held open twice the limit.
                QTimer::singleShot(0, [] {
                    QDialog window;
                    QTimer::singleShot(600, &window, &QDialog::accept);
                    // exec blocks in a nested loop until the 600 ms timer accepts the window.
                    window.exec();
                });
            });
        // For the quick unit, about 42 ms of replies plus 600 ms of open window would pass 300 ms
        // if the window counted; Read_Write shows that it did not.
        ASSERT_TRUE(ConnectAndWait());
        // Dropped before Disconnect, so the next row attaches a fresh watch with its own opened
        // flag.
        QObject::disconnect(watch);
        EXPECT_TRUE(opened);
        EXPECT_EQ(controller->ConnectionState(), vlConnected);
        EXPECT_EQ(controller->Get_LogInMode(), row.mode);
        // Returns the controller to vlNotConnected before the next row connects.
        controller->Disconnect();
    }
}

TEST_F(ConnectionTest, DeviceClosingTheSocketWhileConnectedEndsTheConnectionAndClearsTheRecords)
{
    ConnectDefaultDevice();
    const auto infoBefore = controller->GeneralInformation();
    states.clear();
    // The fake device closes its end without the controller asking.
    device.DropConnection();
    ASSERT_TRUE(WaitUntil([this] { return !states.isEmpty(); }));
    // Gives any later state time to arrive, so the check below sees the whole sequence and not
    // just the first state.
    vl::Delay(50);
    EXPECT_EQ(states, QVector<ConnectionState>{vlNotConnected});
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "");
    EXPECT_EQ(controller->Parameter_1()->lngPassword_Status(), 0);
    // The information object is replaced, not only emptied in place.
    EXPECT_NE(controller->GeneralInformation(), infoBefore);
    EXPECT_EQ(controller->GeneralInformation()->strFirmware_Version(), "");
    EXPECT_EQ(form->tcpClient.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(ConnectionTest, CloseDuringTheDownloadIsIgnoredAndTheDownloadFailsByItsTimeOut)
{
    // A short request wait bounds how long the download waits for the boot status reply that never
    // comes.
    timings.requestWait = 300;
    vl::link::SetTimings(timings);
    // Every reply goes out unchanged except the boot status reply, which instead closes the socket
    // and sends nothing.
    device.shape = [this](quint8 command, const QByteArray& reply) {
        if (command == proto::Cmd_BootStatus) {
            device.DropConnection();
            return QList<QByteArray>{};
        }
        return QList<QByteArray>{reply};
    };
    ASSERT_TRUE(ConnectAndWait());
    // No vlNotConnected appears: the close is not acted on during the download, which ends as a
    // failed attempt.
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlInitializing, vlConnectionAttemptFailed}));
    EXPECT_EQ(controller->Get_LogInMode(), No_Login);
}

TEST_F(ConnectionTest, KeepAlivePingsOnlyAfterSilenceAndAFailedPingEndsTheConnectionWithTheSocketOpen)
{
    // Ticks every 40 ms while connected; the 60 s silence means no ping is due during the next 400
    // ms.
    timings.tcpWhileConnected = 40;
    timings.keepAliveSilence = 60000;
    timings.keepAlivePingWait = 200;
    vl::link::SetTimings(timings);
    ConnectDefaultDevice();

    vl::Delay(400);  // ten ticks, all within the silence
    EXPECT_FALSE(device.requests.contains(proto::Cmd_Ping));
    EXPECT_EQ(controller->ConnectionState(), vlConnected);

    // Shortening the silence to 100 ms makes the next quiet tick send a ping.
    timings.keepAliveSilence = 100;
    vl::link::SetTimings(timings);
    ASSERT_TRUE(WaitUntil([this] { return device.requests.contains(proto::Cmd_Ping); }));
    EXPECT_EQ(controller->ConnectionState(), vlConnected) << "an answered ping keeps the connection";

    // The unit answers the next ping only after the keep-alive's wait: a failed ping.
    states.clear();
    // Counted before the late replies start, so exactly one more ping must be enough to end the
    // connection.
    const qsizetype pingsAnswered = device.requests.count(proto::Cmd_Ping);
    // 600 ms late against a 200 ms ping wait, so the ping fails.
    device.pingReplyLateMs = 3 * timings.keepAlivePingWait;
    ASSERT_TRUE(WaitUntil([this] { return !states.isEmpty(); }));
    EXPECT_EQ(states, QVector<ConnectionState>{vlNotConnected});
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "");
    EXPECT_EQ(form->tcpClient.state(), QAbstractSocket::ConnectedState) << "the socket is left open";
    EXPECT_EQ(device.requests.count(proto::Cmd_Ping), pingsAnswered + 1) << "the loss comes at the first late ping";

    // A later Connect finds the socket connected and downloads again on it, after the late
    // answer, which it does not take for a reply of its own.
    device.pingReplyLateMs = 0;
    // Clearing the log first makes the match below cover this download alone.
    device.requests.clear();
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlInitializing, vlConnected}));
    EXPECT_EQ(device.requests, DownloadSequence());
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "VL-1");
    EXPECT_EQ(controller->GeneralInformation()->strFirmware_Version(), "3.15");
}

// A query whose reply comes well after the keep-alive's silence: the keep-alive takes no turn
// while the query is on the wire (no ping behind it, the connection kept), and the query gets its
// reply.
TEST_F(ConnectionTest, AQuerySlowerThanTheKeepAlivesSilenceKeepsItsReplyAndTheConnection)
{
    timings.tcpWhileConnected = 40;
    timings.keepAliveSilence = 100;
    timings.keepAlivePingWait = 200;
    // The 3000 ms request wait covers the 800 ms reply, so only the keep-alive could end this
    // query early.
    timings.requestWait = 3000;
    vl::link::SetTimings(timings);
    ConnectDefaultDevice();
    device.requests.clear();
    device.replyDelayMs = 800;  // eight keep-alive silences
    states.clear();

    // Returns only after the reply arrives or the request wait runs out; the device's firmware
    // version in the text shows that the reply came through.
    const QString reply = controller->Get_SpecificCommand(proto::Cmd_GeneralInformation, {});
    EXPECT_TRUE(reply.contains(device.firmwareVersion)) << "the query lost its reply: " << reply.toStdString();
    ASSERT_FALSE(device.requests.isEmpty());
    EXPECT_EQ(device.requests.first(), proto::Cmd_GeneralInformation);
    // The one ping a raw reply's end is asked with, right behind it; no keep-alive ping.
    EXPECT_LE(device.requests.count(proto::Cmd_Ping), 1) << "a keep-alive ping went out behind the query";
    EXPECT_TRUE(states.isEmpty()) << "the connection changed";
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
}

TEST_F(ConnectionTest, ThreeFailedAttemptsEndInAttemptFailed)
{
    // Nothing listens at this address, so all three attempts fail and the failure is the fourth
    // state.
    ASSERT_TRUE(ConnectAndWait({}, QStringLiteral("10.77.0.12")));  // nothing listens there
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlConnecting, vlConnecting, vlConnectionAttemptFailed}));
}

TEST_F(ConnectionTest, ConnectStartsItsOwnThreeAttempts)
{
    CreateController();
    ASSERT_TRUE(controller->Connect("10.77.0.12", "", ""));
    // The second Connect comes after two attempts have started; the count below shows it restarts
    // the attempt count rather than using up the third.
    ASSERT_TRUE(WaitUntil([this] { return states.count(vlConnecting) == 2; }));
    ASSERT_TRUE(controller->Connect("10.77.0.12", "", ""));
    ASSERT_TRUE(WaitUntil([this] { return Ended(); }));
    // Two from the first Connect plus three from the second; the first Connect's remaining attempt
    // is never made.
    EXPECT_EQ(states.count(vlConnecting), 2 + 3);
    EXPECT_EQ(states.back(), vlConnectionAttemptFailed);
}

TEST_F(ConnectionTest, ConnectingThatNeverCompletesGivesUpAfterFiveTicks)
{
    // A listener whose queue is full drops further handshakes: their connects hang.
    device.StopListening();
    // Backlog 0 with accepting paused lets the filler sockets take the queue before the controller
    // connects.
    QTcpServer full;
    full.setListenBacklogSize(0);
    ASSERT_TRUE(full.listen(QHostAddress("10.77.0.11"), proto::kCommandPort));
    full.pauseAccepting();
    QTcpSocket fillers[2];
    for (QTcpSocket& filler : fillers)
        filler.connectToHost("10.77.0.11", proto::kCommandPort);
    // Gives the fillers' handshakes time to occupy the queue first.
    vl::Delay(50);
    CreateController();
    ASSERT_TRUE(controller->Connect("10.77.0.11", "", ""));
    // The 10 s wait leaves room for three attempts, each running out its connecting ticks.
    ASSERT_TRUE(WaitUntil([this] { return Ended(); }, 10000));
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlConnecting, vlConnecting, vlConnectionAttemptFailed}));
    // After giving up, the hanging socket is closed rather than left connecting.
    EXPECT_EQ(form->tcpClient.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(ConnectionTest, DisconnectRaisesTheEventBeforeAndRestartAfterTheImagesAreCleared)
{
    ConnectDefaultDevice();
    // Holds the name seen inside the handler, to tell whether the images were cleared before or
    // after the event.
    QString nameAtEvent;
    QObject::connect(controller.get(), &clsEthernetController::ConnectionChanged, [&](ConnectionState s) {
        if (s == vlNotConnected)
            nameAtEvent = controller->Parameter_1()->strVL_Name();
    });
    controller->Disconnect();
    EXPECT_EQ(nameAtEvent, "VL-1");
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "");
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    EXPECT_EQ(form->tcpClient.state(), QAbstractSocket::UnconnectedState);

    ASSERT_TRUE(ConnectAndWait());
    ASSERT_EQ(controller->ConnectionState(), vlConnected);
    // A sentinel: if the event did not fire, nameAtEvent would stay "unset" instead of holding the
    // empty name.
    nameAtEvent = "unset";
    // RestartVL clears the images before it raises vlNotConnected, the opposite order to
    // Disconnect.
    EXPECT_TRUE(form->RestartVL());
    EXPECT_EQ(nameAtEvent, "");
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
}

// Replies bent in the ways a device or network can bend them; each ends as a download must.
struct MalformedCase {
    const char* name;
    // Applied to the device before Connect; it sets the device's shape or editText hook.
    std::function<void(FakeDevice&)> bend;
    ConnectionState end;
    qint32 encryption;  // GeneralInformation.lngEncryption_Capability when connected
};

// The pass-through shape: one reply, unchanged.
QList<QByteArray> Unchanged(const QByteArray& reply) { return {reply}; }

// Bends only the reply to the given command and passes every other reply unchanged. In the cases
// below, an empty list stands for no reply and two entries stand for a reply in two pieces.
FakeDevice::Shape OnCommand(quint8 which, std::function<QList<QByteArray>(const QByteArray&)> bend)
{
    return [which, bend](quint8 command, const QByteArray& reply) {
        return command == which ? bend(reply) : Unchanged(reply);
    };
}

// Edits the text body of one command's reply; every other body passes unchanged.
std::function<QByteArray(quint8, const QByteArray&)> EditText(quint8 which, std::function<QByteArray(QByteArray)> edit)
{
    return [which, edit](quint8 command, const QByteArray& body) { return command == which ? edit(body) : body; };
}

QByteArray Without(QByteArray body, const QByteArray& key)
{
    // A match after a newline starts the line one byte past it; otherwise only a key at the very
    // start of the body counts, and only the first match is removed.
    const qsizetype at = body.indexOf("\n" + key + ":");
    const qsizetype start = at < 0 ? (body.startsWith(key + ":") ? 0 : -1) : at + 1;
    if (start < 0)
        return body;
    // Removes the line together with its newline. For "a: [1]\ntime: [x]\n" and key time, start is
    // 7, the newline is at 16, and 10 bytes go, leaving "a: [1]\n".
    return body.remove(start, body.indexOf('\n', start) - start + 1);
}

// Failed rows expect no records and a closed socket. Connected rows expect Read_Write and their
// own encryption value, which is 0 in every radio card row except the one without channel_list.
const MalformedCase kMalformed[] = {
    {"GeneralInformationWithoutTime",
     [](FakeDevice& d) { d.editText = EditText(proto::Cmd_GeneralInformation, [](QByteArray b) { return Without(b, "time"); }); },
     vlConnectionAttemptFailed, 0},
    {"GeneralInformationWithNumberTwice",
     [](FakeDevice& d) { d.editText = EditText(proto::Cmd_GeneralInformation, [](QByteArray b) { return b + "number: [3.15]\n"; }); },
     vlConnectionAttemptFailed, 0},
    {"WrongSignature",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_GeneralInformation, [](QByteArray r) { r[0] = 'X'; return QList<QByteArray>{r}; }); },
     vlConnectionAttemptFailed, 0},
    {"WrongId",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_BootStatus, [](QByteArray r) { r[proto::kIdOffset + 1] = 0; return QList<QByteArray>{r}; }); },
     vlConnectionAttemptFailed, 0},
    {"NoReply",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_ActiveParameterSet, [](const QByteArray&) { return QList<QByteArray>{}; }); },
     vlConnectionAttemptFailed, 0},
    {"NeitherAckNorNak",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_ActiveParameterSet, [](QByteArray r) { r[proto::kCodeOffset] = 20; return QList<QByteArray>{r}; }); },
     vlConnectionAttemptFailed, 0},
    {"Refused",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_BootStatus, [](QByteArray r) { r[proto::kCodeOffset] = static_cast<char>(proto::kNak); return QList<QByteArray>{r}; }); },
     vlConnectionAttemptFailed, 0},
    {"BootStatusNotANumber",
     [](FakeDevice& d) { d.editText = EditText(proto::Cmd_BootStatus, [](const QByteArray&) { return QByteArray("boot_stat: [yes]\n"); }); },
     vlConnectionAttemptFailed, 0},
    {"BootStatusMissing",
     [](FakeDevice& d) { d.editText = EditText(proto::Cmd_BootStatus, [](const QByteArray&) { return QByteArray("boot: [1]\n"); }); },
     vlConnectionAttemptFailed, 0},
    {"ShortPage",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_ReadPage, [](const QByteArray& r) { return QList<QByteArray>{r.left(proto::kHeaderSize + 100)}; }); },
     vlConnectionAttemptFailed, 0},
    {"EmptyReply",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_GeneralInformation, [](const QByteArray& r) { return QList<QByteArray>{r.left(proto::kHeaderSize)}; }); },
     vlConnectionAttemptFailed, 0},
    {"SplitTextReply",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_GeneralInformation, [](const QByteArray& r) { return QList<QByteArray>{r.left(40), r.mid(40)}; }); },
     vlConnected, 128},
    {"SplitPageReply",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_ReadPage, [](const QByteArray& r) { return QList<QByteArray>{r.left(100), r.mid(100)}; }); },
     vlConnected, 128},
    {"ReplyMergedWithAStrayPacket",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_ActiveParameterSet, [](const QByteArray& r) { return QList<QByteArray>{r + proto::BuildPacket(proto::kAck, 0, "stray\nwhich_par: [backup]\n")}; }); },
     vlConnected, 128},
    {"WhichParMissing",
     [](FakeDevice& d) { d.editText = EditText(proto::Cmd_ActiveParameterSet, [](const QByteArray&) { return QByteArray(); }); },
     vlConnected, 128},
    {"RadioCardWithoutCountryCode",
     [](FakeDevice& d) { d.editText = EditText(proto::Cmd_RadioCard, [](QByteArray b) { return Without(b, "country_code"); }); },
     vlConnected, 0},
    {"RadioCardWithoutChannelList",
     [](FakeDevice& d) { d.editText = EditText(proto::Cmd_RadioCard, [](QByteArray b) { return Without(b, "channel_list"); }); },
     vlConnected, 128},
    {"RadioCardWithAKeyTwice",
     [](FakeDevice& d) { d.editText = EditText(proto::Cmd_RadioCard, [](QByteArray b) { return b + "vl_name: [VL-1]\n"; }); },
     vlConnected, 0},
    {"RadioCardNumberNotANumber",
     [](FakeDevice& d) { d.editText = EditText(proto::Cmd_RadioCard, [](QByteArray b) { return b.replace("[128]", "[big]"); }); },
     vlConnected, 0},
    {"RadioCardNoReply",
     [](FakeDevice& d) { d.shape = OnCommand(proto::Cmd_RadioCard, [](const QByteArray&) { return QList<QByteArray>{}; }); },
     vlConnected, 0},
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedReplyTest : public ControllerTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedReplyTest, EndsAsADownloadMust)
{
    // A reply lacking a key its reader keeps has its end asked of the unit (a ping); a unit that
    // does not answer it gives no reply within this wait.
    timings.requestWait = 300;
    vl::link::SetTimings(timings);
    // The bend goes in before Connect, so the very first download already sees it.
    GetParam().bend(device);
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(states.back(), GetParam().end);
    const auto info = controller->GeneralInformation();
    if (GetParam().end == vlConnected) {
        EXPECT_EQ(controller->Get_LogInMode(), Read_Write);
        EXPECT_EQ(info->lngEncryption_Capability(), GetParam().encryption);
        EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "VL-1");
    } else {
        EXPECT_EQ(controller->Get_LogInMode(), No_Login);
        EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "") << "a failed download leaves no records";
        EXPECT_EQ(info->strFirmware_Version(), "");
        // A failed download also closes the socket.
        EXPECT_EQ(form->tcpClient.state(), QAbstractSocket::UnconnectedState);
    }
}

// Names each instance after its row, so failures report the case by name.
INSTANTIATE_TEST_SUITE_P(Replies, MalformedReplyTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConnectionTest, RadioCardWithoutChannelListReadsAsAllChannels)
{
    // The default device reports 1023; without channel_list the value read is 2047 instead.
    device.editText = EditText(proto::Cmd_RadioCard, [](QByteArray b) { return Without(b, "channel_list"); });
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(controller->GeneralInformation()->lngChannelList(), 2047);
}

// A connection to B must read and write B only, whatever socket the connection to A left behind.
class TwoUnitsTest : public TwoUnitsOnSim {
protected:
    // Like Ended, but it counts only once states have been added after index from, so a state left
    // over from the first connection does not count.
    bool EndedAfter(qsizetype from) const
    {
        return states.size() > from && (states.back() == vlConnected || states.back() == vlConnectionAttemptFailed);
    }

    // The states from B's Connect on, and what the connection then reads and writes: B's records,
    // a settings write that lands in B, and nothing at all reaching A.
    void ExpectUnitBOnly(qsizetype from, const QByteArray& flashA)
    {
        EXPECT_EQ(states.mid(from), (QVector<ConnectionState>{vlConnecting, vlInitializing, vlConnected}));
        EXPECT_EQ(controller->Parameter_1()->strVL_Name(), unitB->Record().vlName);
        EXPECT_EQ(controller->Boot_Block()->strMac_Address(), unitB->Record().macAddress);
        EXPECT_EQ(unitB->Log().TcpCodes().mid(0, DownloadSequence().size()), DownloadSequence()) << "B's download";

        // Changes one record and writes it, to check that the write reaches B's flash and not A's.
        controller->Parameter_1()->set_strVL_Name(QStringLiteral("Written"));
        EXPECT_EQ(controller->Write_Settings(), No_Errors);
        EXPECT_EQ(device->GetFlash().Bytes(), flashA) << "A's flash unchanged";
        EXPECT_EQ(device->Log().TcpCodes(), QVector<int>{}) << "A received nothing after B's Connect";
        // B's record is read only after B has booted a second time and is on again.
        ASSERT_TRUE(WaitUntil([this] { return unitB->Boots() == 2 && unitB->IsOn(); }));
        EXPECT_EQ(unitB->Record().vlName, "Written");
    }
};

// Declared ahead because OpenSocketCase's step takes a reference to the test.
class OpenSocketTest;

struct OpenSocketCase {
    const char* name;
    // What happens on the connection to A before the Connect to B; A's socket is then still open.
    std::function<void(OpenSocketTest&)> before;
};

void PrintTo(const OpenSocketCase& c, std::ostream* os) { *os << c.name; }

// The using declarations make device and states public, so the case steps, which are free lambdas,
// can reach them.
class OpenSocketTest : public TwoUnitsTest, public ::testing::WithParamInterface<OpenSocketCase> {
public:
    using TwoUnitsTest::device;
    using TwoUnitsTest::states;
};

const OpenSocketCase kOpenSockets[] = {
    {"WhileConnected", [](OpenSocketTest&) {}},
    // A stops answering pings: the keep-alive ends the connection and leaves the socket open.
    {"AfterAKeepAliveLoss",
     [](OpenSocketTest& t) {
         // NoReply on pings stops A from answering them while its socket stays up.
         vl::sim::FaultRule silent;
         silent.fault = vl::sim::Fault::NoReply;
         silent.command = proto::Cmd_Ping;
         t.device->SetFault(silent);
         // Faults are cleared after the loss, so A behaves normally from the Connect to B on.
         ASSERT_TRUE(WaitUntil([&t] { return t.states.back() == vlNotConnected; }));
         t.device->ClearFaults();
     }},
};

TEST_P(OpenSocketTest, ConnectToAnotherAddressReadsAndWritesTheUnitThere)
{
    ASSERT_TRUE(ConnectAndWait(10000));
    // Stops the test if the step's own ASSERT failed.
    ASSERT_NO_FATAL_FAILURE(GetParam().before(*this));
    ASSERT_EQ(form->tcpClient.state(), QAbstractSocket::ConnectedState) << "the socket to A is open";
    // A's log is cleared here, so anything it logs afterwards came after B's Connect.
    device->ClearLog();
    const QByteArray flashA = device->GetFlash().Bytes();

    // States before this index belong to A's connection.
    const qsizetype from = states.size();
    ASSERT_TRUE(controller->Connect(kUnitB, QString(), QString()));
    ASSERT_TRUE(WaitUntil([&] { return EndedAfter(from); }, 10000));
    ExpectUnitBOnly(from, flashA);
}

INSTANTIATE_TEST_SUITE_P(Sockets, OpenSocketTest, ::testing::ValuesIn(kOpenSockets),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TwoUnitsTest, ConnectToAnotherAddressWhileTheSocketStillConnectsToTheFirst)
{
    // Five connecting ticks outlast the system's first retry of an unanswered connect (about 1 s).
    timings.tcpWhileConnecting = 1000;
    vl::link::SetTimings(timings);
    // HangConnect keeps A's connect from completing, so the socket is still connecting when
    // Connect to B is called.
    vl::sim::FaultRule hang;
    hang.fault = vl::sim::Fault::HangConnect;
    device->SetFault(hang);
    ASSERT_TRUE(controller->Connect(kSimDeviceAddress, QString(), QString()));
    ASSERT_TRUE(WaitUntil([this] { return form->tcpClient.state() == QAbstractSocket::ConnectingState; }));
    const QByteArray flashA = device->GetFlash().Bytes();

    const qsizetype from = states.size();
    ASSERT_TRUE(controller->Connect(kUnitB, QString(), QString()));
    // Cleared after B's Connect, so any connect still aimed at A could now complete and reach A's
    // log or flash, which ExpectUnitBOnly checks.
    device->ClearFaults();  // A answers connects again
    ASSERT_TRUE(WaitUntil([&] { return EndedAfter(from); }, 10000));
    ExpectUnitBOnly(from, flashA);
}

}  // namespace
}  // namespace vl::test
