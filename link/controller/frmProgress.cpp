/*
 * Shows an operation's tasks in a fixed four-column grid, with a looping progress bar below it and
 * an optional line saying that the unit does not answer. All layout is kept in twips, and
 * ApplyGeometry turns it into pixels through one scale that ScaleForContents recomputes from the
 * fonts whenever rows or the line change. UpdateRow sets a row's marker and status text and starts
 * or stops the bar's timer; each tick adds 10 to the 0-100 bar, so ten ticks span the active
 * task's expected time. ProgressSession owns one window for an operation, adds its rows and
 * rechecks the unit's silence every 50 ms and on each command-socket arrival. RestartAwaited is a
 * scoped counter that suppresses the line.
 */
#include "controller/frmProgress.h"

#include "controller/Packets.h"
#include "controller/Timings.h"

#include "platform/SteadyClock.h"
#include "platform/VBConvert.h"
#include "platform/VBTimer.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTimer>

#include "platform/Twips.h"

#include <algorithm>
#include <cmath>

namespace vl::link {

namespace {

// The layout after the list is cleared, and what each task row adds (twips).
constexpr qint32 kClearedWindowHeight = 1080;
// Serves as both the header row's height and the grid height with no rows, so the grid is this
// plus one kRowHeight per row.
constexpr qint32 kClearedGridHeight = 360;
constexpr qint32 kClearedProgressTop = 450;
// Each added row grows the window, the grid and the bar's top by this much; with three rows the
// bar's top is 450 + 810 = 1260.
constexpr qint32 kRowHeight = 270;
// The window height includes the caption and borders; this much of it is not client area.
constexpr qint32 kNonClientHeight = 270;
// Left of the grid, and again to its right: the window's width is the grid's width plus two of
// these.
constexpr qint32 kSideMargin = 90;
// The line saying that the unit does not answer: a row's height, this far below the bar.
constexpr qint32 kNoAnswerGap = 90;
// What the window grows by while the line shows: 90 + 270 = 360 twips.
constexpr qint32 kNoAnswerHeight = kNoAnswerGap + kRowHeight;

struct Column {
    const char* header;
    qint32 width;  // twips
};
// The widths sum to 4310 twips, which is also the width the no-answer line must fit in; column 0
// has no header and holds only the marker.
constexpr std::array<Column, 4> kColumns{{{"", 300}, {"Task", 2400}, {"Status", 810}, {"Time", 800}}};
constexpr int kMarkerColumn = 0;
constexpr int kStatusColumn = 2;
constexpr int kTimeColumn = 3;

// Ordered as RowStatus minus 1; ScaleForContents measures all three so the status column does not
// resize as a row's status changes.
const QString kStatusTexts[] = {QStringLiteral("Active"), QStringLiteral("Complete"), QStringLiteral("Failure")};

// On the bar's 0-100 range, ten ticks fill it.
constexpr int kProgressStep = 10;

// Paints the marker picture of column 0 centred in its cell.
class CentredMarkerDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Passes an empty index so the base class draws the cell from the option alone; the item's
        // own picture is then drawn centred instead of at its default position.
        QStyledItemDelegate::paint(painter, option, QModelIndex());
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (picture.isNull())
            return;
        // Divides out the device pixel ratio, so a high-DPI pixmap is placed at its logical size.
        const QSize size = picture.deviceIndependentSize().toSize();
        painter->drawPixmap(QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect), picture);
    }
};

// Rounds half to even, as the timer interval of the animation is taken.
qint32 TenthRoundedHalfToEven(qint32 ms)
{
    if (ms <= 0)
        return 0;
    qint32 tenth = ms / 10;
    const qint32 rest = ms % 10;
    // Worked examples: 25 ms gives 2 because 2 is even; 35 ms gives 4 because 3 is odd; 27 ms
    // gives 3.
    if (rest > 5 || (rest == 5 && tenth % 2 == 1))
        ++tenth;
    return tenth;
}

}  // namespace

// The child controls are parented to the window, and Form_Load runs last because ClearList and
// ApplyGeometry use them all.
frmProgress::frmProgress(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_flxVL(new QTableWidget(this))
    , m_prbFlash(new QProgressBar(this))
    , m_tmrFlash(new VBTimer(this))
    , m_lblNoAnswer(new QLabel(NoAnswerText(), this))
{
    setWindowTitle(QStringLiteral("Progress..."));
    setObjectName(QStringLiteral("frmProgress"));
    m_flxVL->setObjectName(QStringLiteral("flxVL"));
    m_flxVL->setColumnCount(static_cast<int>(kColumns.size()));
    m_flxVL->setFrameShape(QFrame::NoFrame);
    m_flxVL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_flxVL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_flxVL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_flxVL->setSelectionMode(QAbstractItemView::NoSelection);
    m_flxVL->setFocusPolicy(Qt::NoFocus);
    m_flxVL->verticalHeader()->hide();
    // Fixed sections leave sizing to ApplyGeometry alone, and a minimum of 1 keeps small scaled
    // sizes from being clamped.
    m_flxVL->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_flxVL->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_flxVL->horizontalHeader()->setHighlightSections(false);
    m_flxVL->horizontalHeader()->setMinimumSectionSize(1);
    m_flxVL->verticalHeader()->setMinimumSectionSize(1);
    m_flxVL->setItemDelegateForColumn(kMarkerColumn, new CentredMarkerDelegate(m_flxVL));

    m_prbFlash->setObjectName(QStringLiteral("prbFlash"));
    m_prbFlash->setRange(0, 100);
    m_prbFlash->setValue(0);
    m_prbFlash->setTextVisible(false);

    m_tmrFlash->setObjectName(QStringLiteral("tmrFlash"));
    // Stays off until a row turns Active.
    m_tmrFlash->set_Enabled(false);
    connect(m_tmrFlash, &VBTimer::Timer, this, &frmProgress::tmrFlash_Timer);

    m_lblNoAnswer->setObjectName(QStringLiteral("lblNoAnswer"));
    m_lblNoAnswer->setTextFormat(Qt::PlainText);
    m_lblNoAnswer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblNoAnswer->hide();

    Form_Load();
}

// Stops the bar's timer before the child controls are destroyed.
frmProgress::~frmProgress() { StopProgress(); }

void frmProgress::Form_Load()
{
    m_lngRowCount = 0;
    ClearList();
    // The constructor's flags lack WindowStaysOnTopHint, so this first toggle turns it on.
    ToggleTopMost();
}

void frmProgress::ClearList()
{
    m_progressTop = kClearedProgressTop;
    m_windowHeight = kClearedWindowHeight;
    m_gridHeight = kClearedGridHeight;
    m_flxVL->clearContents();
    m_flxVL->setRowCount(0);
    m_lngRowCount = 0;
    for (int c = 0; c < static_cast<int>(kColumns.size()); ++c) {
        auto* header = new QTableWidgetItem(QString::fromLatin1(kColumns[static_cast<std::size_t>(c)].header));
        header->setTextAlignment(Qt::AlignCenter);
        m_flxVL->setHorizontalHeaderItem(c, header);
    }
    // Shrinks the window back to the cleared layout.
    ApplyGeometry();
}

bool frmProgress::AddNewRow(const QString& task, qint32 expectedMs)
{
    const int row = m_flxVL->rowCount();
    m_flxVL->insertRow(row);
    // The expected time is stored as the Time column's text; UpdateRow parses it back to set the
    // bar's speed.
    const QString texts[] = {QString(), task, QString(), QString::number(expectedMs)};
    const Qt::Alignment alignments[] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                        Qt::AlignRight | Qt::AlignVCenter};
    for (int c = 0; c < static_cast<int>(kColumns.size()); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setTextAlignment(alignments[c]);
        m_flxVL->setItem(row, c, item);
    }
    m_gridHeight += kRowHeight;
    m_windowHeight += kRowHeight;
    m_progressTop += kRowHeight;
    ++m_lngRowCount;
    ApplyGeometry();
    return true;
}

bool frmProgress::UpdateRow(qint32 row, qint32 status)
{
    // A row that was never added leaves everything untouched.
    if (row < 0 || row >= m_flxVL->rowCount())
        return false;
    switch (status) {
    case Row_Active: {
        SetMarker(row, Row_Active);
        SetStatusText(row, kStatusTexts[0]);
        const QTableWidgetItem* time = m_flxVL->item(row, kTimeColumn);
        // When the text does not parse, the marker and status have already been set but the bar
        // does not start.
        const std::optional<std::int32_t> expectedMs = time ? CLngText(time->text()) : std::nullopt;
        if (!expectedMs)
            return false;
        StartProgress(*expectedMs);
        break;
    }
    case Row_Complete:
        SetMarker(row, Row_Complete);
        SetStatusText(row, kStatusTexts[1]);
        StopProgress();
        break;
    case Row_Failure:
        SetMarker(row, Row_Failure);
        SetStatusText(row, kStatusTexts[2]);
        // After a failure only the failed row keeps its marker and status; every other row is
        // blanked.
        ClearRowMarkers(row);
        StopProgress();
        break;
    // An unknown status changes nothing and still returns true.
    default:
        break;
    }
    return true;
}

void frmProgress::ShowNoAnswer(bool shown)
{
    // Repeated calls with the same value skip the relayout.
    if (shown == m_noAnswerShown)
        return;
    m_noAnswerShown = shown;
    m_lblNoAnswer->setVisible(shown);
    ApplyGeometry();
}

QString frmProgress::NoAnswerText() { return QStringLiteral("The VL does not answer. Please check its cable."); }

// For example, an empty list with the line shown is 1080 + 360 = 1440 twips.
qint32 frmProgress::WindowHeightTwips() const { return m_windowHeight + (m_noAnswerShown ? kNoAnswerHeight : 0); }

int frmProgress::RowMarker(qint32 row) const
{
    const QTableWidgetItem* item = m_flxVL->item(row, kMarkerColumn);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void frmProgress::SetMarker(qint32 row, int picture)
{
    QTableWidgetItem* item = m_flxVL->item(row, kMarkerColumn);
    if (!item)
        return;
    // The picture is the row's pixel height minus 4, but at least 8; an 18 px row gets a 14 px
    // marker.
    const int size = std::max(8, m_flxVL->verticalHeader()->defaultSectionSize() - 4);
    item->setData(Qt::DecorationRole, picture ? MarkerPicture(picture, size) : QPixmap());
    // The index is kept so RowMarker can report it and ApplyGeometry can redraw it at a new size.
    item->setData(Qt::UserRole, picture);
}

void frmProgress::SetStatusText(qint32 row, const QString& text)
{
    QTableWidgetItem* item = m_flxVL->item(row, kStatusColumn);
    if (!item)
        return;
    item->setText(text);
    item->setTextAlignment(Qt::AlignCenter);
}

void frmProgress::ClearRowMarkers(qint32 row)
{
    for (qint32 r = 0; r < m_flxVL->rowCount(); ++r) {
        if (r == row)
            continue;
        SetMarker(r, 0);
        SetStatusText(r, QString());
    }
}

void frmProgress::StartProgress(qint32 expectedMs)
{
    m_prbFlash->setValue(0);
    // A tenth of the expected time per tick: 5000 ms gives 500 ms ticks, so the bar fills in about
    // 5 s.
    m_tmrFlash->set_Interval(TenthRoundedHalfToEven(expectedMs));
    m_tmrFlash->set_Enabled(true);
}

void frmProgress::StopProgress()
{
    m_tmrFlash->set_Interval(0);
    m_tmrFlash->set_Enabled(false);
}

void frmProgress::tmrFlash_Timer()
{
    // At 100, 100 < 110 holds, so the bar resets to 0 and then shows 10; after the first tick it
    // runs from 10 to 100.
    if (m_prbFlash->maximum() < m_prbFlash->value() + kProgressStep)
        m_prbFlash->setValue(0);
    m_prbFlash->setValue(m_prbFlash->value() + kProgressStep);
}

void frmProgress::ToggleTopMost()
{
    const bool topmost = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, !topmost);
    // Changing the flags hides a window that is already shown.
    if (visible)
        show();  // changing the flags hides a shown window
}

void frmProgress::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Reacts only when a visible window has lost activation.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        Form_LostFocus();
}

void frmProgress::Form_LostFocus()
{
    // Repeated deactivations before the queued call runs collapse into one refocus.
    if (m_refocusQueued)
        return;
    m_refocusQueued = true;
    // After the activation change has finished, so the window that took it does not undo this.
    QTimer::singleShot(0, this, [this] {
        m_refocusQueued = false;
        // Rechecks, since the window may have been hidden or reactivated in the meantime.
        if (!isVisible() || isActiveWindow())
            return;
        raise();
        activateWindow();
    });
}

void frmProgress::closeEvent(QCloseEvent* event)
{
    // The operation that shows the window unloads it; the operator cannot close it meanwhile.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// Returns the largest ratio of needed pixels to allotted twips over all measured parts, never less
// than 1.0. If the cell font is 16 px, then 20 px against 270 twips at 15 twips to a pixel needs
// 20 × 15 / 270 ≈ 1.11.
double frmProgress::ScaleForContents() const
{
    const QFontMetrics cell(m_flxVL->font());
    const QFontMetrics header(m_flxVL->horizontalHeader()->font());
    // The header margin plus 2 px, on each side of the text.
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_HeaderMargin) + 2);
    double scale = 1.0;
    const auto need = [&](double pixels, qint32 twips) { scale = std::max(scale, pixels * kTwipsPerPixel / twips); };
    need(cell.height() + 4, kRowHeight);
    need(header.height() + 6, kClearedGridHeight);
    for (int c = 0; c < static_cast<int>(kColumns.size()); ++c) {
        int widest = header.horizontalAdvance(QString::fromLatin1(kColumns[static_cast<std::size_t>(c)].header));
        for (int r = 0; r < m_flxVL->rowCount(); ++r)
            if (const QTableWidgetItem* item = m_flxVL->item(r, c))
                widest = std::max(widest, cell.horizontalAdvance(item->text()));
        if (c == kStatusColumn)
            for (const QString& text : kStatusTexts)
                widest = std::max(widest, cell.horizontalAdvance(text));
        // The marker column is left out because its picture follows the row height.
        if (c != kMarkerColumn)
            need(widest + padding, kColumns[static_cast<std::size_t>(c)].width);
    }
    // The line is as wide as the grid, whether it shows or not: the window keeps its width when it
    // comes.
    qint32 gridTwips = 0;
    for (const Column& column : kColumns)
        gridTwips += column.width;
    need(m_lblNoAnswer->fontMetrics().horizontalAdvance(m_lblNoAnswer->text()) + 2 * m_lblNoAnswer->margin() + 4,
         gridTwips);
    // The line's height must fit in one row's height.
    need(m_lblNoAnswer->fontMetrics().height() + 4, kRowHeight);
    return scale;
}

void frmProgress::ApplyGeometry()
{
    m_scale = ScaleForContents();
    // Rounds up: 270 twips is 18 px at scale 1.0 and ceil(19.98) = 20 px at 1.11.
    const auto px = [this](qint32 twips) { return static_cast<int>(std::ceil(twips * m_scale / kTwipsPerPixel)); };
    int gridWidth = 0;
    for (int c = 0; c < static_cast<int>(kColumns.size()); ++c) {
        const int width = px(kColumns[static_cast<std::size_t>(c)].width);
        m_flxVL->setColumnWidth(c, width);
        gridWidth += width;
    }
    m_flxVL->horizontalHeader()->setFixedHeight(px(kClearedGridHeight));
    m_flxVL->verticalHeader()->setDefaultSectionSize(px(kRowHeight));
    for (int r = 0; r < m_flxVL->rowCount(); ++r) {
        m_flxVL->setRowHeight(r, px(kRowHeight));
        // Markers are redrawn so their size follows the new row height.
        if (const int picture = RowMarker(r))
            SetMarker(r, picture);  // redrawn at the row's size
    }
    const int margin = px(kSideMargin);
    // Built from the same rounded pieces as the header and rows, so the grid's height matches
    // their sum exactly.
    const int gridHeight = px(kClearedGridHeight) + m_flxVL->rowCount() * px(kRowHeight);
    m_flxVL->setGeometry(margin, 0, gridWidth, gridHeight);
    m_prbFlash->setGeometry(margin, px(m_progressTop), gridWidth, px(kRowHeight));
    m_lblNoAnswer->setGeometry(margin, px(m_progressTop + kRowHeight + kNoAnswerGap), gridWidth, px(kRowHeight));
    // The client height excludes the caption and borders; an empty list with no line gives 1080 −
    // 270 = 810 twips, which is 54 px at scale 1.
    setFixedSize(gridWidth + 2 * margin, px(WindowHeightTwips() - kNonClientHeight));
}

QPixmap frmProgress::MarkerPicture(int index, int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    // An out-of-range index gets a transparent blank of the requested size.
    if (index < Row_Active || index > Row_Failure)
        return picture;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline inside the pixmap.
    const QRectF disc(0.5, 0.5, size - 1.0, size - 1.0);
    const QColor colours[] = {QColor(0x1E, 0x5A, 0xC8), QColor(0x1E, 0x96, 0x3C), QColor(0xC8, 0x28, 0x28)};
    p.setPen(QPen(colours[index - 1].darker(130), 1.0));
    p.setBrush(colours[index - 1]);
    p.drawEllipse(disc);
    const double s = size;
    // The stroke width grows with the picture, with a minimum of 1.5 px.
    p.setPen(QPen(Qt::white, std::max(1.5, s / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (index) {
    case Row_Active: {
        QPainterPath arrow;
        arrow.moveTo(s * 0.38, s * 0.27);
        arrow.lineTo(s * 0.74, s * 0.50);
        arrow.lineTo(s * 0.38, s * 0.73);
        arrow.closeSubpath();
        // The arrow is filled without an outline, unlike the check mark and the cross.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        break;
    }
    case Row_Complete:
        p.drawPolyline(QPolygonF{{s * 0.27, s * 0.52}, {s * 0.43, s * 0.68}, {s * 0.73, s * 0.34}});
        break;
    case Row_Failure:
        p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
        break;
    default:
        break;
    }
    return picture;
}

namespace {

// Counts the live RestartAwaited scopes, so nested scopes keep the exception in force until the
// last one ends.
int restartsAwaited = 0;

// How often the window looks at the unit between arrivals on the command socket.
constexpr qint32 kLookIntervalMs = 50;

}  // namespace

// A QPointer lets later calls find out whether the window has already been destroyed.
ProgressSession::ProgressSession(std::span<const ProgressTask> tasks) : m_window(new frmProgress)
{
    m_window->show();
    m_window->setCursor(Qt::WaitCursor);
    for (const ProgressTask& task : tasks)
        m_window->AddNewRow(QString::fromLatin1(task.text), task.expectedMs);
    // The watch's clock brings the line; the unit's bytes take it away as they arrive (the request
    // layer has taken them when the socket tells this connection).
    QObject::connect(&m_unitWatch, &VBTimer::Timer, [this] { LookAtTheUnit(); });
    m_unitWatch.set_Interval(kLookIntervalMs);
    // The window is the connection's context object, so the connection ends when the window is
    // destroyed.
    if (QTcpSocket* socket = CommandSocket())
        QObject::connect(socket, &QTcpSocket::readyRead, m_window.data(), [this] { LookAtTheUnit(); });
}

void ProgressSession::LookAtTheUnit()
{
    if (!m_window)
        return;
    // A negative settingsPingWait counts as 0.
    const quint32 bound = static_cast<quint32>(std::max(Timings().settingsPingWait, 0));
    // Worked example: owing 3000 ms, silent 1200 ms, bound 1000 ms gives min 1200 ≥ 1000, so the
    // line shows; bytes that arrived 200 ms ago make it min 200, so the line hides.
    const bool silent = !RestartAwaited::Now() && UnitOwingMs() > 0 && std::min(UnitOwingMs(), UnitSilentMs()) >= bound;
    m_window->ShowNoAnswer(silent);
}

// When the window is already gone, the QPointer holds null and the delete does nothing.
ProgressSession::~ProgressSession() { delete m_window.data(); }

void ProgressSession::Update(qint32 row, frmProgress::RowStatus status)
{
    if (m_window)
        m_window->UpdateRow(row, status);
}

bool ProgressSession::Finish(qint32 row, bool done)
{
    // A failure also blanks every other row, as UpdateRow does for Row_Failure.
    Update(row, done ? frmProgress::Row_Complete : frmProgress::Row_Failure);
    return done;
}

RestartAwaited::RestartAwaited() { ++restartsAwaited; }

RestartAwaited::~RestartAwaited() { --restartsAwaited; }

bool RestartAwaited::Now() { return restartsAwaited > 0; }

}  // namespace vl::link
