/*
 * Tests the controller's public interface against a fake device through the ControllerTest
 * fixture. It covers identity and record objects, the pass-phrase unlock, address checks in
 * Connect, the order of checks in the write calls, the old-firmware question over wireless, calls
 * made from inside a write's modal loop, and releasing the controller while a download or the
 * login dialog runs. Tests start from CreateController, ConnectDefaultDevice or ConnectUnlocked,
 * and read and set the component's globals in vl::link directly. Timings are changed through
 * SetTimings before the controller runs, so that retries and pauses fit each test.
 */
#include "ControllerFixture.h"

#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include "controller/ComponentState.h"
#include "controller/Packets.h"

#include "common/MasterLoginPassPhrase.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QTemporaryFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

// Adds two setups to the fixture: a connected and unlocked component, and a shortened reboot
// pause. The temporary file gives write tests a path that opens.
class InterfaceTest : public ControllerTest {
protected:
    // Connected to the default device with the component unlocked.
    void ConnectUnlocked()
    {
        ConnectDefaultDevice();
        // The master pass phrase unlocks the component; false leaves the diagnostics flag off.
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        // open() creates the temporary file empty; tests that need an image that loads write bytes
        // into it afterwards.
        ASSERT_TRUE(image.open());
    }

    // The fake device refuses every reboot request and answers every ping at once: a reset runs
    // all its rounds and ends with the unit still answering. For tests that reset again and again
    // the pause between rounds is shortened; the rounds, each with its request and its ping, stay.
    void ShortenRebootRounds()
    {
        timings.rebootRoundPause = 20;
        // The new pause reaches the component only through SetTimings.
        vl::link::SetTimings(timings);
    }

    QTemporaryFile image;  // a readable firmware file
};

// These three results mean a write was turned away before it started: no connection, not unlocked,
// or a login mode without write rights. Any other result means the write ran, whatever its
// outcome.
bool IsRefusal(FlashResults r) { return r == VL_Not_Present || r == DLL_Not_Logged_In || r == Incorrect_Permissions; }


TEST_F(InterfaceTest, IdentityVersionAndRecordObjects)
{
    CreateController();
    EXPECT_EQ(controller->Get_DllVersion(), "3.15");
    EXPECT_STREQ(clsEthernetController::ProgId, "VL.clsEthernetController");
    EXPECT_STREQ(clsEthernetController::ClassId, "{62955E56-E43A-4DFD-A7E9-40B9F7E65E74}");
    // Creating a controller records it in the global objController; releasing it below clears that
    // global again.
    EXPECT_EQ(vl::link::objController, controller.get());

    // Record accessors return the same object on every call, while after ClearVLImages
    // GeneralInformation returns a different one.
    EXPECT_EQ(controller->Parameter_1(), controller->Parameter_1());
    EXPECT_EQ(controller->Boot_Block(), controller->Boot_Block());
    const auto info = controller->GeneralInformation();
    EXPECT_EQ(controller->GeneralInformation(), info);
    ClearVLImages();
    EXPECT_NE(controller->GeneralInformation(), info);

    controller.reset();
    EXPECT_EQ(vl::link::objController, nullptr);
    // form is a guarding pointer to the communication object; null means it was destroyed with the
    // controller.
    EXPECT_TRUE(form.isNull()) << "an idle communication object goes with its controller";
}

TEST_F(InterfaceTest, LogInUnlocksOnlyWithThePassPhraseAndNeverLocksAgain)
{
    CreateController();
    // A wrong phrase leaves both the unlock and diagnostics off, even when the diagnostics
    // argument is true.
    EXPECT_FALSE(controller->LogIn("wrong", true));
    EXPECT_FALSE(blnUnlocked);
    EXPECT_FALSE(vl::link::blnDiagnostics);
    EXPECT_FALSE(controller->LogIn("", false));
    EXPECT_TRUE(controller->LogIn(MasterLoginPassPhrase(), true));
    EXPECT_TRUE(blnUnlocked);
    EXPECT_TRUE(vl::link::blnDiagnostics);
    // A trailing space is refused, so the match is exact; a refusal does not undo an earlier
    // unlock.
    EXPECT_FALSE(controller->LogIn(MasterLoginPassPhrase() + " ", false));
    EXPECT_TRUE(blnUnlocked);
    EXPECT_TRUE(vl::link::blnDiagnostics) << "a refused LogIn keeps the diagnostics flag";
    // Cleared by hand so the global does not carry into later tests.
    vl::link::blnDiagnostics = false;
}

TEST_F(InterfaceTest, ConnectAcceptsOnlyADottedQuad)
{
    CreateController();
    // Refused: too few or too many parts, a trailing dot, a part above 255, non-digits,
    // surrounding spaces, a leading zero, a sign, hex, an exponent and the empty string.
    const char* refused[] = {"10.0.0", "10.0.0.", "10.0.0.1.5", "1.2.3.256", "1.2.x.4", " 10.0.0.1", "10.0.0.1 ",
                             "01.2.3.4", "1.2.3.+4", "1.2.3.4.", "1..3.4", "1.2.3.4.5", "1.2.3.0x1", "", "1.2.3.1e0"};
    // A first accepted Connect sets the parameters that the refused calls below must leave alone.
    ASSERT_TRUE(controller->Connect("10.77.0.99", "02:00:00:00:00:01", "pw"));
    for (const char* address : refused) {
        EXPECT_FALSE(controller->Connect(address, "", "")) << address;
    }
    EXPECT_EQ(vl::link::strVLIPAddress, "10.77.0.99") << "a refused Connect keeps the previous parameters";
    EXPECT_EQ(vl::link::strVLMACAddress, "02:00:00:00:00:01");
    EXPECT_EQ(vl::link::strConnectPassword, "pw");
    controller->Disconnect();
    // The Disconnect's state changes are dropped so that the later checks see only the new
    // attempt.
    states.clear();

    // Both extremes pass: every part lies in 0..255.
    EXPECT_TRUE(controller->Connect("0.0.0.0", "", ""));
    EXPECT_TRUE(controller->Connect("255.255.255.255", "", ""));
    vl::link::lngLoginMode = Master;
    const std::uint32_t start = TickCount();
    EXPECT_TRUE(controller->Connect("10.77.0.12", "", ""));
    // An accepted Connect resets the login mode to No_Login.
    EXPECT_EQ(vl::link::lngLoginMode, No_Login);
    ASSERT_TRUE(WaitUntil([this] { return !states.isEmpty(); }));
    EXPECT_EQ(states.front(), vlConnecting);
    // The vlConnecting change is announced within a second of the call.
    EXPECT_LT(TicksSince(start), 1000u);
}

TEST_F(InterfaceTest, WriteChecksInTheirOrder)
{
    // The connection check comes before the unlock check. Unconnected writes return VL_Not_Present
    // both before and after LogIn, and Write_Flash with a nonexistent file does not get as far as
    // Cannot_Open_File.
    CreateController();
    const QString file = QStringLiteral("/nonexistent/image.mem");
    const bool f = false;
    // Not connected: whatever the unlock state.
    EXPECT_EQ(controller->Write_Settings(), VL_Not_Present);
    EXPECT_EQ(controller->Write_Flash(f, file, f), VL_Not_Present);
    EXPECT_EQ(controller->Write_ResetVL(f), VL_Not_Present);
    ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
    EXPECT_EQ(controller->Write_Settings(), VL_Not_Present);
    EXPECT_EQ(controller->Write_ResetVL(f), VL_Not_Present);
}

TEST_F(InterfaceTest, WritesBeforeLogInAreRefusedWhileConnected)
{
    // Connected but locked: each write returns DLL_Not_Logged_In before the missing file is looked
    // at, and Set_BootBlock fails.
    ConnectDefaultDevice();
    const bool f = false;
    EXPECT_EQ(controller->Write_Settings(), DLL_Not_Logged_In);
    EXPECT_EQ(controller->Write_Flash(f, "/nonexistent/image.mem", f), DLL_Not_Logged_In);
    EXPECT_EQ(controller->Write_ResetVL(f), DLL_Not_Logged_In);
    EXPECT_FALSE(controller->Set_BootBlock());
    EXPECT_TRUE(device.requests.isEmpty());
}

TEST_F(InterfaceTest, LoginModesWithoutWriteRightsAreRefusedButTheResetRuns)
{
    ShortenRebootRounds();
    ASSERT_NO_FATAL_FAILURE(ConnectUnlocked());
    const bool f = false;
    const struct {
        LoginMode mode;
        bool mayWrite;
    } rows[] = {{Master, true}, {Read_Write, true}, {Read_Only, false}, {No_Login, false},
                {Failed_Login, false}, {Login_Timeout, false}};
    for (const auto& row : rows) {
        // The mode is set on the global directly; Get_LogInMode reads it back.
        vl::link::lngLoginMode = row.mode;
        EXPECT_EQ(controller->Get_LogInMode(), row.mode);
        const FlashResults settings = controller->Write_Settings();
        // The image is open but empty; beyond refusal or not, its result is not checked.
        const FlashResults flash = controller->Write_Flash(f, image.fileName(), f);
        EXPECT_EQ(!IsRefusal(settings), row.mayWrite) << row.mode;
        EXPECT_EQ(!IsRefusal(flash), row.mayWrite) << row.mode;
        if (!row.mayWrite) {
            EXPECT_EQ(settings, Incorrect_Permissions) << row.mode;
            EXPECT_EQ(flash, Incorrect_Permissions) << row.mode;
        }
        // Write_ResetVL runs in every mode; the shortened pause keeps its rounds short.
        EXPECT_FALSE(IsRefusal(controller->Write_ResetVL(f))) << "the reset needs no login mode: " << row.mode;
    }
    // No write flow is left marked as running after all the writes and resets.
    EXPECT_FALSE(vl::link::blnWriteFlowRunning);
}

TEST_F(InterfaceTest, UnreadableFirmwareFileIsRefusedBeforeTheWarning)
{
    // The file is checked before the old-firmware question. Direction 1 with firmware 2.25 would
    // ask, yet no box appears, and both a missing path and an empty one give Cannot_Open_File.
    ASSERT_NO_FATAL_FAILURE(ConnectUnlocked());
    controller->GeneralInformation()->set_lngDirection(1);
    controller->GeneralInformation()->set_strFirmware_Version("2.25");
    const bool f = false;
    EXPECT_EQ(controller->Write_Flash(f, "/nonexistent/image.mem", f), Cannot_Open_File);
    EXPECT_EQ(controller->Write_Flash(f, "", f), Cannot_Open_File);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(InterfaceTest, OldFirmwareOverWirelessAsksFirst)
{
    ShortenRebootRounds();
    ASSERT_NO_FATAL_FAILURE(ConnectUnlocked());
    // An image file that loads: BOOT, PAR1 and PAR2 sections and one MAIN page.
    const QByteArray imageBytes(32768 + 256, '\0');
    ASSERT_EQ(image.write(imageBytes), imageBytes.size());
    ASSERT_TRUE(image.flush());
    const bool f = false;
    const struct {
        qint32 direction;
        const char* version;
        bool asks;
    } rows[] = {{1, "2.29", true}, {1, "2.25", true}, {1, "0.90", true}, {1, "10.0", true}, {1, "", true},
                {1, "1.99", true}, {1, "x.50", true}, {1, "2.30", false}, {1, "3.00", false}, {1, "2.x0", true},
                {0, "2.25", false}, {2, "0.90", false}};
    for (const auto& row : rows) {
        controller->GeneralInformation()->set_lngDirection(row.direction);
        controller->GeneralInformation()->set_strFirmware_Version(row.version);
        const std::size_t before = boxes.shown().size();
        if (row.asks) {
            // Each expectation answers one box, in order, matched by text in its prompt. Two No
            // answers stop the settings write and then the flash write, and two Yes answers let
            // the next pair go on.
            boxes.expect("Trying to rewrite any parts of the flash with a firmware version less than 3.0x", vbNo);
            boxes.expect("over a wireless connection can cause catastrophic results!", vbNo);
            boxes.expect("Are you sure you would like to continue?", vbYes);
            boxes.expect("Are you sure you would like to continue?", vbYes);
            EXPECT_EQ(controller->Write_Settings(), User_Stopped) << row.version;
            EXPECT_EQ(controller->Write_Flash(f, image.fileName(), f), User_Stopped) << row.version;
            EXPECT_NE(controller->Write_Settings(), User_Stopped) << row.version;
            EXPECT_NE(controller->Write_Flash(f, image.fileName(), f), User_Stopped) << row.version;
            // Exactly four boxes, one per write; the first is a Yes/No warning whose prompt has
            // three lines.
            ASSERT_EQ(boxes.shown().size(), before + 4);
            const MsgBoxCall& box = boxes.shown()[before];
            EXPECT_EQ(box.title, "Warning");
            EXPECT_EQ(box.buttons(), vbYesNo);
            EXPECT_EQ(box.prompt.count('\n'), 2);
        } else {
            EXPECT_NE(controller->Write_Settings(), User_Stopped) << row.version;
            // Rows that do not ask show no box.
            EXPECT_EQ(boxes.shown().size(), before) << row.direction << " " << row.version;
        }
        EXPECT_EQ(controller->Write_ResetVL(f) == User_Stopped, false) << "the reset never asks";
    }
}

// The connection lost while the old-firmware question waits for its answer: Yes writes nothing.
TEST_F(InterfaceTest, AConnectionLostWhileTheOldFirmwareQuestionWaitsIsNotWritten)
{
    ASSERT_NO_FATAL_FAILURE(ConnectUnlocked());
    const QByteArray imageBytes(32768 + 256, '\0');
    ASSERT_EQ(image.write(imageBytes), imageBytes.size());
    ASSERT_TRUE(image.flush());
    const bool f = false;
    for (const bool firmware : {false, true}) {
        SCOPED_TRACE(firmware ? "firmware write" : "settings write");
        // The first round ends with the connection gone, so the second round reconnects first.
        if (controller->ConnectionState() != vlConnected) {
            ASSERT_NO_FATAL_FAILURE(ConnectDefaultDevice());
        }
        controller->GeneralInformation()->set_lngDirection(1);
        controller->GeneralInformation()->set_strFirmware_Version("2.25");
        // The Yes answer's callback drops the connection from the device's side and waits until
        // the controller sees it, all before the write resumes.
        boxes.expect("Are you sure you would like to continue?", vbYes, [this] {
            device.DropConnection();
            EXPECT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlNotConnected; }, 5000));
        });
        // Cleared just before the write, so only what the write itself sends is counted.
        device.requests.clear();
        EXPECT_EQ(firmware ? controller->Write_Flash(f, image.fileName(), f) : controller->Write_Settings(), VL_Not_Present);
        EXPECT_TRUE(device.requests.isEmpty()) << "nothing sent after the question";
    }
}

// Something that runs inside a request's wait once the reply is in (the program's status poll
// during a reset) sends its own request at once, and the waiter still gets its own reply.
TEST_F(InterfaceTest, RequestFromInsideAWaitGoesOutAndCannotTakeTheAwaitedReply)
{
    ConnectDefaultDevice();
    ASSERT_TRUE(form);
    QString innerReply;
    bool innerRan = false;
    // Fires inside the ping's wait; waits there until the ping's reply is stored, so the ping's
    // waiter is still below it on the stack when the inner request runs.
    QTimer::singleShot(0, [&] {
        WaitUntil([] { return !vl::link::blnPacketPending; });
        vl::link::Exchange bootStatus;
        // An empty payload and a 1000 ms wait; the fake device answers boot_stat from its
        // bootStat, 1 by default.
        if (vl::link::StandardRequest(bootStatus, proto::Cmd_BootStatus, {}, 1000))
            innerReply = bootStatus.Text();
        innerRan = true;
    });
    // CheckConnection sends the ping whose wait the timer fires inside.
    EXPECT_TRUE(vl::link::CheckConnection(1000)) << "the ping's acknowledgement was lost";
    EXPECT_TRUE(innerRan);
    EXPECT_TRUE(innerReply.contains(QStringLiteral("boot_stat: [1]"))) << innerReply.toStdString();
    EXPECT_TRUE(device.requests.contains(proto::Cmd_BootStatus)) << "the request from inside the wait never went out";
}

TEST_F(InterfaceTest, CallsFromInsideAWriteAreHeldOrRefused)
{
    ASSERT_NO_FATAL_FAILURE(ConnectUnlocked());
    controller->GeneralInformation()->set_lngDirection(1);
    controller->GeneralInformation()->set_strFirmware_Version("2.25");

    // The write's question runs a modal loop; the client acts from inside it.
    FlashResults nestedSettings = No_Errors;
    // These start values differ from the expected results, so a value left untouched fails the
    // checks.
    FlashResults nestedReset = No_Errors;
    ConnectionState stateInside = vlConnectionAttemptFailed;
    int boxCount = 0;
    // Replaces the answer to the write's question. From inside its modal loop it tries a nested
    // write, a reset, a Disconnect and a Connect, then answers No to stop the outer write; the
    // previous responder is put back afterwards.
    const MsgBoxResponder previous = SetMsgBoxResponder([&](const MsgBoxCall&) {
        ++boxCount;
        nestedSettings = controller->Write_Settings();
        nestedReset = controller->Write_ResetVL(false);
        controller->Disconnect();
        EXPECT_TRUE(controller->Connect("10.77.0.11", "", ""));
        stateInside = controller->ConnectionState();
        return vbNo;
    });
    // Cleared so that the held Disconnect's change is the first one recorded.
    states.clear();
    const FlashResults outer = controller->Write_Settings();
    SetMsgBoxResponder(previous);

    EXPECT_EQ(outer, User_Stopped);
    EXPECT_EQ(boxCount, 1) << "the nested writes asked nothing";
    // Nested writes and the nested reset get Flash_Error without asking or sending anything.
    EXPECT_EQ(nestedSettings, Flash_Error);
    EXPECT_EQ(nestedReset, Flash_Error);
    EXPECT_TRUE(device.requests.isEmpty()) << "nothing reached the device from inside the write";
    EXPECT_EQ(stateInside, vlConnected) << "Disconnect waited for the write";
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.front(), vlNotConnected) << "the held Disconnect ran when the write returned";
    // The held Connect then started its attempt.
    ASSERT_TRUE(WaitUntil([this] { return Ended(); }));
    EXPECT_EQ(states.back(), vlConnected);
}

TEST_F(InterfaceTest, BootBlockLockNeedsUnlockConnectionAndWriteRights)
{
    // Set_BootBlock is checked in this order: locked, not connected, read-only login. Each step
    // fails without a request; with Master it sends Cmd_LoadAddress first and Cmd_LockBootBlock
    // after it.
    CreateController();
    EXPECT_FALSE(controller->Set_BootBlock()) << "locked";
    ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
    EXPECT_FALSE(controller->Set_BootBlock()) << "not connected";
    ConnectDefaultDevice();
    vl::link::lngLoginMode = Read_Only;
    EXPECT_FALSE(controller->Set_BootBlock()) << "read-only login";
    EXPECT_TRUE(device.requests.isEmpty());
    vl::link::lngLoginMode = Master;
    EXPECT_TRUE(controller->Set_BootBlock());
    EXPECT_EQ(device.requests.value(0), proto::Cmd_LoadAddress);
    EXPECT_TRUE(device.requests.contains(proto::Cmd_LockBootBlock));
}

TEST_F(InterfaceTest, QueriesWithoutAConnectionReturnTheirEmptyResults)
{
    // Without a connection every query returns an empty record or list and every setter returns
    // false; the link test is given a 100 ms wait.
    CreateController();
    const qint32 ms = 100;
    EXPECT_TRUE(controller->Get_LinkTest(ms).Station_Name.isEmpty());
    EXPECT_TRUE(controller->Get_ScannedNetworks().isEmpty());
    EXPECT_TRUE(controller->Get_ScannedPeerNetworks().isEmpty());
    EXPECT_TRUE(controller->Get_Status().Network_Name.isEmpty());
    EXPECT_TRUE(controller->Get_IPSettings().IP_Address.isEmpty());
    EXPECT_TRUE(controller->Get_SystemTimer().isEmpty());
    EXPECT_FALSE(controller->Set_PeerNetwork("peer"));
    EXPECT_FALSE(controller->Set_TurnOnConstantTransmitMode());
    EXPECT_FALSE(controller->ConstantTransmitOn());
}

TEST_F(InterfaceTest, FailedDiscoveryBindShowsTheTcpIpBoxAndTheComponentStaysUsable)
{
    QUdpSocket blocker;
    // Holding the discovery reply port makes the controller's own bind on it fail.
    ASSERT_TRUE(blocker.bind(QHostAddress::AnyIPv4, proto::kDiscoveryReplyPort));
    // The critical box is matched by the start of its prompt; the rest of the prompt is checked
    // below.
    boxes.expect("The TCP/IP protocol stack has errors that will make it impossible to run the ");
    CreateController();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].prompt.contains(
        "Vantelo on this computer. Please install/fix TCP/IP before continuing."));
    EXPECT_EQ(boxes.shown()[0].icon(), vbCritical);
    // The component still connects to the fake device after the failed bind.
    EXPECT_TRUE(ConnectAndWait());
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
}

// The client releases the controller from a timer that fires inside the download's waits.
void ReleaseOnceInitializing(std::unique_ptr<clsEthernetController>& controller, std::function<void()> afterRelease)
{
    // When the state reaches vlInitializing, a zero-delay timer releases the controller from
    // inside the download's waits and then calls afterRelease, with controller already null. The
    // controller is captured by reference, so the unique_ptr must outlive the connection.
    QObject::connect(controller.get(), &clsEthernetController::ConnectionChanged, [&controller, afterRelease](ConnectionState s) {
        if (s != vlInitializing)
            return;
        QTimer::singleShot(0, [&controller, afterRelease] {
            controller.reset();
            afterRelease();
        });
    });
}

TEST_F(InterfaceTest, UnloadWaitsForTheRunningDownload)
{
    // With exitRetry at 100 ms the refused unload is retried every 100 ms. The download of about
    // half a second ends before the retries run out.
    timings.exitRetry = 100;
    vl::link::SetTimings(timings);
    device.replyDelayMs = 20;  // about half a second of download: fewer than 15 retries
    CreateController();
    bool aliveAfterRelease = false;
    int refused = 0;
    ReleaseOnceInitializing(controller, [&] {
        // Read right after the reset: a live form means the unload was refused, and RefusedUnloads
        // gives the count so far, one here.
        aliveAfterRelease = !form.isNull();
        refused = form ? form->RefusedUnloads() : 0;
    });
    ASSERT_TRUE(controller->Connect("10.77.0.11", "", ""));
    // form goes null once the unload succeeds after the download.
    ASSERT_TRUE(WaitUntil([this] { return form.isNull(); }));
    EXPECT_TRUE(aliveAfterRelease) << "refused while the download runs";
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(device.requests, DownloadSequence()) << "the download ran to its end";
}

TEST_F(InterfaceTest, UnloadForcedWhileBusyEndsTheWaitsAndGoesAfterTheStackUnwinds)
{
    // A 60 s request wait with 10 ms retries: the test finishes within 5 s only if the forced
    // unload ends the wait.
    timings.requestWait = 60000;
    timings.exitRetry = 10;
    vl::link::SetTimings(timings);
    device.shape = [](quint8, const QByteArray&) { return QList<QByteArray>{}; };  // never answers
    CreateController();
    std::uint32_t released = 0;
    ReleaseOnceInitializing(controller, [&] { released = TickCount(); });
    ASSERT_TRUE(controller->Connect("10.77.0.11", "", ""));
    ASSERT_TRUE(WaitUntil([this] { return form.isNull(); }, 5000));
    ASSERT_NE(released, 0u);
    EXPECT_LT(TicksSince(released), 5000u) << "the 60 s wait did not run out";
    // At least 14 × 10 ms = 140 ms pass between the release and the form going.
    EXPECT_GE(TicksSince(released), 14u * 10u) << "fourteen refusals came first";
    // Only the first download request went out, and the device never answered it.
    EXPECT_EQ(device.requests, QList<int>{proto::Cmd_GeneralInformation});
    // The forced unload leaves no packet marked pending.
    EXPECT_FALSE(vl::link::blnPacketPending);
}

TEST_F(InterfaceTest, UnloadForcedWhileTheLoginDialogIsOpenClosesIt)
{
    timings.exitRetry = 10;
    vl::link::SetTimings(timings);
    // Protected records make the connection open the login dialog.
    WriteDeviceRecords(Protection(1, "pw"));
    CreateController();
    bool dialogWasOpen = false;
    QTimer release;
    // Polls every 5 ms until a modal widget is open, then stops itself and releases the controller
    // once.
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (!QApplication::activeModalWidget())
            return;
        dialogWasOpen = true;
        release.stop();
        controller.reset();
    });
    release.start(5);
    ASSERT_TRUE(controller->Connect("10.77.0.11", "", ""));
    ASSERT_TRUE(WaitUntil([this] { return form.isNull(); }, 10000));
    EXPECT_TRUE(dialogWasOpen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A dialog closed by the unload counts as a failed login.
    EXPECT_EQ(vl::link::lngLoginMode, Failed_Login);
}

}  // namespace
}  // namespace vl::test
