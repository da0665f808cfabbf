/*
 * Times the events that the progress window handles. notify wraps the normal dispatch in two clock
 * reads when the receiver is a widget inside a frmProgress window, then appends that interval to
 * one list shared across the process, which the static accessors read and clear.
 */
#include "bench/BenchApplication.h"

#include "controller/frmProgress.h"

namespace vl::bench {

namespace {

std::vector<BenchApplication::Interval>& progressEvents()
{
    // A function-local static is built on first use, and every caller shares it.
    static std::vector<BenchApplication::Interval> events;
    return events;
}

}  // namespace

BenchApplication::BenchApplication(int& argc, char** argv) : QApplication(argc, argv) {}

const std::vector<BenchApplication::Interval>& BenchApplication::ProgressWindowEvents() { return progressEvents(); }

void BenchApplication::ClearProgressWindowEvents() { progressEvents().clear(); }

bool BenchApplication::InProgressWindow(QObject* receiver)
{
    if (!receiver || !receiver->isWidgetType())
        return false;
    return qobject_cast<vl::link::frmProgress*>(static_cast<QWidget*>(receiver)->window()) != nullptr;
}

bool BenchApplication::notify(QObject* receiver, QEvent* event)
{
    // A depth above zero means an outer event is already being timed, so nested events pass
    // straight through and are not counted twice.
    if (m_progressDepth > 0 || !InProgressWindow(receiver)) {
        return QApplication::notify(receiver, event);
    }
    ++m_progressDepth;
    const Instant from = Now();
    const bool handled = QApplication::notify(receiver, event);
    progressEvents().push_back({from, Now()});
    --m_progressDepth;
    return handled;
}

}  // namespace vl::bench
