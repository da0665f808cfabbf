#pragma once

#include "editor/clsWirelessProfile.h"

#include <QString>

namespace vl::app {

// The built-in profile: always first in the collection, never written to the store.
inline constexpr const char* kDefaultISProfileName = "Default IS Profile";
// A reserved name: a profile so named is never written to the store either.
inline constexpr const char* kDefaultWLProfileName = "Default WL Profile";

// True while a wireless profile is being added or edited; the main window refuses to close then.
extern bool gblnProfileEditOpen;

// "Default IS Profile": any infrastructure network on channel 3, normal range, WEP off.
clsWirelessProfile DefaultISProfile();

// Empties the profile collection, puts the built-in profile first and reads the store at `path`.
// `text` receives the store's plain text. False when the store could not be read; the caller then
// removes the file.
bool LoadProfileStore(const QString& path, QString& text);

// Writes every profile except the built-in and reserved ones into the store at `path`. True when
// a file was written.
bool SaveProfileStore(const QString& path);

}  // namespace vl::app
