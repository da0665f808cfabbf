#pragma once

#include "vl_link/Enums.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The operation whose Flash_Error box is shown: each adds its own advice to the text.
enum class FlashErrorTail {
    None,               // device reset
    SettingsWrite,      // save settings
    FirmwareWrite,      // firmware update
    ParameterListSave,  // the Parameter List's Save All: a firmware write, with its advice
};

struct FlashResultMessage {
    QString title;
    QString text;
};

// The box of a unit whose parameter records are lost and that nothing kept can give them back: it
// runs from its backup set, or a write was refused because the unit would not run the records it
// writes (erased, or its backup set). Never for a unit that a copy kept could belong to.
inline constexpr const char* kMemoryFaultTitle = "Memory Fault Error";
inline constexpr const char* kMemoryFaultText =
    "A memory fault error has occured! You need to reflash the VL\r\n"
    "with the Factory Defaults!";

// The box of a Save Settings refused because the unit's last firmware update was cut: its
// firmware is incomplete, and only the firmware update repeated completes it.
inline constexpr const char* kInterruptedFirmwareSaveTitle = "Firmware Error";
inline constexpr const char* kInterruptedFirmwareSaveText =
    "The settings were not saved: the last firmware update\r\n"
    "of this VL was interrupted and its firmware is\r\n"
    "incomplete. Repeat the firmware update first; it\r\n"
    "writes the settings too. Do not restart the VL before.";

// The box of a Reset VL refused for the same reason: restarted, the unit would not start again.
// The firmware update restarts it once its firmware is complete.
inline constexpr const char* kInterruptedFirmwareResetTitle = kInterruptedFirmwareSaveTitle;
inline constexpr const char* kInterruptedFirmwareResetText =
    "The VL was not restarted: the last firmware update of this\r\n"
    "VL was interrupted and its firmware is incomplete, so it\r\n"
    "would not start again. Repeat the firmware update first\r\n"
    "(Firmware Utility); it restarts the VL when it is complete.";

// The boxes of a write refused because the unit cannot be identified and one of the interrupted
// writes kept could be its own: its firmware may be incomplete, and its own settings, MAC and
// serial number may be among what is kept. The first lines name the write; the advice is the
// same for every write: the factory defaults would replace what is kept for it.
inline constexpr const char* kUnitNotIdentifiedRefusedTitle = "Identification Error";
inline constexpr const char* kUnitNotIdentifiedResetLead =
    "The VL was not restarted: it cannot be identified,\r\n"
    "so its last firmware update may have been interrupted\r\n"
    "and its firmware may be incomplete; it might not\r\n"
    "start again.\r\n";
inline constexpr const char* kUnitNotIdentifiedSaveLead =
    "The settings were not saved: this VL cannot be\r\n"
    "identified, so its last firmware update may have been\r\n"
    "interrupted and its firmware may be incomplete; the\r\n"
    "save would restart it, and it might not start again.\r\n";
inline constexpr const char* kUnitNotIdentifiedFirmwareLead =
    "The firmware was not updated: this VL has no valid\r\n"
    "settings or runs from its backup settings, and the\r\n"
    "settings that may be kept for it from an interrupted\r\n"
    "write cannot be used while it cannot be identified.\r\n";
inline constexpr const char* kUnitNotIdentifiedAdviceText =
    "First repeat the interrupted firmware update of each\r\n"
    "other VL listed when this VL was connected, while that\r\n"
    "VL shows its MAC address: this VL may then be\r\n"
    "identified and restored whole, with its MAC address,\r\n"
    "serial number and its own settings. A firmware update\r\n"
    "with the Factory Defaults is the last resort: it\r\n"
    "replaces the settings kept for this VL.";

// The boxes of a Reset VL and a Save Settings refused because the unit's boot block reads erased
// and nothing kept can be its own: the program cannot tell whether its firmware is complete, so
// it does not restart it. A firmware update goes ahead and restarts it, but writes its own (erased)
// boot block back, so the refusal stays: the boxes promise no step that lifts it, and name the
// firmware update as the way settings reach the unit.
inline constexpr const char* kErasedBootBlockTitle = kInterruptedFirmwareSaveTitle;
inline constexpr const char* kErasedBootBlockResetText =
    "The VL was not restarted: its boot block is erased,\r\n"
    "so the program cannot tell whether its firmware is\r\n"
    "complete, and a restart might leave it unable to\r\n"
    "start again. A firmware update (Firmware Utility)\r\n"
    "restarts it at the end of the update.";
inline constexpr const char* kErasedBootBlockSaveText =
    "The settings were not saved: this VL's boot block is\r\n"
    "erased, so the program cannot tell whether its\r\n"
    "firmware is complete, and the save would restart it.\r\n"
    "Settings reach this VL through a firmware update\r\n"
    "(Firmware Utility), which writes the settings shown\r\n"
    "and restarts it.";

// The last lines of a Flash_Error box whose write left the unit as it was (NotStarted below), in
// place of the advice that fits a unit half written: nothing was erased or written, so the unit
// keeps what it had.
inline constexpr const char* kResetNotDoneText = "The VL was not restarted.";
inline constexpr const char* kSaveNotStartedText =
    "The save could not start: nothing was erased or written.\r\n"
    "The VL is unchanged and keeps its settings.";
inline constexpr const char* kFirmwareNotStartedText =
    "The update could not start: nothing was erased or written.\r\n"
    "The VL is unchanged and keeps its firmware and settings.";
inline constexpr const char* kSaveAllNotStartedText =
    "Save All could not start: nothing was erased or written.\r\n"
    "The VL is unchanged and keeps its firmware and settings.";

// Why a write that returned Flash_Error left the unit as it was: the controller refused it before
// sending anything, or nothing it sent reached the unit.
enum class WriteRefusal {
    None,                 // the write reached the unit: it may be half written
    LostRecords,          // WriteRefusedForLostRecords
    InterruptedFirmware,  // WriteRefusedForInterruptedFirmware
    UnitNotIdentified,    // WriteRefusedForUnitNotIdentified
    ErasedBootBlock,      // WriteRefusedForErasedBootBlock
    // Not refused, but nothing that may change the unit reached it (!WriteReachedUnit): its
    // connection check went unanswered, it refused every erase, or the link ended first. A reset
    // in this state was not done.
    NotStarted,
};
// The refusal the controller that ran the last write reports, else NotStarted when that write did
// not reach the unit; None without a controller, or when the write reached the unit. Only a
// Flash_Error is read with it.
WriteRefusal RefusalOf(const clsEthernetController* writer);

// The box for a write's result; nullopt for No_Errors, User_Stopped and unknown values. A
// Flash_Error the controller refused is that refusal's box: the memory-fault box for lost
// parameter records where nothing kept can be the unit's (only factory defaults give that unit
// settings again); for a unit not identified, the write's first lines and the advice to complete
// the other units' interrupted updates first; for a cut firmware update, or a boot block that
// reads erased, the reset's box above with FlashErrorTail::None and the Save Settings box
// otherwise. A Flash_Error that did not start (NotStarted) is the "Flash Error" box with the
// operation's not-started lines instead of its advice, which warns of a unit half written.
std::optional<FlashResultMessage> FlashResultMessages(qint32 result, FlashErrorTail tail,
                                                      WriteRefusal refusal = WriteRefusal::None);

// Shows that box (critical icon, OK button); `writer` is the controller that ran the write (none:
// no refusal to tell). A write that did not start because the link to the unit was lost (the unit
// stopped answering, or answered out of step) shows none: the loss is what happened, and its own
// box says so. Returns whether a box was shown.
bool ShowFlashResultMessage(qint32 result, FlashErrorTail tail, const clsEthernetController* writer = nullptr);

}  // namespace vl::app
