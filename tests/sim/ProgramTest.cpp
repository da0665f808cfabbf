/*
 * Runs the simulator program as a child process and checks it end to end: discovery answered over
 * UDP from this process, start-up under a lowered open-file limit, the text control channel on
 * stdin and stdout, normal exit on termination signals, the --write-image mode, and refusal to run
 * without VL_LAB. The Program fixture owns one QProcess and gathers its standard output in
 * m_output. Start waits for a "ready" line, and Control empties that buffer before each command,
 * so the lines it returns belong to that command alone. TearDown kills any child still running, so
 * a test that ends early leaves no simulator running into the next one. The image tests use their
 * own QProcess through WriteImage.
 */
#include "RawClient.h"

#include "sim/Flash.h"
#include "sim/FlashRecords.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

namespace simtest {
namespace {

// The program as an end-to-end test runs it: started in the lab, answering discovery from another
// process, driven through its control channel.
class Program : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The child is killed only while it runs, and the wait is capped at 2 s so a child that
        // hangs cannot stall teardown.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    bool Start(const QStringList& arguments)
    {
        m_process.start(QStringLiteral(VEXLO_SIM_PROGRAM), arguments);
        // Only a "ready " that follows a newline counts. m_output is checked before Collect, so a
        // line already gathered is found without reading again. Start returns false if no such
        // line arrives within 5 s.
        return WaitUntil([this] { return m_output.contains("\nready ") || Collect().contains("\nready "); }, 5000);
    }
    QByteArray Collect()
    {
        // Output is appended, not replaced, so a marker split across two reads is still found in
        // the buffer.
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    // Sends a control command and returns its answer lines (up to "ok" or "error: ...").
    QStringList Control(const QString& command)
    {
        // The first clear and Collect drain whatever earlier commands or start-up left unread, and
        // the second clear throws it away, so the parse below sees only this command's answer.
        m_output.clear();
        Collect();
        m_output.clear();
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        // The wait ends on a final "ok" line or on any error line. Its result is ignored, so on a
        // timeout the lines gathered so far are returned.
        WaitUntil([this] {
            const QByteArray out = Collect();
            return out.endsWith("ok\n") || out.contains("error: ");
        });
        // SkipEmptyParts drops the empty piece after the last newline, so last() is the "ok" or
        // "error: ..." line that the tests compare.
        QStringList lines = QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    }
    QProcess m_process;
    // Holds the child's standard output as gathered by Collect; Control clears it for each
    // command, and the signal test clears it between runs.
    QByteArray m_output;
};

// --devices 3 gives three devices at consecutive addresses from 10.77.0.11. A single broadcast
// discovery packet must draw a reply from each, and the test records each reply's sender address.
TEST_F(Program, RunsThreeDevicesThatAnswerDiscoveryFromAnotherProcess)
{
    ASSERT_TRUE(Start({QStringLiteral("--devices"), QStringLiteral("3")})) << m_process.readAllStandardError().toStdString();
    QUdpSocket replies;
    // The reply port is bound before the broadcast, so no reply can arrive before a socket is
    // there to hold it.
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
            // The buffer is sized to the pending datagram so readDatagram takes it whole; only the
            // sender address is kept.
            QByteArray data(static_cast<qsizetype>(replies.pendingDatagramSize()), '\0');
            replies.readDatagram(data.data(), data.size(), &address);
            from.insert(address.toString());
        }
        // A set counts each address once, so repeated replies from one device cannot reach the
        // count of three.
        return from.size() == 3;
    });
    EXPECT_EQ(from, (QSet<QString>{"10.77.0.11", "10.77.0.12", "10.77.0.13"}));
    EXPECT_EQ(m_process.state(), QProcess::Running);  // runs until stopped
}

TEST_F(Program, RunsMoreDevicesThanTheSoftLimitOfOpenFilesAllows)
{
    // 200 devices hold some 400 sockets; the program starts with a soft limit of 128 open files.
    m_process.setChildProcessModifier([] {
        // The modifier runs in the child before the program starts, so only the simulator gets the
        // soft limit of 128; the hard limit read by getrlimit is written back unchanged.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 128;
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    ASSERT_TRUE(Start({QStringLiteral("--devices"), QStringLiteral("200")}))
        << m_process.readAllStandardError().toStdString();
    // Start accepts any ready line; this checks that the line reports all 200 devices.
    EXPECT_TRUE(m_output.contains("\nready 200\n"));
}

TEST_F(Program, ControlChannelSetsFaultsReadsTheLogAndPowersDevices)
{
    // The fault option aims at device 2, which has the address 10.77.0.12. The first request to
    // that device shows the fault as a reply code of 20 for command 20.
    ASSERT_TRUE(Start({QStringLiteral("--devices=2"), QStringLiteral("--reboot-ms=100"),
                       QStringLiteral("--fault=2@neither:cmd=20")}));
    RawClient client;
    ASSERT_TRUE(client.Connect(QHostAddress(QStringLiteral("10.77.0.12"))));
    EXPECT_EQ(client.Request(p::Cmd_GeneralInformation)->code, 20);
    // Faults can be replaced while the device runs. "nak:cmd=19" makes the next ping NAK (the log
    // below shows the ping as code 19) until "clear 2" removes it.
    EXPECT_EQ(Control(QStringLiteral("fault 2 nak:cmd=19")).last(), QStringLiteral("ok"));
    EXPECT_EQ(client.Request(p::Cmd_Ping)->code, p::kNak);
    EXPECT_EQ(Control(QStringLiteral("clear 2")).last(), QStringLiteral("ok"));
    EXPECT_EQ(client.Request(p::Cmd_Ping)->code, p::kAck);
    // The log shows one line per TCP request in arrival order: the information query (20) and both
    // pings (19). The NAKed ping is logged as well.
    EXPECT_EQ(Control(QStringLiteral("log 2")),
              (QStringList{"tcp 20 65534 0", "tcp 19 65534 0", "tcp 19 65534 0", "ok"}));
    EXPECT_EQ(Control(QStringLiteral("clear-log 2")).last(), QStringLiteral("ok"));
    EXPECT_EQ(Control(QStringLiteral("log 2")), QStringList{"ok"});

    // "stop" takes an address as well as the device number that "start 2" uses. Powering off
    // closes the open TCP connection, and the client sees this as UnconnectedState.
    EXPECT_EQ(Control(QStringLiteral("stop 10.77.0.12")).last(), QStringLiteral("ok"));
    EXPECT_TRUE(WaitUntil([&] { return client.Socket().state() == QAbstractSocket::UnconnectedState; }));
    // The boot count goes from 1 to 2 across the stop and start, so each power-on counts as one
    // boot.
    EXPECT_TRUE(Control(QStringLiteral("devices")).contains(QStringLiteral("device 2 10.77.0.12 VL-2 off boots=1 locked=0")));
    EXPECT_EQ(Control(QStringLiteral("start 2")).last(), QStringLiteral("ok"));
    EXPECT_TRUE(Control(QStringLiteral("devices")).contains(QStringLiteral("device 2 10.77.0.12 VL-2 on boots=2 locked=0")));
    // Both a device number beyond the two devices (9) and an unknown command get an error line
    // instead of "ok".
    EXPECT_TRUE(Control(QStringLiteral("fault 9 nak")).last().startsWith(QStringLiteral("error: ")));
    EXPECT_TRUE(Control(QStringLiteral("bogus 1")).last().startsWith(QStringLiteral("error: ")));

    // "quit" still answers "ok" before the program exits with code 0.
    EXPECT_EQ(Control(QStringLiteral("quit")).last(), QStringLiteral("ok"));
    // The process may already have ended while the answer was read; waitForFinished is false then.
    ASSERT_TRUE(m_process.state() == QProcess::NotRunning || m_process.waitForFinished(3000));
    EXPECT_EQ(m_process.exitCode(), 0);
}

TEST_F(Program, TerminationSignalsEndItNormally)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // Output from the previous round is cleared, so Start cannot match the ready line of the
        // process that was just signalled.
        m_output.clear();
        ASSERT_TRUE(Start({QStringLiteral("--devices"), QStringLiteral("2")}));
        // The signal is sent with POSIX kill, because QProcess offers no way to deliver SIGINT.
        ASSERT_EQ(::kill(static_cast<pid_t>(m_process.processId()), signal), 0);
        ASSERT_TRUE(m_process.waitForFinished(5000));
        // Killed by the signal, the process would end as a crash.
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_process.exitCode(), 0);
    }
}

// What --write-image writes: the record areas of the first device's flash and a full MAIN that
// carries packet signatures. It opens no socket, so it also runs outside the lab.
bool WriteImage(QProcess& writer, const QStringList& arguments)
{
    // VL_LAB is removed, so the writer runs as it would outside the lab.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VL_LAB"));
    writer.setProcessEnvironment(env);
    writer.start(QStringLiteral(VEXLO_SIM_PROGRAM), arguments);
    // The result only says whether the writer finished within 5 s; callers check its exit code and
    // standard error.
    return writer.waitForFinished(5000);
}

TEST_F(Program, WritesAFirmwareImageThatADeviceBootsFrom)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VL_316A.mem"));
    QProcess writer;
    ASSERT_TRUE(WriteImage(writer, {QStringLiteral("--write-image"), path, QStringLiteral("--name"), QStringLiteral("VL-Image"),
                                    QStringLiteral("--firmware"), QStringLiteral("3.16")}));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray image = file.readAll();

    // Everything from the flash base up to MAIN is record area. It must match byte for byte what
    // WriteDefaults writes for the first device's configuration with the same name.
    constexpr qsizetype kRecordAreas = p::kMainBase - p::kFlashBase;
    ASSERT_EQ(image.size(), static_cast<qsizetype>(p::kFlashSize));
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
    config.vlName = QStringLiteral("VL-Image");
    vl::sim::Flash made;
    vl::sim::FlashRecords::WriteDefaults(made, config);
    EXPECT_EQ(image.left(kRecordAreas), made.Bytes().left(kRecordAreas));
    // MAIN begins with an ACK packet built with the page id, which is the packet signature that
    // the image carries.
    EXPECT_TRUE(image.mid(kRecordAreas).startsWith(p::BuildPacket(p::kAck, p::kPageId)));
    EXPECT_NE(image.right(p::kFlashPageSize), QByteArray(p::kFlashPageSize, '\xFF'));  // MAIN runs to the end

    // Pointing imageFile at the written file makes the device boot from that image. After power-on
    // its flash must equal the image exactly.
    config.imageFile = path;
    vl::sim::Device device(config);
    ASSERT_TRUE(device.PowerOn());
    EXPECT_EQ(device.GetFlash().Bytes(), image);
    EXPECT_EQ(device.Record().vlName, QStringLiteral("VL-Image"));
    EXPECT_EQ(device.FirmwareVersion(), QStringLiteral("3.16")) << "the device does not report the firmware it runs";
    EXPECT_FALSE(device.Record().runsFromBackup);
    EXPECT_TRUE(vl::sim::FlashRecords::ParameterRecordValid(device.GetFlash(), 3));  // the backup in PAR2 too
}

TEST_F(Program, WriteImageReportsAFileItCannotWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess writer;
    // The "missing" directory does not exist, so the write fails. The writer must exit with code
    // 1, give "cannot write" as its reason, and leave no file behind.
    ASSERT_TRUE(WriteImage(writer, {QStringLiteral("--write-image"), dir.filePath(QStringLiteral("missing/VL_316A.mem"))}));
    EXPECT_EQ(writer.exitCode(), 1);
    EXPECT_TRUE(writer.readAllStandardError().contains("cannot write")) << "no reason given";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/VL_316A.mem"))));
}

TEST_F(Program, RefusesToRunOutsideTheLabAndExplainsItsSwitches)
{
    QProcess outside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VL_LAB"));
    outside.setProcessEnvironment(env);
    // Without VL_LAB the program exits with code 2, even when the device list it was given is
    // valid.
    outside.start(QStringLiteral(VEXLO_SIM_PROGRAM), {QStringLiteral("--devices"), QStringLiteral("1")});
    ASSERT_TRUE(outside.waitForFinished(3000));
    EXPECT_EQ(outside.exitCode(), 2);

    QProcess help;
    // --help runs with the normal environment and prints the usage text to standard output.
    help.start(QStringLiteral(VEXLO_SIM_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(3000));
    EXPECT_TRUE(help.readAllStandardOutput().contains("--devices N"));
}

}  // namespace
}  // namespace simtest
