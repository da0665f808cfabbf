/*
 * Turns a flash write's result code and the controller's refusal state into the title and text of
 * a critical message box. RefusalOf reduces the controller's refusal flags to one WriteRefusal,
 * FlashResultMessages picks the box, and ShowFlashResultMessage runs both and shows the box. For a
 * Flash_Error, a refusal box replaces the generic one. A write that never started keeps the
 * generic title, but the operation's advice is swapped for lines saying the unit is unchanged.
 */
#include "program/FlashResultMessages.h"

#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>

namespace vl::app {

namespace {

// The advice added to a generic Flash Error box after a write that may have left the unit half
// written. Firmware update and Save All share one text; a reset (None) gets an empty string.
QString flashErrorTail(FlashErrorTail tail)
{
    switch (tail) {
    case FlashErrorTail::SettingsWrite:
        return QStringLiteral(
            "\r\nPlease try saving the settings again before unplugging or restarting the VL!"
            "\r\nFailing to do so will cause the VL to go back to factory defaults.");
    case FlashErrorTail::FirmwareWrite:
    case FlashErrorTail::ParameterListSave:
        return QStringLiteral(
            "\r\nPlease try reflashing the VL again before unplugging or restarting the VL!"
            "\r\nFailing to do so will require the return of the VL to the factory for repair!");
    case FlashErrorTail::None:
        break;
    }
    return QString();
}

// What follows the first line of a Flash_Error box whose write left the unit as it was.
QString notStartedTail(FlashErrorTail tail)
{
    // Reset (None) keeps this default, so with tail None the result is CRLF followed by
    // kResetNotDoneText.
    const char* text = kResetNotDoneText;
    switch (tail) {
    case FlashErrorTail::SettingsWrite:
        text = kSaveNotStartedText;
        break;
    case FlashErrorTail::FirmwareWrite:
        text = kFirmwareNotStartedText;
        break;
    case FlashErrorTail::ParameterListSave:
        text = kSaveAllNotStartedText;
        break;
    case FlashErrorTail::None:
        break;
    }
    // The leading CRLF puts these lines below the first line of the box, as the advice texts do
    // with their own CRLF.
    return QStringLiteral("\r\n") + QString::fromLatin1(text);
}

FlashResultMessage Message(const char* title, const char* text)
{
    return FlashResultMessage{QString::fromLatin1(title), QString::fromLatin1(text)};
}

// Reset and save each have their own first lines; firmware update and Save All both reach the
// firmware lead after the switch.
const char* UnitNotIdentifiedLead(FlashErrorTail tail)
{
    switch (tail) {
    case FlashErrorTail::None:
        return kUnitNotIdentifiedResetLead;
    case FlashErrorTail::SettingsWrite:
        return kUnitNotIdentifiedSaveLead;
    case FlashErrorTail::FirmwareWrite:
    case FlashErrorTail::ParameterListSave:
        break;
    }
    return kUnitNotIdentifiedFirmwareLead;
}

// The box of a Flash_Error the controller refused before sending anything; nullopt for none.
std::optional<FlashResultMessage> RefusalMessage(FlashErrorTail tail, WriteRefusal refusal)
{
    // The interrupted-firmware and erased-boot-block boxes each have one wording for a reset;
    // SettingsWrite, FirmwareWrite and ParameterListSave all get the save wording.
    const bool reset = tail == FlashErrorTail::None;
    switch (refusal) {
    // No refusal box for these; a NotStarted write gets the generic box with the not-started lines
    // instead.
    case WriteRefusal::None:
    case WriteRefusal::NotStarted:
        break;
    case WriteRefusal::LostRecords:
        return Message(kMemoryFaultTitle, kMemoryFaultText);
    case WriteRefusal::InterruptedFirmware:
        return reset ? Message(kInterruptedFirmwareResetTitle, kInterruptedFirmwareResetText)
                     : Message(kInterruptedFirmwareSaveTitle, kInterruptedFirmwareSaveText);
    case WriteRefusal::UnitNotIdentified:
        // Example: tail SettingsWrite gives "Identification Error" with kUnitNotIdentifiedSaveLead
        // followed by the shared advice; the lead ends in CRLF, so the advice starts on a new
        // line.
        return FlashResultMessage{QString::fromLatin1(kUnitNotIdentifiedRefusedTitle),
                                  QString::fromLatin1(UnitNotIdentifiedLead(tail))
                                      + QString::fromLatin1(kUnitNotIdentifiedAdviceText)};
    case WriteRefusal::ErasedBootBlock:
        return Message(kErasedBootBlockTitle, reset ? kErasedBootBlockResetText : kErasedBootBlockSaveText);
    }
    return std::nullopt;
}

}  // namespace

// The checks run in a fixed order, so a refusal is reported as itself rather than as NotStarted,
// and when several flags are set, the first one checked here wins.
WriteRefusal RefusalOf(const clsEthernetController* writer)
{
    // Without a controller there is nothing to read, so the generic box is used.
    if (!writer)
        return WriteRefusal::None;
    if (writer->WriteRefusedForLostRecords())
        return WriteRefusal::LostRecords;
    if (writer->WriteRefusedForInterruptedFirmware())
        return WriteRefusal::InterruptedFirmware;
    if (writer->WriteRefusedForUnitNotIdentified())
        return WriteRefusal::UnitNotIdentified;
    if (writer->WriteRefusedForErasedBootBlock())
        return WriteRefusal::ErasedBootBlock;
    if (!writer->WriteReachedUnit())
        return WriteRefusal::NotStarted;
    return WriteRefusal::None;
}

std::optional<FlashResultMessage> FlashResultMessages(qint32 result, FlashErrorTail tail, WriteRefusal refusal)
{
    // Only a Flash_Error consults the refusal; every other result ignores it.
    if (result == Flash_Error) {
        if (std::optional<FlashResultMessage> refused = RefusalMessage(tail, refusal))
            return refused;
    }
    switch (result) {
    case Flash_Error:
        // The advice to write again before a restart fits only a unit the write may have left
        // half written.
        return FlashResultMessage{QStringLiteral("Flash Error"),
                                  QStringLiteral("An error has occured during the flash up process!") +
                                      (refusal == WriteRefusal::NotStarted ? notStartedTail(tail)
                                                                           : flashErrorTail(tail))};
    case Cannot_Open_File:
        return FlashResultMessage{QStringLiteral("File Error"),
                                  QStringLiteral("An error has occured opening the flash file!\r\n"
                                                 "Please try again.")};
    case VL_Not_Present:
        return FlashResultMessage{QStringLiteral("Initialization Error"),
                                  QStringLiteral("The Ethernet Controller has not been initialized!")};
    case Incorrect_Permissions:
        return FlashResultMessage{QStringLiteral("Permissions Error"),
                                  QStringLiteral("You are not logged in with write access!")};
    case DLL_Not_Logged_In:
        return FlashResultMessage{QStringLiteral("DLL Error"), QStringLiteral("Dll Error!")};
    // No_Errors, User_Stopped and any unknown code give no box.
    default:
        return std::nullopt;
    }
}

bool ShowFlashResultMessage(qint32 result, FlashErrorTail tail, const clsEthernetController* writer)
{
    const WriteRefusal refusal = RefusalOf(writer);
    // A write that never started while the controller is no longer connected shows no box, because
    // the lost link is reported on its own. writer cannot be null here: RefusalOf returns
    // NotStarted only for a non-null controller.
    if (result == Flash_Error && refusal == WriteRefusal::NotStarted && writer->ConnectionState() != vlConnected)
        return false;
    const std::optional<FlashResultMessage> message = FlashResultMessages(result, tail, refusal);
    if (!message)
        return false;
    // vbOKOnly + vbCritical gives a single OK button with the critical icon.
    MsgBox(message->text, vbOKOnly + vbCritical, message->title);
    return true;
}

}  // namespace vl::app
