/*
 * Builds the main window's central area out of three kinds of children: an unseen focus button,
 * kPanelCount styled frames stacked on one rectangle, and the navigation strip. Each frame holds
 * at most one panel, as item 0 of its vertical layout. SetPanelWidget replaces that panel,
 * PanelWidget reads it back and SetPanelsTakeInput enables or disables every panel present.
 * resizeEvent gives all frames the same FrameRect, so visibility alone decides which frame shows.
 * The order in which the children are created sets both their stacking and the focus order.
 */
#include "shell/MainWindowBody.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::app {

namespace {

constexpr int kPanelFontPointSize = 8;
// Above and left of the area's top-left corner: clipped away entirely.
constexpr QRect kFocusButtonRect{-32, -32, 16, 16};

}  // namespace

MainWindowBody::MainWindowBody(NavigationHost host, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWindowBody"));
    // First in the focus chain, so that it also has the focus when the window is first shown.
    m_focusButton = new QPushButton(this);
    m_focusButton->setObjectName(QStringLiteral("cmdFocus"));
    m_focusButton->setGeometry(kFocusButtonRect);
    // A copy of the area's own font, so the frames keep its family and change only the point size.
    QFont panelFont = font();
    panelFont.setPointSize(kPanelFontPointSize);
    for (qint32 index = 0; index < kPanelCount; ++index) {
        auto* frame = new QFrame(this);
        // Names run frmConfigure0, frmConfigure1 and on up to kPanelCount - 1.
        frame->setObjectName(QStringLiteral("frmConfigure%1").arg(index));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Plain);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, kPanelFrameColor);
        frame->setPalette(palette);
        // Without auto-fill the palette's Window colour is never painted, and the transparent area
        // would show through the frame.
        frame->setAutoFillBackground(true);
        frame->setFont(panelFont);
        auto* layout = new QVBoxLayout(frame);
        // The 1-pixel margins keep the panel just inside the frame's styled border.
        layout->setContentsMargins(1, 1, 1, 1);
        // Only frame 0 starts shown and enabled; the others stay hidden and disabled until they
        // are switched to.
        frame->setVisible(index == 0);
        frame->setEnabled(index == 0);
        m_frames[static_cast<std::size_t>(index)] = frame;
    }
    // The images come after the frames, so a label is never covered by a frame.
    m_navigation = new NavigationStrip(std::move(host), this);
}

QFrame* MainWindowBody::frmConfigure(qint32 index) const
{
    // Out-of-range numbers give null rather than reading past the array; for example, -1 or
    // kPanelCount itself.
    return index >= 0 && index < kPanelCount ? m_frames[static_cast<std::size_t>(index)] : nullptr;
}

std::array<QPointer<QWidget>, kPanelCount> MainWindowBody::Frames() const
{
    // QPointer copies go null if a frame is deleted, so holders never keep a dangling pointer.
    std::array<QPointer<QWidget>, kPanelCount> frames;
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = m_frames[i];
    return frames;
}

void MainWindowBody::SetPanelWidget(qint32 index, QWidget* panel)
{
    QFrame* frame = frmConfigure(index);
    // A null frame or a null panel does nothing and leaves any existing panel in place.
    if (!frame || !panel)
        return;
    // Deleting the old panel first leaves the new one as the item that PanelWidget reads at index
    // 0.
    delete PanelWidget(index);
    frame->layout()->addWidget(panel);
}

void MainWindowBody::SetPanelsTakeInput(bool take)
{
    for (qint32 index = 0; index < kPanelCount; ++index)
        if (QWidget* panel = PanelWidget(index))
            panel->setEnabled(take);
}

QWidget* MainWindowBody::PanelWidget(qint32 index) const
{
    QFrame* frame = frmConfigure(index);
    // An empty frame has no panel and gives null.
    if (!frame || frame->layout()->count() == 0)
        return nullptr;
    return frame->layout()->itemAt(0)->widget();
}

QRect MainWindowBody::FrameRect() const
{
    // Area 800x600: the bottom-right is (795,595), so from (66,76) the rectangle is 730x520.
    return QRect(kPanelFrameOrigin, QPoint(width() - kPanelFrameMargin - 1, height() - kPanelFrameMargin - 1));
}

void MainWindowBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect rect = FrameRect();
    // Every frame gets the same rectangle, which keeps them exactly on top of one another.
    for (QFrame* frame : m_frames)
        frame->setGeometry(rect);
}

}  // namespace vl::app
