/*
 * Runs the controller fixture. SetUp shortens the timings and loads the fake device's flash, and
 * CreateController collects every ConnectionChanged state in order. TearDown destroys the
 * controller, waits for its form and clears the global images. WriteDeviceRecords uses the global
 * flash images as scratch space, copies them to the device and then zeroes them, so a test's
 * images hold only what the controller downloads.
 */
#include "ControllerFixture.h"

#include "controller/ComponentState.h"
#include "controller/Packets.h"

#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsParameter_1.h>

namespace vl::test {

// Tests compare the device's request log with this list exactly, so it fixes the order and count
// of the download's requests, 21 codes in all.
QList<int> DownloadSequence()
{
    // general information, boot status, PAR1 0-3, BOOT 0-6, BOOT 16-18, active set, radio card
    QList<int> s{20, 36, 32, 33, 33, 33, 33, 32};
    for (int i = 0; i < 7; ++i)
        s << 33;
    s << 32 << 33 << 33 << 33 << 23 << 83;
    return s;
}

DeviceRecords Protection(qint32 passwordStatus, const QString& password, const QString& readOnlyPassword,
                         const QString& masterPassword, const QString& vlName)
{
    DeviceRecords r;
    r.vlName = vlName;
    r.passwordStatus = passwordStatus;
    r.password = password;
    r.readOnlyPassword = readOnlyPassword;
    r.masterPassword = masterPassword;
    return r;
}

void ControllerTest::SetUp()
{
    timings = NoDiscoveryAnswerTimings();
    vl::link::SetTimings(timings);
    vl::link::blnDiagnostics = false;
    WriteDeviceRecords({});
    ASSERT_TRUE(device.Listen());
}

void ControllerTest::TearDown()
{
    controller.reset();
    // Waits up to 3 s for the communication form to go once the controller is destroyed, so it
    // does not carry over into the next test.
    WaitUntil([this] { return form.isNull(); }, 3000);
    vl::link::ResetTimings();
    ClearVLImages();
}

void ControllerTest::WriteDeviceRecords(const DeviceRecords& records)
{
    // Distinct bytes on every page of every area, so a page read into the wrong place shows.
    for (std::size_t p = 0; p < device.boot.size(); ++p)
        for (std::size_t i = 0; i < kImagePageSize; ++i)
            bytBootImage[p][i] = static_cast<quint8>(p * 7 + i);
    // PAR1 and PAR2 use different formulas, so page 0 byte 0 is 1 in PAR1 and 2 in PAR2, and a
    // page read into the wrong area shows; boot page 1 byte 0 is 7.
    for (std::size_t p = 0; p < bytPar1Image.size(); ++p)
        for (std::size_t i = 0; i < kImagePageSize; ++i) {
            bytPar1Image[p][i] = static_cast<quint8>(p * 11 + i * 3 + 1);
            bytPar2Image[p][i] = static_cast<quint8>(p * 13 + i * 5 + 2);
        }
    // The records are set after the patterns, so their fields overlay them, and the images are
    // copied to the device only afterwards.
    clsParameter_1 parameters;
    parameters.set_strVL_Name(records.vlName);
    parameters.set_lngPassword_Status(records.passwordStatus);
    parameters.set_strPassword(records.password);
    parameters.set_strPassword_Read_Only(records.readOnlyPassword);
    const bool unlocked = blnUnlocked;
    blnUnlocked = true;  // the boot record takes writes only while unlocked
    clsBoot_Block().set_strMaster_Password(records.masterPassword);
    // The lock is restored to what the test had set.
    blnUnlocked = unlocked;
    device.boot = bytBootImage;
    device.par1 = bytPar1Image;
    device.par2 = bytPar2Image;
    // Zeroed after the copy, so the controller's download alone fills the images.
    ClearVLImages();
    blnParameterChanged = false;
}

void ControllerTest::CreateController()
{
    controller = std::make_unique<clsEthernetController>();
    form = vl::link::CommunicationForm();
    QObject::connect(controller.get(), &clsEthernetController::ConnectionChanged,
                     [this](ConnectionState s) { states.push_back(s); });
}

bool ControllerTest::Ended() const
{
    if (states.isEmpty())
        return false;
    const ConnectionState last = states.back();
    return last == vlConnected || last == vlConnectionAttemptFailed;
}

bool ControllerTest::ConnectAndWait(const QString& password, const QString& address)
{
    if (!controller)
        CreateController();
    states.clear();
    // A refused Connect returns false at once, with no wait.
    if (!controller->Connect(address, QString(), password))
        return false;
    // Waits up to 15 s for vlConnected or vlConnectionAttemptFailed.
    return WaitUntil([this] { return Ended(); }, 15000);
}

void ControllerTest::ConnectDefaultDevice()
{
    ASSERT_TRUE(ConnectAndWait());
    ASSERT_EQ(controller->ConnectionState(), vlConnected);
    // Clearing the log leaves only the requests a test makes afterwards.
    device.requests.clear();
}

}  // namespace vl::test
