#pragma once

#include <QString>
#include <QStringList>

namespace vl::app {

// The switches the command line gives, fixed once start-up has read them (the connect
// sequencer alone clears gblnUseSpecifiedIP when the given address cannot be reached).
struct CommandLineSwitches {
    QStringList gastrCommandLine;         // the command-line text split at single blanks
    bool gblnShowHiddenMenus = false;     // "kwo": the engineering menu items are shown
    bool gblnNoReset = false;             // "nrt": closing does not reset the connected device
    bool gblnNoSplash = false;            // "nss": no splash window and no start-up pause
    bool gblnNoFirmwareWarnings = false;  // "nfw": no older/newer firmware messages
    bool gblnCommDiagnostics = false;     // "dia": the communication log is switched on
    bool gblnUseSpecifiedIP = false;      // "sip" gave a valid address
    QString gstrSpecifiedIP;              // the last accepted "sip" address, in its plain form
};

// The program's one set of switches (the program state's).
CommandLineSwitches& ProgramSwitches();

// The command-line text of the original platform: the arguments after the program name,
// joined by single blanks.
QString CommandLineText(const QStringList& arguments);

// The steps of `Main` before any window is shown: refuse a second instance, then read the
// command line into ProgramSwitches(). Returns whether start-up goes on (false after the
// single-instance box or the help box: the program then ends with no window).
bool MainStartUpSteps(const QString& commandLineText);

// Splits `commandLineText` at every single blank and acts on each token's first three
// characters, case-sensitively: "?" (only as the whole token) shows the help box and stops
// the reading; "kwo", "nrt", "nss", "nfw", "dia" set their flags; "sip" takes the rest of the
// token as the address and shows "Invalid IP Address given on command line" when it is not
// valid. Returns false when the help box was shown.
bool ReadCommandLine(const QString& commandLineText, CommandLineSwitches& switches);

// The text of the help box: one line per switch, switch TAB description, joined by CR LF.
QString CommandLineHelpText();

// The previous-instance test: true when another running instance holds the program's lock
// (a QLockFile in the runtime folder). The first call that finds the lock free takes it and
// holds it for the life of the process; from then on the test answers false. A lock that
// cannot be made at all (no runtime folder, no permission) counts as no other instance.
bool PreviousInstanceRunning();

// When another instance runs, shows "Only one instance of this program may be running at one
// time!" (critical) and returns true.
bool RefuseSecondInstance();

// Points the instance lock at another file (tests); releases a lock this process held. An
// empty path returns to the default (Vantelo.lock in the runtime folder). Returns the
// previous override.
QString SetInstanceLockPath(const QString& lockPath);

}  // namespace vl::app
