#pragma once

#include "vl_link/Enums.h"

#include <QString>
#include <QtGlobal>

#include <optional>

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

// The box for a write's result; nullopt for No_Errors, User_Stopped and unknown values.
std::optional<FlashResultMessage> FlashResultMessages(qint32 result, FlashErrorTail tail);

// Shows that box (critical icon, OK button). Returns whether a box was shown.
bool ShowFlashResultMessage(qint32 result, FlashErrorTail tail);

}  // namespace vl::app
