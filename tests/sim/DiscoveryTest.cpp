/*
 * Checks discovery by the simulated devices over UDP broadcast. A raw request is broadcast, and
 * replies are collected on the reply port. Each reply is parsed into a packet and key/value lines
 * and compared with what the answering device holds. The SimTest fixture starts the devices and
 * gives access to them through StartDevices, Dev and m_sim. The tests cover one answer per device
 * with the counted keys, silence for anything but the exact request, the configured direction, and
 * no answer while a device is off or rebooting.
 */
#include "RawClient.h"

#include <functional>

namespace simtest {
namespace {

// Keys that must appear exactly once in every answer; other keys are checked for their value only.
const QStringList kCountedKeys{QStringLiteral("network_name"), QStringLiteral("vl_name"), QStringLiteral("network_type"),
                               QStringLiteral("ip"), QStringLiteral("MAC"), QStringLiteral("direction"),
                               QStringLiteral("password_status")};

QByteArray DiscoveryRequest()
{
    QByteArray payload;
    for (const quint8 b : p::kDiscoveryPayload)
        payload.append(static_cast<char>(b));
    // The fixed discovery payload wrapped in a packet with the discovery command and the default
    // id; the first test requires the result to be 31 bytes.
    return p::BuildPacket(p::Cmd_Discovery, p::kDefaultId, payload);
}

struct Answer {
    QHostAddress from;
    Packet packet;
    ReplyLines lines;
};

// Sends one datagram to 255.255.255.255:15700 from port 15701 and collects what comes back to 15741.
QVector<Answer> Discover(const QByteArray& datagram, int ms = 400)
{
    QUdpSocket requester;
    QUdpSocket replies;
    // EXPECT instead of ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(requester.bind(QHostAddress::AnyIPv4, p::kDiscoveryRequestPort));
    EXPECT_TRUE(replies.bind(QHostAddress::AnyIPv4, p::kDiscoveryReplyPort));
    requester.writeDatagram(datagram, QHostAddress::Broadcast, p::kDiscoveryDevicePort);
    QVector<Answer> answers;
    // A condition that never holds makes this a plain wait of ms, giving every device time to
    // answer.
    WaitUntil([] { return false; }, ms);
    while (replies.hasPendingDatagrams()) {
        // Each datagram is read whole into a buffer of its exact size; one that does not parse as
        // a packet is left out of the answers.
        QByteArray data(static_cast<qsizetype>(replies.pendingDatagramSize()), '\0');
        QHostAddress from;
        replies.readDatagram(data.data(), data.size(), &from);
        const auto packet = ParsePacket(data);
        if (packet)
            answers.append({from, *packet, ParseReply(packet->payload)});
    }
    return answers;
}

class Discovery : public SimTest {};

TEST_F(Discovery, EveryDeviceAnswersOnceFromItsOwnAddressWithTheSevenCountedKeys)
{
    StartDevices(3);
    ASSERT_EQ(DiscoveryRequest().size(), 31);
    const QVector<Answer> answers = Discover(DiscoveryRequest());
    ASSERT_EQ(answers.size(), 3);
    QSet<QString> senders;
    for (const Answer& a : answers) {
        senders.insert(a.from.toString());
        vl::sim::Device* device = m_sim.Find(a.from);
        ASSERT_NE(device, nullptr) << a.from.toString().toStdString();
        EXPECT_TRUE(p::HasSignature(a.packet.raw));
        EXPECT_EQ(a.packet.code, p::kAck);
        EXPECT_EQ(a.packet.id, p::kDefaultId);
        EXPECT_TRUE(a.lines.wellFormed);
        for (const QString& key : kCountedKeys)
            EXPECT_EQ(a.lines.Count(key), 1) << key.toStdString();
        // ip is sent as hex text; read as a 32-bit number it must equal the address the datagram
        // came from.
        EXPECT_EQ(QHostAddress(a.lines.Value(QStringLiteral("ip")).toUInt(nullptr, 16)), a.from);  // first pair = first octet
        EXPECT_EQ(a.lines.Value(QStringLiteral("MAC")), device->Record().macAddress);
        EXPECT_EQ(a.lines.Value(QStringLiteral("vl_name")), device->Config().vlName);
        EXPECT_EQ(a.lines.Value(QStringLiteral("direction")), QStringLiteral("local"));
        EXPECT_EQ(a.lines.Value(QStringLiteral("firmware_version")), QStringLiteral("3.15"));
        EXPECT_EQ(a.lines.Value(QStringLiteral("which_par")), QStringLiteral("real"));
        EXPECT_EQ(a.lines.Count(QStringLiteral("zn_logged_in")), 0);
        ASSERT_FALSE(device->Log().Entries().isEmpty());
        EXPECT_EQ(device->Log().Entries().last(),
                  (vl::sim::RequestRecord{vl::sim::RequestRecord::Transport::Udp, p::Cmd_Discovery, p::kDefaultId, 8}));
    }
    // Three distinct senders: no device answered twice in place of another.
    EXPECT_EQ(senders.size(), 3);
}

TEST_F(Discovery, AnythingButTheExactRequestGoesUnanswered)
{
    StartDevices(1);
    const QByteArray request = DiscoveryRequest();
    QByteArray wrongSignature = request;
    wrongSignature[3] = 'x';
    QByteArray wrongPayload = request;
    wrongPayload[24] = 0;
    // Each datagram differs from the request in one way: one byte short, one byte extra, byte 3 or
    // byte 24 changed, or not a packet at all.
    for (const QByteArray& datagram : {request.left(30), request + 'x', wrongSignature, wrongPayload, QByteArray("hi")})
        EXPECT_TRUE(Discover(datagram, 150).isEmpty());
    // The same device still answers the exact request, so the silence above came from the
    // datagrams.
    EXPECT_EQ(Discover(request).size(), 1);
}

// A device configured as found over its radio says so; the others stay on the wired side.
TEST_F(Discovery, DirectionIsTheConfiguredSide)
{
    vl::sim::DeviceConfig wired = vl::sim::DeviceConfig::ForIndex(0);
    vl::sim::DeviceConfig wireless = vl::sim::DeviceConfig::ForIndex(1);
    wireless.direction = QStringLiteral("wireless");
    m_sim.AddDevice(wired);
    m_sim.AddDevice(wireless);
    QString error;
    ASSERT_TRUE(m_sim.Start(&error)) << error.toStdString();
    const QVector<Answer> answers = Discover(DiscoveryRequest());
    ASSERT_EQ(answers.size(), 2);
    for (const Answer& a : answers) {
        // Dev(1) is the device added second, the wireless one.
        const bool second = a.from == Dev(1).Address();
        EXPECT_EQ(a.lines.Value(QStringLiteral("direction")), second ? QStringLiteral("wireless") : QStringLiteral("local"));
    }
}

// A device switched off, or rebooting, leaves discovery unanswered; once on again it answers.
struct SilenceCase {
    const char* name;
    std::function<void(vl::sim::Device&)> silence;
    // Returns whether the device came back on; the reboot row waits up to 5 s for it.
    std::function<bool(vl::sim::Device&)> wake;  // true once the device is on again
};

class SilentDiscovery : public Discovery, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SilentDiscovery, ASilentDeviceDoesNotAnswerAndAnswersAgainOnceOn)
{
    StartDevices(2, 1500);
    GetParam().silence(Dev(1));
    const QVector<Answer> whileSilent = Discover(DiscoveryRequest());
    // If the device were already back, a missing answer would prove nothing.
    ASSERT_FALSE(Dev(1).IsOn()) << "the device came back during the discovery";
    ASSERT_EQ(whileSilent.size(), 1);
    EXPECT_EQ(whileSilent[0].from, Dev(0).Address());
    ASSERT_TRUE(GetParam().wake(Dev(1)));
    // Once woken, the device answers again beside the other one.
    EXPECT_EQ(Discover(DiscoveryRequest()).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SilentDiscovery,
    ::testing::Values(SilenceCase{"PoweredOff", [](vl::sim::Device& d) { d.PowerOff(); },
                                  [](vl::sim::Device& d) { return d.PowerOn(); }},
                      SilenceCase{"Rebooting", [](vl::sim::Device& d) { d.Reboot(); },
                                  [](vl::sim::Device& d) { return WaitUntil([&] { return d.IsOn(); }, 5000); }}),
    [](const ::testing::TestParamInfo<SilenceCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace simtest
