/*
 * Tests the frmAbout dialog: the text it builds from a ProgramBuild and a DllVersionSource, its
 * icon, modality, window flags, placement and layout, and the System Info button. SetSysInfoTool
 * swaps a process-wide SysInfoTool and returns the tool it replaced. Tests that change it put that
 * tool back before they end, so later tests see the default again. The recorder from
 * ScriptedMsgBoxes is built before any call that can raise the unavailable box, and it is checked
 * for prompt, style and title.
 */
#include "shell/frmAbout.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace vl::app {
namespace {

// Held as a QString so it compares directly with the prompt the recorder captured.
const QString kUnavailable = QString::fromLatin1(kSysInfoUnavailableText);

// The text is captured by value, so the source still answers after the caller's string is gone.
DllVersionSource fixedDllVersion(const QString& text)
{
    return [text]() -> std::optional<QString> { return text; };
}

// Replaces the system information tool for one test; nothing is ever started for real.
class FakeSysInfoTool {
public:
    // Both fake callbacks record the path they are given and return the scripted answer. They
    // capture this, which is why the destructor must put the previous tool back before the fake is
    // destroyed.
    FakeSysInfoTool(QString path, bool exists, bool startSucceeds)
    {
        SysInfoTool tool;
        tool.path = std::move(path);
        tool.fileExists = [this, exists](const QString& p) {
            existsAsked.append(p);
            return exists;
        };
        tool.start = [this, startSucceeds](const QString& p) {
            started.append(p);
            return startSucceeds;
        };
        m_previous = SetSysInfoTool(std::move(tool));
    }
    ~FakeSysInfoTool() { SetSysInfoTool(std::move(m_previous)); }

    // These lists record the path given to each file-existence check and each launch, in order.
    QStringList existsAsked;
    QStringList started;

private:
    SysInfoTool m_previous;
};

TEST(frmAbout, LoadingFillsCaptionTitleAndTheThreeLines)
{
    QWidget owner;
    frmAbout about(&owner, fixedDllVersion(QStringLiteral("3.15")));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Vantelo"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Vexlo Vantelo"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version: 3.15A     May 27, 2004"));
    EXPECT_EQ(about.lblFirmware->text(), QStringLiteral("For Use With Firmware Release 3.1x"));
    EXPECT_EQ(about.lblDllBuildDate->text(), QStringLiteral("Dll Build: 3.15"));
    EXPECT_EQ(about.cmdOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(about.cmdSysInfo->text(), QStringLiteral("&System Info..."));
    EXPECT_FALSE(about.picIcon->pixmap().isNull());
    EXPECT_FALSE(about.lblDescription->text().isEmpty());
    EXPECT_FALSE(about.lblDisclaimer->text().isEmpty());
}

TEST(frmAbout, VersionAndFirmwareLinesForOtherVersions)
{
    struct Case {
        const char* name;
        ProgramBuild version;
        const char* versionLine;
        const char* firmwareLine;
    };
    const Case cases[] = {
        {"minor of two digits gives its first digit only", {3, 12, 4},
         "Version: 3.124A     May 27, 2004", "For Use With Firmware Release 3.1x"},
        {"minor 0", {4, 0, 2}, "Version: 4.02A     May 27, 2004",
         "For Use With Firmware Release 4.0x"},
        {"major of two digits is kept whole", {10, 25, 0}, "Version: 10.250A     May 27, 2004",
         "For Use With Firmware Release 10.2x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmAbout about(nullptr, {}, c.version);
        EXPECT_EQ(about.lblVersion->text(), QString::fromLatin1(c.versionLine));
        EXPECT_EQ(about.lblFirmware->text(), QString::fromLatin1(c.firmwareLine));
    }
}

TEST(frmAbout, ComponentThatCannotAnswerLeavesTheDllLineBlank)
{
    struct Case {
        const char* name;
        DllVersionSource source;
    };
    // An empty function, an empty optional and a source built from a null controller all count as
    // no answer.
    const Case cases[] = {
        {"no component at all", {}},
        {"component gives no answer", [] { return std::optional<QString>(); }},
        {"controller already gone", DllVersionOf(nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmAbout about(nullptr, c.source);
        EXPECT_TRUE(about.lblDllBuildDate->text().isEmpty());
        // The firmware line comes from the program build, so it is unchanged when the DLL line is
        // blank.
        EXPECT_EQ(about.lblFirmware->text(), QStringLiteral("For Use With Firmware Release 3.1x"));
    }
}

TEST(frmAbout, TakesTheOwnersIconAndIsAPlainModalDialog)
{
    QWidget owner;
    QPixmap iconPixmap(16, 16);
    iconPixmap.fill(Qt::red);
    owner.setWindowIcon(QIcon(iconPixmap));
    frmAbout about(&owner, {});
    // Equal cache keys show the dialog uses the owner's icon itself, not one it drew separately.
    EXPECT_EQ(about.windowIcon().cacheKey(), owner.windowIcon().cacheKey());
    EXPECT_TRUE(about.isModal());
    EXPECT_EQ(about.parentWidget(), &owner) << "an owned dialog has no task-bar entry";
    const Qt::WindowFlags flags = about.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
}

TEST(frmAbout, OpensCentredOnItsOwner)
{
    QWidget owner;
    owner.setGeometry(100, 80, 900, 700);
    owner.show();
    frmAbout about(&owner, {});
    about.show();
    const QPoint offset = about.frameGeometry().center() - owner.frameGeometry().center();
    // The four-pixel tolerance covers rounding when the two frame sizes differ by an odd amount.
    EXPECT_LE(offset.manhattanLength(), 4);
}

TEST(frmAbout, NoLabelIsClippedWhenShown)
{
    // The longest texts the labels can carry.
    frmAbout about(nullptr, fixedDllVersion(QStringLiteral("10.2599")), ProgramBuild{10, 25, 99});
    about.show();
    for (QLabel* label : {about.lblTitle, about.lblVersion, about.lblFirmware, about.lblDllBuildDate,
                          about.lblDescription, about.lblDisclaimer}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Wrapped labels are checked by height at their actual width; single-line labels are
        // checked by width against their size hint.
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        } else {
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
        // A wrapped label that breaks inside a word is clipped too: each line must fit whole.
        const QFontMetrics metrics(label->font());
        for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_LE(metrics.horizontalAdvance(word), label->contentsRect().width());
    }
    for (QPushButton* button : {about.cmdOK, about.cmdSysInfo})
        EXPECT_GE(button->width(), button->sizeHint().width());
}

TEST(frmAbout, SysInfoStartsOnlyTheFixedToolAndOtherwiseSaysItIsUnavailable)
{
    struct Case {
        const char* name;
        QString path;
        bool exists;
        bool startSucceeds;
        bool expectStart;
        bool expectBox;
    };
    const QString fixed = QString::fromLatin1(kSysInfoToolPath);
    // Only the fixed absolute path is launched, and only after the existence check passes. A
    // failed launch shows the same unavailable box as a missing file, and a relative path is
    // refused even though the fake says it exists.
    const Case cases[] = {
        {"tool present and started", fixed, true, true, true, false},
        {"tool missing: not started", fixed, false, true, false, true},
        {"tool present but fails to start", fixed, true, false, true, true},
        {"relative path is never started", QStringLiteral("hardinfo"), true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedMsgBoxes boxes;
        if (c.expectBox)
            boxes.expect(kUnavailable, vbOK);
        // Declared after the recorder, so the fake is destroyed first at the end of each case and
        // restores the default before the next one.
        FakeSysInfoTool tool(c.path, c.exists, c.startSucceeds);
        frmAbout about(nullptr, {});
        about.show();
        about.cmdSysInfo->click();
        // The failed-start case still expects one launch attempt, because start is called and its
        // false result is what brings up the box.
        EXPECT_EQ(tool.started, c.expectStart ? QStringList{c.path} : QStringList{});
        EXPECT_TRUE(about.isVisible()) << "the About box stays open";
        if (c.expectBox) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown().front().prompt, kUnavailable);
            EXPECT_EQ(boxes.shown().front().style, vbOKOnly);
            EXPECT_EQ(boxes.shown().front().title, QStringLiteral("Vantelo"));
        }
    }
}

TEST(frmAbout, DefaultToolIsTheFixedPathAndAMissingFileStartsNothing)
{
    // The installed default names the one fixed path.
    SysInfoTool current = SetSysInfoTool({});
    EXPECT_EQ(current.path, QStringLiteral("/usr/bin/hardinfo"));
    SetSysInfoTool(current);

    // With the real file test, a path that does not exist never reaches the launcher.
    SysInfoTool tool;
    tool.path = QStringLiteral("/nonexistent-vantelo-test/hardinfo");
    QStringList started;
    tool.start = [&](const QString& p) {
        started.append(p);
        return true;
    };
    SysInfoTool previous = SetSysInfoTool(tool);
    {
        test::ScriptedMsgBoxes boxes;
        boxes.expect(kUnavailable, vbOK);
        frmAbout about(nullptr, {});
        about.StartSysInfo();
    }
    // Put back before the function returns, because the installed start captures the local started
    // list by reference.
    SetSysInfoTool(previous);
    EXPECT_TRUE(started.isEmpty());
}

TEST(frmAbout, OkClosesTheBox)
{
    frmAbout about(nullptr, {});
    about.show();
    ASSERT_TRUE(about.isVisible());
    // OK hides the dialog, so it is no longer visible.
    about.cmdOK->click();
    EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace vl::app
