#pragma once

#include <vl_link/FlashImages.h>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace vl::test {

// A small device on the command port that answers the requests of a connection and its
// download from a flash of its own: ping, general information, boot status, active parameter
// set, radio card, load address, read page, lock. Tests shape or drop any reply.
class FakeDevice : public QObject {
    Q_OBJECT
public:
    explicit FakeDevice(const QString& address = QStringLiteral("10.77.0.11"));

    bool Listen();
    void StopListening();
    // Closes the command connection from the device's side.
    void DropConnection();
    bool HasConnection() const { return m_peer && m_peer->state() == QAbstractSocket::ConnectedState; }

    // The device's flash areas as the page reads return them.
    BootImage boot{};
    ParImage par1{};
    ParImage par2{};

    QString firmwareVersion = QStringLiteral("3.15");
    QString firmwareDate = QStringLiteral("03/14/2003");
    QString firmwareTime = QStringLiteral("10:21:05");
    int bootStat = 1;
    QString whichPar = QStringLiteral("real");
    int wepKeySize = 128;
    int channelList = 1023;
    // Pings are answered this many ms late, by a timer: the PC runs on meanwhile, and requests
    // that arrive meanwhile are answered after the ping, in order.
    int pingReplyLateMs = 0;

    // Every reply goes through here before it is sent: the chunks returned are written one
    // after the other, 5 ms apart; no chunk means no reply.
    using Shape = std::function<QList<QByteArray>(quint8 command, const QByteArray& reply)>;
    Shape shape;
    // Text replies can be replaced whole (body after the header line), by command.
    std::function<QByteArray(quint8 command, const QByteArray& body)> editText;
    int replyDelayMs = 0;

    // Command codes in the order they arrived.
    QList<int> requests;

    static QByteArray TextReply(const QList<std::pair<QString, QString>>& pairs);

private:
    void onConnection();
    void onData();
    void answerWhole();
    void answer(quint8 command, const QByteArray& payload);
    QByteArray replyTo(quint8 command, const QByteArray& payload);
    QByteArray pageAt(quint32 address) const;
    void send(const QList<QByteArray>& chunks);
    // Answers what arrived while a late reply was held.
    void resume();

    QHostAddress m_address;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_buffer;
    bool m_answering = false;
    bool m_holding = false;   // a late reply is held: later requests wait in m_buffer
    int m_connection = 0;     // counts connections: a held reply goes only to its own
    quint32 m_pointer = 0;
};

}  // namespace vl::test
