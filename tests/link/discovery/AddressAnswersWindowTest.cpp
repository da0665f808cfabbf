// An address given alone: the connection's discovery request takes every answer at the address
// until the answers window after the first has passed (LinkTimings::addressAnswersWindow), and no
// longer: a second unit answering within it is heard, one answering after it is not waited for.

#include "tests/support/ControllerOnSim.h"

#include <vl_link/clsBoot_Block.h>

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

constexpr const char* kSecondMac = "02:56:58:4D:00:99";

// A unit's answer to discovery at kSimDeviceAddress (the simulated device, bound to its own
// address, hears no limited broadcast in the lab): each request is answered `delayMs` after it
// came, with the MAC `mac`.
class AnswerAtTheAddress : public QObject {
public:
    AnswerAtTheAddress(const QString& mac, int delayMs) : m_mac(mac.toLatin1()), m_delayMs(delayMs)
    {
        m_ok = m_listen.bind(QHostAddress::AnyIPv4, proto::kDiscoveryDevicePort,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
        connect(&m_listen, &QUdpSocket::readyRead, this, [this] {
            while (m_listen.hasPendingDatagrams()) {
                const QHostAddress to = m_listen.receiveDatagram().senderAddress();
                QTimer::singleShot(m_delayMs, this, [this, to] {
                    m_send.writeDatagram(Reply(), to, proto::kDiscoveryReplyPort);
                });
            }
        });
    }

    bool ok() const { return m_ok; }

private:
    QByteArray Reply() const
    {
        const QByteArray text = QByteArray("discovery\nnetwork_name: [Office]\nvl_name: [Second]\nnetwork_type: [4]\n"
                                           "ip: [0A4D000B]\nMAC: [")
                                + m_mac + "]\ndirection: [local]\npassword_status: [0]\n";
        return proto::BuildPacket(proto::Cmd_Discovery, proto::kDefaultId, text);
    }

    QByteArray m_mac;
    int m_delayMs;
    QUdpSocket m_listen;
    QUdpSocket m_send;
    bool m_ok = false;
};

struct WindowCase {
    const char* name;
    int answerDelayMs;  // the second unit's, from the request
    bool heard;         // whether the attempt hears both units (and connects to neither)
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class AddressAnswersWindow : public ControllerOnSim, public ::testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override
    {
        timings.addressAnswersWindow = kWindowMs;
        timings.addressProbeWait = 10 * kLateMs;
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        MakeController();
    }

public:
    static constexpr int kWindowMs = 300;
    static constexpr int kLateMs = 3000;
};

TEST_P(AddressAnswersWindow, TakesTheAnswersWithinTheWindowAfterTheFirst)
{
    const WindowCase& c = GetParam();
    // The unit connected to answers at once, a second one at the same address later.
    AnswerAtTheAddress first(device->Record().macAddress, 0);
    AnswerAtTheAddress second(QString::fromLatin1(kSecondMac), c.answerDelayMs);
    ASSERT_TRUE(first.ok() && second.ok());

    const bool connected = ConnectTo(kSimDeviceAddress, QString(), QString(), 2 * kLateMs);
    const AddressConflict conflict = controller->LastAddressConflict();
    QStringList heard;
    for (const UnitAtAddress& unit : conflict.Units)
        heard << unit.MAC_Address + QStringLiteral(" on ") + unit.Interface_Name;
    heard.sort();
    if (c.heard) {
        EXPECT_FALSE(connected);
        QStringList both{device->Record().macAddress + " on lo", QString::fromLatin1(kSecondMac) + " on lo"};
        both.sort();
        EXPECT_EQ(heard.join(", ").toStdString(), both.join(", ").toStdString());
    } else {
        EXPECT_TRUE(connected) << "the wait outlasted the window";
        EXPECT_TRUE(heard.isEmpty()) << heard.join(", ").toStdString();
        EXPECT_EQ(controller->Boot_Block()->strMac_Address(), device->Record().macAddress);
    }
}

INSTANTIATE_TEST_SUITE_P(Lab, AddressAnswersWindow,
                         ::testing::Values(WindowCase{"ASecondUnitWellWithinTheWindowIsHeard", AddressAnswersWindow::kWindowMs / 8, true},
                                           WindowCase{"AnAnswerLongAfterTheWindowIsNotWaitedFor", AddressAnswersWindow::kLateMs, false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
