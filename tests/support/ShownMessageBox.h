#pragma once

#include "platform/MsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace vl::test {

// How a message box on the screen laid its text out.
struct ShownMessageBox {
    bool shown = false;
    bool linesWhole = false;  // the label, at the width the box gave it, breaks none of the text's lines
    bool onScreen = false;    // the box, with its frame, lies within the screen's available area
};

// Shows `text` as every message is shown (MsgBox, with no responder installed) and reads the box
// before closing it.
inline ShownMessageBox ShowMessageBox(const QString& text, int style = vbOKOnly, const QString& title = {})
{
    ShownMessageBox result;
    QTimer::singleShot(0, [&result] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QCoreApplication::sendPostedEvents(box, QEvent::LayoutRequest);
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            // The same text with no line broken, for its height.
            QLabel whole(label->text());
            whole.setTextFormat(label->textFormat());
            whole.setFont(label->font());
            whole.setWordWrap(false);
            const int height = label->wordWrap() ? label->heightForWidth(label->width()) : label->height();
            result.shown = true;
            result.linesWhole = height <= whole.sizeHint().height();
            result.onScreen = box->screen()->availableGeometry().contains(box->frameGeometry());
        }
        box->done(0);
    });
    MsgBox(text, style, title);
    return result;
}

}  // namespace vl::test
