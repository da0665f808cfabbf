#pragma once

#include <QObject>
#include <QTimer>

namespace vl {

// A timer with the original platform's rules:
//  - it ticks only while Enabled and with an Interval above 0 (an interval of 0 never ticks);
//  - setting Interval (to any value) or enabling it restarts the countdown;
//  - a tick never runs inside its own earlier tick: while a handler of `Timer` waits in a
//    nested event loop, further ticks of the same timer are dropped.
// A new timer is enabled with interval 0, so it ticks once an interval is set.
class VBTimer : public QObject {
    Q_OBJECT
public:
    explicit VBTimer(QObject* parent = nullptr);

    int Interval() const { return m_interval; }
    void set_Interval(int ms);

    bool Enabled() const { return m_enabled; }
    void set_Enabled(bool enabled);

    // True while a handler of this timer's tick is running.
    bool InTick() const { return m_inTick; }

signals:
    void Timer();

private:
    void restart();
    void tick();

    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = true;
    bool m_inTick = false;
};

}  // namespace vl
