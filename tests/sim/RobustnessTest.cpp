/*
 * Drives one simulated device with malformed, oversized, split, merged and flooding input through
 * RawClient. It checks that only whole requests are answered, oversized ones are refused, each
 * request gets one reply, and open connections are capped. SetUp starts one device and connects
 * m_client, and the device log shows which requests reached the device.
 */
#include "RawClient.h"

#include "common/Delay.h"

namespace simtest {
namespace {

class Robustness : public SimTest {
protected:
    void SetUp() override
    {
        StartDevices(1);
        Open(m_client);
    }
    RawClient m_client;
};

TEST_F(Robustness, ShortAndForeignPacketsGetNoReply)
{
    const QByteArray ping = p::BuildPacket(p::Cmd_Ping, p::kDefaultId);
    QByteArray foreign = ping;
    // Changing the first byte spoils the signature while keeping the packet's length.
    foreign[0] = 'X';
    // Each piece of junk must get no reply within 150 ms: 10 and 22 bytes of a header, and the
    // foreign packet.
    for (const QByteArray& junk : {ping.left(10), ping.left(22), foreign}) {
        m_client.Send(junk);
        EXPECT_TRUE(m_client.Receive(150).isEmpty());
    }
    EXPECT_EQ(m_client.Request(p::Cmd_Ping)->code, p::kAck);
    // The log holds only the final ping (19), so no junk was taken as a request.
    EXPECT_EQ(Dev().Log().TcpCodes(), QVector<int>{19});
}

TEST_F(Robustness, OversizedPayloadsAreRefused)
{
    m_client.Send(p::BuildPacket(p::Cmd_Ping, p::kDefaultId, QByteArray(40, 'z')));
    const auto ping = ParsePacket(m_client.Receive());
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->code, p::kNak);
    // The 5000-byte partner text is refused, and the ping after it shows the connection still
    // serves requests.
    const auto partner = m_client.Request(p::Cmd_LinkTestPartner, QByteArray(5000, 'a'));
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->code, p::kNak);
    EXPECT_EQ(m_client.Request(p::Cmd_Ping)->code, p::kAck);
}

TEST_F(Robustness, RequestsSplitAndMergedOnTheStreamGetOneReplyEach)
{
    const QByteArray ping = p::BuildPacket(p::Cmd_Ping, p::kDefaultId);
    // The ping goes out in 7-byte pieces 5 ms apart, so the device sees it split across several
    // reads.
    for (qsizetype at = 0; at < ping.size(); at += 7) {
        m_client.Send(ping.mid(at, 7));
        vl::Delay(5);
    }
    const auto reply = ParsePacket(m_client.Receive());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, p::kAck);
    m_client.Send(ping + p::BuildPacket(p::Cmd_SystemTimer, p::kDefaultId) + ping);
    // A 100 ms quiet gap lets all three replies arrive. Each reply opens with the 20-byte
    // signature, so three signatures mean three replies.
    const QByteArray replies = m_client.Receive(2000, 100);
    EXPECT_TRUE(replies.startsWith(ping.left(20) + char(p::kAck)));
    EXPECT_TRUE(replies.endsWith(p::BuildPacket(p::kAck, p::kDefaultId)));
    EXPECT_EQ(replies.count(QByteArray(p::kSignature)), 3);
}

TEST_F(Robustness, AFloodNeitherCrashesNorGrowsWithoutBound)
{
    QByteArray garbage(1 << 20, 'V');
    m_client.Send(garbage);
    QByteArray pings;
    for (int k = 0; k < 5000; ++k)
        pings += p::BuildPacket(p::Cmd_Ping, p::kDefaultId);
    m_client.Send(pings);  // replies pile up unread on our side
    // The 500 ms wait gives the device time to work through the megabyte of garbage and the 5000
    // pings.
    WaitUntil([] { return false; }, 500);
    RawClient other;
    Open(other);
    EXPECT_EQ(other.Request(p::Cmd_Ping)->code, p::kAck);
    // At most the 5000 pings plus the second client's ping may be logged.
    EXPECT_LE(Dev().Log().Entries().size(), 5001);
    m_client.Socket().readAll();
}

TEST_F(Robustness, ConnectionsBeyondTheLimitAreDropped)
{
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int k = 0; k < 6; ++k) {
        clients.push_back(std::make_unique<RawClient>());
        clients.back()->Connect(Dev().Address(), 300);
    }
    // Only four connections stay open, and m_client holds one of them, so three of the six new
    // clients answer a ping within 300 ms.
    WaitUntil([this] { return Dev().OpenConnections() == 4; }, 1000);
    EXPECT_EQ(Dev().OpenConnections(), 4);  // with m_client among them
    int answered = 0;
    for (auto& client : clients) {
        const auto reply = client->Request(p::Cmd_Ping, {}, p::kDefaultId, 300);
        answered += reply ? 1 : 0;
    }
    EXPECT_EQ(answered, 3);
}

}  // namespace
}  // namespace simtest
