#include "controller/Discovery.h"
#include "controller/Packets.h"

#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include <vl_link/Protocol.h>

#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace vl::link;
namespace proto = vl::protocol;
using vl::VL_Block;

constexpr int kScanMs = 300;  // long enough for in-process answers, short enough for a test

// ---- reply texts ------------------------------------------------------------------------

using Keys = QList<std::pair<QString, QString>>;

Keys FullKeys(const QString& mac, const QString& name = QStringLiteral("VL-1"))
{
    return {{"network_name", "Office"},      {"vl_name", name},          {"network_type", "4"},
            {"ip", "0A4D000B"},              {"MAC", mac},               {"direction", "local"},
            {"password_status", "0"},        {"zn_logged_in", "0"},      {"firmware_version", "3.15"},
            {"serial_number", "VX00011"},    {"which_par", "real"}};
}

Keys With(Keys keys, const QString& key, const QString& value)
{
    for (auto& pair : keys) {
        if (pair.first == key) {
            pair.second = value;
            return keys;
        }
    }
    keys.push_back({key, value});
    return keys;
}

Keys Without(Keys keys, const QStringList& removed)
{
    keys.removeIf([&](const auto& pair) { return removed.contains(pair.first); });
    return keys;
}

Keys Renamed(Keys keys, const QString& from, const QString& to)
{
    for (auto& pair : keys) {
        if (pair.first == from)
            pair.first = to;
    }
    return keys;
}

Keys Appended(Keys keys, const QString& key, const QString& value)
{
    keys.push_back({key, value});
    return keys;
}

QByteArray Text(const Keys& keys)
{
    QByteArray text = "discovery\n";
    for (const auto& [key, value] : keys)
        text += key.toLatin1() + ": [" + value.toLatin1() + "]\n";
    return text;
}

QByteArray Reply(const QByteArray& text, quint8 code = proto::kAck, quint16 id = proto::kDefaultId)
{
    return proto::BuildPacket(code, id, text);
}

QByteArray Reply(const Keys& keys) { return Reply(Text(keys)); }

// ---- in-test devices --------------------------------------------------------------------

// A device on the discovery port: it hears every broadcast request and answers with scripted
// datagrams sent from its own address to the requester's port 15741. Long answers go out in
// batches of `batch` datagrams a millisecond apart; the default keeps within any receive buffer,
// kAllAtOnce sends them as one burst, as the units of a whole segment answer.
class FakeDevice : public QObject {
public:
    using Script = std::function<QList<QByteArray>(int requestIndex)>;
    static constexpr int kAllAtOnce = INT_MAX;

    FakeDevice(int index, Script script, int batch = 64)
        : m_script(std::move(script)), m_batch(batch)
    {
        const QHostAddress own(QStringLiteral("10.77.0.%1").arg(11 + index));
        m_ok = m_listen.bind(QHostAddress::AnyIPv4, proto::kDiscoveryDevicePort,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)
               && m_send.bind(own, 0);
        connect(&m_listen, &QUdpSocket::readyRead, this, &FakeDevice::onRequest);
    }

    bool ok() const { return m_ok; }
    int requests() const { return m_requests; }

private:
    void onRequest()
    {
        while (m_listen.hasPendingDatagrams()) {
            const QNetworkDatagram request = m_listen.receiveDatagram();
            m_to = request.senderAddress();
            m_queue += m_script(m_requests++);
        }
        sendBatch();
    }

    void sendBatch()
    {
        for (int n = 0; n < m_batch && !m_queue.isEmpty(); ++n)
            m_send.writeDatagram(m_queue.takeFirst(), m_to, proto::kDiscoveryReplyPort);
        if (!m_queue.isEmpty())
            QTimer::singleShot(1, this, [this] { sendBatch(); });
    }

    Script m_script;
    int m_batch;
    QUdpSocket m_listen;
    QUdpSocket m_send;
    QHostAddress m_to;
    QList<QByteArray> m_queue;
    int m_requests = 0;
    bool m_ok = false;
};

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_discovery.Bind());
        ASSERT_TRUE(m_listener.bind(QHostAddress::AnyIPv4, proto::kDiscoveryDevicePort,
                                    QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        QObject::connect(&m_listener, &QUdpSocket::readyRead, [this] {
            while (m_listener.hasPendingDatagrams())
                m_requests.push_back(m_listener.receiveDatagram());
        });
    }

    FakeDevice& addDevice(FakeDevice::Script script, int batch = 64)
    {
        m_devices.push_back(std::make_unique<FakeDevice>(static_cast<int>(m_devices.size()), std::move(script), batch));
        EXPECT_TRUE(m_devices.back()->ok());
        return *m_devices.back();
    }

    FakeDevice& addDevice(const QByteArray& everyAnswer)
    {
        return addDevice([everyAnswer](int) { return QList<QByteArray>{everyAnswer}; });
    }

    // Sends a reply straight to the component's reply port, as a device answering late would.
    static void sendReply(const QByteArray& datagram)
    {
        QUdpSocket late;
        ASSERT_TRUE(late.bind(QHostAddress("10.77.0.99"), 0));
        ASSERT_EQ(late.writeDatagram(datagram, QHostAddress("10.77.0.1"), proto::kDiscoveryReplyPort),
                  datagram.size());
    }

    Discovery m_discovery;
    QUdpSocket m_listener;
    QList<QNetworkDatagram> m_requests;
    std::vector<std::unique_ptr<FakeDevice>> m_devices;
};

QStringList Macs(const QVector<VL_Block>& blocks)
{
    QStringList macs;
    for (const auto& block : blocks)
        macs << block.MAC;
    return macs;
}

// ---- the request --------------------------------------------------------------------------

TEST_F(DiscoveryTest, RequestIsOneDatagramOfThirtyOneBytesFromPort15701ToTheBroadcastAddress)
{
    ASSERT_TRUE(m_discovery.SendDiscoveryRequest());
    ASSERT_TRUE(vl::test::WaitUntil([this] { return !m_requests.isEmpty(); }));
    const QByteArray expected = QByteArray("VEXLO-VL-LINK-PKT-01")
                                + QByteArray::fromHex("15" "FFFE" "0AFFFFFE" "3D7E" "3D7D");
    ASSERT_EQ(expected.size(), 31);
    EXPECT_EQ(m_requests[0].data(), expected);
    EXPECT_EQ(m_requests[0].senderPort(), proto::kDiscoveryRequestPort);
    EXPECT_EQ(m_requests[0].destinationAddress(), QHostAddress(QHostAddress::Broadcast));
}

TEST_F(DiscoveryTest, ScanLeavesTheCommandRequestStateAloneAndWritesNoLog)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("VANTELO_HOME", home.path().toLocal8Bit());
    blnDiagnostics = true;
    blnPacketPending = true;
    blnACK = true;
    blnNAK = false;
    lngLastPacketID = 0x1234;
    strReply = "pending reply";
    addDevice(Reply(FullKeys("02:56:58:00:00:0B")));

    QVector<VL_Block> blocks;
    EXPECT_EQ(m_discovery.FillVLTable(blocks, kScanMs, 1), 1);

    EXPECT_TRUE(blnPacketPending);
    EXPECT_TRUE(blnACK);
    EXPECT_FALSE(blnNAK);
    EXPECT_EQ(lngLastPacketID, 0x1234);
    EXPECT_EQ(strReply, QByteArray("pending reply"));
    EXPECT_FALSE(QFile::exists(home.filePath("log.txt")));
    blnDiagnostics = false;
    ResetCommunicationState();
    qunsetenv("VANTELO_HOME");
}

// ---- scan runs ----------------------------------------------------------------------------

TEST_F(DiscoveryTest, ScansBelowOneReturnZeroSendNothingAndLeaveTheCallersArray)
{
    addDevice(Reply(FullKeys("02:56:58:00:00:0B")));
    for (const qint32 scans : {0, -1, INT_MIN}) {
        SCOPED_TRACE(scans);
        m_requests.clear();
        VL_Block kept;
        kept.MAC = "kept";
        QVector<VL_Block> blocks{kept};
        EXPECT_EQ(m_discovery.FillVLTable(blocks, kScanMs, scans), 0);
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_EQ(blocks[0].MAC, "kept");
        // Datagrams on loopback arrive in order: a request sent by the run would come first.
        ASSERT_TRUE(m_discovery.SendDiscoveryRequest());
        ASSERT_TRUE(vl::test::WaitUntil([this] { return !m_requests.isEmpty(); }));
        EXPECT_EQ(m_requests.size(), 1);
    }
}

TEST_F(DiscoveryTest, DeviceAnsweringEveryScanIsListedOnceWithItsFirstAnswer)
{
    FakeDevice& device = addDevice([](int n) {
        const Keys first = FullKeys("02:56:58:00:00:0B", "first");
        return QList<QByteArray>{n == 0 ? Reply(first)
                                        : Reply(With(With(first, "vl_name", "later"), "network_type", "6"))};
    });
    QVector<VL_Block> blocks;
    const std::uint32_t start = vl::TickCount();
    EXPECT_EQ(m_discovery.FillVLTable(blocks, 100, 3), 1);
    EXPECT_GE(vl::TicksSince(start), 300u);
    EXPECT_EQ(device.requests(), 3);
    EXPECT_EQ(m_requests.size(), 3);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].VL_Name, "first");
    EXPECT_EQ(blocks[0].Network_Type, 4);
}

TEST_F(DiscoveryTest, NobodyAnsweringGivesAnEmptyArray)
{
    VL_Block stale;
    stale.MAC = "stale";
    QVector<VL_Block> blocks{stale};
    EXPECT_EQ(m_discovery.FillVLTable(blocks, 50, 2), 0);
    EXPECT_TRUE(blocks.isEmpty());
    EXPECT_EQ(m_requests.size(), 2);
}

TEST_F(DiscoveryTest, DevicesAreToldApartByTheirExactMacText)
{
    addDevice(Reply(FullKeys("02:56:58:00:00:0B", "A")));
    addDevice(Reply(FullKeys("02:56:58:00:00:0B", "B")));
    addDevice(Reply(FullKeys("02:56:58:00:00:0b", "C")));
    addDevice(Reply(FullKeys("02:56:58:00:00:0E", "D")));
    QVector<VL_Block> blocks;
    EXPECT_EQ(m_discovery.FillVLTable(blocks, kScanMs, 1), 3);
    QStringList macs = Macs(blocks);
    macs.sort();
    EXPECT_EQ(macs, QStringList({"02:56:58:00:00:0B", "02:56:58:00:00:0E", "02:56:58:00:00:0b"}));
}

// Where each unit was heard outlives the run: by its MAC at the address its reply gave, and by
// that address for a connection that names the MAC of another unit. An address alone hears
// nothing of a run: only the answers to its own connection's request count.
TEST_F(DiscoveryTest, RepliesNoteTheInterfaceTheyArrivedOnByMacAndAddress)
{
    addDevice(Reply(FullKeys("02:56:58:00:00:0B")));
    QVector<VL_Block> blocks;
    ASSERT_EQ(m_discovery.FillVLTable(blocks, kScanMs, 1), 1);
    ASSERT_EQ(blocks[0].IP, "10.77.0.11");
    const int loopback = static_cast<int>(if_nametoindex("lo"));
    ASSERT_GT(loopback, 0);
    const struct {
        const char* mac;
        const char* address;
        int atAddress;
        int byMac;
    } rows[] = {
        {"02:56:58:00:00:0B", "10.77.0.11", loopback, loopback},
        {"02:56:58:00:00:0B", "10.77.0.99", 0, loopback},  // the unit at another address since
        {"", "10.77.0.11", 0, 0},
        {"02:56:58:00:00:0C", "10.77.0.11", loopback, 0},  // a typed address, another unit's MAC
        {"02:56:58:00:00:0C", "10.77.0.12", 0, 0},
        {"02:56:58:00:00:0b", "10.77.0.12", 0, 0},  // MACs are exact text
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mac) + " " + row.address);
        const UnitHeard heard = m_discovery.HeardFrom(row.mac, row.address);
        EXPECT_EQ(heard.atAddress, row.atAddress);
        EXPECT_EQ(heard.byMac, row.byMac);
        EXPECT_EQ(heard.addressAlone, std::strlen(row.mac) == 0);
        EXPECT_TRUE(heard.answers.empty());
    }
    // A run that hears nobody forgets nothing.
    m_devices.clear();
    ASSERT_EQ(m_discovery.FillVLTable(blocks, 50, 1), 0);
    EXPECT_EQ(m_discovery.HeardFrom("02:56:58:00:00:0B", "10.77.0.11").atAddress, loopback);
}

TEST_F(DiscoveryTest, ReplyAfterARunIsNotInItAndIsDroppedByTheNextRun)
{
    addDevice(Reply(FullKeys("02:56:58:00:00:0B", "answers")));
    QVector<VL_Block> first;
    ASSERT_EQ(m_discovery.FillVLTable(first, kScanMs, 1), 1);

    // One late reply handled while the program idles, one still waiting in the socket when the
    // next run starts.
    sendReply(Reply(FullKeys("02:56:58:00:00:63", "late-handled")));
    vl::Delay(50);
    sendReply(Reply(FullKeys("02:56:58:00:00:64", "late-waiting")));

    QVector<VL_Block> second;
    EXPECT_EQ(m_discovery.FillVLTable(second, kScanMs, 1), 1);
    EXPECT_EQ(Macs(first), QStringList{"02:56:58:00:00:0B"});
    EXPECT_EQ(Macs(second), QStringList{"02:56:58:00:00:0B"});
}

// A connection's discovery request: the unit's reply is heard where it arrives and announced,
// also a unit the last run listed at another address (it was set back to its factory address).
TEST_F(DiscoveryTest, AProbeHearsEveryUnitWhereItIsNowAndSaysSo)
{
    const int loopback = static_cast<int>(if_nametoindex("lo"));
    addDevice([](int request) {
        // Listed by the run at 10.77.0.11, then at the factory address (0A010AB4: 10.1.10.180).
        const Keys keys = FullKeys("02:56:58:00:00:0B");
        return QList<QByteArray>{Reply(request == 0 ? keys : With(keys, "ip", "0A010AB4"))};
    });
    QVector<VL_Block> blocks;
    ASSERT_EQ(m_discovery.FillVLTable(blocks, kScanMs, 1), 1);
    ASSERT_TRUE(m_discovery.HeardFrom("", "10.1.10.180").answers.empty());

    QStringList announced;
    QObject::connect(&m_discovery, &Discovery::UnitHeardAt, [&](const QString& address) { announced << address; });
    ASSERT_TRUE(m_discovery.Probe("10.1.10.180"));
    ASSERT_TRUE(vl::test::WaitUntil([&] { return !announced.isEmpty(); }));
    EXPECT_EQ(announced, QStringList{"10.1.10.180"});
    EXPECT_EQ(m_discovery.HeardFrom("", "10.1.10.180").answers,
              (std::vector<UnitAnswer>{{"02:56:58:00:00:0B", loopback}}));
    EXPECT_EQ(m_discovery.HeardFrom("02:56:58:00:00:0B", "10.1.10.180").atAddress, loopback);
}

// An address alone is told by the answers at it to its own probe: every unit once for each
// interface it answered on, announced as it comes, the units at other addresses and a reply from
// before the probe left out; the next probe starts afresh.
TEST_F(DiscoveryTest, AProbeTakesEveryUnitAnsweringAtItsAddressAndNoOther)
{
    const int loopback = static_cast<int>(if_nametoindex("lo"));
    const auto at = [](const QString& mac, const char* hexAddress) { return Reply(With(FullKeys(mac), "ip", hexAddress)); };
    // Two units at the factory address 10.1.10.180, the first answering twice; one at 10.1.10.181.
    addDevice([&](int) { return QList<QByteArray>{at("02:56:58:0A:0A:01", "0A010AB4"), at("02:56:58:0A:0A:01", "0A010AB4")}; });
    addDevice([&](int) { return QList<QByteArray>{at("02:56:58:0A:0A:02", "0A010AB4")}; });
    addDevice([&](int) { return QList<QByteArray>{at("02:56:58:0A:0A:03", "0A010AB5")}; });
    int announced = 0;
    QObject::connect(&m_discovery, &Discovery::UnitHeardAt, [&](const QString& address) {
        announced += address == "10.1.10.180" ? 1 : 0;
    });
    // A reply still waiting when the probe goes out came before it.
    sendReply(at("02:56:58:0A:0A:09", "0A010AB4"));

    ASSERT_TRUE(m_discovery.Probe("10.1.10.180"));
    announced = 0;  // the waiting reply was read inside Probe, before the request went out
    ASSERT_TRUE(vl::test::WaitUntil([&] { return m_devices.back()->requests() == 1 && announced == 2; }));
    vl::Delay(kScanMs);
    std::vector<UnitAnswer> answers = m_discovery.HeardFrom("", "10.1.10.180").answers;
    std::sort(answers.begin(), answers.end(), [](const UnitAnswer& a, const UnitAnswer& b) { return a.mac < b.mac; });
    EXPECT_EQ(answers, (std::vector<UnitAnswer>{{"02:56:58:0A:0A:01", loopback}, {"02:56:58:0A:0A:02", loopback}}));
    EXPECT_EQ(announced, 2) << "a repeated answer is no news";
    EXPECT_TRUE(m_discovery.HeardFrom("", "10.1.10.181").answers.empty()) << "not the probe's address";

    m_devices.clear();
    ASSERT_TRUE(m_discovery.Probe("10.1.10.181"));
    vl::Delay(kScanMs);
    EXPECT_TRUE(m_discovery.HeardFrom("", "10.1.10.180").answers.empty()) << "the answers of the last probe";
    EXPECT_TRUE(m_discovery.HeardFrom("", "10.1.10.181").answers.empty()) << "nobody answered this one";
}

// Another program holding a port at load: nothing is heard until it lets go; then the next run
// (or probe) binds it, with no new load.
TEST(DiscoverySockets, APortHeldAtLoadIsBoundByTheFirstRunAfterItIsFree)
{
    auto squatter = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(squatter->bind(QHostAddress::AnyIPv4, proto::kDiscoveryReplyPort));
    Discovery discovery;
    EXPECT_FALSE(discovery.Bind());
    FakeDevice device(0, [](int) { return QList<QByteArray>{Reply(FullKeys("02:56:58:00:00:0B"))}; });
    ASSERT_TRUE(device.ok());

    QVector<VL_Block> blocks;
    EXPECT_EQ(discovery.FillVLTable(blocks, kScanMs, 1), 0);
    EXPECT_FALSE(discovery.Probe("10.77.0.11")) << "no reply could be heard";
    squatter.reset();
    EXPECT_EQ(discovery.FillVLTable(blocks, kScanMs, 1), 1);
}

// The MAC text of the n-th of many devices.
QString NumberedMac(int n)
{
    return QStringLiteral("02:56:58:00:%1:%2").arg(n / 256, 2, 16, QChar('0')).arg(n % 256, 2, 16, QChar('0')).toUpper();
}

// Replies of `count` different devices to the first request, none to later ones. They are made
// beforehand, so that the run's wait is spent on the replies and not on making them.
FakeDevice::Script ManyDevicesAnswerOnce(int count)
{
    QList<QByteArray> answers;
    for (int n = 0; n < count; ++n)
        answers << Reply(FullKeys(NumberedMac(n)));
    return [answers](int request) { return request == 0 ? answers : QList<QByteArray>(); };
}

TEST_F(DiscoveryTest, RepliesOfAWholeSegmentArrivingInOneBurstAreAllKept)
{
    // Sent before the component reads any of them: the reply socket has to hold them all.
    addDevice(ManyDevicesAnswerOnce(300), FakeDevice::kAllAtOnce);
    QVector<VL_Block> blocks;
    EXPECT_EQ(m_discovery.FillVLTable(blocks, kScanMs, 1), 300);
}

TEST_F(DiscoveryTest, RunKeepsTheFirst1024Devices)
{
    addDevice(ManyDevicesAnswerOnce(1100));
    QVector<VL_Block> blocks;
    EXPECT_EQ(m_discovery.FillVLTable(blocks, 1500, 1), 1024);
    ASSERT_EQ(blocks.size(), 1024);
    EXPECT_EQ(blocks.front().MAC, "02:56:58:00:00:00");
    EXPECT_EQ(blocks.back().MAC, "02:56:58:00:03:FF");
}

// ---- sockets ------------------------------------------------------------------------------

TEST(DiscoverySockets, BindFailsOnATakenPortAndKeepsTheOtherSocket)
{
    QUdpSocket squatter;
    ASSERT_TRUE(squatter.bind(QHostAddress::AnyIPv4, proto::kDiscoveryReplyPort));
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::AnyIPv4, proto::kDiscoveryDevicePort));

    Discovery unbound;
    EXPECT_FALSE(unbound.SendDiscoveryRequest());  // never from a port of the system's choosing

    Discovery discovery;
    EXPECT_FALSE(discovery.Bind());
    EXPECT_TRUE(discovery.SendDiscoveryRequest());
    ASSERT_TRUE(vl::test::WaitUntil([&] { return listener.hasPendingDatagrams(); }));
    EXPECT_EQ(listener.receiveDatagram().senderPort(), proto::kDiscoveryRequestPort);

    squatter.close();
    EXPECT_TRUE(discovery.Bind());
    EXPECT_TRUE(discovery.Bind());  // binding again keeps the bound sockets
}

// ---- replies ------------------------------------------------------------------------------

// One datagram of a device, followed on the same socket by a well-formed witness reply; the
// witness arriving proves the datagram before it was handled.
struct ReplyCase {
    const char* name;
    QByteArray datagram;
    bool accepted;
    std::function<void(const VL_Block&)> check;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

const QString kMac = QStringLiteral("02:56:58:00:00:0B");
const QString kWitnessMac = QStringLiteral("02:56:58:00:00:57");

QByteArray WithSignatureByte(QByteArray datagram, int index)
{
    datagram[index] = static_cast<char>(datagram[index] ^ 0x01);
    return datagram;
}

std::vector<ReplyCase> ReplyCases()
{
    const Keys full = FullKeys(kMac);
    const QByteArray valid = Reply(full);
    return {
        {"AllKeysFillEveryField",
         Reply(With(With(With(With(With(full, "ip", "0A0101FE"), "direction", "wireless"), "zn_logged_in", "1"),
                         "network_type", "6"),
                    "password_status", "2")),
         true,
         [](const VL_Block& b) {
             EXPECT_EQ(b.IP, "10.1.1.254");
             EXPECT_EQ(b.MAC, kMac);
             EXPECT_EQ(b.VL_Name, "VL-1");
             EXPECT_EQ(b.Network_Type, 6);
             EXPECT_EQ(b.Network_Name, "Office");
             EXPECT_EQ(b.Direction, "Wireless");
             EXPECT_EQ(b.Password_status, 2);
             EXPECT_EQ(b.Logged_In, 1);
             EXPECT_EQ(b.Firmware, "3.15");
             EXPECT_EQ(b.Serial_Number, "VX00011");
             EXPECT_EQ(b.Which_Par, "real");
         }},
        {"SixCountedKeysAddNothing", Reply(Without(full, {"password_status"})), false, {}},
        {"CountedKeyTwiceAddsNothing", Reply(Appended(full, "network_name", "Office")), false, {}},
        {"RepeatedKeyDoesNotStandInForAMissingOne",
         Reply(Appended(Without(full, {"direction"}), "vl_name", "VL-1")), false, {}},
        {"MacInLowerCaseAddsNothing", Reply(Renamed(full, "MAC", "mac")), false, {}},
        {"DirectionInOtherLetterCaseIsLocal", Reply(With(full, "direction", "Wireless")), true,
         [](const VL_Block& b) { EXPECT_EQ(b.Direction, "Local"); }},
        {"LoggedInTwoIsZero", Reply(With(full, "zn_logged_in", "2")), true,
         [](const VL_Block& b) { EXPECT_EQ(b.Logged_In, 0); }},
        {"OptionalKeysMissingLeaveEmptyFields",
         Reply(Without(full, {"zn_logged_in", "firmware_version", "serial_number", "which_par"})), true,
         [](const VL_Block& b) {
             EXPECT_EQ(b.Logged_In, 0);
             EXPECT_TRUE(b.Firmware.isEmpty());
             EXPECT_TRUE(b.Serial_Number.isEmpty());
             EXPECT_TRUE(b.Which_Par.isEmpty());
         }},
        {"UncountedKeyRepeatedTakesTheLastValue",
         Reply(Appended(Appended(With(full, "zn_logged_in", "1"), "zn_logged_in", "0"), "which_par", "backup")), true,
         [](const VL_Block& b) {
             EXPECT_EQ(b.Logged_In, 0);
             EXPECT_EQ(b.Which_Par, "backup");
         }},
        {"NumbersThatDoNotConvertAreZeroAndStillCount",
         Reply(With(With(full, "network_type", "bridge"), "password_status", "99999999999")), true,
         [](const VL_Block& b) {
             EXPECT_EQ(b.Network_Type, 0);
             EXPECT_EQ(b.Password_status, 0);
         }},
        {"NumbersConvertAsTheRunTimeDoes", Reply(With(With(full, "network_type", " &H6 "), "password_status", "2.5")),
         true,
         [](const VL_Block& b) {
             EXPECT_EQ(b.Network_Type, 6);
             EXPECT_EQ(b.Password_status, 2);
         }},
        {"UnknownAndOtherCaseKeysAreIgnored",
         Reply(Appended(Appended(full, "Network_Name", "Other"), "vendor", "x")), true,
         [](const VL_Block& b) { EXPECT_EQ(b.Network_Name, "Office"); }},
        {"TextIsOneCharacterPerByte", Reply(With(full, "vl_name", QString::fromLatin1("Caf\xE9 \xFF"))), true,
         [](const VL_Block& b) { EXPECT_EQ(b.VL_Name, QString::fromLatin1("Caf\xE9 \xFF")); }},
        {"NakResultAndOtherIdAreHandledAlike", Reply(Text(full), proto::kNak, 0x1234), true, {}},
        {"AnyResultCodeAndIdZeroAreHandledAlike", Reply(Text(full), 0xFF, 0), true, {}},
        {"WrongFirstSignatureByteIsDropped", WithSignatureByte(valid, 0), false, {}},
        {"WrongLastSignatureByteIsDropped", WithSignatureByte(valid, 19), false, {}},
        {"DatagramOf22BytesIsDropped", valid.left(22), false, {}},
        {"SignatureOnlyIsDropped", valid.left(20), false, {}},
        {"EmptyDatagramIsDropped", QByteArray(), false, {}},
        {"HeaderWithoutTextIsDropped", valid.left(23), false, {}},
        {"GarbageIsDropped", QByteArray(600, '\xA5'), false, {}},
        {"TruncatedTextIsDropped", valid.left(valid.size() / 2), false, {}},
        {"BrokenLinesAreDropped", Reply(QByteArray("x\nip: [0A\nMAC [\n]]:\n\0\n", 22)), false, {}},
    };
}

class DiscoveryReplyTest : public DiscoveryTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(DiscoveryReplyTest, ReplyIsAddedOrDropped)
{
    const ReplyCase& c = GetParam();
    addDevice([&](int) { return QList<QByteArray>{c.datagram, Reply(FullKeys(kWitnessMac, "witness"))}; });
    QVector<VL_Block> blocks;
    m_discovery.FillVLTable(blocks, kScanMs, 1);

    ASSERT_FALSE(blocks.isEmpty());
    EXPECT_EQ(blocks.back().MAC, kWitnessMac);
    if (!c.accepted) {
        EXPECT_EQ(blocks.size(), 1);
        return;
    }
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].MAC, kMac);
    if (c.check)
        c.check(blocks[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiscoveryReplyTest, ::testing::ValuesIn(ReplyCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
