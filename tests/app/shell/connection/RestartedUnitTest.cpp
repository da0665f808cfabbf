// A write that restarted the unit is followed by a connection to the same unit, through the real
// main window over a simulated unit chosen from the device list: Save Settings and a firmware
// update bring the unit back with the values written, without the list, a choice or a box. A
// write that gives the unit other address settings opens the list instead, its status line
// saying why; so does a unit that does not come back within the connection's attempts.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "devicelist/frmSelectVL.h"
#include "program/ConnectionFlow.h"
#include "program/DeviceBinding.h"
#include "shell/GeneralInformationPanel.h"
#include "utilities/FirmwarePanel.h"

#include "tests/support/ImageFiles.h"

#include "sim/Fault.h"

#include <vl_link/Protocol.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <ostream>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

constexpr int kConnectLimitMs = 20000;
const QString kNewName = QStringLiteral("VL-Renamed");

enum class Write { SaveSettings, FirmwareUpdate };

// Unit 1, restarting in 0.3 s, connected from the device list; what the list shows when it opens
// again.
class ConnectedFromTheList : public MainWindowOnSimulator {
public:
    void ConnectFromTheList()
    {
        AddUnit(1, [](vl::sim::DeviceConfig& config) { config.rebootMs = 300; });
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
        ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, kConnectLimitMs));
        ASSERT_EQ(lists->Opened(), 1);
    }

    // From now on the list, when it opens, notes its status line and whether it fits, then runs
    // `then`.
    void WatchTheList(const std::function<void(vl::app::frmSelectVL&)>& then)
    {
        AnswerTheListWith([this, then](vl::app::frmSelectVL& list) {
            statusLine = list.lblScanStatus->text();
            statusLineFits = list.lblScanStatus->fontMetrics().horizontalAdvance(statusLine) < list.lblScanStatus->width();
            then(list);
        });
    }

    QString statusLine;
    bool statusLineFits = false;
};

class RestartedUnitTest;

struct RestartedRow {
    const char* name;
    Write write;
    // What is changed besides the name: nothing, or the unit's IP settings.
    std::function<void(RestartedUnitTest&, clsParameter_1&)> change;
    bool listOpens;  // the unit comes back with other address settings
};

void PrintTo(const RestartedRow& row, std::ostream* os) { *os << row.name; }

class RestartedUnitTest : public ConnectedFromTheList, public ::testing::WithParamInterface<RestartedRow> {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        // A connection attempt lasts long enough to see the unit through its restart.
        vl::link::SetTimings(ReconnectTimings());
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
        ASSERT_TRUE(WriteFile(home.FilePath(QStringLiteral("ImageData/VL_315A.mem")), ImageFileBytes(4 * 256)));
    }

    // The unit connected again after its restart, its set-up complete.
    bool BackAfterRestart()
    {
        return WaitUntil([this] {
            return Unit(1).Boots() == 2 && ConnectedTo(1)
                && vl::app::DeviceBinding::ConnectedMac(window->gobjVL()) == DeviceMAC(1);
        }, kConnectLimitMs);
    }
};

TEST_P(RestartedUnitTest, TheSameUnitIsConnectedAgainWithItsNewValues)
{
    const RestartedRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheList());
    // The list, when it opens after the write: the unit chosen.
    WatchTheList([&row](vl::app::frmSelectVL& list) {
        if (!row.listOpens)
            ADD_FAILURE() << "the device list opened";
        EveryDeviceList::Pick(1)(list);
    });
    clsParameter_1& par = *window->gobjVL()->Parameter_1();
    par.set_strVL_Name(kNewName);
    if (row.change)
        row.change(*this, par);
    Unit(1).ClearLog();

    if (row.write == Write::SaveSettings) {
        Choose("mnuCommandsSaveSettings");
    } else {
        Choose("mnuViewFlashUtility");
        ASSERT_TRUE(window->Firmware()->FU_cmdUpdateFlash->isEnabled());
        window->Firmware()->FU_cmdUpdateFlash->click();
    }

    ASSERT_TRUE(BackAfterRestart()) << "not connected to the unit again";
    const QList<int> codes = Unit(1).Log().TcpCodes();
    ASSERT_TRUE(codes.contains(proto::Cmd_Reboot));
    EXPECT_TRUE(codes.mid(codes.indexOf(proto::Cmd_Reboot)).contains(proto::Cmd_GeneralInformation))
        << "no download after the restart";
    EXPECT_EQ(window->gobjVL()->Parameter_1()->strVL_Name(), kNewName);
    EXPECT_EQ(window->GeneralInformation()->GC_txtInformation[2]->text(), kNewName);
    EXPECT_EQ(window->StatusText(0), QStringLiteral("General Information"));
    EXPECT_EQ(lists->Opened(), row.listOpens ? 1 : 0);
    if (row.listOpens) {
        EXPECT_EQ(statusLine, QString::fromLatin1(vl::app::kRestartingWithNewIPText));
        EXPECT_TRUE(statusLineFits) << "the status line is cut";
    }
    // The restart was the program's own doing: no box at all.
    EXPECT_TRUE(boxes.shown().empty());
}

// Another subnet mask, as IP Configuration's OK leaves it: in the records, and noted for the flow.
void AnotherMask(RestartedUnitTest& t, clsParameter_1& par)
{
    par.set_strSubnet_Mask(QStringLiteral("255.255.0.0"));
    t.window->Flow()->blnIPSettingsChanged = true;
}

const RestartedRow kRestartedRows[] = {
    {"SaveSettings", Write::SaveSettings, {}, false},
    {"FirmwareUpdate", Write::FirmwareUpdate, {}, false},
    {"SaveSettingsOfNewIPSettings", Write::SaveSettings, AnotherMask, true},
    {"FirmwareUpdateOfNewIPSettings", Write::FirmwareUpdate, AnotherMask, true},
};

INSTANTIATE_TEST_SUITE_P(Writes, RestartedUnitTest, ::testing::ValuesIn(kRestartedRows),
                         [](const ::testing::TestParamInfo<RestartedRow>& row) { return std::string(row.param.name); });

// A unit that is not back when the connection's attempts are over: it restarts slower than they
// last, or its cable was out when Reset VL asked it to restart (the request never reached it,
// and nothing it sent confirmed a restart). The list opens with its status line saying the unit
// did not come back, and for a restart not confirmed that it may not have restarted.
struct NotBackRow {
    const char* name;
    const char* item;
    // Done to the unit before the command is chosen.
    std::function<void(vl::sim::Device&)> before;
    const char* statusLine;
    int bootsAfter;  // 2: restarted, only slower than the attempts
};

void PrintTo(const NotBackRow& row, std::ostream* os) { *os << row.name; }

class NotBackTest : public ConnectedFromTheList, public ::testing::WithParamInterface<NotBackRow> {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        // A unit's restart is seen within 0.9 s of its reboot request; the attempts to connect
        // again are over within a second while nothing answers.
        vl::link::LinkTimings t = ShortLinkTimings();
        t.rebootPingWait = 500;
        t.rebootRoundPause = 100;
        vl::link::SetTimings(t);
    }
};

TEST_P(NotBackTest, TheListSaysTheUnitDidNotComeBack)
{
    const NotBackRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheList());
    WatchTheList([](vl::app::frmSelectVL&) {});
    row.before(Unit(1));
    Choose(row.item);

    ASSERT_TRUE(WaitUntil([this] { return lists->Opened() == 1; }, kConnectLimitMs)) << "the list did not open";
    EXPECT_EQ(statusLine, QString::fromLatin1(row.statusLine));
    EXPECT_TRUE(statusLineFits) << "the status line is cut";
    EXPECT_FALSE(ConnectedTo(1));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Unit(1).Boots() == row.bootsAfter && Unit(1).IsOn(); }, 10000));
}

const NotBackRow kNotBackRows[] = {
    {"SaveSettingsRestartingSlowly", "mnuCommandsSaveSettings",
     [](vl::sim::Device& unit) { unit.SetRebootMs(3000); }, vl::app::kDidNotComeBackText, 2},
    {"ResetVLRestartingSlowly", "mnuCommandsResetVL", [](vl::sim::Device& unit) { unit.SetRebootMs(3000); },
     vl::app::kDidNotComeBackText, 2},
    // The cable out: nothing the program sends is answered, and no connection is taken.
    {"ResetVLWithTheCableOut", "mnuCommandsResetVL",
     [](vl::sim::Device& unit) {
         unit.SetFault(*vl::sim::ParseFaultRule(QStringLiteral("no-reply")));
         unit.SetFault(*vl::sim::ParseFaultRule(QStringLiteral("refuse-connect")));
     },
     vl::app::kRestartNotConfirmedText, 1},
};

INSTANTIATE_TEST_SUITE_P(Writes, NotBackTest, ::testing::ValuesIn(kNotBackRows),
                         [](const ::testing::TestParamInfo<NotBackRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
