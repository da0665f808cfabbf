#pragma once

#include "shell/frmMain.h"

#include "devicelist/frmSelectVL.h"
#include "program/AppState.h"
#include "program/CommandLine.h"
#include "program/RegistrySettings.h"
#include "widgets/DeviceListGrid.h"

#include "sim/Device.h"
#include "sim/Simulator.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/app/e2e/DeviceListE2E.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vl::test {

// Answers the device list each time it opens, as long as it lives: `script` runs on it (a choice,
// a bulk start) and the list is closed afterwards if still open. Without a script the list is not
// expected at all: it is closed with a failure. The script starts between two scans only.
class EveryDeviceList {
public:
    explicit EveryDeviceList(std::function<void(vl::app::frmSelectVL&)> script = {}) : m_script(std::move(script))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
    }

    // The script that picks unit `n` once it is listed.
    static std::function<void(vl::app::frmSelectVL&)> Pick(int n)
    {
        return [n](vl::app::frmSelectVL& list) {
            if (!WaitUntilListed(list, n))
                return;
            ClickRowOf(list, n);
            list.cmdSelect->click();
        };
    }

    static bool WaitUntilListed(vl::app::frmSelectVL& list, int n)
    {
        const QPointer<vl::app::frmSelectVL> alive(&list);
        const bool listed = WaitUntil([&] { return alive && RowOfMAC(*alive->flxVL, DeviceMAC(n)) != 0; }, 10000);
        EXPECT_TRUE(listed) << "unit " << n << " was never listed";
        return listed && alive;
    }

    int Opened() const { return m_opened; }

private:
    void Poll()
    {
        QPointer<vl::app::frmSelectVL> list = qobject_cast<vl::app::frmSelectVL*>(QApplication::activeModalWidget());
        if (m_busy || !list || !list->isVisible() || list->mblnScanInProgress)
            return;
        m_busy = true;
        ++m_opened;
        if (m_script)
            m_script(*list);
        else
            ADD_FAILURE() << "the device list opened";
        if (list && !list->Unloaded() && list->isVisible() && !list->mblnExiting)
            list->cmdCancel_Click();
        m_busy = false;
    }

    std::function<void(vl::app::frmSelectVL&)> m_script;
    QTimer m_poll;
    bool m_busy = false;
    int m_opened = 0;
};

// The program's main window in this process over simulated devices that also answer the device
// list's discovery: unit n (1-based) at DeviceIP(n) with the MAC DeviceMAC(n). Public: the rows of
// a table reach it.
class MainWindowOnSimulator : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        vl::link::SetTimings(ShortLinkTimings());
    }

    void TearDown() override
    {
        lists.reset();
        window.reset();
        simulator.Stop();
        vl::link::ResetTimings();
    }

    // Adds unit `n` with the simulator's defaults for it, then `adjust`; starts them all at `start`.
    vl::sim::Device& AddUnit(int n, const std::function<void(vl::sim::DeviceConfig&)>& adjust = {})
    {
        vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(n - 1);
        config.rebootMs = 100;
        if (adjust)
            adjust(config);
        return simulator.AddDevice(config);
    }
    void StartUnits()
    {
        QString error;
        ASSERT_TRUE(simulator.Start(&error)) << error.toStdString();
    }
    vl::sim::Device& Unit(int n) { return simulator.At(n - 1); }

    // From the program's next start on, the device list scans at the quickest of the operator's
    // scan rates (the program reads it from its settings at its start): a test that waits for the
    // list to see a unit go and another come waits a scan interval of 1.2 s for each, not 5.2 s.
    static void ListsScanAtTheQuickestRate()
    {
        vl::app::ProgramOptions options = vl::app::ProgramState().options;
        options.glngShowScanRate = 5;
        ASSERT_TRUE(vl::app::SaveRegistrySettings(options));
    }

    // The program started with `commandLine`; the device list, whenever it opens, runs `script`.
    void StartProgram(const QString& commandLine, std::function<void(vl::app::frmSelectVL&)> script = {})
    {
        ASSERT_TRUE(vl::app::ReadCommandLine(commandLine, vl::app::ProgramSwitches()));
        lists.emplace(std::move(script));
        window = std::make_unique<vl::app::frmMain>();
        window->show();
        window->Form_Activate();
        ASSERT_TRUE(window->FirstActivationDone());
    }

    // From now on the device list, whenever it opens, runs `script` (none: it must not open).
    void AnswerTheListWith(std::function<void(vl::app::frmSelectVL&)> script)
    {
        lists.reset();
        lists.emplace(std::move(script));
    }

    bool ConnectedTo(int n) const
    {
        const clsEthernetController* vl = window ? window->gobjVL() : nullptr;
        return vl && vl->ConnectionState() == vlConnected && window->StatusText(2) == QLatin1String("Initialized")
            && vl->Parameter_1()->strIP_Address() == DeviceIP(n);
    }

    void Choose(const char* item)
    {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    ProgramTestHome home;
    ScriptedMsgBoxes boxes;
    vl::sim::Simulator simulator;
    std::unique_ptr<vl::app::frmMain> window;
    std::optional<EveryDeviceList> lists;
};

}  // namespace vl::test
