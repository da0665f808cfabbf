/*
 * Checks the text replies of the query commands of one simulated device through a RawClient.
 * ParseReply splits each reply into a header and ordered key/value pairs, which are compared with
 * a table of keys the reader needs exactly once and keys it may also accept. Other tests check
 * values taken from the default first-device configuration, numbered list items, scripted radio
 * answers used in turn, test sub-commands that change the radio state, and NAKs for unknown codes.
 * The Queries fixture starts one device and connects m_client before each test, and Dev() reaches
 * the same device directly to script it or to inspect it.
 */
#include "RawClient.h"

namespace simtest {
namespace {

// Each query with the keys its reader counts (exactly once each) and keys it may carry.
struct QueryRow {
    quint8 code;
    QStringList once;
    QStringList optional;
};

const std::vector<QueryRow>& QueryTable()
{
    // The function-local static builds the table once, on first use, and every test shares it.
    static const std::vector<QueryRow> rows{
        {p::Cmd_GeneralInformation,
         {"number", "date", "time"},
         {"pri_var", "pri_major", "pri_minor", "nic_var", "nic_major", "nic_minor", "sta_var", "sta_major", "sta_minor"}},
        {p::Cmd_ActiveParameterSet, {"which_par"}, {}},
        {p::Cmd_BootStatus, {"boot_stat"}, {}},
        {p::Cmd_RadioCard,
         {"network_name", "vl_name", "partner_vl_name", "network_type", "channel_id", "power_management", "wep_status",
          "wep_index", "wep_key_size", "country_code", "int_antenna", "which_mac"},
         {"channel_list"}},
        {p::Cmd_SystemTimer, {"sys_time"}, {}},
        {p::Cmd_IPSettings, {"ip", "mask", "gate", "MAC"}, {}},
        {p::Cmd_Status, {"network_name", "ap_name", "rssi", "channel_id"}, {"vendor", "network_type"}},
        {p::Cmd_LinkTest,
         {"station_name", "station_signal", "station_noise", "station_rate", "station_mac_address", "partner_name",
          "partner_signal", "partner_noise", "partner_rate", "partner_mac_address"},
         {"vendor"}},
    };
    return rows;
}

class Queries : public SimTest {
protected:
    void SetUp() override
    {
        StartDevices(1);
        Open(m_client);
    }
    ReplyLines Query(quint8 code)
    {
        const auto reply = m_client.Request(code);
        // Every query must be ACKed with the default id. Without a reply, an empty ReplyLines is
        // returned, so the checks that follow fail on an empty header instead of dereferencing
        // nothing.
        EXPECT_TRUE(reply && reply->code == p::kAck && reply->id == p::kDefaultId) << int(code);
        return reply ? ParseReply(reply->payload) : ReplyLines{};
    }
    RawClient m_client;
};

TEST_F(Queries, EveryReplyMeetsTheKeyCountsOfItsReader)
{
    for (const QueryRow& row : QueryTable()) {
        const ReplyLines lines = Query(row.code);
        EXPECT_TRUE(lines.wellFormed) << int(row.code);
        EXPECT_FALSE(lines.header.isEmpty()) << int(row.code);
        for (const QString& key : row.once)
            EXPECT_EQ(lines.Count(key), 1) << int(row.code) << " " << key.toStdString();
        // A key that is in neither list fails the check, so a reply cannot carry keys its reader
        // does not expect.
        for (const auto& [key, value] : lines.pairs)
            EXPECT_TRUE(row.once.contains(key) || row.optional.contains(key)) << int(row.code) << " extra " << key.toStdString();
    }
}

TEST_F(Queries, ValuesComeFromTheDevice)
{
    EXPECT_EQ(Query(p::Cmd_GeneralInformation).Value(QStringLiteral("number")), QStringLiteral("3.15"));
    const ReplyLines ip = Query(p::Cmd_IPSettings);
    EXPECT_EQ(ip.Value(QStringLiteral("ip")), QStringLiteral("10.77.0.11"));
    EXPECT_EQ(ip.Value(QStringLiteral("mask")), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(ip.Value(QStringLiteral("MAC")), QStringLiteral("02:56:58:4D:00:0B"));
    const ReplyLines radio = Query(p::Cmd_RadioCard);
    EXPECT_EQ(radio.Value(QStringLiteral("wep_key_size")), QStringLiteral("128"));
    EXPECT_EQ(radio.Value(QStringLiteral("channel_list")), QStringLiteral("2047"));
    const ReplyLines link = Query(p::Cmd_LinkTest);
    EXPECT_EQ(link.Value(QStringLiteral("station_rate")), QStringLiteral("110"));
    EXPECT_EQ(link.Value(QStringLiteral("partner_rate")), QStringLiteral("55"));
    const int before = Query(p::Cmd_SystemTimer).Value(QStringLiteral("sys_time")).toInt();
    // A predicate that is never true turns WaitUntil into a plain 300 ms wait. That is longer than
    // one quarter-second tick, so sys_time must have grown.
    WaitUntil([] { return false; }, 300);
    EXPECT_GT(Query(p::Cmd_SystemTimer).Value(QStringLiteral("sys_time")).toInt(), before);  // quarter seconds
}

TEST_F(Queries, ListsCountTheirItemsAndCloseEachWithItsLastKey)
{
    const ReplyLines networks = Query(p::Cmd_NetworkScan);
    ASSERT_EQ(networks.Value(QStringLiteral("number")), QStringLiteral("2"));
    const QStringList networkKeys{"network_name", "channel", "capability", "beacon_interval", "signal", "noise"};
    // The list has "number" first, then six keys for each of the two networks. For example, index
    // 1 + 6 holds "2.network_name".
    ASSERT_EQ(networks.pairs.size(), 1 + 2 * networkKeys.size());
    for (int item = 1; item <= 2; ++item)
        for (int k = 0; k < networkKeys.size(); ++k)
            EXPECT_EQ(networks.pairs[1 + (item - 1) * networkKeys.size() + k].first,
                      QStringLiteral("%1.%2").arg(item).arg(networkKeys[k]));

    const ReplyLines peers = Query(p::Cmd_PeerScan);
    ASSERT_EQ(peers.Value(QStringLiteral("number")), QStringLiteral("1"));
    // Each peer item ends with its mac_address key, so the last pair of a one-peer list is
    // "1.mac_address".
    EXPECT_EQ(peers.pairs.last().first, QStringLiteral("1.mac_address"));
    EXPECT_EQ(peers.Count(QStringLiteral("1.vendor")), 1);
}

// Tests script the radio: each link test and each peer scan takes the next scripted answer; once
// the script is used up the fixed figures answer again.
TEST_F(Queries, ScriptedLinkTestsAndPeerScansAnswerInTurn)
{
    vl::sim::RadioState& radio = Dev().Radio();
    // The second link-test entry has zeroed station figures and a final flag set. Its reply below
    // shows an empty station name and a rate of 0, while the partner figures are still reported.
    radio.linkTestScript = {{-60, -90, 110, -62, -91, 20, false}, {0, 0, 0, -70, -92, 10, true}};
    // The peer script holds one scan with peer P1, followed by an empty scan.
    radio.peerScanScript = {{{QStringLiteral("P1"), 40, 10, 1, QStringLiteral("02:00:00:00:00:01")}}, {}};
    const ReplyLines first = Query(p::Cmd_LinkTest);
    EXPECT_EQ(first.Value(QStringLiteral("station_signal")), QStringLiteral("-60"));
    EXPECT_EQ(first.Value(QStringLiteral("partner_rate")), QStringLiteral("20"));
    const ReplyLines lost = Query(p::Cmd_LinkTest);
    EXPECT_EQ(lost.Value(QStringLiteral("station_name")), QString());
    EXPECT_EQ(lost.Value(QStringLiteral("station_rate")), QStringLiteral("0"));
    EXPECT_EQ(lost.Value(QStringLiteral("partner_signal")), QStringLiteral("-70"));
    // Both scripted link tests are used up, so the fixed figure (a station rate of 110) answers
    // again.
    EXPECT_EQ(Query(p::Cmd_LinkTest).Value(QStringLiteral("station_rate")), QStringLiteral("110"));

    EXPECT_EQ(Query(p::Cmd_PeerScan).Value(QStringLiteral("1.peer_name")), QStringLiteral("P1"));
    EXPECT_EQ(Query(p::Cmd_PeerScan).Value(QStringLiteral("number")), QStringLiteral("0"));
    // The empty scripted scan gave "number" 0. With the script now used up, the fixed peer VL-Peer
    // answers.
    EXPECT_EQ(Query(p::Cmd_PeerScan).Value(QStringLiteral("1.peer_name")), QStringLiteral("VL-Peer"));
}

TEST_F(Queries, TestSubCommandsAndThePartnerNameChangeTheRadio)
{
    struct Row {
        quint8 sub;
        quint8 result;
    };
    // The two known sub-commands are ACKed, while a byte outside the accepted sub-commands is
    // NAKed and changes nothing.
    for (const Row& row : {Row{p::kSubTransmitMode, p::kAck}, Row{p::kSubConstantTransmitOn, p::kAck}, Row{quint8{0x40}, p::kNak}})
        EXPECT_EQ(m_client.Request(p::Cmd_TestSubCommand, QByteArray(1, static_cast<char>(row.sub)))->code, row.result);
    EXPECT_TRUE(Dev().Radio().transmitMode);
    EXPECT_TRUE(Dev().Radio().constantTransmit);
    EXPECT_EQ(m_client.Request(p::Cmd_TestSubCommand, QByteArray(1, p::kSubConstantTransmitOff))->code, p::kAck);
    EXPECT_FALSE(Dev().Radio().constantTransmit);

    // Clearing empties the scan list only for the next scan; the scan after that reports both
    // networks again.
    EXPECT_EQ(m_client.Request(p::Cmd_TestSubCommand, QByteArray(1, p::kSubClearScanList))->code, p::kAck);
    EXPECT_EQ(Query(p::Cmd_NetworkScan).Value(QStringLiteral("number")), QStringLiteral("0"));
    EXPECT_EQ(Query(p::Cmd_NetworkScan).Value(QStringLiteral("number")), QStringLiteral("2"));  // heard again

    EXPECT_EQ(m_client.Request(p::Cmd_LinkTestPartner, "test_partner_name: [ABC]")->code, p::kAck);
    EXPECT_EQ(Query(p::Cmd_LinkTest).Value(QStringLiteral("partner_name")), QStringLiteral("ABC"));
    // Only the "test_partner_name" key sets the partner, so another key is NAKed.
    EXPECT_EQ(m_client.Request(p::Cmd_LinkTestPartner, "partner: [ABC]")->code, p::kNak);
    // The refused request is logged with its payload length: "partner: [ABC]" has 7 + 2 + 1 + 3 +
    // 1 = 14 bytes.
    EXPECT_EQ(Dev().Log().Entries().last().payloadLength, 14);
}

TEST_F(Queries, UnknownCommandsAreRefused)
{
    // Each unknown code is answered with a NAK that carries no payload.
    for (const int code : {0, 21, 22, 42, 48, 81, 96, 255}) {
        const auto reply = m_client.Request(static_cast<quint8>(code));
        ASSERT_TRUE(reply) << int(code);
        EXPECT_EQ(reply->code, p::kNak) << int(code);
        EXPECT_TRUE(reply->payload.isEmpty());
    }
    EXPECT_EQ(m_client.Request(p::Cmd_Reboot, QByteArray(1, 1))->code, p::kNak);  // only the byte 0 reboots
    // The device is still on, which confirms that the reboot request with the byte 1 did nothing.
    EXPECT_TRUE(Dev().IsOn());
}

}  // namespace
}  // namespace simtest
