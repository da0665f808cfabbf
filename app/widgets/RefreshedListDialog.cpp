/*
 * Shared behaviour of modal list dialogs refreshed by a timer: the close protocol and the layout
 * helpers. Every close path (the close box, subclass buttons, the exit timer) funnels into
 * RequestClose, which asks Form_QueryUnload. While RefreshRunning reports true, the close is
 * refused, and trmExiting calls RequestClose again after the retry interval until the refresh has
 * finished. m_unloaded makes later requests no-ops until BeginLoad starts a new opening. The
 * layout helpers must run in order: column widths first, then LayOutList, which sizes the window
 * from those widths.
 */
#include "widgets/RefreshedListDialog.h"

#include "widgets/DeviceListGrid.h"

#include "platform/SteadyClock.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace vl::app {

namespace {

constexpr int kButtonWidthTwips = 1215;
constexpr int kButtonHeightTwips = 345;

}  // namespace

RefreshedListDialog::RefreshedListDialog(QWidget* owner, const QString& name, int exitRetryMs)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_exitRetry(exitRetryMs)
{
    setObjectName(name);
    setModal(true);
    // Both timers start disabled. Subclasses connect trmSendUDP and enable it when the dialog
    // loads.
    m_trmSendUDP.setObjectName(QStringLiteral("trmSendUDP"));
    m_trmSendUDP.set_Enabled(false);
    m_trmExiting.setObjectName(QStringLiteral("trmExiting"));
    m_trmExiting.set_Enabled(false);
    m_trmExiting.set_Interval(m_exitRetry);
    connect(&m_trmExiting, &VBTimer::Timer, this, &RefreshedListDialog::trmExiting_Timer);
}

bool RefreshedListDialog::RequestClose()
{
    // This covers repeated requests, such as a retry tick arriving after the dialog has closed.
    if (m_unloaded)
        return true;
    if (!Form_QueryUnload())
        return false;
    // The exiting flag is cleared before Form_Unload, so a later opening's refreshes are not
    // blocked.
    mblnExiting = false;
    Form_Unload();
    m_unloaded = true;
    // The dialog always ends with Rejected, whichever control asked for the close, so exec's
    // result does not tell a choice from a cancel.
    QDialog::done(QDialog::Rejected);
    return true;
}

bool RefreshedListDialog::Form_QueryUnload()
{
    // The flag is set first, so a refresh still waiting for the device sees it on return and
    // starts no further work. Stopping trmSendUDP prevents a new refresh from beginning.
    mblnExiting = true;
    m_trmSendUDP.set_Enabled(false);
    if (RefreshRunning()) {
        m_trmExiting.set_Interval(m_exitRetry);
        m_trmExiting.set_Enabled(true);
        return false;
    }
    // The retry timer is stopped once the close can proceed, so it does not fire into an unloaded
    // dialog.
    m_trmExiting.set_Enabled(false);
    return true;
}

void RefreshedListDialog::trmExiting_Timer()
{
    // The result is ignored here. A refused close has already re-armed this timer in
    // Form_QueryUnload.
    RequestClose();
}

void RefreshedListDialog::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    // The event is always ignored. RequestClose closes the dialog itself through done(), and a
    // refused close leaves the window open.
    event->ignore();
    RequestClose();
}

void RefreshedListDialog::ArmNextRefresh(std::uint32_t tickStarted, int periodMs)
{
    // Unsigned tick arithmetic. The period is clamped to at least 1 ms, so the interval is never
    // 0. For example, with period 2000: elapsed 350 gives 1650, and elapsed 2500 gives 1.
    const std::uint32_t elapsed = TicksSince(tickStarted);
    const auto period = static_cast<std::uint32_t>(std::max(periodMs, 1));
    m_trmSendUDP.set_Interval(elapsed < period ? static_cast<int>(period - elapsed) : 1);
    m_trmSendUDP.set_Enabled(true);
}

QPushButton* RefreshedListDialog::ListButton(const char* name, const char* caption, const char* tip)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(tip));
    // Each dimension is the larger of the designed twips size and the size the caption needs in
    // the current font.
    button->setMinimumSize(std::max(TwipsToPixels(kButtonWidthTwips), button->sizeHint().width()),
                           std::max(TwipsToPixels(kButtonHeightTwips), button->sizeHint().height()));
    return button;
}

void RefreshedListDialog::LayOutList(DeviceListGrid* grid, QPushButton* left, std::initializer_list<QPushButton*> right,
                                     int clientWidthTwips, int clientHeightTwips)
{
    // Tab order runs from the grid to `left`, then through `right` in the order given.
    setTabOrder(grid, left);
    QWidget* previous = left;
    for (QPushButton* button : right) {
        setTabOrder(previous, button);
        previous = button;
    }

    // This creates the dialog's only top-level layout, so it is meant to be called once per
    // dialog.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixels(45), TwipsToPixels(60), TwipsToPixels(45), TwipsToPixels(90));
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(TwipsToPixels(75), 0, TwipsToPixels(75), 0);
    buttons->addWidget(left);
    buttons->addStretch();
    for (QPushButton* button : right)
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // The grid's minimum width is its column widths plus both frame edges. The layout's minimum
    // then accounts for every column, so the columns must already be sized.
    int columns = 2 * grid->frameWidth();
    for (int col = 0; col < grid->Cols(); ++col)
        columns += grid->columnWidth(col);
    grid->setMinimumWidth(columns);
    const QSize needed = layout->minimumSize();
    setFixedSize(std::max(TwipsToPixels(clientWidthTwips), needed.width()),
                 std::max(TwipsToPixels(clientHeightTwips), needed.height()));
}

void RefreshedListDialog::InitializeGridColumns(DeviceListGrid& grid, std::span<const DeviceListColumnSpec> specs,
                                                const std::function<QStringList(int col)>& fixedTexts)
{
    grid.ClearRows();
    grid.set_HighLight(false);
    grid.SelectRow(0);
    const QFontMetrics cellMetrics(grid.font());
    // The cell text allowance is the focus frame margin plus one pixel on each side, plus 2. For
    // example, a metric of 2 gives 2*(2+1)+2 = 8 pixels.
    const int cellMargin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 2;
    // The loop stops at whichever is shorter: the specs or the grid's columns.
    for (int col = 0; col < static_cast<int>(specs.size()) && col < grid.Cols(); ++col) {
        const DeviceListColumnSpec& spec = specs[static_cast<std::size_t>(col)];
        grid.set_TextMatrix(0, col, QString::fromLatin1(spec.header));
        int width = std::max(TwipsToPixels(spec.widthTwips), grid.horizontalHeader()->sectionSizeHint(col));
        // An empty fixedTexts function contributes no texts.
        for (const QString& text : fixedTexts ? fixedTexts(col) : QStringList())
            width = std::max(width, cellMetrics.horizontalAdvance(text) + cellMargin);
        grid.setColumnWidth(col, width);
    }
}

}  // namespace vl::app
