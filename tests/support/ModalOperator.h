#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vl::test {

// Answers the modal window named `name` once it is the active modal window: runs `act` on it, as
// the operator would, then closes it. It watches every 5 ms from construction until it has acted.
class ModalOperator {
public:
    ModalOperator(const char* name, std::function<void(QWidget&)> act)
        : m_name(QString::fromLatin1(name)), m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window || window->objectName() != m_name)
                return;
            m_poll.stop();
            ++m_opened;
            m_act(*window);
            window->close();
        });
        m_poll.start(5);
    }
    int Opened() const { return m_opened; }

private:
    QString m_name;
    std::function<void(QWidget&)> m_act;
    QTimer m_poll;
    int m_opened = 0;
};

}  // namespace vl::test
