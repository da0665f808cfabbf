#pragma once

#include <QByteArray>
#include <QTcpSocket>

#include <functional>

namespace vl::fuzz {

// A command connection without a network: a QTcpSocket that never creates an operating-system
// socket. It counts as connected, takes what the request layer writes and hands the request to
// `onRequest`, and makes the bytes given to Deliver readable and announces them, as a device's
// reply arriving on the wire would be.
class FakeCommandSocket : public QTcpSocket {
public:
    FakeCommandSocket();
    ~FakeCommandSocket() override;

    // Called with each packet the request layer writes.
    std::function<void(const QByteArray& packet)> onRequest;

    // Bytes from the device: readable at once, then readyRead.
    void Deliver(const QByteArray& bytes);
    // The device closes the connection: unconnected, then disconnected.
    void Close();
    // Connected again (after Close).
    void Reopen();

    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QByteArray m_incoming;
};

}  // namespace vl::fuzz
