#include "RawClient.h"

#include <QProcess>

namespace simtest {
namespace {

// The program as an end-to-end test runs it: started in the lab, answering discovery from another
// process, driven through its control channel.
class Program : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    bool Start(const QStringList& arguments)
    {
        m_process.start(QStringLiteral(VEXLO_SIM_PROGRAM), arguments);
        return WaitUntil([this] { return m_output.contains("\nready ") || Collect().contains("\nready "); }, 5000);
    }
    QByteArray Collect()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    // Sends a control command and returns its answer lines (up to "ok" or "error: ...").
    QStringList Control(const QString& command)
    {
        m_output.clear();
        Collect();
        m_output.clear();
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        WaitUntil([this] {
            const QByteArray out = Collect();
            return out.endsWith("ok\n") || out.contains("error: ");
        });
        QStringList lines = QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    }
    QProcess m_process;
    QByteArray m_output;
};

TEST_F(Program, RunsThreeDevicesThatAnswerDiscoveryFromAnotherProcess)
{
    ASSERT_TRUE(Start({QStringLiteral("--devices"), QStringLiteral("3")})) << m_process.readAllStandardError().toStdString();
    QUdpSocket replies;
    ASSERT_TRUE(replies.bind(QHostAddress::AnyIPv4, p::kDiscoveryReplyPort));
    QByteArray payload;
    for (const quint8 b : p::kDiscoveryPayload)
        payload.append(static_cast<char>(b));
    QUdpSocket sender;
    sender.writeDatagram(p::BuildPacket(p::Cmd_Discovery, p::kDefaultId, payload), QHostAddress::Broadcast,
                         p::kDiscoveryDevicePort);
    QSet<QString> from;
    WaitUntil([&] {
        while (replies.hasPendingDatagrams()) {
            QHostAddress address;
            QByteArray data(static_cast<qsizetype>(replies.pendingDatagramSize()), '\0');
            replies.readDatagram(data.data(), data.size(), &address);
            from.insert(address.toString());
        }
        return from.size() == 3;
    });
    EXPECT_EQ(from, (QSet<QString>{"10.77.0.11", "10.77.0.12", "10.77.0.13"}));
    EXPECT_EQ(m_process.state(), QProcess::Running);  // runs until stopped
}

TEST_F(Program, ControlChannelSetsFaultsReadsTheLogAndPowersDevices)
{
    ASSERT_TRUE(Start({QStringLiteral("--devices=2"), QStringLiteral("--reboot-ms=100"),
                       QStringLiteral("--fault=2@neither:cmd=20")}));
    RawClient client;
    ASSERT_TRUE(client.Connect(QHostAddress(QStringLiteral("10.77.0.12"))));
    EXPECT_EQ(client.Request(p::Cmd_GeneralInformation)->code, 20);
    EXPECT_EQ(Control(QStringLiteral("fault 2 nak:cmd=19")).last(), QStringLiteral("ok"));
    EXPECT_EQ(client.Request(p::Cmd_Ping)->code, p::kNak);
    EXPECT_EQ(Control(QStringLiteral("clear 2")).last(), QStringLiteral("ok"));
    EXPECT_EQ(client.Request(p::Cmd_Ping)->code, p::kAck);
    EXPECT_EQ(Control(QStringLiteral("log 2")),
              (QStringList{"tcp 20 65534 0", "tcp 19 65534 0", "tcp 19 65534 0", "ok"}));
    EXPECT_EQ(Control(QStringLiteral("clear-log 2")).last(), QStringLiteral("ok"));
    EXPECT_EQ(Control(QStringLiteral("log 2")), QStringList{"ok"});

    EXPECT_EQ(Control(QStringLiteral("stop 10.77.0.12")).last(), QStringLiteral("ok"));
    EXPECT_TRUE(WaitUntil([&] { return client.Socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(Control(QStringLiteral("devices")).contains(QStringLiteral("device 2 10.77.0.12 VL-2 off boots=1 locked=0")));
    EXPECT_EQ(Control(QStringLiteral("start 2")).last(), QStringLiteral("ok"));
    EXPECT_TRUE(Control(QStringLiteral("devices")).contains(QStringLiteral("device 2 10.77.0.12 VL-2 on boots=2 locked=0")));
    EXPECT_TRUE(Control(QStringLiteral("fault 9 nak")).last().startsWith(QStringLiteral("error: ")));
    EXPECT_TRUE(Control(QStringLiteral("bogus 1")).last().startsWith(QStringLiteral("error: ")));

    EXPECT_EQ(Control(QStringLiteral("quit")).last(), QStringLiteral("ok"));
    // The process may already have ended while the answer was read; waitForFinished is false then.
    ASSERT_TRUE(m_process.state() == QProcess::NotRunning || m_process.waitForFinished(3000));
    EXPECT_EQ(m_process.exitCode(), 0);
}

TEST_F(Program, RefusesToRunOutsideTheLabAndExplainsItsSwitches)
{
    QProcess outside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VL_LAB"));
    outside.setProcessEnvironment(env);
    outside.start(QStringLiteral(VEXLO_SIM_PROGRAM), {QStringLiteral("--devices"), QStringLiteral("1")});
    ASSERT_TRUE(outside.waitForFinished(3000));
    EXPECT_EQ(outside.exitCode(), 2);

    QProcess help;
    help.start(QStringLiteral(VEXLO_SIM_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(3000));
    EXPECT_TRUE(help.readAllStandardOutput().contains("--devices N"));
}

}  // namespace
}  // namespace simtest
