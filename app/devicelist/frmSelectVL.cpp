/*
 * Shows a modal list of the units a periodic network scan finds, and lets the operator pick one,
 * enter an address by hand or start a bulk firmware run. A timer calls the host's Get_VLTable.
 * Each scan is recorded by MAC in m_scanned, refreshes the status of the rows already shown and
 * appends new rows, which are then sorted. The selection mode radio buttons always leave the old
 * mode before entering the new one. A single pick is left in
 * ProgramConnectionGlobals().gudtSelectedVL, and a bulk run is left in BFUState(); both then close
 * the window through RequestClose. A range run is held until the next scan ends, because its
 * targets' directions come from that scan.
 */
#include "devicelist/frmSelectVL.h"

#include "devicelist/BulkTargetList.h"
#include "devicelist/frmManualIP.h"
#include "program/AppState.h"
#include "program/BulkUpdateLog.h"
#include "program/ConnectionFlow.h"
#include "program/WindowPlacement.h"
#include "utilities/FirmwareImageList.h"
#include "widgets/DeviceListGrid.h"
#include "widgets/EditorControls.h"

#include "platform/DataFolder.h"
#include "platform/HostNetwork.h"
#include "platform/Twips.h"
#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QDir>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vl::app {

namespace {

// Window sizes in twips count the border and the title bar, as the window's outer size.
constexpr int kBorderTwips = 120;
constexpr int kTitleAndBorderTwips = 390;

// Outer widths of the normal and extended views in twips. ApplyGeometry subtracts kBorderTwips
// from them to get the fixed client width.
constexpr int kNormalWidth = 9510;
constexpr int kExtendedWidth = 13140;
// Outer heights of the simple and advanced views. SetViewHeight subtracts kTitleAndBorderTwips, so
// the simple view has 3720 − 390 = 3330 twips of content and the advanced view has 7440.
constexpr int kSimpleHeight = 3720;
constexpr int kAdvancedHeight = 7830;
// One shared row of buttons: Clear List, Sort By, lblLocal, Advanced, Select and Cancel all stand
// at this top edge with this height.
constexpr int kButtonTop = 2940;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 345;
// The status line below the window's content, in both views.
constexpr int kStatusLineTwips = 300;

// The title returns to one of these two captions after each scan, through SetCaption.
// kScanningCaption replaces it while a scan runs.
const QString kCaption = QStringLiteral("Updated VL List");
const QString kSecondVLCaption = QStringLiteral("Updated VL List - Select Second VL for automatic configuration");
const QString kScanningCaption = QStringLiteral("Scanning......");
// These two captions also hold the view state: cmdAdvanced_Click reads the button's text to decide
// which height to apply.
const QString kAdvancedCaption = QStringLiteral("Advanced >>");
const QString kSimpleCaption = QStringLiteral("<< Simple");
const QString kLocalOnly = QStringLiteral("Local Only");
// Status line texts for a scan none of whose requests left the PC. ScanNotSentText picks among
// them.
const QString kScanNotSent = QStringLiteral("The scan could not be sent: no network connection of this PC is up.");
const QString kScanNotSentNoAddress =
    QStringLiteral("The scan could not be sent: a network connection of this PC is up without an IPv4 address.");
const QString kScanRefused =
    QStringLiteral("The scan could not be sent: the PC refused it (a firewall, or UDP port 15701 in use).");

// Why no request of a scan left the PC: the PC refused those it had a way for, or no connection is
// up with an address.
QString ScanNotSentText(bool refused)
{
    // A refusal counts before the interface check, so a PC that has an address but refused every
    // send gets the firewall text.
    if (refused)
        return kScanRefused;
    // When nothing was refused, the text tells an interface that is up without an IPv4 address
    // apart from no interface being up at all.
    return hostnet::RunningInterfaceWithoutIPv4() ? kScanNotSentNoAddress : kScanNotSent;
}

// These values index optSelectionMode and are kept in mlngSelectionMode. Their order matches
// modeTexts in BuildOptionFrames.
enum SelectionMode : int { kModeAll = 0, kModeLocal = 1, kModeManual = 2, kModeBulk = 3 };

// Creates a push button parented to `parent` and gives it the object name `name`.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    return Named(new QPushButton(text, parent), QString::fromLatin1(name));
}

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    return Named(new QLabel(text, parent), name);
}

// The column's spec decides whether its cells are centred or left-aligned. AddRow calls this for
// each cell, so `col` must be a valid column index.
Qt::Alignment CellAlignment(int col)
{
    const bool centred = kDeviceListColumnSpecs[static_cast<std::size_t>(col)].centred;
    return (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

// Only a Which_Par of exactly "backup" counts. AppendVLRow draws such rows in red and all others
// in black.
bool IsBackup(const VL_Block& block)
{
    return block.Which_Par == QLatin1String("backup");
}

}  // namespace

// The timer is connected before Form_Load runs, because Form_Load enables it for the first scan.
// The base class receives the exit retry timing.
frmSelectVL::frmSelectVL(QWidget* owner, SelectVLHost host, SelectVLTimings timings)
    : RefreshedListDialog(owner, QStringLiteral("frmSelectVL"), timings.exitRetry),
      m_host(std::move(host)),
      m_timings(timings)
{
    connect(&m_trmSendUDP, &VBTimer::Timer, this, &frmSelectVL::trmSendUDP_Timer);

    BuildControls();
    Form_Load(owner);
}

frmSelectVL::~frmSelectVL() = default;

void frmSelectVL::BuildControls()
{
    flxVL = Named(new DeviceListGrid(kDeviceListColumns, this), QStringLiteral("flxVL"));
    connect(flxVL, &DeviceListGrid::GridClicked, this, &frmSelectVL::flxVL_Click);
    connect(flxVL, &DeviceListGrid::GridDoubleClicked, this, &frmSelectVL::flxVL_DblClick);
    connect(flxVL, &DeviceListGrid::GridKeyPress, this, &frmSelectVL::flxVL_KeyPress);

    cmdRefresh = button(this, "cmdRefresh", QStringLiteral("Clear List"));
    lblSortBy = label(this, QStringLiteral("lblSortBy"), QStringLiteral("Sort By:"));
    lblSortBy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboSortBy = Named(new QComboBox(this), QStringLiteral("cboSortBy"));
    // Each sort entry stores its own index as data. SortVLList reads that data as the criterion,
    // and 0 means no automatic sort.
    const QStringList sortTexts = SortByTexts();
    for (int i = 0; i < sortTexts.size(); ++i)
        cboSortBy->addItem(sortTexts[i], i);
    // The box starts with no entry chosen, so Form_Load can restore the saved choice or leave it
    // empty.
    cboSortBy->setCurrentIndex(-1);
    lblLocal = label(this, QStringLiteral("lblLocal"), QString());
    lblScanStatus = label(this, QStringLiteral("lblScanStatus"), QString());
    lblScanStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblScanStatus->setTextFormat(Qt::PlainText);
    // In the simple view the option frames lie below the window's edge, under the status line.
    lblScanStatus->setAutoFillBackground(true);
    cmdAdvanced = button(this, "cmdAdvanced", kAdvancedCaption);
    cmdSelect = button(this, "cmdSelect", QStringLiteral("Select"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));

    connect(cmdRefresh, &QPushButton::clicked, this, &frmSelectVL::cmdRefresh_Click);
    // activated fires only when the user chooses an entry, not on setCurrentIndex. For that reason
    // Form_Load calls cboSortBy_Click itself after restoring the index.
    connect(cboSortBy, &QComboBox::activated, this, &frmSelectVL::cboSortBy_Click);
    connect(cmdAdvanced, &QPushButton::clicked, this, &frmSelectVL::cmdAdvanced_Click);
    connect(cmdSelect, &QPushButton::clicked, this, &frmSelectVL::cmdSelect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectVL::cmdCancel_Click);

    BuildOptionFrames();
}

void frmSelectVL::BuildOptionFrames()
{
    frmSelectOptions = Named(new QGroupBox(QStringLiteral("Selection Options"), this), QStringLiteral("frmSelectOptions"));
    frmSelectOptions->setGeometry(TwipsRect(75, 3540, 2730, 1725));
    const QString modeTexts[] = {QStringLiteral("All VL Selection"), QStringLiteral("Local VL Selection"),
                                 QStringLiteral("Manual IP Selection"), QStringLiteral("Bulk Firmware Selection")};
    // Creates one radio button per SelectionMode value.
    for (int i = 0; i < 4; ++i) {
        auto* option = Named(new QRadioButton(modeTexts[i], frmSelectOptions), QStringLiteral("optSelectionMode_%1").arg(i));
        option->setGeometry(TwipsRect(90, 300 + i * 330, 2580, 285));
        // toggled fires both for the button turned on and for the one turned off, so only the `on`
        // signal runs the mode change.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optSelectionMode_Click(i);
        });
        optSelectionMode[static_cast<std::size_t>(i)] = option;
    }

    frmBFU = Named(new QGroupBox(QStringLiteral("Bulk Firmware Utility"), this), QStringLiteral("frmBFU"));
    frmBFU->setGeometry(TwipsRect(2925, 3540, 6390, 1725));
    const QString bfuTexts[] = {QStringLiteral("Use Grid for Selection"), QStringLiteral("Use IP Range for Selection")};
    const QString bfuTips[] = {QStringLiteral("Allows you to select multiple units from the scanned window."),
                               QStringLiteral("Allows you to select a range of IP addresses.")};
    const QString addressTexts[] = {QStringLiteral("Start Address:"), QStringLiteral("Stop Address:")};
    for (int i = 0; i < 2; ++i) {
        const auto n = static_cast<std::size_t>(i);
        optBFU[n] = Named(new QRadioButton(bfuTexts[i], frmBFU), QStringLiteral("optBFU_%1").arg(i));
        optBFU[n]->setToolTip(bfuTips[i]);
        optBFU[n]->setGeometry(TwipsRect(120, 270 + i * 300, 2900, 285));
        connect(optBFU[n], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optBFU_Click(i);
        });
        lblIPAddress[n] = label(frmBFU, QStringLiteral("lblIPAddress_%1").arg(i), addressTexts[i]);
        lblIPAddress[n]->setGeometry(TwipsRect(180, 945 + i * 375, 1275, 285));
        txtIPAddress[n] = Named(new QLineEdit(QStringLiteral("0.0.0.0"), frmBFU), QStringLiteral("txtIPAddress_%1").arg(i));
        txtIPAddress[n]->setGeometry(TwipsRect(1470, 930 + i * 375, 1725, 315));
        // The dialog filters the boxes' events so that focusing or clicking a box selects all its
        // text (see eventFilter).
        txtIPAddress[n]->installEventFilter(this);
    }
    // The image and the password stand in the right half, each label above its box.
    lblFileName = label(frmBFU, QStringLiteral("lblFileName"), QStringLiteral("Firmware File:"));
    lblFileName->setGeometry(TwipsRect(3285, 240, 2940, 255));
    cboFirmwareImage = Named(new QComboBox(frmBFU), QStringLiteral("cboFirmwareImage"));
    cboFirmwareImage->setGeometry(TwipsRect(3285, 480, 2940, 330));
    lblPassword = label(frmBFU, QStringLiteral("lblPassword"), QStringLiteral("Common password:"));
    lblPassword->setGeometry(TwipsRect(3285, 855, 2940, 240));
    txtPassword = Named(new QLineEdit(frmBFU), QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setGeometry(TwipsRect(3285, 1110, 1620, 330));
    cmdUpdate = button(frmBFU, "cmdUpdate", QStringLiteral("Update"));
    cmdUpdate->setToolTip(QStringLiteral("Starts the Bulk Firmware Utility."));
    cmdUpdate->setGeometry(TwipsRect(5010, 1110, kButtonWidth, kButtonHeight));
    connect(cmdUpdate, &QPushButton::clicked, this, &frmSelectVL::cmdUpdate_Click);
    // Update and the bulk controls stay disabled until bulk mode is entered. EnterSelectionMode
    // enables them.
    EnableBulkControls(false);
    for (QWidget* box : {static_cast<QWidget*>(lblIPAddress[0]), static_cast<QWidget*>(lblIPAddress[1]),
                         static_cast<QWidget*>(txtIPAddress[0]), static_cast<QWidget*>(txtIPAddress[1])})
        box->setEnabled(false);

    frmSelectVLOptions = Named(new QGroupBox(QStringLiteral("Select VL Options"), this), QStringLiteral("frmSelectVLOptions"));
    frmSelectVLOptions->setGeometry(TwipsRect(90, 5325, 9225, 2025));
    chkShowExtendedSelectVLWindow = Named(new QCheckBox(QStringLiteral("Show Extended Select VL Window"), frmSelectVLOptions),
                                          QStringLiteral("chkShowExtendedSelectVLWindow"));
    chkShowExtendedSelectVLWindow->setGeometry(TwipsRect(120, 300, 4200, 285));
    connect(chkShowExtendedSelectVLWindow, &QCheckBox::clicked, this, &frmSelectVL::chkShowExtendedSelectVLWindow_Click);
    lblScanDescription = label(frmSelectVLOptions, QStringLiteral("lblScanDescription"),
                               QStringLiteral("Select how aggressive the Vantelo queries the wired and wireless LANs "
                                              "for any Kestrin Vexlo device."));
    lblScanDescription->setWordWrap(true);
    lblScanDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblScanDescription->setGeometry(TwipsRect(120, 690, 4200, 900));
    sldScanTime = Named(new QSlider(Qt::Horizontal, frmSelectVLOptions), QStringLiteral("sldScanTime"));
    // The slider's levels 1 to 5 index m_timings.levels through SetScanRate. Level 3 is used when
    // no valid level was saved.
    sldScanTime->setRange(1, 5);
    sldScanTime->setPageStep(1);
    sldScanTime->setTickPosition(QSlider::TicksBelow);
    sldScanTime->setTickInterval(1);
    sldScanTime->setValue(3);
    sldScanTime->setGeometry(TwipsRect(4560, 270, 4500, 420));
    // Every change is saved to the options and applied to the scan timings (sldScanTime_Change).
    connect(sldScanTime, &QSlider::valueChanged, this, &frmSelectVL::sldScanTime_Change);
    lblNonAggressive = label(frmSelectVLOptions, QStringLiteral("lblNonAggressive"), QStringLiteral("Non Aggressive"));
    lblNonAggressive->setGeometry(TwipsRect(4560, 720, 2100, 285));
    lblAggressive = label(frmSelectVLOptions, QStringLiteral("lblAggressive"), QStringLiteral("Aggressive"));
    lblAggressive->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblAggressive->setGeometry(TwipsRect(6960, 720, 2100, 285));
    const QString notes[] = {QStringLiteral("Note: Having an aggresive scan can cause units to"),
                             QStringLiteral("continuously cycle between online and offline.")};
    for (int i = 0; i < 2; ++i) {
        const auto n = static_cast<std::size_t>(i);
        lblScanNote[n] = label(frmSelectVLOptions, QStringLiteral("lblScanNote_%1").arg(i), notes[i]);
        lblScanNote[n]->setGeometry(TwipsRect(4500, 1230 + i * 285, 4650, 285));
    }
}

// Places the grid and the buttons for the width, and sizes the window (outer twips).
void frmSelectVL::ApplyGeometry(bool extended, int heightTwips)
{
    const int width = extended ? kExtendedWidth : kNormalWidth;
    flxVL->setGeometry(TwipsRect(45, 60, extended ? 12960 : 9300, 2790));
    cmdRefresh->setGeometry(TwipsRect(255, kButtonTop, kButtonWidth, kButtonHeight));
    // The Advanced button grows when the font needs more room for either caption: Select and
    // Cancel move right into the window's margin first, then the button grows to the left.
    const QRect advanced = TwipsRect(extended ? 8955 : 5400, kButtonTop, kButtonWidth, kButtonHeight);
    // Measures the button's size hint with each caption in turn, then puts back the caption that
    // is shown. The button therefore fits either view without resizing when it toggles.
    const QString shown = cmdAdvanced->text();
    int captionWidth = 0;
    for (const QString& caption : {kAdvancedCaption, kSimpleCaption}) {
        cmdAdvanced->setText(caption);
        captionWidth = std::max(captionWidth, cmdAdvanced->sizeHint().width());
    }
    cmdAdvanced->setText(shown);
    // Example: a caption hint 19 pixels wider than the button gives excess 19. If only 10 pixels
    // lie between Cancel and the window's edge, shift is 10. Select and Cancel then move 10 pixels
    // right, and Advanced grows by 19: its left edge moves 9 pixels left and its right edge 10
    // pixels right.
    const int excess = std::max(0, captionWidth - advanced.width());
    const QRect cancel = TwipsRect(extended ? 11535 : 7980, kButtonTop, kButtonWidth, kButtonHeight);
    // Free room between Cancel's right edge and the client area's right edge, minus 4 pixels. A
    // negative value counts as 0 in the clamp below.
    const int margin = TwipsToPixels(width - kBorderTwips) - (cancel.right() + 1) - 4;
    const int shift = std::clamp(excess, 0, std::max(margin, 0));
    cmdAdvanced->setGeometry(advanced.left() - (excess - shift), advanced.top(), advanced.width() + excess,
                             advanced.height());
    cmdSelect->setGeometry(TwipsRect(extended ? 10245 : 6690, kButtonTop, kButtonWidth, kButtonHeight).translated(shift, 0));
    cmdCancel->setGeometry(cancel.translated(shift, 0));

    // "Sort By:" ends where the sort box begins, however wide the font makes it.
    const int sortByRight = TwipsToPixels(2430) - 4;
    // The label is right-aligned so that it ends 4 pixels before the sort box at 2430 twips. It
    // keeps at least its twips-based width and widens to the left when the font needs it.
    const int sortByWidth = std::max(TwipsToPixels(2430 - 1785) - 4, lblSortBy->sizeHint().width());
    lblSortBy->setGeometry(sortByRight - sortByWidth, TwipsToPixels(kButtonTop), sortByWidth, TwipsToPixels(kButtonHeight));
    cboSortBy->setGeometry(TwipsRect(2430, kButtonTop, 4320 - 2430 - 90, kButtonHeight));
    // lblLocal fills the space up to 4 pixels before Advanced. This uses Advanced's final left
    // edge, so it must come after that button is placed.
    lblLocal->setGeometry(TwipsToPixels(4320), TwipsToPixels(kButtonTop), cmdAdvanced->x() - TwipsToPixels(4320) - 4, TwipsToPixels(kButtonHeight));

    // Only the width is fixed here. The height comes from SetViewHeight, which also places the
    // status line.
    setFixedWidth(TwipsToPixels(width - kBorderTwips));
    SetViewHeight(heightTwips);
}

void frmSelectVL::SetViewHeight(int heightTwips)
{
    // The status line sits just below the content, and the window ends right under it. In the
    // simple view, the option frames start at 3540 twips, beyond the 3330 twips of content, so
    // they are clipped out of view. In the advanced view, which has 7440 twips of content, they
    // are shown.
    const int content = TwipsToPixels(heightTwips - kTitleAndBorderTwips);
    const int line = TwipsToPixels(kStatusLineTwips);
    lblScanStatus->setGeometry(0, content, width(), line);
    // Raised so that it is drawn above the option frames where they overlap it. It is also filled
    // with the window's background (setAutoFillBackground in BuildControls).
    lblScanStatus->raise();
    setFixedHeight(content + line);
}

void frmSelectVL::Form_Load(QWidget* owner)
{
    ProgramOptions& options = ProgramState().options;
    if (owner)
        setWindowIcon(owner->window()->windowIcon());

    const bool extended = options.glngShowExtendedSelectVLWindow != 0;
    // The window always opens in the simple view. The extended setting chooses only the width.
    ApplyGeometry(extended, kSimpleHeight);
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        const int width = extended ? kExtendedWidth : kNormalWidth;
        // Centred horizontally on the owner's screen. Vertically, the window is centred for the
        // simple height and then lifted by 1750 twips.
        move(area.left() + (area.width() - TwipsToPixels(width)) / 2,
             area.top() + (area.height() - TwipsToPixels(kSimpleHeight)) / 2 - TwipsToPixels(1750));
    }
    SetCaption();
    // A sort column of -1 means no header sort is active. An ascending flag of -1 means ascending,
    // and 0 means descending.
    mlngSortColumn = -1;
    mlngSortAscending = -1;
    InitializeVLGrid();

    const int mode = options.glngLocalVLsOnly != 0 ? kModeLocal : kModeAll;
    {
        // The signal blocker stops optSelectionMode_Click from running for this initial check, so
        // no Leave/Enter pair runs and the grid is not rebuilt again. The mode is stored directly
        // below instead.
        const QSignalBlocker block(optSelectionMode[static_cast<std::size_t>(mode)]);
        optSelectionMode[static_cast<std::size_t>(mode)]->setChecked(true);
    }
    lblLocal->setText(mode == kModeLocal ? kLocalOnly : QString());
    mlngSelectionMode = mode;

    chkShowExtendedSelectVLWindow->setChecked(options.glngShowExtendedSelectVLWindow != 0);

    // A saved sort choice is restored only when it is a valid index. The explicit click applies
    // the sort, and it also writes the same value back to the options.
    if (options.glngSortBy >= 0 && options.glngSortBy < cboSortBy->count()) {
        cboSortBy->setCurrentIndex(options.glngSortBy);
        cboSortBy_Click();
    }

    FillFirmwareImageList();
    // With no firmware image listed, Update stays disabled for the whole life of the window,
    // because EnterSelectionMode checks this flag again.
    m_updateAvailable = !cboFirmwareImage->currentText().isEmpty();
    if (!m_updateAvailable)
        cmdUpdate->setEnabled(false);

    // setValue emits valueChanged only when the value actually changes, for example not for a
    // saved 3. SetScanRate is therefore called directly so the timings are always set.
    if (options.glngShowScanRate >= 1 && options.glngShowScanRate <= 5)
        sldScanTime->setValue(options.glngShowScanRate);
    SetScanRate(sldScanTime->value());

    // The first tick waits firstScan. trmSendUDP_Timer then switches the timer to the level's scan
    // interval.
    m_trmSendUDP.set_Interval(m_timings.firstScan);
    m_trmSendUDP.set_Enabled(true);

    // Starts with no selected address. optSelectionMode_Click treats a non-empty address after the
    // manual dialog as an accepted entry.
    ProgramConnectionGlobals().gudtSelectedVL.IP.clear();
}

void frmSelectVL::SetStatusNote(const QString& note)
{
    // The note is kept so that each scan whose requests were sent shows it again after a "could
    // not be sent" text.
    m_statusNote = note;
    lblScanStatus->setText(note);
}

void frmSelectVL::SetCaption()
{
    setWindowTitle(ProgramConnectionGlobals().gblnWizardSecondVLPending ? kSecondVLCaption : kCaption);
}

void frmSelectVL::InitializeVLGrid()
{
    // Only row 0, the header, stays. Selecting row 0 means that no device is chosen, which the
    // Row() == 0 checks elsewhere rely on.
    flxVL->ClearRows();
    flxVL->set_HighLight(false);
    flxVL->SelectRow(0);
    const QFontMetrics cellMetrics(flxVL->font());
    const QFontMetrics headerMetrics(flxVL->horizontalHeader()->font());
    const int cellMargin = 2 * (flxVL->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 2;
    const int headerMargin = 2 * flxVL->style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
    for (int col = 0; col < kDeviceListColumns; ++col) {
        const DeviceListColumnSpec& spec = kDeviceListColumnSpecs[static_cast<std::size_t>(col)];
        const QString header = QString::fromLatin1(spec.header);
        // Never narrower than the header with its sort mark or the column's fixed texts.
        int width = std::max(TwipsToPixels(spec.widthTwips), headerMetrics.horizontalAdvance(QLatin1Char('>') + header) + headerMargin);
        for (const QString& text : DeviceListFixedTexts(col))
            width = std::max(width, cellMetrics.horizontalAdvance(text) + cellMargin);
        flxVL->setColumnWidth(col, width);
        flxVL->set_TextMatrix(0, col, header);
    }
    // Reset so that the next scan that yields rows selects and highlights row 1.
    mblnFirstRowSelected = false;
}

void frmSelectVL::trmSendUDP_Timer()
{
    if (mblnExiting)
        return;
    // Marks a scan as running. StartRangeRun reads this flag to let a running scan serve as the
    // run's discovery instead of starting another.
    mblnScanInProgress = true;
    m_trmSendUDP.set_Interval(mlngScanInterval);
    setWindowTitle(kScanningCaption);

    QVector<VL_Block> table;
    qint32 count = 0;
    if (m_host.Get_VLTable) {
        // If the dialog is destroyed while the host call runs, the tick returns at once without
        // touching any member.
        const QPointer<frmSelectVL> alive(this);
        // Copies are passed, so whatever the callback writes into them does not change the level's
        // stored timings.
        qint32 between = mlngTimeBetweenScans;
        qint32 number = mlngNumberOfScans;
        count = m_host.Get_VLTable(table, between, number);
        if (!alive)
            return;
    }
    // The count is clamped into the table's size, so table[0..count) is always in range. A
    // negative count becomes 0.
    count = std::clamp<qint32>(count, 0, static_cast<qint32>(table.size()));

    // A scan none of whose requests left the PC found nothing, as any scan that finds nothing:
    // every row turns Offline. The status line says why.
    const bool sent = !m_host.ScanRequestsSent || m_host.ScanRequestsSent() > 0;
    const bool refused = m_host.ScanRequestsRefused && m_host.ScanRequestsRefused() > 0;
    lblScanStatus->setText(sent ? m_statusNote : ScanNotSentText(refused));
    // Order matters here. The units are recorded first, then the existing rows are refreshed, and
    // only then are new rows appended. Appended rows already carry this scan's data, and
    // ListedMacs keeps the rows that already exist from being added again.
    NoteScannedUnits(table, count);
    RefreshRows(table, count);
    AddVLsToList(table, count);

    if (flxVL->Rows() > 1 && !mblnFirstRowSelected) {
        flxVL->SelectRow(1);
        flxVL->set_HighLight(true);
        flxVL->setFocus();
        mblnFirstRowSelected = true;
    }
    mblnScanInProgress = false;
    SetCaption();

    // A range run waits for this scan: it is the run's discovery.
    if (m_pendingRange) {
        // The pending range is taken out before it is used, so it starts at most one run. If a
        // close was asked for meanwhile, it is dropped.
        const PendingRange range = *std::exchange(m_pendingRange, std::nullopt);
        if (!mblnExiting) {
            const std::vector<ScannedDevice> discovered = FoundUnits(table, count);
            // `discovered` is this scan alone. ScannedDevices() already includes this scan too,
            // but BulkTargetsFromRange judges a MAC found now by the current discovery only.
            BeginBulkRun(BulkTargetsFromRange(range.start, range.stop, discovered, ScannedDevices()).targets);
        }
    }
}

// Status and address of every row from this scan's table; the last entry with the row's MAC wins.
void frmSelectVL::RefreshRows(const QVector<VL_Block>& table, qint32 count)
{
    // Maps each MAC to its last index in the table. insert overwrites, so if entries 2 and 5 share
    // a MAC, its row takes entry 5.
    QHash<QString, qint32> lastEntry;
    lastEntry.reserve(count);
    for (qint32 i = 0; i < count; ++i)
        lastEntry.insert(table[i].MAC, i);
    // A row whose MAC this scan did not report keeps its last address and turns Offline. Row 0,
    // the header, is skipped.
    for (int row = flxVL->Rows() - 1; row >= 1; --row) {
        const auto match = lastEntry.constFind(flxVL->TextMatrix(row, kColMACAddress));
        if (match != lastEntry.cend()) {
            const VL_Block& entry = table[*match];
            flxVL->set_TextMatrix(row, kColIPAddress, entry.IP);
            flxVL->set_TextMatrix(row, kColStatus, DeviceStatusText(entry.Logged_In));
        } else {
            flxVL->set_TextMatrix(row, kColStatus, QStringLiteral("Offline"));
        }
    }
}

QSet<QString> frmSelectVL::ListedMacs() const
{
    QSet<QString> macs;
    macs.reserve(flxVL->Rows());
    for (int row = 1; row < flxVL->Rows(); ++row)
        macs.insert(flxVL->TextMatrix(row, kColMACAddress));
    return macs;
}

std::vector<ScannedDevice> frmSelectVL::FoundUnits(const QVector<VL_Block>& table, qint32 count)
{
    std::vector<ScannedDevice> units;
    units.reserve(static_cast<std::size_t>(count));
    for (qint32 i = 0; i < count; ++i)
        units.push_back({table[i].MAC, table[i].IP, DeviceDirectionText(table[i])});
    return units;
}

void frmSelectVL::NoteScannedUnits(const QVector<VL_Block>& table, qint32 count)
{
    // Keyed by MAC, so a unit keeps only its latest address and direction. Clear List and mode
    // changes rebuild the grid without touching this record.
    for (const ScannedDevice& unit : FoundUnits(table, count))
        m_scanned.insert(unit.macAddress, unit);
}

std::vector<ScannedDevice> frmSelectVL::ScannedDevices() const
{
    return {m_scanned.cbegin(), m_scanned.cend()};
}

bool frmSelectVL::AppendVLRow(const VL_Block& block, QSet<QString>& listedMacs)
{
    // Skips a MAC that is already listed, including one appended earlier in the same scan, because
    // the set grows with each append.
    if (listedMacs.contains(block.MAC))
        return false;
    const QStringList texts = DeviceRowTexts(block);
    // In Local Only mode a wireless unit gets no row, but it is still recorded in m_scanned.
    if (texts[kColDirection] == QLatin1String("Wireless") && ProgramState().options.glngLocalVLsOnly == 1)
        return false;
    flxVL->AddRow(texts, CellAlignment, IsBackup(block) ? QColor(255, 0, 0) : QColor(0, 0, 0));
    listedMacs.insert(block.MAC);
    return true;
}

void frmSelectVL::AddVLToList(const VL_Block& block) { AddVLsToList(QVector<VL_Block>{block}, 1); }

// The rows of a scan are appended first and sorted once. The sort is stable, so this gives the
// order that a sort after each addition gives, ties included: either way it is the grid's rows
// followed by the new ones in scan order, stably sorted (a row appended behind sorted rows goes
// behind those equal to it). A tick that adds no row sorts nothing, as before.
void frmSelectVL::AddVLsToList(const QVector<VL_Block>& table, qint32 count)
{
    QSet<QString> listed = ListedMacs();
    const int selected = flxVL->Row();
    bool added = false;
    for (qint32 i = 0; i < count; ++i)
        added = AppendVLRow(table[i], listed) || added;
    if (!added)
        return;
    // Puts the current row back to the one that was current before the appends, so that SortVLList
    // remembers that row's MAC and selects it again after sorting.
    flxVL->SelectRow(selected);
    SortVLList();
}

void frmSelectVL::cboSortBy_Click()
{
    // Strips the mark from the header of the column sorted by a header click (its first
    // character), because a box sort replaces the header sort.
    if (mlngSortColumn >= 0)
        flxVL->set_TextMatrix(0, mlngSortColumn, flxVL->TextMatrix(0, mlngSortColumn).mid(1));
    mlngSortColumn = -1;
    mlngSortAscending = -1;
    ProgramState().options.glngSortBy = cboSortBy->currentIndex();
    SortVLList();
    if (flxVL->Rows() > 1) {
        flxVL->SelectAndShowRow(1);
        flxVL->set_HighLight(true);
        flxVL->setFocus();
    }
}

void frmSelectVL::SortVLList()
{
    if (cboSortBy->currentIndex() < 0)
        return;
    const int criterion = cboSortBy->currentData().toInt();
    // Criterion 0 is "no automatic sort". flxVL_Click allows header sorting only with this entry
    // chosen.
    if (criterion == 0)
        return;
    const QString mac = flxVL->TextMatrix(flxVL->Row(), kColMACAddress);
    // The entries after the first map to columns in order: criterion 3 sorts column 2, as plain
    // text in ascending order.
    const int column = criterion - 1;
    flxVL->SortRows([column](const QStringList& a, const QStringList& b) { return a[column] < b[column]; });
    // Finds the row holding the remembered MAC. Row 0 is included, so a header selection stays on
    // the header.
    for (int row = 0; row < flxVL->Rows(); ++row) {
        if (flxVL->TextMatrix(row, kColMACAddress) == mac) {
            flxVL->SelectRow(row);
            return;
        }
    }
}

void frmSelectVL::flxVL_Click(int mouseRow, int mouseCol)
{
    const int row = flxVL->Row();
    if (row == 0)
        return;
    // In bulk mode the grid's own multi-row or whole-column selection stands. Forcing a single row
    // here would undo it.
    if (mlngSelectionMode != kModeBulk) {
        flxVL->SelectRow(row);
        flxVL->set_HighLight(true);
    }
    // A header click sorts only while the sort box shows its first entry. Otherwise the box's
    // criterion decides the order.
    if (cboSortBy->currentIndex() == 0 && mouseRow == 0)
        SortByHeader(mouseCol);
}

void frmSelectVL::SortByHeader(int column)
{
    if (column < 0 || column >= kDeviceListColumns)
        return;
    if (column == mlngSortColumn) {
        // Clicking the sorted column again flips the direction: ascending (-1) becomes descending
        // (0) with a "<" mark, and back to ascending with ">".
        mlngSortAscending = mlngSortAscending != 0 ? 0 : -1;
        const QString mark = mlngSortAscending != 0 ? QStringLiteral(">") : QStringLiteral("<");
        // mid(1) drops the old mark before the new one is prefixed, so the header never carries
        // two marks.
        flxVL->set_TextMatrix(0, column, mark + flxVL->TextMatrix(0, column).mid(1));
    } else {
        if (mlngSortColumn >= 0)
            flxVL->set_TextMatrix(0, mlngSortColumn, flxVL->TextMatrix(0, mlngSortColumn).mid(1));
        mlngSortColumn = column;
        mlngSortAscending = -1;
        flxVL->set_TextMatrix(0, column, QLatin1Char('>') + flxVL->TextMatrix(0, column));
    }
    const bool ascending = mlngSortAscending != 0;
    flxVL->SortRows([column, ascending](const QStringList& a, const QStringList& b) {
        // Descending order calls HeaderSortLess with its arguments swapped. This keeps each
        // column's own comparison rule in both directions.
        return ascending ? HeaderSortLess(column, a[column], b[column]) : HeaderSortLess(column, b[column], a[column]);
    });
    if (mlngSelectionMode != kModeBulk)
        flxVL->SelectAndShowRow(1);
}

void frmSelectVL::cmdSelect_Click()
{
    mlngSortColumn = -1;
    mlngSortAscending = -1;
    if (flxVL->Row() != 0 && SelectVL())
        RequestClose();
}

void frmSelectVL::flxVL_DblClick()
{
    // Double-clicking does not pick a unit in bulk mode, where rows are chosen as targets. Enter
    // on the grid arrives here through flxVL_KeyPress, carrying ASCII code 13.
    if (mlngSelectionMode != kModeBulk && flxVL->Row() != 0 && SelectVL())
        RequestClose();
}

void frmSelectVL::flxVL_KeyPress(int KeyAscii)
{
    if (KeyAscii == 13)
        flxVL_DblClick();
}

bool frmSelectVL::SelectVL()
{
    const int row = flxVL->Row();
    // A unit that shows Busy is refused with a message, and the window stays open.
    if (flxVL->TextMatrix(row, kColStatus) == QLatin1String("Busy")) {
        MsgBox(QStringLiteral("This device has already been logged in to by another user."), vbOKOnly + vbCritical);
        return false;
    }
    VL_Block& selected = ProgramConnectionGlobals().gudtSelectedVL;
    selected.Direction = flxVL->TextMatrix(row, kColDirection);
    selected.IP = flxVL->TextMatrix(row, kColIPAddress);
    selected.MAC = flxVL->TextMatrix(row, kColMACAddress);
    selected.VL_Name = flxVL->TextMatrix(row, kColVLName);
    // The network type is set only when the cell's text names a known type. Otherwise the block
    // keeps its earlier value.
    if (const auto type = NetworkTypeFromText(flxVL->TextMatrix(row, kColNetworkType)))
        selected.Network_Type = *type;
    selected.Network_Name = flxVL->TextMatrix(row, kColNetworkName);
    // The password status is 1 only when the cell reads exactly "Enabled".
    selected.Password_status = flxVL->TextMatrix(row, kColPassword) == QLatin1String("Enabled") ? 1 : 0;
    return true;
}

void frmSelectVL::optSelectionMode_Click(int Index)
{
    // The old mode's settings are undone before the new mode sets its own. For example, leaving
    // Bulk turns scanning back on before Manual turns it off.
    LeaveSelectionMode(Index);
    EnterSelectionMode(Index);
    if (Index == kModeManual) {
        ShowManualIP();
        // An address from the manual dialog closes the window at once, without recording the mode.
        // After Cancel the mode becomes Manual with scanning stopped.
        if (!ProgramConnectionGlobals().gudtSelectedVL.IP.isEmpty()) {
            RequestClose();
            return;
        }
    }
    mlngSelectionMode = Index;
}

void frmSelectVL::LeaveSelectionMode(int newMode)
{
    switch (mlngSelectionMode) {
    case kModeLocal:
        // Local to Bulk keeps the Local Only filter and its label, so the bulk grid shows the same
        // units as before.
        if (newMode != kModeBulk) {
            ProgramState().options.glngLocalVLsOnly = 0;
            lblLocal->clear();
        }
        break;
    case kModeManual:
        // The manual mode stopped scanning while its dialog was open. Leaving the mode resumes the
        // scans.
        m_trmSendUDP.set_Enabled(true);
        break;
    case kModeBulk:
        EnableBulkControls(false);
        for (QWidget* box : {static_cast<QWidget*>(lblIPAddress[0]), static_cast<QWidget*>(lblIPAddress[1]),
                             static_cast<QWidget*>(txtIPAddress[0]), static_cast<QWidget*>(txtIPAddress[1])})
            box->setEnabled(false);
        flxVL->set_WholeColumnSelection(false);
        m_trmSendUDP.set_Enabled(true);
        EnableNonBulkControls(true);
        break;
    default:
        break;
    }
}

void frmSelectVL::EnterSelectionMode(int mode)
{
    switch (mode) {
    case kModeAll:
        ProgramState().options.glngLocalVLsOnly = 0;
        lblLocal->clear();
        // Rebuilds the grid so that the new filter applies from scratch. The following scans fill
        // it again.
        InitializeVLGrid();
        break;
    case kModeLocal:
        ProgramState().options.glngLocalVLsOnly = 1;
        lblLocal->setText(kLocalOnly);
        InitializeVLGrid();
        break;
    case kModeManual:
        m_trmSendUDP.set_Enabled(false);
        break;
    case kModeBulk:
        EnableNonBulkControls(false);
        EnableBulkControls(true);
        // Update is enabled only when an image was listed when the window opened and one is
        // chosen.
        cmdUpdate->setEnabled(m_updateAvailable && cboFirmwareImage->currentIndex() >= 0);
        mlngBFUSelectionKind = 0;
        {
            // The grid kind is checked with its signal blocked and then applied by a direct call.
            // The kind is set to 0 first, so this call changes no range box.
            const QSignalBlocker block(optBFU[0]);
            optBFU[0]->setChecked(true);
        }
        optBFU_Click(0);
        flxVL->set_WholeColumnSelection(true);
        // Scanning stops in bulk mode, so the rows hold still while targets are chosen. A range
        // run scans once on demand (StartRangeRun).
        m_trmSendUDP.set_Enabled(false);
        break;
    default:
        break;
    }
}

void frmSelectVL::EnableNonBulkControls(bool enabled)
{
    for (QWidget* control : {static_cast<QWidget*>(cmdSelect), static_cast<QWidget*>(cmdCancel),
                             static_cast<QWidget*>(cmdRefresh), static_cast<QWidget*>(cboSortBy),
                             static_cast<QWidget*>(cmdAdvanced)})
        control->setEnabled(enabled);
}

// The frame and the controls a bulk run always offers; the range boxes follow the target kind
// and the Update button whether an image is listed.
void frmSelectVL::EnableBulkControls(bool enabled)
{
    for (QWidget* control : {static_cast<QWidget*>(frmBFU), static_cast<QWidget*>(optBFU[0]),
                             static_cast<QWidget*>(optBFU[1]), static_cast<QWidget*>(lblFileName),
                             static_cast<QWidget*>(cboFirmwareImage), static_cast<QWidget*>(lblPassword),
                             static_cast<QWidget*>(txtPassword)})
        control->setEnabled(enabled);
    // Disabling also turns off Update. Enabling leaves Update to the caller, which checks the
    // image list.
    if (!enabled)
        cmdUpdate->setEnabled(false);
}

void frmSelectVL::ShowManualIP()
{
    // Handles pending events before the modal dialog takes over the event loop.
    QCoreApplication::processEvents();
    // A host hook, when set, replaces the built-in dialog. Either way, the result is read from the
    // selected address afterwards.
    if (m_host.showManualIP) {
        m_host.showManualIP(this);
        return;
    }
    frmManualIP dialog(this);
    dialog.exec();
}

void frmSelectVL::sldScanTime_Change()
{
    ProgramState().options.glngShowScanRate = sldScanTime->value();
    SetScanRate(sldScanTime->value());
}

void frmSelectVL::SetScanRate(qint32 level)
{
    // A level outside 1 to 5 leaves the timings unchanged and puts the slider back at 3. That
    // change goes through sldScanTime_Change to SetScanRate(3).
    if (level >= 1 && level <= 5) {
        const ScanLevel& values = m_timings.levels[static_cast<std::size_t>(level - 1)];
        mlngScanInterval = values.scanInterval;
        mlngTimeBetweenScans = values.timeBetweenScans;
        mlngNumberOfScans = values.numberOfScans;
    } else {
        sldScanTime->setValue(3);
    }
    // The timer restarts only when it is running, so changing the level in Manual or Bulk mode
    // does not start scanning.
    if (m_trmSendUDP.Enabled())
        RestartScanTimer(mlngScanInterval);
}

void frmSelectVL::RestartScanTimer(int interval)
{
    // Disabling the timer first makes the new interval count from now, not from the last tick.
    m_trmSendUDP.set_Enabled(false);
    m_trmSendUDP.set_Interval(interval);
    m_trmSendUDP.set_Enabled(true);
}

void frmSelectVL::cmdRefresh_Click()
{
    mlngSortColumn = -1;
    mlngSortAscending = -1;
    // Only the grid is emptied. The units recorded in m_scanned remain for range runs, and the
    // first-scan interval refills the list soon.
    InitializeVLGrid();
    if (m_trmSendUDP.Enabled())
        RestartScanTimer(m_timings.firstScan);
}

void frmSelectVL::cmdAdvanced_Click()
{
    if (cmdAdvanced->text() == kAdvancedCaption) {
        cmdAdvanced->setText(kSimpleCaption);
        SetViewHeight(kAdvancedHeight);
    } else {
        cmdAdvanced->setText(kAdvancedCaption);
        SetViewHeight(kSimpleHeight);
    }
}

void frmSelectVL::chkShowExtendedSelectVLWindow_Click()
{
    // Only the option is saved. Form_Load reads it, so the width changes the next time the window
    // opens.
    ProgramState().options.glngShowExtendedSelectVLWindow = chkShowExtendedSelectVLWindow->isChecked() ? 1 : 0;
}

void frmSelectVL::optBFU_Click(int Index)
{
    // Leaving the range kind disables the address boxes. Choosing the range kind (1) enables them.
    // The grid kind (0) enables nothing.
    if (mlngBFUSelectionKind == 1) {
        for (std::size_t i = 0; i < 2; ++i) {
            txtIPAddress[i]->setEnabled(false);
            lblIPAddress[i]->setEnabled(false);
        }
    }
    if (Index == 1) {
        for (std::size_t i = 0; i < 2; ++i) {
            txtIPAddress[i]->setEnabled(true);
            lblIPAddress[i]->setEnabled(true);
        }
    }
    mlngBFUSelectionKind = Index;
}

void frmSelectVL::cmdUpdate_Click()
{
    // Update stays disabled after an accepted start, while a range waits for its scan or the
    // window closes. It is enabled again only when the start is refused.
    cmdUpdate->setEnabled(false);
    if (!StartBulkRun())
        cmdUpdate->setEnabled(true);
}

bool frmSelectVL::StartBulkRun()
{
    BulkTargets built;
    if (mlngBFUSelectionKind == 1) {
        // The boxes are trimmed in place, so the pending range later reads the same trimmed text.
        for (QLineEdit* box : txtIPAddress)
            box->setText(box->text().trimmed());
        // This build has no discovery and only checks the range. Its targets are discarded, and
        // StartRangeRun builds them again from the run's scan.
        built = BulkTargetsFromRange(txtIPAddress[0]->text(), txtIPAddress[1]->text());
    } else if (flxVL->Row() == 0 || flxVL->SelectionFromHeader()) {
        // A header click selects every listed device at once; it is no choice of targets.
        built.refused = true;
        built.refusal = QString::fromLatin1(kInvalidSelectionText);
    } else {
        // Every selected row from Row to RowSel is offered. AddBulkTarget leaves out rows whose
        // address is not a usable host address.
        for (int row = flxVL->Row(); row <= flxVL->RowSel(); ++row)
            AddBulkTarget(built.targets, flxVL->TextMatrix(row, kColIPAddress), flxVL->TextMatrix(row, kColMACAddress),
                          flxVL->TextMatrix(row, kColDirection));
    }
    if (built.refused) {
        MsgBox(built.refusal, vbOKOnly);
        return false;
    }
    if (mlngBFUSelectionKind == 1) {
        StartRangeRun();
        return true;
    }
    BeginBulkRun(std::move(built.targets));
    return true;
}

// An accepted range: its targets are built from the run's discovery, the scan that runs now (or
// the one that runs already), and the run starts at that scan's end (trmSendUDP_Timer), unless a
// close was asked for meanwhile. Nothing the run is built from can change while it waits: the
// mode and the bulk controls wait with it.
void frmSelectVL::StartRangeRun()
{
    m_pendingRange = PendingRange{txtIPAddress[0]->text(), txtIPAddress[1]->text()};
    // The mode and bulk frames are locked while the range waits, so nothing the run is built from
    // can change.
    frmSelectOptions->setEnabled(false);
    frmBFU->setEnabled(false);
    // With no scan running, the scan runs now. A scan already running ends in trmSendUDP_Timer,
    // which starts the run.
    if (!mblnScanInProgress)
        trmSendUDP_Timer();
}

void frmSelectVL::BeginBulkRun(std::vector<clsBFU> targets)
{
    // A device chosen before the run (Select while a scan ran) is not connected after it.
    ProgramConnectionGlobals().gudtSelectedVL = VL_Block{};
    BulkUpdateState& bfu = BFUState();
    bfu.gcolBFUTargets = std::move(targets);
    bfu.blnTargetOpen = false;
    bfu.gblnBFURunning = true;
    bfu.glngBFUIndex = 1;
    bfu.gstrBFUFirmwareImage = cboFirmwareImage->currentText();
    bfu.gstrBFUFirmwareImagePath = cboFirmwareImage->currentData().toString();
    bfu.blnNewerImageNoticeLogged = false;
    // The password is copied into the run's state and then removed from the box.
    bfu.gstrBFUPassword = txtPassword->text();
    txtPassword->clear();
    // The log folder is made here: a fresh data folder has none, and the log would be lost.
    const QString logFolder = LogFilesFolder();
    const QDate today = QDate::currentDate();
    // With no log folder, the log file name is empty. Otherwise the file name holds the month, day
    // and year as plain numbers without leading zeros.
    bfu.gstrBFULogFile = logFolder.isEmpty() ? QString()
                                             : logFolder + QStringLiteral("/BFU_%1_%2_%3.txt")
                                                               .arg(today.month())
                                                               .arg(today.day())
                                                               .arg(today.year());
    // These entries are written after the log file name is set in the run's state.
    WriteLogEntry(QStringLiteral("BFU Started"));
    WriteLogEntry(QStringLiteral("Firmware image - ") + QDir::toNativeSeparators(bfu.gstrBFUFirmwareImagePath));
    RequestClose();
}

// Each entry keeps its file's real path: the run flashes that file, whatever other lists show.
void frmSelectVL::FillFirmwareImageList() { AddFirmwareImages(*cboFirmwareImage); }

void frmSelectVL::cmdCancel_Click()
{
    RequestClose();
}

void frmSelectVL::reject()
{
    // Escape and the other dialog rejections route through RequestClose, like Cancel, instead of
    // closing directly.
    RequestClose();
}

// The address boxes select their whole text when clicked or focused.
bool frmSelectVL::eventFilter(QObject* watched, QEvent* event)
{
    for (QLineEdit* box : txtIPAddress) {
        if (watched == box && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease))
            SelectTextOf(box);
    }
    return QDialog::eventFilter(watched, event);
}

void frmSelectVL::SelectTextOf(QLineEdit* box)
{
    box->setFocus();
    // selectAll is deferred until the box has finished handling the focus or click, which would
    // otherwise place the cursor and drop the selection.
    QTimer::singleShot(0, box, &QLineEdit::selectAll);
}

void ShowSelectVL(QWidget* owner, clsEthernetController& controller, const QString& note)
{
    SelectVLHost host;
    // The controller is captured by reference. This holds because exec() is modal and the window
    // is destroyed before this function returns.
    host.Get_VLTable = [&controller](QVector<VL_Block>& blocks, qint32& between, qint32& number) {
        return controller.Get_VLTable(blocks, between, number);
    };
    host.ScanRequestsSent = [&controller] { return controller.ScanRequestsSent(); };
    host.ScanRequestsRefused = [&controller] { return controller.ScanRequestsRefused(); };
    // No manual IP hook is set and the default timings apply, so the built-in frmManualIP dialog
    // is used.
    frmSelectVL window(owner, std::move(host));
    window.SetStatusNote(note);
    window.exec();
}

}  // namespace vl::app
