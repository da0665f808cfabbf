/*
 * Tests the splash window in three ways: the version label's text for a given ProgramBuild, the
 * picture and label sizes once the window is shown, and ShowSplashWhile. That last test checks
 * that exactly one splash is visible while the load callback runs, and that it is destroyed once
 * the pause after the load has elapsed. splashWindows searches the top-level widgets, so a test
 * can see whether any splash exists without holding a pointer to one.
 */
#include "shell/frmSplash.h"

#include "platform/SteadyClock.h"
#include "tests/support/ScriptedMsgBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace vl::app {
namespace {

QList<frmSplash*> splashWindows()
{
    QList<frmSplash*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<frmSplash*>(w))
            found.append(splash);
    }
    return found;
}

TEST(frmSplash, VersionLabelJoinsTheNumbersInPlainDecimal)
{
    struct Case {
        const char* name;
        ProgramBuild version;
        const char* expected;
    };
    // Minor and revision are appended without a separator or padding, so {4, 2, 11} reads "4." +
    // "2" + "11" + "A".
    const Case cases[] = {
        {"program's own build", {}, "Version: 3.15A"},
        {"two-digit minor", {3, 12, 0}, "Version: 3.120A"},
        {"zero minor, two-digit major", {10, 0, 7}, "Version: 10.07A"},
        {"two-digit revision", {4, 2, 11}, "Version: 4.211A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmSplash splash(c.version);
        EXPECT_EQ(splash.lblVersion->text(), QString::fromLatin1(c.expected));
    }
}

TEST(frmSplash, PictureIsDrawnAndNothingIsClipped)
{
    frmSplash splash;
    splash.show();
    ASSERT_FALSE(splash.picSplash->pixmap().isNull());
    // A picture label exactly the size of its pixmap means the image is neither scaled nor cut.
    EXPECT_EQ(splash.picSplash->size(), splash.picSplash->pixmap().size());
    EXPECT_GE(splash.lblVersion->width(), splash.lblVersion->sizeHint().width());
    EXPECT_GE(splash.lblVersion->height(), splash.lblVersion->sizeHint().height());
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(frmSplash, ShownWhileMainLoadsThenUnloadedAfterThePause)
{
    test::ScriptedMsgBoxes boxes;
    ASSERT_TRUE(splashWindows().isEmpty());
    constexpr int kPauseMs = 60;

    bool loaded = false;
    bool visibleDuringLoad = false;
    QString versionDuringLoad;
    // A QPointer turns null when its window is deleted, which lets the check at the end see the
    // unload.
    QPointer<frmSplash> seen;
    bool timerRanInPause = false;
    std::uint32_t loadedAt = 0;

    ShowSplashWhile(
        [&] {
            const auto windows = splashWindows();
            // A failed ASSERT here leaves only the lambda, so `loaded` stays false and the check
            // after the call fails.
            ASSERT_EQ(windows.size(), 1);
            seen = windows.front();
            visibleDuringLoad = seen->isVisible();
            versionDuringLoad = seen->lblVersion->text();
            loaded = true;
            loadedAt = TickCount();
            // The pause keeps the event loop running.
            QTimer::singleShot(0, [&] { timerRanInPause = true; });
        },
        kPauseMs);

    EXPECT_TRUE(loaded);
    EXPECT_TRUE(visibleDuringLoad);
    EXPECT_EQ(versionDuringLoad, QStringLiteral("Version: 3.15A"));
    // A zero-delay timer fires only if events are processed during the pause.
    EXPECT_TRUE(timerRanInPause);
    EXPECT_GE(TicksSince(loadedAt), static_cast<std::uint32_t>(kPauseMs));
    EXPECT_TRUE(seen.isNull()) << "the splash window is unloaded after the pause";
    EXPECT_TRUE(splashWindows().isEmpty());
}

}  // namespace
}  // namespace vl::app
