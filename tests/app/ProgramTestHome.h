#pragma once

#include "program/AppState.h"
#include "program/BulkUpdateLog.h"
#include "program/CommandLine.h"
#include "program/ConnectionFlow.h"

#include "platform/SettingsStore.h"
#include "tests/support/ShortLinkTimings.h"

#include "controller/KeptWrites.h"
#include "controller/Timings.h"

#include <vl_link/FlashImages.h>

#include <QTemporaryDir>

namespace vl::test {

// What a test of the whole program gives it: a private data folder ($VANTELO_HOME), settings file
// and instance lock, the shortened link timings and fresh program globals; all put back when the
// test ends.
class ProgramTestHome {
public:
    ProgramTestHome()
    {
        qputenv("VANTELO_HOME", home.path().toLocal8Bit());
        previousSettings = SetSettingsFile(home.filePath(QStringLiteral("settings.ini")));
        previousLock = vl::app::SetInstanceLockPath(home.filePath(QStringLiteral("instance.lock")));
        vl::link::SetTimings(ShortLinkTimings());
        ResetGlobals();
    }

    ~ProgramTestHome()
    {
        ResetGlobals();
        vl::link::ResetTimings();
        ClearVLImages();
        vl::app::SetInstanceLockPath(previousLock);
        SetSettingsFile(previousSettings);
        qunsetenv("VANTELO_HOME");
    }

    ProgramTestHome(const ProgramTestHome&) = delete;
    ProgramTestHome& operator=(const ProgramTestHome&) = delete;

    bool IsValid() const { return home.isValid(); }
    QString Path() const { return home.path(); }
    QString FilePath(const QString& name) const { return home.filePath(name); }

    // The program-wide state a test may leave behind: switches and options, the connection
    // globals, the bulk-update state and what the device link keeps of interrupted writes.
    static void ResetGlobals()
    {
        vl::app::ProgramState() = {};
        vl::app::ProgramConnectionGlobals() = {};
        vl::app::BFUState() = {};
        vl::link::ForgetAllKeptWrites();
    }

private:
    QTemporaryDir home;
    QString previousSettings;
    QString previousLock;
};

}  // namespace vl::test
