/*
 * The part shared by list windows that scan what the device hears and let the operator pick one
 * entry. The constructor wires the grid and the three buttons to handlers. The load steps wait for
 * the first show after each unload: Form_Load sets m_loaded, reopens closing with BeginLoad and
 * arms the first refresh. Form_Unload clears m_loaded, so the next show loads again. Choosing
 * copies the row before asking to close, so the copy stands even when the close is put off.
 */
#include "widgets/ScannedListDialog.h"

#include "widgets/DeviceListGrid.h"

#include <QPushButton>
#include <QShowEvent>

namespace vl::app {

ScannedListDialog::ScannedListDialog(QWidget* owner, const QString& name, const QString& title, int columns,
                                     ListRefreshTimings timings)
    : RefreshedListDialog(owner, name, timings.exitRetry),
      m_timings(timings)
{
    setWindowTitle(title);
    // The interval is set again in Form_Load, because later refreshes re-arm the timer with the
    // period.
    m_trmSendUDP.set_Interval(m_timings.firstRefresh);
    connect(&m_trmSendUDP, &VBTimer::Timer, this, [this] { trmSendUDP_Timer(); });

    flxVL = new DeviceListGrid(columns, this);
    flxVL->setObjectName(QStringLiteral("flxVL"));
    connect(flxVL, &DeviceListGrid::GridClicked, this, [this](int row, int col) { flxVL_Click(row, col); });
    connect(flxVL, &DeviceListGrid::GridDoubleClicked, this, [this] { flxVL_DblClick(); });
    connect(flxVL, &DeviceListGrid::GridKeyPress, this, &ScannedListDialog::flxVL_KeyPress);

    cmdRescan = ListButton("cmdRescan", "Clear List", "Clears the list of networks to choose from.");
    cmdSelect = ListButton("cmdSelect", "Select", "Selects the highlighted network.");
    cmdCancel = ListButton("cmdCancel", "Cancel", "Cancels the selection process.");
    connect(cmdRescan, &QPushButton::clicked, this, [this] { cmdRescan_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, &ScannedListDialog::cmdSelect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &ScannedListDialog::cmdCancel_Click);
}

void ScannedListDialog::BuildList(int clientWidthTwips, int clientHeightTwips)
{
    // The columns as the grid starts; the window is the designed size unless the font needs more.
    InitializeGrid();
    // The grid is initialised before the layout because LayOutList sums the column widths.
    LayOutList(flxVL, cmdRescan, {cmdSelect, cmdCancel}, clientWidthTwips, clientHeightTwips);
}

void ScannedListDialog::Form_Load()
{
    m_loaded = true;
    // Re-enables closing after the previous opening's unload.
    BeginLoad();
    if (parentWidget())
        setWindowIcon(parentWidget()->window()->windowIcon());
    InitializeGrid();
    m_trmSendUDP.set_Interval(m_timings.firstRefresh);
    m_trmSendUDP.set_Enabled(true);
}

void ScannedListDialog::flxVL_KeyPress(int KeyAscii)
{
    // 13 is the carriage return Enter sends. Every other key is ignored here.
    if (KeyAscii != 13)
        return;
    // The row is copied before the close request. If a running refresh puts the close off, the
    // retry closes without copying again.
    CopySelectedRow();
    RequestClose();
}

void ScannedListDialog::cmdSelect_Click()
{
    CopySelectedRow();
    RequestClose();
}

void ScannedListDialog::cmdCancel_Click()
{
    RequestClose();
}

void ScannedListDialog::Form_Unload()
{
    // Lets the next show run Form_Load again.
    m_loaded = false;
}

void ScannedListDialog::showEvent(QShowEvent* event)
{
    RefreshedListDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring from minimised, and do not
    // reload.
    if (!event->spontaneous() && !m_loaded)
        Form_Load();
}

// Without a Cancel button, Escape closes nothing.
void ScannedListDialog::reject() {}

}  // namespace vl::app
