#pragma once

#include "wizards/WizardCodes.h"

#include <vl_link/FieldType.h>

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vl::app {

class clsVL_Wizard;

// The rules of the wizard's Ethernet pages (frames 7 to 10) that need no widgets: the numbered
// name proposals, the checks of an IP page with their message boxes, the address source and the
// next frame.

// The name boxes hold what the device's 32-byte name field gives back. A box keeps whatever the
// operator types, and Next refuses a name that does not fit; a name the page puts there itself
// (the stored name, a numbered proposal) is cut to it.
inline constexpr int kWizardNameLength = TextCapacity(Field_Text32);

inline constexpr const char* kEnterValidNameText = "You must enter a valid Vexlo name!";
inline constexpr const char* kSecondNameEqualsFirstText =
    "The name of the second Vexlo must be different than the name of the first Vexlo.\r\n"
    "Please enter a different name.";
// The first and the last line of the PC-subnet question; the PC's address and mask stand between.
// The PC-address question is the IP configuration window's (kHostAddressChosenText).
inline constexpr const char* kSubnetMismatchFirstLine =
    "The IP Base class or subnet you have specified does not match the settings of your PC.";
inline constexpr const char* kContinueQuestionText = "Are you sure you want to continue?";
inline constexpr const char* kFirstDeviceAddressChosenText = "You have selected the IP address of the first Vexlo.";
inline constexpr const char* kInvalidAddressText = "The IP address/subnet mask you have chosen is not valid!";
inline constexpr const char* kInvalidGatewayText = "The Gateway you have chosen is not valid!";
inline constexpr const char* kNoGatewayAddress = "0.0.0.0";

// A name's tail is the text after its last blank (all of it without a blank); its prefix is the
// text up to and including that blank.
struct NameParts {
    QString prefix;
    QString tail;
};
NameParts SplitName(const QString& name);

// A tail counts as a number when it is one or more ASCII digits.
bool IsNumericTail(const QString& tail);

// The decimal text of a digit string's value plus one, however long the string: "0099" gives
// "100".
QString IncrementedDigits(const QString& digits);

// The proposal of the first name page for two devices: the name with " 1" appended unless its
// tail is a number; cut to the box's length.
QString FirstNameProposal(const QString& name);

// The proposal of the second name page: the first name with its numeric tail counted up; nothing
// when the tail is not a number. Cut to the box's length.
std::optional<QString> SecondNameProposal(const QString& firstName);

// Two dotted addresses name the same address: compared as addresses when both are plain dotted
// quads ("10.1.0.1" and "010.1.0.001" are the same), else as texts.
bool SameAddress(const QString& a, const QString& b);

// The address, mask and gateway as typed on an IP page.
struct IPInformation {
    QString ip;
    QString mask;
    QString gateway;
};

// The typed entry with each address that follows the address rule in its plain form, the form
// that is checked and stored; any other text stays as typed, for the checks to refuse.
IPInformation PlainIPInformation(const IPInformation& typed);

// The PC's side of the connection to the device, and whether the PC-subnet question is asked
// at all (glngShowIPAddressMessage not 0).
struct PCSide {
    QString hostIP;
    QString hostMask;
    bool askSubnetQuestion = true;
};

// The groups of an IP page the checks read: the address with its mask (the PC-subnet question,
// the PC-address question, the address rule) and the gateway. A group that still holds the
// connected unit's own values passes unchecked (HeldRecords.h); every group of a value typed, or
// of another device, is checked.
struct IPGroupsToCheck {
    bool address = true;
    bool gateway = true;
};

// The checks of the first device's IP page, every one of them run on the groups to check and each
// showing its box: the PC-subnet question (Yes sets `subnetWarningAccepted`), the PC-address
// question, the address under its mask and the gateway. True when none refused.
bool CheckFirstIPInformation(const IPInformation& entry, const PCSide& pc, bool& subnetWarningAccepted,
                             IPGroupsToCheck groups = {});

// The checks of the second device's IP page: the first device's address, then the first page's
// checks, without the PC-subnet question once it was accepted there.
bool CheckSecondIPInformation(const IPInformation& entry, const QString& firstDeviceIP, const PCSide& pc,
                              bool subnetWarningAccepted);

// Where a device gets its address, as the three options of an IP page offer it.
enum class AddressSource { Wireless = 0, Ethernet = 1, Static = 2 };

// The choice an IP page shows for a record: below the DHCP build level always the static address.
AddressSource ShownAddressSource(qint32 buildLevel, qint32 dhcpEnabled, qint32 dhcpDirection);

// Stores the address, mask, gateway and address source into a device's record.
void StoreIPInformation(clsVL_Wizard& device, const IPInformation& entry, AddressSource source);

// The frame after the last IP page of the run: the serial pages when the connected device has a
// serial port, else the finishing page.
qint32 FrameAfterIPInformation(bool hasSerialPort);

}  // namespace vl::app
