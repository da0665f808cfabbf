#include "sim/RequestFramer.h"

#include <vl_link/Protocol.h>

namespace vl::sim {

namespace p = vl::protocol;

namespace {

const QByteArray& Signature()
{
    static const QByteArray signature(p::kSignature, p::kSignatureSize);
    return signature;
}

// True when `bytes` could be the first bytes of a packet.
bool CouldStartPacket(const QByteArray& bytes)
{
    const qsizetype n = std::min<qsizetype>(bytes.size(), p::kSignatureSize);
    return Signature().startsWith(bytes.left(n));
}

}  // namespace

std::optional<int> RequestFramer::FixedPayloadSize(quint8 code)
{
    switch (code) {
    case p::Cmd_Ping:
    case p::Cmd_GeneralInformation:
    case p::Cmd_ActiveParameterSet:
    case p::Cmd_ReadPage:
    case p::Cmd_BootStatus:
    case p::Cmd_EraseBoot:
    case p::Cmd_ErasePar1:
    case p::Cmd_ErasePar2:
    case p::Cmd_EraseMain:
    case p::Cmd_EraseAll:
    case p::Cmd_SystemTimer:
    case p::Cmd_IPSettings:
    case p::Cmd_RadioCard:
    case p::Cmd_NetworkScan:
    case p::Cmd_Status:
    case p::Cmd_LinkTest:
    case p::Cmd_PeerScan: return 0;
    case p::Cmd_Reboot:
    case p::Cmd_TestSubCommand: return 1;
    case p::Cmd_LoadAddress: return 4;
    case p::Cmd_WritePage:
    case p::Cmd_LockBootBlock: return static_cast<int>(p::kFlashPageSize);
    default: return std::nullopt;
    }
}

qsizetype RequestFramer::Append(const QByteArray& data)
{
    const qsizetype room = kMaxBuffered - m_buffer.size();
    const qsizetype kept = std::min(room, data.size());
    m_buffer.append(data.left(kept));
    return data.size() - kept;
}

void RequestFramer::SkipToSignature()
{
    qsizetype at = m_buffer.indexOf(Signature());
    if (at >= 0) {
        m_buffer.remove(0, at);
        // A packet cut short inside its header gives way to the packet that follows it.
        while ((at = m_buffer.indexOf(Signature(), 1)) > 0 && at < p::kHeaderSize)
            m_buffer.remove(0, at);
        return;
    }
    // Keep only a tail that may be the beginning of a signature still arriving.
    qsizetype keep = std::min<qsizetype>(m_buffer.size(), p::kSignatureSize - 1);
    while (keep > 0 && !Signature().startsWith(m_buffer.right(keep)))
        --keep;
    m_buffer.remove(0, m_buffer.size() - keep);
}

Request RequestFramer::Take(qsizetype payloadEnd, bool wrongLength)
{
    Request request;
    request.code = p::PacketCode(m_buffer);
    request.id = p::PacketId(m_buffer);
    request.payload = m_buffer.mid(p::kHeaderSize, payloadEnd - p::kHeaderSize);
    request.wrongLength = wrongLength;
    m_buffer.remove(0, payloadEnd);
    return request;
}

std::optional<Request> RequestFramer::Next(bool quiet)
{
    SkipToSignature();
    if (m_buffer.size() < p::kHeaderSize) {
        if (quiet)
            m_buffer.clear();
        return std::nullopt;
    }
    const std::optional<int> fixed = FixedPayloadSize(p::PacketCode(m_buffer));
    if (!fixed) {
        const qsizetype next = m_buffer.indexOf(Signature(), p::kHeaderSize);
        const qsizetype end = next < 0 ? m_buffer.size() : next;
        const qsizetype available = end - p::kHeaderSize;
        if (next >= 0 || quiet || available > kMaxTextPayload)
            return Take(end, available > kMaxTextPayload);
        return std::nullopt;
    }
    // A fixed payload is that many bytes, whatever they are: page data may hold the signature.
    const qsizetype payloadEnd = p::kHeaderSize + *fixed;
    if (m_buffer.size() < payloadEnd)
        return quiet ? std::optional<Request>(Take(m_buffer.size(), true)) : std::nullopt;
    if (CouldStartPacket(m_buffer.mid(payloadEnd)))
        return Take(payloadEnd, false);
    // Too long: the request runs on to the next packet and is refused whole.
    const qsizetype next = m_buffer.indexOf(Signature(), payloadEnd);
    if (next >= 0)
        return Take(next, true);
    return quiet ? std::optional<Request>(Take(m_buffer.size(), true)) : std::nullopt;
}

}  // namespace vl::sim
