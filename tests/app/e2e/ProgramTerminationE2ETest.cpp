// SIGTERM to this process while the main window stands in one state or another, against a
// vexlo-sim device: the signal reaches the window through the same request the program installs,
// every box and dialog closes with the answer that writes nothing, a running device write
// finishes first, and the window closes through its own close, which saves the options and the
// profile store.

#include "tests/app/e2e/DeviceListE2E.h"
#include "tests/app/e2e/EditorE2ETest.h"
#include "tests/app/e2e/StoredProfiles.h"

#include "devicelist/frmSelectVL.h"
#include "editor/ProfileStore.h"
#include "editor/WirelessPanel.h"
#include "shell/MainWindowBody.h"
#include "shell/PanelSwitcher.h"
#include "shell/frmMain.h"
#include "utilities/FirmwarePanel.h"
#include "wizards/WizardFinish.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "platform/MsgBox.h"
#include "platform/SettingsStore.h"
#include "platform/SteadyClock.h"
#include "tests/support/HideWatch.h"
#include "tests/support/TerminationRequests.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

constexpr std::uint32_t kEndLimitMs = 10000;
constexpr int kInitializedLimitMs = 30000;

// The text of the message box on the screen, or nothing.
QString VisibleBoxText()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box->text();
    return {};
}

QStringList VisibleWindows()
{
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            names << (window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                     : window->objectName());
    return names;
}

class ProgramTerminationE2ETest;

// One state the signal meets. `open` brings the window into it and may stay inside a modal loop
// until the termination closes it; `reached` tells when the state stands (looked at every 5 ms);
// `check` looks at what the state left behind once the window has closed.
struct TerminationRow {
    const char* name;
    const char* commandLine;
    std::function<void(ProgramTerminationE2ETest&)> open;
    std::function<bool(ProgramTerminationE2ETest&)> reached;
    std::function<void(ProgramTerminationE2ETest&)> check;
    // The profile store's names after the run, the built-in profile first.
    std::vector<QString> storedNames;
    bool realBoxes = false;  // the program's boxes are shown (nobody answers them), not scripted
    bool connects = true;    // the program connects to the device before the state is opened
};

void PrintTo(const TerminationRow& row, std::ostream* out) { *out << row.name; }

class ProgramTerminationE2ETest : public EditorE2ETest, public ::testing::WithParamInterface<TerminationRow> {
public:
    using EditorE2ETest::ChooseMenuItem;
    using EditorE2ETest::FlashParameter;
    using EditorE2ETest::OpenParameterList;
    using EditorE2ETest::WriteFirmwareImage;
    using ProgramE2ETest::sim;
    using ProgramE2ETest::window;

    // Set by a row whose `open` runs a list window's modal loop: the main window was still shown
    // when that loop ended, so the list was closed by its own Cancel, not unwound by the main
    // window's close.
    bool listEndedBeforeMainWindow = false;
    // Answers the device list a row expects, while the test runs.
    std::unique_ptr<DeviceListScript> listScript;
    std::optional<vl::test::TerminationRequestsTo> termination;

    void SetUp() override
    {
        EditorE2ETest::SetUp();
        termination.emplace(window);
    }

    void TearDown() override
    {
        listScript.reset();
        termination.reset();
        vl::app::gblnProfileAddMode = false;
        vl::app::gblnProfileEditMode = false;
        vl::app::gblnProfileEditOpen = false;
        EditorE2ETest::TearDown();
    }

    QString StorePath() const { return home.FilePath(QStringLiteral("DProfiles.vpf")); }

    void WriteStore() { WriteStoreOfOneProfile(StorePath()); }
    std::vector<QString> StoredNames() { return StoredProfileNames(StorePath()); }

    QString FlashedName() { return FlashParameter(1, 2, "strVL_Name").toString(); }

    vl::app::WizardPanel& Wizard() const
    {
        return *qobject_cast<vl::app::WizardPanel*>(window->Body()->PanelWidget(6));
    }

    // A box that begins with `text` is on the screen.
    bool BoxOpen(const char* text)
    {
        const QString shown = VisibleBoxText();
        if (shown.isEmpty())
            return false;
        if (shown.startsWith(QLatin1String(text)))
            return true;
        // A box nobody expected would wait for ever: it fails the test and is closed.
        ADD_FAILURE() << "unexpected box: " << shown.toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->done(0);
        return false;
    }

    // What the run saw from the signal on.
    struct Ending {
        bool signalled = false;
        bool closed = false;             // the main window hid
        bool closedDuringWrite = false;  // ... while a device write ran
        std::uint32_t msToQuit = 0;
        int exitCode = -1;
    };

    static constexpr int kNeverReached = 98;
    static constexpr int kNeverQuit = 99;

    // Runs the application's event loop as the program's main runs it, `open` its first event,
    // and sends SIGTERM to this process as soon as `reached` holds. The loop ends with the
    // application's quit, or past the limits with kNeverReached or kNeverQuit.
    Ending TerminateWhen(const std::function<bool()>& reached, const std::function<void()>& open)
    {
        Ending ending;
        const std::uint32_t started = TickCount();
        std::uint32_t signalledAt = 0;
        HideWatch closing([&] {
            ending.closed = true;
            ending.closedDuringWrite = window->gobjVL() && window->gobjVL()->WriteRunning();
        });
        window->installEventFilter(&closing);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!ending.signalled && reached()) {
                ending.signalled = true;
                signalledAt = TickCount();
                std::raise(SIGTERM);
            }
            if (!ending.signalled && TicksSince(started) > static_cast<std::uint32_t>(kInitializedLimitMs))
                QCoreApplication::exit(kNeverReached);
            if (ending.signalled && TicksSince(signalledAt) > 2 * kEndLimitMs)
                QCoreApplication::exit(kNeverQuit);
        });
        watch.start(5);
        // What the program's main connects.
        const QMetaObject::Connection quit = QObject::connect(&window->Termination(), &vl::app::ProgramTermination::Ended,
                                                              qApp, &QCoreApplication::quit);
        QTimer::singleShot(0, [&] { open(); });
        ending.exitCode = QApplication::exec();
        QObject::disconnect(quit);
        ending.msToQuit = TicksSince(signalledAt);
        window->removeEventFilter(&closing);
        return ending;
    }
};

TEST_P(ProgramTerminationE2ETest, EndsInTimeWithoutAWriteAnsweredAndSavesWhatTheCloseSaves)
{
    const TerminationRow& row = GetParam();
    StartSim({QStringLiteral("--reboot-ms"), QStringLiteral("300")});
    ASSERT_FALSE(HasFatalFailure());
    WriteStore();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QString::fromLatin1(row.commandLine));
    if (row.connects) {
        ASSERT_TRUE(WaitForInitialized());
    }
    vl::app::ProgramState().options.glngSortBy = 2;
    std::optional<MsgBoxResponder> scripted;
    if (row.realBoxes)
        scripted = vl::SetMsgBoxResponder({});

    const Ending ending = TerminateWhen([&] { return row.reached(*this); }, [&] { row.open(*this); });
    if (scripted)
        vl::SetMsgBoxResponder(*scripted);

    ASSERT_TRUE(ending.signalled) << "the state was never reached";
    EXPECT_EQ(ending.exitCode, 0) << "open: " << VisibleWindows().join(' ').toStdString();
    EXPECT_LE(ending.msToQuit, kEndLimitMs);
    EXPECT_TRUE(ending.closed);
    EXPECT_FALSE(ending.closedDuringWrite);
    EXPECT_TRUE(VisibleWindows().isEmpty()) << VisibleWindows().join(' ').toStdString();
    EXPECT_EQ(GetSetting(QStringLiteral("Options"), QStringLiteral("SortBy")), QStringLiteral("2"));
    EXPECT_FALSE(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft")).isEmpty());
    EXPECT_EQ(StoredNames(), row.storedNames);
    row.check(*this);
}

void NoWrite(ProgramTerminationE2ETest& t)
{
    EXPECT_EQ(t.FlashedName(), QStringLiteral("VL-1"));
    EXPECT_EQ(t.sim->Boots(1), 1);
}

const std::vector<QString> kConnectedStore{"Default IS Profile", "Stored", "Default"};

const TerminationRow kRows[] = {
    // Without an address the device list opens; the signal meets it while its refresh waits for
    // the devices, which puts its close off.
    {"DeviceListRefreshing", "nss",
     [](ProgramTerminationE2ETest&) {},
     [](ProgramTerminationE2ETest&) {
         auto* list = qobject_cast<vl::app::frmSelectVL*>(QApplication::activeModalWidget());
         return list && list->mblnScanInProgress;
     },
     NoWrite, {"Default IS Profile", "Stored"}, false, false},
    {"AboutOpen", "nss sip10.77.0.11",
     [](ProgramTerminationE2ETest& t) { t.ChooseMenuItem("mnuHelpAbout"); },
     [](ProgramTerminationE2ETest&) {
         QWidget* modal = QApplication::activeModalWidget();
         return modal && modal->objectName() == QLatin1String("frmAbout");
     },
     NoWrite, kConnectedStore},
    // The close's save question (Yes/No/Cancel) is answered No: the edit is not written, and the
    // close is not refused.
    {"UnsavedEdit", "nss sip10.77.0.11",
     [](ProgramTerminationE2ETest& t) {
         t.window->gobjVL()->Parameter_1()->set_strVL_Name(QStringLiteral("VL-Unsaved"));
     },
     [](ProgramTerminationE2ETest&) { return true; }, NoWrite, kConnectedStore},
    // The operator's own close asks the save question (Yes/No/Cancel), which nobody answers: it
    // closes with No, and that close goes ahead.
    {"SaveQuestionOpen", "nss sip10.77.0.11",
     [](ProgramTerminationE2ETest& t) {
         t.window->gobjVL()->Parameter_1()->set_strVL_Name(QStringLiteral("VL-Unsaved"));
         t.window->close();
     },
     [](ProgramTerminationE2ETest& t) { return t.BoxOpen("You have made changes to the configuration of the VL."); },
     NoWrite, kConnectedStore, true},
    // The signal arrives inside the write's wait: the write completes, then the window closes.
    {"SettingsWriteRunning", "nss sip10.77.0.11",
     [](ProgramTerminationE2ETest& t) {
         t.window->gobjVL()->Parameter_1()->set_strVL_Name(QStringLiteral("VL-Kept"));
         t.ChooseMenuItem("mnuCommandsSaveSettings");
     },
     [](ProgramTerminationE2ETest& t) { return t.window->gobjVL()->WriteRunning(); },
     [](ProgramTerminationE2ETest& t) {
         EXPECT_EQ(t.FlashedName(), QStringLiteral("VL-Kept"));
         EXPECT_EQ(t.FlashParameter(1, 2, "strNetwork_Name").toString(), QStringLiteral("Office"));
     },
     kConnectedStore},
    {"ParameterListOpen", "nss sip10.77.0.11 kwo",
     [](ProgramTerminationE2ETest& t) { t.ChooseMenuItem("mnuToolsParameterList"); },
     [](ProgramTerminationE2ETest&) {
         for (QWidget* w : QApplication::topLevelWidgets())
             if (qobject_cast<vl::app::frmParameterList*>(w) && w->isVisible())
                 return true;
         return false;
     },
     NoWrite, kConnectedStore},
    // The Parameter List's Save All flashes the whole device; the flash completes first.
    {"ParameterListFlashRunning", "nss sip10.77.0.11 kwo",
     [](ProgramTerminationE2ETest& t) {
         t.WriteFirmwareImage(QStringLiteral("VL_316A.mem"));
         const QPointer<vl::app::frmParameterList> list = t.OpenParameterList();
         ASSERT_TRUE(list);
         list->ParameterBox("txtVLName", 0)->setText(QStringLiteral("VL-Reflashed"));
         list->cmdSaveAllSettings->click();
     },
     [](ProgramTerminationE2ETest& t) { return t.window->gobjVL()->WriteRunning(); },
     [](ProgramTerminationE2ETest& t) { EXPECT_EQ(t.FlashedName(), QStringLiteral("VL-Reflashed")); },
     kConnectedStore},
    // The firmware update's DHCP offer (a device with its factory address and an older firmware)
    // is answered No by the end: the flash it would go on to is not started.
    {"FirmwareUpdateDhcpOfferOpen", "nss sip10.77.0.11",
     [](ProgramTerminationE2ETest& t) {
         t.WriteFirmwareImage(QStringLiteral("VL_316A.mem"));
         t.window->gobjVL()->Parameter_1()->set_strIP_Address(QStringLiteral("10.1.10.180"));
         t.window->gobjVL()->GeneralInformation()->set_strFirmware_Version(QStringLiteral("3.09"));
         t.ChooseMenuItem("mnuViewFlashUtility");
         t.window->Firmware()->FU_cmdUpdateFlash->click();
     },
     [](ProgramTerminationE2ETest& t) { return t.BoxOpen(vl::app::kDhcpOfferText); },
     [](ProgramTerminationE2ETest& t) {
         NoWrite(t);
         EXPECT_FALSE(t.sim->TcpCodes(1).contains(vl::protocol::Cmd_EraseAll)) << "the flash began";
     },
     kConnectedStore, true},
    // The network list, opened from a profile being added, is closed through its own close (its
    // Cancel) before the main window closes; the profile is dropped.
    {"NetworkListOpen", "nss sip10.77.0.11",
     [](ProgramTerminationE2ETest& t) {
         t.ChooseMenuItem("mnuViewWirelessConfiguration");
         t.window->Wireless()->WC_cmdAdd->click();
         t.window->Wireless()->WC_cmdScanNetworks->click();
         t.listEndedBeforeMainWindow = t.window && t.window->isVisible();
     },
     [](ProgramTerminationE2ETest&) {
         QWidget* modal = QApplication::activeModalWidget();
         return modal && modal->objectName() == QLatin1String("frmSelectNetwork");
     },
     [](ProgramTerminationE2ETest& t) {
         EXPECT_TRUE(t.listEndedBeforeMainWindow);
         EXPECT_EQ(t.FlashedName(), QStringLiteral("VL-1"));
         EXPECT_FALSE(vl::app::gblnProfileEditOpen);
     },
     kConnectedStore},
    // A profile being added is dropped as Cancel: the close is not refused, and the store holds
    // nothing of it.
    {"ProfileBeingAdded", "nss sip10.77.0.11",
     [](ProgramTerminationE2ETest& t) {
         t.ChooseMenuItem("mnuViewWirelessConfiguration");
         t.window->Wireless()->WC_cmdAdd->click();
         t.window->Wireless()->WC_txtProfileName->setText(QStringLiteral("Half Typed"));
     },
     [](ProgramTerminationE2ETest&) { return vl::app::gblnProfileEditOpen; },
     [](ProgramTerminationE2ETest& t) {
         NoWrite(t);
         EXPECT_FALSE(vl::app::gblnProfileEditOpen);
     },
     kConnectedStore},
    {"WizardMidRun", "nss sip10.77.0.11",
     [](ProgramTerminationE2ETest& t) {
         ASSERT_TRUE(t.window->ShowPanel(6, false));
         t.Wizard().WZ_cmdNext->click();
     },
     [](ProgramTerminationE2ETest& t) {
         const auto run = t.Wizard().Engine().mobjWizard();
         return run && run->lngCurrentFrame() > 0;
     },
     NoWrite, kConnectedStore},
    // A two-device run finished on the device given with sip: the device is written and restarts,
    // the device list opens for the partner, the device just written is chosen there again and
    // refused with a box that nobody answers. The first device keeps its complete write.
    {"WizardPartnerRefusalBoxOpen", "nss sip10.77.0.11",
     [](ProgramTerminationE2ETest& t) {
         ASSERT_TRUE(t.window->ShowPanel(6, false));
         t.window->Panels()->LockAllViews(6);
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
         t.listScript = std::make_unique<DeviceListScript>([](vl::app::frmSelectVL& list) {
             ScanWatch scans(list);
             ASSERT_TRUE(scans.WaitFor(DeviceMAC(1), QStringLiteral("Online")));
             ClickRowOf(list, 1);
             list.cmdSelect_Click();
         });
         t.Wizard().WZ_cmdNext->click();
     },
     [](ProgramTerminationE2ETest& t) { return t.BoxOpen(vl::app::kSameVLAgainText); },
     [](ProgramTerminationE2ETest& t) {
         // The serial wizard writes serial port 1 only.
         EXPECT_EQ(t.FlashParameter(1, 2, "lngBaud_Rate_1").toInt(), 19200);
         EXPECT_EQ(t.FlashedName(), QStringLiteral("VL-1"));
         EXPECT_EQ(t.sim->Boots(1), 2);
     },
     kConnectedStore, true},
};

INSTANTIATE_TEST_SUITE_P(States, ProgramTerminationE2ETest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TerminationRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
