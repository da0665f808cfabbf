/*
 * Turns a firmware version text into a build level and, when asked, warns if the firmware's major
 * and minor differ from the program's. The text is split at its first '.' into a major number and
 * the next two single characters. levelOf maps these through a fixed table. CheckFirmwareVersion
 * stores the level in the caller's variable only when a '.' was found.
 */
#include "program/FirmwareBuildLevel.h"

#include "platform/MsgBox.h"
#include "platform/VBConvert.h"
#include "vl_link/FlashImages.h"
#include "vl_link/clsGeneralInformation.h"

namespace vl::app {

namespace {

struct VersionParts {
    qint32 major = 0;  // M: the number before the first '.'
    qint32 minor = 0;  // m: the first character after it
    qint32 trailing = 0;  // t: the second character after it
};

// A part that is empty or not a number counts as 0.
qint32 partValue(const QString& text)
{
    return CLngText(text).value_or(0);
}

std::optional<VersionParts> splitVersion(const QString& version)
{
    // Only the first '.' counts. "3.14" gives major 3, minor 1 and trailing 4, while "3.1" gives
    // trailing 0 because the missing character reads as 0.
    const qsizetype point = version.indexOf(u'.');
    if (point < 0)
        return std::nullopt;
    return VersionParts{partValue(version.left(point)), partValue(version.mid(point + 1, 1)),
                        partValue(version.mid(point + 2, 1))};
}

qint32 levelOf(const VersionParts& v)
{
    switch (v.major) {
    case 0:
        return 0;
    case 1:
        return v.minor <= 1 ? 0 : 1;
    case 2:
        return v.minor <= 2 ? 2 : 3;
    case 3:
        if (v.minor == 0)
            return v.trailing == 9 ? 5 : 4;
        if (v.minor == 1) {
            if (v.trailing == 4)
                return 7;
            return v.trailing >= 5 && v.trailing <= 9 ? 8 : 6;
        }
        return kFirmwareLevelOutsideTable;
    default:
        return kFirmwareLevelOutsideTable;
    }
}

int firstDigit(int number)
{
    // Only the leading digit counts, so a program minor of 12 compares as 1.
    const QString text = QString::number(number < 0 ? -number : number);
    return text.left(1).toInt();
}

void warnAboutAge(const VersionParts& v, ProgramBuild program)
{
    const int programMajor = firstDigit(program.major);
    const int programMinor = firstDigit(program.minor);
    // The major decides first and the minor only breaks a tie. The trailing character is never
    // compared, so "3.14" and "3.17" both match a program of 3.1x without a warning.
    int order = v.major < programMajor ? -1 : (v.major > programMajor ? 1 : 0);
    if (order == 0)
        order = v.minor < programMinor ? -1 : (v.minor > programMinor ? 1 : 0);
    if (order < 0)
        MsgBox(QString::fromLatin1(kOlderFirmwareText), vbOKOnly + vbExclamation);
    else if (order > 0)
        MsgBox(QString::fromLatin1(kNewerFirmwareText), vbOKOnly + vbExclamation);
}

}  // namespace

std::optional<qint32> FirmwareBuildLevel(const QString& firmwareVersion)
{
    const std::optional<VersionParts> parts = splitVersion(firmwareVersion);
    if (!parts)
        return std::nullopt;
    return levelOf(*parts);
}

bool CheckFirmwareVersion(const QString& firmwareVersion, bool noFirmwareWarnings,
                          qint32& glngFirmwareBuildLevel, ProgramBuild program)
{
    const std::optional<VersionParts> parts = splitVersion(firmwareVersion);
    if (!parts)
        return false;
    if (!noFirmwareWarnings)
        warnAboutAge(*parts, program);
    // With no '.', the function has already returned false, leaving the caller's level untouched
    // and showing no warning.
    glngFirmwareBuildLevel = levelOf(*parts);
    return true;
}

bool CheckFirmwareVersion(bool noFirmwareWarnings, qint32& glngFirmwareBuildLevel,
                          ProgramBuild program)
{
    // Missing general information gives an empty version, which has no '.' and so makes the check
    // return false.
    const std::shared_ptr<clsGeneralInformation> info = CurrentGeneralInformation();
    const QString version = info ? info->strFirmware_Version() : QString();
    return CheckFirmwareVersion(version, noFirmwareWarnings, glngFirmwareBuildLevel, program);
}

}  // namespace vl::app
