#pragma once

#include "platform/VBTimer.h"

#include <QObject>

#include <functional>

namespace vl::app {

// What the program's end on a signal needs of the main window.
struct ProgramTerminationHost {
    // A device write, or one of the program's save and flash flows around it, is on the stack.
    std::function<bool()> writeRunning;
    // A wireless profile being added or edited is dropped as its Cancel would drop it.
    std::function<void()> dropProfileEdit;
    // The main window's own close, with its save question and its saves, skipped while a retry
    // of a refused close is pending; true once the window has unloaded.
    std::function<bool()> closeMainWindow;
};

// SIGTERM and SIGINT end the program in every state, and nothing they answer writes: from the
// request on, every message box gets the answer that writes nothing (MsgBox.h) and the open ones
// close with it; a check every kCheckMs then closes the open dialogs as their close box does
// (their Cancel; one that stays open is rejected) and, once none is left, drops a profile edit
// and closes the main window through its own close, whose unload saves what the program keeps;
// then the application quits. A device write that runs finishes first: neither happens while a
// write is on the stack, since the quit would end the write's wait too.
class ProgramTermination : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckMs = 100;
    static constexpr int kMaxDialogChecks = 10;

    explicit ProgramTermination(ProgramTerminationHost host, QObject* parent = nullptr);

    // The signal's request; a second one changes nothing.
    void Request();
    bool Requested() const { return m_requested; }

    VBTimer& trmTerminate() { return m_trmTerminate; }
    void trmTerminate_Timer();

private:
    // True when a dialog was open.
    static bool CloseOpenDialogs();

    ProgramTerminationHost m_host;
    VBTimer m_trmTerminate;
    int m_dialogChecks = 0;
    bool m_requested = false;
};

}  // namespace vl::app
