#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVector>

#include <deque>
#include <optional>

namespace vl::test {

// A device on the command port that speaks the flash commands: load address, read and write
// page, lock, erase and ping, over a flash array laid out like an image file. Named faults bite
// a given command (and, for page commands, a given flash address) a given number of times.
// Replies leave in the order of their requests, as a unit's do: a late one holds back the
// replies behind it.
class FakeFlashDevice : public QObject {
public:
    enum class FaultKind {
        None,
        Nak,            // refused, not carried out
        NoReply,        // swallowed: not carried out, nothing sent
        Delay,          // carried out, the reply leaves `value` ms late (and the replies behind it after it)
        CorruptRead,    // the page read returns one byte changed
        ShortPayload,   // the page read reply carries only `value` bytes
        ShortThenStray, // as ShortPayload, followed at once by a packet of a foreign id
    };
    struct Fault {
        Fault(FaultKind k, quint8 c, int t = 1, int v = 0, std::optional<quint32> a = std::nullopt)
            : kind(k), command(c), times(t), value(v), address(a)
        {
        }
        FaultKind kind;
        quint8 command;
        int times;                      // bites this often (-1: always)
        int value;
        std::optional<quint32> address; // page commands: the pointer; load address: the address
    };
    struct Request {
        quint8 command;
        quint16 id;
        QByteArray payload;
        quint32 pointer;  // the device's flash pointer when the request arrived
        qint64 arrivedAt; // ms on the device's clock
    };

    static constexpr quint32 kBase = 0x01000000;

    explicit FakeFlashDevice(QObject* parent = nullptr);

    bool Listen(const QHostAddress& address);
    void AddFault(const Fault& fault) { m_faults.push_back(fault); }
    // The connection is dropped once this many requests have arrived.
    void CloseAfter(int requests) { m_closeAfter = requests; }

    QByteArray& flash() { return m_flash; }
    QByteArray Page(quint32 address) const { return m_flash.mid(static_cast<qsizetype>(address - kBase), 256); }
    const QVector<Request>& requests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }
    bool BootLocked() const { return m_bootLocked; }
    quint32 Pointer() const { return m_pointer; }

private:
    void onConnection();
    void onData();
    void handle(const Request& request);
    std::optional<Fault> takeFault(const Request& request);
    void send(const QByteArray& data, int delayMs);
    // Writes every reply whose time has come, front first, and waits for the next one.
    void flush();
    static bool InFlash(quint32 address, quint32 length);
    static qsizetype PayloadSize(quint8 command);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_buffer;
    QByteArray m_flash;
    quint32 m_pointer = kBase;
    bool m_guardArmed = false;
    bool m_bootLocked = false;
    int m_closeAfter = -1;
    QVector<Fault> m_faults;
    QVector<Request> m_requests;
    // Replies not sent yet, in order, each with the time it may leave (m_clock's).
    struct Outgoing {
        qint64 due;
        QByteArray data;
    };
    std::deque<Outgoing> m_outbox;
    QElapsedTimer m_clock;
    QTimer m_outTimer;
};

}  // namespace vl::test
