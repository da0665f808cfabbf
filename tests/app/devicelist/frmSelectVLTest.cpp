#include "devicelist/frmSelectVL.h"

#include "devicelist/frmManualIP.h"
#include "program/AppState.h"
#include "program/BulkUpdateLog.h"
#include "program/ConnectionFlow.h"
#include "widgets/DeviceListGrid.h"

#include "common/Delay.h"
#include "tests/support/AddressEntryRows.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace vl::test {
namespace {

using namespace vl::app;

VL_Block Device(int n, qint32 loggedIn = 0)
{
    VL_Block block;
    block.IP = QStringLiteral("10.77.0.%1").arg(10 + n);
    block.MAC = QStringLiteral("02:56:58:00:00:%1").arg(10 + n, 2, 16, QLatin1Char('0')).toUpper();
    block.VL_Name = QStringLiteral("VL-%1").arg(n);
    block.Network_Type = 4;
    block.Network_Name = QStringLiteral("Office");
    block.Direction = QStringLiteral("Local");
    block.Password_status = 0;
    block.Logged_In = loggedIn;
    block.Firmware = QStringLiteral("3.15");
    block.Serial_Number = QStringLiteral("VX%1").arg(10 + n, 5, 10, QLatin1Char('0'));
    block.Which_Par = QStringLiteral("main");
    return block;
}

// Stands in for the controller's discovery: each call answers with the next scripted table
// (nothing once they are used up) after an optional wait, and records its arguments.
struct FakeDiscovery {
    std::deque<QVector<VL_Block>> tables;
    int calls = 0;
    int waitMs = 0;
    qint32 lastBetween = 0;
    qint32 lastNumber = 0;
    std::function<void()> duringScan;

    qint32 operator()(QVector<VL_Block>& blocks, qint32& between, qint32& number)
    {
        ++calls;
        lastBetween = between;
        lastNumber = number;
        if (duringScan)
            duringScan();
        Delay(waitMs);
        blocks = tables.empty() ? QVector<VL_Block>() : tables.front();
        if (!tables.empty())
            tables.pop_front();
        return static_cast<qint32>(blocks.size());
    }
};

// Timings under which the scan timer never ticks by itself: the tests tick it.
SelectVLTimings ManualTicks()
{
    SelectVLTimings t;
    t.firstScan = 600000;
    t.exitRetry = 20;
    for (ScanLevel& level : t.levels)
        level.scanInterval = 600000;
    return t;
}

class SelectVLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("VANTELO_HOME", home.path().toLocal8Bit());
        ProgramState() = {};
        ProgramConnectionGlobals() = {};
        BFUState() = {};
    }

    void TearDown() override
    {
        window.reset();
        ProgramState() = {};
        ProgramConnectionGlobals() = {};
        BFUState() = {};
        qunsetenv("VANTELO_HOME");
    }

    void Open(SelectVLTimings timings = ManualTicks())
    {
        SelectVLHost host;
        host.Get_VLTable = [this](QVector<VL_Block>& b, qint32& between, qint32& number) {
            return discovery(b, between, number);
        };
        host.showManualIP = [this](QWidget*) {
            ++manualShown;
            if (!manualAddress.isEmpty())
                ProgramConnectionGlobals().gudtSelectedVL.IP = manualAddress;
        };
        window = std::make_unique<frmSelectVL>(nullptr, host, timings);
        window->show();
    }

    void Scan(QVector<VL_Block> table)
    {
        discovery.tables.push_back(std::move(table));
        window->trmSendUDP_Timer();
    }

    DeviceListGrid& Grid() { return *window->flxVL; }
    // A real mouse click on the header of `col`.
    void ClickHeader(int col)
    {
        QHeaderView* header = Grid().horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + 10, header->height() / 2));
    }
    QStringList Column(int col)
    {
        QStringList texts;
        for (int row = 1; row < Grid().Rows(); ++row)
            texts << Grid().TextMatrix(row, col);
        return texts;
    }

    void MakeImages(const QStringList& names)
    {
        ASSERT_TRUE(QDir(home.path()).mkpath("ImageData"));
        for (const QString& name : names) {
            QFile file(home.filePath("ImageData/" + name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QTemporaryDir home;
    ScriptedMsgBoxes boxes;
    FakeDiscovery discovery;
    QString manualAddress;
    int manualShown = 0;
    std::unique_ptr<frmSelectVL> window;
};

// ---- the list -----------------------------------------------------------------------------------

TEST_F(SelectVLTest, ScansKeepOneRowPerMacAndRefreshOnlyStatusAndAddress)
{
    Open();
    VL_Block first = Device(1);
    VL_Block again = Device(1);
    again.VL_Name = "renamed";  // a second reply of the same device in one scan adds nothing
    VL_Block lowerCase = Device(2);
    lowerCase.MAC = lowerCase.MAC.toLower();
    Scan({first, Device(2), again, lowerCase, Device(3, 1)});
    EXPECT_EQ(Column(kColMACAddress), QStringList({"02:56:58:00:00:0B", "02:56:58:00:00:0C", "02:56:58:00:00:0c",
                                                   "02:56:58:00:00:0D"}));
    EXPECT_EQ(Column(kColStatus), QStringList({"Online", "Online", "Online", "Busy"}));
    EXPECT_EQ(Column(kColVLName), QStringList({"VL-1", "VL-2", "VL-2", "VL-3"}));

    // Device 1 moves and renames itself; device 2 is silent; device 3 is free again.
    VL_Block moved = Device(1);
    moved.IP = "10.77.0.99";
    moved.VL_Name = "moved";
    moved.Firmware = "3.20";
    Scan({moved, Device(3)});
    EXPECT_EQ(Column(kColStatus), QStringList({"Online", "Offline", "Offline", "Online"}));
    EXPECT_EQ(Column(kColIPAddress), QStringList({"10.77.0.99", "10.77.0.12", "10.77.0.12", "10.77.0.13"}));
    EXPECT_EQ(Grid().TextMatrix(1, kColVLName), "VL-1");
    EXPECT_EQ(Grid().TextMatrix(1, kColFirmware), "3.15");

    // Two replies with one MAC: the refresh takes the later entry.
    VL_Block busyLater = Device(2, 1);
    busyLater.IP = "10.77.0.50";
    Scan({Device(2), busyLater});
    EXPECT_EQ(Grid().TextMatrix(2, kColStatus), "Busy");
    EXPECT_EQ(Grid().TextMatrix(2, kColIPAddress), "10.77.0.50");

    // A scan that finds nothing turns every row Offline; no row goes away.
    Scan({});
    EXPECT_EQ(Column(kColStatus), QStringList({"Offline", "Offline", "Offline", "Offline"}));
}

TEST_F(SelectVLTest, BackupDeviceRowIsRedInEveryCell)
{
    Open();
    VL_Block backup = Device(2);
    backup.Which_Par = "backup";
    Scan({Device(1), backup});
    for (int col = 0; col < kDeviceListColumns; ++col) {
        EXPECT_EQ(Grid().item(0, col)->foreground().color(), QColor(0, 0, 0)) << col;
        EXPECT_EQ(Grid().item(1, col)->foreground().color(), QColor(255, 0, 0)) << col;
    }
    EXPECT_EQ(Grid().item(1, kColVLName)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(Grid().item(1, kColMACAddress)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
}

TEST_F(SelectVLTest, FirstRowIsSelectedOnceAfterEachGridInitialisation)
{
    Open();
    EXPECT_EQ(Grid().Row(), 0);
    EXPECT_FALSE(Grid().HighLight());
    Scan({});
    EXPECT_FALSE(window->mblnFirstRowSelected);
    Scan({Device(1), Device(2)});
    EXPECT_EQ(Grid().Row(), 1);
    EXPECT_TRUE(Grid().HighLight());
    EXPECT_TRUE(window->mblnFirstRowSelected);

    // The operator's choice stays through later scans.
    Grid().SelectRow(2);
    Scan({Device(1), Device(2), Device(3)});
    EXPECT_EQ(Grid().Row(), 2);

    window->cmdRefresh_Click();
    EXPECT_EQ(Grid().Rows(), 1);
    EXPECT_FALSE(Grid().HighLight());
    EXPECT_FALSE(window->mblnFirstRowSelected);
    Scan({Device(3)});
    EXPECT_EQ(Grid().Row(), 1);
}

TEST_F(SelectVLTest, LocalOnlyLeavesWirelessDevicesOut)
{
    VL_Block wireless = Device(2);
    wireless.Direction = "Wireless";
    ProgramState().options.glngLocalVLsOnly = 1;
    Open();
    EXPECT_TRUE(window->optSelectionMode[1]->isChecked());
    EXPECT_EQ(window->mlngSelectionMode, 1);
    EXPECT_EQ(window->lblLocal->text(), "Local Only");
    Scan({Device(1), wireless});
    EXPECT_EQ(Column(kColMACAddress), QStringList({Device(1).MAC}));

    // All devices: the list starts again and the wireless one is added.
    window->optSelectionMode[0]->setChecked(true);
    EXPECT_EQ(ProgramState().options.glngLocalVLsOnly, 0);
    EXPECT_EQ(window->lblLocal->text(), "");
    EXPECT_EQ(Grid().Rows(), 1);
    Scan({Device(1), wireless});
    EXPECT_EQ(Column(kColDirection), QStringList({"Local", "Wireless"}));

    // Back to local only: the list is cleared first, so no wireless row remains.
    window->optSelectionMode[1]->setChecked(true);
    EXPECT_EQ(ProgramState().options.glngLocalVLsOnly, 1);
    EXPECT_EQ(Grid().Rows(), 1);
    Scan({wireless, Device(1)});
    EXPECT_EQ(Column(kColDirection), QStringList({"Local"}));

    // Bulk selection keeps the local-only setting; the manual mode drops it.
    window->optSelectionMode[3]->setChecked(true);
    EXPECT_EQ(ProgramState().options.glngLocalVLsOnly, 1);
    EXPECT_EQ(Grid().Rows(), 2);
    window->optSelectionMode[1]->setChecked(true);
    window->optSelectionMode[2]->setChecked(true);
    EXPECT_EQ(ProgramState().options.glngLocalVLsOnly, 0);
    EXPECT_EQ(window->lblLocal->text(), "");
}

// ---- sorting ------------------------------------------------------------------------------------

TEST_F(SelectVLTest, SortCriterionOrdersRowsAndKeepsTheSelectedDevice)
{
    ProgramState().options.glngSortBy = 5;  // "VL Name"
    Open();
    EXPECT_EQ(window->cboSortBy->currentText(), "VL Name");
    VL_Block b = Device(1);
    b.VL_Name = "bravo";
    VL_Block a = Device(2);
    a.VL_Name = "Alpha";
    VL_Block c = Device(3);
    c.VL_Name = "charlie";
    Scan({b, c});
    EXPECT_EQ(Column(kColVLName), QStringList({"bravo", "charlie"}));
    Grid().SelectRow(2);  // charlie
    Scan({b, c, a});      // "Alpha" sorts first (capitals before small letters)
    EXPECT_EQ(Column(kColVLName), QStringList({"Alpha", "bravo", "charlie"}));
    EXPECT_EQ(Grid().TextMatrix(Grid().Row(), kColVLName), "charlie");

    // Another criterion: the stored index follows and row 1 is selected.
    window->cboSortBy->setCurrentIndex(10);
    window->cboSortBy_Click();
    EXPECT_EQ(ProgramState().options.glngSortBy, 10);
    EXPECT_EQ(Column(kColSerialNumber), QStringList({"VX00011", "VX00012", "VX00013"}));
    EXPECT_EQ(Grid().Row(), 1);
}

VL_Block Named(int n, const char* name, qint32 loggedIn = 0)
{
    VL_Block block = Device(n, loggedIn);
    block.VL_Name = QString::fromLatin1(name);
    return block;
}

VL_Block MovedTo(int n, const char* ip)
{
    VL_Block block = Device(n);
    block.IP = QString::fromLatin1(ip);
    return block;
}

// Devices `first` to `last`, named "x", "y" and "z" in turn; every third one busy.
QVector<VL_Block> ThreeNames(int first, int last)
{
    static const char* const names[] = {"x", "y", "z"};
    QVector<VL_Block> table;
    for (int n = first; n <= last; ++n)
        table << Named(n, names[n % 3], n % 3 == 0 ? 1 : 0);
    return table;
}

// What a scan tick does to the listed rows before it adds any: status and address from the last
// entry with the row's MAC, "Offline" without one.
void RefreshListedRows(DeviceListGrid& grid, const QVector<VL_Block>& table)
{
    for (int row = 1; row < grid.Rows(); ++row) {
        const VL_Block* last = nullptr;
        for (const VL_Block& block : table) {
            if (block.MAC == grid.TextMatrix(row, kColMACAddress))
                last = &block;
        }
        grid.set_TextMatrix(row, kColStatus, last ? DeviceStatusText(last->Logged_In) : QStringLiteral("Offline"));
        if (last)
            grid.set_TextMatrix(row, kColIPAddress, last->IP);
    }
}

// A tick sorts its new rows once; a window whose rows are refreshed as a tick does and whose new
// devices then come one at a time through AddVLToList (which sorts after each addition) must show
// the same rows in the same order with the same device selected. The rows have ties under each
// criterion, and later scans change the status and address cells the list is sorted by.
TEST_F(SelectVLTest, OneSortPerTickOrdersAsASortAfterEachAddition)
{
    struct Case {
        const char* name;
        int sortBy;  // entry of the sort box: column + 1, 0 does not sort
        std::vector<QVector<VL_Block>> scans;
        int selectDevice;  // selected in both windows after the first scan
    };
    const Case cases[] = {
        {"equal names within and across ticks", kColVLName + 1,
         {{Named(1, "b"), Named(2, "a"), Named(3, "b"), Named(4, "c")},
          {Named(5, "a"), Named(1, "b"), Named(6, "b"), Named(7, "a"), Named(8, "B")}},
         3},
        {"status ties after the refresh unsorted the list", kColStatus + 1,
         {{Device(1), Device(2), Device(3), Device(4)}, {Device(1), Device(3), Device(5, 1), Device(6)}},
         4},
        {"a tick without new rows leaves the refreshed order", kColStatus + 1,
         {{Device(1), Device(2), Device(3)}, {Device(2)}, {Device(2), Device(4), Device(1, 1)}},
         1},
        {"moved devices sorted by address text", kColIPAddress + 1,
         {{Device(1), Device(2), Device(3)}, {MovedTo(1, "10.77.0.12"), Device(2), MovedTo(4, "10.77.0.12"), Device(3)}},
         2},
        {"one new device answering twice with other values", kColVLName + 1,
         {{Named(1, "m"), Named(2, "m")}, {Named(3, "m"), Named(3, "a"), Named(4, "m", 1), Named(1, "z")}},
         2},
        {"equal network types", kColNetworkType + 1,
         {{Device(3), Device(1)}, {Device(4), Device(2), Device(1)}},
         1},
        {"no sort order", 0, {{Device(3), Device(1)}, {Device(4), Device(2)}}, 3},
        // Enough rows that an unstable sort would reorder equal ones.
        {"many rows with three names", kColVLName + 1, {ThreeNames(1, 30), ThreeNames(20, 70)}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramState().options.glngSortBy = c.sortBy;
        Open();
        frmSelectVL reference(nullptr, SelectVLHost{}, ManualTicks());
        DeviceListGrid& referenceGrid = *reference.flxVL;

        for (std::size_t scan = 0; scan < c.scans.size(); ++scan) {
            SCOPED_TRACE(testing::Message() << "scan " << scan + 1);
            const QVector<VL_Block>& table = c.scans[scan];
            Scan(table);

            RefreshListedRows(referenceGrid, table);
            for (const VL_Block& block : table)
                reference.AddVLToList(block);

            if (scan == 0) {
                for (DeviceListGrid* grid : {&Grid(), &referenceGrid}) {
                    for (int row = 1; row < grid->Rows(); ++row) {
                        if (grid->TextMatrix(row, kColMACAddress) == Device(c.selectDevice).MAC)
                            grid->SelectRow(row);
                    }
                }
            }
            ASSERT_EQ(Grid().Rows(), referenceGrid.Rows());
            for (int row = 1; row < Grid().Rows(); ++row)
                EXPECT_EQ(Grid().RowTexts(row), referenceGrid.RowTexts(row)) << "row " << row;
            EXPECT_EQ(Grid().TextMatrix(Grid().Row(), kColMACAddress), Device(c.selectDevice).MAC);
            EXPECT_EQ(referenceGrid.TextMatrix(referenceGrid.Row(), kColMACAddress), Device(c.selectDevice).MAC);
        }
        window.reset();
    }
}

// Devices `first` to `last` (inclusive), as Device() makes them.
QVector<VL_Block> Devices(int first, int last)
{
    QVector<VL_Block> table;
    for (int n = first; n <= last; ++n)
        table << Device(n);
    return table;
}

// An operator scrolling a long sorted list is not thrown back to the selected row when a scan
// adds rows that sort in before it; the selected device stays selected (and current).
TEST_F(SelectVLTest, ScansAddingRowsUnderASortKeepTheScrollPositionAndTheSelectedDevice)
{
    constexpr int kListed = 1000;
    enum class Scroll { Bottom, Middle, BottomRight };
    struct Case {
        const char* name;
        int sortBy;       // entry of the sort box: column + 1
        int selectRow;    // chosen by the operator; 0 keeps the window's own choice of row 1
        Scroll scroll;
    };
    const Case cases[] = {
        {"by name, at the bottom, the last row selected", kColVLName + 1, kListed, Scroll::Bottom},
        {"by address, in the middle, the first row selected", kColIPAddress + 1, 0, Scroll::Middle},
        {"by name, at the bottom right end, a middle row selected", kColVLName + 1, kListed / 2, Scroll::BottomRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramState().options.glngSortBy = c.sortBy;
        Open();
        QVector<VL_Block> table = Devices(1, kListed);
        Scan(table);
        ASSERT_EQ(Grid().Rows(), kListed + 1);
        if (c.selectRow != 0)
            Grid().SelectRow(c.selectRow);
        const QString selectedMac = Grid().TextMatrix(Grid().Row(), kColMACAddress);
        QScrollBar* vertical = Grid().verticalScrollBar();
        QScrollBar* horizontal = Grid().horizontalScrollBar();
        QCoreApplication::processEvents();
        vertical->setValue(c.scroll == Scroll::Middle ? vertical->maximum() / 2 : vertical->maximum());
        if (c.scroll == Scroll::BottomRight)
            horizontal->setValue(horizontal->maximum());
        const int top = vertical->value();
        const int left = horizontal->value();
        ASSERT_GT(top, 0);

        for (int tick = 1; tick <= 3; ++tick) {
            SCOPED_TRACE(testing::Message() << "tick " << tick);
            // Four devices that sort before every listed one (by name and by address text), two after.
            for (int k = 0; k < 6; ++k) {
                VL_Block block = Device(2000 + tick * 10 + k);
                const bool first = k < 4;
                block.VL_Name = QStringLiteral("%1-%2-%3").arg(first ? "A" : "Z").arg(tick).arg(k);
                block.IP = QStringLiteral("%1.0.%2.%3").arg(first ? "10" : "99").arg(tick).arg(k);
                table << block;
            }
            Scan(table);
            QCoreApplication::processEvents();
            ASSERT_EQ(Grid().Rows(), table.size() + 1);
            EXPECT_TRUE(Grid().TextMatrix(1, c.sortBy - 1).startsWith(c.sortBy - 1 == kColVLName ? "A-" : "10.0."));
            EXPECT_EQ(vertical->value(), top);
            EXPECT_EQ(horizontal->value(), left);
            EXPECT_EQ(Grid().TextMatrix(Grid().Row(), kColMACAddress), selectedMac);
            EXPECT_EQ(Grid().RowSel(), Grid().Row());
            EXPECT_EQ(Grid().currentRow(), Grid().Row() - 1);  // the arrow keys go on from it
        }
        window.reset();
    }
}

TEST_F(SelectVLTest, SavedSortIndexOutsideTheListSortsNothing)
{
    ProgramState().options.glngSortBy = 11;
    Open();
    EXPECT_EQ(window->cboSortBy->currentIndex(), -1);
    Scan({Device(3), Device(1), Device(2)});
    EXPECT_EQ(Column(kColVLName), QStringList({"VL-3", "VL-1", "VL-2"}));
    EXPECT_EQ(ProgramState().options.glngSortBy, 11);
}

TEST_F(SelectVLTest, HeaderClicksSortWithoutCriterionAndMoveTheirMark)
{
    Open();
    ASSERT_EQ(window->cboSortBy->currentIndex(), 0);
    VL_Block nine = Device(1);
    nine.IP = "10.77.0.9";
    nine.VL_Name = "m";
    VL_Block eleven = Device(2);
    eleven.IP = "10.77.0.11";
    eleven.VL_Name = "z";
    VL_Block hundred = Device(3);
    hundred.IP = "10.77.0.100";
    hundred.VL_Name = "a";
    Scan({eleven, hundred, nine});
    Grid().SelectRow(3);

    ClickHeader(kColVLName);
    EXPECT_EQ(Grid().TextMatrix(0, kColVLName), ">VL Name");
    EXPECT_EQ(Column(kColVLName), QStringList({"a", "m", "z"}));
    EXPECT_EQ(Grid().Row(), 1);

    window->flxVL_Click(0, kColVLName);
    EXPECT_EQ(Grid().TextMatrix(0, kColVLName), "<VL Name");
    EXPECT_EQ(Column(kColVLName), QStringList({"z", "m", "a"}));

    window->flxVL_Click(0, kColIPAddress);  // addresses as numbers: .9 before .11 before .100
    EXPECT_EQ(Grid().TextMatrix(0, kColVLName), "VL Name");
    EXPECT_EQ(Grid().TextMatrix(0, kColIPAddress), ">IP Address");
    EXPECT_EQ(Column(kColIPAddress), QStringList({"10.77.0.9", "10.77.0.11", "10.77.0.100"}));

    // A later device is appended, not sorted in.
    VL_Block ten = Device(4);
    ten.IP = "10.77.0.10";
    Scan({eleven, hundred, nine, ten});
    EXPECT_EQ(Grid().TextMatrix(4, kColIPAddress), "10.77.0.10");

    // Choosing a criterion removes the mark.
    window->cboSortBy->setCurrentIndex(3);
    window->cboSortBy_Click();
    EXPECT_EQ(Grid().TextMatrix(0, kColIPAddress), "IP Address");
    EXPECT_EQ(window->mlngSortColumn, -1);
    // With a criterion chosen a header click only selects.
    window->flxVL_Click(0, kColVLName);
    EXPECT_EQ(Grid().TextMatrix(0, kColVLName), "VL Name");
}

TEST_F(SelectVLTest, HeaderClickWithNoRowSelectedDoesNothing)
{
    Open();
    window->flxVL_Click(0, kColVLName);
    EXPECT_EQ(Grid().TextMatrix(0, kColVLName), "VL Name");
    EXPECT_EQ(window->mlngSortColumn, -1);
}

// ---- choosing a device --------------------------------------------------------------------------

TEST_F(SelectVLTest, ChoosingARowFillsTheSelectedDeviceAndClosesTheWindow)
{
    struct Way {
        const char* name;
        std::function<void(frmSelectVL&)> choose;
    };
    const Way ways[] = {
        {"Select button", [](frmSelectVL& w) { QTest::mouseClick(w.cmdSelect, Qt::LeftButton); }},
        {"double click", [](frmSelectVL& w) { w.flxVL_DblClick(); }},
        {"Enter key", [](frmSelectVL& w) { QTest::keyClick(w.flxVL, Qt::Key_Return); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ProgramConnectionGlobals() = {};
        VL_Block& selected = ProgramConnectionGlobals().gudtSelectedVL;
        selected.IP = "stale";
        selected.Network_Type = 99;
        selected.Serial_Number = "kept";
        Open();
        EXPECT_EQ(selected.IP, "");  // opening forgets the last choice

        VL_Block wireless = Device(2);
        wireless.Direction = "Wireless";
        wireless.Network_Name = "";
        wireless.Network_Type = 0;
        wireless.Password_status = 1;
        Scan({Device(1), wireless});
        Grid().SelectRow(2);
        way.choose(*window);

        EXPECT_TRUE(window->Unloaded());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(selected.IP, "10.77.0.12");
        EXPECT_EQ(selected.MAC, wireless.MAC);
        EXPECT_EQ(selected.Direction, "Wireless");
        EXPECT_EQ(selected.VL_Name, "VL-2");
        EXPECT_EQ(selected.Network_Type, 99);  // no type shown: the field stays
        EXPECT_EQ(selected.Network_Name, "any");
        EXPECT_EQ(selected.Password_status, 1);
        EXPECT_EQ(selected.Serial_Number, "kept");
    }
}

TEST_F(SelectVLTest, BusyDeviceIsRefusedAndTheWindowStays)
{
    Open();
    Scan({Device(1, 1)});
    ProgramConnectionGlobals().gudtSelectedVL.VL_Name = "before";
    boxes.expect("This device has already been logged in to by another user.");
    window->cmdSelect_Click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon(), vbCritical);
    EXPECT_EQ(boxes.shown()[0].buttons(), vbOKOnly);
    EXPECT_FALSE(window->Unloaded());
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.VL_Name, "before");
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.IP, "");
}

TEST_F(SelectVLTest, NothingIsChosenFromTheHeaderOrInBulkMode)
{
    Open();
    window->cmdSelect_Click();  // header row only
    EXPECT_FALSE(window->Unloaded());
    Scan({Device(1)});
    Grid().SelectRow(0);
    window->cmdSelect_Click();
    window->flxVL_DblClick();
    EXPECT_FALSE(window->Unloaded());

    Grid().SelectRow(1);
    window->optSelectionMode[3]->setChecked(true);
    window->flxVL_DblClick();
    window->flxVL_KeyPress(13);
    EXPECT_FALSE(window->Unloaded());
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.IP, "");
}

TEST_F(SelectVLTest, CancelLeavesNoChoiceAndTheNextOpeningStartsAfresh)
{
    Open();
    Scan({Device(1)});
    window->flxVL_Click(0, kColVLName);
    window->optSelectionMode[3]->setChecked(true);
    QTest::mouseClick(window->cmdCancel, Qt::LeftButton);  // disabled in bulk mode
    EXPECT_FALSE(window->Unloaded());
    window->optSelectionMode[0]->setChecked(true);
    window->cmdCancel_Click();
    EXPECT_TRUE(window->Unloaded());
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.IP, "");

    ProgramConnectionGlobals().gudtSelectedVL.IP = "10.77.0.11";
    ProgramState().options.glngLocalVLsOnly = 1;
    Open();
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.IP, "");
    EXPECT_EQ(Grid().Rows(), 1);
    EXPECT_EQ(window->mlngSortColumn, -1);
    EXPECT_EQ(window->mlngSortAscending, -1);
    EXPECT_EQ(window->mlngSelectionMode, 1);
    EXPECT_EQ(Grid().TextMatrix(0, kColVLName), "VL Name");
}

TEST_F(SelectVLTest, CloseBoxAndEscapeGoThroughTheSameCloseRequest)
{
    Open();
    window->close();
    EXPECT_TRUE(window->Unloaded());
    Open();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->Unloaded());
}

// ---- caption, scan level and timers -------------------------------------------------------------

TEST_F(SelectVLTest, CaptionNamesTheSecondDeviceWhileTheWizardWaitsForIt)
{
    ProgramConnectionGlobals().gblnWizardSecondVLPending = true;
    Open();
    EXPECT_EQ(window->windowTitle(), "Updated VL List - Select Second VL for automatic configuration");
    QString duringScan;
    discovery.duringScan = [&] {
        duringScan = window->windowTitle();
        ProgramConnectionGlobals().gblnWizardSecondVLPending = false;
    };
    Scan({});
    EXPECT_EQ(duringScan, "Scanning......");
    EXPECT_EQ(window->windowTitle(), "Updated VL List");
}

TEST_F(SelectVLTest, ScanLevelSetsTheScanTimesAndTheTimerPeriod)
{
    Open(SelectVLTimings{});
    EXPECT_EQ(window->sldScanTime->value(), 3);
    EXPECT_EQ(window->trmSendUDP().Interval(), 100);  // the first scan comes 100 ms after opening
    window->trmSendUDP().set_Enabled(false);          // the test ticks by itself
    const struct {
        int level;
        qint32 interval, between, number;
    } levels[] = {{1, 30200, 1000, 1}, {2, 15200, 1000, 2}, {3, 5200, 500, 3}, {4, 3200, 200, 4}, {5, 1200, 100, 5}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        window->sldScanTime->setValue(l.level == 3 ? 2 : 3);
        window->trmSendUDP().set_Enabled(true);
        window->sldScanTime->setValue(l.level);
        EXPECT_EQ(ProgramState().options.glngShowScanRate, l.level);
        EXPECT_EQ(window->mlngScanInterval, l.interval);
        EXPECT_EQ(window->mlngTimeBetweenScans, l.between);
        EXPECT_EQ(window->mlngNumberOfScans, l.number);
        EXPECT_EQ(window->trmSendUDP().Interval(), l.interval);  // restarted at the new period
        window->trmSendUDP().set_Enabled(false);
        window->trmSendUDP_Timer();
        EXPECT_EQ(discovery.lastBetween, l.between);
        EXPECT_EQ(discovery.lastNumber, l.number);
    }
}

TEST_F(SelectVLTest, SavedScanLevelOutsideOneToFiveRunsAtLevelThree)
{
    for (const qint32 saved : {0, 6, -1}) {
        SCOPED_TRACE(saved);
        ProgramState().options.glngShowScanRate = saved;
        Open();
        EXPECT_EQ(window->sldScanTime->value(), 3);
        EXPECT_EQ(window->mlngScanInterval, ManualTicks().levels[2].scanInterval);
        EXPECT_EQ(window->mlngNumberOfScans, 3);
        EXPECT_EQ(ProgramState().options.glngShowScanRate, saved);
    }
    ProgramState().options.glngShowScanRate = 5;
    Open();
    EXPECT_EQ(window->sldScanTime->value(), 5);
    EXPECT_EQ(window->mlngNumberOfScans, 5);
}

TEST_F(SelectVLTest, TimerScansFirstAfterTheShortDelayThenAtTheLevelsPeriod)
{
    SelectVLTimings timings;
    timings.firstScan = 20;
    timings.levels[2] = {400, 10, 1};
    discovery.tables = {{Device(1)}};
    Open(timings);
    ASSERT_TRUE(WaitUntil([&] { return discovery.calls == 1; }, 2000));
    EXPECT_EQ(window->trmSendUDP().Interval(), 400);
    EXPECT_EQ(Grid().Rows(), 2);
    ASSERT_TRUE(WaitUntil([&] { return discovery.calls == 2; }, 3000));

    // "Clear List" while the timer runs: the next scan comes after the short delay again.
    window->cmdRefresh_Click();
    EXPECT_EQ(window->trmSendUDP().Interval(), 20);
    EXPECT_TRUE(window->trmSendUDP().Enabled());
}

TEST_F(SelectVLTest, CloseDuringAScanWaitsForItAndAChoiceMadeMeanwhileStands)
{
    Open();
    Scan({Device(1), Device(2)});
    discovery.waitMs = 100;
    bool refused = false;
    discovery.duringScan = [&] {
        Grid().SelectRow(2);
        window->flxVL_DblClick();  // chosen and closed while the scan waits
        refused = !window->Unloaded();
        EXPECT_TRUE(window->mblnExiting);
        EXPECT_FALSE(window->trmSendUDP().Enabled());
        EXPECT_TRUE(window->trmExiting().Enabled());
    };
    discovery.tables.push_back({Device(1), Device(2), Device(3)});
    window->trmSendUDP_Timer();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(window->Unloaded());
    EXPECT_EQ(Grid().Rows(), 4);  // the scan finished its work
    ASSERT_TRUE(WaitUntil([&] { return window->Unloaded(); }, 2000));
    EXPECT_FALSE(window->mblnExiting);
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.IP, "10.77.0.12");
}

TEST_F(SelectVLTest, TickWhileClosingDoesNothing)
{
    Open();
    window->mblnExiting = true;
    window->trmSendUDP_Timer();
    EXPECT_EQ(discovery.calls, 0);
    EXPECT_EQ(window->windowTitle(), "Updated VL List");
}

TEST_F(SelectVLTest, AdvancedButtonOpensAndClosesTheOptionsAndTheCheckBoxStoresTheWidth)
{
    Open();
    const int simple = window->height();
    QTest::mouseClick(window->cmdAdvanced, Qt::LeftButton);
    EXPECT_EQ(window->cmdAdvanced->text(), "<< Simple");
    EXPECT_EQ(window->height(), (7830 - 390) / 15 + 300 / 15) << "with the status line at its foot";
    QTest::mouseClick(window->cmdAdvanced, Qt::LeftButton);
    EXPECT_EQ(window->cmdAdvanced->text(), "Advanced >>");
    EXPECT_EQ(window->height(), simple);

    const int normal = window->width();
    QTest::mouseClick(window->chkShowExtendedSelectVLWindow, Qt::LeftButton);
    EXPECT_EQ(ProgramState().options.glngShowExtendedSelectVLWindow, 1);
    EXPECT_EQ(window->width(), normal);  // the width changes at the next opening
    Open();
    EXPECT_TRUE(window->chkShowExtendedSelectVLWindow->isChecked());
    EXPECT_EQ(window->width(), (13140 - 120) / 15);
    // The buttons take their wide places (Cancel moves right only when the font widens Advanced).
    EXPECT_GE(window->cmdCancel->x(), 11535 / 15);
    EXPECT_LE(window->cmdCancel->x() + window->cmdCancel->width(), window->width());
}

// ---- manual address -----------------------------------------------------------------------------

TEST_F(SelectVLTest, ManualAddressClosesTheWindowAndCancellingStopsScanning)
{
    Open();
    manualAddress = "10.1.10.180";
    window->optSelectionMode[2]->setChecked(true);
    EXPECT_EQ(manualShown, 1);
    EXPECT_TRUE(window->Unloaded());
    EXPECT_EQ(window->mlngSelectionMode, 0);
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.IP, "10.1.10.180");

    manualAddress.clear();
    Open();
    Scan({Device(1)});
    window->optSelectionMode[2]->setChecked(true);
    EXPECT_FALSE(window->Unloaded());
    EXPECT_EQ(window->mlngSelectionMode, 2);
    EXPECT_FALSE(window->trmSendUDP().Enabled());
    EXPECT_EQ(Grid().Rows(), 2);

    window->optSelectionMode[0]->setChecked(true);
    EXPECT_EQ(Grid().Rows(), 1);
    EXPECT_TRUE(window->trmSendUDP().Enabled());
    EXPECT_EQ(window->trmSendUDP().Interval(), window->mlngScanInterval);  // a full interval later
}

TEST_F(SelectVLTest, ManualModeShowsTheManualAddressDialog)
{
    SelectVLHost host;
    host.Get_VLTable = [this](QVector<VL_Block>& b, qint32& between, qint32& number) {
        return discovery(b, between, number);
    };
    window = std::make_unique<frmSelectVL>(nullptr, host, ManualTicks());
    window->show();
    // The operator types into the dialog once it is up; a dialog that never comes fails the test.
    QTimer typist;
    bool typed = false;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* dialog = window->findChild<frmManualIP*>();
        if (!dialog || !dialog->isVisible())
            return;
        typist.stop();
        typed = true;
        QTest::keyClicks(dialog->txtIPAddress, "10.77.0.44");
        QTest::keyClick(dialog->txtIPAddress, Qt::Key_Return);
    });
    typist.start(10);
    QTimer::singleShot(5000, [&] {
        if (auto* dialog = window->findChild<frmManualIP*>())
            dialog->reject();
    });
    window->optSelectionMode[2]->setChecked(true);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(window->Unloaded());
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.IP, "10.77.0.44");
}

// ---- bulk firmware selection --------------------------------------------------------------------

TEST_F(SelectVLTest, BulkModeSwapsTheControlsAndStopsScanning)
{
    MakeImages({"VL_309A.mem", "VL_312B.mem"});
    Open();
    EXPECT_EQ(window->cboFirmwareImage->count(), 2);
    EXPECT_EQ(window->cboFirmwareImage->currentText(), "VL 3.12B");
    for (QWidget* w : std::initializer_list<QWidget*>{window->frmBFU, window->optBFU[0], window->cmdUpdate,
                                                      window->txtIPAddress[0], window->txtPassword})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    window->optSelectionMode[3]->setChecked(true);
    EXPECT_FALSE(window->trmSendUDP().Enabled());
    EXPECT_TRUE(window->optBFU[0]->isChecked());
    EXPECT_EQ(window->mlngBFUSelectionKind, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{window->cmdSelect, window->cmdCancel, window->cmdRefresh,
                                                      window->cboSortBy, window->cmdAdvanced})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{window->frmBFU, window->optBFU[0], window->optBFU[1],
                                                      window->lblFileName, window->cboFirmwareImage,
                                                      window->lblPassword, window->txtPassword, window->cmdUpdate})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(window->txtIPAddress[0]->isEnabled());
    EXPECT_TRUE(Grid().WholeColumnSelection());

    window->optBFU[1]->setChecked(true);
    EXPECT_EQ(window->mlngBFUSelectionKind, 1);
    EXPECT_TRUE(window->txtIPAddress[1]->isEnabled());
    EXPECT_TRUE(window->lblIPAddress[0]->isEnabled());
    window->optBFU[0]->setChecked(true);
    EXPECT_FALSE(window->txtIPAddress[1]->isEnabled());

    window->optSelectionMode[0]->setChecked(true);
    EXPECT_TRUE(window->trmSendUDP().Enabled());
    EXPECT_FALSE(window->frmBFU->isEnabled());
    EXPECT_FALSE(window->cmdUpdate->isEnabled());
    EXPECT_TRUE(window->cmdSelect->isEnabled());
    EXPECT_FALSE(Grid().WholeColumnSelection());
}

TEST_F(SelectVLTest, AddressBoxesSelectTheirWholeTextWhenFocusedOrClicked)
{
    Open();
    window->optSelectionMode[3]->setChecked(true);
    window->optBFU[1]->setChecked(true);
    QLineEdit* box = window->txtIPAddress[1];
    box->setText("10.1.10.200");

    box->deselect();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);  // a tab would select by itself
    QApplication::sendEvent(box, &focusIn);
    QApplication::processEvents();
    EXPECT_EQ(box->selectedText(), "10.1.10.200");

    box->deselect();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(box->selectedText(), "10.1.10.200");
}

TEST_F(SelectVLTest, WithoutAnImageTheUpdateButtonStaysDisabled)
{
    Open();
    EXPECT_EQ(window->cboFirmwareImage->count(), 0);
    window->optSelectionMode[3]->setChecked(true);
    EXPECT_FALSE(window->cmdUpdate->isEnabled());
}

TEST_F(SelectVLTest, UpdateFromGridRowsStartsTheRunWithTheSelectedBlock)
{
    MakeImages({"VL_312B.mem"});
    Open();
    VL_Block unusable = Device(3);
    unusable.IP = "10.77.0.0";
    Scan({Device(1), Device(2), unusable, Device(4)});
    window->optSelectionMode[3]->setChecked(true);
    window->txtPassword->setText("secret");

    // A header click selects the whole column, but never targets for Update.
    struct Refusal {
        const char* name;
        std::function<void()> select;
    };
    const Refusal refusals[] = {
        {"nothing selected", [&] { Grid().clearSelection(); }},
        {"header click that sorts",
         [&] {
             window->cboSortBy->setCurrentIndex(0);
             ClickHeader(kColMACAddress);
             EXPECT_EQ(Grid().TextMatrix(0, kColMACAddress), ">MAC Address");
             EXPECT_EQ(Grid().Row(), 1);
             EXPECT_EQ(Grid().RowSel(), 4);
         }},
        {"header click under a sort criterion",
         [&] {
             window->cboSortBy->setCurrentIndex(kColVLName + 1);
             ClickHeader(kColIPAddress);
             EXPECT_EQ(Grid().Row(), 1);
             EXPECT_EQ(Grid().RowSel(), 4);
         }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        r.select();
        const std::size_t shownBefore = boxes.shown().size();
        boxes.expect("Invalid Selection!");
        QTest::mouseClick(window->cmdUpdate, Qt::LeftButton);
        ASSERT_EQ(boxes.shown().size(), shownBefore + 1);
        EXPECT_EQ(boxes.shown().back().prompt, "Invalid Selection!");
        EXPECT_EQ(boxes.shown().back().style, vbOKOnly);
        EXPECT_EQ(boxes.shown().back().title, "Vantelo");
        EXPECT_TRUE(window->cmdUpdate->isEnabled());
        EXPECT_FALSE(BFUState().gblnBFURunning);
        EXPECT_TRUE(BFUState().gcolBFUTargets.empty());
        EXPECT_FALSE(window->Unloaded());
    }
    EXPECT_FALSE(QDir(home.filePath("LogFiles")).exists());

    Grid().clearSelection();
    Grid().setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 3), true);  // rows 2 to 4
    QTest::mouseClick(window->cmdUpdate, Qt::LeftButton);
    EXPECT_TRUE(window->Unloaded());
    const BulkUpdateState& bfu = BFUState();
    EXPECT_TRUE(bfu.gblnBFURunning);
    EXPECT_EQ(bfu.glngBFUIndex, 1);
    ASSERT_EQ(bfu.gcolBFUTargets.size(), 2u);  // the row with an unusable address is skipped
    EXPECT_EQ(bfu.gcolBFUTargets[0].IPAddress(), "10.77.0.12");
    EXPECT_EQ(bfu.gcolBFUTargets[0].MACAddress(), Device(2).MAC);
    EXPECT_EQ(bfu.gcolBFUTargets[1].IPAddress(), "10.77.0.14");
    EXPECT_EQ(bfu.gstrBFUFirmwareImage, "VL 3.12B");
    EXPECT_EQ(bfu.gstrBFUPassword, "secret");
    EXPECT_TRUE(window->txtPassword->text().isEmpty());

    const QDate today = QDate::currentDate();
    const QString log =
        home.filePath(QStringLiteral("LogFiles/BFU_%1_%2_%3.txt").arg(today.month()).arg(today.day()).arg(today.year()));
    EXPECT_EQ(bfu.gstrBFULogFile, log);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList lines = text.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << text.toStdString();
    EXPECT_TRUE(lines[0].endsWith(" - BFU Started")) << text.toStdString();
    // The run names its image by the file it flashes.
    const QString image = QDir::toNativeSeparators(home.filePath("ImageData/VL_312B.mem"));
    EXPECT_EQ(bfu.gstrBFUFirmwareImagePath, home.filePath("ImageData/VL_312B.mem"));
    EXPECT_TRUE(lines[1].endsWith(" - Firmware image - " + image)) << text.toStdString();
    EXPECT_FALSE(text.contains("secret"));
}

// The common password is only compared, by each unit's login: it is taken whole as typed or
// pasted, characters no record stores included, so that it matches no unit rather than the
// password that remains without them.
TEST_F(SelectVLTest, CommonPasswordKeepsEveryCharacterEntered)
{
    MakeImages({"VL_312B.mem"});
    Open();
    Scan({Device(1)});
    window->optSelectionMode[3]->setChecked(true);
    QLineEdit* box = window->txtPassword;

    QApplication::clipboard()->setText(QStringLiteral("sec\tret\r\n"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("sec\tret\r\n"));
    box->clear();
    TypeText(box, QStringLiteral("secret\u00FF"));
    EXPECT_EQ(box->text(), QStringLiteral("secret\u00FF"));
    box->clear();
    TypeText(box, QStringLiteral("pa\u20ACss"));
    EXPECT_EQ(box->text(), QStringLiteral("pa\u20ACss"));

    Grid().setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 3), true);
    QTest::mouseClick(window->cmdUpdate, Qt::LeftButton);
    ASSERT_TRUE(BFUState().gblnBFURunning);
    EXPECT_EQ(BFUState().gstrBFUPassword, QStringLiteral("pa\u20ACss"));
}

TEST_F(SelectVLTest, UpdateFromAnAddressRangeRefusesBadRangesAndStartsAGoodOne)
{
    MakeImages({"VL_312B.mem"});
    Open();
    window->optSelectionMode[3]->setChecked(true);
    window->optBFU[1]->setChecked(true);
    struct Case {
        QString start, stop, message;
    };
    const Case refusals[] = {
        {"10.1.10.0", "10.1.10.9", "Invalid Start IP Address!"},
        {"10.1.10.1", "224.1.1.1", "Invalid Stop IP Address!"},
        {"10.1.10.9", "10.1.10.9", "The Stop IP Address must be greater than the Start IP Address!"},
        {"10.1.10.1", "10.1.11.1", "Please specify a range that does not exceed 255 devices!"},
        {"126.255.255.250", "128.0.0.5", "Please specify a range that does not exceed 255 devices!"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.message.toStdString());
        window->txtIPAddress[0]->setText(c.start);
        window->txtIPAddress[1]->setText(c.stop);
        boxes.expect(c.message);
        window->cmdUpdate_Click();
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().style, vbOKOnly);
        EXPECT_EQ(boxes.shown().back().title, "Vantelo");
        EXPECT_TRUE(window->cmdUpdate->isEnabled());
        EXPECT_FALSE(window->Unloaded());
        EXPECT_FALSE(BFUState().gblnBFURunning);
    }
    // A range through a third byte of 255, typed with blanks around it.
    window->txtIPAddress[0]->setText("  10.1.255.250 ");
    window->txtIPAddress[1]->setText("10.2.0.2\t");
    window->cmdUpdate_Click();
    EXPECT_EQ(window->txtIPAddress[0]->text(), "10.1.255.250");
    EXPECT_TRUE(window->Unloaded());
    EXPECT_TRUE(BFUState().gblnBFURunning);
    ASSERT_EQ(BFUState().gcolBFUTargets.size(), 8u);
    EXPECT_EQ(BFUState().gcolBFUTargets[1].IPAddress(), "10.1.255.251");
    EXPECT_EQ(BFUState().gcolBFUTargets[6].IPAddress(), "10.2.0.1");
    EXPECT_TRUE(BFUState().gcolBFUTargets[0].MACAddress().isEmpty());
}

// A range target's address and the direction it takes.
struct RangeTarget {
    const char* address;
    const char* direction;
};

// Bulk mode, the range from `start` to `stop`, Update: the run starts with `expected`, each
// target naming no MAC (it is whichever unit answers at its address).
void RunRangeExpecting(frmSelectVL& window, const QString& start, const QString& stop,
                       const std::vector<RangeTarget>& expected)
{
    window.optSelectionMode[3]->setChecked(true);
    window.optBFU[1]->setChecked(true);
    window.txtIPAddress[0]->setText(start);
    window.txtIPAddress[1]->setText(stop);
    window.cmdUpdate_Click();
    ASSERT_TRUE(BFUState().gblnBFURunning);
    const std::vector<clsBFU>& targets = BFUState().gcolBFUTargets;
    ASSERT_EQ(targets.size(), expected.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(expected[i].address);
        EXPECT_EQ(targets[i].IPAddress(), expected[i].address);
        EXPECT_EQ(targets[i].Direction(), expected[i].direction);
        EXPECT_TRUE(targets[i].MACAddress().isEmpty());
    }
}

// Unit 1 found on the wired side, unit 2 over the radio, and two units at 10.77.0.13: unit 3
// over the radio and another on the wired side.
QVector<VL_Block> UnitsFoundAt11To13()
{
    VL_Block wireless = Device(2);
    wireless.Direction = "Wireless";
    VL_Block sharedWireless = Device(3);
    sharedWireless.Direction = "Wireless";
    VL_Block sharedLocal = Device(3);
    sharedLocal.MAC = "02:56:58:00:00:F3";
    return {Device(1), wireless, sharedWireless, sharedLocal};
}

// A range target takes the direction of the one unit found at its address, so a wireless unit
// keeps the old-firmware safeguard; an address where no unit was found, or two units were,
// gives none.
TEST_F(SelectVLTest, RangeTargetsTakeTheDirectionOfTheOneUnitFoundAtTheirAddress)
{
    MakeImages({"VL_312B.mem"});
    Open();
    VL_Block outside = Device(9);  // 10.77.0.19, past the range's end
    outside.Direction = "Wireless";
    Scan(UnitsFoundAt11To13() << outside);
    ASSERT_EQ(Grid().Rows(), 6);
    RunRangeExpecting(*window, "10.77.0.11", "10.77.0.14",
                      {
                          {"10.77.0.11", "Local"},     // one unit, found on the wired side
                          {"10.77.0.12", "Wireless"},  // one unit, found over the radio
                          {"10.77.0.13", ""},          // two units found at the address
                          {"10.77.0.14", ""},          // no unit found
                      });
}

// With Local VL Selection on, units found over the radio have no row, yet a range target at
// such a unit's address takes its direction, from the address the unit was last found at; a
// unit without a row still makes an address shared with a listed one.
TEST_F(SelectVLTest, RangeTargetsTakeTheDirectionOfUnitsLocalSelectionLeavesOutOfTheGrid)
{
    MakeImages({"VL_312B.mem"});
    ProgramState().options.glngLocalVLsOnly = 1;
    Open();
    VL_Block moved = Device(4);  // found at 10.77.0.14, then at 10.77.0.15
    moved.Direction = "Wireless";
    Scan(UnitsFoundAt11To13() << moved);
    moved.IP = "10.77.0.15";
    Scan({moved});
    ASSERT_EQ(Column(kColIPAddress), QStringList({"10.77.0.11", "10.77.0.13"}));  // the wired units only
    RunRangeExpecting(*window, "10.77.0.11", "10.77.0.16",
                      {
                          {"10.77.0.11", "Local"},     // listed
                          {"10.77.0.12", "Wireless"},  // not listed, and missing from the last scan
                          {"10.77.0.13", ""},          // a listed unit and one not listed
                          {"10.77.0.14", ""},          // the unit found here was found elsewhere since
                          {"10.77.0.15", "Wireless"},  // where it was found last
                          {"10.77.0.16", ""},          // no unit found
                      });
    EXPECT_EQ(ProgramState().options.glngLocalVLsOnly, 1);  // bulk mode kept it
}

// Clear List and the mode switches clear the grid, not what the scans found: a range run started
// at once after them, whose own discovery finds nothing, still knows unit 2 was found over the
// radio, and where unit 1 was found.
TEST_F(SelectVLTest, ListChangesBeforeARangeRunKeepWhatTheScansFound)
{
    MakeImages({"VL_312B.mem"});
    ProgramState().options.glngLocalVLsOnly = 1;
    Open();
    VL_Block wireless = Device(2);
    wireless.Direction = "Wireless";
    Scan({Device(1), wireless});
    window->cmdRefresh_Click();
    EXPECT_EQ(Grid().Rows(), 1);  // Clear List still clears the grid
    window->optSelectionMode[0]->setChecked(true);
    window->optSelectionMode[1]->setChecked(true);
    EXPECT_EQ(Grid().Rows(), 1);
    const int scans = discovery.calls;
    RunRangeExpecting(*window, "10.77.0.11", "10.77.0.13",
                      {{"10.77.0.11", "Local"}, {"10.77.0.12", "Wireless"}, {"10.77.0.13", ""}});
    EXPECT_EQ(discovery.calls, scans + 1) << "the run made no discovery of its own";
}

// Update makes a discovery for the run, at the window's scan level, once the range is accepted;
// where it finds a unit, its word decides over what earlier scans found.
TEST_F(SelectVLTest, ARangeRunsOwnDiscoveryDecidesWhereItFindsAUnit)
{
    MakeImages({"VL_312B.mem"});
    Open();
    window->sldScanTime->setValue(1);
    VL_Block turned = Device(2);  // wired, then over its radio
    VL_Block moved = Device(3);   // at .13, then at .16
    VL_Block left = Device(4);    // over its radio, then not answering
    left.Direction = "Wireless";
    Scan({Device(1), turned, moved, left});

    window->optSelectionMode[3]->setChecked(true);
    window->optBFU[1]->setChecked(true);
    window->txtIPAddress[0]->setText("10.77.0.11");
    window->txtIPAddress[1]->setText("10.77.2.1");
    boxes.expect(QString::fromLatin1(kRangeTooLargeText));
    window->cmdUpdate_Click();
    EXPECT_EQ(discovery.calls, 1) << "a refused range made a discovery";
    EXPECT_TRUE(window->cmdUpdate->isEnabled());

    turned.Direction = "Wireless";
    moved.IP = "10.77.0.16";
    VL_Block fresh = Device(5);  // first found by the run's discovery
    fresh.Direction = "Wireless";
    discovery.tables.push_back({Device(1), turned, moved, fresh});
    RunRangeExpecting(*window, "10.77.0.11", "10.77.0.17",
                      {
                          {"10.77.0.11", "Local"},
                          {"10.77.0.12", "Wireless"},  // the run's word over the scans'
                          {"10.77.0.13", ""},          // the unit found here is at .16 now
                          {"10.77.0.14", "Wireless"},  // missed the run's discovery: the scans' word
                          {"10.77.0.15", "Wireless"},
                          {"10.77.0.16", "Local"},
                          {"10.77.0.17", ""},
                      });
    EXPECT_EQ(discovery.calls, 2);
    EXPECT_EQ(discovery.lastBetween, kScanLevels[0].timeBetweenScans);
    EXPECT_EQ(discovery.lastNumber, kScanLevels[0].numberOfScans);
}

// Update pressed while a scan runs: that scan is the run's discovery, no second one is made
// inside it, and the run starts when it has ended, with what it found.
TEST_F(SelectVLTest, ARangeRunStartedDuringAScanTakesThatScan)
{
    MakeImages({"VL_312B.mem"});
    Open();
    VL_Block wireless = Device(2);
    wireless.Direction = "Wireless";
    discovery.tables.push_back({Device(1), wireless});
    discovery.duringScan = [this] {
        if (discovery.calls != 1)
            return;
        window->optSelectionMode[3]->setChecked(true);
        window->optBFU[1]->setChecked(true);
        window->txtIPAddress[0]->setText("10.77.0.11");
        window->txtIPAddress[1]->setText("10.77.0.12");
        window->cmdUpdate_Click();
        EXPECT_FALSE(BFUState().gblnBFURunning);
        EXPECT_FALSE(window->frmSelectOptions->isEnabled()) << "the mode can change while the run waits";
        EXPECT_FALSE(window->frmBFU->isEnabled()) << "the range can change while the run waits";
    };
    window->trmSendUDP_Timer();
    EXPECT_EQ(discovery.calls, 1);
    ASSERT_TRUE(BFUState().gblnBFURunning);
    EXPECT_TRUE(window->Unloaded());
    ASSERT_EQ(BFUState().gcolBFUTargets.size(), 2u);
    EXPECT_EQ(BFUState().gcolBFUTargets[0].Direction(), "Local");
    EXPECT_EQ(BFUState().gcolBFUTargets[1].Direction(), "Wireless");
}

// A close asked for while the run's discovery waits: the window closes when it has ended, and no
// run starts.
TEST_F(SelectVLTest, ACloseDuringARangeRunsDiscoveryStartsNoRun)
{
    MakeImages({"VL_312B.mem"});
    Open();
    window->optSelectionMode[3]->setChecked(true);
    window->optBFU[1]->setChecked(true);
    window->txtIPAddress[0]->setText("10.77.0.11");
    window->txtIPAddress[1]->setText("10.77.0.12");
    discovery.waitMs = 50;
    discovery.duringScan = [this] { EXPECT_FALSE(window->RequestClose()); };
    window->cmdUpdate_Click();
    EXPECT_EQ(discovery.calls, 1);
    EXPECT_FALSE(BFUState().gblnBFURunning);
    EXPECT_TRUE(BFUState().gstrBFULogFile.isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return window->Unloaded(); }, 2000));
    EXPECT_FALSE(BFUState().gblnBFURunning);
}

// Each end of the range takes the shared rows: a refused row shows that end's refusal and starts
// nothing; an accepted one starts the run from or to its plain form.
TEST_F(SelectVLTest, RangeEndsTakeTheSharedAddressRows)
{
    MakeImages({"VL_312B.mem"});
    struct End {
        std::size_t box;
        const char* other;  // the other end's text
        const char* refusal;
    };
    const End ends[] = {{0, "10.77.0.30", "Invalid Start IP Address!"}, {1, "10.77.0.10", "Invalid Stop IP Address!"}};
    for (const End& end : ends) {
        for (const AddressEntryRow& row : kAddressEntryRows) {
            SCOPED_TRACE(testing::Message() << (end.box == 0 ? "start, " : "stop, ") << RowTrace(row));
            window.reset();
            BFUState() = {};
            Open();
            window->optSelectionMode[3]->setChecked(true);
            window->optBFU[1]->setChecked(true);
            TypeOver(window->txtIPAddress[end.box], QString::fromLatin1(row.text));
            TypeOver(window->txtIPAddress[1 - end.box], QString::fromLatin1(end.other));
            ASSERT_EQ(window->txtIPAddress[end.box]->text(), QString::fromLatin1(row.text));
            if (!row.stored)
                boxes.expect(QString::fromLatin1(end.refusal));

            QTest::mouseClick(window->cmdUpdate, Qt::LeftButton);

            const std::vector<clsBFU>& targets = BFUState().gcolBFUTargets;
            if (row.stored) {
                EXPECT_TRUE(window->Unloaded());
                EXPECT_TRUE(BFUState().gblnBFURunning);
                ASSERT_EQ(targets.size(), 11u);
                const QString first = end.box == 0 ? QString::fromLatin1(row.stored) : QString::fromLatin1(end.other);
                const QString last = end.box == 1 ? QString::fromLatin1(row.stored) : QString::fromLatin1(end.other);
                EXPECT_EQ(targets.front().IPAddress(), first);
                EXPECT_EQ(targets.back().IPAddress(), last);
            } else {
                EXPECT_FALSE(window->Unloaded());
                EXPECT_FALSE(BFUState().gblnBFURunning);
                EXPECT_TRUE(targets.empty());
            }
        }
    }
}

// ---- looks --------------------------------------------------------------------------------------

TEST_F(SelectVLTest, NothingIsClippedInAnyView)
{
    MakeImages({"VL_309AB.mem"});
    for (const qint32 extended : {0, 1}) {
        SCOPED_TRACE(extended);
        ProgramState().options.glngShowExtendedSelectVLWindow = extended;
        Open();
        VL_Block wide = Device(1);
        wide.Network_Type = 6;
        wide.Network_Name = "scan";
        wide.IP = "255.255.255.254";
        wide.MAC = "DD:DD:DD:DD:DD:DD";
        Scan({wide, Device(2, 1)});
        window->flxVL_Click(0, kColStatus);
        window->flxVL_Click(0, kColStatus);  // "<Status"
        window->cmdAdvanced_Click();
        window->optSelectionMode[3]->setChecked(true);
        window->optBFU[1]->setChecked(true);
        window->txtIPAddress[0]->setText("255.255.255.255");
        window->lblLocal->setText("Local Only");
        QApplication::processEvents();

        for (QLabel* label : window->findChildren<QLabel*>()) {
            SCOPED_TRACE(label->objectName().toStdString());
            if (label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            else
                EXPECT_GE(label->width(), label->sizeHint().width());
        }
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->text().isEmpty())
                continue;  // the grid's corner button
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_GE(button->width(), button->sizeHint().width());
        }
        for (QComboBox* box : window->findChildren<QComboBox*>()) {
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_GE(box->width(), box->sizeHint().width());
        }
        for (QLineEdit* box : window->txtIPAddress)
            EXPECT_LE(box->fontMetrics().horizontalAdvance("255.255.255.255") + 10, box->width());
        // Every frame lies inside the window and every control inside its frame.
        for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
            EXPECT_TRUE(window->rect().contains(frame->geometry())) << frame->objectName().toStdString();
            for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                EXPECT_TRUE(frame->rect().contains(child->geometry())) << child->objectName().toStdString();
        }
        const QFontMetrics cell(Grid().font());
        for (int row = 1; row < Grid().Rows(); ++row) {
            for (const int col : {kColStatus, kColIPAddress, kColMACAddress, kColNetworkType, kColNetworkName,
                                  kColPassword})
                EXPECT_LE(cell.horizontalAdvance(Grid().TextMatrix(row, col)) + 4, Grid().columnWidth(col)) << col;
        }
        const QFontMetrics head(Grid().horizontalHeader()->font());
        for (int col = 0; col < kDeviceListColumns; ++col)
            EXPECT_LE(head.horizontalAdvance(Grid().TextMatrix(0, col)) + 4, Grid().columnWidth(col)) << col;
        if (qEnvironmentVariableIsSet("VL_SELECTVL_PNG"))
            window->grab().save(qEnvironmentVariable("VL_SELECTVL_PNG") + QString::number(extended) + ".png");
    }
}

}  // namespace
}  // namespace vl::test
