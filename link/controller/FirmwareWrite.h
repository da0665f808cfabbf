#pragma once

#include <vl_link/Enums.h>

#include <QString>

namespace vl::link {

// Reads a firmware image file into the file images. False when it cannot be read or holds
// no main firmware.
bool LoadImageFile(const QString& fileName);

// Erases the whole flash and writes the boot, main and parameter areas from the images, locks
// the boot area when asked, asks the device to reboot and ends the connection.
FlashResults WriteFlashImage(bool pUseFactoryDefaults, bool pLockBootBlock);

}  // namespace vl::link
