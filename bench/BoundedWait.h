#pragma once

#include <QObject>
#include <QTimer>

class QEventLoop;

namespace vl::bench {

// The harness's own wait: a nested event loop that an event handler ends with Quit(), or the
// deadline does. One wait at a time per object.
class BoundedWait : public QObject {
public:
    BoundedWait();

    // Runs the event loop until Quit() or until timeoutMs have passed.
    void Run(int timeoutMs);
    // Ends the running wait; nothing when none runs.
    void Quit();

private:
    QEventLoop* m_loop = nullptr;
    QTimer m_deadline;
};

}  // namespace vl::bench
