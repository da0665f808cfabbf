#pragma once

#include "FakeDevice.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include "controller/Timings.h"
#include "controller/frmMain.h"

#include <vl_link/Enums.h>
#include <vl_link/clsEthernetController.h>

#include <QPointer>
#include <QString>
#include <QVector>

#include <gtest/gtest.h>

#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include <functional>
#include <memory>

namespace vl::test {


// The requests of a whole download, in order.
QList<int> DownloadSequence();

// What the device's records hold, written into its flash with the component's record classes.
struct DeviceRecords {
    QString vlName = QStringLiteral("VL-1");
    qint32 passwordStatus = 0;
    QString password;
    QString readOnlyPassword;
    QString masterPassword;
};

// A device with the given password status and passwords.
DeviceRecords Protection(qint32 passwordStatus, const QString& password, const QString& readOnlyPassword = {},
                         const QString& masterPassword = {}, const QString& vlName = QStringLiteral("VL-1"));

// One controller against one fake device at 10.77.0.11 with shortened timings (the wait for the
// discovery answer nobody gives too). Every state the controller raises is recorded.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills the device's flash: every page a pattern of its own, the records over it.
    void WriteDeviceRecords(const DeviceRecords& records);

    void CreateController();
    // Connect, then wait until the sequence ends (connected, failed or not connected).
    bool ConnectAndWait(const QString& password = {}, const QString& address = QStringLiteral("10.77.0.11"));
    // Connects to a device with default records and waits for vlConnected.
    void ConnectDefaultDevice();

    bool Ended() const;

    ScriptedMsgBoxes boxes;  // any box a test did not announce fails it
    vl::link::LinkTimings timings;
    FakeDevice device;
    std::unique_ptr<clsEthernetController> controller;
    QPointer<vl::link::frmMain> form;  // the controller's communication object
    QVector<ConnectionState> states;
};

}  // namespace vl::test
