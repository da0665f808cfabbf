#pragma once

// Wizard runs finished through the main window into simulated devices: two devices,
// 10.77.0.11 ("VL-1") and 10.77.0.12 ("VL-2"), restarting quickly after a save, the program
// started against them, and the run's answers set directly as the pages before frame 19 would
// have stored them.

#include "wizards/WizardFinish.h"

#include "devicelist/frmSelectVL.h"
#include "program/ConnectionFlow.h"
#include "program/DeviceBinding.h"
#include "shell/MainMenus.h"
#include "shell/MainWindowBody.h"
#include "shell/PanelSwitcher.h"
#include "shell/frmMain.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "sim/Device.h"
#include "sim/Fault.h"
#include "sim/RecordScope.h"
#include "sim/Simulator.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/app/e2e/DeviceListE2E.h"
#include "tests/support/AnotherUnit.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/WaitUntil.h"

#include "program/AppState.h"
#include "program/CommandLine.h"

#include "controller/frmLogin.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace vl::test {

using vl::app::DeviceBinding;
using vl::app::WizardPanel;
using vl::app::frmSelectVL;

inline constexpr int kConnectLimitMs = 20000;
inline const QString kSecondVLCaption = QStringLiteral("Updated VL List - Select Second VL for automatic configuration");

// Two simulated devices, 10.77.0.11 ("VL-1") and 10.77.0.12 ("VL-2"), restarting quickly after a
// save, and the main window.
class WizardFinishLabTest : public ::testing::Test {
protected:
    void StartDevices(qint32 channelList1 = 2047, qint32 channelList2 = 2047,
                      const std::function<void(vl::sim::DeviceConfig&)>& adjustPartner = {})
    {
        ASSERT_TRUE(home.IsValid());
        for (int index = 0; index < 2; ++index) {
            vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(index);
            config.FillIdentityFromAddress();
            config.rebootMs = 300;
            config.channelList = index == 0 ? channelList1 : channelList2;
            if (index == 1 && adjustPartner)
                adjustPartner(config);
            simulator.AddDevice(config);
        }
        QString error;
        ASSERT_TRUE(simulator.Start(&error)) << error.toStdString();
    }

    void TearDown() override
    {
        window.reset();
        simulator.Stop();
    }

    QString Mac(int index) { return simulator.At(index).Record().macAddress; }

    // Starts the program with `commandLine`; without an address the device list opens and the
    // first device is chosen there.
    void StartProgram(const QString& commandLine)
    {
        ASSERT_TRUE(vl::app::ReadCommandLine(commandLine, vl::app::ProgramSwitches()));
        std::unique_ptr<DeviceListScript> onList;
        if (!commandLine.contains(QLatin1String("sip")))
            onList = ChooseInList(0);
        window = std::make_unique<vl::app::frmMain>();
        window->show();
        window->Form_Activate();
        ASSERT_TRUE(window->FirstActivationDone());
        if (onList) {
            ASSERT_TRUE(onList->WaitUntilRan(kConnectLimitMs)) << "the device list did not open";
        }
        ASSERT_TRUE(WaitForInitialized());
    }

    bool WaitForInitialized()
    {
        return WaitUntil([this] {
            return window->StatusText(2) == QLatin1String("Initialized")
                   && window->gobjVL()->ConnectionState() == vlConnected;
        }, kConnectLimitMs);
    }

    // The next device list chooses device `index` (or closes without a choice for -1) once it has
    // listed it, noting its caption.
    std::unique_ptr<DeviceListScript> ChooseInList(int index)
    {
        const QString mac = index < 0 ? Mac(0) : Mac(index);
        return std::make_unique<DeviceListScript>([this, mac, index](frmSelectVL& list) {
            ScanWatch scans(list);
            ASSERT_TRUE(scans.WaitFor(mac, QStringLiteral("Online"))) << "the device was never listed";
            captions.push_back(list.windowTitle());
            if (index < 0) {
                list.cmdCancel_Click();
                return;
            }
            list.flxVL->SelectRow(RowOfMAC(*list.flxVL, mac));
            list.cmdSelect_Click();
        });
    }

    // While it lives, a device list that opens fails the test and is closed.
    static std::unique_ptr<DeviceListScript> NoList()
    {
        return std::make_unique<DeviceListScript>([](frmSelectVL&) { ADD_FAILURE() << "the device list opened"; });
    }

    // Device `index` has restarted after a write (its start `boots` in all) and the program is
    // connected to it again, its set-up complete.
    bool ConnectedAgainTo(int index, int boots = 2)
    {
        return WaitUntil([this, index, boots] {
            return simulator.At(index).Boots() == boots && window->StatusText(2) == QLatin1String("Initialized")
                   && window->gobjVL()->ConnectionState() == vlConnected
                   && DeviceBinding::ConnectedMac(window->gobjVL()) == Mac(index);
        }, kConnectLimitMs);
    }

    WizardPanel& Wizard() const { return *qobject_cast<WizardPanel*>(window->Body()->PanelWidget(6)); }

    // The wizard panel shown with a fresh run past frame 0 (the other panels locked, as its Next
    // does); the answers are then set on the returned run.
    std::shared_ptr<vl::app::clsWizard> StartRun()
    {
        EXPECT_TRUE(window->ShowPanel(6, false));
        window->Panels()->LockAllViews(6);
        Wizard().Engine().SetRunningButtons();
        return Wizard().Engine().mobjWizard();
    }

    // Frame 19 made current, as the last page's Next does.
    void ArriveAtFinish()
    {
        vl::app::WizardEngine& engine = Wizard().Engine();
        const auto run = engine.mobjWizard();
        engine.SetFrameVisible(run->lngCurrentFrame(), false);
        run->set_lngCurrentFrame(vl::app::kFinishingFrame);
        engine.WZ_Navigate(-1);  // only the page change
        ASSERT_EQ(Wizard().WZ_cmdNext->text(), QStringLiteral("Finish"));
        ASSERT_TRUE(Wizard().WZ_cmdNext->isEnabled());
    }

    // A run of the bridge pair below on `channel`, standing on frame 19.
    std::shared_ptr<vl::app::clsWizard> BridgePairAtFinish(qint32 channel)
    {
        const auto run = StartRun();
        SetBridgePair(*run, channel);
        ArriveAtFinish();
        return run;
    }

public:
    // A bridge pair with a serial-to-serial UDP connection; each device keeps its own address.
    static void SetBridgePair(vl::app::clsWizard& run, qint32 channel)
    {
        run.set_WizardType(2);
        run.set_lngNumberOfVLsToConfigure(2);
        run.set_lngTypeOfSerialConfiguration(0);
        vl::app::clsWirelessProfile& WP = *run.Wireless_Profile();
        WP.set_lngNetwork_Type(6);
        WP.set_strNetwork_Name(QStringLiteral("Yard Link"));
        WP.set_lngChannel_ID(channel);
        WP.set_lngACKTimer(324);
        const struct {
            vl::app::clsVL_Wizard& vl;
            const char* name;
            const char* ip;
            const char* gateway;
            qint32 baud;
        } devices[] = {
            {*run.VL_1(), "Gate North", "10.77.0.11", "10.77.0.1", 19200},
            {*run.VL_2(), "Gate South", "10.77.0.12", "10.77.0.2", 38400},
        };
        for (const auto& d : devices) {
            d.vl.set_strVL_Name(QString::fromLatin1(d.name));
            d.vl.set_strIP_Address(QString::fromLatin1(d.ip));
            d.vl.set_strSubnet_Mask(QStringLiteral("255.255.255.0"));
            d.vl.set_strGateway(QString::fromLatin1(d.gateway));
            d.vl.set_lngSerial_Enabled(1);
            d.vl.set_lngSerial_Transport_Type(1);
            d.vl.set_lngSerial_Baud_Rate(d.baud);
        }
    }

protected:
    // A property of the parameter record in device `index`'s flash (PAR1), as the device holds it.
    QVariant FlashParameter(int index, const char* property, qint32 key = 0)
    {
        const QByteArray bytes = simulator.At(index).GetFlash().Area(2);
        vl::sim::RecordScope scope;
        for (qint32 page = 0; page < kParImagePages; ++page) {
            const qsizetype from = static_cast<qsizetype>(page) * kImagePageSize;
            if (from + kImagePageSize <= bytes.size())
                std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()) + from, kImagePageSize,
                            bytPar1Image[static_cast<std::size_t>(page)].begin());
        }
        return clsParameter_1().Property(QLatin1String(property), key);
    }

    void ExpectDevice(int index, const std::vector<std::pair<const char*, QVariant>>& expected)
    {
        for (const auto& [property, value] : expected)
            EXPECT_EQ(FlashParameter(index, property), value) << "device " << index + 1 << ": " << property;
    }

    bool Pending() const { return vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending; }

    std::vector<qint32> VisibleFrames() const
    {
        std::vector<qint32> frames;
        for (int frame = 0; frame < vl::app::kWizardFrameCount; ++frame)
            if (!Wizard().WZ_frmMain(frame)->isHidden())
                frames.push_back(frame);
        return frames;
    }

    // The operator can leave the wizard: no panel or tool button locked, the File menu usable.
    void ExpectViewsFree() const
    {
        for (int view = 0; view < 8; ++view)
            EXPECT_FALSE(window->Panels()->mablnViewLocked(view)) << "view " << view;
        EXPECT_TRUE(window->Menus()->mnuFile->menuAction()->isEnabled());
        EXPECT_TRUE(window->Menus()->mnuFileScanForVLs->isEnabled());
    }

    // Every login dialog that opens from now on gets `password`, as the operator would type it.
    void AnswerLoginDialogsWith(const QString& password)
    {
        QObject::connect(&loginTypist, &QTimer::timeout, [password] {
            auto* dialog = qobject_cast<vl::link::frmLogin*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                dialog->txtPassword->setText(password);
                dialog->cmdOK->click();
            }
        });
        loginTypist.start(10);
    }

    ProgramTestHome home;
    ScriptedMsgBoxes boxes;
    vl::sim::Simulator simulator;
    std::unique_ptr<vl::app::frmMain> window;
    QStringList captions;
    QTimer loginTypist;
};

}  // namespace vl::test
