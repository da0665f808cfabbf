#include "shell/MainMenus.h"

#include "program/AppState.h"
#include "shell/EditMenu.h"

#include "platform/SettingsStore.h"
#include "reports/ReportPrinting.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace vl::test {
namespace {

using vl::app::MainMenus;
using vl::app::MainMenusHost;

// The captions of a menu's visible entries, "-" for a separator.
QStringList VisibleEntries(const QMenu* menu)
{
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return entries;
}

// Receives the URLs the program asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// The menus on a plain main window, with a host that records what the items ask of it.
class MainMenusTest : public ::testing::Test {
protected:
    void SetUp() override { vl::app::ProgramState() = {}; }
    void TearDown() override
    {
        window.reset();
        vl::app::ProgramState() = {};
    }

    MainMenus& Build()
    {
        MainMenusHost host;
        host.connectionState = [this] { return state; };
        host.connectionBeingMade = [this] { return beingMade; };
        host.deferLossHandling = [this](bool deferred) {
            deferDisconnect = deferred;
            calls << QStringLiteral("defer %1").arg(deferred);
        };
        host.ShowPanel = [this](qint32 panel, bool skipCheck) {
            calls << QStringLiteral("ShowPanel %1 %2").arg(panel).arg(skipCheck);
            return panelValid;
        };
        host.currentPanel = [this] { return currentPanel; };
        host.repaint = [this] { calls << QStringLiteral("repaint"); };
        host.disableTrmDiagnostic = [this] { calls << QStringLiteral("trmDiagnostic off"); };
        host.disableTrmStatus = [this] { calls << QStringLiteral("trmStatus off"); };
        const auto window_ = [this](const char* name) {
            return [this, name] {
                calls << QString::fromLatin1(name);
                if (whileShown)
                    whileShown();
            };
        };
        host.showWriteConfigurationFile = window_("frmWriteConfigurationFile");
        host.showDetailedSystemInformation = window_("frmDetailedSystemInformation");
        host.showSendCommand = window_("frmSendCommand");
        host.showSetPassword = window_("frmSetPassword");
        host.showOptions = window_("frmOptions");
        host.showAbout = window_("frmAbout");
        host.showParameterList = window_("frmParameterList");
        host.mnuFilePrintDetailedReport_Click = window_("print");
        host.mnuCommandsSaveSettings_Click = window_("SaveSettings");
        menus = new MainMenus(window->menuBar(), window.get(), host);
        return *menus;
    }

    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    MainMenus* menus = nullptr;
    ScriptedMsgBoxes boxes;
    QStringList calls;
    ConnectionState state = vlNotConnected;
    bool beingMade = false;
    bool deferDisconnect = false;
    bool panelValid = true;
    qint32 currentPanel = 0;
    std::function<void()> whileShown;
};

TEST_F(MainMenusTest, TreeHasEveryMenuItemCaptionNameAndShortcutInOrder)
{
    vl::app::ProgramSwitches().gblnShowHiddenMenus = true;
    Build();
    struct Row {
        const char* menu;
        const char* caption;
        QStringList entries;  // name|caption|shortcut
    };
    const Row rows[] = {
        {"mnuFile", "&File",
         {"mnuFileScanForVLs|&Scan for VL's|", "mnuFileDash|-|", "mnuFileWriteConfigurationToFile|&Write Configuration to File|",
          "mnuFilePrintDetailedReport|&Print Configuration|", "mnuFileDash2|-|", "mnuFileExit|E&xit|"}},
        {"mnuEdit", "&Edit", {"mnuEditCut|Cu&t|Ctrl+X", "mnuEditCopy|&Copy|Ctrl+C", "mnuEditPaste|&Paste|Ctrl+V"}},
        {"mnuView", "&View",
         {"mnuViewGeneralInformation|&General Information|Ctrl+G", "mnuViewWizardManager|Wizard &Manager|Ctrl+M",
          "mnuViewBar1|-|", "mnuViewEthernetConfiguration|&Ethernet Configuration|Ctrl+E",
          "mnuViewSerialConfiguration|&Serial Configuration|Ctrl+O",
          "mnuViewWirelessConfiguration|&Wireless Configuration|Ctrl+W", "mnuViewBar2|-|",
          "mnuViewDiagnosticsUtility|&Diagnostic Utility|Ctrl+D", "mnuViewFlashUtility|&Flash Utility|Ctrl+F"}},
        {"mnuCommands", "&Commands",
         {"mnuCommandsSaveSettings|&Save Settings|Ctrl+S", "mnuCommandsResetVL|&Reset VL|Ctrl+R",
          "mnuCommandsGetSystemDetails|&Get System Details|Ctrl+T", "mnuCommandsDash1|-|",
          "mnuCommandsConstantTransmit|&Constant Transmit|", "mnuCommandsSendCommand|S&end Command|"}},
        {"mnuTools", "&Tools",
         {"mnuToolsSetPassword|&Security Features|", "mnuToolsOptions|&Options|", "mnuToolsDash2|-|",
          "mnuToolsParameterList|&Parameter List|"}},
        {"mnuHelp", "&Help", {"mnuHelpContents|&Contents|F1", "mnuHelpDash1|-|", "mnuHelpAbout|&About |"}},
    };
    const QList<QAction*> top = window->menuBar()->actions();
    ASSERT_EQ(static_cast<std::size_t>(top.size()), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.menu);
        QMenu* menu = top[static_cast<qsizetype>(i)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), row.menu);
        EXPECT_EQ(menu->title(), row.caption);
        QStringList entries;
        for (const QAction* a : menu->actions()) {
            entries << a->objectName() + QLatin1Char('|') + (a->isSeparator() ? QStringLiteral("-") : a->text())
                           + QLatin1Char('|') + a->shortcut().toString(QKeySequence::PortableText);
            EXPECT_TRUE(a->isVisible() && a->isEnabled()) << a->objectName().toStdString();
        }
        EXPECT_EQ(entries, row.entries);
    }
    // Only the current panel's View item carries the check mark at the start.
    for (qint32 panel = 0; panel < 7; ++panel)
        EXPECT_EQ(menus->ViewMenuItem(panel)->isChecked(), panel == 0) << panel;
    EXPECT_FALSE(menus->mnuCommandsConstantTransmit->isChecked());
    EXPECT_EQ(menus->ViewMenuItem(7), nullptr);
    EXPECT_EQ(menus->ViewMenuItem(-1), nullptr);
    // The Edit menu is the window's EditMenu.
    EXPECT_EQ(menus->mnuEdit, menus->Edit()->Menu());
}

TEST_F(MainMenusTest, WithoutTheEngineeringSwitchTheCommandsMenuHasThreeItemsAndTheToolsMenuTwo)
{
    Build();
    EXPECT_EQ(VisibleEntries(menus->mnuCommands),
              QStringList({"&Save Settings", "&Reset VL", "&Get System Details"}));
    EXPECT_EQ(VisibleEntries(menus->mnuTools), QStringList({"&Security Features", "&Options"}));
    for (QAction* hidden : {menus->mnuCommandsDash1, menus->mnuCommandsConstantTransmit, menus->mnuCommandsSendCommand,
                            menus->mnuToolsDash2, menus->mnuToolsParameterList})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();

    // With the switch ("kwo" on the command line) the five appear.
    ASSERT_TRUE(vl::app::ReadCommandLine(QStringLiteral("kwo"), vl::app::ProgramSwitches()));
    window = std::make_unique<QMainWindow>();
    Build();
    EXPECT_EQ(VisibleEntries(menus->mnuCommands),
              QStringList({"&Save Settings", "&Reset VL", "&Get System Details", "-", "&Constant Transmit",
                           "S&end Command"}));
    EXPECT_EQ(VisibleEntries(menus->mnuTools),
              QStringList({"&Security Features", "&Options", "-", "&Parameter List"}));
}

TEST_F(MainMenusTest, OpeningTheFileMenuEnablesTheExportAndPrintItemsOnlyWhileConnected)
{
    Build();
    const auto open = [this] { emit menus->mnuFile->aboutToShow(); };
    const auto items = [this] {
        return std::pair{menus->mnuFileWriteConfigurationToFile->isEnabled(), menus->mnuFilePrintDetailedReport->isEnabled()};
    };
    const std::pair<ConnectionState, bool> rows[] = {
        {vlNotConnected, false}, {vlConnected, true}, {vlConnecting, false}, {vlInitializing, false},
        {vlConnected, true},     {vlConnectionAttemptFailed, false},
    };
    for (const auto& [connection, enabled] : rows) {
        state = connection;
        open();
        EXPECT_EQ(items(), std::pair(enabled, enabled)) << connection;
    }
    // The other items are left alone.
    EXPECT_TRUE(menus->mnuFileScanForVLs->isEnabled());
    EXPECT_TRUE(menus->mnuFileExit->isEnabled());
}

TEST_F(MainMenusTest, ViewItemsRepaintThenShowTheirPanelWithTheCheckAndLeaveTheCheckMarkToShowPanel)
{
    Build();
    panelValid = false;  // ShowPanel refuses: the marks must stay as they are
    const std::pair<QAction*, qint32> rows[] = {
        {menus->mnuViewGeneralInformation, 0},    {menus->mnuViewEthernetConfiguration, 1},
        {menus->mnuViewSerialConfiguration, 2},   {menus->mnuViewWirelessConfiguration, 3},
        {menus->mnuViewDiagnosticsUtility, 4},    {menus->mnuViewFlashUtility, 5},
        {menus->mnuViewWizardManager, 6},
    };
    for (const auto& [item, panel] : rows) {
        calls.clear();
        item->trigger();
        EXPECT_EQ(calls, QStringList({"repaint", QStringLiteral("ShowPanel %1 0").arg(panel)}))
            << item->objectName().toStdString();
        EXPECT_EQ(menus->ViewMenuItem(panel), item);
        for (qint32 other = 0; other < 7; ++other)
            EXPECT_EQ(menus->ViewMenuItem(other)->isChecked(), other == 0) << item->objectName().toStdString();
    }
}

// The four items that show their window with the guard.
struct GuardedItem {
    const char* window;
    QAction* MainMenus::*item;
};
const GuardedItem kGuardedItems[] = {
    {"frmSendCommand", &MainMenus::mnuCommandsSendCommand},
    {"frmSetPassword", &MainMenus::mnuToolsSetPassword},
    {"frmOptions", &MainMenus::mnuToolsOptions},
    {"frmAbout", &MainMenus::mnuHelpAbout},
};

// The loss handling is put off while the window is open and handed back when it closes, whatever
// the connection's state was at its opening: the connection flow handles a loss noted meanwhile.
TEST_F(MainMenusTest, DialogGuardPutsOffTheLossHandlingWhileTheWindowIsOpen)
{
    Build();
    const ConnectionState states[] = {vlConnected, vlConnecting, vlNotConnected, vlConnectionAttemptFailed};
    for (const GuardedItem& guarded : kGuardedItems) {
        for (const ConnectionState before : states) {
            SCOPED_TRACE(std::string(guarded.window) + ", state at opening " + std::to_string(before));
            state = before;
            calls.clear();
            bool deferredWhileOpen = false;
            whileShown = [&] { deferredWhileOpen = deferDisconnect; };
            (menus->*guarded.item)->trigger();
            EXPECT_TRUE(deferredWhileOpen);
            EXPECT_FALSE(deferDisconnect);
            QStringList expected;
            if (QLatin1String(guarded.window) == QLatin1String("frmOptions"))
                expected << QStringLiteral("ShowPanel 0 0");
            expected << "defer 1" << guarded.window << "defer 0";
            EXPECT_EQ(calls, expected);
        }
    }
}

TEST_F(MainMenusTest, OptionsOpenOnlyWhenTheCurrentPanelValidates)
{
    Build();
    currentPanel = 2;
    state = vlConnected;
    panelValid = false;
    menus->mnuToolsOptions->trigger();
    EXPECT_EQ(calls, QStringList({"ShowPanel 2 0"}));  // no guard, no window

    calls.clear();
    panelValid = true;
    menus->mnuToolsOptions->trigger();
    EXPECT_EQ(calls, QStringList({"ShowPanel 2 0", "defer 1", "frmOptions", "defer 0"}));
}

TEST_F(MainMenusTest, SystemDetailsAndConfigurationExportOpenWithoutTheGuard)
{
    Build();
    state = vlConnected;
    whileShown = [this] { state = vlNotConnected; };
    const std::pair<std::function<void()>, const char*> rows[] = {
        {[this] { menus->mnuCommandsGetSystemDetails->trigger(); }, "frmDetailedSystemInformation"},
        {[this] { menus->GI_txtFirmwareVersion_DblClick(); }, "frmDetailedSystemInformation"},
        {[this] { menus->mnuFileWriteConfigurationToFile->trigger(); }, "frmWriteConfigurationFile"},
    };
    for (const auto& [choose, name] : rows) {
        state = vlConnected;
        calls.clear();
        choose();
        EXPECT_EQ(calls, QStringList({name})) << name;  // no defer
    }
}

// What each item that opens a modal window does while a connection is being made: nothing yet;
// chosen again, still once. It opens once the attempt has ended and the change has been handled.
// An item that acts on the unit waits for the connection flow to settle the connection; when none
// does (the attempt is over, no connection is being made), a box says it was not carried out.
struct HeldItem {
    const char* name;
    std::function<void(MainMenus&)> choose;
    QStringList calls;  // what opens once the attempt has ended
    const char* box;    // the box that opens then, if any
};

class MenuWindowGateTest : public MainMenusTest, public ::testing::WithParamInterface<HeldItem> {};

void PrintTo(const HeldItem& row, std::ostream* os) { *os << row.name; }

TEST_P(MenuWindowGateTest, WaitsWhileAConnectionIsBeingMadeAndOpensOnceAfterTheAttempt)
{
    const HeldItem& row = GetParam();
    vl::app::ProgramSwitches().gblnShowHiddenMenus = true;  // Send Command is an engineering item
    Build();
    window->show();
    beingMade = true;
    row.choose(*menus);
    row.choose(*menus);
    EXPECT_EQ(calls, QStringList());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(menus->HeldWindows(), 1);

    // A change of the attempt that leaves it under way (between two tries) opens nothing.
    menus->ConnectionChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList());
    EXPECT_EQ(menus->HeldWindows(), 1);

    if (row.box)
        boxes.expect(QString::fromLatin1(row.box));
    beingMade = false;
    state = vlConnected;
    menus->ConnectionChanged();
    EXPECT_EQ(calls, QStringList()) << "opened inside the handling of the change";
    ASSERT_TRUE(WaitUntil([this] { return menus->HeldWindows() == 0; }, 2000));
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(static_cast<int>(boxes.shown().size()), row.box ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Items, MenuWindowGateTest,
    ::testing::Values(
        HeldItem{"WriteConfigurationToFile", [](MainMenus& m) { m.mnuFileWriteConfigurationToFile->trigger(); },
                 {"frmWriteConfigurationFile"}, nullptr},
        HeldItem{"PrintConfiguration", [](MainMenus& m) { m.mnuFilePrintDetailedReport->trigger(); }, {"print"}, nullptr},
        HeldItem{"GetSystemDetails", [](MainMenus& m) { m.mnuCommandsGetSystemDetails->trigger(); },
                 {"frmDetailedSystemInformation"}, nullptr},
        HeldItem{"FirmwareVersionDoubleClick", [](MainMenus& m) { m.GI_txtFirmwareVersion_DblClick(); },
                 {"frmDetailedSystemInformation"}, nullptr},
        HeldItem{"SendCommand", [](MainMenus& m) { m.mnuCommandsSendCommand->trigger(); },
                 {"defer 1", "frmSendCommand", "defer 0"}, nullptr},
        HeldItem{"SecurityFeatures", [](MainMenus& m) { m.mnuToolsSetPassword->trigger(); },
                 {"defer 1", "frmSetPassword", "defer 0"}, nullptr},
        // The panel is checked when the window opens, not while the download runs.
        HeldItem{"Options", [](MainMenus& m) { m.mnuToolsOptions->trigger(); },
                 {"ShowPanel 0 0", "defer 1", "frmOptions", "defer 0"}, nullptr},
        HeldItem{"About", [](MainMenus& m) { m.mnuHelpAbout->trigger(); }, {"defer 1", "frmAbout", "defer 0"}, nullptr},
        HeldItem{"HelpContentsWithoutAHelpFile", [](MainMenus& m) { m.mnuHelpContents->trigger(); }, {},
                 "Unable to display Help Contents."},
        HeldItem{"SaveSettings", [](MainMenus& m) { m.mnuCommandsSaveSettings->trigger(); }, {},
                 "Save Settings was not carried out: it was chosen while the connection to the VL was being made."},
        HeldItem{"ResetVL", [](MainMenus& m) { m.mnuCommandsResetVL->trigger(); }, {},
                 "Reset VL was not carried out: it was chosen while the connection to the VL was being made."},
        HeldItem{"ConstantTransmit", [](MainMenus& m) { m.mnuCommandsConstantTransmit->trigger(); }, {},
                 "Constant Transmit was not carried out: it was chosen while the connection to the VL was being "
                 "made."}),
    [](const ::testing::TestParamInfo<HeldItem>& row) { return std::string(row.param.name); });

// The connection made has a login mode that does not allow the item: it opens nothing. Items
// chosen while no connection is being made open at once, and the held ones in their order.
// Held windows open in their order; one the new connection no longer offers (its login mode
// disables the item) does not open, and the operator is told.
TEST_F(MainMenusTest, HeldWindowsOpenInTheirOrderAndOneNoLongerOfferedIsToldNotOpened)
{
    Build();
    window->show();
    beingMade = true;
    menus->mnuToolsSetPassword->trigger();
    menus->mnuHelpAbout->trigger();
    menus->mnuCommandsGetSystemDetails->trigger();
    menus->EnableLoginMenus(false);
    beingMade = false;
    boxes.expect(QStringLiteral("Security Features was not opened.\r\nIt was chosen while the connection to the VL was being made"));
    menus->ConnectionChanged();
    ASSERT_TRUE(WaitUntil([this] { return menus->HeldWindows() == 0; }, 2000));
    EXPECT_EQ(calls, QStringList({"defer 1", "frmAbout", "defer 0", "frmDetailedSystemInformation"}));
    EXPECT_EQ(boxes.shown().size(), 1u);

    calls.clear();
    menus->mnuHelpAbout->trigger();
    EXPECT_EQ(calls, QStringList({"defer 1", "frmAbout", "defer 0"}));
}

// A window held while the views are locked (its menu disabled: a profile being added or edited)
// opens once they unlock, not before; a note held with it is shown at once.
TEST_F(MainMenusTest, AWindowHeldWhileTheViewsAreLockedOpensWhenTheyUnlock)
{
    Build();
    window->show();
    beingMade = true;
    menus->mnuHelpAbout->trigger();
    menus->mnuCommandsSaveSettings->trigger();
    for (QMenu* menu : menus->TopLevelMenus())
        if (menu)
            menu->menuAction()->setEnabled(false);
    beingMade = false;
    boxes.expect(QStringLiteral("Save Settings was not carried out"));
    menus->ConnectionChanged();
    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 1u; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    EXPECT_EQ(menus->HeldWindows(), 1);

    for (QMenu* menu : menus->TopLevelMenus())
        if (menu)
            menu->menuAction()->setEnabled(true);
    ASSERT_TRUE(WaitUntil([this] { return menus->HeldWindows() == 0; }, 2000));
    EXPECT_EQ(calls, QStringList({"defer 1", "frmAbout", "defer 0"}));
}

// The program's end begins while a connection is being made for held items: the commands are
// told not carried out at once, before the window goes, and no held window opens.
TEST_F(MainMenusTest, AtTheProgramsEndHeldCommandsAreToldNotCarriedOutAtOnceAndNoHeldWindowOpens)
{
    Build();
    window->show();
    beingMade = true;
    menus->mnuHelpAbout->trigger();
    menus->mnuCommandsResetVL->trigger();
    menus->mnuCommandsSaveSettings->trigger();
    ASSERT_EQ(menus->HeldWindows(), 3);

    vl::app::ProgramState().programEnding = true;
    boxes.expect(QStringLiteral("Reset VL was not carried out: it was chosen while the connection to the VL was being "
                                "made.\r\nThat connection ended before it could be carried out."));
    boxes.expect(QStringLiteral("Save Settings was not carried out: it was chosen while the connection to the VL was "
                                "being made.\r\nThat connection ended before it could be carried out."));
    menus->ConnectionSettled(false);
    EXPECT_EQ(boxes.shown().size(), 2u) << "not told before the settling returned";
    EXPECT_EQ(menus->HeldWindows(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
}

// A command whose connection ended is told not carried out at once, also while the next
// connection is already being made and a window chosen before it still waits; chosen again then,
// it waits for that next connection, once.
TEST_F(MainMenusTest, ACommandWhoseConnectionEndedIsToldAtOnceAndOneChosenAgainWaitsForTheNext)
{
    Build();
    window->show();
    beingMade = true;
    menus->mnuHelpAbout->trigger();
    menus->mnuCommandsResetVL->trigger();
    boxes.expect(QStringLiteral("Reset VL was not carried out: it was chosen while the connection to the VL was being "
                                "made.\r\nThat connection ended before it could be carried out."));
    // The first connection ends; the next one is being made at once.
    menus->ConnectionSettled(false);
    EXPECT_TRUE(boxes.shown().empty()) << "told inside the settling";
    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 1u; }, 2000));
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    EXPECT_EQ(menus->HeldWindows(), 1) << "the About box waits for the next connection";

    menus->mnuCommandsResetVL->trigger();
    menus->mnuCommandsResetVL->trigger();
    EXPECT_EQ(menus->HeldWindows(), 2);
    menus->ConnectionChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown().size(), 1u) << "told before its connection was settled";

    // The next one ends too: the About box opens, and the second choice is told once.
    boxes.expect(QStringLiteral("Reset VL was not carried out"));
    beingMade = false;
    menus->ConnectionSettled(false);
    ASSERT_TRUE(WaitUntil([this] { return menus->HeldWindows() == 0; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(calls, QStringList({"defer 1", "frmAbout", "defer 0"}));
}

TEST_F(MainMenusTest, ParameterListStopsBothTimersOpensTheListAndReloadsTheCurrentPanelUnchecked)
{
    Build();
    currentPanel = 3;
    menus->mnuToolsParameterList->trigger();
    EXPECT_EQ(calls, QStringList({"trmDiagnostic off", "trmStatus off", "frmParameterList", "ShowPanel 3 1"}));
}

TEST_F(MainMenusTest, LoginMenusSwitchExactlyTheFiveWriteItems)
{
    vl::app::ProgramSwitches().gblnShowHiddenMenus = true;
    Build();
    const QList<QAction*> five = {menus->mnuToolsSetPassword, menus->mnuToolsParameterList, menus->mnuCommandsSendCommand,
                                  menus->mnuCommandsConstantTransmit, menus->mnuToolsOptions};
    menus->EnableLoginMenus(false);
    for (QMenu* menu : {menus->mnuFile, menus->mnuView, menus->mnuCommands, menus->mnuTools, menus->mnuHelp}) {
        for (QAction* item : menu->actions())
            EXPECT_EQ(item->isEnabled(), item->isSeparator() || !five.contains(item)) << item->objectName().toStdString();
    }
    menus->EnableLoginMenus(true);
    for (QAction* item : five)
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();

    menus->SetConstantTransmitChecked(true);
    EXPECT_TRUE(menus->mnuCommandsConstantTransmit->isChecked());
    menus->SetConstantTransmitChecked(false);
    EXPECT_FALSE(menus->mnuCommandsConstantTransmit->isChecked());
}

TEST_F(MainMenusTest, DisabledTopLevelMenusTakeTheirShortcutKeysAlong)
{
    Build();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(calls, QStringList({"repaint", "ShowPanel 1 0"}));  // the shortcut works

    // The view locks disable the six menus through their menu actions.
    calls.clear();
    const std::array<QMenu*, 6> top = menus->TopLevelMenus();
    const QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), 6);
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i]->menuAction(), bar[static_cast<qsizetype>(i)]);
        top[i]->menuAction()->setEnabled(false);
    }
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(',')).toStdString();

    for (QMenu* menu : top)
        menu->menuAction()->setEnabled(true);
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(calls, QStringList({"frmDetailedSystemInformation"}));
}

// A line edit that claims every key for itself before the window's shortcuts see it, as a
// QLineEdit does under X11 with Ctrl+E (end of line), Ctrl+D, Ctrl+F and other editing keys.
class KeyClaimingLineEdit : public QLineEdit {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
};

TEST_F(MainMenusTest, EveryShortcutReachesItsItemWhateverControlHasTheFocus)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    auto* edit = new KeyClaimingLineEdit;
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setLineEdit(new KeyClaimingLineEdit);
    layout->addWidget(edit);
    layout->addWidget(combo);
    window->setCentralWidget(body);
    Build();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Contents opens the help file (recorded, not shown) rather than the no-help box.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    menus->set_HelpFile(QStringLiteral("/nonexistent/Kestrin VL Manual.chm"));

    // Every item of the tree that has a shortcut, with the menu it sits in.
    std::vector<std::pair<QAction*, QMenu*>> rows;
    std::map<QAction*, int> triggered;
    for (QMenu* menu : menus->TopLevelMenus()) {
        for (QAction* item : menu->actions()) {
            if (item->shortcut().isEmpty())
                continue;
            rows.emplace_back(item, menu);
            QObject::connect(item, &QAction::triggered, [&triggered, item] { ++triggered[item]; });
        }
    }
    ASSERT_EQ(rows.size(), 14u);  // Edit 3, View 7, Commands 3, Help 1

    const std::pair<const char*, QWidget*> focuses[] = {{"line edit", edit}, {"combo box", combo}};
    // Sends the item's shortcut to the focused control; returns how often the item ran.
    const auto press = [&](QAction* item, QWidget* control) {
        control->setFocus();  // an item may have moved the focus (Reset VL gives it to the window)
        EXPECT_EQ(QApplication::focusWidget(), control);
        const int before = triggered[item];
        const QKeyCombination key = item->shortcut()[0];
        QTest::keyClick(control, key.key(), key.keyboardModifiers());
        return triggered[item] - before;
    };
    for (const auto& [item, menu] : rows) {
        for (const auto& [focusName, control] : focuses) {
            SCOPED_TRACE(item->objectName().toStdString() + " in a " + focusName);
            EXPECT_EQ(press(item, control), 1);

            item->setEnabled(false);
            EXPECT_EQ(press(item, control), 0);
            item->setEnabled(true);

            menu->menuAction()->setEnabled(false);  // the view locks
            EXPECT_EQ(press(item, control), 0);
            menu->menuAction()->setEnabled(true);
        }
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(recorder.opened.size(), 2);
}

TEST_F(MainMenusTest, HelpContentsWithoutAHelpFileShowsTheNoHelpBoxTitledWithTheCaption)
{
    window->setWindowTitle(QStringLiteral("Vexlo Vantelo  (v3.15A)"));
    Build();
    menus->set_HelpFile(QString());
    boxes.expect("Unable to display Help Contents. There is no Help associated with this project.");
    menus->mnuHelpContents->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt,
              QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Vexlo Vantelo  (v3.15A)"));
    EXPECT_EQ(boxes.shown()[0].style, vbOKOnly | vbInformation);
}

TEST_F(MainMenusTest, HelpContentsOpensTheHelpFileWithoutABox)
{
    QTemporaryDir dir;
    Build();
    // The file the program looks for lies beside the program; this test has none there.
    EXPECT_EQ(vl::app::ProgramHelpFile(), QString());
    EXPECT_EQ(menus->HelpFile(), QString());

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    const QString help = dir.filePath(QStringLiteral("Kestrin VL Manual.chm"));
    menus->set_HelpFile(help);
    menus->mnuHelpContents->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(recorder.opened, QList<QUrl>({QUrl::fromLocalFile(help)}));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainMenusTest, ExitClosesTheMainWindow)
{
    Build();
    window->show();
    ASSERT_TRUE(window->isVisible());
    menus->mnuFileExit->trigger();
    EXPECT_FALSE(window->isVisible());
}

// The program's own windows, opened through the host callbacks the standard set fills in.
class StandardMenuWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        previousSettings = SetSettingsFile(home.filePath(QStringLiteral("settings.ini")));
        window.setWindowTitle(QStringLiteral("Vexlo Vantelo"));
        window.resize(400, 300);
        window.show();
        vl::app::UseStandardMenuWindows(
            host, {&window, [] { return nullptr; }, [this](bool suspended) { suspendPolling = suspended; }});
    }
    void TearDown() override { SetSettingsFile(previousSettings); }

    // Runs `show` while, once the modal window is up, `onOpen` acts on it; returns its caption.
    QString ShowModal(const std::function<void()>& show, const std::function<void(QDialog&)>& onOpen)
    {
        QString caption;
        bool seen = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || seen)
                return;
            seen = true;
            caption = dialog->windowTitle();
            EXPECT_TRUE(dialog->isModal());
            EXPECT_EQ(dialog->parentWidget(), &window);
            onOpen(*dialog);
        });
        poll.start();
        show();
        EXPECT_TRUE(seen);
        return caption;
    }

    QTemporaryDir home;
    QString previousSettings;
    QMainWindow window;
    MainMenusHost host;
    bool suspendPolling = false;
};

TEST_F(StandardMenuWindowsTest, ModalWindowsOpenWithTheirCaptionAndCloseByTheirButtonsOrCloseBox)
{
    const auto click = [](const char* button) {
        return [button](QDialog& dialog) {
            auto* b = dialog.findChild<QAbstractButton*>(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr) << button;
            b->click();
        };
    };
    const auto closeBox = [](QDialog& dialog) { dialog.close(); };
    struct Row {
        std::function<void()> show;
        std::function<void(QDialog&)> close;
        const char* caption;
    };
    const Row rows[] = {
        {host.showWriteConfigurationFile, click("cmdOK"), "Write Configuration File"},
        {host.showWriteConfigurationFile, click("cmdCancel"), "Write Configuration File"},
        {host.showDetailedSystemInformation, click("cmdOK"), "System Details"},
        {host.showSendCommand, closeBox, "Form1"},
        {host.showAbout, click("cmdOK"), "About Vantelo"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(row.show) << row.caption;
        EXPECT_EQ(ShowModal(row.show, row.close), QString::fromLatin1(row.caption));
        // The window is gone once the call returns.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty()) << row.caption;
    }
    // The print handler asks its dialog first; a cancelled dialog prints nothing.
    ASSERT_TRUE(host.mnuFilePrintDetailedReport_Click);
    int printDialogs = 0;
    const auto previous = vl::app::SetPrintSetupDialog([&](QPrinter&, QWidget*) {
        ++printDialogs;
        return false;
    });
    host.mnuFilePrintDetailedReport_Click();
    vl::app::SetPrintSetupDialog(previous);
    EXPECT_EQ(printDialogs, 1);
}

// Security Features edits a connected unit's record: without a connection a box says so and no
// window opens.
TEST_F(StandardMenuWindowsTest, SecurityFeaturesWithoutAConnectionSaysSoAndOpensNothing)
{
    ScriptedMsgBoxes boxes;
    boxes.expect(QStringLiteral("Security Features can be changed only while a VL is connected."));
    ASSERT_TRUE(host.showSetPassword);
    host.showSetPassword();
    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Security Features"));
    EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty());
}

TEST_F(StandardMenuWindowsTest, ParameterListHoldsTheMainWindowUntilItIsClosed)
{
    ASSERT_TRUE(host.showParameterList);
    host.showParameterList();  // modeless: returns at once
    auto* list = [] () -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmParameterList") && w->isVisible())
                return w;
        return nullptr;
    }();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Parameter List"));
    EXPECT_FALSE(window.isEnabled());
    EXPECT_TRUE(list->isEnabled());  // not taken along by the disabled main window
    EXPECT_TRUE(suspendPolling);
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);

    const QPointer<QWidget> guarded(list);
    auto* exit = list->findChild<QAbstractButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("Exit"));
    exit->click();
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(suspendPolling);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(guarded->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarded.isNull());  // deleted once closed
    EXPECT_FALSE(GetSetting(QStringLiteral("ParameterList"), QStringLiteral("MainLeft")).isEmpty());
    EXPECT_FALSE(GetSetting(QStringLiteral("ParameterList"), QStringLiteral("MainTop")).isEmpty());
}

}  // namespace
}  // namespace vl::test

#include "MainMenusTest.moc"
