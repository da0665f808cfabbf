// The whole program walking a universal wizard run page by page: the main window connected to a
// simulated device, every page answered with the mouse and the keyboard as the operator does, from
// frame 0 through the wireless, Ethernet and serial pages to Finish on frame 19; the device is then
// written, restarts and is connected again, and its parameter record holds the answers given.
// With VL_SCREENSHOT_DIR set, the main window is saved there at every page (frameNN.png).

#include "wizards/EthernetPages.h"
#include "wizards/WirelessPages.h"
#include "wizards/WizardFinish.h"

#include "program/AppState.h"
#include "program/CommandLine.h"
#include "program/ConnectionFlow.h"
#include "shell/MainWindowBody.h"
#include "shell/frmMain.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "sim/RecordScope.h"
#include "sim/Simulator.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/app/wizards/wizardpages_network/WizardPagesHarness.h"
#include "tests/support/ModalOperator.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vl::test {
namespace {

using vl::app::WizardPanel;

constexpr int kConnectLimitMs = 20000;
const QString kDeviceAddress = QStringLiteral("10.77.0.11");

class WizardWalkLabTest : public ::testing::Test {
protected:
    // One simulated device at 10.77.0.11 ("VL-1", a serial port, channels 1 to 11) restarting
    // quickly after a save; the main window connected to it and active.
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
        config.FillIdentityFromAddress();
        config.rebootMs = 300;
        config.channelList = 0x07FF;
        simulator.AddDevice(config);
        QString error;
        ASSERT_TRUE(simulator.Start(&error)) << error.toStdString();

        ASSERT_TRUE(vl::app::ReadCommandLine(QStringLiteral("nss sip") + kDeviceAddress, vl::app::ProgramSwitches()));
        window = std::make_unique<vl::app::frmMain>();
        window->show();
        window->Form_Activate();
        ASSERT_TRUE(window->FirstActivationDone());
        ASSERT_TRUE(WaitForInitialized()) << "the program did not connect to the device";
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        simulator.Stop();
    }

    bool WaitForInitialized()
    {
        return WaitUntil([this] {
            return window->StatusText(2) == QLatin1String("Initialized")
                   && window->gobjVL()->ConnectionState() == vlConnected;
        }, kConnectLimitMs);
    }

    WizardPanel& Wizard() const { return *qobject_cast<WizardPanel*>(window->Body()->PanelWidget(6)); }
    vl::app::clsWizard& Run() const { return *Wizard().Engine().mobjWizard(); }
    qint32 Current() const { return Run().lngCurrentFrame(); }
    QRadioButton* Option(int index) const { return Wizard().WZ_optWizard[static_cast<std::size_t>(index)]; }
    template <typename Page>
    Page& PageOf(int frame) const
    {
        return dynamic_cast<Page&>(*Wizard().Engine().Page(frame));
    }
    template <typename W>
    W* Find(const QString& name) const
    {
        W* widget = Wizard().findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit* Box(const char* name) const { return Find<QLineEdit>(QString::fromLatin1(name)); }

    static QWidget* Focus() { return QApplication::focusWidget(); }

    // Tabs until `target` has the focus; fails when two rounds of the window do not reach it.
    static void TabTo(QWidget* target)
    {
        for (int presses = 0; presses < 80 && Focus() != target; ++presses) {
            ASSERT_NE(Focus(), nullptr);
            QTest::keyClick(Focus(), Qt::Key_Tab);
        }
        ASSERT_EQ(Focus(), target) << target->objectName().toStdString() << " not reached, focus on "
                                   << (Focus() ? Focus()->objectName().toStdString() : std::string("nothing"));
    }

    // Replaces the box's text as typed at the keyboard.
    static void TypeInto(QLineEdit* box, const QString& text)
    {
        TabTo(box);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(box, text);
        EXPECT_EQ(box->text(), text);
    }

    // Next clicked with the mouse; the page shown lays itself out before the next input.
    void ClickNext()
    {
        Click(Wizard().WZ_cmdNext);
        QCoreApplication::processEvents();
    }

    // Next pressed with Space once tabbed to.
    void PressNext()
    {
        TabTo(Wizard().WZ_cmdNext);
        QTest::keyClick(Wizard().WZ_cmdNext, Qt::Key_Space);
        QCoreApplication::processEvents();
    }

    // The main window as it stands, saved when asked for.
    void Shoot(const QString& suffix = {})
    {
        const QString folder = qEnvironmentVariable("VL_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("frame%1%2.png").arg(Current(), 2, 10, QLatin1Char('0')).arg(suffix);
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name))) << name.toStdString();
    }

    // Arrived on `frame`: it is the one page shown.
    void Arrived(qint32 frame)
    {
        ASSERT_EQ(Current(), frame);
        for (qint32 other = 0; other < vl::app::kWizardFrameCount; ++other)
            ASSERT_EQ(Wizard().WZ_frmMain(other)->isHidden(), other != frame) << "frame " << other;
        Shoot();
    }

    // A property of the parameter record in the device's flash (PAR1), as the device holds it.
    QVariant FlashParameter(const char* property, qint32 key = 0)
    {
        const QByteArray bytes = simulator.At(0).GetFlash().Area(2);
        vl::sim::RecordScope scope;
        for (qint32 page = 0; page < kParImagePages; ++page) {
            const qsizetype from = static_cast<qsizetype>(page) * kImagePageSize;
            if (from + kImagePageSize <= bytes.size())
                std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()) + from, kImagePageSize,
                            bytPar1Image[static_cast<std::size_t>(page)].begin());
        }
        return clsParameter_1().Property(QLatin1String(property), key);
    }

    ProgramTestHome home;
    ScriptedMsgBoxes boxes;
    vl::sim::Simulator simulator;
    std::unique_ptr<vl::app::frmMain> window;
};

TEST_F(WizardWalkLabTest, UniversalWizardWalkedToFinishWritesTheAnswersIntoTheDevice)
{
    ASSERT_TRUE(window->ShowPanel(6, false));
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(Arrived(0));
    EXPECT_EQ(Wizard().WZ_cmdNext->text(), QStringLiteral("Start >"));

    // Frames 0 to 3: the universal wizard, not through an access point, a peer-to-peer network,
    // one device.
    ASSERT_NO_FATAL_FAILURE(Click(Option(0)));
    ASSERT_NO_FATAL_FAILURE(ClickNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(1));
    EXPECT_EQ(Run().VL_1()->strIP_Address(), kDeviceAddress) << "frame 0 seeds the device from the connected one";
    ASSERT_NO_FATAL_FAILURE(Click(Option(4)));
    EXPECT_EQ(Focus(), Wizard().WZ_cmdNext);
    ASSERT_NO_FATAL_FAILURE(ClickNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(2));
    ASSERT_NO_FATAL_FAILURE(Click(Option(6)));
    ASSERT_NO_FATAL_FAILURE(PressNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(3));
    ASSERT_NO_FATAL_FAILURE(Click(Option(7)));
    ASSERT_NO_FATAL_FAILURE(ClickNext());

    // Frames 4 to 6: the network's name, its channel from the device's list, a WEP key typed in
    // the key dialog.
    ASSERT_NO_FATAL_FAILURE(Arrived(4));
    ASSERT_NO_FATAL_FAILURE(TypeInto(PageOf<vl::app::NetworkNamePage>(4).WZ_txtNetworkName, QStringLiteral("Shore Net")));
    ASSERT_NO_FATAL_FAILURE(PressNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(5));
    QComboBox* channel = PageOf<vl::app::ChannelPage>(5).WZ_cmbChannelId;
    ASSERT_NO_FATAL_FAILURE(TabTo(channel));
    QTest::keyClick(channel, Qt::Key_9);
    EXPECT_EQ(channel->currentText(), QStringLiteral("Channel 9"));
    ASSERT_NO_FATAL_FAILURE(ClickNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(6));
    auto& encryption = PageOf<vl::app::EncryptionPage>(6);
    ASSERT_NO_FATAL_FAILURE(Click(encryption.WZ_optEncryption[0]));
    {
        ModalOperator keys("frmConfigureKeys", TypeKeyThenOK(QStringLiteral("abcde")));
        ASSERT_NO_FATAL_FAILURE(Click(encryption.WZ_cmdConfigure[1]));
        ASSERT_EQ(keys.Opened(), 1) << "the key dialog did not open";
    }
    // The test's window system hands the activation back to no window when the dialog closes; the
    // operator's next click into the main window does.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Shoot(QStringLiteral("-key"));
    ASSERT_NO_FATAL_FAILURE(ClickNext());

    // Frames 7 and 9: the device's name; its own address kept, with a static source, another
    // gateway.
    ASSERT_NO_FATAL_FAILURE(Arrived(7));
    ASSERT_NO_FATAL_FAILURE(TypeInto(PageOf<vl::app::EthernetNamePage>(7).WZ_txtVLName, QStringLiteral("Dock North")));
    ASSERT_NO_FATAL_FAILURE(PressNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(9));
    auto& ip = PageOf<vl::app::EthernetIPPage>(9);
    EXPECT_EQ(ip.WZ_txtIPAddress->text(), kDeviceAddress);
    ASSERT_NO_FATAL_FAILURE(TypeInto(ip.WZ_txtIPAddress, kDeviceAddress));
    ASSERT_NO_FATAL_FAILURE(TypeInto(ip.WZ_txtSubnetMask, QStringLiteral("255.255.255.0")));
    ASSERT_NO_FATAL_FAILURE(TypeInto(ip.WZ_txtGateway, QStringLiteral("10.77.0.254")));
    ASSERT_NO_FATAL_FAILURE(Click(ip.WZ_optDHCP[2]));
    ASSERT_NO_FATAL_FAILURE(ClickNext());

    // Frames 11 to 18: the serial port used, serial-to-Ethernet over UDP to a server on port
    // 4001, 19200 baud, the serial defaults.
    ASSERT_NO_FATAL_FAILURE(Arrived(11));
    ASSERT_NO_FATAL_FAILURE(Click(Option(19)));
    EXPECT_EQ(Focus(), Wizard().WZ_cmdNext);
    ASSERT_NO_FATAL_FAILURE(PressNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(12));
    EXPECT_FALSE(Option(21)->isEnabled()) << "one device cannot be serial-to-serial";
    EXPECT_TRUE(Option(22)->isChecked());
    ASSERT_NO_FATAL_FAILURE(ClickNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(13));
    ASSERT_NO_FATAL_FAILURE(Click(Option(24)));
    ASSERT_NO_FATAL_FAILURE(ClickNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(15));
    ASSERT_NO_FATAL_FAILURE(TypeInto(Box("WZ_txtPortNumber"), QStringLiteral("4001")));
    ASSERT_NO_FATAL_FAILURE(TypeInto(Box("WZ_txtServerIPAddress"), QStringLiteral("10.77.0.99")));
    ASSERT_NO_FATAL_FAILURE(TypeInto(Box("WZ_txtServerSubnet"), QStringLiteral("255.255.255.0")));
    ASSERT_NO_FATAL_FAILURE(PressNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(16));
    auto* baud = Find<QComboBox>(QStringLiteral("WZ_cmbBaudRate_0"));
    ASSERT_NE(baud, nullptr);
    ASSERT_EQ(baud->currentText(), QStringLiteral("9600"));
    ASSERT_NO_FATAL_FAILURE(TabTo(baud));
    QTest::keyClick(baud, Qt::Key_Down);
    EXPECT_EQ(baud->currentText(), QStringLiteral("19200"));
    ASSERT_NO_FATAL_FAILURE(ClickNext());
    ASSERT_NO_FATAL_FAILURE(Arrived(18));
    EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("WZ_optSerialMode_0"))->isChecked()) << "the defaults are offered";
    ASSERT_NO_FATAL_FAILURE(PressNext());

    ASSERT_NO_FATAL_FAILURE(Arrived(vl::app::kFinishingFrame));
    ASSERT_EQ(Wizard().WZ_cmdNext->text(), QStringLiteral("Finish"));
    std::vector<qint32> path;
    for (qint32 frame = 0; frame < vl::app::kWizardFrameCount; ++frame) {
        if (Wizard().Engine().ablnFrameVisited(frame))
            path.push_back(frame);
    }
    EXPECT_EQ(path, (std::vector<qint32>{0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13, 15, 16, 18, 19}));
    EXPECT_TRUE(boxes.shown().empty()) << "no page asked or refused anything";
    const auto run = Wizard().Engine().mobjWizard();
    ASSERT_NO_FATAL_FAILURE(ClickNext());

    // The device took the run and restarted; the wizard stands on a fresh frame 0.
    EXPECT_NE(Wizard().Engine().mobjWizard(), run);
    EXPECT_EQ(Current(), 0);
    EXPECT_FALSE(Wizard().WZ_frmMain(0)->isHidden());
    EXPECT_TRUE(Wizard().WZ_frmMain(vl::app::kFinishingFrame)->isHidden());
    EXPECT_FALSE(vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending);
    const std::vector<std::pair<const char*, QVariant>> expected = {
        {"strVL_Name", "Dock North"},
        {"strIP_Address", "10.77.0.11"},
        {"strSubnet_Mask", "255.255.255.0"},
        {"strGateway", "10.77.0.254"},
        {"lngDHCP_Enabled", 0},
        {"strNetwork_Name", "Shore Net"},
        {"strProfile_Name", "Shore Net"},
        {"lngNetwork_Type", 3},
        {"lngChannel_ID", 9},
        {"lngACKTimer", 324},
        {"lngWEP_Status", 1},
        {"lngWEP_Index", 1},
        {"lngPort_Enabled_1", 1},
        {"lngBaud_Rate_1", 19200},
        {"lngSerial_Transport_Type_1", 1},
        {"lngSerial_Destination_Port_1", 4001},
        {"strSerial_IP_1", "10.77.0.99"},
        {"strSerial_Mask_1", "255.255.255.0"},
        {"lngSerial_Duration_Time_1", 0},
        {"lngSerial_MTU_Size_1", 0},
    };
    for (const auto& [property, value] : expected)
        EXPECT_EQ(FlashParameter(property), value) << property;
    EXPECT_EQ(FlashParameter("lngWEP_Length", 1), 5);
    EXPECT_TRUE(FlashParameter("strWEP_Key", 1).toString().startsWith(QStringLiteral("abcde")));

    // The program connects to the restarted device again and reads back what was written; the
    // wizard is still at frame 0.
    ASSERT_TRUE(WaitForInitialized()) << "the program did not connect to the restarted device";
    const auto& record = *window->gobjVL()->Parameter_1();
    EXPECT_EQ(record.strVL_Name(), QStringLiteral("Dock North"));
    EXPECT_EQ(record.strGateway(), QStringLiteral("10.77.0.254"));
    EXPECT_EQ(record.strNetwork_Name(), QStringLiteral("Shore Net"));
    EXPECT_EQ(record.lngChannel_ID(), 9);
    EXPECT_EQ(record.lngBaud_Rate_1(), 19200);
    EXPECT_EQ(Current(), 0);
    EXPECT_FALSE(Wizard().WZ_frmMain(0)->isHidden());
    EXPECT_EQ(Wizard().WZ_cmdNext->text(), QStringLiteral("Start >"));
    Shoot(QStringLiteral("-after"));
}

}  // namespace
}  // namespace vl::test
