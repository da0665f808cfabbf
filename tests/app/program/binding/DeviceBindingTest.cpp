// A window's binding to the device it was opened for: which MAC addresses name the same device,
// what the binding answers as the connection ends or goes to another device, the dialog it closes
// as Cancel, and the windows whose device part it keeps out of a device connected after they
// opened.

#include "program/DeviceBinding.h"

#include "program/DeviceFlags.h"
#include "security/frmSetPassword.h"
#include "shell/frmOptions.h"

#include "tests/app/editor/EditorOnSimDevice.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Texts in failure messages as text.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using vl::app::DeviceBinding;

struct SameDeviceCase {
    const char* name;
    QString a;
    QString b;
    bool same;
};

TEST(DeviceBindingMacTest, TheSameDeviceIsTheSameAddressWithoutRegardToCase)
{
    const QString mac = QStringLiteral("02:56:58:4D:00:0B");
    const SameDeviceCase rows[] = {
        {"the same address", mac, mac, true},
        {"the same address in other case", QStringLiteral("02:56:58:4d:00:0b"), mac, true},
        {"another device", mac, QStringLiteral("02:56:58:4D:00:0C"), false},
        {"no address matches nothing, not even no address", QString(), QString(), false},
        {"opened without a device, a device connected now", QString(), mac, false},
        {"opened on a device, none connected now", mac, QString(), false},
    };
    for (const SameDeviceCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DeviceBinding::SameDevice(row.a, row.b), row.same);
    }
}

const QString kSecondDeviceIP = QStringLiteral("10.77.0.32");

// The controller connected to device 1 (kDeviceIP) as the fixture leaves it; device 2, another
// unit with a MAC address of its own, waits at kSecondDeviceIP.
class DeviceBindingTest : public EditorOnSimDevice {
protected:
    void SetUp() override
    {
        EditorOnSimDevice::SetUp();
        if (HasFatalFailure())
            return;
        second = StartSimDevice(kSecondDeviceIP, 1);
        ASSERT_TRUE(second->IsOn());
        ASSERT_NE(second->Record().macAddress, device->Record().macAddress);
        vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = 8;
    }

    void TearDown() override
    {
        EditorOnSimDevice::TearDown();
        second.reset();
    }

    std::unique_ptr<vl::sim::Device> second;
};

class DeviceBindingSituationTest : public DeviceBindingTest {
public:
    bool Reconnect(const QString& ip) { return ReconnectTo(ip); }
    bool Disconnect()
    {
        controller->Disconnect();
        return !Connected();
    }
};

struct SituationCase {
    const char* name;
    bool openedConnected;
    std::function<bool(DeviceBindingSituationTest&)> then;  // false: the situation could not be made
    bool stillConnected;
    bool connectedElsewhere;
};

TEST_F(DeviceBindingSituationTest, AnswersWhetherTheControllerIsStillConnectedToTheNotedDevice)
{
    using T = DeviceBindingSituationTest;
    const SituationCase rows[] = {
        {"still connected to its device", true, [](T&) { return true; }, true, false},
        {"its connection ended", true, [](T& t) { return t.Disconnect(); }, false, false},
        {"another device connected since", true, [](T& t) { return t.Reconnect(kSecondDeviceIP); }, false, true},
        {"its device connected again", true, [](T& t) { return t.Reconnect(kDeviceIP); }, true, false},
        {"opened without a device, none since", false, [](T&) { return true; }, false, false},
        {"opened without a device, one connected since", false, [](T& t) { return t.Reconnect(kDeviceIP); }, false,
         true},
    };
    for (const SituationCase& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.openedConnected) {
            ASSERT_TRUE(ReconnectTo(kDeviceIP));
        } else {
            ASSERT_TRUE(Disconnect());
        }
        const DeviceBinding binding(controller.get());
        EXPECT_EQ(binding.Mac(), row.openedConnected ? device->Record().macAddress : QString());

        ASSERT_TRUE(row.then(*this));

        EXPECT_EQ(binding.StillConnected(), row.stillConnected);
        EXPECT_EQ(binding.ConnectedElsewhere(), row.connectedElsewhere);
    }
}

// Every state but vlConnected ends the connection the dialog was opened under.
TEST_F(DeviceBindingTest, ClosesItsDialogAsCancelAtEveryStateButConnected)
{
    const struct {
        ConnectionState state;
        bool closes;
    } rows[] = {
        {vlNotConnected, true}, {vlConnecting, true}, {vlInitializing, true}, {vlConnectionAttemptFailed, true},
        {vlConnected, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        QDialog dialog;
        const DeviceBinding binding(controller.get());
        binding.CancelOnConnectionEnd(dialog);
        dialog.show();
        emit controller->ConnectionChanged(row.state);
        EXPECT_EQ(!dialog.isVisible(), row.closes);
        if (row.closes) {
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
    }
}

// The values that Security Features and Options would put into a device they were not loaded
// from: passwords and their protection, the login sides, the device flags and the bar-graph
// thresholds.
void GiveTheDeviceValuesOfItsOwn(clsParameter_1& par)
{
    par.set_lngPassword_Status(1);
    par.set_strPassword(QStringLiteral("secret"));
    par.set_strPassword_Read_Only(QStringLiteral("reader"));
    par.set_lngLogin_Dialog_Control(2);
    par.set_lngPower_Management(static_cast<qint32>(vl::app::PowerManagementFlags::Pattern(
        vl::app::PowerManagementFlags::BarGraphMode)));
    par.set_strPartner_Mac_Address(QStringLiteral("0A:10:1E:55:AA:A5"));
}

struct LateDeviceCase {
    const char* name;
    qint32 buildLevel;
    std::function<QDialog*(clsEthernetController*, QWidget*)> open;
    // `connect` brings the device in; the row calls it before acting, or while a box is open.
    std::function<void(QDialog&, const std::function<void()>& connect)> act;
};

// Opened while no device was connected (a connection attempt under way), the window shows no
// device's values; a device that connects before the operator is done keeps its own records.
TEST_F(DeviceBindingTest, WindowsOpenedWithoutADeviceWriteNothingIntoOneConnectedSince)
{
    using vl::app::frmOptions;
    using vl::app::frmSetPassword;
    const auto openSetPassword = [](clsEthernetController* vl, QWidget* owner) -> QDialog* {
        return new frmSetPassword(vl, owner);
    };
    const auto openOptions = [](clsEthernetController* vl, QWidget* owner) -> QDialog* {
        return new frmOptions(vl, owner);
    };
    const LateDeviceCase rows[] = {
        {"Security Features, OK", 8, openSetPassword,
         [](QDialog& d, const std::function<void()>& connect) {
             connect();
             static_cast<frmSetPassword&>(d).cmdOK->click();
         }},
        {"Security Features, the data-flow box", 8, openSetPassword,
         [](QDialog& d, const std::function<void()>& connect) {
             connect();
             static_cast<frmSetPassword&>(d).chkFlow->click();
         }},
        // Below level 3 only the read/write password is asked about.
        {"Security Features, the device connected while OK asks about a blank password", 2, openSetPassword,
         [this](QDialog& d, const std::function<void()>& connect) {
             auto& security = static_cast<frmSetPassword&>(d);
             security.chkEnablePassword->click();
             security.txtNewPassword[frmSetPassword::kReadWrite]->setText(QStringLiteral("typed"));
             security.txtNewPassword[frmSetPassword::kReadWrite]->clear();
             boxes.expect(QStringLiteral("You have chosen a blank password for Read/Write access."), vbYes, connect);
             security.cmdOK->click();
         }},
        {"Options, a device flag and OK", 8, openOptions,
         [](QDialog& d, const std::function<void()>& connect) {
             connect();
             auto& options = static_cast<frmOptions&>(d);
             options.chkFilter_ZN_Broadcast->click();
             options.cmdOK->click();
         }},
    };
    QWidget owner;
    for (const LateDeviceCase& row : rows) {
        SCOPED_TRACE(row.name);
        vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = row.buildLevel;
        controller->Disconnect();
        ASSERT_FALSE(Connected());
        const std::unique_ptr<QDialog> window(row.open(controller.get(), &owner));
        window->show();
        bool connected = false;
        const auto connect = [&] {
            ASSERT_TRUE(ReconnectTo(kDeviceIP));
            LoadRecords([](clsParameter_1& par, clsBoot_Block&) { GiveTheDeviceValuesOfItsOwn(par); });
            connected = true;
        };

        row.act(*window, connect);

        ASSERT_TRUE(connected);
        EXPECT_EQ(ChangedFields(), QStringList());
        EXPECT_EQ(Par().strPassword(), "secret");
        EXPECT_EQ(Par().strPartner_Mac_Address(), "0A:10:1E:55:AA:A5");
    }
}

}  // namespace
}  // namespace vl::test
