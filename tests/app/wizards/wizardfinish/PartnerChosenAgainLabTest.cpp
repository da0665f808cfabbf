// A two-device run whose first unit, just written, is chosen again in the device list as its
// partner: the program refuses it with a box, lets go of it as its own doing and opens the list
// for the partner again, started with an address or not. The partner chosen next is written with
// the roles swapped and the first unit is not written again; closing the list instead abandons
// the run, saying that the first unit was written and its partner was not.

#include "tests/app/wizards/wizardfinish/WizardFinishLab.h"

#include "program/Panels.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

using Expected = std::vector<std::pair<const char*, QVariant>>;

// A universal peer-to-peer pair or a wireless bridge pair, serial-to-serial over UDP; each unit
// keeps its own address.
void SetWirelessPair(vl::app::clsWizard& run, qint32 wizardType, qint32 networkType)
{
    WizardFinishLabTest::SetBridgePair(run, 5);
    run.set_WizardType(wizardType);
    run.Wireless_Profile()->set_lngNetwork_Type(networkType);
}

// A serial-to-serial pair of the serial wizard: serial port 1 only, the first unit's address as
// the partner's destination.
void SetSerialPair(vl::app::clsWizard& run)
{
    WizardFinishLabTest::SetBridgePair(run, 5);
    run.set_WizardType(1);
    run.Wireless_Profile()->set_lngNetwork_Type(0);
}

const Expected kWirelessPartner = {
    {"strVL_Name", "Gate South"},   {"strPartner_Name", "Gate North"},   {"strNetwork_Name", "Yard Link"},
    {"lngChannel_ID", 5},           {"strIP_Address", "10.77.0.12"},     {"lngBaud_Rate_1", 38400},
    {"strSerial_IP_1", "10.77.0.11"}, {"strSerial_Gateway_1", "10.77.0.1"},
};
// The serial wizard leaves the partner's name and wireless settings as they were.
const Expected kSerialPartner = {
    {"strVL_Name", "VL-2"},           {"strNetwork_Name", "Office"},      {"lngBaud_Rate_1", 38400},
    {"lngPort_Enabled_1", 1},         {"lngSerial_Transport_Type_1", 1},  {"strSerial_IP_1", "10.77.0.11"},
};

struct ChosenAgainCase {
    const char* name;
    void (*answers)(vl::app::clsWizard&);
    const char* commandLine;
    bool partnerChosenNext;  // false: the list is closed without a choice
    const Expected* partner;
};

void PrintTo(const ChosenAgainCase& row, std::ostream* out) { *out << row.name; }

class PartnerChosenAgainLabTest : public WizardFinishLabTest, public ::testing::WithParamInterface<ChosenAgainCase> {
protected:
    // The codes of the requests that write or restart a unit.
    static bool WritesOrRestarts(const QVector<int>& codes)
    {
        for (const int code : {int(vl::protocol::Cmd_ErasePar1), int(vl::protocol::Cmd_ErasePar2),
                               int(vl::protocol::Cmd_EraseAll), int(vl::protocol::Cmd_WritePage),
                               int(vl::protocol::Cmd_Reboot)})
            if (codes.contains(code))
                return true;
        return false;
    }
};

TEST_P(PartnerChosenAgainLabTest, TheFirstUnitIsRefusedAndThePartnerChosenAgain)
{
    const ChosenAgainCase& c = GetParam();
    const bool withAddress = QLatin1String(c.commandLine).contains(QLatin1String("sip"));
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QString::fromLatin1(c.commandLine));
    ASSERT_FALSE(HasFatalFailure());
    const auto run = StartRun();
    c.answers(*run);
    ArriveAtFinish();
    ASSERT_FALSE(HasFatalFailure());
    const QVariant partnerName = FlashParameter(1, "strVL_Name");
    // The first unit, back from its restart, is chosen as the partner.
    const auto firstList = ChooseInList(0);
    boxes.expect(QString::fromLatin1(vl::app::kSameVLAgainText));

    Wizard().WZ_cmdNext->click();
    ASSERT_TRUE(Pending());
    const QByteArray firstFlash = simulator.At(0).GetFlash().Area(2);
    ASSERT_TRUE(firstList->WaitUntilRan(kConnectLimitMs)) << "the device list did not open for the partner";
    simulator.At(0).ClearLog();

    // The box, and the list for the partner again, the run still waiting for it.
    const auto secondList = ChooseInList(c.partnerChosenNext ? 1 : -1);
    if (!c.partnerChosenNext)
        boxes.expect(vl::app::PartnerNotWrittenAbortText());
    ASSERT_TRUE(secondList->WaitUntilRan(kConnectLimitMs)) << "the device list did not open again";
    ASSERT_GE(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown()[0].prompt, QString::fromLatin1(vl::app::kSameVLAgainText));
    EXPECT_EQ(boxes.shown()[0].style, vbOKOnly + vbExclamation);
    QStringList expectedCaptions({kSecondVLCaption, kSecondVLCaption});
    if (!withAddress)
        expectedCaptions.prepend(QStringLiteral("Updated VL List"));
    EXPECT_EQ(captions, expectedCaptions);

    if (c.partnerChosenNext) {
        // Written as soon as it is connected, then connected again after its restart.
        const auto noList = NoList();
        ASSERT_TRUE(ConnectedAgainTo(1)) << "the partner was not written and connected again";
        ExpectDevice(1, *c.partner);
        EXPECT_FALSE(Pending());
        EXPECT_TRUE(Wizard().WZ_frmMain(19)->isHidden());
        EXPECT_NE(Wizard().Engine().mobjWizard(), run);
        EXPECT_EQ(boxes.shown().size(), 1U);
    } else {
        ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 2 && !Pending(); }, kConnectLimitMs));
        EXPECT_EQ(boxes.shown()[1].prompt,
                  QStringLiteral("The Wizard has been aborted!\r\nThe first Vexlo has been configured; its partner has not."));
        EXPECT_EQ(boxes.shown()[1].style, vbOKOnly + vbExclamation);
        EXPECT_NE(Wizard().Engine().mobjWizard(), run);
        EXPECT_EQ(VisibleFrames(), std::vector<qint32>{vl::app::kWizardChoiceFrame});
        EXPECT_EQ(window->mlngCurrentPanel(), vl::app::kGeneralInformationPanel);
        EXPECT_EQ(window->StatusText(0), QStringLiteral("General Information"));
        EXPECT_NE(window->gobjVL()->ConnectionState(), vlConnected);
        ExpectViewsFree();
        EXPECT_EQ(FlashParameter(1, "strVL_Name"), partnerName);
    }
    // The first unit was written once only.
    EXPECT_EQ(simulator.At(0).Boots(), 2);
    EXPECT_EQ(simulator.At(0).GetFlash().Area(2), firstFlash);
    EXPECT_FALSE(WritesOrRestarts(simulator.At(0).Log().TcpCodes()));
}

INSTANTIATE_TEST_SUITE_P(
    WizardTypes, PartnerChosenAgainLabTest,
    ::testing::Values(
        ChosenAgainCase{"UniversalPeerPairThenThePartner", [](vl::app::clsWizard& r) { SetWirelessPair(r, 0, 3); },
                        "nss", true, &kWirelessPartner},
        ChosenAgainCase{"BridgePairThenThePartner", [](vl::app::clsWizard& r) { SetWirelessPair(r, 2, 6); }, "nss",
                        true, &kWirelessPartner},
        ChosenAgainCase{"SerialPairThenThePartner", SetSerialPair, "nss", true, &kSerialPartner},
        ChosenAgainCase{"BridgePairStartedWithAnAddressThenThePartner",
                        [](vl::app::clsWizard& r) { SetWirelessPair(r, 2, 6); }, "nss sip10.77.0.11", true,
                        &kWirelessPartner},
        ChosenAgainCase{"BridgePairThenNoUnit", [](vl::app::clsWizard& r) { SetWirelessPair(r, 2, 6); }, "nss",
                        false, nullptr},
        ChosenAgainCase{"SerialPairStartedWithAnAddressThenNoUnit", SetSerialPair, "nss sip10.77.0.11", false,
                        nullptr}),
    [](const ::testing::TestParamInfo<ChosenAgainCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
