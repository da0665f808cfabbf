#pragma once

#include "sim/RequestFramer.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QVector>

#include <functional>

namespace vl::sim {

// One TCP command connection of a device: it frames the arriving stream into requests, hands them
// one at a time to the device, and carries the replies out, late, split or held back when the
// device says so. Like a device's one command loop, it takes no new request while a reply is
// still on its way, and none while the peer leaves replies unread.
class CommandConnection : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(CommandConnection&, const Request&)>;

    static constexpr int kQuietMs = 100;              // the stream counts as quiet after this
    static constexpr qint64 kMaxUnsentBytes = 256 * 1024;

    // How one reply leaves.
    struct Delivery {
        int delayMs = 0;
        std::optional<int> splitGapMs;  // sends this far apart, one piece each
        QVector<int> splitAt;           // where the pieces are cut, in bytes from the start or, below 0, the end (default: in half)
        bool nagle = false;             // Nagle's algorithm on from this reply on
        bool hold = false;              // held back and sent with the next reply
        bool closeAfter = false;        // the connection is dropped once the reply is out
        std::function<void()> after;    // runs once the reply is out
    };

    CommandConnection(QTcpSocket* socket, Handler handler, QObject* parent = nullptr);

    void Reply(const QByteArray& packet, Delivery delivery);
    // Nothing goes out for this request; the next one is taken.
    void Skip();
    // Drops the connection after what was already written has gone out; Closed follows once it is
    // down, and only then may the connection be deleted.
    void Close();

    int RequestsTaken() const { return m_requestsTaken; }

signals:
    void Closed(CommandConnection* connection);

private:
    void OnReadyRead();
    void TakeRequests(bool quiet);
    void Write(const QByteArray& packet, const Delivery& delivery);
    // Sends the first of `pieces` now and each next one the delivery's gap later.
    void WritePieces(QList<QByteArray> pieces, const Delivery& delivery);
    void Finish(const Delivery& delivery);
    void ReportClosed();

    QPointer<QTcpSocket> m_socket;
    Handler m_handler;
    RequestFramer m_framer;
    QTimer m_quiet;
    bool m_busy = false;
    bool m_taking = false;     // TakeRequests' loop is running
    bool m_takeAgain = false;  // a reply finished inside it
    bool m_closing = false;
    bool m_reportedClosed = false;
    QByteArray m_held;
    int m_requestsTaken = 0;
};

}  // namespace vl::sim
