#include "shell/frmMain.h"

#include "editor/ProfileStore.h"
#include "editor/SaveSettings.h"
#include "program/AppState.h"
#include "program/CommandLine.h"
#include "program/WindowEnabled.h"
#include "shell/GeneralInformationPanel.h"
#include "shell/MainMenus.h"
#include "shell/MainWindowBody.h"
#include "platform/Tone.h"
#include "platform/VBTimer.h"
#include "reports/frmParameterList.h"
#include "utilities/FirmwarePanel.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsParameter_1.h>

#include "platform/SettingsStore.h"
#include "sim/Device.h"
#include "sim/Fault.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/support/HideWatch.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/SimDevices.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsEthernetController.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHostAddress>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <ostream>

namespace vl::test {
namespace {

using vl::app::frmMain;

// A private data folder, settings file and instance lock per test; the shortened link timings.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
    }

    void TearDown() override
    {
        window.reset();
        device.reset();
    }

    void StartDevice(const QString& ip, const QString& serial)
    {
        device = StartSimDevice(ip, 0, [&serial](vl::sim::DeviceConfig& config) { config.serialNumber = serial; });
        ASSERT_FALSE(HasFailure());
    }

    ProgramTestHome home;
    ScriptedMsgBoxes boxes;
    std::unique_ptr<vl::sim::Device> device;
    std::unique_ptr<frmMain> window;
};

TEST_F(MainWindowTest, FirstActivationWithSpecifiedAddressReachesInitializedAndShowsTheDevice)
{
    StartDevice(QStringLiteral("10.77.0.11"), QStringLiteral("VX-MAIN7"));
    ASSERT_TRUE(vl::app::ReadCommandLine(QStringLiteral("nss sip10.77.0.11"), vl::app::ProgramSwitches()));
    window = std::make_unique<frmMain>();
    window->Form_Activate();

    ASSERT_TRUE(window->FirstActivationDone());
    ASSERT_NE(window->gobjVL(), nullptr);
    EXPECT_EQ(window->Body()->PanelWidget(0), window->GeneralInformation());
    EXPECT_EQ(window->mlngCurrentPanel(), 0);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Vexlo Vantelo  (v")));
    ASSERT_TRUE(WaitUntil([&] { return window->StatusText(2) == QLatin1String("Initialized"); }, 10000))
        << window->StatusText(0).toStdString() << " / " << window->StatusText(1).toStdString() << " / "
        << window->StatusText(2).toStdString();
    EXPECT_EQ(window->StatusText(1), QStringLiteral("Connected"));
    EXPECT_EQ(window->gobjVL()->ConnectionState(), vlConnected);
    EXPECT_EQ(window->GeneralInformation()->GI_txtSerialNumber->text(), QStringLiteral("VX-MAIN7"));

    // A later activation does not start the run again: the controller stays the same object.
    const auto* controller = window->gobjVL();
    window->Form_Activate();
    EXPECT_EQ(window->gobjVL(), controller);
}

TEST_F(MainWindowTest, SelfTestHoldsTheLocalPortForTheRun)
{
    window = std::make_unique<frmMain>();
    window->Form_Activate();
    ASSERT_NE(window->TCPClient(), nullptr);
    EXPECT_TRUE(window->TCPClient()->isListening());
    EXPECT_EQ(window->TCPClient()->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(window->TCPClient()->serverPort(), vl::app::kSelfTestPort);
}

TEST_F(MainWindowTest, SelfTestPortTakenShowsTheBoxAndStopsTheStartUp)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, vl::app::kSelfTestPort));
    boxes.expect("The TCP/IP protocol stack has errors that will make it impossible to run the \r\n"
                 "Vantelo on this computer. Please install/fix TCP/IP before continuing.",
                 vbOK);
    window = std::make_unique<frmMain>();
    window->show();
    window->Form_Activate();
    EXPECT_FALSE(window->FirstActivationDone());
    EXPECT_EQ(window->gobjVL(), nullptr);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ClosingSavesTheOptionsAndThePosition)
{
    window = std::make_unique<frmMain>();
    window->Form_Activate();
    vl::app::ProgramState().options.glngSortBy = 2;
    vl::app::ProgramState().options.glngLocalVLsOnly = 1;
    window->move(120, 90);
    window->show();
    window->close();

    EXPECT_EQ(GetSetting(QStringLiteral("Options"), QStringLiteral("SortBy")), QStringLiteral("2"));
    EXPECT_EQ(GetSetting(QStringLiteral("Options"), QStringLiteral("LocalVlsOnly")), QStringLiteral("1"));
    EXPECT_FALSE(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft")).isEmpty());
    EXPECT_FALSE(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainTop")).isEmpty());

    // The next window reads them back.
    vl::app::ProgramState() = {};
    window = std::make_unique<frmMain>();
    EXPECT_EQ(vl::app::ProgramState().options.glngSortBy, 2);
    EXPECT_EQ(vl::app::ProgramState().options.glngLocalVLsOnly, 1);
}

// The window connected to a device through "sip", as an operator starts it.
class ConnectedMainWindowTest : public MainWindowTest {
protected:
    void Connect(int statusReplyDelayMs = 0)
    {
        StartDevice(QStringLiteral("10.77.0.11"), QStringLiteral("VX-CLOSE1"));
        if (statusReplyDelayMs > 0)
            device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=%1,value=%2")
                                                           .arg(protocol::Cmd_Status)
                                                           .arg(statusReplyDelayMs)));
        ASSERT_TRUE(vl::app::ReadCommandLine(QStringLiteral("nss sip10.77.0.11"), vl::app::ProgramSwitches()));
        window = std::make_unique<frmMain>();
        window->show();
        window->Form_Activate();
        ASSERT_TRUE(WaitUntil([&] { return window->StatusText(2) == QLatin1String("Initialized"); }, 10000));
    }

    // What a close request met while a status poll waited for the device.
    struct CloseDuringPoll {
        bool tried = false;
        bool visibleAfter = false;
        int refused = -1;
        bool retryArmed = false;
        bool closedWhileBusy = false;  // the window hid while the poll still waited
    };

    // Requests the close from inside the poll's wait (the poll runs in a nested event loop, as
    // the operator's click would arrive).
    CloseDuringPoll& CloseWhileThePollWaits()
    {
        CloseDuringPoll& attempt = closeAttempt;
        hideWatch = std::make_unique<HideWatch>([&attempt, this] {
            if (attempt.tried && window->GeneralInformation()->mblnStatusPollBusy())
                attempt.closedWhileBusy = true;
        });
        window->installEventFilter(hideWatch.get());
        QObject::connect(&probe, &QTimer::timeout, [&attempt, this] {
            const bool busy = window->GeneralInformation()->mblnStatusPollBusy();
            if (attempt.tried || !busy)
                return;
            attempt.tried = true;
            window->close();
            attempt.visibleAfter = window->isVisible();
            attempt.refused = window->RefusedCloses();
            attempt.retryArmed = window->trmExit().Enabled();
        });
        probe.start(5);
        WaitUntil([&] { return attempt.tried; }, 8000);
        return attempt;
    }

    CloseDuringPoll closeAttempt;
    QTimer probe;
    std::unique_ptr<HideWatch> hideWatch;

    void TearDown() override
    {
        probe.stop();
        if (window && hideWatch)
            window->removeEventFilter(hideWatch.get());
        vl::app::gblnProfileEditOpen = false;
        SetBeepRecorder({});
        MainWindowTest::TearDown();
    }
};

TEST_F(ConnectedMainWindowTest, CloseDuringAStatusPollIsRetriedUntilThePollHasEnded)
{
    Connect(500);
    const CloseDuringPoll& attempt = CloseWhileThePollWaits();
    ASSERT_TRUE(attempt.tried);
    EXPECT_TRUE(attempt.visibleAfter);
    EXPECT_EQ(attempt.refused, 1);
    EXPECT_TRUE(attempt.retryArmed);
    EXPECT_FALSE(window->Flow()->trmVLInitialize().Enabled());

    ASSERT_TRUE(WaitUntil([&] { return !window->isVisible(); }, 5000));
    EXPECT_FALSE(window->GeneralInformation()->mblnStatusPollBusy());
    EXPECT_LT(window->RefusedCloses(), vl::app::kMaxRefusedCloses);
    EXPECT_FALSE(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft")).isEmpty());
}

// A close first applies the open panel, and the General Information panel reads the status again
// for it: that read waits its turn behind a slow poll on the wire. The close is refused once while
// the poll is still under way and goes ahead at the next try, once the poll has its reply: never
// later than the poll's own wait, and never refused ten times.
TEST_F(ConnectedMainWindowTest, ACloseDuringASlowPollGoesAheadOnceThePollHasItsReply)
{
    vl::link::LinkTimings timings = ShortLinkTimings();
    timings.statusWait = 5000;
    vl::link::SetTimings(timings);
    Connect(4000);
    const CloseDuringPoll& attempt = CloseWhileThePollWaits();
    ASSERT_TRUE(attempt.tried);
    EXPECT_EQ(attempt.refused, 1);
    ASSERT_TRUE(WaitUntil([&] { return !window->isVisible(); }, 5000));
    EXPECT_LT(window->RefusedCloses(), vl::app::kMaxRefusedCloses);
    EXPECT_FALSE(attempt.closedWhileBusy);
}

TEST_F(ConnectedMainWindowTest, CloseIsRefusedWhileAProfileIsEditedOrTheSaveQuestionIsCancelled)
{
    Connect();
    std::vector<std::pair<int, int>> beeps;
    SetBeepRecorder([&beeps](int hz, int ms) { beeps.emplace_back(hz, ms); });
    vl::app::gblnProfileEditOpen = true;
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{880, 250}}));
    vl::app::gblnProfileEditOpen = false;

    // An edit not yet saved: the operator cancels the question and the window stays.
    window->gobjVL()->Parameter_1()->set_strNetwork_Name(QStringLiteral("Edited"));
    boxes.expect("You have made changes to the configuration of the VL.", vbCancel);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->gobjVL()->ConnectionState(), vlConnected);

    // No: the close goes ahead without saving.
    boxes.expect("You have made changes to the configuration of the VL.", vbNo);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->RefusedCloses(), 0);
}

TEST_F(ConnectedMainWindowTest, LossWhileMinimizedIsReportedWhenTheWindowIsRestored)
{
    Connect();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    device->PowerOff();
    ASSERT_TRUE(WaitUntil([&] { return window->Flow()->mblnDisconnectedWhileMinimized; }, 10000));
    EXPECT_TRUE(boxes.shown().empty());  // nothing while minimized

    boxes.expect("VL has been disconnected!");
    window->showNormal();
    ASSERT_TRUE(WaitUntil([&] { return boxes.shown().size() == 1; }, 5000));
    EXPECT_FALSE(window->Flow()->mblnDisconnectedWhileMinimized);
    EXPECT_EQ(window->StatusText(1), QStringLiteral("Not Connected"));
    EXPECT_EQ(window->StatusText(2), QStringLiteral("Not Initialized"));
    EXPECT_EQ(window->mlngCurrentPanel(), 0);

    // The sequencer was re-armed: the device is found again when it returns.
    ASSERT_TRUE(device->PowerOn());
    ASSERT_TRUE(WaitUntil([&] { return window->StatusText(2) == QLatin1String("Initialized"); }, 15000));
}

TEST_F(ConnectedMainWindowTest, LossWhileAModalDialogIsOpenShowsNoBoxAndIsHandledAtOnce)
{
    Connect();
    // System Details: a modal window without the dialog guard, so the loss reaches the handler.
    struct WhileOpen {
        bool seen = false;
        bool lossHandled = false;
        bool showsNotConnected = false;
        std::size_t boxesShown = 0;
    } open;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (open.seen || dialog == nullptr || dialog->objectName() != QLatin1String("frmDetailedSystemInformation"))
            return;
        open.seen = true;
        // The device drops the connection after answering a status request. What the window
        // shows is read as the loss is handled (the sequencer it re-arms may already be
        // connecting again when the wait below looks).
        device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("close-after:cmd=%1").arg(protocol::Cmd_Status)));
        const auto atTheLoss = QObject::connect(window->gobjVL(), &clsEthernetController::ConnectionChanged,
                                                [&](ConnectionState state) {
                                                    if (state == vlNotConnected && !open.showsNotConnected)
                                                        open.showsNotConnected = window->StatusText(1) == QLatin1String("Not Connected");
                                                });
        window->gobjVL()->Get_Status();
        open.lossHandled = WaitUntil([&] { return !window->Flow()->ConnectionEstablished(); }, 5000);
        QObject::disconnect(atTheLoss);
        open.boxesShown = boxes.shown().size();
        device->ClearFaults();
        dialog->close();
    });
    poll.start(5);
    window->Menus()->mnuCommandsGetSystemDetails->trigger();
    poll.stop();

    ASSERT_TRUE(open.seen);
    EXPECT_TRUE(open.lossHandled);
    EXPECT_TRUE(open.showsNotConnected);
    EXPECT_EQ(open.boxesShown, 0u);
    // The handler re-armed the connect sequencer, which finds the device again.
    ASSERT_TRUE(WaitUntil([&] { return window->StatusText(2) == QLatin1String("Initialized"); }, 15000));
    EXPECT_TRUE(window->Flow()->ConnectionEstablished());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ConnectedMainWindowTest, FillingTheGeneralInformationPanelGivesTheFocusToTheFocusButton)
{
    Connect();
    QPushButton* focusButton = window->Body()->FocusButton();
    ASSERT_NE(focusButton, nullptr);
    EXPECT_EQ(window->focusWidget(), focusButton);  // the connection filled the panel
    EXPECT_EQ(focusButton->window(), window.get());
    // Outside the panel frames, so that a panel switch never disables or hides it.
    EXPECT_FALSE(window->Body()->frmConfigure(0)->isAncestorOf(focusButton));

    window->GeneralInformation()->GI_txtSerialNumber->setFocus();
    ASSERT_EQ(window->focusWidget(), window->GeneralInformation()->GI_txtSerialNumber);
    focusButton->setFocusPolicy(Qt::NoFocus);
    window->GeneralInformation()->GI_ShowInformation();
    EXPECT_EQ(window->focusWidget(), focusButton);
    EXPECT_EQ(focusButton->focusPolicy(), Qt::StrongFocus);  // a tab stop again
    EXPECT_TRUE(focusButton->isEnabled());
}

// A modal window or box over the main window makes it count as disabled, as the original
// platform disabled a window under a modal one; Qt leaves it enabled.
TEST(WindowEnabledTest, FollowsTheModalWindowsOverTheWindow)
{
    QWidget main;
    main.show();
    QWidget other;
    other.show();
    struct Row {
        const char* name;
        QWidget* parent;
        Qt::WindowModality modality;
        bool shown;
        bool expected;
    };
    const Row rows[] = {
        {"no other window", nullptr, Qt::NonModal, false, true},
        {"modeless window over it", &main, Qt::NonModal, true, true},
        {"application-modal window", nullptr, Qt::ApplicationModal, true, false},
        {"window-modal window over it", &main, Qt::WindowModal, true, false},
        {"window-modal window over another window", &other, Qt::WindowModal, true, true},
        {"modal window closed again", &main, Qt::ApplicationModal, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDialog dialog(row.parent);
        dialog.setWindowModality(row.modality);
        if (row.shown)
            dialog.show();
        EXPECT_EQ(vl::app::WindowEnabled(main), row.expected);
    }
    main.setEnabled(false);
    EXPECT_FALSE(vl::app::WindowEnabled(main));
}

// Each of the program's writes to a device whose link drops: its result box runs its own loop, in
// which the connect sequencer ticks. While the box is open the sequencer waits (it goes on
// ticking instead of connecting to the start-up address); after the answer it goes on.
struct WriteBoxCase {
    const char* name;
    std::function<void(frmMain&)> write;
    const char* adviceLine;  // the tail of the flash-error box
    bool reconnects;         // afterwards; a failed firmware update keeps the program away
    const char* reconnectedBox;  // the box the reconnection shows, if any
};

void PrintTo(const WriteBoxCase& row, std::ostream* out) { *out << row.name; }

class WriteResultBoxTest : public ConnectedMainWindowTest, public ::testing::WithParamInterface<WriteBoxCase> {};

TEST_P(WriteResultBoxTest, TheSequencerWaitsUntilTheBoxIsAnswered)
{
    const WriteBoxCase& c = GetParam();
    ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
    ASSERT_TRUE(WriteFile(home.FilePath(QStringLiteral("ImageData/VL_315A.mem")), ImageFileBytes(3 * 256 + 40)));
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    int ticks = 0;
    QObject::connect(&window->Flow()->trmVLInitialize(), &VBTimer::Timer, [&ticks] { ++ticks; });
    // The device answers the write's first ping, then closes the connection.
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("close-after:cmd=%1,times=1").arg(protocol::Cmd_Ping)));
    bool waited = false;
    bool connectedInside = true;
    boxes.expect(QString::fromLatin1(c.adviceLine), vbOK, [&] {
        const int before = ticks;
        waited = WaitUntil([&] { return ticks >= before + 3; });
        connectedInside = window->gobjVL()->ConnectionState() != vlNotConnected;
    });
    if (c.reconnectedBox)
        boxes.expect(QString::fromLatin1(c.reconnectedBox));

    c.write(*window);

    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_TRUE(waited) << "the sequencer acted inside the box";
    EXPECT_FALSE(connectedInside);
    if (c.reconnects)
        EXPECT_TRUE(WaitUntil([&] { return window->StatusText(2) == QLatin1String("Initialized"); }, 15000));
    else
        EXPECT_TRUE(WaitUntil([&] { return !window->Flow()->trmVLInitialize().Enabled(); }));
    EXPECT_EQ(boxes.shown().size(), c.reconnectedBox ? 2U : 1U);
    // Deleted here, not left to a deferred delete that no loop runs any more; deleting one
    // window can delete others, so the list is looked at again after each delete.
    for (;;) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto list = std::find_if(windows.begin(), windows.end(), [](QWidget* w) {
            return qobject_cast<vl::app::frmParameterList*>(w) != nullptr;
        });
        if (list == windows.end())
            break;
        delete *list;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WriteResultBoxTest,
    ::testing::Values(
        // The settings write's copy restores nothing: the unit's records were not erased.
        WriteBoxCase{"SaveSettings", [](frmMain& w) { w.Settings()->SaveSettings(); },
                     "Please try saving the settings again", true, nullptr},
        WriteBoxCase{"FirmwareUpdate",
                     [](frmMain& w) {
                         ASSERT_TRUE(w.ShowPanel(5, false));
                         w.Firmware()->FU_cmdUpdateFlash_Click();
                     },
                     "Please try reflashing the VL again", false, nullptr},
        WriteBoxCase{"ParameterListSaveAll",
                     [](frmMain& w) {
                         auto* list = new vl::app::frmParameterList(vl::app::ParameterListHost{&w, {}}, w.gobjVL());
                         list->setAttribute(Qt::WA_DeleteOnClose);
                         list->show();
                         list->cmdSaveAllSettings->click();
                     },
                     // The erase request went out unanswered: the unit may have lost its
                     // firmware, and the reconnection says to repeat the firmware update.
                     "Please try reflashing the VL again", true, vl::app::kInterruptedFirmwareText}),
    [](const ::testing::TestParamInfo<WriteBoxCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
