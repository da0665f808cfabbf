// The finishing steps' copy tables and the partner checks, over a parameter record without a
// device.

#include "wizards/WizardFinish.h"

#include "wizards/clsWizard.h"

#include "platform/MsgBox.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsParameter_1.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vl::app {
namespace {

// A 31-character stored WEP key: the key, then characters of code 0.
QString StoredKey(const QString& key) { return key + QString(31 - key.size(), QChar(0)); }

// The dotted address stored in a field, as the device gets it, from its bytes: a read through the
// record repairs 255.255.255.255 as an erased address unless the port's type is broadcast.
QString StoredAddress(const ParameterRecord& record, const char* property)
{
    // FindField looks the field up by property name and AddressOf gives its place in the images.
    // An unknown name or a field without an address ends in an empty string, which no expected
    // address equals, so the case fails instead of reading stray bytes.
    const FieldDescriptor* field = record.FindField(QLatin1String(property));
    const std::optional<FieldAddress> at = field ? record.AddressOf(*field) : std::nullopt;
    if (!at)
        return {};
    QStringList parts;
    // Each of the four octets is read on its own, so a field that starts two bytes before the end
    // of a page takes its last two bytes from offsets 0 and 1 of the next page; a missing byte
    // shows as "?".
    for (qint32 k = 0; k < 4; ++k) {
        const quint8* byte = ImageByte(at->which, at->page + (at->byte + k) / kImagePageSize,
                                       (at->byte + k) % kImagePageSize);
        // Stored last octet first.
        parts.prepend(byte ? QString::number(*byte) : QStringLiteral("?"));
    }
    return parts.join(QLatin1Char('.'));
}

// A run whose every answer differs from the record defaults and from the marks in the record.
std::shared_ptr<clsWizard> TwoDeviceRun(qint32 wizardType = 0)
{
    // Both device pages and the wireless profile get answers that differ from each other, so a
    // copy that takes a value from the wrong side fails.
    auto run = std::make_shared<clsWizard>();
    run->set_WizardType(wizardType);
    run->set_lngNumberOfVLsToConfigure(2);
    // Serial arrangement 0 with VL_1's UDP transport aims the first device's serial port at VL_2's
    // Ethernet address, as the first test expects.
    run->set_lngTypeOfSerialConfiguration(0);
    clsWirelessProfile& WP = *run->Wireless_Profile();
    WP.set_lngNetwork_Type(6);
    WP.set_strNetwork_Name(QStringLiteral("Yard Link"));
    WP.set_lngChannel_ID(9);
    WP.set_lngWEP_Status(1);
    WP.set_lngWEP_Index(2);
    WP.set_lngACKTimer(2500);
    // Even keys get length 5 and encryption 0, odd keys get 13 and 1, and each key text names its
    // slot, so a key written into the wrong slot shows.
    for (int key = 0; key < 4; ++key) {
        WP.set_lngWEP_Length(key, key % 2 == 0 ? 5 : 13);
        WP.set_strWEP_Key(key, QStringLiteral("key-%1").arg(key));
        WP.set_lngWEP_Encryption_Type(key, key % 2);
    }
    clsVL_Wizard& one = *run->VL_1();
    one.set_strVL_Name(QStringLiteral("Gate North"));
    one.set_strIP_Address(QStringLiteral("10.20.0.5"));
    one.set_strSubnet_Mask(QStringLiteral("255.255.0.0"));
    one.set_strGateway(QStringLiteral("10.20.0.1"));
    one.set_lngWhich_MAC_Address(2);
    one.set_lngDHCP_Enabled(1);
    one.set_lngDHCP_Direction(2);
    one.set_lngSerial_Baud_Rate(19200);
    one.set_lngSerial_Data_Bits(7);
    one.set_lngSerial_Parity_Bits(2);
    one.set_lngSerial_Stop_Bits(2);
    one.set_lngSerial_Enabled(1);
    one.set_lngSerial_Destination_Port(4001);
    one.set_lngSerial_Source_Port(4002);
    one.set_lngSerial_Packet_Type(3);
    one.set_lngSerial_Transport_Type(1);
    one.set_lngSerial_Transport_Role(1);
    // Only VL_1 gets a typed serial server address and mask; the table test expects them where the
    // destination is a typed server, and expects the Ethernet addresses where the destination is
    // the partner.
    one.set_strSerial_IP_Address(QStringLiteral("10.30.0.9"));
    one.set_strSerial_Subnet_Mask(QStringLiteral("255.255.255.128"));
    one.set_lngSerial_Duration_Time(40);
    one.set_lngSerial_Max_Buffer_Size(512);
    clsVL_Wizard& two = *run->VL_2();
    two.set_strVL_Name(QStringLiteral("Gate South"));
    two.set_strIP_Address(QStringLiteral("10.20.0.6"));
    two.set_strSubnet_Mask(QStringLiteral("255.255.252.0"));
    two.set_strGateway(QStringLiteral("10.20.0.2"));
    two.set_lngWhich_MAC_Address(0);
    two.set_lngDHCP_Enabled(0);
    two.set_lngDHCP_Direction(1);
    two.set_lngSerial_Baud_Rate(38400);
    two.set_lngSerial_Data_Bits(8);
    two.set_lngSerial_Parity_Bits(1);
    two.set_lngSerial_Stop_Bits(1);
    two.set_lngSerial_Enabled(1);
    two.set_lngSerial_Destination_Port(5001);
    two.set_lngSerial_Source_Port(5002);
    two.set_lngSerial_Packet_Type(4);
    two.set_lngSerial_Transport_Type(0);
    two.set_lngSerial_Transport_Role(1);
    // VL_2's buffer wait and size differ from VL_1's 40 and 512, so the second device's copy shows
    // which page it takes them from.
    two.set_lngSerial_Duration_Time(77);
    two.set_lngSerial_Max_Buffer_Size(99);
    return run;
}

// One expected field. The value is compared with the record's Property result, and index picks one
// of a keyed field's entries, such as one of the four WEP keys.
struct Expected {
    const char* property;
    QVariant value;
    qint32 index = 0;
};

// The record starts with marks in every field the copies may touch, so that an untouched field
// shows.
class WizardFinishRulesTest : public ::testing::Test {
protected:
    // Every mark differs from every answer in TwoDeviceRun; baud 1200, for example, matches
    // neither 19200 nor 38400. The loops call SetUp again, so each case starts over from these
    // marks.
    void SetUp() override
    {
        // Clearing the images before the marks go in makes a repeated SetUp start from the same
        // state as the first.
        ClearVLImages();
        P.set_strVL_Name(QStringLiteral("old name"));
        P.set_strProfile_Name(QStringLiteral("old profile"));
        P.set_lngNetwork_Type(4);
        P.set_strNetwork_Name(QStringLiteral("old net"));
        P.set_lngChannel_ID(3);
        P.set_strPartner_Name(QStringLiteral("old partner"));
        P.set_strIP_Address(QStringLiteral("192.168.1.50"));
        P.set_lngWEP_Status(0);
        P.set_lngBaud_Rate_1(1200);
        P.set_lngPort_Enabled_1(1);
        P.set_lngSerial_Duration_Time_1(11);
        P.set_strSerial_IP_1(QStringLiteral("172.16.0.1"));
    }
    void TearDown() override { ClearVLImages(); }

    // EXPECT rather than ASSERT, so a nonzero count still lets the record checks that follow
    // report which fields went wrong.
    void Apply(const ParameterWrites& writes)
    {
        // A property name the record does not know would be skipped silently in the program.
        EXPECT_EQ(ApplyParameterWrites(writes, P), 0);
    }

    void ExpectRecord(const std::vector<Expected>& expected)
    {
        // The loop checks every entry, and each mismatch names its property and index, so one call
        // reports all wrong fields.
        for (const Expected& e : expected)
            EXPECT_EQ(P.Property(QLatin1String(e.property), e.index), e.value) << e.property << "(" << e.index << ")";
    }

    // The record under test. It is a member so that SetUp marks it, and each test and each loop
    // case reads it.
    clsParameter_1 P;
};

TEST_F(WizardFinishRulesTest, FirstDeviceOfABridgePairTakesTheWholeRun)
{
    // Wizard type 2 with VL_1 on UDP in serial arrangement 0 takes the branch where the serial
    // destination is the partner's Ethernet address.
    const auto run = TwoDeviceRun(2);
    Apply(FirstVLWrites(*run));
    ExpectRecord({
        {"strProfile_Name", "Yard Link"},
        {"lngNetwork_Type", 6},
        // Stored after the network type, so the bridge form reads back whole.
        {"strNetwork_Name", "Yard Link"},
        {"lngChannel_ID", 9},
        {"strVL_Name", "Gate North"},
        {"strPartner_Name", "Gate South"},
        {"lngWEP_Status", 1},
        {"lngWEP_Index", 2},
        {"lngACKTimer", 2500},
        {"lngWEP_Length", 5, 0},
        {"strWEP_Key", StoredKey("key-0"), 0},
        {"lngWEP_Encryption_Type", 0, 0},
        {"lngWEP_Length", 13, 3},
        {"strWEP_Key", StoredKey("key-3"), 3},
        {"lngWEP_Encryption_Type", 1, 3},
        {"lngWhich_MAC", 2},
        {"strIP_Address", "10.20.0.5"},
        {"strSubnet_Mask", "255.255.0.0"},
        {"strGateway", "10.20.0.1"},
        {"lngDHCP_Direction", 2},
        {"lngDHCP_Enabled", 1},
        {"lngBaud_Rate_1", 19200},
        {"lngData_Bits_1", 7},
        {"lngParity_Bit_1", 2},
        {"lngStop_Bits_1", 2},
        {"lngPort_Enabled_1", 1},
        {"lngSerial_Destination_Port_1", 4001},
        {"lngSerial_Source_Port_1", 4002},
        {"lngSerial_Packet_Type_In_1", 3},
        {"lngSerial_Packet_Type_Out_1", 3},
        {"lngSerial_Transport_Type_1", 1},
        {"lngSerial_Transport_Role_1", 1},
        {"lngSerial_Duration_Time_1", 40},
        {"lngSerial_MTU_Size_1", 512},
        // UDP serial-to-serial: the partner's own Ethernet address.
        {"strSerial_IP_1", "10.20.0.6"},
        {"strSerial_Mask_1", "255.255.252.0"},
        {"strSerial_Gateway_1", "10.20.0.2"},
    });
}

TEST_F(WizardFinishRulesTest, SecondDeviceTakesTheRunWithTheRolesSwapped)
{
    // The same run as the first test, so each value here can be checked against the first device's
    // value to see which side it came from.
    const auto run = TwoDeviceRun(2);
    Apply(SecondVLWrites(*run));
    ExpectRecord({
        {"strProfile_Name", "Yard Link"},
        {"lngNetwork_Type", 6},
        {"strNetwork_Name", "Yard Link"},
        {"lngChannel_ID", 9},
        {"strVL_Name", "Gate South"},
        {"strPartner_Name", "Gate North"},
        {"lngWEP_Status", 1},
        {"lngWEP_Index", 2},
        {"lngACKTimer", 2500},
        {"strWEP_Key", StoredKey("key-1"), 1},
        {"lngWEP_Length", 13, 1},
        {"lngWEP_Encryption_Type", 1, 1},
        {"lngWhich_MAC", 0},
        {"strIP_Address", "10.20.0.6"},
        {"strSubnet_Mask", "255.255.252.0"},
        {"strGateway", "10.20.0.2"},
        {"lngDHCP_Direction", 1},
        {"lngDHCP_Enabled", 0},
        // The line, ports and transport are the partner's ...
        {"lngBaud_Rate_1", 38400},
        {"lngData_Bits_1", 8},
        {"lngParity_Bit_1", 1},
        {"lngStop_Bits_1", 1},
        {"lngSerial_Destination_Port_1", 5001},
        {"lngSerial_Source_Port_1", 5002},
        {"lngSerial_Packet_Type_In_1", 4},
        {"lngSerial_Packet_Type_Out_1", 4},
        {"lngSerial_Transport_Type_1", 0},
        {"lngSerial_Transport_Role_1", 1},
        // ... the buffer wait and MTU were asked once, for both ...
        {"lngSerial_Duration_Time_1", 40},
        {"lngSerial_MTU_Size_1", 512},
        // ... and it aims at the first device's Ethernet address.
        {"strSerial_IP_1", "10.20.0.5"},
        {"strSerial_Mask_1", "255.255.0.0"},
        {"strSerial_Gateway_1", "10.20.0.1"},
    });
}

TEST_F(WizardFinishRulesTest, OneDeviceRunNamesTheUnnamedNetworkAndWritesTheDefaultPartner)
{
    // A fresh run with no page visited, so the names and addresses checked below are clsWizard's
    // own defaults.
    auto run = std::make_shared<clsWizard>();
    run->set_lngNumberOfVLsToConfigure(1);
    run->set_lngTypeOfSerialConfiguration(2);
    // Network type 4 with no network name given is the case where the profile is named "Any
    // Network".
    run->Wireless_Profile()->set_lngNetwork_Type(4);
    Apply(FirstVLWrites(*run));
    ExpectRecord({
        {"strProfile_Name", "Any Network"},
        {"strNetwork_Name", ""},
        {"lngNetwork_Type", 4},
        {"strVL_Name", "Vexlo"},
        // The second record's default name, as no page for it was visited.
        {"strPartner_Name", "Vexlo"},
        {"strIP_Address", "10.1.10.180"},
        {"lngWhich_MAC", 1},
        // No serial configuration: the port is switched off and nothing else of it changes.
        {"lngPort_Enabled_1", 0},
        {"lngBaud_Rate_1", 1200},
        {"lngSerial_Duration_Time_1", 11},
        {"strSerial_IP_1", "172.16.0.1"},
    });

    // The partner's copy has no such rule: its profile name stays empty with the network's.
    ClearVLImages();
    // The images were just cleared, so the profile name checked here holds what the second copy
    // left.
    Apply(SecondVLWrites(*run));
    EXPECT_EQ(P.strProfile_Name(), QString());
}

TEST_F(WizardFinishRulesTest, SerialDestinationByTransportRoleAndArrangement)
{
    struct Case {
        const char* what;
        bool secondDevice;
        qint32 wizardType;
        qint32 serialConfiguration;
        qint32 transport;  // of VL_1
        qint32 role;       // of VL_1
        const char* ip;
        const char* mask;
        const char* gateway;
    };
    // The ip, mask and gateway columns are the dotted strings expected from the stored bytes.
    // Where a case writes nothing, they equal the marks set at the top of the loop.
    const std::vector<Case> cases = {
        {"first, TCP server", false, 0, 1, 0, 0, "0.0.0.0", "255.255.255.0", "0.0.0.0"},
        {"first, TCP client: the server typed", false, 0, 1, 0, 1, "10.30.0.9", "255.255.255.128", "0.0.0.0"},
        {"first, UDP pair of the universal wizard", false, 0, 0, 1, 0, "10.20.0.6", "255.255.252.0", "10.20.0.2"},
        {"first, UDP pair of the serial wizard", false, 1, 0, 1, 0, "10.30.0.9", "255.255.255.128", "0.0.0.0"},
        {"first, UDP to an Ethernet server", false, 0, 1, 1, 0, "10.30.0.9", "255.255.255.128", "0.0.0.0"},
        {"first, broadcast", false, 2, 0, 2, 0, "255.255.255.255", "255.255.255.0", "0.0.0.0"},
        {"first, unknown transport: untouched", false, 0, 1, 7, 0, "172.16.0.1", "255.255.255.0", "0.0.0.0"},
        {"second, TCP pair", true, 0, 0, 0, 0, "10.20.0.5", "255.255.0.0", "10.20.0.1"},
        {"second, UDP pair", true, 2, 0, 1, 0, "10.20.0.5", "255.255.0.0", "10.20.0.1"},
        {"second, UDP pair of the serial wizard", true, 1, 0, 1, 0, "10.20.0.5", "255.255.0.0", "10.20.0.1"},
        {"second, broadcast", true, 0, 0, 2, 0, "255.255.255.255", "255.255.255.0", "0.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture runs SetUp once per test, so each case calls it again to restore the marks
        // the previous case overwrote.
        SetUp();
        // SetUp does not mark the serial mask and gateway, so they are marked here. That way the
        // TCP server and unknown transport cases can show those fields untouched.
        P.set_strSerial_Mask_1(QStringLiteral("255.255.255.0"));
        P.set_strSerial_Gateway_1(QStringLiteral("0.0.0.0"));
        // The run is built per case with a new wizard type, and then its arrangement and VL_1's
        // transport and role are overridden. VL_2's transport and role stay as TwoDeviceRun set
        // them.
        auto run = TwoDeviceRun(c.wizardType);
        run->set_lngTypeOfSerialConfiguration(c.serialConfiguration);
        run->VL_1()->set_lngSerial_Transport_Type(c.transport);
        run->VL_1()->set_lngSerial_Transport_Role(c.role);
        Apply(c.secondDevice ? SecondVLWrites(*run) : FirstVLWrites(*run));
        EXPECT_EQ(StoredAddress(P, "strSerial_IP_1"), QLatin1String(c.ip));
        EXPECT_EQ(StoredAddress(P, "strSerial_Mask_1"), QLatin1String(c.mask));
        EXPECT_EQ(StoredAddress(P, "strSerial_Gateway_1"), QLatin1String(c.gateway));
    }
}

TEST_F(WizardFinishRulesTest, PartnerOfASerialToEthernetRunHasItsSerialPortSwitchedOff)
{
    auto run = TwoDeviceRun(0);
    // With arrangement 1 the partner gets no serial setup. Only the port switch changes, and the
    // identity is still written.
    run->set_lngTypeOfSerialConfiguration(1);
    Apply(SecondVLWrites(*run));
    EXPECT_EQ(P.lngPort_Enabled_1(), 0);
    EXPECT_EQ(P.lngBaud_Rate_1(), 1200);
    EXPECT_EQ(P.strSerial_IP_1(), QStringLiteral("172.16.0.1"));
    EXPECT_EQ(P.strVL_Name(), QStringLiteral("Gate South"));
}

TEST_F(WizardFinishRulesTest, SerialWizardWritesSerialPortOneOnly)
{
    // The serial wizard is checked for both copies because the serial line's values come from
    // different pages for each device, while the buffer wait and MTU come from VL_1 for both.
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second device" : "first device");
        SetUp();
        const auto run = TwoDeviceRun(1);
        Apply(second ? SecondVLWrites(*run) : FirstVLWrites(*run));
        // The untouched marks show that the serial wizard's copies leave identity, network and WEP
        // fields alone.
        ExpectRecord({
            {"strVL_Name", "old name"},
            {"strProfile_Name", "old profile"},
            {"lngNetwork_Type", 4},
            {"lngChannel_ID", 3},
            {"strPartner_Name", "old partner"},
            {"strIP_Address", "192.168.1.50"},
            {"lngWEP_Status", 0},
            {"lngBaud_Rate_1", second ? 38400 : 19200},
            {"lngSerial_Source_Port_1", second ? 5002 : 4002},
            {"lngSerial_Duration_Time_1", 40},
            {"lngSerial_MTU_Size_1", 512},
        });
    }
}

TEST_F(WizardFinishRulesTest, UnknownWizardTypeWritesNothing)
{
    const auto run = TwoDeviceRun(3);
    // Both tables are checked directly, without applying them, because an empty table also passes
    // the zero-unknown-names check in Apply.
    EXPECT_TRUE(FirstVLWrites(*run).empty());
    EXPECT_TRUE(SecondVLWrites(*run).empty());
}

TEST_F(WizardFinishRulesTest, PartnerChecks)
{
    // The MAC of the device written first. The second case repeats it in lower case, so the
    // same-device check must ignore case.
    const QString firstMac = QStringLiteral("02:56:58:00:00:0B");
    struct Case {
        const char* what;
        qint32 wizardType;
        qint32 channel;
        qint32 dhcp;  // of VL_2
        // The case names tie the second field to which channels the partner's card has, and the
        // third to the partner's build level. Only the MAC field's meaning shows in this code.
        PartnerDevice partner;
        const char* text;  // nullptr: the partner may be written
        int style;
    };
    const QString other = QStringLiteral("02:56:58:00:00:0C");
    // The order of checks is pinned: same device first, then channel, then DHCP. The serial wizard
    // skips the channel and DHCP checks, and a known MAC alone cannot trigger the same-device
    // refusal.
    const std::vector<Case> cases = {
        {"an ordinary partner", 0, 9, 0, {other, 2047, 0}, nullptr, 0},
        {"the device just written", 0, 9, 0, {QStringLiteral("02:56:58:00:00:0b"), 2047, 8}, kSameVLAgainText,
         vbOKOnly + vbExclamation},
        {"the device just written, serial wizard", 1, 9, 0, {firstMac, 2047, 8}, kSameVLAgainText,
         vbOKOnly + vbExclamation},
        {"channel 12 on a card of channels 1-11", 0, 12, 0, {other, 2047, 8}, kPartnerChannelText,
         vbOKOnly + vbCritical},
        {"channel 16 on a card that has it", 2, 16, 0, {other, 0x8000, 8}, nullptr, 0},
        {"channel 0", 0, 0, 0, {other, -1, 8}, kPartnerChannelText, vbOKOnly + vbCritical},
        {"channel 17", 0, 17, 0, {other, -1, 8}, kPartnerChannelText, vbOKOnly + vbCritical},
        {"DHCP at build level 5", 0, 9, 1, {other, 2047, 5}, kPartnerDhcpText, vbOKOnly + vbCritical},
        {"DHCP at build level 6", 2, 9, 1, {other, 2047, 6}, nullptr, 0},
        {"the channel is looked at before DHCP", 0, 12, 1, {other, 2047, 0}, kPartnerChannelText,
         vbOKOnly + vbCritical},
        {"serial wizard: no channel or DHCP check", 1, 12, 1, {other, 2047, 0}, nullptr, 0},
        {"no MAC known for either", 0, 9, 0, {QString(), 2047, 0}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = TwoDeviceRun(c.wizardType);
        run->Wireless_Profile()->set_lngChannel_ID(c.channel);
        run->VL_2()->set_lngDHCP_Enabled(c.dhcp);
        // When the partner's MAC is empty, the first device's MAC is also passed as empty, which
        // covers the "no MAC known for either" case.
        const QString first = c.partner.strMac_Address.isEmpty() ? QString() : firstMac;
        const std::optional<PartnerRefusal> refusal = SecondVLRefusal(*run, first, c.partner);
        // A null text means the partner may be written, so any refusal fails the case; the
        // refusal's text and style are not checked then.
        if (!c.text) {
            EXPECT_FALSE(refusal.has_value());
            continue;
        }
        // ASSERT ends the whole test at the first missing refusal, so refusal is never
        // dereferenced while empty.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, QString::fromLatin1(c.text));
        EXPECT_EQ(refusal->style, c.style);
    }
}

TEST_F(WizardFinishRulesTest, GreetingByNetworkTypeAndNumberOfDevices)
{
    struct Case {
        qint32 networkType;
        qint32 devices;
        bool twoDevices;
    };
    // Network type 6 always greets two devices, and type 4 never does. For other types the
    // greeting follows the device count, where only exactly 1 counts as one device, so 0 devices
    // still gets the two-device greeting.
    const std::vector<Case> cases = {
        {4, 2, false}, {4, 1, false}, {6, 1, true}, {6, 2, true},
        {3, 1, false}, {3, 2, true},  {0, 1, false}, {0, 2, true}, {0, 0, true},
    };
    for (const Case& c : cases) {
        // A new run on the stack for each case, so one case's answers never carry into the next.
        clsWizard run;
        run.Wireless_Profile()->set_lngNetwork_Type(c.networkType);
        run.set_lngNumberOfVLsToConfigure(c.devices);
        EXPECT_EQ(ShowsTwoDeviceGreeting(run), c.twoDevices) << c.networkType << " / " << c.devices;
    }
}

}  // namespace
}  // namespace vl::app
