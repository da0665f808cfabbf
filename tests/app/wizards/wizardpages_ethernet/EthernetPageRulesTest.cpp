#include "wizards/EthernetPageRules.h"

#include "editor/frmIPConfiguration.h"
#include "wizards/clsVL_Wizard.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vl::app {
namespace {

using vl::test::ScriptedMsgBoxes;

// The cases treat 31 characters as the name limit. Appending " 1" to this name would give 33
// characters, so the proposal is cut back to the name itself.
const QString kName31 = QStringLiteral("Abcdefghijklmnopqrstuvwxyz12345");  // 31 characters

// Each connected name goes through FirstNameProposal, and that result, not the connected name, is
// fed to SecondNameProposal. So the third column always follows from the second.
TEST(EthernetNameProposalTest, ProposalsForTheFirstAndTheSecondDevice)
{
    struct Case {
        const char* what;
        QString connected;     // the name the first device has
        QString firstShown;    // what frame 7 proposes
        // std::nullopt means no second proposal is offered, as when the first proposal does not
        // end in a blank followed by digits.
        std::optional<QString> second;  // what frame 8 proposes after the first proposal is kept
    };
    // A name ending in a blank plus digits is kept, and its number is incremented as text. Any
    // other name gets " 1" appended, and then " 2". "Hall 099" keeps its width because the carry
    // stays inside the digits, while "Hall 9" grows to "Hall 10". Twenty nines become a one and
    // twenty zeros, so no integer width limits the count. In the last case, 31 characters plus a
    // carry would give 32, so the result is cut back to " 1000".
    const std::vector<Case> cases = {
        {"single word", QStringLiteral("Vexlo"), QStringLiteral("Vexlo 1"), QStringLiteral("Vexlo 2")},
        {"numbered", QStringLiteral("Office 12"), QStringLiteral("Office 12"), QStringLiteral("Office 13")},
        {"digits only", QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("1235")},
        {"digits without a blank before", QStringLiteral("Office12"), QStringLiteral("Office12 1"),
         QStringLiteral("Office12 2")},
        {"trailing blank", QStringLiteral("Office "), QStringLiteral("Office  1"), QStringLiteral("Office  2")},
        {"carry", QStringLiteral("Hall 099"), QStringLiteral("Hall 099"), QStringLiteral("Hall 100")},
        {"nines", QStringLiteral("Hall 9"), QStringLiteral("Hall 9"), QStringLiteral("Hall 10")},
        {"beyond 32 bits", QStringLiteral("Lab 99999999999999999999"), QStringLiteral("Lab 99999999999999999999"),
         QStringLiteral("Lab 100000000000000000000")},
        {"signed tail is not a number", QStringLiteral("Unit -5"), QStringLiteral("Unit -5 1"),
         QStringLiteral("Unit -5 2")},
        {"empty name", QString(), QStringLiteral(" 1"), QStringLiteral(" 2")},
        {"full length: the appended number is cut", kName31, kName31.left(31) /* " 1" cut away */,
         std::nullopt},
        {"30 characters: only the blank is kept", kName31.left(30), kName31.left(30) + QLatin1Char(' '),
         std::nullopt},
        {"carry beyond 31 characters is cut", QStringLiteral("Abcdefghijklmnopqrstuvwxyz 9999"),
         QStringLiteral("Abcdefghijklmnopqrstuvwxyz 9999"), QStringLiteral("Abcdefghijklmnopqrstuvwxyz 1000")},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case's description.
        SCOPED_TRACE(c.what);
        const QString first = FirstNameProposal(c.connected);
        EXPECT_EQ(first, c.firstShown);
        // Holds for the cut cases too: the 30-character name plus " 1" is 32 characters and is cut
        // to 31, leaving only the blank.
        EXPECT_LE(first.size(), kWizardNameLength);
        EXPECT_EQ(SecondNameProposal(first), c.second);
    }
}

// Only a tail made purely of digits after the last blank counts. A letter, a dot or nothing after
// the blank gives no proposal, and a double blank earlier in the name is kept as it is.
TEST(EthernetNameProposalTest, SecondProposalOnlyForANumericTail)
{
    EXPECT_EQ(SecondNameProposal(QStringLiteral("North Gate")), std::nullopt);
    EXPECT_EQ(SecondNameProposal(QStringLiteral("Gate 1a")), std::nullopt);
    EXPECT_EQ(SecondNameProposal(QStringLiteral("Gate ")), std::nullopt);
    EXPECT_EQ(SecondNameProposal(QStringLiteral("Gate 1.5")), std::nullopt);
    EXPECT_EQ(SecondNameProposal(QStringLiteral("Gate 0")), QStringLiteral("Gate 1"));
    EXPECT_EQ(SecondNameProposal(QStringLiteral("Two  Blanks 7")), QStringLiteral("Two  Blanks 8"));
}

// Dotted four-part addresses compare by value, so leading zeros and surrounding blanks make no
// difference. Text that is not such an address falls back to comparison as text.
TEST(EthernetAddressTest, AddressesAreComparedAsAddresses)
{
    EXPECT_TRUE(SameAddress(QStringLiteral("10.1.0.1"), QStringLiteral("10.1.0.1")));
    EXPECT_TRUE(SameAddress(QStringLiteral("010.1.0.001"), QStringLiteral("10.1.0.1")));
    EXPECT_TRUE(SameAddress(QStringLiteral(" 10.1.0.1"), QStringLiteral("10.1.0.1 ")));
    EXPECT_FALSE(SameAddress(QStringLiteral("10.1.0.1"), QStringLiteral("10.1.0.10")));
    // Texts that are no addresses are compared as they stand.
    EXPECT_TRUE(SameAddress(QStringLiteral("10.1.0"), QStringLiteral("10.1.0")));
    EXPECT_FALSE(SameAddress(QStringLiteral("10.1.0"), QStringLiteral("10.1.0.0")));
    // A non-address never matches an empty text.
    EXPECT_FALSE(SameAddress(QStringLiteral("abc"), QString()));
}

// At level 6 and above, enabled 1 with direction 1 shows Wireless, while direction 2, and 0 at
// level 8, show Ethernet. An enabled value of 0 or 2 shows Static, and levels 5 and -1 show Static
// whatever the fields hold. A level as large as 65535 still offers the choice.
TEST(EthernetAddressSourceTest, ShownChoiceFollowsTheRecordAndTheBuildLevel)
{
    struct Case {
        qint32 level, enabled, direction;
        AddressSource shown;
    };
    const std::vector<Case> cases = {
        {6, 1, 1, AddressSource::Wireless}, {6, 1, 2, AddressSource::Ethernet}, {8, 1, 0, AddressSource::Ethernet},
        {6, 0, 1, AddressSource::Static},   {6, 2, 1, AddressSource::Static},   {5, 1, 1, AddressSource::Static},
        {5, 1, 2, AddressSource::Static},   {65535, 1, 1, AddressSource::Wireless}, {-1, 1, 1, AddressSource::Static},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownAddressSource(c.level, c.enabled, c.direction), c.shown)
            << c.level << " " << c.enabled << " " << c.direction;
}

// Both DHCP fields are preset to 7 so that each case proves StoreIPInformation overwrites them,
// Static included with 0 and 0.
TEST(EthernetAddressSourceTest, StoringGivesEnabledAndDirection)
{
    struct Case {
        AddressSource source;
        qint32 enabled, direction;
    };
    for (const Case& c : {Case{AddressSource::Wireless, 1, 1}, Case{AddressSource::Ethernet, 1, 2},
                          Case{AddressSource::Static, 0, 0}}) {
        clsVL_Wizard device;
        device.set_lngDHCP_Enabled(7);
        device.set_lngDHCP_Direction(7);
        StoreIPInformation(device, {QStringLiteral("10.2.0.5 "), QStringLiteral("255.255.0.0"), QStringLiteral("10.2.0.1")},
                           c.source);
        EXPECT_EQ(device.lngDHCP_Enabled(), c.enabled);
        EXPECT_EQ(device.lngDHCP_Direction(), c.direction);
        // Stored as typed.
        EXPECT_EQ(device.strIP_Address(), QStringLiteral("10.2.0.5 "));
        EXPECT_EQ(device.strSubnet_Mask(), QStringLiteral("255.255.0.0"));
        EXPECT_EQ(device.strGateway(), QStringLiteral("10.2.0.1"));
    }
    // The frame after the IP information depends only on the flag passed: 11 for true, 19 for
    // false.
    EXPECT_EQ(FrameAfterIPInformation(true), 11);
    EXPECT_EQ(FrameAfterIPInformation(false), 19);
}

// The PC of these checks: 10.77.0.1 on a /24.
const PCSide kPC{QStringLiteral("10.77.0.1"), QStringLiteral("255.255.255.0"), true};

IPInformation Entry(const char* ip, const char* mask = "255.255.255.0", const char* gateway = "0.0.0.0")
{
    return {QString::fromLatin1(ip), QString::fromLatin1(mask), QString::fromLatin1(gateway)};
}

// The cases fix the box order: the subnet question comes before the invalid-address box, and the
// address box before the gateway box. A mask with a gap, or an empty or blank address or mask,
// counts as off the PC's subnet and also as an invalid address.
TEST(EthernetIPChecksTest, AddressMaskAndGatewayVariants)
{
    struct Case {
        const char* what;
        IPInformation entry;
        // Lists the boxes in the order they must appear. The subnet question gets Yes, and every
        // other box gets OK.
        std::vector<const char*> boxes;  // in order; every one answered OK
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"plain host", Entry("10.77.0.20"), {}, true},
        {"gateway 0.0.0.0 needs no check", Entry("10.77.0.20", "255.255.255.0", "0.0.0.0"), {}, true},
        {"valid gateway", Entry("10.77.0.20", "255.255.255.0", "10.77.0.254"), {}, true},
        {"empty gateway", Entry("10.77.0.20", "255.255.255.0", ""), {kInvalidGatewayText}, false},
        {"gateway ending in 0", Entry("10.77.0.20", "255.255.255.0", "10.77.0.0"), {kInvalidGatewayText}, false},
        {"loopback gateway", Entry("10.77.0.20", "255.255.255.0", "127.0.0.5"), {kInvalidGatewayText}, false},
        {"network address", Entry("10.77.0.0"), {kInvalidAddressText}, false},
        {"broadcast address", Entry("10.77.0.255"), {kInvalidAddressText}, false},
        {"mask with a gap", Entry("10.77.0.20", "255.0.255.0"), {kSubnetMismatchFirstLine, kInvalidAddressText}, false},
        {"empty address", Entry(""), {kSubnetMismatchFirstLine, kInvalidAddressText}, false},
        {"empty mask", Entry("10.77.0.20", ""), {kSubnetMismatchFirstLine, kInvalidAddressText}, false},
        {"blank mask", Entry("10.77.0.20", " "), {kSubnetMismatchFirstLine, kInvalidAddressText}, false},
        {"address and gateway both wrong", Entry("10.77.0.255", "255.255.255.0", "1.2.3.0"),
         {kInvalidAddressText, kInvalidGatewayText}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMsgBoxes boxes;
        for (const char* text : c.boxes)
            boxes.expect(QString::fromLatin1(text), QString::fromLatin1(text) == QLatin1String(kSubnetMismatchFirstLine) ? vbYes : vbOK);
        // The check sets accepted when the subnet question is answered Yes, and the later tests
        // rely on that.
        bool accepted = false;
        EXPECT_EQ(CheckFirstIPInformation(c.entry, kPC, accepted), c.accepted);
        // Every box carries the same title, and both error boxes are critical with an OK button
        // only.
        for (const MsgBoxCall& call : boxes.shown()) {
            if (call.prompt == QString::fromLatin1(kInvalidAddressText) || call.prompt == QString::fromLatin1(kInvalidGatewayText)) {
                EXPECT_EQ(call.style, vbCritical + vbOKOnly);
            }
            EXPECT_EQ(call.title, QStringLiteral("Vantelo"));
        }
    }
}

// The question text embeds the PC's address and mask. No refuses the entry and leaves accepted
// false. Yes passes the entry and sets accepted.
TEST(EthernetIPChecksTest, SubnetQuestionTextAnswerAndOption)
{
    {
        ScriptedMsgBoxes boxes;
        boxes.expect(QString::fromLatin1(kSubnetMismatchFirstLine), vbNo);
        bool accepted = false;
        EXPECT_FALSE(CheckFirstIPInformation(Entry("192.168.5.9"), kPC, accepted));
        EXPECT_FALSE(accepted);
        ASSERT_EQ(boxes.shown().size(), 1u);
        // The three lines of the prompt are joined with CR LF.
        EXPECT_EQ(boxes.shown()[0].prompt,
                  QStringLiteral("The IP Base class or subnet you have specified does not match the settings of your PC.\r\n"
                                 "The PC IP address is 10.77.0.1 with a subnet mask of 255.255.255.0\r\n"
                                 "Are you sure you want to continue?"));
        EXPECT_EQ(boxes.shown()[0].style, vbYesNo);
    }
    {
        ScriptedMsgBoxes boxes;
        boxes.expect(QString::fromLatin1(kSubnetMismatchFirstLine), vbYes);
        bool accepted = false;
        EXPECT_TRUE(CheckFirstIPInformation(Entry("192.168.5.9"), kPC, accepted));
        EXPECT_TRUE(accepted);
    }
    {
        // Switched off by the option: no question, nothing accepted.
        ScriptedMsgBoxes boxes;
        PCSide quiet = kPC;
        quiet.askSubnetQuestion = false;
        bool accepted = false;
        // With the question switched off, an off-subnet address passes both checks silently, even
        // when the second check is told the warning was not accepted.
        EXPECT_TRUE(CheckFirstIPInformation(Entry("192.168.5.9"), quiet, accepted));
        EXPECT_TRUE(CheckSecondIPInformation(Entry("192.168.5.10"), QStringLiteral("192.168.5.9"), quiet, false));
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(boxes.shown().empty());
    }
    {
        // Outside the subnet and invalid: the question first, then the invalid-address box, whatever the answer.
        for (const MsgBoxResult answer : {vbYes, vbNo}) {
            ScriptedMsgBoxes boxes;
            boxes.expect(QString::fromLatin1(kSubnetMismatchFirstLine), answer).expect(QString::fromLatin1(kInvalidAddressText));
            bool accepted = false;
            EXPECT_FALSE(CheckFirstIPInformation(Entry("192.168.5.255"), kPC, accepted));
            EXPECT_EQ(accepted, answer == vbYes);
        }
    }
}

TEST(EthernetIPChecksTest, HostAddressQuestion)
{
    // The PC's own address is recognised even with leading zeros in every part.
    for (const char* ip : {"10.77.0.1", "010.077.000.001"}) {
        SCOPED_TRACE(ip);
        {
            ScriptedMsgBoxes boxes;
            boxes.expect(QString::fromLatin1(kHostAddressChosenText), vbNo);
            bool accepted = false;
            EXPECT_FALSE(CheckFirstIPInformation(Entry(ip), kPC, accepted));
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].prompt, QStringLiteral("You have selected the IP address of the Host computer.\r\n"
                                                              "Are you sure you want to continue?"));
            EXPECT_EQ(boxes.shown()[0].style, vbYesNo);
        }
        {
            ScriptedMsgBoxes boxes;
            boxes.expect(QString::fromLatin1(kHostAddressChosenText), vbYes);
            bool accepted = false;
            EXPECT_TRUE(CheckFirstIPInformation(Entry(ip), kPC, accepted));
            // Yes lets the PC's address pass but leaves accepted false, because only the subnet
            // question sets it.
            EXPECT_FALSE(accepted);
        }
    }
}

// CheckSecondIPInformation also receives the first device's address and whether the subnet warning
// was accepted on the first page.
TEST(EthernetIPChecksTest, SecondDeviceChecks)
{
    {
        // The first device's address, also written differently: refused, and the other checks still run.
        ScriptedMsgBoxes boxes;
        // The first-device box comes first, then the gateway box, so one refusal does not stop the
        // later checks.
        boxes.expect(QString::fromLatin1(kFirstDeviceAddressChosenText)).expect(QString::fromLatin1(kInvalidGatewayText));
        EXPECT_FALSE(CheckSecondIPInformation(Entry("10.77.0.020", "255.255.255.0", ""), QStringLiteral("10.77.0.20"),
                                              kPC, false));
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[0].style, vbCritical + vbOKOnly);
    }
    {
        // Not accepted on the first page: asked here, No refuses.
        ScriptedMsgBoxes boxes;
        boxes.expect(QString::fromLatin1(kSubnetMismatchFirstLine), vbNo);
        EXPECT_FALSE(CheckSecondIPInformation(Entry("192.168.5.10"), QStringLiteral("192.168.5.9"), kPC, false));
    }
    {
        ScriptedMsgBoxes boxes;
        boxes.expect(QString::fromLatin1(kSubnetMismatchFirstLine), vbYes);
        EXPECT_TRUE(CheckSecondIPInformation(Entry("192.168.5.10"), QStringLiteral("192.168.5.9"), kPC, false));
    }
    {
        // Accepted on the first page: never asked again, for any address.
        ScriptedMsgBoxes boxes;
        // With accepted set to true, a 172.16 address on a /16 passes without the subnet question
        // and with no box scripted.
        EXPECT_TRUE(CheckSecondIPInformation(Entry("172.16.0.10", "255.255.0.0"), QStringLiteral("192.168.5.9"), kPC, true));
        // Even after acceptance, the host-address question is still asked, and No refuses the
        // entry.
        boxes.expect(QString::fromLatin1(kHostAddressChosenText), vbNo);
        EXPECT_FALSE(CheckSecondIPInformation(Entry("10.77.0.1"), QStringLiteral("10.77.0.2"), kPC, true));
    }
}

}  // namespace
}  // namespace vl::app
