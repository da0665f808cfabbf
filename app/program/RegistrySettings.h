#pragma once

#include "program/AppState.h"

#include <QString>

#include <optional>

namespace vl::app {

// The values the program keeps in the per-user settings store (platform/SettingsStore.h) under
// the application name "Halvery": the main window's position and the options. The main window
// reads them once when it loads and writes them once when it unloads.

// How a stored text becomes the option's value.
enum class StoredValueKind {
    Long,         // the run time's text-to-Long conversion
    DoubleValue,  // the numeric value of the text (&H hexadecimal, a trailing & marks a Long)
    LongValue,    // the numeric value of the text, then the nearest Long
};

struct RegistrySetting {
    const char* section;
    const char* keyRead;
    const char* keyWritten;
    StoredValueKind kind;
    qint32 ProgramOptions::*longMember;    // for Long and LongValue
    double ProgramOptions::*doubleMember;  // for DoubleValue
};

// The option rows, in the order the main window reads them.
const RegistrySetting* RegistrySettingsBegin();
const RegistrySetting* RegistrySettingsEnd();

// Reads every option row into `options`. A missing value gives the row's default (the value
// ProgramOptions starts with); a stored text that does not convert leaves the option as it was.
void LoadRegistrySettings(ProgramOptions& options);
void LoadRegistrySettings();  // into ProgramState().options

// Writes every option row as the decimal text of its value. A row that cannot be written does
// not stop the others; returns whether all were written.
bool SaveRegistrySettings(const ProgramOptions& options);
bool SaveRegistrySettings();  // from ProgramState().options

// The main window's left and top edge in twips, section "Settings", keys "MainLeft" and
// "MainTop" (default 0). Reading starts from the window's current edges: an edge whose stored
// text does not convert keeps its current value.
struct MainWindowPosition {
    float Left = 0.0f;
    float Top = 0.0f;
    friend bool operator==(const MainWindowPosition&, const MainWindowPosition&) = default;
};
MainWindowPosition ReadMainWindowPosition(MainWindowPosition current = {});
bool SaveMainWindowPosition(const MainWindowPosition& position);

// The run time's conversions of stored text, exposed for the code that shares them.
// Text to Single: the whole text (surrounding blanks aside) must be a number; fails otherwise
// or outside the Single range.
std::optional<float> CSngText(const QString& text);
// Text of a Double (15 significant digits) or a Single (7), shortest form, as the run time wrote
// them: "-2147483633", "1.5", "1E+20".
QString DoubleText(double value);
QString SingleText(float value);

}  // namespace vl::app
