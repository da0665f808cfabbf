/*
 * Checks CheckFirmwareVersion and FirmwareBuildLevel, which map a firmware version string to a
 * build level through a table and warn when the firmware is older or newer than the program. A
 * single kVersions table drives the warning run and the silent run, so each row fixes both the
 * level and the box expected. The scripted message boxes fail a test on any box it did not expect.
 */
#include "program/FirmwareBuildLevel.h"

#include "tests/support/ScriptedMsgBoxes.h"
#include "vl_link/FlashImages.h"
#include "vl_link/clsGeneralInformation.h"

#include <gtest/gtest.h>

namespace vl::app {
namespace {

// Which warning, if any, a version must raise.
enum class Box { None, Older, Newer };

struct VersionCase {
    const char* version;
    qint32 level;
    Box box;
};

// In these rows the minor reads like a fraction: "3.1" equals "3.10", "3.2" lies above "3.19" and
// past the table, and text after a second point is ignored. A version whose major or minor is not
// a plain number still yields a level and warns of older firmware.
const VersionCase kVersions[] = {
    {"3.14", 7, Box::None},
    {"3.15", 8, Box::None},
    {"3.19", 8, Box::None},
    {"3.10", 6, Box::None},
    {"3.13", 6, Box::None},
    {"3.1", 6, Box::None},
    {"3.1x", 6, Box::None},
    {"3.09", 5, Box::Older},
    {"3.05", 4, Box::Older},
    {"3.0", 4, Box::Older},
    {"2.25", 2, Box::Older},
    {"2.31", 3, Box::Older},
    {"1.15", 0, Box::Older},
    {"1.20", 1, Box::Older},
    {"0.99", 0, Box::Older},
    {"3.2", kFirmwareLevelOutsideTable, Box::Newer},
    {"3.95", kFirmwareLevelOutsideTable, Box::Newer},
    {"4.00", kFirmwareLevelOutsideTable, Box::Newer},
    {"12.14", kFirmwareLevelOutsideTable, Box::Newer},
    {"-1.14", kFirmwareLevelOutsideTable, Box::Older},
    {"V3.14", 0, Box::Older},
    {".14", 0, Box::Older},
    {"3.a4", 4, Box::Older},  // a minor that is not a number counts as 0
    {"3.14.2", 7, Box::None},
};

TEST(CheckFirmwareVersion, SetsTheLevelFromTheTableAndWarnsByAge)
{
    for (const VersionCase& c : kVersions) {
        SCOPED_TRACE(c.version);
        test::ScriptedMsgBoxes boxes;
        if (c.box == Box::Older)
            boxes.expect(QString::fromLatin1(kOlderFirmwareText));
        if (c.box == Box::Newer)
            boxes.expect(QString::fromLatin1(kNewerFirmwareText));
        // Starting from -7 shows that the call writes the level whenever the version has a point.
        qint32 level = -7;
        EXPECT_TRUE(CheckFirmwareVersion(QString::fromLatin1(c.version), false, level));
        EXPECT_EQ(level, c.level);
        // Every box shown is an exclamation warning with only an OK button and the default title.
        for (const MsgBoxCall& call : boxes.shown()) {
            EXPECT_EQ(call.icon(), int(vbExclamation));
            EXPECT_EQ(call.buttons(), int(vbOKOnly));
            EXPECT_EQ(call.title, QString::fromLatin1(kDefaultMsgBoxTitle));
        }
    }
}

TEST(CheckFirmwareVersion, NoWarningsGivesTheSameLevelsWithoutBoxes)
{
    for (const VersionCase& c : kVersions) {
        test::ScriptedMsgBoxes boxes;
        qint32 level = -7;
        // Passing true suppresses every warning, and any box would fail the test, yet the level
        // matches the warning run.
        EXPECT_TRUE(CheckFirmwareVersion(QString::fromLatin1(c.version), true, level)) << c.version;
        EXPECT_EQ(level, c.level) << c.version;
        EXPECT_EQ(FirmwareBuildLevel(QString::fromLatin1(c.version)), c.level) << c.version;
    }
}

TEST(CheckFirmwareVersion, WithoutAPointKeepsThePreviousLevelAndShowsNothing)
{
    // Without a point (a comma does not count) the call returns false and leaves the level as it
    // was.
    for (const char* version : {"3", "", "314", "3,14"}) {
        test::ScriptedMsgBoxes boxes;
        qint32 level = 7;
        EXPECT_FALSE(CheckFirmwareVersion(QString::fromLatin1(version), false, level)) << version;
        EXPECT_EQ(level, 7) << version;
        EXPECT_EQ(FirmwareBuildLevel(QString::fromLatin1(version)), std::nullopt) << version;
    }
}

TEST(CheckFirmwareVersion, ComparesOnlyTheFirstDigitsOfTheProgramVersion)
{
    test::ScriptedMsgBoxes boxes;
    qint32 level = 0;
    // A program 35.17 compares as 3.1: firmware 3.14 is neither older nor newer.
    EXPECT_TRUE(CheckFirmwareVersion(QStringLiteral("3.14"), false, level, ProgramBuild{35, 17}));
    // Against program 2.9 the same firmware is newer, yet the level still comes from the table as
    // 7.
    boxes.expect(QString::fromLatin1(kNewerFirmwareText));
    EXPECT_TRUE(CheckFirmwareVersion(QStringLiteral("3.14"), false, level, ProgramBuild{2, 9}));
    EXPECT_EQ(level, 7);
}

TEST(CheckFirmwareVersion, ReadsTheConnectedDevicesVersion)
{
    // The current general information is shared, so it is saved here and put back at the end.
    const std::shared_ptr<clsGeneralInformation> before = CurrentGeneralInformation();
    auto info = std::make_shared<clsGeneralInformation>();
    info->set_strFirmware_Version(QStringLiteral("3.16"));
    SetCurrentGeneralInformation(info);
    {
        test::ScriptedMsgBoxes boxes;
        qint32 level = 0;
        // This overload reads the version from the current general information; here "3.16" maps
        // to level 8.
        EXPECT_TRUE(CheckFirmwareVersion(false, level));
        EXPECT_EQ(level, 8);
    }
    // The scope above has already closed the scripted boxes before the shared information is
    // restored.
    SetCurrentGeneralInformation(before);
}

}  // namespace
}  // namespace vl::app
