// The network list over a controller connected to a simulated device: the rows the device's scans
// give, the bridge marker, Clear List, the ways to pick or not pick a network, the refresh rhythm,
// and a close that waits for a running refresh.

#include "editor/frmSelectNetwork.h"

#include "program/WindowEnabled.h"
#include "widgets/DeviceListGrid.h"

#include "tests/app/editor/EditorOnSimDevice.h"

#include <vl_link/Protocol.h>

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vl::test {
namespace {

using vl::app::DeviceListGrid;
using vl::app::frmSelectNetwork;
using vl::app::SelectNetworkTimings;
using vl::sim::ScannedNetwork;

// The marker character that, put before a network name, marks a bridge. A marked peer-to-peer
// network is listed as "Wireless Bridge" with the marker stripped, while a marked infrastructure
// network keeps it in its name.
const QString kMarker = QString(QChar(220));

// Flag bits of a scanned network's type field, combined with | in the scans below. A network with
// kIBSS set is listed as "Peer To Peer" and one without it as "Infrastructure".
constexpr int kIBSS = 2;
// With kPrivacy set the Encryption column reads "Yes", otherwise "No", so kIBSS | kPrivacy is an
// encrypted peer-to-peer network.
constexpr int kPrivacy = 16;

// Timings under which the refresh timer never ticks by itself: the tests tick it.
SelectNetworkTimings ManualTicks()
{
    SelectNetworkTimings t;
    // Both refresh delays are 600000 ms, ten minutes, far longer than any test runs, so a scan
    // happens only when a test calls trmSendUDP_Timer itself.
    t.firstRefresh = 600000;
    t.refreshPeriod = 600000;
    t.exitRetry = 20;
    return t;
}

// A fault of the device's scan-list replies that bites once.
vl::sim::FaultRule ScanReplyFault(vl::sim::Fault fault, int value = 0)
{
    vl::sim::FaultRule rule;
    rule.fault = fault;
    rule.command = vl::protocol::Cmd_NetworkScan;
    rule.value = value;
    // times = 1 makes the fault hit only the next scan-list reply. A test that wants a second
    // refused or delayed reply sets the rule again, as the refresh and close tests do.
    rule.times = 1;
    return rule;
}

// The four fields of a pick that the dialog writes, as one comparable text.
std::string Pick(const Network& n)
{
    // Comparing these texts instead of Network values makes a failing EXPECT_EQ print every field
    // readably, and only the four fields the dialog writes take part in the comparison.
    return QStringLiteral("%1 | type %2 | channel %3 | %4")
        .arg(n.Network_Name)
        .arg(n.Network_Type)
        .arg(n.Channel_ID)
        .arg(n.Encryption_Enabled ? "encrypted" : "open")
        .toStdString();
}

// The global pick the dialog writes. SetUp and the pick loop reset it to prefill, so a test can
// tell a pick apart from no pick.
Network& Selected() { return vl::app::ProgramConnectionGlobals().gudtSelectedNetwork; }

class SelectNetworkTest : public EditorOnSimDevice {
protected:
    void SetUp() override
    {
        EditorOnSimDevice::SetUp();
        // Stops after a fatal failure in the base setup, so nothing below runs against a
        // half-built fixture.
        if (HasFatalFailure())
            return;
        // The owner gets a plain 16 by 16 icon so the modal test can check that the dialog shows
        // its owner's icon.
        QPixmap icon(16, 16);
        icon.fill(Qt::darkCyan);
        owner.setWindowIcon(QIcon(icon));
        // Shown so the owner is a live window whose enabled state the close and modal tests read.
        owner.show();
        // Each scan-list request the device receives is timed and may trigger onScan, while other
        // commands pass by. Because onScan runs as the request arrives, a test can act while the
        // refresh still waits for its reply.
        QObject::connect(device.get(), &vl::sim::Device::RequestReceived, [this](const vl::sim::RequestRecord& r) {
            if (r.code != vl::protocol::Cmd_NetworkScan)
                return;
            scanTimes.push_back(TickCount());
            if (onScan)
                onScan();
        });
        // The pre-fill the wireless panel sets before it opens the dialog.
        Selected() = prefill;
    }

    void TearDown() override
    {
        // The dialog, built over controller.get(), is destroyed before the base fixture's teardown
        // runs.
        dialog.reset();
        EditorOnSimDevice::TearDown();
    }

    frmSelectNetwork& Open(SelectNetworkTimings timings = ManualTicks())
    {
        // Assigning a new dialog destroys any previous one, so the loops below get a fresh dialog
        // for each case.
        dialog = std::make_unique<frmSelectNetwork>(controller.get(), &owner, timings);
        dialog->show();
        return *dialog;
    }

    void Hear(QVector<ScannedNetwork> networks) { device->Radio().networks = std::move(networks); }

    DeviceListGrid& Grid() const { return *dialog->flxVL; }

    std::vector<QStringList> DataRows() const
    {
        std::vector<QStringList> rows;
        // Row 0 of the grid is the header, so data rows start at 1.
        for (int row = 1; row < Grid().Rows(); ++row)
            rows.push_back(Grid().RowTexts(row));
        return rows;
    }

    // The grid counts the header as row 0, while its table items start at the first data row, so
    // grid row r is item row r - 1. For example, CellCentre(2, 0) is the first cell of the second
    // network.
    QPoint CellCentre(int row, int col) const { return Grid().visualItemRect(Grid().item(row - 1, col)).center(); }
    // Clicks column 1, the network type, which selects the whole row.
    void ClickRow(int row) { QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(row, 1)); }

    // Two networks: an open infrastructure network and an encrypted bridge.
    void HearOfficeAndBridge()
    {
        // Office is on channel 6 with no flags, signal 62 and noise 12. Bridge-7 is marked, on
        // channel 9, peer-to-peer and encrypted, with signal 55 and noise 15.
        Hear({{"Office", 6, 0, 100, 62, 12}, {kMarker + "Bridge-7", 9, kIBSS | kPrivacy, 100, 55, 15}});
    }

    QWidget owner;
    std::unique_ptr<frmSelectNetwork> dialog;
    std::vector<std::uint32_t> scanTimes;  // when the device received each scan-list request
    std::function<void()> onScan;          // runs as the device receives a scan-list request
    // A pick no scan gives, so a test that ends with Selected() still equal to it knows nothing
    // was written.
    Network prefill = [] {
        Network n;
        n.Network_Name = "Typed-In";
        n.Network_Type = 4;
        n.Channel_ID = 3;
        n.Encryption_Enabled = true;
        return n;
    }();
};

TEST_F(SelectNetworkTest, ListsTheDevicesNetworksInItsOrderAsPlainText)
{
    struct Row {
        const char* what;
        ScannedNetwork heard;
        QStringList shown;
    };
    // The SNR column is the distance between signal and noise: 62 and 12 give 50, and so do 40 and
    // 90 in the last row.
    const std::vector<Row> rows{
        {"encrypted infrastructure", {"Office", 6, kPrivacy, 100, 62, 12}, {"Office", "Infrastructure", "6", "Yes", "50", "62", "12"}},
        {"markup from the air is text", {"<b>x</b>", 1, 0, 100, 30, 10}, {"<b>x</b>", "Infrastructure", "1", "No", "20", "30", "10"}},
        {"the packet signature is a name", {"VEXLO-VL-LINK-PKT-01", 3, kIBSS, 100, 20, 5},
         {"VEXLO-VL-LINK-PKT-01", "Peer To Peer", "3", "No", "15", "20", "5"}},
        {"a marked peer-to-peer network is a bridge", {kMarker + "Bridge-7", 9, kIBSS | kPrivacy, 100, 55, 15},
         {"Bridge-7", "Wireless Bridge", "9", "Yes", "40", "55", "15"}},
        {"a marked infrastructure network keeps the marker", {kMarker + "Hall", 4, 0, 100, 25, 5},
         {kMarker + "Hall", "Infrastructure", "4", "No", "20", "25", "5"}},
        {"a name heard again gets its own row; SNR is absolute", {"Office", 1, kPrivacy, 100, 40, 90},
         {"Office", "Infrastructure", "1", "Yes", "50", "40", "90"}},
    };
    QVector<ScannedNetwork> heard;
    for (const Row& row : rows)
        heard << row.heard;
    Hear(heard);
    // One manual tick fetches the scan list and fills the grid once.
    Open().trmSendUDP_Timer();

    EXPECT_EQ(Grid().RowTexts(0),
              QStringList({"Network Name", "Network Type", "Channel ID", "Encryption", "SNR", "Signal", "Noise"}));
    // The header plus one row per scanned network, duplicates included, in the device's order.
    ASSERT_EQ(Grid().Rows(), static_cast<int>(rows.size()) + 1);
    // A plain styled delegate, with no widget in any cell, means markup such as "<b>x</b>" shows
    // as its own text.
    EXPECT_EQ(Grid().itemDelegate()->metaObject(), &QStyledItemDelegate::staticMetaObject) << "cells are drawn as plain text";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(Grid().RowTexts(row), rows[i].shown);
        for (int col = 0; col < Grid().Cols(); ++col)
            EXPECT_EQ(Grid().cellWidget(row - 1, col), nullptr);
    }
    EXPECT_EQ(Grid().item(0, 0)->textAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(Grid().item(0, 2)->textAlignment(), Qt::AlignCenter);
    EXPECT_EQ(Grid().Row(), 0) << "nothing is selected until the operator clicks";
}

TEST_F(SelectNetworkTest, RefreshesRewriteRowsByPlaceAndKeepRowsBeyondAShorterList)
{
    const vl::sim::FaultRule refuse = ScanReplyFault(vl::sim::Fault::Nak);
    // The device refuses the first scan-list request once.
    device->SetFault(refuse);
    Open().trmSendUDP_Timer();
    EXPECT_EQ(Grid().Rows(), 1) << "a device that refuses leaves the header alone";

    Hear({{"A", 1, 0, 100, 50, 10}, {"B", 2, 0, 100, 50, 10}, {"C", 3, 0, 100, 50, 10}});
    dialog->trmSendUDP_Timer();
    Hear({{"A", 1, 0, 100, 61, 11}, {"B-renamed", 2, kPrivacy, 100, 62, 12}, {"C", 3, 0, 100, 63, 13}, {"D", 4, 0, 100, 64, 14}});
    // The first tick fills three rows. This second tick rewrites them in place and adds D.
    dialog->trmSendUDP_Timer();
    const std::vector<QStringList> four{{"A", "Infrastructure", "1", "No", "50", "61", "11"},
                                        {"B-renamed", "Infrastructure", "2", "Yes", "50", "62", "12"},
                                        {"C", "Infrastructure", "3", "No", "50", "63", "13"},
                                        {"D", "Infrastructure", "4", "No", "50", "64", "14"}};
    EXPECT_EQ(DataRows(), four);

    Hear({{"A", 1, 0, 100, 71, 1}, {kMarker + "E", 5, kIBSS, 100, 72, 2}});
    // The two-network scan overwrites rows 1 and 2 by position only. A's SNR becomes 70 from 71
    // and 1, and E is listed as "Wireless Bridge", while rows C and D from the earlier scan stay
    // as they were.
    dialog->trmSendUDP_Timer();
    const std::vector<QStringList> shorter{{"A", "Infrastructure", "1", "No", "70", "71", "1"},
                                           {"E", "Wireless Bridge", "5", "No", "70", "72", "2"}, four[2], four[3]};
    EXPECT_EQ(DataRows(), shorter);

    // A second refusal needs the rule set again, since the first was spent.
    device->SetFault(refuse);
    dialog->trmSendUDP_Timer();
    EXPECT_EQ(DataRows(), shorter) << "a refused refresh changes nothing";
}

TEST_F(SelectNetworkTest, ClearListEmptiesTheGridAndTheDevicesNextScan)
{
    HearOfficeAndBridge();
    Open().trmSendUDP_Timer();
    ASSERT_EQ(Grid().Rows(), 3);
    // A row is selected first, so the checks after Clear List show that the selection and
    // highlight go as well.
    ClickRow(1);
    // Clearing the log leaves only what Clear List sends.
    device->ClearLog();

    dialog->cmdRescan->click();
    EXPECT_EQ(Grid().Rows(), 1);
    EXPECT_EQ(Grid().Row(), 0);
    EXPECT_FALSE(Grid().HighLight());
    // Clear List sends the device one command, Cmd_TestSubCommand, and the simulated radio records
    // that its scan list was cleared.
    EXPECT_EQ(device->Log().TcpCodes(), QVector<int>({vl::protocol::Cmd_TestSubCommand}));
    EXPECT_TRUE(device->Radio().scanListCleared);

    dialog->trmSendUDP_Timer();
    EXPECT_EQ(Grid().Rows(), 1) << "the device's list was emptied";
    dialog->trmSendUDP_Timer();
    EXPECT_EQ(Grid().Rows(), 3) << "networks come back as the device hears them again";
}

TEST_F(SelectNetworkTest, ClearListWhileARefreshWaitsEmptiesTheGridThatTheRefreshThenFills)
{
    HearOfficeAndBridge();
    // The scan reply is held back 200 ms, so a click 20 ms after the request lands while the
    // refresh is still waiting.
    device->SetFault(ScanReplyFault(vl::sim::Fault::Delay, 200));
    bool emptiedDuringRefresh = false;
    onScan = [&] {
        // The single shot is tied to the dialog, so it is dropped if the dialog is gone before it
        // fires.
        QTimer::singleShot(20, dialog.get(), [&] {
            dialog->cmdRescan->click();
            // Read right after the click: the refresh is still running and the grid holds only the
            // header.
            emptiedDuringRefresh = dialog->mblnRefreshing && Grid().Rows() == 1;
        });
    };
    SelectNetworkTimings timings = ManualTicks();
    // A 10 ms first refresh lets the dialog's own timer start the scan, so the reply arrives
    // during the wait below.
    timings.firstRefresh = 10;
    Open(timings);
    ASSERT_TRUE(WaitUntil([this] { return !scanTimes.empty() && !dialog->mblnRefreshing; }, 3000));
    // onScan captures locals by reference, so it is cleared before they go out of scope.
    onScan = nullptr;
    EXPECT_TRUE(emptiedDuringRefresh);
    EXPECT_EQ(Grid().Rows(), 3) << "the running refresh fills the emptied grid";
}

TEST_F(SelectNetworkTest, SelectDoubleClickAndEnterPickTheClickedRow)
{
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Select", [this] { dialog->cmdSelect->click(); }},
        {"double-click", [this] {
             QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
             QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
         }},
        {"Enter", [this] { QTest::keyClick(&Grid(), Qt::Key_Return); }},
    };
    HearOfficeAndBridge();
    for (const auto& [what, pick] : ways) {
        SCOPED_TRACE(what);
        Selected() = prefill;
        Open().trmSendUDP_Timer();
        // Row 2 is Bridge-7.
        ClickRow(2);
        EXPECT_TRUE(Grid().HighLight());
        EXPECT_EQ(Grid().selectedItems().size(), Grid().Cols()) << "the whole row";
        pick();
        // Unloaded and hidden together show that the dialog closed after the pick.
        EXPECT_TRUE(dialog->Unloaded());
        EXPECT_FALSE(dialog->isVisible());
        Network expected;
        // The bridge is written without its marker, as Network_Type 6 on channel 9 with encryption
        // on.
        expected.Network_Name = "Bridge-7";
        expected.Network_Type = 6;
        expected.Channel_ID = 9;
        expected.Encryption_Enabled = true;
        EXPECT_EQ(Pick(Selected()), Pick(expected));
    }
}

TEST_F(SelectNetworkTest, WithoutAPickThePrefillStays)
{
    struct Way {
        const char* what;
        std::function<void()> act;
        // Whether the action closes the dialog. The double-click and Escape cases leave it open.
        bool closes;
    };
    const std::vector<Way> ways{
        {"Select with no row selected", [this] { dialog->cmdSelect->click(); }, true},
        {"Enter with no row selected", [this] { QTest::keyClick(&Grid(), Qt::Key_Enter); }, true},
        {"double-click with no row selected", [this] { dialog->flxVL_DblClick(); }, false},
        {"Cancel after a click", [this] {
             ClickRow(1);
             dialog->cmdCancel->click();
         }, true},
        {"the close box after a click", [this] {
             ClickRow(1);
             dialog->close();
         }, true},
        {"Escape after a click", [this] {
             ClickRow(1);
             QTest::keyClick(&Grid(), Qt::Key_Escape);
         }, false},
    };
    HearOfficeAndBridge();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Open().trmSendUDP_Timer();
        way.act();
        EXPECT_EQ(dialog->isVisible(), !way.closes);
        // Selected() is not reset between these cases, so a pick in any earlier case would also
        // show here.
        EXPECT_EQ(Pick(Selected()), Pick(prefill));
    }
}

TEST_F(SelectNetworkTest, TheSelectedRowStaysSelectedWhileRowsAreAdded)
{
    HearOfficeAndBridge();
    Open().trmSendUDP_Timer();
    // Bridge-7 in row 2 is selected before a scan that adds Yard and Gate below it.
    ClickRow(2);
    Hear({{"Office", 6, 0, 100, 60, 12}, {kMarker + "Bridge-7", 9, kIBSS | kPrivacy, 100, 50, 15},
          {"Yard", 11, 0, 100, 30, 12}, {"Gate", 1, 0, 100, 30, 12}});
    dialog->trmSendUDP_Timer();
    EXPECT_EQ(Grid().Rows(), 5);
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_EQ(Grid().RowSel(), 2);
    EXPECT_TRUE(Grid().HighLight());
    // Column 4 is SNR: the new signal 50 minus noise 15 gives "35".
    EXPECT_EQ(Grid().TextMatrix(2, 4), "35") << "the selected row's levels are refreshed";
}

TEST_F(SelectNetworkTest, RefreshesComeFirstSoonThenAPeriodApartWithoutOverlapping)
{
    // Default timings apart from the first delay and the period, so the dialog's own timer drives
    // every refresh.
    SelectNetworkTimings timings;
    timings.firstRefresh = 50;
    timings.refreshPeriod = 200;
    // The first reply comes 350 ms late, longer than the period.
    device->SetFault(ScanReplyFault(vl::sim::Fault::Delay, 350));
    // What the refresh timer was armed with before each refresh: the times the device received
    // the requests only bound what the device itself decides (its late reply); a loaded machine
    // stretches and shifts the rest, which the intervals say.
    std::vector<int> armedBefore;
    // Records the refresh timer's interval at the moment each request arrives.
    onScan = [&] { armedBefore.push_back(dialog->trmSendUDP().Interval()); };
    const std::uint32_t opened = TickCount();
    Open(timings);
    ASSERT_TRUE(WaitUntil([this] { return scanTimes.size() >= 3; }, 5000));
    onScan = nullptr;
    // The first scan arrives no sooner than about firstRefresh after opening (48 of 50 ms).
    EXPECT_GE(scanTimes[0] - opened, 48u);
    EXPECT_EQ(armedBefore[0], timings.firstRefresh);
    EXPECT_GE(scanTimes[1] - scanTimes[0], 350u) << "a refresh never starts while the previous one waits";
    // The first reply took 350 ms, longer than the 200 ms period, so the timer was armed with 1 ms
    // for the next refresh.
    EXPECT_EQ(armedBefore[1], 1) << "an overdue refresh follows at once";
    EXPECT_GT(armedBefore[2], 1) << "a refresh that came in time is not overdue";
    EXPECT_LE(armedBefore[2], timings.refreshPeriod) << "a period after the previous refresh began";
    // The header plus Office and Bridge-7.
    EXPECT_EQ(Grid().Rows(), 3);
}

TEST_F(SelectNetworkTest, ACloseWhileARefreshWaitsIsPutOffUntilTheRefreshEnds)
{
    const std::vector<std::pair<const char*, std::function<void()>>> closes{
        {"the close box", [this] { dialog->close(); }},
        {"Cancel", [this] { dialog->cmdCancel->click(); }},
        {"Select", [this] { dialog->cmdSelect->click(); }},
    };
    SelectNetworkTimings timings = ManualTicks();
    // The first refresh starts by itself after 10 ms, and no later tick comes, since the period
    // stays at ten minutes.
    timings.firstRefresh = 10;
    for (const auto& entry : closes) {
        const char* const what = entry.first;
        const std::function<void()>& close = entry.second;  // a plain name: the lambdas below capture it
        SCOPED_TRACE(what);
        // The fault is spent each time, so it is set again for each case. A 300 ms delay puts the
        // close, 20 ms after the request, well inside the wait.
        device->SetFault(ScanReplyFault(vl::sim::Fault::Delay, 300));
        HearOfficeAndBridge();
        // The operator closes while the refresh waits for the device's late reply.
        bool putOff = false;
        onScan = [&] {
            QTimer::singleShot(20, dialog.get(), [&] {
                const bool waiting = dialog->mblnRefreshing;
                close();
                // Put off means the dialog was refreshing when asked to close, is still shown and
                // loaded, is marked as exiting, and has stopped its refresh timer.
                putOff = waiting && dialog->isVisible() && !dialog->Unloaded() && dialog->mblnExiting &&
                         !dialog->trmSendUDP().Enabled();
            });
        };
        Open(timings);
        // Opening the dialog disables the owner, and the checks after the close find it enabled
        // again.
        EXPECT_FALSE(vl::app::WindowEnabled(owner)) << "the main window is disabled while the list is open";

        ASSERT_TRUE(WaitUntil([this] { return dialog->Unloaded(); }, 3000));
        onScan = nullptr;
        EXPECT_TRUE(putOff);
        // The header plus the two networks: the delayed reply still filled the grid before the
        // close went through.
        EXPECT_EQ(Grid().Rows(), 3) << "the refresh finished with the grid";
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->mblnExiting);
        EXPECT_FALSE(dialog->trmSendUDP().Enabled());
        EXPECT_FALSE(dialog->trmExiting().Enabled());
        EXPECT_TRUE(vl::app::WindowEnabled(owner));
        EXPECT_EQ(Pick(Selected()), Pick(prefill)) << "no row was selected";
        // Only one scan ran, so no second refresh started before the close.
        EXPECT_EQ(scanTimes.size(), 1u);
        // Cleared for the next close in the loop.
        scanTimes.clear();
    }
}

TEST_F(SelectNetworkTest, ShownModallyItListsThenReturnsThePick)
{
    HearOfficeAndBridge();
    // Default timings here, so the dialog's own timer fetches the networks while exec runs.
    frmSelectNetwork modal(controller.get(), &owner);
    bool ownerBlocked = false;
    QTimer picker;
    // Polls every 10 ms until the header and both networks are listed. It then reads the owner's
    // state while the dialog is modal, clicks the first data cell (Office) and presses Select,
    // which ends exec.
    QObject::connect(&picker, &QTimer::timeout, [&] {
        if (modal.flxVL->Rows() < 3)
            return;
        picker.stop();
        ownerBlocked = !vl::app::WindowEnabled(owner);
        QTest::mouseClick(modal.flxVL->viewport(), Qt::LeftButton, {},
                          modal.flxVL->visualItemRect(modal.flxVL->item(0, 0)).center());
        modal.cmdSelect->click();
    });
    picker.start(10);
    // giveUp presses Cancel after 5000 ms, so exec cannot hold the test if the rows never come.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] { modal.cmdCancel->click(); });
    giveUp.start(5000);

    modal.exec();
    EXPECT_TRUE(ownerBlocked);
    EXPECT_TRUE(vl::app::WindowEnabled(owner));
    // The dialog shows its owner's icon.
    EXPECT_EQ(modal.windowIcon().pixmap(16).toImage(), owner.windowIcon().pixmap(16).toImage());
    Network expected;
    expected.Network_Name = "Office";
    // Office, an infrastructure network on channel 6, is written with type 4.
    expected.Network_Type = 4;
    expected.Channel_ID = 6;
    EXPECT_EQ(Pick(Selected()), Pick(expected));
}

TEST_F(SelectNetworkTest, CaptionsAndColumnsAreWhole)
{
    // Longer names and a markup name, so column widths are checked against real text.
    Hear({{"Office", 6, kPrivacy, 100, 62, 12}, {kMarker + "Bridge-7", 9, kIBSS, 100, 55, 15},
          {"Workshop", 11, kIBSS, 100, 35, 15}, {"<b>x</b>", 1, 0, 100, 30, 10}});
    frmSelectNetwork& d = Open();
    d.trmSendUDP_Timer();
    // Lets pending events run before sizes and positions are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), "Select Network");
    struct Button {
        QPushButton* button;
        const char* name;
        const char* caption;
        const char* tip;
    };
    for (const Button& b : {Button{d.cmdRescan, "cmdRescan", "Clear List", "Clears the list of networks to choose from."},
                            Button{d.cmdSelect, "cmdSelect", "Select", "Selects the highlighted network."},
                            Button{d.cmdCancel, "cmdCancel", "Cancel", "Cancels the selection process."}}) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.button->objectName(), b.name);
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->toolTip(), b.tip);
        // None of the three buttons is a default button, so Return reaches the grid.
        EXPECT_FALSE(b.button->isDefault());
        EXPECT_FALSE(b.button->autoDefault());
        // Each button is at least as wide as its size hint, so its caption is not cut.
        EXPECT_GE(b.button->width(), b.button->sizeHint().width());
        EXPECT_TRUE(d.rect().contains(b.button->geometry()));
        EXPECT_GE(b.button->y(), Grid().geometry().bottom()) << "the buttons lie below the grid";
    }
    EXPECT_LT(d.cmdRescan->x(), d.cmdSelect->x());
    EXPECT_LT(d.cmdSelect->x(), d.cmdCancel->x());
    const QFontMetrics cell(Grid().font());
    for (int col = 0; col < Grid().Cols(); ++col) {
        SCOPED_TRACE(col);
        EXPECT_GE(Grid().columnWidth(col), Grid().horizontalHeader()->sectionSizeHint(col));
        for (int row = 1; row < Grid().Rows(); ++row)
            EXPECT_LE(cell.horizontalAdvance(Grid().TextMatrix(row, col)) + 4, Grid().columnWidth(col));
    }
    // A scroll-bar maximum of 0 means the columns need no horizontal scrolling.
    EXPECT_EQ(Grid().horizontalScrollBar()->maximum(), 0) << "every column is in view";
    ClickRow(2);
    // A screenshot is saved only when VL_SCREENSHOT_DIR is set, after row 2 is clicked so the
    // image shows a selection.
    const QString path = qEnvironmentVariable("VL_SCREENSHOT_DIR");
    if (!path.isEmpty())
        d.grab().save(path + QStringLiteral("/frmSelectNetwork.png"));
}

}  // namespace
}  // namespace vl::test
