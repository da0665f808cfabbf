#include "shell/ProgramTermination.h"

#include "program/AppState.h"
#include "program/HostCall.h"

#include "platform/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace vl::app {

ProgramTermination::ProgramTermination(ProgramTerminationHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
    m_trmTerminate.set_Enabled(false);
    m_trmTerminate.set_Interval(kCheckMs);
    connect(&m_trmTerminate, &VBTimer::Timer, this, &ProgramTermination::trmTerminate_Timer);
}

void ProgramTermination::Request()
{
    if (m_requested)
        return;
    m_requested = true;
    ProgramState().terminationRequested = true;
    SetMsgBoxesAnsweredWithoutWriting(true);
    m_trmTerminate.set_Enabled(true);
    trmTerminate_Timer();
}

void ProgramTermination::trmTerminate_Timer()
{
    // The timer keeps running until the process ends: a window that refused, or one opened while
    // the earlier close unwinds, is met again at the next check.
    if (m_host.writeRunning && m_host.writeRunning())
        return;
    // The code that opened a closed dialog goes on with its Cancel before the window closes; a
    // dialog that keeps coming back holds the close for kMaxDialogChecks checks at the most.
    if (CloseOpenDialogs() && ++m_dialogChecks <= kMaxDialogChecks)
        return;
    Call(m_host.dropProfileEdit);
    // The application quits by itself when its last window closes, but not when a dialog whose
    // close was put off was still open then and hides later.
    if (m_host.closeMainWindow && m_host.closeMainWindow())
        QCoreApplication::quit();
}

bool ProgramTermination::CloseOpenDialogs()
{
    // Message boxes are MsgBox's: a rejected box would answer with its escape or default button,
    // which may be the one that writes.
    QList<QPointer<QDialog>> dialogs;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && !qobject_cast<QMessageBox*>(dialog))
            dialogs.append(dialog);
    }
    // Each closes as its close box closes it, which is its Cancel (a list window's own close
    // waits for a running refresh); one that stays open is rejected. Either may close or delete
    // others.
    for (const QPointer<QDialog>& dialog : dialogs) {
        if (dialog && dialog->isVisible())
            dialog->close();
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
    return !dialogs.isEmpty();
}

}  // namespace vl::app
