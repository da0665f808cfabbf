#include "platform/MsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace vl {

namespace {

MsgBoxResponder& responderSlot()
{
    static MsgBoxResponder responder;
    return responder;
}

bool g_answerWithoutWriting = false;

// A box on the screen, innermost last; `forced` is the answer it was closed with from outside.
struct OpenBox {
    QMessageBox* box;
    int style;
    std::optional<MsgBoxResult> forced;
};

std::vector<OpenBox*>& openBoxes()
{
    static std::vector<OpenBox*> boxes;
    return boxes;
}

void closeOpenBoxesWithoutWriting()
{
    // Innermost first; each close ends only that box's own loop.
    const std::vector<OpenBox*> boxes = openBoxes();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        OpenBox* open = *it;
        if (open->forced)
            continue;
        open->forced = NonWritingMsgBoxResult(open->style);
        open->box->done(QDialog::Rejected);
    }
}

std::vector<MsgBoxResult> buttonsOf(int style)
{
    switch (style & 0x7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

QMessageBox::StandardButton standardButton(MsgBoxResult r)
{
    switch (r) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A message box that shows each line of its text whole: the box is made as wide as its longest
// line needs, up to the screen. The box's own sizing breaks any text wider than a fixed part of
// the screen into lines of its choosing; its text is the caller's, whose lines are kept. Runs
// after that sizing, each time it runs (at the show and at every layout request).
class WholeLinesBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* e) override
    {
        const bool handled = QMessageBox::event(e);
        if (e->type() == QEvent::LayoutRequest)
            FitLongestLine();
        return handled;
    }

    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        FitLongestLine();
    }

private:
    void FitLongestLine()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QLayout* grid = layout();
        if (!label || !grid || !isVisible())
            return;
        // The width the layout needs with no line broken.
        const bool wrapped = label->wordWrap();
        label->setWordWrap(false);
        grid->activate();
        int needed = grid->totalMinimumSize().width();
        label->setWordWrap(wrapped);
        const QScreen* shown = screen();
        const int frame = std::max(0, frameGeometry().width() - width());
        if (shown)
            needed = std::min(needed, shown->availableGeometry().width() - frame);
        if (needed > width()) {
            grid->activate();
            const int height = grid->hasHeightForWidth() ? grid->totalHeightForWidth(needed) : grid->totalMinimumSize().height();
            // Wider about the centre it was placed at, and still on the screen.
            if (!m_centre)
                m_centre = x() + width() / 2;
            int left = *m_centre - needed / 2;
            if (shown) {
                const QRect available = shown->availableGeometry();
                left = std::clamp(left, available.left(), available.right() + 1 - needed - frame);
            }
            setFixedSize(needed, height);
            move(left, y());
        }
        // The label's changes above asked for a layout again: this sizing has answered it.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }

    std::optional<int> m_centre;  // where the box was placed, before it was made wider
};

MsgBoxResult showBox(const MsgBoxCall& call)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(call.title), qPrintable(call.prompt));
        return DefaultMsgBoxResult(call.style);
    }
    WholeLinesBox box(iconOf(call.style), call.title, call.prompt);
    box.setTextFormat(Qt::PlainText);
    if (call.style & vbSystemModal)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const auto buttons = buttonsOf(call.style);
    for (MsgBoxResult b : buttons)
        box.addButton(standardButton(b));
    box.setDefaultButton(standardButton(DefaultMsgBoxResult(call.style)));
    const bool canEscape = buttons.size() == 1 || std::find(buttons.begin(), buttons.end(), vbCancel) != buttons.end();
    if (canEscape)
        box.setEscapeButton(standardButton(buttons.size() == 1 ? buttons.front() : vbCancel));
    OpenBox open{&box, call.style, std::nullopt};
    openBoxes().push_back(&open);
    box.exec();
    std::erase(openBoxes(), &open);
    if (open.forced)
        return *open.forced;
    const auto clicked = box.standardButton(box.clickedButton());
    for (MsgBoxResult b : buttons)
        if (standardButton(b) == clicked)
            return b;
    return canEscape ? (buttons.size() == 1 ? buttons.front() : vbCancel) : DefaultMsgBoxResult(call.style);
}

}  // namespace

MsgBoxResult DefaultMsgBoxResult(int style)
{
    const auto buttons = buttonsOf(style);
    std::size_t index = 0;
    if (style & vbDefaultButton3)
        index = 2;
    else if (style & vbDefaultButton2)
        index = 1;
    return buttons[index < buttons.size() ? index : 0];
}

MsgBoxResult NonWritingMsgBoxResult(int style)
{
    switch (style & 0x7) {
    case vbOKCancel:
    case vbRetryCancel: return vbCancel;
    case vbYesNo:
    case vbYesNoCancel: return vbNo;
    case vbAbortRetryIgnore: return vbAbort;
    default: return vbOK;
    }
}

void SetMsgBoxesAnsweredWithoutWriting(bool on)
{
    g_answerWithoutWriting = on;
    if (on)
        closeOpenBoxesWithoutWriting();
}

MsgBoxResult MsgBox(const QString& prompt, int style, const QString& title)
{
    if (g_answerWithoutWriting)
        return NonWritingMsgBoxResult(style);
    MsgBoxCall call{prompt, style, title.isEmpty() ? QString::fromLatin1(kDefaultMsgBoxTitle) : title};
    if (const auto& responder = responderSlot())
        return responder(call);
    return showBox(call);
}

MsgBoxResponder SetMsgBoxResponder(MsgBoxResponder responder)
{
    return std::exchange(responderSlot(), std::move(responder));
}

}  // namespace vl
