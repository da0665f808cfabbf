#include "controller/SettingsWrite.h"

namespace vl::link {

// The settings write and the reset are built next; until then they fail without traffic.
FlashResults WriteSettingsToVL() { return Flash_Error; }
FlashResults ResetVL(bool) { return Flash_Error; }
bool RequestReboot() { return false; }

}  // namespace vl::link
