// The program's end asked for in each of its ways (the window's close, File > Exit, SIGTERM,
// SIGINT, SIGHUP) while the program stands at each moment where a unit is written or about to
// be: the real main window in this process, run by the application's event loop as the program's
// main runs it, over simulated units. The request comes from inside the nested waits, as an
// operator's click or a signal does. Every row: the loop ends (status 0), the window hid only
// once no write ran and the loop ended only from its outermost level, the unit ends whole (what
// was being written, or untouched), a bulk run's log tells what came of every target, and the
// options were saved.

#include "tests/app/shell/connection/BulkRunOnSimulator.h"
#include "tests/support/HideWatch.h"
#include "tests/support/TerminationRequests.h"

#include "editor/SaveSettings.h"
#include "program/AppState.h"
#include "program/BulkUpdateLog.h"
#include "program/ConnectionFlow.h"
#include "shell/MainMenus.h"
#include "shell/MainWindowBody.h"
#include "shell/PanelSwitcher.h"
#include "utilities/FirmwarePanel.h"
#include "wizards/WizardCodes.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "platform/MsgBox.h"
#include "platform/SettingsStore.h"
#include "platform/SteadyClock.h"
#include "sim/Fault.h"
#include "sim/FlashRecords.h"
#include "tests/support/ImageFiles.h"

#include <vl_link/Protocol.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidgetSelectionRange>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <optional>
#include <map>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

// The link's reply to the unit's first download request, held back: the connection stands
// "being made" that long.
const QString kSlowDownload = QStringLiteral("delay:cmd=20,value=800");
constexpr std::uint32_t kReachLimitMs = 30000;
constexpr std::uint32_t kEndLimitMs = 30000;

enum class Way { WindowClose, FileExit, Sigterm, Sigint, Sighup };

const char* WayName(Way way)
{
    switch (way) {
    case Way::WindowClose: return "WindowClose";
    case Way::FileExit: return "FileExit";
    case Way::Sigterm: return "Sigterm";
    case Way::Sigint: return "Sigint";
    case Way::Sighup: return "Sighup";
    }
    return "";
}

class ProgramEndTest;

// One moment the request meets. `start` starts the program (and may connect it); `open` runs as
// the loop's first event and may stay in the write's waits; `reached` is looked at every 5 ms;
// `check` looks at the units and the log after the loop has ended.
struct Moment {
    const char* name;
    std::function<void(ProgramEndTest&)> start;
    std::function<void(ProgramEndTest&)> open;
    std::function<bool(ProgramEndTest&)> reached;
    std::function<void(ProgramEndTest&)> check;
};

class ProgramEndTest : public BulkRunOnSimulator,
                       public ::testing::WithParamInterface<std::tuple<Way, const Moment*>> {
public:
    void SetUp() override
    {
        BulkRunOnSimulator::SetUp();
        termination.emplace(window);
    }

    void TearDown() override
    {
        termination.reset();
        BulkRunOnSimulator::TearDown();
    }

    std::optional<vl::test::TerminationRequestsTo> termination;
    int boots = 0;  // a unit's restarts when the moment was set up

    vl::ConnectionState State() const { return window->gobjVL() ? window->gobjVL()->ConnectionState() : vlNotConnected; }
    bool BeingConnected() const { return State() == vlConnecting || State() == vlInitializing; }
    bool Writing() const
    {
        return window->gobjVL()->WriteRunning() || window->Firmware()->UpdateRunning() || window->Settings()->SaveRunning();
    }

    vl::app::WizardPanel& Wizard() const
    {
        return *qobject_cast<vl::app::WizardPanel*>(window->Body()->PanelWidget(vl::app::kWizardPanel));
    }

    void Ask(Way way)
    {
        switch (way) {
        case Way::WindowClose: window->close(); break;
        case Way::FileExit: Choose("mnuFileExit"); break;
        case Way::Sigterm: std::raise(SIGTERM); break;
        case Way::Sigint: std::raise(SIGINT); break;
        case Way::Sighup: std::raise(SIGHUP); break;
        }
    }

};

TEST_P(ProgramEndTest, WaitsForTheWriteThenEndsTheLoopWithTheUnitWholeAndTheOptionsSaved)
{
    const auto [way, moment] = GetParam();
    ASSERT_NO_FATAL_FAILURE(moment->start(*this));
    vl::app::ProgramState().options.glngSortBy = 2;

    static constexpr int kNeverReached = 98;
    static constexpr int kNeverEnded = 99;
    bool asked = false;
    bool hidden = false;
    bool hiddenWhileWriting = false;
    bool endedWhileWriting = false;
    int endedAtLevel = -1;
    std::uint32_t askedAt = 0;
    const std::uint32_t started = TickCount();
    HideWatch hide([&] {
        hidden = true;
        hiddenWhileWriting = hiddenWhileWriting || Writing();
    });
    window->installEventFilter(&hide);
    // What the program's main connects, and what the loop's end met.
    QObject::connect(&window->Termination(), &vl::app::ProgramTermination::Ended, qApp, [&] {
        endedWhileWriting = Writing();
        endedAtLevel = QThread::currentThread()->loopLevel();
        QCoreApplication::quit();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!asked && moment->reached(*this)) {
            asked = true;
            askedAt = TickCount();
            Ask(way);
        }
        if (!asked && TicksSince(started) > kReachLimitMs)
            QCoreApplication::exit(kNeverReached);
        if (asked && TicksSince(askedAt) > kEndLimitMs)
            QCoreApplication::exit(kNeverEnded);
    });
    watch.start(5);
    QTimer::singleShot(0, [&] {
        if (moment->open)
            moment->open(*this);
    });
    const int status = QApplication::exec();
    watch.stop();
    window->removeEventFilter(&hide);

    ASSERT_TRUE(asked) << "the moment was never reached";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(hiddenWhileWriting) << "the window went while a write ran";
    EXPECT_FALSE(endedWhileWriting);
    EXPECT_EQ(endedAtLevel, 1) << "the loop ended with a wait on the stack";
    EXPECT_FALSE(Writing());
    EXPECT_FALSE(vl::app::DeviceWritesMayStart());
    EXPECT_EQ(GetSetting(QStringLiteral("Options"), QStringLiteral("SortBy")), QStringLiteral("2"));
    EXPECT_FALSE(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft")).isEmpty());
    moment->check(*this);
}

// Unit 1 connected through "sip", its settings noted.
void StartConnected(ProgramEndTest& t, int units = 1)
{
    for (int n = 1; n <= units; ++n)
        t.AddUnit(n);
    ASSERT_NO_FATAL_FAILURE(t.StartUnits());
    ASSERT_NO_FATAL_FAILURE(t.StartProgram(QStringLiteral("nss sip") + DeviceIP(1)));
    ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(1); }, 20000));
    t.NoteFlashes();
}

QStringList Attempted(int n) { return {QStringLiteral("Attempting connection -  ") + DeviceIP(n)}; }
QStringList NotFlashed(int n) { return {QStringLiteral("Not flashed: the program was ended - ") + DeviceIP(n)}; }
const QString kRunEnded = QStringLiteral("BFU Stopped: the program was ended");

const Moment kFirmwareUpdate{
    "FirmwareUpdate",
    [](ProgramEndTest& t) {
        ASSERT_NO_FATAL_FAILURE(StartConnected(t));
        t.Choose("mnuViewFlashUtility");
        auto* images = t.window->Firmware()->FU_cboFirmwareImage;
        images->setCurrentIndex(images->findText(QStringLiteral("VL 3.16A")));
        ASSERT_GE(images->currentIndex(), 0);
    },
    [](ProgramEndTest& t) { t.window->Firmware()->FU_cmdUpdateFlash->click(); },
    [](ProgramEndTest& t) { return t.window->gobjVL()->WriteRunning(); },
    [](ProgramEndTest& t) { t.ExpectFlashed(1); },
};

const Moment kSettingsWrite{
    "SettingsWrite",
    [](ProgramEndTest& t) { ASSERT_NO_FATAL_FAILURE(StartConnected(t)); },
    [](ProgramEndTest& t) {
        t.window->gobjVL()->Parameter_1()->set_strVL_Name(QStringLiteral("VL-Kept"));
        t.Choose("mnuCommandsSaveSettings");
    },
    [](ProgramEndTest& t) { return t.window->gobjVL()->WriteRunning(); },
    [](ProgramEndTest& t) {
        EXPECT_EQ(vl::sim::FlashRecords::Read(t.Unit(1).GetFlash()).vlName, QStringLiteral("VL-Kept"));
        EXPECT_TRUE(vl::sim::FlashRecords::ParameterRecordValid(t.Unit(1).GetFlash(), proto::Area_Par1));
        EXPECT_EQ(t.Unit(1).GetFlash().Area(proto::Area_Boot), t.before[1].left(16384));
    },
};

const Moment kBulkTargetBeingConnected{
    "BulkTargetBeingConnected",
    [](ProgramEndTest& t) {
        t.AddUnit(1).SetFault(*vl::sim::ParseFaultRule(kSlowDownload));
        t.AddUnit(2);
        ASSERT_NO_FATAL_FAILURE(t.StartUnits());
        ASSERT_NO_FATAL_FAILURE(t.StartProgram(QStringLiteral("nss"), t.StartRun({1, 2})));
    },
    {},
    [](ProgramEndTest& t) {
        const vl::app::BulkUpdateState& bfu = vl::app::BFUState();
        return bfu.gblnBFURunning && bfu.glngBFUIndex == 1 && bfu.blnTargetOpen && t.BeingConnected();
    },
    [](ProgramEndTest& t) {
        t.ExpectUntouched(1);
        t.ExpectUntouched(2);
        t.ExpectLog(Attempted(1) + NotFlashed(1) + NotFlashed(2) + QStringList{kRunEnded});
    },
};

const Moment kBulkTargetBeingFlashed{
    "BulkTargetBeingFlashed",
    [](ProgramEndTest& t) {
        t.AddUnit(1);
        t.AddUnit(2);
        ASSERT_NO_FATAL_FAILURE(t.StartUnits());
        ASSERT_NO_FATAL_FAILURE(t.StartProgram(QStringLiteral("nss"), t.StartRun({1, 2})));
    },
    {},
    [](ProgramEndTest& t) {
        return vl::app::BFUState().gblnBFURunning && vl::app::BFUState().glngBFUIndex == 1 && t.window->gobjVL()->WriteRunning();
    },
    [](ProgramEndTest& t) {
        t.ExpectFlashed(1);
        t.ExpectUntouched(2);
        t.ExpectLog(Attempted(1)
                    + QStringList{QStringLiteral("Connect to Address - ") + DeviceIP(1) + QStringLiteral(" - Successful"),
                                  QStringLiteral("Attempting to download firmware - ") + kImageName,
                                  QStringLiteral("Download successful - ") + kImageName}
                    + NotFlashed(2) + QStringList{kRunEnded});
    },
};

// A two-unit serial run finished on unit 1 (chosen in the list): unit 1 is written and restarts,
// the list opens for the partner and unit 2, slow to answer, is chosen and being connected.
const Moment kWizardPartnerBeingConnected{
    "WizardPartnerBeingConnected",
    [](ProgramEndTest& t) {
        t.AddUnit(1);
        t.AddUnit(2).SetFault(*vl::sim::ParseFaultRule(kSlowDownload));
        ASSERT_NO_FATAL_FAILURE(t.StartUnits());
        auto picks = std::make_shared<int>(0);
        ASSERT_NO_FATAL_FAILURE(t.StartProgram(QStringLiteral("nss"), [picks](vl::app::frmSelectVL& list) {
            EveryDeviceList::Pick((*picks)++ == 0 ? 1 : 2)(list);
        }));
        ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(1); }, 20000));
        t.NoteFlashes();
    },
    [](ProgramEndTest& t) {
        ASSERT_TRUE(t.window->ShowPanel(vl::app::kWizardPanel, false));
        t.window->Panels()->LockAllViews(vl::app::kWizardPanel);
        vl::app::WizardEngine& engine = t.Wizard().Engine();
        engine.SetRunningButtons();
        const auto run = engine.mobjWizard();
        run->set_WizardType(1);
        run->set_lngNumberOfVLsToConfigure(2);
        run->set_lngTypeOfSerialConfiguration(0);
        vl::app::clsVL_Wizard& one = *run->VL_1();
        one.set_lngSerial_Enabled(1);
        one.set_lngSerial_Baud_Rate(19200);
        engine.SetFrameVisible(run->lngCurrentFrame(), false);
        run->set_lngCurrentFrame(vl::app::kFinishingFrame);
        engine.WZ_Navigate(-1);
        ASSERT_EQ(t.Wizard().WZ_cmdNext->text(), QStringLiteral("Finish"));
        t.Wizard().WZ_cmdNext->click();
    },
    [](ProgramEndTest& t) {
        return vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending && t.BeingConnected()
            && vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP == DeviceIP(2);
    },
    [](ProgramEndTest& t) {
        // Unit 1's write was over before the moment: its record reads whole.
        EXPECT_TRUE(vl::sim::FlashRecords::ParameterRecordValid(t.Unit(1).GetFlash(), proto::Area_Par1));
        t.ExpectUntouched(2);
        EXPECT_FALSE(vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending);
    },
};

// Unit 1 connected with the engineering menus, Constant Transmit chosen: whichever way the program
// ends, the unit gets the "off" and is left as it was found.
const Moment kConstantTransmitOn{
    "ConstantTransmitOn",
    [](ProgramEndTest& t) {
        t.AddUnit(1);
        ASSERT_NO_FATAL_FAILURE(t.StartUnits());
        ASSERT_NO_FATAL_FAILURE(t.StartProgram(QStringLiteral("nss kwo sip") + DeviceIP(1)));
        ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(1); }, 20000));
        t.NoteFlashes();
        t.Choose("mnuCommandsConstantTransmit");
        ASSERT_TRUE(t.Unit(1).Radio().constantTransmit);
        ASSERT_TRUE(t.window->Menus()->mnuCommandsConstantTransmit->isChecked());
        t.Unit(1).ClearLog();
    },
    {},
    [](ProgramEndTest&) { return true; },
    [](ProgramEndTest& t) {
        EXPECT_FALSE(t.Unit(1).Radio().constantTransmit) << "left transmitting";
        // The status poll may have run meanwhile; the "off" is the last request.
        const QVector<int> codes = t.Unit(1).Log().TcpCodes();
        EXPECT_EQ(codes.count(proto::Cmd_TestSubCommand), 1);
        EXPECT_EQ(codes.value(codes.size() - 1), proto::Cmd_TestSubCommand);
        t.ExpectUntouched(1);
    },
};

// Unit 1's firmware update was cut (its firmware is incomplete) and a network scan then asked for
// the reset on leaving: the program ends without restarting the unit, which would not start again.
const Moment kIncompleteFirmwareAfterANetworkScan{
    "IncompleteFirmwareAfterANetworkScan",
    [](ProgramEndTest& t) {
        ASSERT_NO_FATAL_FAILURE(StartConnected(t));
        vl::sim::FaultRule cut;
        cut.fault = vl::sim::Fault::CutWrite;
        cut.value = static_cast<int>(proto::kMainBase);
        cut.times = 1;
        t.Unit(1).SetFault(cut);
        t.boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
        t.boxes.expect(QString::fromLatin1(vl::app::kInterruptedFirmwareText));
        ASSERT_EQ(t.window->gobjVL()->Write_Flash(false, t.home.FilePath(QStringLiteral("ImageData/") + kImageName), false),
                  Flash_Error);
        ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(1) && t.window->gobjVL()->InterruptedFirmwareWrite(); }, 20000));
        // As the Diagnostic Utility's or the Wireless panel's Scan leaves it.
        t.window->Flow()->mblnResetOnLeave = true;
        t.boots = t.Unit(1).Boots();
        t.Unit(1).ClearLog();
    },
    {},
    [](ProgramEndTest& t) { return t.boxes.shown().size() == 2u; },
    [](ProgramEndTest& t) {
        EXPECT_FALSE(t.Unit(1).Log().TcpCodes().contains(proto::Cmd_Reboot)) << "restarted with its firmware incomplete";
        EXPECT_EQ(t.Unit(1).Boots(), t.boots);
    },
};

const Moment* const kMoments[] = {&kFirmwareUpdate,         &kSettingsWrite,
                                  &kBulkTargetBeingConnected, &kBulkTargetBeingFlashed,
                                  &kWizardPartnerBeingConnected, &kConstantTransmitOn,
                                  &kIncompleteFirmwareAfterANetworkScan};

INSTANTIATE_TEST_SUITE_P(
    WaysAndMoments, ProgramEndTest,
    ::testing::Combine(::testing::Values(Way::WindowClose, Way::FileExit, Way::Sigterm, Way::Sigint, Way::Sighup),
                       ::testing::ValuesIn(kMoments)),
    [](const ::testing::TestParamInfo<std::tuple<Way, const Moment*>>& p) {
        return std::string(WayName(std::get<0>(p.param))) + "_" + std::get<1>(p.param)->name;
    });

}  // namespace
}  // namespace vl::test
