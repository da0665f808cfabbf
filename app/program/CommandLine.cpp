#include "program/CommandLine.h"

#include "program/AppState.h"

#include "common/IsValidIPAddress.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace vl::app {

namespace {

struct InstanceLock {
    QString overridePath;
    std::unique_ptr<QLockFile> held;
};

InstanceLock& instanceLock()
{
    static InstanceLock lock;
    return lock;
}

QString instanceLockPath()
{
    const InstanceLock& lock = instanceLock();
    if (!lock.overridePath.isEmpty())
        return lock.overridePath;
    // A run with its own home (a test, the demo) has its own instance; otherwise one per user.
    const QString home = qEnvironmentVariable("VANTELO_HOME");
    if (!home.isEmpty())
        return QDir(home).filePath(QStringLiteral("Vantelo.lock"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/Vantelo.lock");
}

void showCommandLineHelp()
{
    MsgBox(CommandLineHelpText(), vbOKOnly);
}

}  // namespace

CommandLineSwitches& ProgramSwitches()
{
    return ProgramState().switches;
}

QString CommandLineText(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

QString CommandLineHelpText()
{
    static const char* const lines[] = {
        "nrt\tNo reset",
        "nss\tNo splash screen",
        "nfw\tNo firmware warnings",
        "dia\tTurn on communication diagnostics",
        "sip\tUse the specified IP address (sip 10.1.10.180)",
    };
    QStringList text;
    for (const char* line : lines)
        text << QString::fromLatin1(line);
    return text.join(QStringLiteral("\r\n"));
}

bool ReadCommandLine(const QString& commandLineText, CommandLineSwitches& switches)
{
    // An empty text has no tokens at all, as the original split gave none.
    switches.gastrCommandLine = commandLineText.isEmpty()
                                    ? QStringList()
                                    : commandLineText.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    const QStringList& tokens = switches.gastrCommandLine;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        const QString name = token.left(3);
        if (name == QLatin1String("?")) {
            showCommandLineHelp();
            return false;
        } else if (name == QLatin1String("kwo")) {
            switches.gblnShowHiddenMenus = true;
        } else if (name == QLatin1String("nrt")) {
            switches.gblnNoReset = true;
        } else if (name == QLatin1String("nss")) {
            switches.gblnNoSplash = true;
        } else if (name == QLatin1String("nfw")) {
            switches.gblnNoFirmwareWarnings = true;
        } else if (name == QLatin1String("dia")) {
            switches.gblnCommDiagnostics = true;
        } else if (name == QLatin1String("sip")) {
            // The address follows "sip" in the same word, or, "sip" standing alone, in the next
            // word (the switch list's own form), which is then taken. Only an accepted address is
            // kept, in its plain form: a refused one leaves an earlier accepted address with its
            // flag, so the connection never goes to refused text.
            std::optional<QString> address = CanonicalDottedQuad(token.mid(3));
            if (!address && token.size() == 3 && i + 1 < tokens.size()) {
                address = CanonicalDottedQuad(tokens[i + 1]);
                if (address)
                    ++i;
            }
            if (address) {
                switches.gstrSpecifiedIP = *address;
                switches.gblnUseSpecifiedIP = true;
            } else {
                MsgBox(QStringLiteral("Invalid IP Address given on command line"), vbOKOnly);
            }
        }
    }
    return true;
}

bool MainStartUpSteps(const QString& commandLineText)
{
    if (RefuseSecondInstance())
        return false;
    return ReadCommandLine(commandLineText, ProgramSwitches());
}

bool PreviousInstanceRunning()
{
    InstanceLock& lock = instanceLock();
    if (lock.held)
        return false;
    auto candidate = std::make_unique<QLockFile>(instanceLockPath());
    // Only a dead owner makes a lock stale, never its age: the program runs for days.
    candidate->setStaleLockTime(0);
    if (candidate->tryLock(0)) {
        lock.held = std::move(candidate);
        return false;
    }
    return candidate->error() == QLockFile::LockFailedError;
}

bool RefuseSecondInstance()
{
    if (!PreviousInstanceRunning())
        return false;
    MsgBox(QStringLiteral("Only one instance of this program may be running at one time!"),
           vbCritical | vbOKOnly);
    return true;
}

QString SetInstanceLockPath(const QString& lockPath)
{
    InstanceLock& lock = instanceLock();
    QString previous = lock.overridePath;
    lock.held.reset();
    lock.overridePath = lockPath;
    return previous;
}

}  // namespace vl::app
