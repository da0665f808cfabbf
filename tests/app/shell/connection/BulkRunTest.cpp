// A bulk firmware update run through the main window, as the operator starts it from the device
// list, over simulated units in this process. A run flashes the chosen image, with each unit's
// own settings, into each listed unit once and nothing else; each target ends with one log line
// that tells what came of it, and nothing waits for an operator. Each row is a situation that
// used to break that: it checks every unit's flash and the log line by line.

#include "tests/app/shell/connection/BulkRunOnSimulator.h"

#include "program/AppState.h"
#include "program/BulkUpdateLog.h"
#include "program/ConnectionFlow.h"
#include "program/RegistrySettings.h"
#include "utilities/FirmwarePanel.h"

#include "sim/Fault.h"
#include "sim/FlashRecords.h"
#include "tests/support/AnotherUnit.h"
#include "tests/support/ImageFiles.h"

#include <vl_link/Protocol.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidgetSelectionRange>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::sim::FlashRecords;

const QString kCompletedText = QStringLiteral("The Bulk Firmware Update Utility has completed!");

class BulkRunTest;

// One situation: how the units are made, what happens before and during the run, and what the
// run must leave.
struct BulkRow {
    const char* name;
    // Unit n's configuration, before the units start.
    std::function<void(int n, vl::sim::DeviceConfig&)> configure;
    // After the program started and before the run: may connect, pick, change units.
    std::function<void(BulkRunTest&)> before;
    std::vector<int> targets;  // the units whose rows are chosen in the list, in list order
    // While the run goes on (called every 10 ms until it returns true).
    std::function<bool(BulkRunTest&)> during;
    // The log lines after "BFU Started" and the image line, and the units left untouched.
    std::function<QStringList(BulkRunTest&)> log;
    std::set<int> untouched;
    bool completes = true;  // the run ends with its completion box
};

void PrintTo(const BulkRow& row, std::ostream* os) { *os << row.name; }

QStringList Attempted(int n) { return {QStringLiteral("Attempting connection -  ") + DeviceIP(n)}; }

QStringList Connected(int n) { return {QStringLiteral("Connect to Address - ") + DeviceIP(n) + QStringLiteral(" - Successful")}; }

QStringList Downloaded()
{
    return {QStringLiteral("Attempting to download firmware - ") + kImageName,
            QStringLiteral("Download successful - ") + kImageName};
}

QStringList FlashedLines(int n) { return Attempted(n) + Connected(n) + Downloaded(); }

class BulkRunTest : public BulkRunOnSimulator, public ::testing::WithParamInterface<BulkRow> {
public:
    void SetUp() override
    {
        BulkRunOnSimulator::SetUp();
        // No window of the link's own may open during a run.
        QObject::connect(&watch, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->inherits("vl::link::frmLogin")) {
                    ADD_FAILURE() << "the login window opened during the run";
                    static_cast<QDialog*>(w)->reject();
                }
            }
        });
        watch.start(20);
    }

    void TearDown() override
    {
        watch.stop();
        BulkRunOnSimulator::TearDown();
    }

    bool LogHas(const QString& line) const { return LogLines().contains(line); }

    QTimer watch;
};

TEST_P(BulkRunTest, FlashesTheImageIntoEachListedUnitOnceWithOneTruthfulLineEach)
{
    const BulkRow& row = GetParam();
    for (int n = 1; n <= 3; ++n)
        AddUnit(n, [&](vl::sim::DeviceConfig& config) {
            if (row.configure)
                row.configure(n, config);
        });
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    if (row.before) {
        ASSERT_NO_FATAL_FAILURE(row.before(*this));
    } else {
        ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), StartRun(row.targets)));
    }
    if (row.completes)
        boxes.expect(kCompletedText);
    ASSERT_TRUE(WaitUntil([] { return vl::app::BFUState().gblnBFURunning; }, 20000)) << "the run did not start";
    // Later openings of the list (after the run) only close it.
    AnswerTheListWith([](vl::app::frmSelectVL&) {});

    bool during = !row.during;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!during)
                during = row.during(*this);
            return !vl::app::BFUState().gblnBFURunning;
        },
        60000))
        << LogLines().join(QLatin1Char('\n')).toStdString();

    ExpectLog(row.log(*this));
    for (const int n : row.targets)
        if (!row.untouched.count(n))
            ExpectFlashed(n);
    for (const int n : row.untouched)
        ExpectUntouched(n);
}

// Connects to unit 1 through the list, then runs `step` on the connected window and asks for a
// rescan, where the run over `targets` starts.
std::function<void(BulkRunTest&)> AfterASingleConnection(std::function<void(BulkRunTest&)> step,
                                                         std::vector<int> targets)
{
    return [step, targets](BulkRunTest& t) {
        auto picks = std::make_shared<int>(0);
        auto start = t.StartRun(targets);
        t.StartProgram(QStringLiteral("nss"), [picks, start](vl::app::frmSelectVL& list) {
            if ((*picks)++ == 0)
                EveryDeviceList::Pick(1)(list);
            else
                start(list);
        });
        ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(1); }, 20000));
        step(t);
        t.Choose("mnuFileScanForVLs");
    };
}

// Unit 3 leaves once listed, and `replace` makes the device at its address another unit, listed
// by `newMac`; the run then starts over the rows of unit 2 and of unit 3, which, Offline, still
// names unit 3. The list scans at the quickest rate.
std::function<void(BulkRunTest&)> AfterUnit3IsReplaced(std::function<::testing::AssertionResult(vl::sim::Device&)> replace,
                                                       QString newMac)
{
    return [replace, newMac](BulkRunTest& t) {
        const QString listed = DeviceMAC(3);
        ASSERT_NO_FATAL_FAILURE(t.ListsScanAtTheQuickestRate());
        auto start = t.StartRun({2, 3}, {}, {DeviceMAC(2), listed});
        t.StartProgram(QStringLiteral("nss"), [&t, listed, newMac, replace, start](vl::app::frmSelectVL& list) {
            if (!EveryDeviceList::WaitUntilListed(list, 3))
                return;
            t.Unit(3).PowerOff();
            ASSERT_TRUE(WaitUntil([&] { return list.flxVL->TextMatrix(RowOfMAC(*list.flxVL, listed), 0) == "Offline"; },
                                  20000));
            ASSERT_TRUE(replace(t.Unit(3)));
            ASSERT_TRUE(t.Unit(3).PowerOn());
            ASSERT_TRUE(WaitUntil([&] { return RowOfMAC(*list.flxVL, newMac) != 0; }, 20000));
            start(list);
        });
    };
}

// Starts a run over the address range of units 2 and 3 once the list has found them, with the
// program's option Local VL Selection on or off as a previous run left it. Local VL Selection
// lists no unit found over its radio: unit 2, when found so, is then checked to have no row.
std::function<void(BulkRunTest&)> ARangeRunOverUnits2And3(bool localSelection)
{
    return [localSelection](BulkRunTest& t) {
        vl::app::ProgramState().options.glngLocalVLsOnly = localSelection ? 1 : 0;
        ASSERT_TRUE(vl::app::SaveRegistrySettings());
        vl::app::ProgramState() = {};
        t.StartProgram(QStringLiteral("nss"), [&t, localSelection](vl::app::frmSelectVL& list) {
            ASSERT_EQ(list.optSelectionMode[1]->isChecked(), localSelection);
            if (!EveryDeviceList::WaitUntilListed(list, 3))
                return;
            if (localSelection && t.Unit(2).Config().direction == QLatin1String("wireless"))
                ASSERT_EQ(RowOfMAC(*list.flxVL, DeviceMAC(2)), 0) << "Local VL Selection listed unit 2";
            else if (!EveryDeviceList::WaitUntilListed(list, 2))
                return;
            list.optSelectionMode[3]->click();
            list.optBFU[1]->click();
            list.txtIPAddress[0]->setText(DeviceIP(2));
            list.txtIPAddress[1]->setText(DeviceIP(3));
            list.cboFirmwareImage->setCurrentIndex(list.cboFirmwareImage->findText(QStringLiteral("VL 3.16A")));
            ASSERT_GE(list.cboFirmwareImage->currentIndex(), 0);
            t.NoteFlashes();
            list.cmdUpdate->click();
        });
    };
}

// Unit 2 has firmware older than 3.0x.
void OldFirmwareOnUnit2(int n, vl::sim::DeviceConfig& config)
{
    if (n == 2)
        config.firmwareVersion = QStringLiteral("2.20");
}

// Unit 2 has firmware older than 3.0x and is found over its radio.
void OldFirmwareOnUnit2FoundOverTheRadio(int n, vl::sim::DeviceConfig& config)
{
    OldFirmwareOnUnit2(n, config);
    if (n == 2)
        config.direction = QStringLiteral("wireless");
}

// The run's lines when unit 2, with old firmware, is found over the radio: as for a row chosen in
// the grid, it is not flashed, and the line says why; unit 3 is.
QStringList OldFirmwareOverTheRadioNotFlashed(BulkRunTest&)
{
    return Attempted(2) + Connected(2)
         + QStringList{QStringLiteral("Attempting to download firmware - ") + kImageName,
                       QString::fromLatin1(vl::app::kOldFirmwareNotFlashedLine) + QStringLiteral(" - ") + kImageName}
         + FlashedLines(3) + QStringList{"BFU Complete"};
}

// Unit 2 never answers the connection check that starts each pass of its update.
void UnansweredConnectionChecksOnUnit2(BulkRunTest& t)
{
    vl::link::LinkTimings timings = vl::link::Timings();
    timings.firmwarePingWait = 300;
    vl::link::SetTimings(timings);
    t.Unit(2).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("no-reply:cmd=19")));
}

// The run's lines when nothing of unit 2's update reached it: not flashed, the unit unchanged;
// unit 3 is flashed.
QStringList Unit2NotStarted(BulkRunTest&)
{
    return Attempted(2) + Connected(2)
         + QStringList{QStringLiteral("Attempting to download firmware - ") + kImageName,
                       QStringLiteral("Not flashed: the update could not start; nothing was erased or written "
                                      "and the unit is unchanged - ")
                           + kImageName}
         + FlashedLines(3) + QStringList{"BFU Complete"};
}

const BulkRow kRows[] = {
    // The restore box ticked on the Flash Utility panel for unit 1 and the panel left: the run
    // writes each unit's own settings, never the image's factory defaults.
    {"RestoreBoxLeftTicked", {},
     AfterASingleConnection(
         [](BulkRunTest& t) {
             t.Choose("mnuViewFlashUtility");
             t.boxes.expect(QString::fromLatin1(vl::app::kRestoreFactoryDefaultsText));
             t.window->Firmware()->FU_chkRestoreFactoryDefaults->click();
             t.Choose("mnuViewGeneralInformation");
         },
         {2, 3}),
     {2, 3}, {}, [](BulkRunTest&) { return FlashedLines(2) + FlashedLines(3) + QStringList{"BFU Complete"}; }, {}},
    // Unit 1 chosen with Select while a scan ran (the list's close waits for the scan), then a
    // run started in the same opening: unit 1 is not connected, let alone flashed.
    {"DeviceChosenDuringAScanThenARun", {},
     [](BulkRunTest& t) {
         auto start = t.StartRun({2, 3});
         t.StartProgram(QStringLiteral("nss"), [start](vl::app::frmSelectVL& list) {
             if (!EveryDeviceList::WaitUntilListed(list, 1))
                 return;
             // What Select leaves while the close waits for the scan.
             vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = DeviceIP(1);
             vl::app::ProgramConnectionGlobals().gudtSelectedVL.MAC = DeviceMAC(1);
             start(list);
         });
     },
     {2, 3}, {}, [](BulkRunTest&) { return FlashedLines(2) + FlashedLines(3) + QStringList{"BFU Complete"}; },
     {1}},
    // Unit 2's channel is not in its card's list: the run keeps it and says so.
    {"AChannelTheCardLacks",
     [](int n, vl::sim::DeviceConfig& config) {
         if (n == 2) {
             config.channel = 6;
             config.channelList = 0x1F;  // channels 1-5
         }
     },
     {}, {2, 3}, {},
     [](BulkRunTest&) {
         return Attempted(2) + Connected(2) + QStringList{"Channel 6 kept: the wireless card does not list it"}
              + Downloaded() + FlashedLines(3) + QStringList{"BFU Complete"};
     },
     {}},
    // Unit 3 leaves; another unit takes its address. Its row, Offline, still names unit 3.
    {"AnOfflineRowWhoseAddressAnotherUnitNowHolds", {},
     AfterUnit3IsReplaced([](vl::sim::Device& unit) { return BecomeAnotherUnit(unit, QStringLiteral("02:56:58:AA:BB:CC")); },
                          QStringLiteral("02:56:58:AA:BB:CC")),
     {2, 3}, {},
     [](BulkRunTest&) {
         return FlashedLines(2) + Attempted(3) + Connected(3)
              + QStringList{QStringLiteral("Not flashed: the unit at %1 is 02:56:58:AA:BB:CC, not the listed %2")
                                .arg(DeviceIP(3), DeviceMAC(3)),
                            "BFU Complete"};
     },
     {3}},
    // Unit 3 comes back with its boot block erased: it shows no MAC, so nothing confirms it is
    // the unit its row names.
    {"AnOfflineRowWhoseAddressAUnitWithoutAMACNowHolds", {},
     AfterUnit3IsReplaced([](vl::sim::Device& unit) { return ::testing::AssertionResult(unit.GetFlash().Erase(proto::Area_Boot)); },
                          QStringLiteral("FF:FF:FF:FF:FF:FF")),
     {2, 3}, {},
     [](BulkRunTest&) {
         return FlashedLines(2) + Attempted(3) + Connected(3)
              + QStringList{QStringLiteral("Not flashed: the unit at %1 shows no MAC address and cannot be confirmed as "
                                           "the listed %2")
                                .arg(DeviceIP(3), DeviceMAC(3)),
                            "BFU Complete"};
     },
     {3}},
    // The operator chooses Scan for VL's while the run connects to unit 3 (slow to answer).
    {"ScanMidRun", {},
     [](BulkRunTest& t) {
         t.Unit(3).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=20,value=800")));
         t.StartProgram(QStringLiteral("nss"), t.StartRun({2, 3}));
     },
     {2, 3},
     [](BulkRunTest& t) {
         if (!t.LogHas(Attempted(3).front()))
             return false;
         t.Choose("mnuFileScanForVLs");
         return true;
     },
     [](BulkRunTest&) {
         return FlashedLines(2) + Attempted(3)
              + QStringList{QStringLiteral("Not flashed: the run was stopped - ") + DeviceIP(3),
                            "BFU Stopped by Scan for VL's"};
     },
     {3}, false},
    // Unit 2 is protected and the run has no password: its login fails, no window asks. Unit 3 is
    // protected with an empty password, which the run's empty one opens, as an empty answer would.
    {"AProtectedUnitWithAnEmptyRunPassword",
     [](int n, vl::sim::DeviceConfig& config) {
         if (n == 2) {
             config.passwordStatus = 1;
             config.password = QStringLiteral("secret");
         }
         if (n == 3) {
             config.passwordStatus = 1;
             config.password.clear();
         }
     },
     {}, {2, 3}, {},
     [](BulkRunTest&) {
         return Attempted(2) + QStringList{"Unit failed login: it is protected and the run has no password"}
              + FlashedLines(3) + QStringList{"BFU Complete"};
     },
     {2}},
    // The operator's last single connection was over the radio; unit 2 has old firmware and was
    // found on the wired side: no question, it is flashed.
    {"TheWirelessDirectionOfTheLastSingleConnection", OldFirmwareOnUnit2,
     AfterASingleConnection(
         [](BulkRunTest&) { vl::app::ProgramConnectionGlobals().gudtSelectedVL.Direction = QStringLiteral("Wireless"); },
         {2, 3}),
     {2, 3}, {}, [](BulkRunTest&) { return FlashedLines(2) + FlashedLines(3) + QStringList{"BFU Complete"}; }, {}},
    // A range run over unit 2, with old firmware, found over the radio and listed so.
    {"ARangeTargetFoundOverTheRadio", OldFirmwareOnUnit2FoundOverTheRadio, ARangeRunOverUnits2And3(false), {2, 3}, {},
     OldFirmwareOverTheRadioNotFlashed, {2}},
    // The same with Local VL Selection on, which lists no unit found over the radio and stays on
    // for the bulk run: the range still knows unit 2 was found over the radio.
    {"ARangeTargetLocalSelectionLeavesOutOfTheList", OldFirmwareOnUnit2FoundOverTheRadio, ARangeRunOverUnits2And3(true),
     {2, 3}, {}, OldFirmwareOverTheRadioNotFlashed, {2}},
    // The same unit found on the wired side is flashed.
    {"ARangeTargetFoundOnTheWiredSide", OldFirmwareOnUnit2, ARangeRunOverUnits2And3(true), {2, 3}, {},
     [](BulkRunTest&) { return FlashedLines(2) + FlashedLines(3) + QStringList{"BFU Complete"}; }, {}},
    // Unit 2 runs from its backup parameter set: not flashed, and the line says why.
    {"ABackupSetUnit", {},
     [](BulkRunTest& t) {
         ASSERT_TRUE(t.Unit(2).GetFlash().Erase(proto::Area_Par1));
         t.Unit(2).Reboot();
         ASSERT_TRUE(WaitUntil([&t] { return t.Unit(2).IsOn(); }, 5000));
         ASSERT_TRUE(t.Unit(2).Record().runsFromBackup);
         t.StartProgram(QStringLiteral("nss"), t.StartRun({2, 3}));
     },
     {2, 3}, {},
     [](BulkRunTest&) {
         return Attempted(2) + Connected(2)
              + QStringList{QStringLiteral("Attempting to download firmware - ") + kImageName,
                            QString::fromLatin1(vl::app::kBackupSetNotFlashedLine) + QStringLiteral(" - ") + kImageName}
              + FlashedLines(3) + QStringList{"BFU Complete"};
     },
     {2}},
    // Unit 2 never answers the connection check that starts each pass of its update: nothing is
    // erased or written, and its line says it was not flashed and is unchanged.
    {"AUnitThatNeverAnswersItsConnectionCheck", {},
     [](BulkRunTest& t) {
         UnansweredConnectionChecksOnUnit2(t);
         t.StartProgram(QStringLiteral("nss"), t.StartRun({2, 3}));
     },
     {2, 3}, {}, Unit2NotStarted, {2}},
    // Unit 2 goes off while its update waits for the answer to its connection check: the link
    // ends before anything that changes the unit went out, and its line says so as above.
    {"AUnitThatGoesOffDuringItsConnectionCheck", {},
     [](BulkRunTest& t) {
         UnansweredConnectionChecksOnUnit2(t);
         // The update runs inside the program's own waits: a timer of that loop turns unit 2 off.
         auto* poll = new QTimer(&t.watch);
         QObject::connect(poll, &QTimer::timeout, [&t, poll] {
             if (!t.LogHas(QStringLiteral("Attempting to download firmware - ") + kImageName))
                 return;
             poll->stop();
             QTimer::singleShot(400, [&t] { t.Unit(2).PowerOff(); });
         });
         poll->start(10);
         t.StartProgram(QStringLiteral("nss"), t.StartRun({2, 3}));
     },
     {2, 3}, {}, Unit2NotStarted, {2}},
};

INSTANTIATE_TEST_SUITE_P(Runs, BulkRunTest, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
