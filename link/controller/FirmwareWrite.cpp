#include "controller/FirmwareWrite.h"

namespace vl::link {

// The firmware write is built next; until then no file loads and nothing is written.
bool LoadImageFile(const QString&) { return false; }
FlashResults WriteFlashImage(bool, bool) { return Flash_Error; }

}  // namespace vl::link
