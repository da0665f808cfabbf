#pragma once

#include "devicelist/BulkTargetList.h"
#include "widgets/DeviceListRules.h"
#include "widgets/RefreshedListDialog.h"

#include <vl_link/VL_Block.h>

#include <QHash>
#include <QSet>
#include <QVector>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

class DeviceListGrid;

// What the device list needs from outside: the discovery scan and the manual address dialog.
struct SelectVLHost {
    // gobjVL.Get_VLTable.
    std::function<qint32(QVector<VL_Block>& pVLBlocks, qint32& pTimeBetweenScans, qint32& pNumberOfScans)>
        Get_VLTable;
    // gobjVL.ScanRequestsSent: the requests the last Get_VLTable sent out of the PC; empty: every
    // scan counts as sent.
    std::function<qint32()> ScanRequestsSent;
    // gobjVL.ScanRequestsRefused: those of the last Get_VLTable the PC refused; empty: none.
    std::function<qint32()> ScanRequestsRefused;
    // Shows the manual address dialog modally over `parent`; empty: frmManualIP.
    std::function<void(QWidget* parent)> showManualIP;
};

// The window's timings; tests shorten them.
struct SelectVLTimings {
    int firstScan = 100;  // the scan timer's first tick after opening or "Clear List"
    int exitRetry = 100;  // trmExiting: a refused close is requested again after this
    ScanLevelTable levels = kScanLevels;
};

// The device list window: scans for devices on its timer, keeps one row per MAC address marked
// "Online", "Busy" or "Offline", sorts the rows, and lets the operator choose a device (left in
// ProgramConnectionGlobals().gudtSelectedVL), type an address, or start a bulk firmware update
// (BFUState()). Modal; a close asked for while a scan runs waits for the scan.
// A status line along the window's foot says when a scan could not be sent at all, and why (no
// network interface of the PC up, one up without an IPv4 address, or the PC refused the send):
// such a scan found nothing, so every row turns Offline as after any scan that finds nothing; the
// next scan that is sent clears the line. Otherwise the line shows the note the opener gave
// (SetStatusNote), if any.
class frmSelectVL : public RefreshedListDialog {
    Q_OBJECT
public:
    frmSelectVL(QWidget* owner, SelectVLHost host, SelectVLTimings timings = {});
    ~frmSelectVL() override;

    // Handlers and procedures, public so that tests drive them as the operator would.
    void trmSendUDP_Timer();
    void cboSortBy_Click();
    void flxVL_Click(int mouseRow, int mouseCol);
    void flxVL_DblClick();
    void flxVL_KeyPress(int KeyAscii);
    void cmdSelect_Click();
    void cmdCancel_Click();
    void cmdRefresh_Click();
    void cmdAdvanced_Click();
    void chkShowExtendedSelectVLWindow_Click();
    void optSelectionMode_Click(int Index);
    void sldScanTime_Change();
    void optBFU_Click(int Index);
    void cmdUpdate_Click();

    // A line for the status line while no scan problem is to be said (none when empty): what the
    // program tells the operator as the list opens.
    void SetStatusNote(const QString& note);

    void InitializeVLGrid();
    void AddVLToList(const VL_Block& block);
    void SortVLList();
    bool SelectVL();
    void SetScanRate(qint32 level);
    void FillFirmwareImageList();

    // Controls, by the names the program uses for them.
    DeviceListGrid* flxVL = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QLabel* lblSortBy = nullptr;
    QComboBox* cboSortBy = nullptr;
    QLabel* lblLocal = nullptr;
    QLabel* lblScanStatus = nullptr;
    QPushButton* cmdAdvanced = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdCancel = nullptr;
    QGroupBox* frmSelectOptions = nullptr;
    std::array<QRadioButton*, 4> optSelectionMode{};
    QGroupBox* frmBFU = nullptr;
    std::array<QRadioButton*, 2> optBFU{};
    std::array<QLabel*, 2> lblIPAddress{};
    std::array<QLineEdit*, 2> txtIPAddress{};
    QLabel* lblFileName = nullptr;
    QComboBox* cboFirmwareImage = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QGroupBox* frmSelectVLOptions = nullptr;
    QCheckBox* chkShowExtendedSelectVLWindow = nullptr;
    QSlider* sldScanTime = nullptr;
    QLabel* lblNonAggressive = nullptr;
    QLabel* lblAggressive = nullptr;
    QLabel* lblScanDescription = nullptr;
    std::array<QLabel*, 2> lblScanNote{};

    // Form-level state.
    bool mblnScanInProgress = false;
    bool mblnFirstRowSelected = false;
    qint32 mlngSelectionMode = 0;
    qint32 mlngBFUSelectionKind = 0;
    qint32 mlngScanInterval = 0;
    qint32 mlngTimeBetweenScans = 0;
    qint32 mlngNumberOfScans = 0;
    qint32 mlngSortColumn = -1;
    qint32 mlngSortAscending = -1;

protected:
    bool RefreshRunning() const override { return mblnScanInProgress; }
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildOptionFrames();
    void ApplyGeometry(bool extended, int heightTwips);
    // The window's height for the view (outer twips), with the status line at its foot.
    void SetViewHeight(int heightTwips);
    void Form_Load(QWidget* owner);
    void SetCaption();
    void RefreshRows(const QVector<VL_Block>& table, qint32 count);
    // AddVLToList for the first `count` entries of a scan's table, with one sort at the end.
    void AddVLsToList(const QVector<VL_Block>& table, qint32 count);
    // AddVLToList up to its sort: appends the row unless its MAC is listed or local-only
    // leaves it out; true when it did.
    bool AppendVLRow(const VL_Block& block, QSet<QString>& listedMacs);
    QSet<QString> ListedMacs() const;
    // The first `count` entries of a scan's table, as a range target's direction takes them.
    static std::vector<ScannedDevice> FoundUnits(const QVector<VL_Block>& table, qint32 count);
    // Keeps each unit of a scan's table by MAC, with its latest address and direction, whether
    // the selection mode shows it or not; the last entry with a MAC wins.
    void NoteScannedUnits(const QVector<VL_Block>& table, qint32 count);
    // Every unit the window's scans found since it opened, shown in the grid or not (the Local
    // VL Selection mode leaves wireless units out of the grid; a list change clears the grid,
    // not this): the earlier word on a range target's direction (BulkTargetsFromRange).
    std::vector<ScannedDevice> ScannedDevices() const;
    void SortByHeader(int column);
    void EnterSelectionMode(int mode);
    void LeaveSelectionMode(int newMode);
    void EnableNonBulkControls(bool enabled);
    void EnableBulkControls(bool enabled);
    void ShowManualIP();
    void RestartScanTimer(int interval);
    // Starting the bulk run; false when it was refused. An accepted range starts its run at the
    // end of the run's discovery (StartRangeRun).
    bool StartBulkRun();
    void StartRangeRun();
    // Fills the run state with `targets`, logs the start and closes the window.
    void BeginBulkRun(std::vector<clsBFU> targets);
    void SelectTextOf(QLineEdit* box);

    SelectVLHost m_host;
    SelectVLTimings m_timings;
    bool m_updateAvailable = false;  // an image was listed when the window opened
    QString m_statusNote;
    // What the scans found since the window opened, by MAC.
    QHash<QString, ScannedDevice> m_scanned;
    // An accepted address range waiting for the run's discovery.
    struct PendingRange {
        QString start;
        QString stop;
    };
    std::optional<PendingRange> m_pendingRange;
};

// Shows the device list modally over `owner`, scanning through `controller`, with `note` on its
// status line, and returns when it has closed: ProgramConnectionGlobals().gudtSelectedVL.IP is
// empty unless a device was chosen.
void ShowSelectVL(QWidget* owner, clsEthernetController& controller, const QString& note = QString());

}  // namespace vl::app
