/*
 * Fakes a connected QTcpSocket by setting its state and open mode directly. Delivered replies
 * queue in m_incoming for readData, and writes go to onRequest instead of to any socket.
 */
#include "fuzz/FakeCommandSocket.h"

#include <algorithm>
#include <cstring>

namespace vl::fuzz {

FakeCommandSocket::FakeCommandSocket()
{
    Reopen();
}

FakeCommandSocket::~FakeCommandSocket()
{
    // Unconnected first, so that QAbstractSocket's destructor has no connection to abort.
    setSocketState(UnconnectedState);
    setOpenMode(NotOpen);
}

void FakeCommandSocket::Deliver(const QByteArray& bytes)
{
    // Empty deliveries and deliveries while closed are dropped, so readyRead is never emitted
    // without new data.
    if (bytes.isEmpty() || state() != ConnectedState)
        return;
    m_incoming.append(bytes);
    emit readyRead();
}

void FakeCommandSocket::Close()
{
    if (state() != ConnectedState)
        return;
    setSocketState(UnconnectedState);
    emit disconnected();
    // Cleared only after disconnected is emitted, so a handler of that signal can still read what
    // was left.
    m_incoming.clear();
}

void FakeCommandSocket::Reopen()
{
    m_incoming.clear();
    // Unbuffered makes every read reach readData, and so m_incoming.
    setOpenMode(ReadWrite | Unbuffered);
    setSocketState(ConnectedState);
}

qint64 FakeCommandSocket::bytesAvailable() const
{
    return m_incoming.size() + QTcpSocket::bytesAvailable();
}

qint64 FakeCommandSocket::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, m_incoming.size());
    std::memcpy(data, m_incoming.constData(), static_cast<std::size_t>(count));
    m_incoming.remove(0, static_cast<qsizetype>(count));
    return count;
}

qint64 FakeCommandSocket::writeData(const char* data, qint64 size)
{
    if (state() != ConnectedState)
        return -1;
    if (onRequest)
        onRequest(QByteArray(data, static_cast<qsizetype>(size)));
    return size;
}

}  // namespace vl::fuzz
