#pragma once

#include "bench/Clock.h"

#include <QApplication>

#include <vector>

namespace vl::bench {

// The bench's application object. It also notes when the component's progress window handled
// events (painting, layout, its animation), so that the window's share of an operation can be
// counted apart from the protocol.
class BenchApplication : public QApplication {
public:
    BenchApplication(int& argc, char** argv);

    struct Interval {
        Instant from;
        Instant to;
    };
    // Events of the progress window handled since the last clear, outermost only, in order.
    static const std::vector<Interval>& ProgressWindowEvents();
    static void ClearProgressWindowEvents();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    static bool InProgressWindow(QObject* receiver);

    int m_progressDepth = 0;
};

}  // namespace vl::bench
