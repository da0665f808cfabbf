/*
 * Tests the defaults and object handling of the wizard records. A new clsVL_Wizard holds a fixed
 * set of defaults, including its name, addresses, serial settings and DHCP flags, and a new
 * clsWizard starts as the universal wizard on frame 0. The VL_1, VL_2 and Wireless_Profile
 * accessors return shared pointers to the run's own objects, so changes made through them stay
 * with the run. ReInitialize swaps in fresh default objects and keeps the run's numeric fields. A
 * pointer taken before that stays usable, but it no longer points at the run's object.
 */
#include "wizards/clsWizard.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>
#include <vector>

namespace vl::app {
namespace {

using Value = std::variant<qint32, bool, QString>;

// Each row reads one property into a variant, so one loop can check int, bool and string
// properties. Variant equality compares the held type first, so an expected 0 where the property
// is a bool fails.
struct DefaultRow {
    const char* property;
    std::function<Value(const clsVL_Wizard&)> read;
    Value expected;
};

TEST(VLWizardRecord, NewRecordHoldsTheDefaults)
{
    const QString zeroAddress = QStringLiteral("0.0.0.0");
    const std::vector<DefaultRow> rows = {
        {"strVL_Name", [](const clsVL_Wizard& r) { return Value(r.strVL_Name()); }, QStringLiteral("Vexlo")},
        {"blnVL_Name_Changed", [](const clsVL_Wizard& r) { return Value(r.blnVL_Name_Changed()); }, false},
        {"strIP_Address", [](const clsVL_Wizard& r) { return Value(r.strIP_Address()); }, QStringLiteral("10.1.10.180")},
        {"strSubnet_Mask", [](const clsVL_Wizard& r) { return Value(r.strSubnet_Mask()); }, QStringLiteral("255.255.255.0")},
        {"strGateway", [](const clsVL_Wizard& r) { return Value(r.strGateway()); }, zeroAddress},
        {"lngSerial_Baud_Rate", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Baud_Rate()); }, 9600},
        {"lngSerial_Data_Bits", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Data_Bits()); }, 8},
        {"lngSerial_Stop_Bits", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Stop_Bits()); }, 1},
        {"lngSerial_Parity_Bits", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Parity_Bits()); }, 0},
        {"lngSerial_Enabled", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Enabled()); }, 0},
        {"strSerial_IP_Address", [](const clsVL_Wizard& r) { return Value(r.strSerial_IP_Address()); }, zeroAddress},
        {"strSerial_Subnet_Mask", [](const clsVL_Wizard& r) { return Value(r.strSerial_Subnet_Mask()); },
         QStringLiteral("255.255.255.0")},
        {"strSerial_Gateway", [](const clsVL_Wizard& r) { return Value(r.strSerial_Gateway()); }, zeroAddress},
        {"lngSerial_Destination_Port", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Destination_Port()); }, 3000},
        {"lngSerial_Source_Port", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Source_Port()); }, 3000},
        {"lngSerial_Packet_Type", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Packet_Type()); }, 0},
        {"lngSerial_Transport_Type", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Transport_Type()); }, 0},
        {"lngSerial_Transport_Role", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Transport_Role()); }, 0},
        {"lngSerial_Duration_Time", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Duration_Time()); }, 0},
        {"lngSerial_Max_Buffer_Size", [](const clsVL_Wizard& r) { return Value(r.lngSerial_Max_Buffer_Size()); }, 0},
        {"lngWhich_MAC_Address", [](const clsVL_Wizard& r) { return Value(r.lngWhich_MAC_Address()); }, 1},
        {"lngDHCP_Enabled", [](const clsVL_Wizard& r) { return Value(r.lngDHCP_Enabled()); }, 0},
        {"lngDHCP_Direction", [](const clsVL_Wizard& r) { return Value(r.lngDHCP_Direction()); }, 0},
    };
    const clsVL_Wizard record;
    for (const DefaultRow& row : rows)
        EXPECT_EQ(row.read(record), row.expected) << row.property;
}

TEST(WizardRun, NewRunIsTheUniversalWizardAtFrameZeroWithNormalRangeAckTimer)
{
    const clsWizard run;
    EXPECT_EQ(run.WizardType(), 0);
    EXPECT_EQ(run.lngCurrentFrame(), 0);
    EXPECT_EQ(run.lngNumberOfVLsToConfigure(), 0);
    EXPECT_EQ(run.lngTypeOfSerialConfiguration(), 0);
    // 324 is set only by a new run; a profile renewed by ReInitialize reads 0.
    EXPECT_EQ(run.Wireless_Profile()->lngACKTimer(), 324);
    EXPECT_EQ(run.Wireless_Profile()->lngNetwork_Type(), 0);
    // The two device records are separate objects with equal defaults, so a change to one never
    // shows in the other.
    ASSERT_NE(run.VL_1(), run.VL_2());
    EXPECT_EQ(run.VL_1()->strVL_Name(), QStringLiteral("Vexlo"));
    EXPECT_EQ(run.VL_2()->strVL_Name(), QStringLiteral("Vexlo"));
}

TEST(WizardRun, ObjectsAreTheRunsOwnNotCopies)
{
    clsWizard run;
    run.VL_1()->set_strVL_Name(QStringLiteral("North"));
    run.VL_2()->set_lngSerial_Baud_Rate(115200);
    run.Wireless_Profile()->set_lngChannel_ID(6);
    EXPECT_EQ(run.VL_1()->strVL_Name(), QStringLiteral("North"));
    EXPECT_EQ(run.VL_2()->lngSerial_Baud_Rate(), 115200);
    EXPECT_EQ(run.Wireless_Profile()->lngChannel_ID(), 6);

    // A replacement takes the given object; a null one leaves the run its record.
    auto replacement = std::make_shared<clsVL_Wizard>();
    // Setting a record stores the given object itself, not a copy; passing null is ignored, and
    // the run keeps its current record.
    run.set_VL_2(replacement);
    EXPECT_EQ(run.VL_2(), replacement);
    run.set_VL_1(nullptr);
    ASSERT_NE(run.VL_1(), nullptr);
    EXPECT_EQ(run.VL_1()->strVL_Name(), QStringLiteral("North"));
}

TEST(WizardRun, ReInitializeRenewsTheObjectsAndKeepsTheNumbers)
{
    clsWizard run;
    run.set_WizardType(2);
    run.set_lngCurrentFrame(7);
    run.set_lngNumberOfVLsToConfigure(2);
    run.set_lngTypeOfSerialConfiguration(1);
    const std::shared_ptr<clsVL_Wizard> oldFirst = run.VL_1();
    const std::shared_ptr<clsWirelessProfile> oldProfile = run.Wireless_Profile();
    oldFirst->set_strVL_Name(QStringLiteral("North"));
    oldFirst->set_blnVL_Name_Changed(true);
    run.VL_2()->set_strIP_Address(QStringLiteral("10.0.0.2"));

    // Replaces both device records and the wireless profile with new default objects. The wizard
    // type, frame, device count and serial configuration type keep their values.
    run.ReInitialize();

    EXPECT_NE(run.VL_1(), oldFirst);
    EXPECT_NE(run.Wireless_Profile(), oldProfile);
    EXPECT_EQ(run.VL_1()->strVL_Name(), QStringLiteral("Vexlo"));
    EXPECT_FALSE(run.VL_1()->blnVL_Name_Changed());
    EXPECT_EQ(run.VL_2()->strIP_Address(), QStringLiteral("10.1.10.180"));
    // Only a new run sets the ACK timer; the renewed profile has none set.
    EXPECT_EQ(run.Wireless_Profile()->lngACKTimer(), 0);
    EXPECT_EQ(oldProfile->lngACKTimer(), 324);
    // A record taken before is still readable but no longer the run's.
    EXPECT_EQ(oldFirst->strVL_Name(), QStringLiteral("North"));
    // The old record lives on through the shared pointer held here, but writing to it no longer
    // reaches the run.
    oldFirst->set_strVL_Name(QStringLiteral("Elsewhere"));
    EXPECT_EQ(run.VL_1()->strVL_Name(), QStringLiteral("Vexlo"));

    EXPECT_EQ(run.WizardType(), 2);
    EXPECT_EQ(run.lngCurrentFrame(), 7);
    EXPECT_EQ(run.lngNumberOfVLsToConfigure(), 2);
    EXPECT_EQ(run.lngTypeOfSerialConfiguration(), 1);
}

}  // namespace
}  // namespace vl::app
