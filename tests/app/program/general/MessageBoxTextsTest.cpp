// Every message text the program shows, in the box every message goes through, on a screen of
// 1024 x 768 (the smallest the program is used on): each line of the text is laid out whole, at
// the box's own width. The texts are the program's: its constants and text builders where they
// are public, the others as the program writes them.

#include "devicelist/BulkTargetList.h"
#include "editor/SerialPortNumbers.h"
#include "editor/frmIPConfiguration.h"
#include "program/CommandLine.h"
#include "program/ConnectionFlow.h"
#include "program/FirmwareBuildLevel.h"
#include "program/FlashResultMessages.h"
#include "security/frmSetPassword.h"
#include "shell/frmAbout.h"
#include "shell/frmOptions.h"
#include "utilities/FirmwarePanel.h"
#include "widgets/EditorControls.h"
#include "wizards/EthernetPageRules.h"
#include "wizards/WizardFinish.h"

#include "platform/MsgBox.h"
#include "tests/support/ShownMessageBox.h"

#include <vl_link/clsEthernetController.h>

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vl::app {
namespace {

// One box to show: the label used only in the failure trace, the text, the style flags and the
// title. Style defaults to vbOKOnly and title to an empty string, so most entries give only a name
// and a text.
struct Message {
    Message(QString n, QString t, int s = vbOKOnly, QString ti = {})
        : name(std::move(n)), text(std::move(t)), style(s), title(std::move(ti))
    {
    }
    QString name;
    QString text;
    // Sum of vb flags for the buttons and the icon, for example vbYesNo + vbExclamation, passed
    // unchanged to ShowMessageBox.
    int style;
    QString title;
};

// Turns the program's char constants into QString; fromLatin1 maps each byte to the code point of
// the same value, with no UTF-8 decoding.
QString L(const char* text) { return QString::fromLatin1(text); }

// Values used to fill %1 to %3 placeholders. Every part of the address has three digits, the
// longest an IPv4 address can be written, so the lines built from it are at their widest.
const QString kSampleIP = QStringLiteral("192.168.100.200");
const QString kSampleMAC = QStringLiteral("00:A0:C9:14:C8:29");

// Builds the full list in two stages: fixed entries written out by hand, then the flash result
// boxes generated from every combination that yields one. The order matters only for reading the
// trace.
std::vector<Message> Messages()
{
    // Lines in a text are separated by "\r\n" or "\n", and each line must fit whole at the box's
    // width, so long texts carry explicit breaks. Where two constants are joined with "\r\n" the
    // box gets them as two lines. The arg() entries are filled with the sample values or a menu
    // name so the built text has real length, and UnitNotIdentifiedText is called with three
    // different inputs.
    std::vector<Message> m{
        // The connection's boxes.
        {"disconnected", L(kDisconnectedText), vbCritical},
        {"login time-out", L(kLoginTimeoutText)},
        {"unsupported channel", L(kUnsupportedChannelText), vbInformation},
        {"wizard aborted", L(kWizardAbortedText), vbExclamation},
        {"memory fault", L(kMemoryFaultText), vbCritical, L(kMemoryFaultTitle)},
        {"memory fault, panel locked", L(kMemoryFaultText) + "\r\n" + L(kMemoryFaultPanelLockedLine), vbCritical,
         L(kMemoryFaultTitle)},
        {"interrupted write", L(kInterruptedWriteText), vbExclamation, L(kInterruptedWriteTitle)},
        {"interrupted firmware", L(kInterruptedFirmwareText), vbExclamation, L(kInterruptedWriteTitle)},
        {"not the chosen unit", L(kNotTheChosenUnitText).arg(kSampleIP, kSampleMAC, kSampleMAC), vbExclamation},
        {"unconfirmed unit", L(kUnconfirmedUnitText).arg(kSampleIP, kSampleMAC), vbExclamation},
        {"unit not identified, erased",
         UnitNotIdentifiedText({{kSampleMAC, true, true}, {QString(), false, true}}, false), vbExclamation},
        {"unit not identified, named", UnitNotIdentifiedText({{kSampleMAC, true, true}, {kSampleMAC, false, true}}, true),
         vbExclamation},
        {"unit not identified, none its own", UnitNotIdentifiedText({{kSampleMAC, false, false}}, false), vbExclamation},
        {"older firmware", L(kOlderFirmwareText), vbExclamation},
        {"newer firmware", L(kNewerFirmwareText), vbExclamation},
        {"could not connect", QStringLiteral("Could not connect to Selected VL")},
        {"bulk run complete", QStringLiteral("The Bulk Firmware Update Utility has completed!")},
        {"bulk run complete with error", QStringLiteral("The Bulk Firmare Update Utility has completed!")},
        {"logged in by another user", QStringLiteral("This device has already been logged in to by another user."),
         vbCritical},
        // Start-up and the main window.
        {"command line help", CommandLineHelpText()},
        {"invalid command-line address", QStringLiteral("Invalid IP Address given on command line")},
        {"second instance", QStringLiteral("Only one instance of this program may be running at one time!"), vbCritical},
        {"TCP/IP self-test",
         QStringLiteral("The TCP/IP protocol stack has errors that will make it impossible to run the \r\n"
                        "Vantelo on this computer. Please install/fix TCP/IP before continuing."),
         vbCritical},
        {"failed login", QStringLiteral("Failed Login"), vbCritical},
        {"invalid password", QStringLiteral("Invalid Password, try again!"), vbOKOnly, QStringLiteral("Login")},
        {"menu not carried out",
         QStringLiteral("%1 was not carried out: it was chosen while the connection to the VL was being made.\r\n"
                        "That connection ended before it could be carried out. Nothing was sent to the VL.")
             .arg(QStringLiteral("Constant Transmit")),
         vbExclamation},
        {"menu not offered",
         QStringLiteral("%1 was not carried out: it was chosen while the connection to the VL was being made.\r\n"
                        "The connection made does not offer it now. Nothing was sent to the VL.")
             .arg(QStringLiteral("Constant Transmit")),
         vbExclamation},
        {"menu not opened",
         QStringLiteral("%1 was not opened.\r\nIt was chosen while the connection to the VL was being made,\r\n"
                        "and the connection made does not offer it.")
             .arg(QStringLiteral("Set Password")),
         vbExclamation},
        {"no help", QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."),
         vbInformation},
        {"system information", L(kSysInfoUnavailableText)},
        {"options, connection ended", L(frmOptions::kDeviceConnectionEndedText), vbExclamation},
        {"options, exit without saving", QStringLiteral("Exit without saving ?"), vbYesNo + vbExclamation},
        {"old firmware over the air",
         QStringLiteral("Trying to rewrite any parts of the flash with a firmware version less than 3.0x\n"
                        "over a wireless connection can cause catastrophic results!\n"
                        "Are you sure you would like to continue?"),
         vbYesNo, QStringLiteral("Warning")},
        // Save and refresh.
        {"save question",
         QStringLiteral("You have made changes to the configuration of the VL. If you would like to keep these settings,\r\n"
                        "you must save the settings before disconnecting from the VL.\r\n"
                        "Would you like to save the settings to the VL?"),
         vbYesNoCancel},
        {"invalid settings", QStringLiteral("Invalid settings have been selected!"), vbCritical},
        {"refresh question",
         QStringLiteral("This will erase all changes that have been made since the last\r\n"
                        "time the Ethernet Controller has been updated!\r\nAre you sure you wish to continue?"),
         vbYesNoCancel, QStringLiteral("Refresh Settings")},
        {"illegal combination, DHCP",
         QStringLiteral("The configuration you have chosen is illegal. One of the two settings below need to be changed:"
                        "\r\n\r\nDHCP Enabled = True\r\nMAC Address Selection = Dynamic MAC"),
         vbCritical},
        {"illegal combination, bridge",
         QStringLiteral("The configuration you have chosen is illegal. One of the two settings below need to be changed:"
                        "\r\n\r\nNetwork Type = Wireless Bridge\r\nMAC Address Selection = Dynamic MAC"),
         vbCritical},
        // The editor's panels and windows.
        {"subnet mismatch", L(kSubnetMismatchText), vbYesNo},
        {"host address chosen", L(kHostAddressChosenText), vbYesNo},
        {"reserved port", L(kReservedPortQuestion), vbYesNo},
        {"fields in red", L(kFieldsInRedSetImproperlyText), vbCritical},
        {"password characters", L(kPasswordCharactersText), vbExclamation},
        {"key characters", L(kKeyCharactersText), vbCritical},
        {"128-bit warning",
         QStringLiteral("Make sure that your entire network is capable of 128-bit encryption\r\n"
                        "before you continue configuring this key!"),
         vbExclamation},
        {"64-bit card",
         QStringLiteral("One of your encryption keys is configured for a 128-bit card and the\r\n"
                        "current card attached can only use 64-bit encryption!\r\n"
                        "Are you sure you want to keep these settings?"),
         vbYesNo, QStringLiteral("Warning!")},
        {"network type change",
         QStringLiteral("Reconfiguring the network type while configuring the VL wirelessly will cause loss\r\n"
                        "of communication to the Vantelo. Are you sure you want to continue?"),
         vbYesNo, QStringLiteral("Warning!")},
        // Security.
        {"password, no connection", L(frmSetPassword::kNoConnectionText), vbExclamation},
        {"password, connection ended", L(frmSetPassword::kConnectionEndedText), vbExclamation},
        {"password, lock-out",
         QStringLiteral("Changing this configuration will configure the VL so that you will no longer\r\n"
                        "be able to communicate by way of the Vantelo!"),
         vbCritical, QStringLiteral("Warning!")},
        {"password, blank",
         QStringLiteral("You have chosen a blank password for Read/Write access.\r\nAre you sure you want to continue?"),
         vbYesNo},
        // Firmware.
        {"newer image", L(kNewerFirmwareImageText), vbInformation},
        {"restore factory defaults", L(kRestoreFactoryDefaultsText), vbInformation, L(kRestoreFactoryDefaultsTitle)},
        {"DHCP offer", L(kDhcpOfferText), vbYesNo},
        {"boot block locked",
         QStringLiteral("Boot Block has been locked!\r\nAny changes to the boot block will not be saved!"), vbOKCancel},
        // Device list and wizards.
        {"range too large", L(kRangeTooLargeText)},
        {"stop not greater", L(kStopNotGreaterText)},
        {"second name equals first", L(kSecondNameEqualsFirstText), vbCritical},
        {"first device address", L(kFirstDeviceAddressChosenText) + "\r\n" + L(kContinueQuestionText), vbYesNo},
        {"same VL again", L(kSameVLAgainText)},
        {"partner channel", L(kPartnerChannelText), vbCritical},
        {"partner DHCP", L(kPartnerDhcpText), vbCritical},
        {"serial subnet",
         QStringLiteral("The subnet you have specified for serial communication does not match the\r\n"
                        "subnet of the Vexlo. Are you sure you want to continue?"),
         vbYesNo + vbInformation},
        {"invalid address", L(kInvalidAddressText), vbCritical},
        {"invalid gateway", L(kInvalidGatewayText), vbCritical},
        {"Vexlo name", L(kEnterValidNameText), vbCritical},
        {"invalid selection", L(kInvalidSelectionText)},
        {"network name", QStringLiteral("You must enter a valid network name for the Vexlo to join!"), vbCritical},
        {"network name any", QStringLiteral("The network name 'any' is not valid in the selected network topology!"),
         vbCritical},
        {"choose a channel", QStringLiteral("You must choose a channel!"), vbCritical},
        {"choose a key", QStringLiteral("You must choose a key to use for encryption!"), vbCritical},
        {"invalid port", QStringLiteral("You have entered an invalid port number!"), vbCritical},
        {"port too large", QStringLiteral("You have entered a port number greater than 65,535!"), vbCritical},
        {"invalid MTU", QStringLiteral("You have selected an invalid Maximum MTU Size!"), vbCritical},
        {"invalid buffer wait", QStringLiteral("You have selected an invalid Buffer Wait Time!"), vbCritical},
        // The editor's profiles, its bar graph and the reports.
        {"select a key", QStringLiteral("You must select a key if you are going to enable encryption!"), vbCritical},
        {"unique profile name", QStringLiteral("Profile must have a unique Profile Name"), vbCritical,
         QStringLiteral("Data Entry Error!")},
        {"delete profile", QStringLiteral("Are you sure you want to delete this profile?"), vbYesNoCancel,
         QStringLiteral("Confirmation Required")},
        {"select a profile", QStringLiteral("You must select a valid profile!"), vbCritical,
         QStringLiteral("Configuration Error")},
        {"data entry error", QStringLiteral("Fields in red require data"), vbCritical, L(kDataEntryErrorTitle)},
        {"bar graph, improper values",
         QStringLiteral("Improper values - reinitialized to the system default values.")},
        {"bar graph, range", QStringLiteral("Must be within the range of 1 to 99")},
        {"invalid parameter", QStringLiteral("Invalid Parameter")},
        {"print, connection ended",
         QStringLiteral("The connection to the VL ended before the configuration was printed. Nothing was printed."),
         vbExclamation, QStringLiteral("Print Configuration")},
        {"configuration file, connection ended",
         QStringLiteral("The connection to the VL ended before the configuration was written. Nothing was written."),
         vbExclamation, QStringLiteral("Write Configuration File")},
        {"configuration file, error", QStringLiteral("Error writing the configuration to file!"), vbCritical},
        {"configuration file, none", QStringLiteral("No file has been selected!"), vbCritical},
        // The password window's own.
        {"password, login control", QStringLiteral("You must enable one kind of Login Dialog Control!"), vbCritical,
         L(frmSetPassword::kCaption)},
        {"password, invalid old", QStringLiteral("Invalid Read-Only Password, try again!")},
        {"password, too long", QStringLiteral("The password is too long: at most %1 characters.").arg(31)},
        {"password, mismatch", QStringLiteral("New Password and Confirm Password do not match, try again!")},
    };
    // The flash result boxes of every write, refused or not.
    const struct {
        // Names the write in the generated entry, for example "save", and gives the tail that
        // FlashResultMessages adds to the result text.
        const char* name;
        FlashErrorTail tail;
    } writes[] = {{"reset", FlashErrorTail::None},
                  {"save", FlashErrorTail::SettingsWrite},
                  {"firmware", FlashErrorTail::FirmwareWrite},
                  {"save all", FlashErrorTail::ParameterListSave}};
    // The suffix added to the entry name; None has an empty suffix, so a plain result reads like
    // "save result N".
    const struct {
        const char* name;
        WriteRefusal refusal;
    } refusals[] = {{"", WriteRefusal::None},
                    {", lost records", WriteRefusal::LostRecords},
                    {", interrupted firmware", WriteRefusal::InterruptedFirmware},
                    {", not identified", WriteRefusal::UnitNotIdentified},
                    {", erased boot block", WriteRefusal::ErasedBootBlock},
                    {", not started", WriteRefusal::NotStarted}};
    // Walks each write tail, each integer from Flash_Error through DLL_Not_Logged_In inclusive,
    // and each refusal, so a result code added inside that range is covered without changing the
    // test.
    for (const auto& write : writes) {
        for (qint32 result = Flash_Error; result <= DLL_Not_Logged_In; ++result) {
            for (const auto& refusal : refusals) {
                // A refusal other than None is tried only together with Flash_Error. Any other
                // result gives at most one entry per write, while Flash_Error can give up to six,
                // one per refusal.
                if (refusal.refusal != WriteRefusal::None && result != Flash_Error)
                    continue;
                // A combination for which FlashResultMessages returns no box adds nothing.
                // Otherwise the entry keeps the box's own text and title, always with the
                // vbCritical style, named like "firmware result N, not started".
                if (const auto box = FlashResultMessages(result, write.tail, refusal.refusal))
                    m.push_back({QStringLiteral("%1 result %2%3").arg(L(write.name)).arg(result).arg(L(refusal.name)),
                                 box->text, vbCritical, box->title});
            }
        }
    }
    // Returned by value; the test builds the list once and checks every box in it.
    return m;
}

// Every box is shown through the same path the program uses, and a box is checked both for its
// lines being whole and for lying on the screen.
TEST(MessageBoxTexts, EveryTextIsShownWithEachOfItsLinesWhole)
{
    // A missing screen, or one of another width, ends the test at once rather than measuring the
    // boxes against a different layout. availableGeometry leaves out areas the window system
    // reserves.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->availableGeometry().width(), 1024) << "the screen the texts are laid out on";
    const std::vector<Message> messages = Messages();
    for (const Message& message : messages) {
        // Every failure inside this iteration is reported with the entry's name, so a generated
        // entry can be traced to its write, result and refusal.
        SCOPED_TRACE(message.name.toStdString());
        // Shows the box with the same text, style and title the program passes, and reports
        // whether it appeared, whether every line stayed unbroken and whether it fit on the
        // screen.
        const vl::test::ShownMessageBox box = vl::test::ShowMessageBox(message.text, message.style, message.title);
        // ASSERT returns from the whole test, so a box that is not shown stops the check of every
        // entry after it.
        ASSERT_TRUE(box.shown) << "no box was shown";
        // EXPECT lets the loop go on, so one run reports every box with a broken line and prints
        // its full text.
        EXPECT_TRUE(box.linesWhole) << "a line is broken: " << message.text.toStdString();
        // Checked apart from the line breaks, so a box can fail for lying off the screen even when
        // all its lines are whole.
        EXPECT_TRUE(box.onScreen);
    }
}

}  // namespace
}  // namespace vl::app
