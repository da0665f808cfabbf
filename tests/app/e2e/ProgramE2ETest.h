#pragma once

#include "tests/app/ProgramTestHome.h"
#include "tests/app/e2e/SimProcess.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/WaitUntil.h"

#include "program/CommandLine.h"
#include "shell/frmMain.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace vl::test {

// The program's main window in the test process, its devices a vexlo-sim process, in a private
// home; the window goes before the simulator when the test ends.
class ProgramE2ETest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.IsValid()); }

    void TearDown() override
    {
        window.reset();
        if (sim) {
            EXPECT_FALSE(sim->Stop()) << "vexlo-sim did not end on SIGTERM";
        }
        sim.reset();
    }

    void StartSim(const QStringList& arguments)
    {
        sim = std::make_unique<SimProcess>(arguments);
        QString problem;
        ASSERT_TRUE(sim->Start(&problem)) << problem.toStdString();
    }

    // The program's start with these switches: the window loads, shows and runs its first
    // activation.
    void StartProgram(const QString& commandLine)
    {
        ASSERT_TRUE(vl::app::ReadCommandLine(commandLine, vl::app::ProgramSwitches()));
        window = std::make_unique<vl::app::frmMain>();
        window->show();
        window->Form_Activate();
        ASSERT_TRUE(window->FirstActivationDone());
    }

    bool Initialized() const
    {
        return window->StatusText(1) == QLatin1String("Connected") &&
               window->StatusText(2) == QLatin1String("Initialized");
    }

    // Waits until the window shows the device connected and initialised; a failure names the
    // status bar and what the simulator printed.
    ::testing::AssertionResult WaitForInitialized(int limitMs = kConnectLimitMs)
    {
        if (WaitUntil([this] { return Initialized(); }, limitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "status: " << window->StatusText(0).toStdString() << " / " << window->StatusText(1).toStdString()
               << " / " << window->StatusText(2).toStdString() << "; simulator: " << sim->Output().toStdString();
    }

    // A ceiling only: a passing test goes on as soon as the window is connected.
    static constexpr int kConnectLimitMs = 20000;

    ProgramTestHome home;
    ScriptedMsgBoxes boxes;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<vl::app::frmMain> window;
};

}  // namespace vl::test
