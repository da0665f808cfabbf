#pragma once

#include <QString>

#include <functional>

namespace vl {

// Button and icon flags of a message box, combined by addition as the original platform did.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The title a box carries when its caller names none.
inline constexpr const char* kDefaultMsgBoxTitle = "Vantelo";

struct MsgBoxCall {
    QString prompt;
    int style = vbOKOnly;
    QString title;  // already defaulted

    int buttons() const { return style & 0x7; }
    int icon() const { return style & 0x70; }
};

// Every message box of the system goes through this one function. The text is always shown
// as plain text, each of its lines whole, whoever wrote it: the box is as wide as its longest line
// needs, up to the screen (only a line wider than the screen is broken); texts are never broken
// again to fit a box. Without a widget application (a console client of the component) the box
// cannot be shown: it is written to standard error and answered with its default button.
MsgBoxResult MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

// Tests answer boxes instead of showing them. Installing an empty responder restores the
// real boxes. Returns the responder that was installed before.
using MsgBoxResponder = std::function<MsgBoxResult(const MsgBoxCall&)>;
MsgBoxResponder SetMsgBoxResponder(MsgBoxResponder responder);

// The answer a box gives when nobody chooses: its default button.
MsgBoxResult DefaultMsgBoxResult(int style);

// The answer that writes nothing: OK when it is the only button, otherwise Cancel (OK/Cancel,
// Retry/Cancel), No (Yes/No, and Yes/No/Cancel, whose Cancel would refuse the close that asks) or
// Abort (Abort/Retry/Ignore).
MsgBoxResult NonWritingMsgBoxResult(int style);

// While the program ends on a signal (SIGTERM, SIGINT, SIGHUP) nobody is there to answer: from
// `on` on, every box returns NonWritingMsgBoxResult at once, neither shown nor passed to a
// responder, and the boxes open now close with that answer. Tests switch it off again.
void SetMsgBoxesAnsweredWithoutWriting(bool on);

}  // namespace vl
