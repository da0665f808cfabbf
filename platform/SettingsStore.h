#pragma once

#include <QString>

namespace vl {

// The program's per-user settings store, in the shape of the original platform's
// GetSetting/SaveSetting: text values under a section and a key, for the one application
// name "Halvery". It is a QSettings INI file: ~/.config/Halvery/Halvery.ini (organisation and
// application both "Halvery"), or Halvery.ini inside $VANTELO_HOME when that is set, so that a
// run with its own data folder also keeps its own settings.
//
// Sections are groups. Sections and keys are matched without regard to case, as the registry
// matches them: "LocalVLsOnly" read and "LocalVlsOnly" written are one value, and a value
// written again keeps the spelling it was first stored under.

// The text stored under section/key, or `defaultValue` when there is none. A value that is
// stored but empty is returned as the empty text.
QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = QString());

// Stores `value` under section/key. Returns false when the store could not be written.
bool SaveSetting(const QString& section, const QString& key, const QString& value);

// Points the store at another INI file (tests use a temporary one); an empty path returns to
// the default location. Returns the path that was set before (empty for the default).
QString SetSettingsFile(const QString& iniPath);

// The INI file the store reads and writes now.
QString SettingsFilePath();

}  // namespace vl
