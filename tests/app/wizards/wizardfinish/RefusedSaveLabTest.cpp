// A wizard's answers reach a unit only through a save that succeeds. A Finish whose save does not
// succeed leaves the unit's records as they were before the copy (already while the save's box
// is shown), and the run on frame 19 with its answers: Cancel then leaves the panels and every
// later write with what was read from the unit, and Finish pressed again once the cause has gone
// writes the answers. A partner whose save does not succeed keeps its records as read.

#include "tests/app/wizards/wizardfinish/WizardFinishLab.h"

#include "editor/EthernetPanel.h"
#include "editor/SaveSettings.h"
#include "program/FlashResultMessages.h"
#include "program/Panels.h"
#include "utilities/FirmwarePanel.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/ParameterRecordChanges.h"

#include <QDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Field names in failure messages as text.
static void PrintTo(const QStringList& names, std::ostream* out) { *out << names.join(QStringLiteral(", ")).toStdString(); }

namespace vl::test {
namespace {

const char* const kIllegalCombinationPart = "The configuration you have chosen is illegal.";
// A save whose every erase the unit refused left it as it was, and its box says so (it warned of
// factory defaults before).
const char* const kSaveNotStartedPart = "The save could not start: nothing was erased or written.";
const char* const kFirmwareFlashErrorPart = "Please try reflashing the VL again";

// Why the first device's save does not succeed.
enum class Cause {
    FirmwareCopyCut,     // its last firmware update was cut: the controller refuses the save
    DynamicMacWithDhcp,  // the save's own check: DHCP with the dynamic-MAC option
    EraseRefused,        // the unit refuses every erase: the write fails, the link stays
};

// What follows the refusal.
enum class Then {
    CancelThenSaveSettings,
    CancelThenFirmwareUpdate,
    FinishAgain,  // once the cause has gone
};

struct RefusedFinishCase {
    const char* name;
    Cause cause;
    Then then;
};

void PrintTo(const RefusedFinishCase& row, std::ostream* out) { *out << row.name; }

// The unit's parameter fields that tell the wizard's answers from what it held.
const char* const kTellingFields[] = {"strVL_Name", "strGateway", "lngPort_Enabled_1", "lngDHCP_Enabled"};

class RefusedSaveLabTest : public WizardFinishLabTest {
protected:
    // A firmware image for the firmware panel to offer.
    void PutFirmwareImage()
    {
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
        ASSERT_TRUE(WriteFile(home.FilePath(QStringLiteral("ImageData/VL_315A.mem")), ImageFileBytes(4 * 256)));
    }

    // The unit's parameter record as its flash holds it (the record's pages of PAR1).
    QByteArray FlashRecordBytes(int index)
    {
        return simulator.At(index).GetFlash().Area(2).left(3 * kImagePageSize);
    }

    std::vector<QVariant> TellingFlashValues(int index)
    {
        std::vector<QVariant> values;
        for (const char* property : kTellingFields)
            values.push_back(FlashParameter(index, property));
        return values;
    }

    // A firmware update through the firmware panel.
    void UpdateFirmware()
    {
        ASSERT_TRUE(window->ShowPanel(vl::app::kFirmwareUtilityPanel, false));
        window->Firmware()->FU_cmdUpdateFlash_Click();
    }

    // Unit 0's firmware update is cut in its MAIN area; connected again, the unit carries the
    // copy of that update, and Save Settings is refused until an update completes it.
    void CutFirmwareUpdate()
    {
        vl::sim::FaultRule cut;
        cut.fault = vl::sim::Fault::CutWrite;
        cut.value = static_cast<int>(vl::protocol::kMainBase + kImagePageSize);
        cut.times = 1;
        simulator.At(0).SetFault(cut);
        boxes.expect(QString::fromLatin1(kFirmwareFlashErrorPart));
        UpdateFirmware();
        ASSERT_FALSE(HasFatalFailure());
        // The program stays away after a failed update until the operator scans again and
        // chooses the unit in the list.
        ASSERT_TRUE(WaitUntil([this] { return !window->Flow()->mblnSkipVLInitialize; }));
        boxes.expect(QString::fromLatin1(vl::app::kInterruptedFirmwareText));
        const auto list = ChooseInList(0);
        window->Menus()->mnuFileScanForVLs->trigger();
        ASSERT_TRUE(list->WaitUntilRan(kConnectLimitMs)) << "the device list did not open";
        ASSERT_TRUE(WaitForInitialized());
        ASSERT_TRUE(window->gobjVL()->InterruptedFirmwareWrite());
    }

    // Unit 0 connected again after the restart of a write that succeeded; where the write gave it
    // other address settings, chosen in the device list, which says so.
    void ConnectedAgain(bool otherAddressSettings = false)
    {
        const auto list = otherAddressSettings ? ChooseInList(0) : NoList();
        if (otherAddressSettings) {
            ASSERT_TRUE(list->WaitUntilRan(kConnectLimitMs)) << "the device list did not open";
        }
        ASSERT_TRUE(WaitForInitialized());
        ASSERT_EQ(DeviceBinding::ConnectedMac(window->gobjVL()), Mac(0));
    }

    // A universal one-device run on an access-point network that names the unit, gives it a
    // gateway and switches its serial port off; with DHCP on when `dhcp`.
    void OneDeviceRunAtFinish(bool dhcp)
    {
        const auto run = StartRun();
        run->set_WizardType(0);
        run->set_lngNumberOfVLsToConfigure(1);
        run->set_lngTypeOfSerialConfiguration(2);
        run->Wireless_Profile()->set_lngNetwork_Type(4);
        run->Wireless_Profile()->set_strNetwork_Name(QStringLiteral("Cancelled Net"));
        vl::app::clsVL_Wizard& one = *run->VL_1();
        one.set_strVL_Name(QStringLiteral("Cancelled Name"));
        one.set_strIP_Address(QStringLiteral("10.77.0.11"));
        one.set_strSubnet_Mask(QStringLiteral("255.255.255.0"));
        one.set_strGateway(QStringLiteral("10.77.0.99"));
        one.set_lngDHCP_Enabled(dhcp ? 1 : 0);
        ArriveAtFinish();
    }

    // The unit's records as the program holds them are those noted in `held`, and nothing counts
    // as changed unless it did before.
    void ExpectHeldRecordsAsNoted(const char* when)
    {
        EXPECT_EQ(ChangedParameterFields(held, Par1RecordBytes()), QStringList()) << when;
        EXPECT_EQ(window->gobjVL()->ParameterChanged(), heldChanged) << when;
    }

    void NoteHeldRecords()
    {
        held = Par1RecordBytes();
        heldChanged = window->gobjVL()->ParameterChanged();
    }

    QByteArray held;
    bool heldChanged = false;
};

class RefusedFinishLabTest : public RefusedSaveLabTest, public ::testing::WithParamInterface<RefusedFinishCase> {};

TEST_P(RefusedFinishLabTest, TheUnitKeepsWhatWasReadUntilASaveOfTheAnswersSucceeds)
{
    const RefusedFinishCase& c = GetParam();
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    PutFirmwareImage();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_FALSE(HasFatalFailure());
    if (c.cause == Cause::FirmwareCopyCut) {
        CutFirmwareUpdate();
        ASSERT_FALSE(HasFatalFailure());
    }
    if (c.cause == Cause::DynamicMacWithDhcp)
        vl::app::ProgramState().options.glngWhichMAC = 0;
    OneDeviceRunAtFinish(c.cause == Cause::DynamicMacWithDhcp);
    ASSERT_FALSE(HasFatalFailure());
    const auto run = Wizard().Engine().mobjWizard();
    NoteHeldRecords();
    const std::vector<QVariant> read = TellingFlashValues(0);
    ASSERT_NE(read[0], QVariant(QStringLiteral("Cancelled Name")));
    if (c.cause == Cause::EraseRefused)
        simulator.At(0).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("refuse-erase")));
    const char* refusal = c.cause == Cause::FirmwareCopyCut      ? vl::app::kInterruptedFirmwareSaveText
                          : c.cause == Cause::DynamicMacWithDhcp ? kIllegalCombinationPart
                                                                 : kSaveNotStartedPart;
    // The records are put back before the save says why it did not succeed.
    boxes.expect(QString::fromLatin1(refusal), vbOK, [this] { ExpectHeldRecordsAsNoted("inside the save's box"); });

    Wizard().WZ_cmdNext->click();

    ExpectHeldRecordsAsNoted("after the refused Finish");
    EXPECT_EQ(window->gobjVL()->ConnectionState(), vlConnected);
    EXPECT_EQ(Wizard().Engine().mobjWizard(), run);
    EXPECT_EQ(run->VL_1()->strVL_Name(), QStringLiteral("Cancelled Name"));
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{vl::app::kFinishingFrame});
    EXPECT_TRUE(Wizard().WZ_cmdNext->isEnabled());
    EXPECT_FALSE(Pending());
    ASSERT_EQ(boxes.shown().size(), c.cause == Cause::FirmwareCopyCut ? 3U : 1U);

    if (c.then == Then::FinishAgain) {
        // The cause gone, the same run's Finish writes its answers.
        vl::app::ProgramState().options.glngWhichMAC = 1;
        simulator.At(0).ClearFaults();
        Wizard().WZ_cmdNext->click();
        ExpectDevice(0, {{"strVL_Name", "Cancelled Name"},
                         {"strGateway", "10.77.0.99"},
                         {"lngPort_Enabled_1", 0},
                         {"lngDHCP_Enabled", c.cause == Cause::DynamicMacWithDhcp ? 1 : 0}});
        EXPECT_NE(Wizard().Engine().mobjWizard(), run);
        ConnectedAgain(c.cause == Cause::DynamicMacWithDhcp);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(window->gobjVL()->Parameter_1()->strVL_Name(), QStringLiteral("Cancelled Name"));
        return;
    }

    Wizard().WZ_cmdCancel->click();
    EXPECT_EQ(Wizard().Engine().mobjWizard()->lngCurrentFrame(), vl::app::kWizardChoiceFrame);
    ExpectViewsFree();
    // The panels show the unit's values.
    ASSERT_TRUE(window->ShowPanel(vl::app::kEthernetPanel, false));
    EXPECT_EQ(window->Ethernet()->VL_txtVLName->text(), read[0].toString());
    EXPECT_EQ(window->Ethernet()->VL_txtGateway->text(), read[1].toString());
    ASSERT_TRUE(window->ShowPanel(vl::app::kGeneralInformationPanel, false));
    ExpectHeldRecordsAsNoted("after Cancel and the Ethernet panel");

    simulator.At(0).ClearFaults();
    if (c.then == Then::CancelThenSaveSettings)
        window->Settings()->SaveSettings();
    else
        UpdateFirmware();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(window->gobjVL()->ConnectionState(), vlConnected) << "the write did not succeed";
    EXPECT_EQ(TellingFlashValues(0), read);
    ConnectedAgain();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(window->gobjVL()->InterruptedFirmwareWrite());
    EXPECT_EQ(window->gobjVL()->Parameter_1()->strVL_Name(), read[0].toString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFinishLabTest,
    ::testing::Values(
        RefusedFinishCase{"FirmwareCopyCutThenCancelAndTheFirmwareUpdate", Cause::FirmwareCopyCut,
                          Then::CancelThenFirmwareUpdate},
        RefusedFinishCase{"DynamicMacWithDhcpThenCancelAndSaveSettings", Cause::DynamicMacWithDhcp,
                          Then::CancelThenSaveSettings},
        RefusedFinishCase{"DynamicMacWithDhcpThenCancelAndTheFirmwareUpdate", Cause::DynamicMacWithDhcp,
                          Then::CancelThenFirmwareUpdate},
        RefusedFinishCase{"EraseRefusedThenCancelAndSaveSettings", Cause::EraseRefused, Then::CancelThenSaveSettings},
        RefusedFinishCase{"DynamicMacWithDhcpThenFinishAgain", Cause::DynamicMacWithDhcp, Then::FinishAgain},
        RefusedFinishCase{"EraseRefusedThenFinishAgain", Cause::EraseRefused, Then::FinishAgain}),
    [](const ::testing::TestParamInfo<RefusedFinishCase>& row) { return std::string(row.param.name); });

// Why the partner's save does not succeed.
enum class PartnerCause {
    ReadOnlyLogin,         // entered with its read-only password: the controller refuses
    DynamicMacWithBridge,  // the save's own check: a bridge with the dynamic-MAC option
    EraseRefused,          // the partner refuses every erase: the write fails, the link stays
};

struct RefusedPartnerCase {
    const char* name;
    PartnerCause cause;
    const char* refusal;  // the save's box
};

void PrintTo(const RefusedPartnerCase& row, std::ostream* out) { *out << row.name; }

class RefusedPartnerLabTest : public RefusedSaveLabTest, public ::testing::WithParamInterface<RefusedPartnerCase> {};

TEST_P(RefusedPartnerLabTest, ThePartnerKeepsItsRecordsAsRead)
{
    const RefusedPartnerCase& c = GetParam();
    StartDevices(2047, 2047, [&c](vl::sim::DeviceConfig& config) {
        if (c.cause != PartnerCause::ReadOnlyLogin)
            return;
        config.passwordStatus = 1;
        config.password = QStringLiteral("RwPass");
        config.readOnlyPassword = QStringLiteral("RoPass");
    });
    ASSERT_FALSE(HasFatalFailure());
    AnswerLoginDialogsWith(QStringLiteral("RoPass"));
    StartProgram(QStringLiteral("nss"));
    ASSERT_FALSE(HasFatalFailure());
    BridgePairAtFinish(5);
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray partnerFlash = FlashRecordBytes(1);
    // The cause comes once the first device is written, as the partner is chosen.
    const QString partnerMac = Mac(1);
    DeviceListScript partnerList([&](frmSelectVL& list) {
        ScanWatch scans(list);
        ASSERT_TRUE(scans.WaitFor(partnerMac, QStringLiteral("Online")));
        if (c.cause == PartnerCause::DynamicMacWithBridge)
            vl::app::ProgramState().options.glngWhichMAC = 0;
        if (c.cause == PartnerCause::EraseRefused)
            simulator.At(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("refuse-erase")));
        list.flxVL->SelectRow(RowOfMAC(*list.flxVL, partnerMac));
        list.cmdSelect_Click();
    });
    // The records are put back before the save's box, and again seen after the run has ended.
    boxes.expect(QString::fromLatin1(c.refusal), vbOK, [&] {
        EXPECT_EQ(ChangedParameterFields(partnerFlash, Par1RecordBytes()), QStringList()) << "inside the save's box";
    });
    boxes.expect(vl::app::PartnerNotWrittenAbortText());

    Wizard().WZ_cmdNext->click();
    ASSERT_TRUE(Pending());
    ASSERT_TRUE(partnerList.WaitUntilRan(kConnectLimitMs));
    ASSERT_TRUE(WaitUntil([&] { return boxes.shown().size() == 2 && !Pending(); }, kConnectLimitMs));

    ASSERT_EQ(window->gobjVL()->ConnectionState(), vlConnected);
    ASSERT_EQ(DeviceBinding::ConnectedMac(window->gobjVL()), partnerMac);
    EXPECT_EQ(ChangedParameterFields(partnerFlash, Par1RecordBytes()), QStringList());
    EXPECT_EQ(FlashRecordBytes(1), partnerFlash);
    ExpectViewsFree();
    if (c.cause == PartnerCause::ReadOnlyLogin)
        return;
    // The next save of the partner writes what was read from it.
    vl::app::ProgramState().options.glngWhichMAC = -1;
    simulator.At(1).ClearFaults();
    window->Settings()->SaveSettings();
    // The record's own bytes: the settings write fills the rest of its page from no image file.
    EXPECT_EQ(ChangedParameterFields(partnerFlash.left(ParameterRecord::kRecordSize),
                                     FlashRecordBytes(1).left(ParameterRecord::kRecordSize)),
              QStringList());
    EXPECT_EQ(FlashParameter(1, "strVL_Name"), "VL-2");
    const auto noList = NoList();
    EXPECT_TRUE(ConnectedAgainTo(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPartnerLabTest,
    ::testing::Values(RefusedPartnerCase{"ReadOnlyLogin", PartnerCause::ReadOnlyLogin,
                                         "You are not logged in with write access!"},
                      RefusedPartnerCase{"DynamicMacWithBridge", PartnerCause::DynamicMacWithBridge,
                                         kIllegalCombinationPart},
                      RefusedPartnerCase{"EraseRefused", PartnerCause::EraseRefused, kSaveNotStartedPart}),
    [](const ::testing::TestParamInfo<RefusedPartnerCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
