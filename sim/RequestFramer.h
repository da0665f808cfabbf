#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace vl::sim {

// One request as the device took it from the stream. `wrongLength` marks a request whose payload
// does not have its command's size (or a text payload over the limit); the device refuses it.
struct Request {
    quint8 code = 0;
    quint16 id = 0;
    QByteArray payload;
    bool wrongLength = false;
};

// Cuts the TCP byte stream into requests. Packets carry no length, so the framer goes by what
// each command carries:
// - Bytes before a signature are dropped (a packet with a wrong signature is ignored).
// - A command with a fixed payload (none, 1, 4 or 256 bytes) is whole once that many bytes follow
//   its header, whatever they are (page data may hold the signature), and what comes after them
//   is a signature or the start of one. Bytes after the payload that cannot start a packet make
//   it a request of the wrong length that runs on to the next signature; so does a quiet stream
//   before the payload is complete.
// - Every other command (the link-test partner, any command the device does not know) carries
//   text: its payload runs to the next signature, or to the end of the data once the stream has
//   been quiet; a text payload over kMaxTextPayload is of the wrong length.
// - A signature inside an unfinished header starts a new packet there; a header that is still
//   unfinished when the stream goes quiet is dropped.
// The buffer is bounded: data that would take it past kMaxBuffered is discarded.
class RequestFramer {
public:
    static constexpr qsizetype kMaxBuffered = 64 * 1024;
    static constexpr qsizetype kMaxTextPayload = 1024;

    // The payload size of a command, or nothing for a command that carries text.
    static std::optional<int> FixedPayloadSize(quint8 code);

    // Adds received data; returns how many bytes were discarded for want of room.
    qsizetype Append(const QByteArray& data);
    // The next whole request. `quiet`: no data has arrived for a while, so what is buffered is all
    // there is.
    std::optional<Request> Next(bool quiet);

    qsizetype Buffered() const { return m_buffer.size(); }
    void Clear() { m_buffer.clear(); }

private:
    void SkipToSignature();
    Request Take(qsizetype payloadEnd, bool wrongLength);

    QByteArray m_buffer;
};

}  // namespace vl::sim
