// The program's own restart of a unit while the main window is minimized, through the real main
// window over a simulated unit: a save, a firmware update and Reset VL each end the link with the
// unit's restart. That end is judged when the link ends: no loss, so the unit is connected again
// as soon as it is back, with the window still minimized, and no box comes when it is restored.
// (A real loss while minimized keeps its box for the restore: MainWindowTest.)

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "program/ConnectionFlow.h"
#include "utilities/FirmwarePanel.h"

#include "tests/support/ImageFiles.h"

#include <QDir>
#include <QPushButton>

#include <functional>
#include <string>

namespace vl::test {
namespace {

class MinimizedRestartTest;

struct MinimizedRow {
    const char* name;
    const char* panel;  // the menu item that shows the panel the command is made from, if any
    std::function<void(MinimizedRestartTest&)> command;
};

void PrintTo(const MinimizedRow& row, std::ostream* os) { *os << row.name; }

class MinimizedRestartTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<MinimizedRow> {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
        ASSERT_TRUE(WriteFile(home.FilePath(QStringLiteral("ImageData/VL_316A.mem")), ImageFileBytes(3 * 256)));
    }
};

const MinimizedRow kMinimizedRows[] = {
    {"SaveSettings", nullptr, [](MinimizedRestartTest& t) { t.Choose("mnuCommandsSaveSettings"); }},
    {"FirmwareUpdate", "mnuViewFlashUtility",
     [](MinimizedRestartTest& t) {
         ASSERT_TRUE(t.window->Firmware()->FU_cmdUpdateFlash->isEnabled());
         t.window->Firmware()->FU_cmdUpdateFlash->click();
     }},
    {"ResetVL", nullptr, [](MinimizedRestartTest& t) { t.Choose("mnuCommandsResetVL"); }},
};

TEST_P(MinimizedRestartTest, TheUnitIsConnectedAgainWhileMinimizedAndTheRestoreShowsNoBox)
{
    const MinimizedRow& row = GetParam();
    AddUnit(1);
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
    if (row.panel)
        Choose(row.panel);
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());

    row.command(*this);
    ASSERT_TRUE(WaitUntil([this] { return Unit(1).Boots() == 2 && ConnectedTo(1); }, 20000))
        << "not connected again while minimized; status: " << window->StatusText(0).toStdString();
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(window->Flow()->mblnDisconnectedWhileMinimized) << "the restart was taken for a loss";

    window->showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
    EXPECT_TRUE(ConnectedTo(1));
    // The status bar tells of this connection, not of the write.
    EXPECT_NE(window->StatusText(0), QStringLiteral("Downloading new firmware..."));
    EXPECT_NE(window->StatusText(0), QStringLiteral("Waiting for reboot..."));
}

INSTANTIATE_TEST_SUITE_P(Commands, MinimizedRestartTest, ::testing::ValuesIn(kMinimizedRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
