#include "shell/MainMenus.h"

#include "program/AppState.h"
#include "program/FlashResultMessages.h"

#include "common/MasterLoginPassPhrase.h"
#include "platform/SettingsStore.h"
#include "sim/Device.h"
#include "sim/Fault.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/SimDevices.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vl::test {
namespace {

using vl::app::MainMenus;

const QString kDeviceIP = QStringLiteral("10.77.0.31");

// The menus of a plain main window over a real controller and one simulated device, with the
// program's own windows and link timings short enough for a reset.
class MenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        previousSettings = SetSettingsFile(home.filePath(QStringLiteral("settings.ini")));
        vl::link::LinkTimings timings = ShortLinkTimings();
        timings.rebootPingWait = 200;
        timings.rebootWait = 1000;
        timings.rebootRounds = 2;
        vl::link::SetTimings(timings);
        vl::app::ProgramState() = {};
        vl::app::ProgramSwitches().gblnShowHiddenMenus = true;

        device = StartSimDevice(kDeviceIP, 0, [](vl::sim::DeviceConfig& config) { config.rebootMs = 50; });
        ASSERT_FALSE(HasFailure());

        controller = std::make_unique<clsEthernetController>();
        QObject::connect(controller.get(), &clsEthernetController::ConnectionChanged, [this](ConnectionState s) {
            states.push_back({s, window && window->isEnabled()});
        });

        window = std::make_unique<QMainWindow>();
        window->setWindowTitle(QStringLiteral("Vexlo Vantelo"));
        vl::app::MainMenusHost host;
        host.controller = [this] { return controller.get(); };
        host.connectionState = [this] { return controller->ConnectionState(); };
        host.connectionBeingMade = [this] { return beingMade; };
        vl::app::UseStandardMenuWindows(host, {window.get(), host.controller, [this](bool s) { suspendPolling = s; }});
        menus = new MainMenus(window->menuBar(), window.get(), host);
        window->show();
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        window.reset();
        controller.reset();
        device.reset();
        vl::app::ProgramState() = {};
        vl::link::ResetTimings();
        ClearVLImages();
        blnUnlocked = false;
        SetSettingsFile(previousSettings);
    }

    bool Connect()
    {
        if (!controller->Connect(kDeviceIP, QString(), QString()))
            return false;
        return WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 10000);
    }

    void SetFault(const char* rule)
    {
        QString error;
        const auto parsed = vl::sim::ParseFaultRule(QString::fromLatin1(rule), &error);
        ASSERT_TRUE(parsed) << error.toStdString();
        device->SetFault(*parsed);
    }

    QTemporaryDir home;
    QString previousSettings;
    ScriptedMsgBoxes boxes;
    std::unique_ptr<vl::sim::Device> device;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<QMainWindow> window;
    MainMenus* menus = nullptr;
    bool suspendPolling = false;
    bool beingMade = false;
    struct Event {
        ConnectionState state;
        bool windowEnabled;
    };
    std::vector<Event> states;
};

TEST_F(MenuCommandsTest, ResetVLShowsTheResultBoxAndGivesTheWindowBack)
{
    struct Row {
        const char* name;
        std::function<void()> prepare;
        const char* title;  // nullptr: no box
        const char* text;
    };
    const Row rows[] = {
        {"not connected", [] {}, "Initialization Error", "The Ethernet Controller has not been initialized!"},
        {"write operations locked", [this] { ASSERT_TRUE(Connect()); }, "DLL Error", "Dll Error!"},
        // The reset that was not done says so (the box ended at its first line before).
        {"device keeps answering after the reboot request",
         [this] {
             ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
             SetFault("nak:cmd=31");
         },
         "Flash Error", "An error has occured during the flash up process!\r\nThe VL was not restarted."},
        {"device restarts", [this] { device->ClearFaults(); }, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        ASSERT_FALSE(HasFatalFailure());
        if (row.title)
            boxes.expect(QString::fromLatin1(row.text));
        const std::size_t shownBefore = boxes.shown().size();
        device->ClearLog();
        states.clear();
        menus->mnuCommandsResetVL->trigger();

        EXPECT_TRUE(window->isEnabled());
        ASSERT_EQ(boxes.shown().size(), shownBefore + (row.title ? 1 : 0));
        if (row.title) {
            const MsgBoxCall& box = boxes.shown().back();
            EXPECT_EQ(box.title, QString::fromLatin1(row.title));
            EXPECT_EQ(box.prompt, QString::fromLatin1(row.text));
            EXPECT_EQ(box.style, vbOKOnly | vbCritical);
        }
    }
    // The successful reset asked the device to reboot, and the connection dropped while the
    // window was disabled, so that no disconnection message appears.
    EXPECT_TRUE(device->Log().TcpCodes().contains(vl::protocol::Cmd_Reboot));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front().state, vlNotConnected);
    EXPECT_FALSE(states.front().windowEnabled);
    EXPECT_NE(controller->ConnectionState(), vlConnected);
}

// A unit whose firmware may be incomplete is not restarted, and the box says why and names the
// firmware update that completes it: one whose last firmware update was cut, and one whose boot
// block reads erased with nothing kept for it (only a firmware update's erase erases it).
struct IncompleteFirmwareRow {
    const char* name;
    bool cutFirmwareUpdate;  // else: the boot block erased before this run
    const char* title;
    const char* text;
};

void PrintTo(const IncompleteFirmwareRow& row, std::ostream* os) { *os << row.name; }

class ResetVLOfIncompleteFirmwareTest : public MenuCommandsTest,
                                        public ::testing::WithParamInterface<IncompleteFirmwareRow> {};

TEST_P(ResetVLOfIncompleteFirmwareTest, RestartsNothingAndNamesTheFirmwareUpdate)
{
    const IncompleteFirmwareRow& row = GetParam();
    vl::link::LinkTimings timings = vl::link::Timings();
    timings.requestWait = 500;
    timings.eraseWait = 1000;
    timings.firmwarePingWait = 500;
    vl::link::SetTimings(timings);
    if (row.cutFirmwareUpdate) {
        const QString image = home.filePath(QStringLiteral("image.mem"));
        ASSERT_TRUE(WriteFile(image, ImageFileBytes(4 * 256)));
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        vl::sim::FaultRule cut;
        cut.fault = vl::sim::Fault::CutWrite;
        cut.value = static_cast<int>(vl::protocol::kBootBase + 40 * 256);
        cut.times = 1;
        device->SetFault(cut);
        ASSERT_EQ(controller->Write_Flash(false, image, false), Flash_Error);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(controller->InterruptedFirmwareWrite());
    } else {
        device->PowerOff();
        ASSERT_TRUE(device->GetFlash().Erase(vl::protocol::Area_Boot));
        ASSERT_TRUE(device->PowerOn());
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
    }

    device->ClearLog();
    const int boots = device->Boots();
    boxes.expect(QString::fromLatin1(row.text));
    menus->mnuCommandsResetVL->trigger();

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().back().title, QString::fromLatin1(row.title));
    EXPECT_EQ(boxes.shown().back().prompt, QString::fromLatin1(row.text));
    EXPECT_EQ(boxes.shown().back().style, vbOKOnly | vbCritical);
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
    EXPECT_EQ(device->Boots(), boots) << "not restarted";
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
    EXPECT_TRUE(window->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Units, ResetVLOfIncompleteFirmwareTest,
    ::testing::Values(IncompleteFirmwareRow{"FirmwareUpdateCut", true, "Firmware Error",
                                            "The VL was not restarted: the last firmware update of this\r\n"
                                            "VL was interrupted and its firmware is incomplete, so it\r\n"
                                            "would not start again. Repeat the firmware update first\r\n"
                                            "(Firmware Utility); it restarts the VL when it is complete."},
                      IncompleteFirmwareRow{"BootBlockErasedNothingKept", false, "Firmware Error",
                                            "The VL was not restarted: its boot block is erased,\r\n"
                                            "so the program cannot tell whether its firmware is\r\n"
                                            "complete, and a restart might leave it unable to\r\n"
                                            "start again. A firmware update (Firmware Utility)\r\n"
                                            "restarts it at the end of the update."}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MenuCommandsTest, ConstantTransmitMarkFollowsWhatTheDeviceAccepts)
{
    ASSERT_TRUE(Connect());
    QAction* item = menus->mnuCommandsConstantTransmit;
    struct Row {
        const char* name;
        const char* fault;  // nullptr: the device accepts
        bool markAfter;
        bool transmitting;
    };
    const Row rows[] = {
        {"switching on refused", "nak:cmd=95,times=1", false, false},
        {"switched on", nullptr, true, true},
        {"switching off refused", "nak:cmd=95,times=1", true, true},
        {"switched off", nullptr, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.fault)
            SetFault(row.fault);
        item->trigger();
        EXPECT_EQ(item->isChecked(), row.markAfter);
        EXPECT_EQ(device->Radio().constantTransmit, row.transmitting);
    }
}

// Chosen while a connection is being made, the test mode is not turned on then; when the attempt
// is over without the connection flow settling a connection for it, a box says it was not carried
// out.
TEST_F(MenuCommandsTest, ConstantTransmitChosenWhileAConnectionIsBeingMadeSendsNothing)
{
    ASSERT_TRUE(Connect());
    device->ClearLog();
    beingMade = true;
    menus->mnuCommandsConstantTransmit->trigger();
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
    EXPECT_FALSE(device->Radio().constantTransmit);
    EXPECT_FALSE(menus->mnuCommandsConstantTransmit->isChecked());
    EXPECT_TRUE(boxes.shown().empty());

    boxes.expect(QStringLiteral("Constant Transmit was not carried out"));
    beingMade = false;
    menus->ConnectionChanged();
    ASSERT_TRUE(WaitUntil([this] { return menus->HeldWindows() == 0; }, 2000));
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(device->Radio().constantTransmit);
}

// Constant Transmit chosen twice while a connection is being made, then what became of that
// connection when the connection flow settles it: carried out once in it, or, with nothing sent,
// the box that says why.
// What happens between the choice and the settling.
enum class Meanwhile {
    Nothing,
    Reconnected,  // right after the settling the connection ends and the same unit is connected again
    ItemGreyed,   // the login greys the item out
    MenusLocked,  // a profile edit or a wizard locks the views, and the menus with them
};

struct SettledRow {
    const char* name;
    bool completed;  // as the flow settles it
    Meanwhile meanwhile;
    int testCommands;  // test sub-commands the unit receives
    const char* box;   // nullptr: none
};

void PrintTo(const SettledRow& row, std::ostream* os) { *os << row.name; }

class HeldCommandSettledTest : public MenuCommandsTest, public ::testing::WithParamInterface<SettledRow> {};

const char* const kEnded = "Constant Transmit was not carried out: it was chosen while the connection to the VL was "
                           "being made.\r\nThat connection ended before it could be carried out.";
const char* const kNotOffered = "Constant Transmit was not carried out: it was chosen while the connection to the VL "
                                "was being made.\r\nThe connection made does not offer it now.";

const SettledRow kSettledRows[] = {
    {"Completed", true, Meanwhile::Nothing, 1, nullptr},
    {"EndedWithoutCompleting", false, Meanwhile::Nothing, 0, kEnded},
    {"CompletedButAnotherConnectionIsCurrent", true, Meanwhile::Reconnected, 0, kEnded},
    {"CompletedWithoutOfferingTheItem", true, Meanwhile::ItemGreyed, 0, kNotOffered},
    {"CompletedWithTheMenusLocked", true, Meanwhile::MenusLocked, 0, kNotOffered},
};

TEST_P(HeldCommandSettledTest, IsCarriedOutOnceInTheConnectionThatCompletedOrToldNotCarriedOut)
{
    const SettledRow& row = GetParam();
    ASSERT_TRUE(Connect());
    device->ClearLog();
    beingMade = true;
    menus->mnuCommandsConstantTransmit->trigger();
    menus->mnuCommandsConstantTransmit->trigger();
    EXPECT_EQ(menus->HeldWindows(), 1) << "chosen twice for the same connection: held once";
    // Chosen while it is being made: only its completion carries it out.
    menus->ConnectionChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(menus->HeldWindows(), 1);

    switch (row.meanwhile) {
    case Meanwhile::Nothing:
        break;
    case Meanwhile::Reconnected:
        break;
    case Meanwhile::ItemGreyed:
        menus->EnableLoginMenus(false);
        break;
    case Meanwhile::MenusLocked:
        for (QMenu* menu : menus->TopLevelMenus())
            menu->menuAction()->setEnabled(false);
        break;
    }
    device->ClearLog();
    if (row.box)
        boxes.expect(QString::fromLatin1(row.box));
    beingMade = false;
    menus->ConnectionSettled(row.completed);
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "carried out inside the settling";
    if (row.meanwhile == Meanwhile::Reconnected) {
        // Before the command's turn, the connection ends and the unit is connected again.
        controller->Disconnect();
        ASSERT_TRUE(Connect());
    }
    ASSERT_TRUE(WaitUntil([this] { return menus->HeldWindows() == 0; }, 2000));
    QCoreApplication::processEvents();

    EXPECT_EQ(device->Log().TcpCodes().count(vl::protocol::Cmd_TestSubCommand), row.testCommands);
    EXPECT_EQ(device->Radio().constantTransmit, row.testCommands == 1);
    EXPECT_EQ(menus->mnuCommandsConstantTransmit->isChecked(), row.testCommands == 1);
    EXPECT_EQ(boxes.shown().size(), row.box ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, HeldCommandSettledTest, ::testing::ValuesIn(kSettledRows),
                         [](const auto& p) { return std::string(p.param.name); });

// Chosen when the mark was off, and the connection completed finds the unit still in the mode
// (the mark set): what was asked for is already so, and nothing is sent.
TEST_F(MenuCommandsTest, HeldConstantTransmitLeavesAUnitAlreadyInTheModeAsItIs)
{
    ASSERT_TRUE(Connect());
    beingMade = true;
    menus->mnuCommandsConstantTransmit->trigger();
    // The connection's set-up sets the mark for a unit found in the mode.
    ASSERT_TRUE(controller->Set_TurnOnConstantTransmitMode());
    menus->SetConstantTransmitChecked(true);
    device->ClearLog();
    beingMade = false;
    menus->ConnectionSettled(true);
    ASSERT_TRUE(WaitUntil([this] { return menus->HeldWindows() == 0; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty());
    EXPECT_TRUE(device->Radio().constantTransmit);
    EXPECT_TRUE(menus->mnuCommandsConstantTransmit->isChecked());
    EXPECT_TRUE(boxes.shown().empty());
}

// Chosen again after its connection has completed but before the held choice's turn: the unit
// is reset once, by the held choice, and no box says a reset was not carried out.
TEST_F(MenuCommandsTest, ResetVLChosenAgainBeforeTheHeldChoicesTurnResetsTheUnitOnce)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
    beingMade = true;
    menus->mnuCommandsResetVL->trigger();
    device->ClearLog();
    beingMade = false;
    menus->ConnectionSettled(true);
    menus->mnuCommandsResetVL->trigger();
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "carried out before the held choice's turn";
    ASSERT_TRUE(WaitUntil([this] { return menus->HeldWindows() == 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(device->Log().TcpCodes().count(vl::protocol::Cmd_Reboot), 1);
    EXPECT_NE(controller->ConnectionState(), vlConnected);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MenuCommandsTest, ParameterListClosesWhenTheConnectionIsLost)
{
    ASSERT_TRUE(Connect());
    menus->mnuToolsParameterList->trigger();
    QPointer<QWidget> list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmParameterList"))
            list = w;
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(suspendPolling);

    controller->Disconnect();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(suspendPolling);
}

}  // namespace
}  // namespace vl::test
