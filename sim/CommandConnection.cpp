#include "sim/CommandConnection.h"

#include <algorithm>

namespace vl::sim {

CommandConnection::CommandConnection(QTcpSocket* socket, Handler handler, QObject* parent)
    : QObject(parent), m_socket(socket), m_handler(std::move(handler))
{
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] { TakeRequests(true); });
    connect(socket, &QTcpSocket::readyRead, this, &CommandConnection::OnReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { TakeRequests(false); });
    connect(socket, &QTcpSocket::disconnected, this, &CommandConnection::ReportClosed);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
            ReportClosed();
    });
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &CommandConnection::OnReadyRead);
}

void CommandConnection::OnReadyRead()
{
    if (!m_socket)
        return;
    // Everything is read at once so the socket never buffers without bound; what does not fit
    // the framer is lost, as on a device whose receive buffer is full.
    m_framer.Append(m_socket->readAll());
    TakeRequests(false);
}

void CommandConnection::TakeRequests(bool quiet)
{
    // A reply written at once finishes inside the handler and asks for the next request from
    // there: that call only tells the running loop to go on, so a flood of requests answered at
    // once is taken in this loop, never by recursion as deep as the flood.
    if (m_taking) {
        m_takeAgain = true;
        return;
    }
    m_taking = true;
    bool armQuiet = !quiet;
    while (!m_busy && !m_closing && m_socket && m_socket->bytesToWrite() <= kMaxUnsentBytes) {
        std::optional<Request> request = m_framer.Next(quiet);
        if (!request)
            break;
        ++m_requestsTaken;
        m_busy = true;
        m_takeAgain = false;
        m_handler(*this, *request);
        if (m_takeAgain) {
            // Went on as a fresh call for the next request would: the stream is not quiet yet.
            quiet = false;
            armQuiet = true;
        }
    }
    m_taking = false;
    if (m_framer.Buffered() > 0 && armQuiet)
        m_quiet.start();
}

void CommandConnection::Skip()
{
    m_busy = false;
    QTimer::singleShot(0, this, [this] { TakeRequests(false); });
}

void CommandConnection::Reply(const QByteArray& packet, Delivery delivery)
{
    if (delivery.delayMs <= 0) {
        Write(packet, delivery);
        return;
    }
    QTimer::singleShot(delivery.delayMs, this, [this, packet, delivery] { Write(packet, delivery); });
}

void CommandConnection::Write(const QByteArray& packet, const Delivery& delivery)
{
    if (!m_socket || m_closing) {
        Finish(delivery);
        return;
    }
    if (delivery.hold) {
        m_held += packet;
        Finish(delivery);
        return;
    }
    const QByteArray out = m_held + packet;
    m_held.clear();
    if (!delivery.splitGapMs) {
        m_socket->write(out);
        Finish(delivery);
        return;
    }
    // With Nagle's algorithm on, the second send waits for the peer's acknowledgement of the
    // first, which the peer may delay: the gap then comes from TCP itself.
    if (delivery.nagle)
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 0);
    QVector<qsizetype> cuts;
    for (const int cut : delivery.splitAt)
        cuts.append(cut < 0 ? out.size() + cut : cut);
    if (cuts.isEmpty())
        cuts.append(out.size() / 2);
    std::sort(cuts.begin(), cuts.end());
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        if (cut <= from || cut >= out.size())
            continue;  // not inside what is left of the reply: one piece fewer
        pieces.append(out.mid(from, cut - from));
        from = cut;
    }
    pieces.append(out.mid(from));
    WritePieces(std::move(pieces), delivery);
}

void CommandConnection::WritePieces(QList<QByteArray> pieces, const Delivery& delivery)
{
    if (m_socket && !m_closing) {
        m_socket->write(pieces.takeFirst());
        m_socket->flush();
    }
    if (pieces.isEmpty() || !m_socket || m_closing) {
        Finish(delivery);
        return;
    }
    QTimer::singleShot(*delivery.splitGapMs, this, [this, rest = std::move(pieces), delivery] { WritePieces(rest, delivery); });
}

void CommandConnection::Finish(const Delivery& delivery)
{
    if (delivery.closeAfter)
        Close();
    if (delivery.after)
        delivery.after();
    m_busy = false;
    TakeRequests(false);
}

void CommandConnection::Close()
{
    if (m_closing || !m_socket)
        return;
    m_closing = true;
    m_quiet.stop();
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        ReportClosed();
}

void CommandConnection::ReportClosed()
{
    m_closing = true;
    if (m_reportedClosed)
        return;
    m_reportedClosed = true;
    emit Closed(this);
}

}  // namespace vl::sim
