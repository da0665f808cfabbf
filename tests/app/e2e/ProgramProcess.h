#pragma once

// The vantelo program as a process against a vexlo-sim process, as an operator starts it, in a
// private home and runtime folder.

#include "tests/app/e2e/SimProcess.h"

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vl::test {

inline constexpr int kInitializedLimitMs = 30000;
inline constexpr int kEndLimitMs = 10000;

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

}  // namespace vl::test
