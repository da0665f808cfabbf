// The main window in this process and a vexlo-sim device that restarts after Save Settings or
// Commands > Reset VL, as a real unit does: it drops the connection and answers nothing for its
// reboot time (3000 ms). With the program's own timings (nothing shortened), the program
// connects to the same device again by itself once it is back, whether it was reached by the
// address on the command line or chosen in the device list: the list does not open again. The
// window then shows the values the device came back with.

#include "tests/app/e2e/DeviceListE2E.h"
#include "tests/app/e2e/ProgramE2ETest.h"
#include "tests/app/e2e/SimProcess.h"

#include "devicelist/frmSelectVL.h"
#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "shell/GeneralInformationPanel.h"
#include "shell/frmMain.h"

#include "platform/SteadyClock.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace vl::test {
namespace {

using vl::app::frmSelectVL;

constexpr int kRebootMs = 3000;  // the simulated device's own reboot time
constexpr int kListLimitMs = 20000;

enum class Command { SaveSettings, ResetVL };

struct RebootCase {
    const char* name;
    Command command;
    bool withAddress;  // started with "sip10.77.0.11"
};

void PrintTo(const RebootCase& row, std::ostream* out)
{
    *out << row.name;
}

class RebootE2ETest : public ProgramE2ETest, public ::testing::WithParamInterface<RebootCase> {
protected:
    void SetUp() override
    {
        ProgramE2ETest::SetUp();
        // The link's own timings: the reconnection must work as the operator's program does it.
        vl::link::ResetTimings();
    }

    // Connects to device 1: by the address on the command line, or as the operator does it in
    // the device list the program opens.
    void Connect(bool withAddress)
    {
        if (withAddress) {
            StartProgram(QStringLiteral("nss sip") + DeviceIP(1));
        } else {
            DeviceListScript onList([](frmSelectVL& list) {
                ScanWatch scans(list);
                ASSERT_TRUE(scans.WaitFor(DeviceMAC(1), QStringLiteral("Online"))) << "the device was never listed";
                Choose(list);
            });
            StartProgram(QStringLiteral("nss"));
            ASSERT_TRUE(onList.WaitUntilRan(kListLimitMs)) << "the device list did not open";
        }
        ASSERT_TRUE(WaitForInitialized());
    }

    static void Choose(frmSelectVL& list)
    {
        ClickRowOf(list, 1);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        QTest::mouseClick(list.cmdSelect, Qt::LeftButton);
        ASSERT_TRUE(list.Unloaded()) << "Select did not close the list";
    }

    // What the restart brings: Save Settings carries a new name into the device (the Ethernet
    // panel's name box writes it into Parameter_1; the panel is not built yet, so the test writes
    // the record); Reset VL restarts a device whose firmware now reads differently.
    void Change(Command command)
    {
        if (command == Command::SaveSettings) {
            window->gobjVL()->Parameter_1()->set_strVL_Name(NewValue(command));
            return;
        }
        bool ok = false;
        sim->Command(QStringLiteral("firmware 1 ") + NewValue(command), &ok);
        ASSERT_TRUE(ok);
    }

    static QString NewValue(Command command)
    {
        return command == Command::SaveSettings ? QStringLiteral("VL-Renamed") : QStringLiteral("3.17");
    }

    // Where the window shows that value.
    QString ShownInWindow(Command command) const
    {
        const vl::app::GeneralInformationPanel& panel = *window->GeneralInformation();
        return command == Command::SaveSettings ? panel.GC_txtInformation[2]->text()
                                                : panel.GI_txtFirmwareVersion->text();
    }

    static const char* MenuItem(Command command)
    {
        return command == Command::SaveSettings ? "mnuCommandsSaveSettings" : "mnuCommandsResetVL";
    }
};

TEST_P(RebootE2ETest, TheProgramGetsTheRestartedDeviceBackWithItsNewValues)
{
    const RebootCase& row = GetParam();
    StartSim({});
    Connect(row.withAddress);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(ShownInWindow(row.command).toStdString(), NewValue(row.command).toStdString());
    Change(row.command);
    ASSERT_FALSE(HasFatalFailure());
    sim->Command(QStringLiteral("clear-log 1"));

    // A list would open inside the connect sequencer's tick, which may run inside the command's
    // own waits: the watch is in place before the command is given.
    DeviceListScript reopened([](frmSelectVL&) { ADD_FAILURE() << "the device list opened: the program gave up the device"; });

    auto* item = window->findChild<QAction*>(QString::fromLatin1(MenuItem(row.command)));
    ASSERT_NE(item, nullptr) << "no menu item " << MenuItem(row.command);
    const std::uint32_t commandGiven = TickCount();
    item->trigger();

    ASSERT_TRUE(WaitForInitialized());
    // Connected again only once it was back: the attempts waited out its restart.
    EXPECT_GE(TicksSince(commandGiven), static_cast<std::uint32_t>(kRebootMs));
    EXPECT_FALSE(reopened.Ran());
    EXPECT_EQ(sim->Boots(1), 2) << "the device did not restart once";
    const QList<int> codes = sim->TcpCodes(1);
    ASSERT_TRUE(codes.contains(protocol::Cmd_Reboot)) << "the device saw no reboot request";
    EXPECT_TRUE(codes.mid(codes.indexOf(protocol::Cmd_Reboot)).contains(protocol::Cmd_GeneralInformation))
        << "no download after the reboot";
    EXPECT_EQ(ShownInWindow(row.command).toStdString(), NewValue(row.command).toStdString());
    EXPECT_EQ(window->GeneralInformation()->GC_txtInformation[3]->text().toStdString(), DeviceIP(1).toStdString());
    // The restart was the program's own doing: no "VL has been disconnected!" box, nor any other.
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RebootE2ETest,
    ::testing::Values(RebootCase{"SaveSettingsWithAddress", Command::SaveSettings, true},
                      RebootCase{"ResetVLWithAddress", Command::ResetVL, true},
                      RebootCase{"SaveSettingsFromTheDeviceList", Command::SaveSettings, false},
                      RebootCase{"ResetVLFromTheDeviceList", Command::ResetVL, false}),
    [](const ::testing::TestParamInfo<RebootCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
