// The main window finishing wizard runs into simulated devices: Finish on frame 19 writes the
// connected device, which restarts and is connected again; a two-device run then writes the
// partner chosen in the device list with the roles swapped, or refuses it. The run's answers are
// set directly, as the pages before frame 19 would have stored them.

#include "tests/app/wizards/wizardfinish/WizardFinishLab.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace vl::test {
namespace {

TEST_F(WizardFinishLabTest, OneDeviceFinishWritesTheDeviceWhichIsConnectedAgain)
{
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_FALSE(HasFatalFailure());
    const auto run = StartRun();
    run->set_WizardType(0);
    run->set_lngNumberOfVLsToConfigure(1);
    run->set_lngTypeOfSerialConfiguration(1);
    vl::app::clsWirelessProfile& WP = *run->Wireless_Profile();
    WP.set_lngNetwork_Type(3);
    WP.set_strNetwork_Name(QStringLiteral("Shore Net"));
    WP.set_lngChannel_ID(11);
    WP.set_lngWEP_Status(1);
    WP.set_lngWEP_Index(1);
    WP.set_lngACKTimer(2500);
    WP.set_lngWEP_Length(1, 5);
    WP.set_strWEP_Key(1, QStringLiteral("abcde"));
    vl::app::clsVL_Wizard& one = *run->VL_1();
    one.set_strVL_Name(QStringLiteral("Dock North"));
    one.set_strIP_Address(QStringLiteral("10.77.0.11"));
    one.set_strSubnet_Mask(QStringLiteral("255.255.255.0"));
    one.set_strGateway(QStringLiteral("10.77.0.1"));
    one.set_lngSerial_Enabled(1);
    one.set_lngSerial_Baud_Rate(19200);
    one.set_lngSerial_Transport_Type(0);
    one.set_lngSerial_Transport_Role(1);
    one.set_strSerial_IP_Address(QStringLiteral("10.77.0.99"));
    one.set_lngSerial_Destination_Port(4001);
    ArriveAtFinish();
    ASSERT_FALSE(HasFatalFailure());

    Wizard().WZ_cmdNext->click();

    // The device took the settings and restarted; the wizard stands on a fresh frame 0, and the
    // window, its views free again, on the General Information panel.
    EXPECT_NE(window->gobjVL()->ConnectionState(), vlConnected);
    EXPECT_FALSE(Pending());
    EXPECT_NE(Wizard().Engine().mobjWizard(), run);
    EXPECT_FALSE(Wizard().WZ_frmMain(0)->isHidden());
    EXPECT_TRUE(Wizard().WZ_frmMain(19)->isHidden());
    EXPECT_TRUE(Wizard().WZ_cmdBack->isEnabledTo(&Wizard()) && Wizard().WZ_cmdNext->isEnabledTo(&Wizard())
                && Wizard().WZ_cmdCancel->isEnabledTo(&Wizard()));
    EXPECT_EQ(window->mlngCurrentPanel(), 0);
    ExpectDevice(0, {
                        {"strVL_Name", "Dock North"},
                        {"strPartner_Name", "Vexlo"},
                        {"strProfile_Name", "Shore Net"},
                        {"strNetwork_Name", "Shore Net"},
                        {"lngNetwork_Type", 3},
                        {"lngChannel_ID", 11},
                        {"lngWEP_Status", 1},
                        {"lngWEP_Index", 1},
                        {"lngACKTimer", 2500},
                        {"strIP_Address", "10.77.0.11"},
                        {"strGateway", "10.77.0.1"},
                        {"lngBaud_Rate_1", 19200},
                        {"lngPort_Enabled_1", 1},
                        {"lngSerial_Transport_Role_1", 1},
                        {"lngSerial_Destination_Port_1", 4001},
                        {"strSerial_IP_1", "10.77.0.99"},
                    });
    EXPECT_EQ(FlashParameter(0, "lngWEP_Length", 1), 5);
    EXPECT_TRUE(FlashParameter(0, "strWEP_Key", 1).toString().startsWith(QStringLiteral("abcde")));

    // The program connects to the device again and reads back what was written.
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_EQ(window->mlngCurrentPanel(), 0);
    EXPECT_EQ(window->StatusText(0), QStringLiteral("General Information"));
    EXPECT_EQ(window->gobjVL()->Parameter_1()->strVL_Name(), QStringLiteral("Dock North"));
    EXPECT_EQ(window->gobjVL()->Parameter_1()->strNetwork_Name(), QStringLiteral("Shore Net"));
}

TEST_F(WizardFinishLabTest, TwoDeviceRunWritesThePartnerWithTheRolesSwapped)
{
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss"));
    ASSERT_FALSE(HasFatalFailure());
    const auto run = BridgePairAtFinish(5);
    ASSERT_FALSE(HasFatalFailure());
    const auto partnerList = ChooseInList(1);

    Wizard().WZ_cmdNext->click();

    // The first device is written; the run waits for the partner.
    EXPECT_TRUE(Pending());
    EXPECT_EQ(Wizard().Engine().mobjWizard(), run);
    EXPECT_FALSE(Wizard().WZ_frmMain(19)->isHidden());
    EXPECT_FALSE(Wizard().WZ_cmdBack->isEnabled() || Wizard().WZ_cmdNext->isEnabled()
                 || Wizard().WZ_cmdCancel->isEnabled());
    ExpectDevice(0, {
                        {"strVL_Name", "Gate North"},
                        {"strPartner_Name", "Gate South"},
                        {"lngNetwork_Type", 6},
                        {"strNetwork_Name", "Yard Link"},
                        {"lngChannel_ID", 5},
                        {"lngBaud_Rate_1", 19200},
                        {"strSerial_IP_1", "10.77.0.12"},
                        {"strSerial_Gateway_1", "10.77.0.2"},
                    });

    // The partner chosen in the list is written as soon as it is connected; after its restart the
    // program connects to it again.
    ASSERT_TRUE(partnerList->WaitUntilRan(kConnectLimitMs)) << "the device list did not open for the partner";
    const auto noList = NoList();
    ASSERT_TRUE(ConnectedAgainTo(1)) << "the partner was not connected again";
    EXPECT_EQ(captions, QStringList({QStringLiteral("Updated VL List"), kSecondVLCaption}));
    ExpectDevice(1, {
                        {"strVL_Name", "Gate South"},
                        {"strPartner_Name", "Gate North"},
                        {"lngNetwork_Type", 6},
                        {"strNetwork_Name", "Yard Link"},
                        {"lngChannel_ID", 5},
                        {"strIP_Address", "10.77.0.12"},
                        {"strGateway", "10.77.0.2"},
                        {"lngBaud_Rate_1", 38400},
                        {"lngSerial_Transport_Type_1", 1},
                        {"strSerial_IP_1", "10.77.0.11"},
                        {"strSerial_Gateway_1", "10.77.0.1"},
                    });
    EXPECT_FALSE(Pending());
    EXPECT_TRUE(Wizard().WZ_frmMain(19)->isHidden());
    EXPECT_NE(Wizard().Engine().mobjWizard(), run);
}

// The partner's row names its unit. That unit has gone and another one answers at the row's
// address: choosing the row writes nothing into the other unit, says so and opens the list for
// the partner again, where the other unit, chosen by its own row, becomes the partner. The lists
// scan at the quickest of the operator's scan rates: the list waits for a scan that misses the
// unit and one that finds the other, each a scan interval away.
TEST_F(WizardFinishLabTest, APartnerRowWhoseAddressAnotherUnitNowHoldsWritesNothingThere)
{
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss"));
    ASSERT_FALSE(HasFatalFailure());
    // The program reads the scan rate from its settings at its start: this comes after.
    vl::app::ProgramState().options.glngShowScanRate = 5;
    BridgePairAtFinish(5);
    ASSERT_FALSE(HasFatalFailure());
    const QString listed = Mac(1);
    const QString spare = QStringLiteral("02:56:58:AA:BB:CC");
    vl::sim::Device& unit = simulator.At(1);
    QByteArray spareFlash;
    DeviceListScript partnerList([&](frmSelectVL& list) {
        ScanWatch scans(list);
        ASSERT_TRUE(scans.WaitFor(listed, QStringLiteral("Online")));
        captions.push_back(list.windowTitle());
        unit.PowerOff();
        ASSERT_TRUE(scans.WaitFor(listed, QStringLiteral("Offline")));
        ASSERT_TRUE(BecomeAnotherUnit(unit, spare));
        ASSERT_TRUE(unit.PowerOn());
        ASSERT_TRUE(scans.WaitFor(spare, QStringLiteral("Online")));
        spareFlash = unit.GetFlash().Bytes();
        unit.ClearLog();
        list.flxVL->SelectRow(RowOfMAC(*list.flxVL, listed));
        list.cmdSelect_Click();
    });
    boxes.expect(QStringLiteral("is not the one chosen in the list"));

    Wizard().WZ_cmdNext->click();
    ASSERT_TRUE(Pending());
    ASSERT_TRUE(partnerList.WaitUntilRan(kConnectLimitMs));
    // What the other unit received by the time the list opens again; then it is chosen by its
    // own row.
    QVector<int> codesBeforeTheNextList;
    bool writtenBeforeTheNextList = true;
    DeviceListScript again([&](frmSelectVL& list) {
        codesBeforeTheNextList = unit.Log().TcpCodes();
        writtenBeforeTheNextList = unit.GetFlash().Bytes() != spareFlash;
        ScanWatch scans(list);
        ASSERT_TRUE(scans.WaitFor(spare, QStringLiteral("Online")));
        captions.push_back(list.windowTitle());
        list.flxVL->SelectRow(RowOfMAC(*list.flxVL, spare));
        list.cmdSelect_Click();
    });
    ASSERT_TRUE(again.WaitUntilRan(kConnectLimitMs)) << "the list did not open again";
    EXPECT_FALSE(writtenBeforeTheNextList) << "the other unit's flash changed";
    for (const int code : {int(vl::protocol::Cmd_EraseBoot), int(vl::protocol::Cmd_ErasePar1),
                           int(vl::protocol::Cmd_ErasePar2), int(vl::protocol::Cmd_EraseAll),
                           int(vl::protocol::Cmd_WritePage), int(vl::protocol::Cmd_Reboot)})
        EXPECT_FALSE(codesBeforeTheNextList.contains(code)) << "the other unit received command " << code;
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().prompt,
              QString::fromLatin1(vl::app::kNotTheChosenUnitText).arg(QStringLiteral("10.77.0.12"), listed, spare));

    const auto noList = NoList();
    // Its start as the other unit, then its restart after the save.
    ASSERT_TRUE(ConnectedAgainTo(1, 3)) << "the partner was not connected again";
    EXPECT_EQ(captions, QStringList({QStringLiteral("Updated VL List"), kSecondVLCaption, kSecondVLCaption}));
    // Chosen by its own row, it is the partner.
    EXPECT_EQ(FlashParameter(1, "strVL_Name"), "Gate South");
    EXPECT_EQ(FlashParameter(1, "strPartner_Name"), "Gate North");
    EXPECT_FALSE(Pending());
}

struct RefusalCase {
    const char* name;
    int partner;  // the device chosen as the partner
    qint32 channel;
    qint32 channelList1;
    const char* text;
    int style;
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class PartnerRefusalLabTest : public WizardFinishLabTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PartnerRefusalLabTest, ThePartnerIsNotWrittenAndTheWizardStartsAfresh)
{
    const RefusalCase& c = GetParam();
    StartDevices(c.channelList1, 2047);
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss"));
    ASSERT_FALSE(HasFatalFailure());
    const auto run = BridgePairAtFinish(c.channel);
    ASSERT_FALSE(HasFatalFailure());
    const auto partnerList = ChooseInList(c.partner);
    boxes.expect(QString::fromLatin1(c.text));

    Wizard().WZ_cmdNext->click();
    ASSERT_TRUE(Pending());
    ASSERT_TRUE(partnerList->WaitUntilRan(kConnectLimitMs));
    // The refused partner stays connected: no list opens.
    const auto noList = NoList();
    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 1 && !Pending(); }, kConnectLimitMs));

    EXPECT_EQ(boxes.shown()[0].prompt, QString::fromLatin1(c.text));
    EXPECT_EQ(boxes.shown()[0].style, c.style);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Vantelo"));
    EXPECT_TRUE(Wizard().WZ_frmMain(19)->isHidden());
    EXPECT_FALSE(Wizard().WZ_frmMain(0)->isHidden());
    EXPECT_NE(Wizard().Engine().mobjWizard(), run);
    EXPECT_EQ(Wizard().Engine().mobjWizard()->lngCurrentFrame(), 0);
    // The chosen device stays connected and unwritten.
    EXPECT_EQ(window->gobjVL()->ConnectionState(), vlConnected);
    EXPECT_EQ(FlashParameter(c.partner, "strVL_Name"), "VL-2");
    EXPECT_EQ(FlashParameter(c.partner, "strNetwork_Name"), "Office");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PartnerRefusalLabTest,
    ::testing::Values(RefusalCase{"AChannelThePartnersCardDoesNotOffer", 1, 12, 0xFFFF,
                                  vl::app::kPartnerChannelText, vbOKOnly + vbCritical}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

// The first device's save fails because the device drops the link. The failure box runs its own
// loop, in which the connect sequencer ticks: it must neither offer the list for a partner nor
// connect while the box is open, and no partner is pending once the box is answered.
struct DroppedSaveCase {
    const char* name;
    const char* commandLine;
};

void PrintTo(const DroppedSaveCase& row, std::ostream* out) { *out << row.name; }

class DroppedFirstSaveLabTest : public WizardFinishLabTest, public ::testing::WithParamInterface<DroppedSaveCase> {};

TEST_P(DroppedFirstSaveLabTest, NoPartnerIsTakenAndOnePageStays)
{
    const DroppedSaveCase& c = GetParam();
    const bool startupAddress = QString::fromLatin1(c.commandLine).contains(QLatin1String("sip"));
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QString::fromLatin1(c.commandLine));
    ASSERT_FALSE(HasFatalFailure());
    const auto run = BridgePairAtFinish(5);
    ASSERT_FALSE(HasFatalFailure());
    const QVariant firstName = FlashParameter(0, "strVL_Name");
    const QVariant partnerName = FlashParameter(1, "strVL_Name");
    captions.clear();
    int ticks = 0;
    QObject::connect(&window->Flow()->trmVLInitialize(), &VBTimer::Timer, [&ticks] { ++ticks; });
    // Every list that opens from here is noted and closed without a choice.
    const auto list = startupAddress ? nullptr : ChooseInList(-1);
    // The device answers the write's first ping, then closes the connection.
    simulator.At(0).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("close-after:cmd=19,times=1")));
    boxes.expect(QStringLiteral("An error has occured during the flash up process!"), vbOK, [&] {
        // A sequencer that acted would stay off: only a waiting one goes on ticking.
        const int before = ticks;
        EXPECT_TRUE(WaitUntil([&] { return ticks >= before + 3; })) << "the sequencer did not wait";
        EXPECT_TRUE(captions.isEmpty()) << "the device list opened inside the box";
        EXPECT_NE(window->gobjVL()->ConnectionState(), vlConnected);
    });
    // The unit connected again by its address is a new connection, to which the run does not
    // belong: the run ends there.
    if (startupAddress)
        boxes.expect(QString::fromLatin1(vl::app::kWizardAbortedText));

    Wizard().WZ_cmdNext->click();

    EXPECT_FALSE(Pending());
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{vl::app::kFinishingFrame});
    EXPECT_EQ(Wizard().Engine().mobjWizard(), run);
    if (startupAddress) {
        ASSERT_TRUE(WaitForInitialized());
    } else {
        ASSERT_TRUE(list->WaitUntilRan(kConnectLimitMs)) << "the device list did not open after the box";
        EXPECT_EQ(captions, QStringList({QStringLiteral("Updated VL List")}));
    }
    // One page shows, and neither device was written.
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{startupAddress ? vl::app::kWizardChoiceFrame
                                                                  : vl::app::kFinishingFrame});
    EXPECT_FALSE(Pending());
    EXPECT_EQ(FlashParameter(0, "strVL_Name"), firstName);
    EXPECT_EQ(FlashParameter(1, "strVL_Name"), partnerName);
    EXPECT_EQ(boxes.shown().size(), startupAddress ? 2U : 1U);
}

INSTANTIATE_TEST_SUITE_P(Cases, DroppedFirstSaveLabTest,
                         ::testing::Values(DroppedSaveCase{"DeviceList", "nss"},
                                           DroppedSaveCase{"StartupAddress", "nss sip10.77.0.11"}),
                         [](const ::testing::TestParamInfo<DroppedSaveCase>& row) { return std::string(row.param.name); });

// A partner that connects but cannot take the settings ends the run: the views are free again,
// the boxes say why, and the panel they name can be reached.
struct UnwritablePartnerCase {
    const char* name;
    bool readOnlyLogin;  // the partner is entered with its read-only password
    bool backupSet;      // the partner runs from its backup parameter set
    std::vector<const char*> boxes;
    qint32 panel;  // shown once the run has ended
};

void PrintTo(const UnwritablePartnerCase& row, std::ostream* out) { *out << row.name; }

class UnwritablePartnerLabTest : public WizardFinishLabTest,
                                 public ::testing::WithParamInterface<UnwritablePartnerCase> {};

TEST_P(UnwritablePartnerLabTest, TheRunEndsWithTheViewsFree)
{
    const UnwritablePartnerCase& c = GetParam();
    StartDevices(2047, 2047, [&c](vl::sim::DeviceConfig& config) {
        if (!c.readOnlyLogin)
            return;
        config.passwordStatus = 1;
        config.password = QStringLiteral("RwPass");
        config.readOnlyPassword = QStringLiteral("RoPass");
    });
    ASSERT_FALSE(HasFatalFailure());
    if (c.backupSet) {
        vl::sim::Device& partner = simulator.At(1);
        partner.PowerOff();
        ASSERT_TRUE(partner.GetFlash().Erase(2));
        ASSERT_TRUE(partner.PowerOn());
    }
    // The partner's login dialog, when it opens, gets the read-only password.
    AnswerLoginDialogsWith(QStringLiteral("RoPass"));
    StartProgram(QStringLiteral("nss"));
    ASSERT_FALSE(HasFatalFailure());
    const auto run = BridgePairAtFinish(5);
    ASSERT_FALSE(HasFatalFailure());
    const QVariant partnerName = FlashParameter(1, "strVL_Name");
    const auto partnerList = ChooseInList(1);
    for (const char* text : c.boxes)
        boxes.expect(QString::fromLatin1(text));

    Wizard().WZ_cmdNext->click();
    ASSERT_TRUE(Pending());
    ASSERT_TRUE(partnerList->WaitUntilRan(kConnectLimitMs));
    ASSERT_TRUE(WaitUntil([&] { return boxes.shown().size() == c.boxes.size() && !Pending(); }, kConnectLimitMs));

    EXPECT_EQ(window->gobjVL()->ConnectionState(), vlConnected);
    EXPECT_EQ(FlashParameter(1, "strVL_Name"), partnerName);
    EXPECT_EQ(window->mlngCurrentPanel(), c.panel);
    EXPECT_TRUE(Wizard().WZ_frmMain(vl::app::kFinishingFrame)->isHidden());
    EXPECT_NE(Wizard().Engine().mobjWizard(), run);
    EXPECT_EQ(Wizard().Engine().mobjWizard()->lngCurrentFrame(), 0);
    ExpectViewsFree();
    EXPECT_TRUE(window->ShowPanel(5, false));
    EXPECT_EQ(window->mlngCurrentPanel(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritablePartnerLabTest,
    ::testing::Values(UnwritablePartnerCase{"ReadOnlyLogin", true, false,
                                            {"You are not logged in with write access!", vl::app::kWizardAbortedText},
                                            0},
                      UnwritablePartnerCase{"MemoryFault", false, true, {vl::app::kMemoryFaultText}, 5}),
    [](const ::testing::TestParamInfo<UnwritablePartnerCase>& row) { return std::string(row.param.name); });

// A run belongs to the connection it began in. When that connection ends, before Finish or after
// a first write that failed, the run ends (its box, the views free, a fresh frame 0) and nothing of
// it reaches the unit connected next: another one, or the same one connected again.
enum class RunStage {
    OnFinishPage,  // frame 19 shown, Finish not pressed
    WriteCut,      // Finish pressed; the unit drops the link inside the write
    WriteRefused,  // Finish pressed; the unit refuses the erase and stays connected
};
enum class LinkEnd { ByTheWrite, PowerOff, Reboot };

struct OutlivedConnectionCase {
    const char* name;
    const char* commandLine;
    RunStage stage;
    LinkEnd end;  // how the run's connection ends
    int next;     // the unit connected next, -1 none (the list closed without a choice)
    std::vector<const char*> boxes;
};

void PrintTo(const OutlivedConnectionCase& row, std::ostream* out) { *out << row.name; }

const char* const kFlashErrorText = "An error has occured during the flash up process!";

class OutlivedConnectionLabTest : public WizardFinishLabTest,
                                  public ::testing::WithParamInterface<OutlivedConnectionCase> {};

TEST_P(OutlivedConnectionLabTest, TheRunEndsAndWritesIntoNoOtherConnection)
{
    const OutlivedConnectionCase& c = GetParam();
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QString::fromLatin1(c.commandLine));
    ASSERT_FALSE(HasFatalFailure());
    // A one-device run begun with frame 0's Next, which seeds it from unit 0 ("VL-1", 10.77.0.11).
    ASSERT_TRUE(window->ShowPanel(6, false));
    Wizard().WZ_cmdNext->click();
    const auto run = Wizard().Engine().mobjWizard();
    run->set_lngNumberOfVLsToConfigure(1);
    run->Wireless_Profile()->set_lngNetwork_Type(4);
    run->VL_1()->set_strVL_Name(QStringLiteral("Acceptance VL"));
    ArriveAtFinish();
    ASSERT_FALSE(HasFatalFailure());
    const QVariant names[] = {FlashParameter(0, "strVL_Name"), FlashParameter(1, "strVL_Name")};
    const QVariant addresses[] = {FlashParameter(0, "strIP_Address"), FlashParameter(1, "strIP_Address")};
    for (const char* text : c.boxes)
        boxes.expect(QString::fromLatin1(text));
    const bool byAddress = QString::fromLatin1(c.commandLine).contains(QLatin1String("sip"));
    const auto list = byAddress ? nullptr : ChooseInList(c.next);

    const quint32 runConnection = window->gobjVL()->ConnectionSerial();
    vl::sim::Device& unit = simulator.At(0);
    if (c.stage != RunStage::OnFinishPage) {
        unit.SetFault(*vl::sim::ParseFaultRule(c.stage == RunStage::WriteCut ? QStringLiteral("close-after:cmd=19,times=1")
                                                                             : QStringLiteral("refuse-erase")));
        Wizard().WZ_cmdNext->click();
    }
    if (c.end == LinkEnd::PowerOff)
        unit.PowerOff();
    else if (c.end == LinkEnd::Reboot)
        unit.Reboot();
    if (list) {
        ASSERT_TRUE(list->WaitUntilRan(kConnectLimitMs)) << "the device list did not open";
    }
    if (c.next >= 0) {
        ASSERT_TRUE(WaitUntil([&] {
            const quint32 serial = window->gobjVL()->ConnectionSerial();
            return serial != 0 && serial != runConnection && window->StatusText(2) == QLatin1String("Initialized")
                   && DeviceBinding::ConnectedMac(window->gobjVL()) == Mac(c.next);
        }, kConnectLimitMs)) << "unit " << c.next << " was not connected again";
    }
    // Finish, while the wizard still offers it, in whatever connection there is now. A unit
    // written by mistake restarts and brings the list back: it is closed then.
    const DeviceListScript closeList([](frmSelectVL& shown) { shown.cmdCancel_Click(); });
    if (!Wizard().WZ_frmMain(vl::app::kFinishingFrame)->isHidden() && Wizard().WZ_cmdNext->isEnabled())
        Wizard().WZ_cmdNext->click();
    EXPECT_TRUE(WaitUntil([&] { return boxes.shown().size() >= c.boxes.size(); }, kConnectLimitMs));

    for (int index = 0; index < 2; ++index) {
        EXPECT_EQ(FlashParameter(index, "strVL_Name"), names[index]) << "unit " << index;
        EXPECT_EQ(FlashParameter(index, "strIP_Address"), addresses[index]) << "unit " << index;
    }
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().prompt, QString::fromLatin1(vl::app::kWizardAbortedText));
    EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbExclamation);
    EXPECT_NE(Wizard().Engine().mobjWizard(), run);
    EXPECT_EQ(Wizard().Engine().mobjWizard()->lngCurrentFrame(), vl::app::kWizardChoiceFrame);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{vl::app::kWizardChoiceFrame});
    EXPECT_FALSE(Pending());
    ExpectViewsFree();
    if (c.next >= 0) {
        EXPECT_EQ(DeviceBinding::ConnectedMac(window->gobjVL()), Mac(c.next));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutlivedConnectionLabTest,
    ::testing::Values(
        OutlivedConnectionCase{"LossBeforeFinishThenAnotherUnit", "nss", RunStage::OnFinishPage, LinkEnd::PowerOff, 1,
                               {vl::app::kDisconnectedText, vl::app::kWizardAbortedText}},
        OutlivedConnectionCase{"LossBeforeFinishThenTheSameUnitFromTheList", "nss", RunStage::OnFinishPage,
                               LinkEnd::Reboot, 0, {vl::app::kDisconnectedText, vl::app::kWizardAbortedText}},
        OutlivedConnectionCase{"LossBeforeFinishThenTheSameUnitByItsAddress", "nss sip10.77.0.11",
                               RunStage::OnFinishPage, LinkEnd::Reboot, 0,
                               {vl::app::kDisconnectedText, vl::app::kWizardAbortedText}},
        OutlivedConnectionCase{"WriteCutThenAnotherUnit", "nss", RunStage::WriteCut, LinkEnd::ByTheWrite, 1,
                               {kFlashErrorText, vl::app::kWizardAbortedText}},
        OutlivedConnectionCase{"WriteCutThenTheSameUnitFromTheList", "nss", RunStage::WriteCut, LinkEnd::ByTheWrite,
                               0, {kFlashErrorText, vl::app::kWizardAbortedText}},
        OutlivedConnectionCase{"WriteCutThenNoUnitAndFinish", "nss", RunStage::WriteCut, LinkEnd::ByTheWrite, -1,
                               {kFlashErrorText, vl::app::kWizardAbortedText}},
        OutlivedConnectionCase{"WriteRefusedThenLossThenAnotherUnit", "nss", RunStage::WriteRefused,
                               LinkEnd::PowerOff, 1,
                               {kFlashErrorText, vl::app::kDisconnectedText, vl::app::kWizardAbortedText}}),
    [](const ::testing::TestParamInfo<OutlivedConnectionCase>& row) { return std::string(row.param.name); });

// The partner chosen in the list cannot be connected to: the run waiting for it ends, the views
// free and General Information shown, the partner untouched.
TEST_F(WizardFinishLabTest, ConnectRefusedForThePartnerEndsTheRun)
{
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss"));
    ASSERT_FALSE(HasFatalFailure());
    const auto run = BridgePairAtFinish(5);
    ASSERT_FALSE(HasFatalFailure());
    const QVariant partnerName = FlashParameter(1, "strVL_Name");
    const QString partnerMac = Mac(1);
    // The partner is chosen, its address then held in a form the controller's Connect refuses.
    DeviceListScript partnerList([&partnerMac](frmSelectVL& list) {
        ScanWatch scans(list);
        ASSERT_TRUE(scans.WaitFor(partnerMac, QStringLiteral("Online")));
        list.flxVL->SelectRow(RowOfMAC(*list.flxVL, partnerMac));
        list.cmdSelect_Click();
        vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = QStringLiteral("10.77.0.012");
    });
    boxes.expect(QStringLiteral("Could not connect to Selected VL"));

    Wizard().WZ_cmdNext->click();
    ASSERT_TRUE(Pending());
    ASSERT_TRUE(partnerList.WaitUntilRan(kConnectLimitMs));
    ASSERT_TRUE(WaitUntil([&] { return boxes.shown().size() == 1 && !Pending(); }, kConnectLimitMs));

    EXPECT_NE(Wizard().Engine().mobjWizard(), run);
    EXPECT_EQ(Wizard().Engine().mobjWizard()->lngCurrentFrame(), vl::app::kWizardChoiceFrame);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{vl::app::kWizardChoiceFrame});
    EXPECT_EQ(window->mlngCurrentPanel(), 0);
    ExpectViewsFree();
    EXPECT_EQ(FlashParameter(1, "strVL_Name"), partnerName);
}

}  // namespace
}  // namespace vl::test
