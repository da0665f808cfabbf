/*
 * Tests the serial pages that come before the line settings. First come the widget-free rules for
 * reading numbers, checking ports and choosing the port page's form. Then come frames 11 to 15 of
 * the wizard panel. Rule tests call SerialPageNumber, CheckPortNumber and PortPageFor directly.
 * Page tests go through SerialPagesFixture: set the earlier answers, show a frame with ArriveAt,
 * click options or type into boxes, and announce each expected message box with its answer on
 * `boxes`. They then press Next and check the frame reached and the fields written on VL1 and VL2.
 * PortPageTest adds helpers for frame 15 with one serial-to-Ethernet device.
 */
#include "SerialPagesFixture.h"

#include "editor/SerialPortNumbers.h"

#include "tests/support/AddressEntryRows.h"

#include <span>
#include <vector>

namespace vl::app {
namespace {

// Multi-line label and box texts join their lines with a carriage return and line feed.
const QString kCrLf = QStringLiteral("\r\n");

// ---- rules without widgets ----

TEST(SerialPageRules, NumbersAreBlanksSignAndDigits)
{
    // SerialPageNumber accepts blanks and tabs around the number, one leading sign and ASCII
    // digits only. Anything else, including decimals, exponents and hex forms, gives no value.
    struct Case {
        const char* text;
        std::optional<qint64> value;
    };
    // An overlong run of digits is not refused. It comes back as 1000000000000, as the last case
    // shows.
    const std::vector<Case> cases = {
        {"3000", 3000},
        {"  42  ", 42},
        {"\t7", 7},
        {"+15", 15},
        {"-1", -1},
        {"0", 0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"3000.0", std::nullopt},
        {"1e3", std::nullopt},
        {"&H10", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // an Arabic-Indic digit is no ASCII digit
        {"99999999999999999999999", 1000000000000LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialPageNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(SerialPageRules, PortNumbers)
{
    struct Case {
        const char* text;
        PortCheck check;
        qint32 port;
    };
    // The one port rule of every window that writes a serial port: plain digits, 1 to 65535.
    const std::vector<Case> cases = {
        {"65535", PortCheck::Accepted, 65535},
        {"65536", PortCheck::AboveMaximum, 0},
        {"99999999999999999999", PortCheck::AboveMaximum, 0},
        {"1024", PortCheck::Accepted, 1024},
        {"01024", PortCheck::Accepted, 1024},
        {"1023", PortCheck::Reserved, 1023},
        {"1", PortCheck::Reserved, 1},
        {"0", PortCheck::Invalid, 0},
        {"-0", PortCheck::Invalid, 0},
        {"-1", PortCheck::Invalid, 0},
        {"abc", PortCheck::Invalid, 0},
        {"", PortCheck::Invalid, 0},
        {" 3001 ", PortCheck::Invalid, 0},
        {"+80", PortCheck::Invalid, 0},
        {"1023.6", PortCheck::Invalid, 0},
        {"1e3", PortCheck::Invalid, 0},
        {"&H50", PortCheck::Invalid, 0},
    };
    // Ports 1024 to 65535 are Accepted. Ports 1 to 1023 are Reserved but still carry their number,
    // so the page can ask before storing it. Zero, any sign, blanks, decimals, exponents and hex
    // are Invalid. Anything above 65535, however long, is AboveMaximum. A leading zero is allowed:
    // 01024 reads as 1024.
    for (const Case& c : cases) {
        const PortVerdict verdict = CheckPortNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(verdict.check, c.check) << c.text;
        // Only Accepted and Reserved verdicts carry a port, so only those are compared.
        if (c.check == PortCheck::Accepted || c.check == PortCheck::Reserved) {
            EXPECT_EQ(verdict.port, c.port) << c.text;
        }
    }
}

TEST(SerialPageRules, PortPageVariantByAnswers)
{
    using V = PortPageVariant;
    using A = PortAddressStep;
    struct Case {
        qint32 wizard;
        qint32 configuration;
        qint32 transport;
        qint32 role;
        PortPageLayout layout;
    };
    // Each layout pairs the page's form with what Next does about the address: Nothing, Check or
    // Broadcast. Serial-to-Ethernet follows transport and role in every wizard. Serial-to-serial
    // in wizard 1 shows the server form for TCP whatever the role. In wizards 0 and 2,
    // serial-to-serial never handles an address, and UDP there takes the server form.
    const std::vector<Case> cases = {
        // serial-to-Ethernet, any wizard
        {0, kSerialToEthernet, kTransportTcp, kRoleServer, {V::Server, A::Nothing}},
        {1, kSerialToEthernet, kTransportTcp, kRoleClient, {V::Client, A::Check}},
        {2, kSerialToEthernet, kTransportUdp, kRoleServer, {V::Udp, A::Check}},
        {0, kSerialToEthernet, kTransportBroadcast, kRoleClient, {V::Broadcast, A::Broadcast}},
        // serial-to-serial in the serial wizard
        {1, kSerialToSerial, kTransportTcp, kRoleClient, {V::Server, A::Nothing}},
        {1, kSerialToSerial, kTransportUdp, kRoleClient, {V::Udp, A::Check}},
        {1, kSerialToSerial, kTransportBroadcast, kRoleClient, {V::Broadcast, A::Broadcast}},
        // serial-to-serial in the universal and bridge wizards: the partners' own addresses
        {0, kSerialToSerial, kTransportTcp, kRoleServer, {V::Server, A::Nothing}},
        {2, kSerialToSerial, kTransportUdp, kRoleClient, {V::Server, A::Nothing}},
        {0, kSerialToSerial, kTransportBroadcast, kRoleClient, {V::Broadcast, A::Nothing}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortPageFor(c.wizard, c.configuration, c.transport, c.role), c.layout)
            << c.wizard << "/" << c.configuration << "/" << c.transport << "/" << c.role;
}

// ---- frame 11 ----

TEST_F(SerialPagesFixture, Frame11FirstArrivalSaysNoAndNoSkipsToFinishing)
{
    // Arrival checks No when the stored arrangement is "none". Next with No goes to frame 19,
    // keeps "none" and clears the serial-enabled flag of both devices, though both held 1.
    Answers(0, 2, kNoSerialConfiguration);
    VL1().set_lngSerial_Enabled(1);
    VL2().set_lngSerial_Enabled(1);
    ArriveAt(11);
    EXPECT_EQ(panel.WZ_frmMain(11)->title(), QStringLiteral("Universal Configuration Wizard - Serial Configuration "));
    EXPECT_EQ(Label(25)->text(), QStringLiteral("Would you like to configure the Vexlo(s) for serial communications?"));
    EXPECT_EQ(Option(19)->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(Option(20)->isChecked());
    EXPECT_EQ(Next(), 19);
    EXPECT_EQ(Run().lngTypeOfSerialConfiguration(), kNoSerialConfiguration);
    EXPECT_EQ(VL1().lngSerial_Enabled(), 0);
    EXPECT_EQ(VL2().lngSerial_Enabled(), 0);
    // Frame 19 is actually shown, not just made current.
    EXPECT_FALSE(panel.WZ_frmMain(19)->isHidden());
}

TEST_F(SerialPagesFixture, Frame11YesGoesOnWithoutStoring)
{
    // Any stored arrangement checks Yes. Next with Yes goes to 12 and stores nothing: the
    // arrangement stays and VL1's flag stays 0.
    for (const qint32 configuration : {kSerialToSerial, kSerialToEthernet}) {
        SCOPED_TRACE(configuration);
        Answers(2, 2, configuration);
        ArriveAt(11);
        EXPECT_TRUE(Option(19)->isChecked());
        EXPECT_EQ(Next(), 12);
        EXPECT_EQ(Run().lngTypeOfSerialConfiguration(), configuration);
        EXPECT_EQ(VL1().lngSerial_Enabled(), 0);
    }
    // The operator's choice counts, not the stored arrangement.
    Answers(0, 1, kSerialToEthernet);
    ArriveAt(11);
    // Clicking No overrides the stored serial-to-Ethernet arrangement.
    Click(Option(20));
    EXPECT_EQ(Next(), 19);
    EXPECT_EQ(Run().lngTypeOfSerialConfiguration(), kNoSerialConfiguration);
}

// ---- frame 12 ----

TEST_F(SerialPagesFixture, Frame12ArrivalByWizardAndDevices)
{
    // chosenBefore is the option checked before arrival. serialToSerialEnabled says whether option
    // 21 may be chosen after it.
    struct Case {
        const char* what;
        qint32 wizard;
        qint32 devices;
        qint32 configuration;
        int chosenBefore;
        bool serialToSerialEnabled;
        int chosen;
    };
    // In wizards 0 and 2, two devices enable 21 and check the option of the stored arrangement,
    // with "no serial yet" giving 21. One device disables 21 and checks 22. Wizard 1 enables 21
    // and keeps whichever option was checked, ignoring the stored arrangement and the device
    // count.
    const std::vector<Case> cases = {
        {"universal, two, serial-to-serial", 0, 2, kSerialToSerial, 22, true, 21},
        {"universal, two, serial-to-Ethernet", 0, 2, kSerialToEthernet, 21, true, 22},
        {"bridge, two, no serial yet", 2, 2, kNoSerialConfiguration, 22, true, 21},
        {"universal, one device", 0, 1, kSerialToSerial, 21, false, 22},
        {"serial wizard keeps the last choice 21", 1, 1, kSerialToEthernet, 21, true, 21},
        {"serial wizard keeps the last choice 22", 1, 2, kSerialToSerial, 22, true, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A disabled option from an earlier run is enabled again where it applies.
        Option(21)->setEnabled(false);
        Option(c.chosenBefore)->setChecked(true);
        Answers(c.wizard, c.devices, c.configuration);
        ArriveAt(12);
        EXPECT_EQ(Option(21)->isEnabled(), c.serialToSerialEnabled);
        EXPECT_TRUE(Option(22)->isEnabled());
        EXPECT_TRUE(Option(c.chosen)->isChecked());
    }
}

// Next stores the chosen arrangement, sets VL1's serial flag to 1 and goes to 13. VL2's flag
// becomes 1 for serial-to-serial and 0 otherwise, overwriting the 7. Only wizard 1 rewrites the
// device count from the choice: 2 for serial-to-serial, 1 for serial-to-Ethernet.
TEST_F(SerialPagesFixture, Frame12NextStoresTheArrangement)
{
    struct Case {
        const char* what;
        qint32 wizard;
        qint32 devicesBefore;
        int option;
        qint32 configuration;
        qint32 secondEnabled;
        qint32 devicesAfter;
    };
    const std::vector<Case> cases = {
        {"serial wizard, serial-to-serial: two devices", 1, 1, 21, kSerialToSerial, 1, 2},
        {"serial wizard, serial-to-Ethernet: one device", 1, 2, 22, kSerialToEthernet, 0, 1},
        {"universal keeps its two devices", 0, 2, 22, kSerialToEthernet, 0, 2},
        {"bridge keeps its two devices", 2, 2, 21, kSerialToSerial, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answers(c.wizard, c.devicesBefore, kSerialToSerial);
        VL2().set_lngSerial_Enabled(7);
        ArriveAt(12);
        Click(Option(c.option));
        EXPECT_EQ(Next(), 13);
        EXPECT_EQ(Run().lngTypeOfSerialConfiguration(), c.configuration);
        EXPECT_EQ(VL1().lngSerial_Enabled(), 1);
        EXPECT_EQ(VL2().lngSerial_Enabled(), c.secondEnabled);
        EXPECT_EQ(Run().lngNumberOfVLsToConfigure(), c.devicesAfter);
    }
}

// ---- frame 13 ----

TEST_F(SerialPagesFixture, Frame13ArrivalChoosesTheStoredTransport)
{
    // Arrival checks the option for VL1's stored transport: 23 for TCP, 24 for UDP, 27 for
    // broadcast.
    const std::vector<std::pair<qint32, int>> cases = {{kTransportBroadcast, 27}, {kTransportUdp, 24}, {kTransportTcp, 23}};
    Answers(0, 2, kSerialToSerial);
    for (const auto& [transport, option] : cases) {
        VL1().set_lngSerial_Transport_Type(transport);
        ArriveAt(13);
        EXPECT_TRUE(Option(option)->isChecked()) << transport;
    }
    EXPECT_EQ(Option(27)->text(), QStringLiteral("Broadcast (Connection-less)"));
    EXPECT_EQ(Label(31)->text(), QStringLiteral("The User Datagram Protocol is a connectionless protocol that provides a "
                                                "'best effort' end to end delivery of data. (Faster)"));
}

TEST_F(SerialPagesFixture, Frame13NextByTransportAndArrangement)
{
    // Next stores the chosen transport on both devices. TCP serial-to-Ethernet leaves both roles
    // alone and goes to frame 14 to ask for one. TCP serial-to-serial makes VL1 server and VL2
    // client. UDP and broadcast make both devices clients. All but the first go to frame 15.
    struct Case {
        const char* what;
        qint32 configuration;
        int option;
        qint32 transport;
        qint32 role1;
        qint32 role2;
        qint32 next;
    };
    // 9 stands for a role the step leaves alone.
    const std::vector<Case> cases = {
        {"TCP serial-to-Ethernet asks for the role", kSerialToEthernet, 23, kTransportTcp, 9, 9, 14},
        {"TCP serial-to-serial: server and client", kSerialToSerial, 23, kTransportTcp, kRoleServer, kRoleClient, 15},
        {"UDP serial-to-Ethernet", kSerialToEthernet, 24, kTransportUdp, kRoleClient, kRoleClient, 15},
        {"UDP serial-to-serial", kSerialToSerial, 24, kTransportUdp, kRoleClient, kRoleClient, 15},
        {"broadcast serial-to-serial", kSerialToSerial, 27, kTransportBroadcast, kRoleClient, kRoleClient, 15},
        {"broadcast serial-to-Ethernet", kSerialToEthernet, 27, kTransportBroadcast, kRoleClient, kRoleClient, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answers(1, 2, c.configuration);
        // Presetting 9 shows whether the step wrote a role at all.
        VL1().set_lngSerial_Transport_Role(9);
        VL2().set_lngSerial_Transport_Role(9);
        ArriveAt(13);
        Click(Option(c.option));
        EXPECT_EQ(Next(), c.next);
        EXPECT_EQ(VL1().lngSerial_Transport_Type(), c.transport);
        EXPECT_EQ(VL2().lngSerial_Transport_Type(), c.transport);
        EXPECT_EQ(VL1().lngSerial_Transport_Role(), c.role1);
        EXPECT_EQ(VL2().lngSerial_Transport_Role(), c.role2);
    }
}

// ---- frame 14 ----

TEST_F(SerialPagesFixture, Frame14StoresTheFirstDevicesRoleOnly)
{
    // Arrival checks the option for VL1's role: 26 for client, 25 for server. Next writes VL1's
    // role only, so VL2 keeps 5, and goes to 15.
    Answers(0, 1, kSerialToEthernet);
    VL1().set_lngSerial_Transport_Role(kRoleClient);
    VL2().set_lngSerial_Transport_Role(5);
    ArriveAt(14);
    EXPECT_TRUE(Option(26)->isChecked());
    Click(Option(25));
    EXPECT_EQ(Next(), 15);
    EXPECT_EQ(VL1().lngSerial_Transport_Role(), kRoleServer);
    EXPECT_EQ(VL2().lngSerial_Transport_Role(), 5);

    // Arriving again reads back the role just stored, so 25 is checked.
    ArriveAt(14);
    EXPECT_TRUE(Option(25)->isChecked());
    Click(Option(26));
    EXPECT_EQ(Next(), 15);
    EXPECT_EQ(VL1().lngSerial_Transport_Role(), kRoleClient);
}

// ---- frame 15 ----

class PortPageTest : public SerialPagesFixture {
protected:
    // Frame 15 for a serial-to-Ethernet device with the given transport and role; the first
    // device's own address is 10.1.10.180/24 (the record's default).
    void ArriveForDevice(qint32 transport, qint32 role, qint32 wizard = 0)
    {
        Answers(wizard, 1, kSerialToEthernet);
        VL1().set_lngSerial_Transport_Type(transport);
        VL1().set_lngSerial_Transport_Role(role);
        ArriveAt(15);
    }
    // A null address or mask leaves that box as arrival filled it.
    void Type(const char* port, const char* address = nullptr, const char* mask = nullptr)
    {
        Box("WZ_txtPortNumber")->setText(QString::fromLatin1(port));
        if (address)
            Box("WZ_txtServerIPAddress")->setText(QString::fromLatin1(address));
        if (mask)
            Box("WZ_txtServerSubnet")->setText(QString::fromLatin1(mask));
    }
    // Source ports of VL1 and VL2, then destination ports. An accepted Next writes the one port to
    // all four fields.
    std::vector<qint32> Ports()
    {
        return {VL1().lngSerial_Source_Port(), VL2().lngSerial_Source_Port(), VL1().lngSerial_Destination_Port(),
                VL2().lngSerial_Destination_Port()};
    }
};

TEST_F(PortPageTest, VariantsShowTheirTexts)
{
    struct Case {
        const char* what;
        qint32 wizard;
        qint32 configuration;
        qint32 transport;
        qint32 role;
        const char* heading;
        const char* addressLabel;  // null: the address rows are hidden
        const char* subnetLabel;
        QString note;              // empty: the note is hidden
    };
    // The client and UDP forms show the address rows with Server or Partner captions and their own
    // note. The server form, like serial-to-serial UDP in wizard 0, hides rows and note. Broadcast
    // hides the rows but shows its note.
    const std::vector<Case> cases = {
        {"client", 0, kSerialToEthernet, kTransportTcp, kRoleClient,
         "Please select the port number and IP address of the Server to connect to.", "Server IP Address:",
         "Server Subnet:",
         QStringLiteral("Note: You will need to tell the Vexlo the server it is you wish") + kCrLf +
             QStringLiteral("      to communicate with by filling in the Server IP Address and Subnet.")},
        {"server", 0, kSerialToEthernet, kTransportTcp, kRoleServer,
         "Please select the port number that you wish to use for serial communication.", nullptr, nullptr, QString()},
        {"UDP", 1, kSerialToSerial, kTransportUdp, kRoleClient,
         "Please select the port number and IP address of the device to send data to.", "Partner IP Address:",
         "Partner Subnet:",
         QStringLiteral("Note: You will need to tell the Vexlo the IP Address and Subnet") + kCrLf +
             QStringLiteral("      of the device (PC, VL, etc.) you wish to communicate with.")},
        {"broadcast", 2, kSerialToSerial, kTransportBroadcast, kRoleClient,
         "Please select the port number that all serial data will be sent/received on.", nullptr, nullptr,
         QStringLiteral("Note: The IP Address and Subnet of the Vexlo is ") + kCrLf +
             QStringLiteral("           pre-programmed in to all broadcast devices on the network.")},
        {"universal serial-to-serial UDP asks no address", 0, kSerialToSerial, kTransportUdp, kRoleClient,
         "Please select the port number that you wish to use for serial communication.", nullptr, nullptr, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answers(c.wizard, 2, c.configuration);
        VL1().set_lngSerial_Transport_Type(c.transport);
        VL1().set_lngSerial_Transport_Role(c.role);
        ArriveAt(15);
        EXPECT_EQ(Label(36)->text(), QString::fromLatin1(c.heading));
        const bool addressShown = c.addressLabel != nullptr;
        for (QWidget* w : std::initializer_list<QWidget*>{Label(48), Label(49), Box("WZ_txtServerIPAddress"),
                                                          Box("WZ_txtServerSubnet")})
            EXPECT_EQ(w->isHidden(), !addressShown) << w->objectName().toStdString();
        if (addressShown) {
            EXPECT_EQ(Label(48)->text(), QString::fromLatin1(c.addressLabel));
            EXPECT_EQ(Label(49)->text(), QString::fromLatin1(c.subnetLabel));
        }
        EXPECT_EQ(Label(50)->isHidden(), c.note.isEmpty());
        if (!c.note.isEmpty()) {
            EXPECT_EQ(Label(50)->text(), c.note);
        }
    }
    EXPECT_EQ(Label(43)->text(), QStringLiteral("Port Number:"));
    // The two note sentences are joined by 31 spaces rather than a line break.
    EXPECT_EQ(Label(35)->text(), QStringLiteral("Note: The normal range for ports is between 1024 and 10000.") +
                                     QString(31, u' ') +
                                     QStringLiteral("If you do not know which port number to use, leave the default."));
}

// The port box shows VL1's destination port, not its source port.
TEST_F(PortPageTest, ArrivalLoadsTheFirstDeviceAndHidesABroadcastAddress)
{
    VL1().set_lngSerial_Destination_Port(4321);
    VL1().set_lngSerial_Source_Port(1111);
    VL1().set_strSerial_IP_Address(QStringLiteral("255.255.255.255"));
    VL1().set_strSerial_Subnet_Mask(QStringLiteral("255.255.0.0"));
    for (const qint32 transport : {kTransportTcp, kTransportUdp}) {
        SCOPED_TRACE(transport);
        ArriveForDevice(transport, kRoleClient);
        EXPECT_EQ(Box("WZ_txtPortNumber")->text(), QStringLiteral("4321"));
        EXPECT_EQ(Box("WZ_txtServerIPAddress")->text(), QStringLiteral("0.0.0.0"));
        EXPECT_EQ(Box("WZ_txtServerSubnet")->text(), QStringLiteral("255.255.0.0"));
    }
    // The broadcast form keeps the text in its hidden box.
    ArriveForDevice(kTransportBroadcast, kRoleClient);
    EXPECT_EQ(Box("WZ_txtServerIPAddress")->text(), QStringLiteral("255.255.255.255"));
}

// Each case starts with 3000 in all four port fields and uses the TCP server form, so only the
// port is checked. A refused entry, including a No to the reserved-port question, keeps frame 15,
// stores nothing and shows 3000 again. A Yes to that question stores the reserved port.
TEST_F(PortPageTest, PortChecks)
{
    struct Case {
        const char* text;
        const char* box;          // part of the expected box's text; null: none
        MsgBoxResult answer;
        std::optional<qint32> stored;
    };
    const std::vector<Case> cases = {
        {"65535", nullptr, vbOK, 65535},
        {"65536", "greater than 65,535!", vbOK, std::nullopt},
        {"-1", "invalid port number!", vbOK, std::nullopt},
        {"0", "invalid port number!", vbOK, std::nullopt},
        {"abc", "invalid port number!", vbOK, std::nullopt},
        {"", "invalid port number!", vbOK, std::nullopt},
        {"30.5", "invalid port number!", vbOK, std::nullopt},
        {"1023.6", "invalid port number!", vbOK, std::nullopt},
        {"1e3", "invalid port number!", vbOK, std::nullopt},
        {" 80", "invalid port number!", vbOK, std::nullopt},
        {"+80", "invalid port number!", vbOK, std::nullopt},
        {"1024", nullptr, vbOK, 1024},
        {"80", "are reserved for various protocols.", vbYes, 80},
        {"1023", "are reserved for various protocols.", vbNo, std::nullopt},
        {"1023", "are reserved for various protocols.", vbYes, 1023},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (clsVL_Wizard* vl : {&VL1(), &VL2()}) {
            vl->set_lngSerial_Source_Port(3000);
            vl->set_lngSerial_Destination_Port(3000);
        }
        ArriveForDevice(kTransportTcp, kRoleServer);
        Type(c.text);
        if (c.box)
            boxes.expect(QString::fromLatin1(c.box), c.answer);
        const qint32 next = Next();
        if (c.stored) {
            EXPECT_EQ(next, 16);
            EXPECT_EQ(Ports(), std::vector<qint32>(4, *c.stored));
        } else {
            EXPECT_EQ(next, 15);
            EXPECT_EQ(Ports(), std::vector<qint32>(4, 3000));
            // The refused page is set up again with the stored port.
            EXPECT_EQ(Box("WZ_txtPortNumber")->text(), QStringLiteral("3000"));
            EXPECT_FALSE(panel.WZ_frmMain(15)->isHidden());
        }
    }
    // The boxes' kinds and titles.
    const std::vector<MsgBoxCall>& shown = boxes.shown();
    ASSERT_FALSE(shown.empty());
    // The first box shown comes from the 65536 case and the last from the reserved-port question
    // answered Yes.
    EXPECT_EQ(shown.front().prompt, QStringLiteral("You have entered a port number greater than 65,535!"));
    EXPECT_EQ(shown.front().style, vbCritical | vbOKOnly);
    EXPECT_EQ(shown.front().title, QStringLiteral("Vantelo"));
    EXPECT_EQ(shown.back().prompt, QStringLiteral("Port numbers between 0 and 1024 are reserved for various protocols.") +
                                       kCrLf + QStringLiteral("Are you sure you want to continue?"));
    EXPECT_EQ(shown.back().style, vbYesNo);
}

TEST_F(PortPageTest, InvalidHostAddressIsRefusedButThePortStays)
{
    ArriveForDevice(kTransportUdp, kRoleClient);
    Type("4000", "10.1.10.0", "255.255.255.0");
    boxes.expect(QStringLiteral("The IP address/subnet mask you have chosen is not valid!"));
    EXPECT_EQ(Next(), 15);
    EXPECT_EQ(boxes.shown().back().style, vbCritical | vbOKOnly);
    EXPECT_EQ(Ports(), std::vector<qint32>(4, 4000));
    EXPECT_EQ(VL1().strSerial_IP_Address(), QStringLiteral("0.0.0.0"));
    // The page shows the new port and the stored address again.
    EXPECT_EQ(Box("WZ_txtPortNumber")->text(), QStringLiteral("4000"));
    EXPECT_EQ(Box("WZ_txtServerIPAddress")->text(), QStringLiteral("0.0.0.0"));

    for (const char* mask : {"255.0.255.0", ""}) {
        SCOPED_TRACE(mask);
        Type("4000", "10.1.10.20", mask);
        if (*mask)
            boxes.expect(QStringLiteral("is not valid!"));
        else  // an empty mask passes the host check but lies in no subnet of the device
            boxes.expect(QStringLiteral("does not match the"), vbNo);
        EXPECT_EQ(Next(), 15);
    }
}

TEST_F(PortPageTest, AddressOutsideTheDevicesSubnetAsksFirst)
{
    const QString question = QStringLiteral("The subnet you have specified for serial communication does not match the") +
                             kCrLf + QStringLiteral("subnet of the Vexlo. Are you sure you want to continue?");
    ArriveForDevice(kTransportTcp, kRoleClient);
    Type("5000", "192.168.4.7", "255.255.255.0");
    boxes.expect(question, vbNo);
    EXPECT_EQ(Next(), 15);
    EXPECT_EQ(boxes.shown().back().style, vbYesNo | vbInformation);
    EXPECT_EQ(VL1().strSerial_IP_Address(), QStringLiteral("0.0.0.0"));

    Type("5000", "192.168.4.7", "255.255.255.0");
    boxes.expect(question, vbYes);
    // Yes stores the address and mask on VL1 only, and VL2 keeps 0.0.0.0.
    EXPECT_EQ(Next(), 16);
    EXPECT_EQ(VL1().strSerial_IP_Address(), QStringLiteral("192.168.4.7"));
    EXPECT_EQ(VL1().strSerial_Subnet_Mask(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(VL2().strSerial_IP_Address(), QStringLiteral("0.0.0.0"));

    // In the first device's own subnet nothing is asked; the device's address as entered on the
    // IP page counts, not the default.
    VL1().set_strIP_Address(QStringLiteral("172.16.5.1"));
    VL1().set_strSubnet_Mask(QStringLiteral("255.255.0.0"));
    ArriveForDevice(kTransportTcp, kRoleClient);
    Type("5000", "172.16.9.9", "255.255.0.0");
    EXPECT_EQ(Next(), 16);
    EXPECT_EQ(VL1().strSerial_IP_Address(), QStringLiteral("172.16.9.9"));
}

TEST_F(PortPageTest, TheStoredAddressIsTheOneChecked)
{
    ArriveForDevice(kTransportUdp, kRoleClient);
    // A fifth part is refused, not read as another address.
    Type("4000", "10.1.10.5.7", "255.255.255.0");
    // The address with a fifth part fails the check and nothing is stored.
    boxes.expect(QStringLiteral("is not valid!"));
    EXPECT_EQ(Next(), 15);
    EXPECT_EQ(VL1().strSerial_IP_Address(), QStringLiteral("0.0.0.0"));
    // Blanks around and leading zeros: the plain form of the address checked is stored.
    Type("4000", " 010.1.10.6", " 255.255.255.0 ");
    EXPECT_EQ(Next(), 16);
    EXPECT_EQ(VL1().strSerial_IP_Address(), QStringLiteral("10.1.10.6"));
    EXPECT_EQ(VL1().strSerial_Subnet_Mask(), QStringLiteral("255.255.255.0"));
}

// The partner's address and mask take the shared rows: a refused row shows the page's refusal
// and stores neither; an accepted one is stored in its plain form. The first device lies in the
// rows' subnet, so that no subnet question comes between.
TEST_F(PortPageTest, PartnerAddressAndMaskTakeTheSharedRows)
{
    using vl::test::AddressEntryRow;
    // The values stored before each row, so an untouched field can be told apart from one the row
    // wrote.
    const QString addressBefore = QString::fromLatin1(vl::test::kAddressBeforeRow);
    const QString maskBefore = QString::fromLatin1(vl::test::kMaskBeforeRow);
    struct AddressBox {
        const char* box;
        std::span<const AddressEntryRow> rows;
        bool mask;
    };
    // The address box runs the address rows and the mask box the mask rows. The other box keeps
    // what arrival filled in from the stored value.
    const AddressBox addressBoxes[] = {{"WZ_txtServerIPAddress", vl::test::kAddressEntryRows, false},
                                       {"WZ_txtServerSubnet", vl::test::kMaskEntryRows, true}};
    for (const AddressBox& entry : addressBoxes) {
        for (const AddressEntryRow& row : entry.rows) {
            SCOPED_TRACE(testing::Message() << entry.box << ", " << vl::test::RowTrace(row));
            // Reset on every row, because an accepted row overwrites the stored address or mask.
            VL1().set_strIP_Address(QStringLiteral("10.77.0.21"));
            VL1().set_strSubnet_Mask(QStringLiteral("255.255.255.0"));
            VL1().set_lngSerial_Destination_Port(4000);
            VL1().set_strSerial_IP_Address(addressBefore);
            VL1().set_strSerial_Subnet_Mask(maskBefore);
            ArriveForDevice(kTransportUdp, kRoleClient);
            vl::test::TypeOver(Box(entry.box), QString::fromLatin1(row.text));
            ASSERT_EQ(Box(entry.box)->text(), QString::fromLatin1(row.text));
            if (!row.stored)
                boxes.expect(QStringLiteral("The IP address/subnet mask you have chosen is not valid!"));
            const qint32 next = Next();
            if (row.stored) {
                EXPECT_EQ(next, 16);
                // An accepted row stores its plain form in its own field and leaves the other
                // field at its earlier value.
                EXPECT_EQ(VL1().strSerial_IP_Address(), entry.mask ? addressBefore : QString::fromLatin1(row.stored));
                EXPECT_EQ(VL1().strSerial_Subnet_Mask(), entry.mask ? QString::fromLatin1(row.stored) : maskBefore);
            } else {
                EXPECT_EQ(next, 15);
                EXPECT_EQ(VL1().strSerial_IP_Address(), addressBefore);
                EXPECT_EQ(VL1().strSerial_Subnet_Mask(), maskBefore);
            }
        }
    }
}

TEST_F(PortPageTest, WhatNextStoresOfTheAddressByVariant)
{
    struct Case {
        const char* what;
        qint32 wizard;
        qint32 configuration;
        qint32 transport;
        qint32 role;
        const char* address;
        const char* mask;
    };
    const std::vector<Case> cases = {
        {"server stores nothing", 0, kSerialToEthernet, kTransportTcp, kRoleServer, "1.2.3.4", "255.0.0.0"},
        {"serial wizard broadcast", 1, kSerialToSerial, kTransportBroadcast, kRoleClient, "255.255.255.255",
         "255.255.255.0"},
        {"serial-to-Ethernet broadcast", 0, kSerialToEthernet, kTransportBroadcast, kRoleClient, "255.255.255.255",
         "255.255.255.0"},
        {"universal serial-to-serial broadcast stores nothing", 0, kSerialToSerial, kTransportBroadcast, kRoleClient,
         "1.2.3.4", "255.0.0.0"},
        {"bridge serial-to-serial TCP stores nothing", 2, kSerialToSerial, kTransportTcp, kRoleServer, "1.2.3.4",
         "255.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VL1().set_strSerial_IP_Address(QStringLiteral("1.2.3.4"));
        VL1().set_strSerial_Subnet_Mask(QStringLiteral("255.0.0.0"));
        Answers(c.wizard, 2, c.configuration);
        VL1().set_lngSerial_Transport_Type(c.transport);
        VL1().set_lngSerial_Transport_Role(c.role);
        ArriveAt(15);
        // Whatever the hidden boxes hold is not looked at.
        Type("3000", "not an address", "");
        EXPECT_EQ(Next(), 16);
        EXPECT_EQ(VL1().strSerial_IP_Address(), QString::fromLatin1(c.address));
        EXPECT_EQ(VL1().strSerial_Subnet_Mask(), QString::fromLatin1(c.mask));
    }
}

TEST_F(SerialPagesFixture, AnswerOptionsHandTheFocusToNextButBroadcast)
{
    // The panel must be shown and its window active before focus changes can be observed through
    // hasFocus.
    panel.show();
    panel.activateWindow();
    Answers(0, 2, kSerialToSerial);
    ArriveAt(13);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    Option(24)->setFocus();
    // Clicking the broadcast option 27 leaves the focus where it was, while clicking 23 hands it
    // to Next.
    Click(Option(27));
    EXPECT_FALSE(panel.WZ_cmdNext->hasFocus());
    Click(Option(23));
    EXPECT_TRUE(panel.WZ_cmdNext->hasFocus());
}

}  // namespace
}  // namespace vl::app
