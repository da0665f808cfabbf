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
    None,           // device reset
    SettingsWrite,  // save settings
    FirmwareWrite,  // firmware update, parameter list save
};

struct FlashResultMessage {
    QString title;
    QString text;
};

// The box of a unit whose parameter records are lost: it runs from its backup set, or a write
// was refused because the unit would not run the records it writes (erased, or its backup set).
inline constexpr const char* kMemoryFaultTitle = "Memory Fault Error";
inline constexpr const char* kMemoryFaultText =
    "A memory fault error has occured! You need to reflash the VL\r\n"
    "with the Factory Defaults!";

// The box of a Save Settings refused because the unit's last firmware update was cut: its
// firmware is incomplete, and only the firmware update repeated completes it.
inline constexpr const char* kInterruptedFirmwareSaveTitle = "Firmware Error";
inline constexpr const char* kInterruptedFirmwareSaveText =
    "The settings were not saved: the last firmware update of this VL was interrupted\r\n"
    "and its firmware is incomplete. Repeat the firmware update first; it writes the\r\n"
    "settings too. Do not restart the VL before.";

// The box of a Reset VL refused for the same reason: restarted, the unit would not start again.
// The firmware update restarts it once its firmware is complete.
inline constexpr const char* kInterruptedFirmwareResetTitle = kInterruptedFirmwareSaveTitle;
inline constexpr const char* kInterruptedFirmwareResetText =
    "The VL was not restarted: the last firmware update of this\r\n"
    "VL was interrupted and its firmware is incomplete, so it\r\n"
    "would not start again. Repeat the firmware update first\r\n"
    "(Firmware Utility); it restarts the VL when it is complete.";

// Why the controller refused a write with Flash_Error before sending anything.
enum class WriteRefusal {
    None,
    LostRecords,          // WriteRefusedForLostRecords
    InterruptedFirmware,  // WriteRefusedForInterruptedFirmware
};
// The refusal the controller that ran the last write reports; None without one.
WriteRefusal RefusalOf(const clsEthernetController* writer);

// The box for a write's result; nullopt for No_Errors, User_Stopped and unknown values. A
// Flash_Error the controller refused is that refusal's box: the memory-fault box for lost
// parameter records (only factory defaults give that unit settings again), for a cut firmware
// update the reset's box above with FlashErrorTail::None and the Save Settings box otherwise.
std::optional<FlashResultMessage> FlashResultMessages(qint32 result, FlashErrorTail tail,
                                                      WriteRefusal refusal = WriteRefusal::None);

// Shows that box (critical icon, OK button); `writer` is the controller that ran the write (none:
// no refusal to tell). Returns whether a box was shown.
bool ShowFlashResultMessage(qint32 result, FlashErrorTail tail, const clsEthernetController* writer = nullptr);

}  // namespace vl::app
