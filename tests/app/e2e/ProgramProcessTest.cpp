// The vantelo program as a process against a vexlo-sim process, as an operator starts it.

#include "tests/app/e2e/ProgramProcess.h"

#include <vl_link/Protocol.h>

#include <QFile>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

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
