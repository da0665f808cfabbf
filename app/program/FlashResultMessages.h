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

// The box for a write's result; nullopt for No_Errors, User_Stopped and unknown values. A
// Flash_Error of a write that the controller refused because the unit's parameter records are
// lost (`lostRecords`, the controller's WriteRefusedForLostRecords) is the memory-fault box: only
// factory defaults give that unit settings again.
std::optional<FlashResultMessage> FlashResultMessages(qint32 result, FlashErrorTail tail, bool lostRecords = false);

// Shows that box (critical icon, OK button); `writer` is the controller that ran the write (none:
// no refusal to tell). Returns whether a box was shown.
bool ShowFlashResultMessage(qint32 result, FlashErrorTail tail, const clsEthernetController* writer = nullptr);

}  // namespace vl::app
