#include "shell/ProgramTermination.h"

#include "program/AppState.h"
#include "program/HostCall.h"

#include "platform/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <utility>

namespace vl::app {

ProgramTermination::ProgramTermination(ProgramTerminationHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
    // The program, not its last window, decides when the loop ends: a window that hides while
    // a write waits below it must not end the loop under that write.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_trmTerminate.set_Enabled(false);
    m_trmTerminate.set_Interval(kCheckMs);
    connect(&m_trmTerminate, &VBTimer::Timer, this, &ProgramTermination::trmTerminate_Timer);
}

void ProgramTermination::Request()
{
    if (m_quiet)
        return;
    m_quiet = true;
    SetMsgBoxesAnsweredWithoutWriting(true);
    if (!m_ending)
        Begin();
    trmTerminate_Timer();
}

bool ProgramTermination::CloseRequested()
{
    if (m_unloaded)
        return true;
    if (!m_ending) {
        const bool writing = m_host.writeRunning && m_host.writeRunning();
        if (!writing && m_host.operatorMayClose && !m_host.operatorMayClose())
            return false;
        Begin();
    }
    // The check, not this close, goes on while something still has to end first.
    if (!ReadyToUnload())
        return false;
    return Unload();
}

void ProgramTermination::Begin()
{
    m_ending = true;
    ProgramState().programEnding = true;
    Call(m_host.stopConnecting);
    m_trmTerminate.set_Enabled(true);
}

void ProgramTermination::trmTerminate_Timer()
{
    // The timer runs until the loop's end: a window that refused, or one opened while the
    // earlier close unwinds, is met again at the next check.
    if (m_unloaded) {
        EndLoopWhenOutermost();
        return;
    }
    if (!ReadyToUnload())
        return;
    // A retry of the unload is the window's own (a status poll waits); the close it makes comes
    // back through CloseRequested.
    if (m_host.unloadRetryPending && m_host.unloadRetryPending())
        return;
    Call(m_host.closeMainWindow);
}

bool ProgramTermination::ReadyToUnload()
{
    if (m_host.writeRunning && m_host.writeRunning())
        return false;
    Call(m_host.endRuns);
    // The code that opened a closed dialog goes on with its Cancel before the window closes; a
    // dialog that keeps coming back holds the close for kMaxDialogChecks checks at the most.
    if (CloseOpenDialogs() && ++m_dialogChecks <= kMaxDialogChecks)
        return false;
    Call(m_host.dropProfileEdit);
    return true;
}

bool ProgramTermination::Unload()
{
    if (!m_host.unloadMainWindow || !m_host.unloadMainWindow())
        return false;
    m_unloaded = true;
    EndLoopWhenOutermost();
    return true;
}

void ProgramTermination::EndLoopWhenOutermost()
{
    if (m_ended)
        return;
    // The loop's end ends every wait nested in it at once: it waits until they have returned.
    if (QThread::currentThread()->loopLevel() > 1)
        return;
    m_ended = true;
    m_trmTerminate.set_Enabled(false);
    emit Ended();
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
