// The vantelo program as a process against a vexlo-sim process, as an operator starts it.

#include "tests/app/e2e/SimProcess.h"

#include "tests/support/WaitUntil.h"

#include <vl_link/Protocol.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

constexpr int kInitializedLimitMs = 30000;
constexpr int kEndLimitMs = 10000;

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A private runtime folder as well as a private home keeps parallel runs apart.
        runtimeFolder = dir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runtimeFolder));
        QFile::setPermissions(runtimeFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
        statusFile = dir.filePath(QStringLiteral("status.txt"));

        QString problem;
        ASSERT_TRUE(sim.Start(&problem)) << problem.toStdString();
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(kEndLimitMs);
        }
    }

    void StartProgram(const QStringList& arguments)
    {
        QFile::remove(statusFile);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VANTELO_HOME"), dir.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("VANTELO_STATUS_FILE"), statusFile);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(VL_E2E_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForStarted(kEndLimitMs)) << program.errorString().toStdString();
    }

    // The initialisation panel's text as the program last wrote it.
    QString Status() const
    {
        QFile file(statusFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
    }

    QTemporaryDir dir;
    QString runtimeFolder;
    QString statusFile;
    SimProcess sim{{QStringLiteral("--name"), QStringLiteral("VL-Proc")}};
    QProcess program;
};

// Two runs in a row: each reaches "Initialized" against the device and closes on SIGTERM as its
// window would (its options and position saved), and the first run's end leaves no lock behind
// that refuses the second.
TEST_F(ProgramProcessTest, ReachesInitializedEndsOnSigtermAndStartsAgain)
{
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        sim.Command(QStringLiteral("clear-log 1"));
        StartProgram({QStringLiteral("nss"), QStringLiteral("sip10.77.0.11")});
        ASSERT_TRUE(WaitUntil([&] { return Status() == QLatin1String("Initialized"); }, kInitializedLimitMs))
            << "status: " << Status().toStdString()
            << "; program: " << QString::fromLocal8Bit(program.readAll()).toStdString();
        const QList<int> codes = sim.TcpCodes(1);
        EXPECT_TRUE(codes.contains(protocol::Cmd_GeneralInformation));
        EXPECT_TRUE(codes.contains(protocol::Cmd_ReadPage));

        const QString settings = dir.filePath(QStringLiteral("home/Halvery.ini"));
        QFile::remove(settings);
        program.terminate();  // SIGTERM to the program's pid
        ASSERT_TRUE(program.waitForFinished(kEndLimitMs)) << "the program did not end on SIGTERM";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        QFile saved(settings);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "no settings saved at the close";
        const QByteArray text = saved.readAll();
        EXPECT_TRUE(text.contains("MainLeft")) << text.toStdString();
        EXPECT_TRUE(text.contains("ShowDisconnectMessage")) << text.toStdString();
    }
}

}  // namespace
}  // namespace vl::test
