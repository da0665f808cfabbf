#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace vl::test {

// Runs `hidden` when the watched window hides (install it as the window's event filter).
class HideWatch : public QObject {
public:
    explicit HideWatch(std::function<void()> hidden) : m_hidden(std::move(hidden)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_hidden();
        return false;
    }

private:
    std::function<void()> m_hidden;
};

}  // namespace vl::test
