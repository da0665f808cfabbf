// A window's binding to the device it was opened for: which MAC addresses name the same device,
// what the binding answers as the connection ends or goes to another device, and the dialog it
// closes as Cancel.

#include "shell/DeviceBinding.h"

#include "tests/app/editor/EditorOnSimDevice.h"

#include <QDialog>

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

}  // namespace
}  // namespace vl::test
