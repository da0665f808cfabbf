// A unit that runs from its backup parameter set (its current set is erased: a memory fault)
// connects while a wireless profile is being added, so the views are locked and the Firmware
// Utility cannot be shown. Nothing is ticked on the hidden panel: the fault box tells the
// operator to finish the profile and open the Firmware Utility, where "Restore Factory Defaults"
// is ticked at its entry, but only for that same connection. Each row is what happens between
// the end of the edit and the operator's opening of the Firmware Utility.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "editor/WirelessPanel.h"
#include "program/ConnectionFlow.h"
#include "shell/PanelSwitcher.h"
#include "utilities/FirmwarePanel.h"

#include "sim/Fault.h"
#include "sim/FlashRecords.h"
#include "tests/support/ImageFiles.h"

#include <vl_link/Protocol.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::sim::FlashRecords;

const QString kImageName = QStringLiteral("VL_316A.mem");

class MemoryFaultTickTest;

struct TickRow {
    const char* name;
    // After the edit has ended, before the operator opens the Firmware Utility.
    std::function<void(MemoryFaultTickTest&)> meanwhile;
    bool tickedAtEntry;
    int updatedUnit;  // the unit updated from the panel afterwards (0: none)
};

void PrintTo(const TickRow& row, std::ostream* os) { *os << row.name; }

class MemoryFaultTickTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<TickRow> {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
        ASSERT_TRUE(WriteFile(home.FilePath(QStringLiteral("ImageData/") + kImageName), ImageFileBytes(6 * 256)));
        AddUnit(1);
        AddUnit(2);
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        ASSERT_TRUE(Unit(1).GetFlash().Erase(proto::Area_Par1));
        Unit(1).Reboot();
        ASSERT_TRUE(WaitUntil([this] { return Unit(1).IsOn(); }, 5000));
        ASSERT_TRUE(Unit(1).Record().runsFromBackup);
        // Its download is slow, so the operator has time to start a profile while it runs.
        Unit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=20,value=800")));
    }

    vl::app::FirmwarePanel& Firmware() { return *window->Firmware(); }

    // Unit 1 goes away; the device list, opening afterwards, runs `script`.
    void Unit1Leaves(std::function<void(vl::app::frmSelectVL&)> script)
    {
        AnswerTheListWith(std::move(script));
        boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
        Unit(1).PowerOff();
        ASSERT_TRUE(WaitUntil([this] { return lists->Opened() == 1; }, 20000)) << "the device list did not open";
    }
};

TEST_P(MemoryFaultTickTest, TheFactoryDefaultsAreTickedOnlyOnTheShownPanelOfTheSameConnection)
{
    const TickRow& row = GetParam();
    // The operator adds a profile while unit 1 initializes (the connect runs in nested loops,
    // where this timer acts).
    bool editing = false;
    QTimer operatorActs;
    QObject::connect(&operatorActs, &QTimer::timeout, [&] {
        if (editing || window->StatusText(2) != QLatin1String("Initializing"))
            return;
        editing = true;
        boxes.expect(QString::fromLatin1(vl::app::kMemoryFaultPanelLockedLine));
        Choose("mnuViewWirelessConfiguration");
        window->Wireless()->WC_cmdAdd->click();
    });
    operatorActs.start(5);
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
    ASSERT_TRUE(WaitUntil([&] { return editing; }, 20000)) << "unit 1 was never seen initializing";
    operatorActs.stop();
    ASSERT_TRUE(WaitUntil([this] { return !boxes.shown().empty(); }, 20000)) << "no memory-fault box";
    ASSERT_TRUE(window->Panels()->mablnViewLocked(vl::app::kFirmwareUtilityPanel));
    ASSERT_EQ(window->gobjVL()->ConnectionState(), vlConnected);
    EXPECT_TRUE(boxes.shown()[0].prompt.startsWith(QString::fromLatin1(vl::app::kMemoryFaultText)));
    EXPECT_EQ(boxes.shown()[0].title, QString::fromLatin1(vl::app::kMemoryFaultTitle));
    EXPECT_EQ(window->mlngCurrentPanel(), vl::app::kWirelessPanel);
    EXPECT_FALSE(Firmware().FU_chkRestoreFactoryDefaults->isChecked()) << "ticked on the hidden panel";
    EXPECT_FALSE(window->Flow()->mblnSuppressRestoreWarning);

    window->Wireless()->WC_cmdCancel->click();
    ASSERT_FALSE(window->Panels()->mablnViewLocked(vl::app::kFirmwareUtilityPanel));
    if (row.meanwhile) {
        ASSERT_NO_FATAL_FAILURE(row.meanwhile(*this));
    }

    // The program's own tick skips its warning once: no box comes with the entry.
    Choose("mnuViewFlashUtility");
    ASSERT_EQ(window->mlngCurrentPanel(), vl::app::kFirmwareUtilityPanel);
    QCheckBox* restore = Firmware().FU_chkRestoreFactoryDefaults;
    EXPECT_EQ(restore->isChecked(), row.tickedAtEntry);
    EXPECT_FALSE(window->Flow()->mblnSuppressRestoreWarning);
    if (row.tickedAtEntry) {
        // Once only: the operator's next tick warns.
        restore->click();
        boxes.expect(QString::fromLatin1(vl::app::kRestoreFactoryDefaultsText));
        restore->click();
        EXPECT_TRUE(restore->isChecked());
        EXPECT_EQ(boxes.shown().back().title, QString::fromLatin1(vl::app::kRestoreFactoryDefaultsTitle));
    }

    if (row.updatedUnit != 0) {
        vl::sim::Device& unit = Unit(row.updatedUnit);
        const vl::sim::DeviceRecord before = FlashRecords::Read(unit.GetFlash());
        ASSERT_EQ(Firmware().FU_cboFirmwareImage->currentText(), QStringLiteral("VL 3.16A"));
        ASSERT_TRUE(Firmware().FU_cmdUpdateFlash->isEnabled());
        Firmware().FU_cmdUpdateFlash->click();
        ASSERT_TRUE(WaitUntil([&] { return ConnectedTo(row.updatedUnit); }, 20000)) << "the unit did not come back";
        const vl::sim::DeviceRecord after = FlashRecords::Read(unit.GetFlash());
        EXPECT_EQ(after.vlName, before.vlName);
        EXPECT_EQ(after.ipAddress, before.ipAddress);
        EXPECT_EQ(after.ipAddress, DeviceIP(row.updatedUnit));
    }
}

const TickRow kRows[] = {
    // The operator opens the Firmware Utility for the unit with the memory fault.
    {"SameConnection", {}, true, 0},
    // Unit 1 goes away and the operator picks unit 2, which is healthy: nothing of unit 1's tick
    // reaches it, and its update keeps its own settings.
    {"AnotherUnitConnected",
     [](MemoryFaultTickTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.Unit1Leaves(EveryDeviceList::Pick(2)));
         ASSERT_TRUE(WaitUntil([&t] { return t.ConnectedTo(2); }, 20000)) << "unit 2 did not connect";
     },
     false, 2},
    // Unit 1 goes away and no unit is chosen: the tick went with its connection.
    {"ConnectionEnded",
     [](MemoryFaultTickTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.Unit1Leaves([](vl::app::frmSelectVL&) {}));
         ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
     },
     false, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, MemoryFaultTickTest, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
