#pragma once

#include "program/ProgramBuild.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vl::app {

// The level of a firmware version outside the build-level table: above every feature threshold.
inline constexpr qint32 kFirmwareLevelOutsideTable = 65535;

// The release this program was made for is ProgramBuild; only the first digit of its major and
// minor numbers is compared.

inline constexpr const char* kOlderFirmwareText =
    "The attached VL has an older firmware image than this Vantelo supports!\r\n"
    "Please upgrade your VL with a new firmware image.";
inline constexpr const char* kNewerFirmwareText =
    "The attached VL has an newer firmware image than this Vantelo supports!\r\n"
    "Please upgrade your Vantelo to the latest version.";

// The build level of a version text "M.mt"; nullopt when the text has no '.'.
std::optional<qint32> FirmwareBuildLevel(const QString& firmwareVersion);

// Sets glngFirmwareBuildLevel from the version text and, unless noFirmwareWarnings, warns when
// the firmware is older or newer than the program's release. Returns False (level and screen
// untouched) when the text has no '.'.
bool CheckFirmwareVersion(const QString& firmwareVersion, bool noFirmwareWarnings,
                          qint32& glngFirmwareBuildLevel, ProgramBuild program = {});

// The same for the connected device's version text (the current general information).
bool CheckFirmwareVersion(bool noFirmwareWarnings, qint32& glngFirmwareBuildLevel,
                          ProgramBuild program = {});

}  // namespace vl::app
