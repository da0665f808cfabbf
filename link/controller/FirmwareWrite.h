#pragma once

#include <vl_link/Enums.h>

#include <QString>

namespace vl::link {

// Reads a firmware image file (BOOT, PAR1, PAR2, then up to 1024 MAIN pages, the last one
// possibly partial and padded with zeros) into the file images. False when it cannot be read,
// holds no main firmware or holds more than the MAIN area; the images are then left as the
// previous load made them.
bool LoadImageFile(const QString& fileName);

// Erases the whole flash and writes the boot, parameter and main areas, in that order, locks
// the boot area when asked, asks the device to reboot and ends the connection. The BOOT area
// written back is the device's own, read before the first erase, with the pages the records
// edit taken from the BOOT image. What it meant to write is kept until a write to the unit
// completes; a repeat after a write that did not complete takes the BOOT area from the kept copy
// (records of the BOOT image that read intact excepted), and the parameter records too when the
// unit's read as erased (KeptWrites.h). Without factory defaults, a unit whose parameter
// records read as erased with none kept is refused before anything is sent. No_Errors or
// Flash_Error: once a pass has written and verified every area the write is complete, whatever
// the lock and the reboot request then did (SettingsWrite.h), and what it kept is completed.
FlashResults WriteFlashImage(bool pUseFactoryDefaults, bool pLockBootBlock);

}  // namespace vl::link
