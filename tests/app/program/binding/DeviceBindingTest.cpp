// A window's binding to the connection it was opened in: which MAC addresses name the same
// device, what the binding answers as the connection ends, the same unit reconnects or another
// unit is connected, the dialog it closes as Cancel, and the windows whose device part it keeps
// out of a connection made after they opened.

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
        // A boot block that reads erased shows all FF: no unit's own MAC.
        {"an erased MAC names no device, not even another erased one", QStringLiteral("FF:FF:FF:FF:FF:FF"),
         QStringLiteral("ff:ff:ff:ff:ff:ff"), false},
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
    bool RaiseConnectedAgain()
    {
        emit controller->ConnectionChanged(vlConnected);
        return Connected();
    }
};

struct SituationCase {
    const char* name;
    bool openedConnected;
    std::function<bool(DeviceBindingSituationTest&)> then;  // false: the situation could not be made
    bool stillConnected;
};

TEST_F(DeviceBindingSituationTest, AnswersWhetherTheConnectionItNotedIsStillTheCurrentOne)
{
    using T = DeviceBindingSituationTest;
    const SituationCase rows[] = {
        {"still its connection", true, [](T&) { return true; }, true},
        {"its connection ended", true, [](T& t) { return t.Disconnect(); }, false},
        {"another device connected since", true, [](T& t) { return t.Reconnect(kSecondDeviceIP); }, false},
        // Its records were read afresh: what the window holds was read in the earlier connection.
        {"its device connected again", true, [](T& t) { return t.Reconnect(kDeviceIP); }, false},
        {"opened without a device, none since", false, [](T&) { return true; }, false},
        {"opened without a device, one connected since", false, [](T& t) { return t.Reconnect(kDeviceIP); }, false},
    };
    for (const SituationCase& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.openedConnected) {
            ASSERT_TRUE(ReconnectTo(kDeviceIP));
        } else {
            ASSERT_TRUE(Disconnect());
        }
        DeviceBinding binding(controller.get());
        EXPECT_EQ(binding.StillConnected(), row.openedConnected);

        ASSERT_TRUE(row.then(*this));

        EXPECT_EQ(binding.StillConnected(), row.stillConnected);
        // Noted again, the binding belongs to the connection of now.
        binding.Rebind();
        EXPECT_EQ(binding.StillConnected(), Connected());
    }
}

// A binding that noted no connection counts as changed once a connection exists; one made
// without a controller cannot see any and counts as changed at all times, so a holder that bound
// so (a panel loaded while its host gave no controller) writes into no connection.
TEST_F(DeviceBindingSituationTest, ABindingThatNotedNoConnectionCountsAsChangedOnceOneExists)
{
    using T = DeviceBindingSituationTest;
    const struct {
        const char* name;
        bool withController;
        std::function<bool(T&)> then;
        bool changed;
    } rows[] = {
        {"no connection, none since", true, [](T&) { return true; }, false},
        {"without a controller, none connected", false, [](T&) { return true; }, true},
        {"without a controller, a unit connected since", false, [](T& t) { return t.Reconnect(kDeviceIP); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Disconnect());
        const DeviceBinding binding(row.withController ? controller.get() : nullptr);
        ASSERT_TRUE(row.then(*this));
        EXPECT_EQ(binding.Changed(), row.changed);
        EXPECT_FALSE(binding.StillConnected());
    }
}

// A dialog closes as Cancel when its connection ends or another one is made, the same unit's
// included; an event of its own connection leaves it open.
TEST_F(DeviceBindingSituationTest, ClosesItsDialogAsCancelWhenItsConnectionIsNoLongerTheCurrentOne)
{
    using T = DeviceBindingSituationTest;
    const struct {
        const char* name;
        std::function<bool(T&)> then;
        bool closes;
    } rows[] = {
        {"an event of its own connection", [](T& t) { return t.RaiseConnectedAgain(); }, false},
        {"the link dropped", [](T& t) { return t.Disconnect(); }, true},
        {"its device connected again", [](T& t) { return t.Reconnect(kDeviceIP); }, true},
        {"another device connected", [](T& t) { return t.Reconnect(kSecondDeviceIP); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(ReconnectTo(kDeviceIP));
        QDialog dialog;
        const DeviceBinding binding(controller.get());
        binding.CancelOnConnectionEnd(dialog);
        dialog.show();
        ASSERT_TRUE(row.then(*this));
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
    // A window of the device alone does not close as accepted; Options also keeps the program's own.
    bool deviceWindow = false;
};

// Opens the row's window over `controller`, acts as the row says with a `connect` that brings the
// device in (again) with values of its own, and returns the window; none when the device never
// came in.
std::unique_ptr<QDialog> OpenAndAct(const LateDeviceCase& row, clsEthernetController* controller, QWidget* owner,
                                    const std::function<void()>& connect)
{
    std::unique_ptr<QDialog> window(row.open(controller, owner));
    window->show();
    bool connected = false;
    row.act(*window, [&] {
        connect();
        connected = true;
    });
    return connected ? std::move(window) : nullptr;
}

// Opened while no device was connected (a connection attempt under way), the window shows no
// device's values; a device that connects before the operator is done keeps its own records, and
// Security Features says that it stored nothing.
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
         [this](QDialog& d, const std::function<void()>& connect) {
             connect();
             boxes.expect(QString::fromLatin1(frmSetPassword::kConnectionEndedText).left(40));
             static_cast<frmSetPassword&>(d).cmdOK->click();
         }},
        {"Security Features, the data-flow box", 8, openSetPassword,
         [this](QDialog& d, const std::function<void()>& connect) {
             connect();
             boxes.expect(QString::fromLatin1(frmSetPassword::kConnectionEndedText).left(40));
             static_cast<frmSetPassword&>(d).chkFlow->click();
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
        const std::unique_ptr<QDialog> window = OpenAndAct(row, controller.get(), &owner, [this] {
            ASSERT_TRUE(ReconnectTo(kDeviceIP));
            LoadRecords([](clsParameter_1& par, clsBoot_Block&) { GiveTheDeviceValuesOfItsOwn(par); });
        });
        ASSERT_TRUE(window) << "the device never came in";
        EXPECT_EQ(ChangedFields(), QStringList());
        EXPECT_EQ(Par().strPassword(), "secret");
        EXPECT_EQ(Par().strPartner_Mac_Address(), "0A:10:1E:55:AA:A5");
    }
}

// Opened in one connection, the window writes nothing into the next one, the same unit's
// included, says so, and does not close as accepted: the unit reconnects before OK, or while a
// question of OK waits for its answer.
TEST_F(DeviceBindingTest, WindowsWriteNothingIntoALaterConnectionOfTheirUnit)
{
    using vl::app::frmOptions;
    using vl::app::frmSetPassword;
    const LateDeviceCase rows[] = {
        {"Security Features, OK after the unit reconnected", 8,
         [](clsEthernetController* vl, QWidget* owner) -> QDialog* { return new frmSetPassword(vl, owner); },
         [this](QDialog& d, const std::function<void()>& reconnect) {
             auto& security = static_cast<frmSetPassword&>(d);
             security.chkFlow->click();  // written at once, into the connection it opened in
             reconnect();
             security.chkEnablePassword->click();
             boxes.expect(QString::fromLatin1(frmSetPassword::kConnectionEndedText).left(40));
             security.cmdOK->click();
         },
         true},
        // Below level 3 only the read/write password is asked about.
        {"Security Features, the unit reconnected while OK asks about a blank password", 2,
         [](clsEthernetController* vl, QWidget* owner) -> QDialog* { return new frmSetPassword(vl, owner); },
         [this](QDialog& d, const std::function<void()>& reconnect) {
             auto& security = static_cast<frmSetPassword&>(d);
             security.chkEnablePassword->click();
             security.txtNewPassword[frmSetPassword::kReadWrite]->setText(QStringLiteral("typed"));
             security.txtNewPassword[frmSetPassword::kReadWrite]->clear();
             boxes.expect(QStringLiteral("You have chosen a blank password for Read/Write access."), vbYes, reconnect);
             boxes.expect(QString::fromLatin1(frmSetPassword::kConnectionEndedText).left(40));
             security.cmdOK->click();
         },
         true},
        {"Options, a device flag and OK after the unit reconnected", 8,
         [](clsEthernetController* vl, QWidget* owner) -> QDialog* { return new frmOptions(vl, owner); },
         [this](QDialog& d, const std::function<void()>& reconnect) {
             auto& options = static_cast<frmOptions&>(d);
             reconnect();
             options.chkFilter_ZN_Broadcast->click();
             boxes.expect(QString::fromLatin1(frmOptions::kDeviceConnectionEndedText).left(40));
             options.cmdOK->click();
         }},
    };
    QWidget owner;
    for (const LateDeviceCase& row : rows) {
        SCOPED_TRACE(row.name);
        vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = row.buildLevel;
        ASSERT_TRUE(ReconnectTo(kDeviceIP));
        const std::unique_ptr<QDialog> window = OpenAndAct(row, controller.get(), &owner, [this] {
            ASSERT_TRUE(ReconnectTo(kDeviceIP));
            LoadRecords([](clsParameter_1& par, clsBoot_Block&) { GiveTheDeviceValuesOfItsOwn(par); });
        });
        ASSERT_TRUE(window) << "the device never came in";
        EXPECT_EQ(ChangedFields(), QStringList());
        EXPECT_EQ(Par().lngPassword_Status(), 1);
        EXPECT_EQ(Par().strPassword(), "secret");
        if (row.deviceWindow) {
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(window->result(), QDialog::Rejected);
        }
    }
}

}  // namespace
}  // namespace vl::test
