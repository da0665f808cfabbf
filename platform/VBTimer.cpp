/*
 * Wraps a precise QTimer: each setter stops it and starts it again only when enabled with a
 * positive interval, and each timeout re-emits Timer unless a tick of this timer is still running.
 */
#include "platform/VBTimer.h"

#include <QPointer>

namespace vl {

VBTimer::VBTimer(QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VBTimer::tick);
}

void VBTimer::set_Interval(int ms)
{
    m_interval = ms < 0 ? 0 : ms;
    restart();
}

void VBTimer::set_Enabled(bool enabled)
{
    m_enabled = enabled;
    restart();
}

void VBTimer::restart()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}

void VBTimer::tick()
{
    if (m_inTick)
        return;
    m_inTick = true;
    QPointer<VBTimer> self(this);  // a handler may delete the timer's owner
    emit Timer();
    // Touches the flag only if the timer survived the handler; a deleted timer must not be written
    // to.
    if (self)
        m_inTick = false;
}

}  // namespace vl
