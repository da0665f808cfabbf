#pragma once

#include "platform/VBTimer.h"

#include <QObject>

#include <functional>

namespace vl::app {

// What the program's end needs of the main window.
struct ProgramTerminationHost {
    // A device write, or one of the program's save and flash flows around it, is on the stack.
    std::function<bool()> writeRunning;
    // The operator's close is decided, before anything is stopped: the refusal while a wireless
    // profile is edited and the save question. True: the program ends.
    std::function<bool()> operatorMayClose;
    // The end has begun: the connection flow acts on no connection from now on (the connected
    // handler, the sequencer and RestartVL do nothing).
    std::function<void()> stopConnecting;
    // No write runs any more: a bulk run ends with its lines, a wizard's wait for its partner ends.
    std::function<void()> endRuns;
    // A wireless profile being added or edited is dropped as its Cancel would drop it.
    std::function<void()> dropProfileEdit;
    // The main window's own close (close()): it comes back through CloseRequested.
    std::function<void()> closeMainWindow;
    // The main window's unload: the device reset, its timers stopped, the retry while a status
    // poll or link test waits, the profile store, the options and the position saved. True once
    // the window has unloaded; false while the retry (trmExit) is pending.
    std::function<bool()> unloadMainWindow;
    // A retry of the unload is pending (trmExit).
    std::function<bool()> unloadRetryPending;
};

// The one way the program ends. Every request to end comes here:
// - a close of the main window (the window manager's close, Alt+F4, the title bar's X, File >
//   Exit, the start-up's own closes, a session manager closing the windows): CloseRequested,
//   from the window's close event; no other window's close ends the program;
// - SIGTERM, SIGINT and SIGHUP (TerminationRequest.h, installed by main): Request.
// What ends the process without asking (SIGKILL, the display server gone) cannot come here.
//
// For all of them:
// 1. An operator's close is decided first, while no device write runs: the profile-edit refusal
//    and the save question, once per request (Yes saves and the operator closes again; Cancel
//    refuses, and nothing has been stopped, so the program goes on exactly as before). A close
//    that comes while a write runs asks nothing and is decided: no question stands over a
//    running write. A signal asks nothing: from it on every box gets the answer that writes
//    nothing (MsgBox.h), and the open ones close with it.
// 2. The end begins, and nothing undoes it: no device write starts (DeviceWritesMayStart), and the
//    connection flow acts on no connection (a unit being connected is neither flashed nor
//    configured). Later requests change nothing.
// 3. A running write finishes, with its result box (answered at once after a signal). Then a bulk
//    run ends, with a line for each target it did not flash and its end line, and a wizard's wait
//    for its partner ends.
// 4. A check every kCheckMs closes the open dialogs as their close box does (their Cancel; one
//    that stays open is rejected), drops a profile edit, and unloads the main window through its
//    close, which saves what the program keeps (and retries while a status poll waits).
// 5. The window hides only when it has unloaded. The event loop ends (Ended, which main connects
//    to the application's quit) only from a check that runs in the program's outermost loop:
//    a wait still on the stack goes on to its own end first, since the loop's end would end
//    every nested wait at once. Qt never ends the loop by itself when the last window goes.
class ProgramTermination : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckMs = 100;
    static constexpr int kMaxDialogChecks = 10;

    explicit ProgramTermination(ProgramTerminationHost host, QObject* parent = nullptr);

    // A signal's request; a second one changes nothing.
    void Request();
    // The main window's close event: true when the window may close now.
    bool CloseRequested();

    // The end has begun (step 2).
    bool Ending() const { return m_ending; }
    bool Requested() const { return m_quiet; }
    // The window has unloaded and the loop's end has been announced.
    bool HasEnded() const { return m_ended; }

    VBTimer& trmTerminate() { return m_trmTerminate; }
    void trmTerminate_Timer();

signals:
    // The program is over: the event loop may end now.
    void Ended();

private:
    void Begin();
    // Steps 3 and 4 up to the unload: true when the window may unload now.
    bool ReadyToUnload();
    bool Unload();
    void EndLoopWhenOutermost();
    // True when a dialog was open.
    static bool CloseOpenDialogs();

    ProgramTerminationHost m_host;
    VBTimer m_trmTerminate;
    int m_dialogChecks = 0;
    bool m_ending = false;
    bool m_quiet = false;
    bool m_unloaded = false;
    bool m_ended = false;
};

}  // namespace vl::app
