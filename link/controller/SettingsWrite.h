#pragma once

#include <vl_link/Enums.h>

namespace vl::link {

// Writes the parameter images into the device's two parameter areas, asks the device to
// reboot and ends the connection. No_Errors or Flash_Error.
FlashResults WriteSettingsToVL();

// Asks the device to reboot and ends the connection. No_Errors or Flash_Error.
FlashResults ResetVL(bool pDoNotWaitForRestart);

// Sends the reboot request until the device stops answering pings.
bool RequestReboot();

}  // namespace vl::link
