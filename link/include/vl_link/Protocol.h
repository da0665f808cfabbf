#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

// The device protocol as both ends speak it: packet layout, command and result codes, ports,
// flash areas and the boot-lock guard. The component and the simulated device share these.
namespace vl::protocol {

// Every packet, both directions, TCP and UDP: signature, code, id (high byte first), payload.
inline constexpr char kSignature[] = "VEXLO-VL-LINK-PKT-01";
inline constexpr int kSignatureSize = 20;
static_assert(sizeof(kSignature) - 1 == kSignatureSize);
inline constexpr int kCodeOffset = 20;
inline constexpr int kIdOffset = 21;
inline constexpr int kHeaderSize = 23;

// Packet ids: read page, write page and lock carry 0, every other request 0xFFFE.
inline constexpr quint16 kDefaultId = 0xFFFE;
inline constexpr quint16 kPageId = 0;

// Result codes of a reply.
inline constexpr quint8 kAck = 17;
inline constexpr quint8 kAckAlt = 16;
inline constexpr quint8 kNak = 18;

// Command codes.
enum Command : quint8 {
    Cmd_Ping = 19,
    Cmd_GeneralInformation = 20,
    Cmd_Discovery = 21,
    Cmd_ActiveParameterSet = 23,
    Cmd_Reboot = 31,
    Cmd_LoadAddress = 32,
    Cmd_ReadPage = 33,
    Cmd_WritePage = 34,
    Cmd_LockBootBlock = 35,
    Cmd_BootStatus = 36,
    Cmd_EraseBoot = 43,
    Cmd_ErasePar1 = 44,
    Cmd_ErasePar2 = 45,
    Cmd_EraseMain = 46,
    Cmd_EraseAll = 47,
    Cmd_SystemTimer = 80,
    Cmd_IPSettings = 82,
    Cmd_RadioCard = 83,
    Cmd_NetworkScan = 84,
    Cmd_Status = 85,
    Cmd_LinkTest = 86,
    Cmd_PeerScan = 87,
    Cmd_TestSubCommand = 95,
    Cmd_LinkTestPartner = 97,
};

// Sub-commands of Cmd_TestSubCommand (one payload byte).
inline constexpr quint8 kSubTransmitMode = 0x35;
inline constexpr quint8 kSubConstantTransmitOn = 0x39;
inline constexpr quint8 kSubConstantTransmitOff = 0x41;
inline constexpr quint8 kSubClearScanList = 0x42;

// The payload of Cmd_LinkTestPartner is this text, the partner's name and "]".
inline constexpr char kLinkTestPartnerPrefix[] = "test_partner_name: [";

// Ports: discovery request to 15700 from 15701, replies to 15741; commands on TCP 15742.
inline constexpr quint16 kDiscoveryDevicePort = 15700;
inline constexpr quint16 kDiscoveryRequestPort = 15701;
inline constexpr quint16 kDiscoveryReplyPort = 15741;
inline constexpr quint16 kCommandPort = 15742;

// The discovery request's payload after the header (code 21, id 0xFFFE): 31 bytes in all.
inline constexpr std::array<quint8, 8> kDiscoveryPayload{0x0A, 0xFF, 0xFF, 0xFE, 0x3D, 0x7E, 0x3D, 0x7D};
inline constexpr int kDiscoveryRequestSize = kHeaderSize + 8;

// Flash: 256-byte pages in four contiguous areas; an address minus kFlashBase is the offset of
// the same byte in a firmware image file.
inline constexpr quint32 kFlashPageSize = 256;
inline constexpr quint32 kFlashBase = 0x01000000;
inline constexpr quint32 kBootBase = 0x01000000;
inline constexpr quint32 kPar1Base = 0x01004000;
inline constexpr quint32 kPar2Base = 0x01006000;
inline constexpr quint32 kMainBase = 0x01008000;
inline constexpr quint32 kBootPages = 64;
inline constexpr quint32 kParPages = 32;
inline constexpr quint32 kMainMaxPages = 1024;
inline constexpr quint32 kFlashSize = 0x48000;  // BOOT + PAR1 + PAR2 + the largest MAIN

// Erase area numbers 1-5 map to commands 43-47.
enum EraseArea : qint32 { Area_Boot = 1, Area_Par1 = 2, Area_Par2 = 3, Area_Main = 4, Area_All = 5 };
inline constexpr quint8 EraseCommand(qint32 area) { return static_cast<quint8>(Cmd_EraseBoot + area - 1); }

// The load address that must immediately precede the lock command.
inline constexpr quint32 kBootLockGuard = 0x5AA5C33C;

// Builds one packet: signature, code, id high byte first, payload.
inline QByteArray BuildPacket(quint8 code, quint16 id, const QByteArray& payload = {})
{
    QByteArray packet(kSignature, kSignatureSize);
    packet.append(static_cast<char>(code));
    packet.append(static_cast<char>(id >> 8));
    packet.append(static_cast<char>(id & 0xFF));
    packet.append(payload);
    return packet;
}

// True when the data starts with a whole header carrying the signature.
inline bool HasSignature(const QByteArray& data)
{
    return data.size() >= kHeaderSize && data.startsWith(QByteArray::fromRawData(kSignature, kSignatureSize));
}

inline quint8 PacketCode(const QByteArray& packet) { return static_cast<quint8>(packet[kCodeOffset]); }

inline quint16 PacketId(const QByteArray& packet)
{
    return static_cast<quint16>((static_cast<quint8>(packet[kIdOffset]) << 8) | static_cast<quint8>(packet[kIdOffset + 1]));
}

}  // namespace vl::protocol
