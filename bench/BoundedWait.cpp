/*
 * Runs a nested event loop that ends on Quit() or on a single-shot deadline, whichever comes
 * first.
 */
#include "bench/BoundedWait.h"

#include <QEventLoop>

namespace vl::bench {

BoundedWait::BoundedWait()
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { Quit(); });
}

void BoundedWait::Run(int timeoutMs)
{
    QEventLoop loop;
    m_loop = &loop;
    m_deadline.start(timeoutMs);
    loop.exec();
    m_deadline.stop();
    // Cleared so that a Quit() arriving after the wait has returned does nothing.
    m_loop = nullptr;
}

void BoundedWait::Quit()
{
    if (m_loop)
        m_loop->quit();
}

}  // namespace vl::bench
