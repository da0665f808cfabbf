/*
 * Builds a real PanelSwitcher around a bare window for the panel tests. The window holds a menu
 * bar with six top-level menus, one checkable View action per panel, and a MainWindowBody whose
 * navigation callbacks call back into the switcher. Every panel's enter and leave procedure, and
 * the apply of panels 1 to 3, adds a token such as "apply2" to calls, so a test can compare the
 * order of steps as one string. With observe or navigationAtLeave set, Record also notes what the
 * switcher, frame, View item or navigation strip showed at that moment. SetUp shows panel 0 and
 * then clears the log, and GoTo does the same for a starting panel, so a test sees only the calls
 * of its own switch.
 */
#pragma once

#include "shell/MainWindowBody.h"
#include "shell/NavigationStrip.h"
#include "shell/PanelSwitcher.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace vl::test {

// The main window's body with the panel switch wired to it, the View items and top-level menus,
// and panel procedures that record their calls (and, on request, what they saw).
class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace vl::app;
        window = std::make_unique<QWidget>();
        window->resize(538, 450);
        auto* bar = new QMenuBar(window.get());
        // Each menu gets one item, and its menuAction is kept because that action is what the
        // switcher receives in topMenus and what the lock test checks for enabled state.
        for (const char* name : {"mnuFile", "mnuEdit", "mnuView", "mnuCommands", "mnuTools", "mnuHelp"}) {
            QMenu* menu = bar->addMenu(QString::fromLatin1(name));
            menu->addAction(QStringLiteral("item"));
            topMenus.push_back(menu->menuAction());
        }
        // The View items are parented to the window, so the window owns them; they are checkable
        // so the switcher can mark the current panel.
        for (std::size_t i = 0; i < viewItems.size(); ++i) {
            viewItems[i] = new QAction(window.get());
            viewItems[i]->setCheckable(true);
        }

        // These lambdas read the switcher member when they are called, not when they are made. The
        // switcher can only be built after the body, because it takes body->Frames() and
        // body->Navigation(), so switcher is still null while the body is built here.
        NavigationHost navigation;
        navigation.mlngCurrentPanel = [this] { return switcher->mlngCurrentPanel(); };
        navigation.mablnViewLocked = [this](int index) { return switcher->mablnViewLocked(index); };
        navigation.ShowPanel = [this](qint32 panel, bool skipCheck) { return switcher->ShowPanel(panel, skipCheck); };
        body = new MainWindowBody(navigation, window.get());
        body->setGeometry(0, 0, 538, 450);

        PanelSwitcherHost host;
        // Panels 0 and 4 upward get no apply procedure, which is why only panels 1 to 3 ever log
        // "apply", and a switch away from the others goes straight to leave.
        for (qint32 panel = 0; panel < kPanelCount; ++panel) {
            PanelProcedures& procedures = host.panels[static_cast<std::size_t>(panel)];
            procedures.enter = [this, panel] { Record(QStringLiteral("enter"), panel); };
            procedures.leave = [this, panel] { Record(QStringLiteral("leave"), panel); };
            if (panel >= 1 && panel <= 3)
                procedures.apply = [this, panel](bool& ok) {
                    Record(QStringLiteral("apply"), panel);
                    if (duringApply)
                        std::exchange(duringApply, {})();
                    // The panel's entry in valid becomes the apply's answer; false makes the
                    // switcher refuse the switch.
                    ok = valid[static_cast<std::size_t>(panel)];
                };
        }
        host.frmConfigure = body->Frames();
        for (std::size_t i = 0; i < viewItems.size(); ++i)
            host.viewItems[i] = viewItems[i];
        for (std::size_t i = 0; i < host.topMenus.size(); ++i)
            host.topMenus[i] = topMenus[i];
        // The status title and connection serial go through fixture fields, so tests can read the
        // title and bump connection to stand for a newly completed connection.
        host.setStatusTitle = [this](const QString& text) { title = text; };
        host.connectionSerial = [this] { return connection; };
        host.navigation = body->Navigation();
        switcher = std::make_unique<PanelSwitcher>(host);
        // Shown with the check, and its enter0 is then dropped from the log, so every test starts
        // with calls empty and panel 0 current.
        ASSERT_TRUE(switcher->ShowPanel(0, false));  // as the first activation does
        calls.clear();
    }

    // Puts `panel` on screen without validation and forgets the calls that took.
    void GoTo(qint32 panel)
    {
        ASSERT_TRUE(switcher->ShowPanel(panel, true));
        // Also turns both recording switches off, so each row of a table test starts without
        // observations.
        calls.clear();
        observations.clear();
        observe = false;
        navigationAtLeave = false;
    }

    void Record(const QString& what, qint32 panel)
    {
        // For example, what "leave" and panel 1 give "leave1", and with observe set the entry
        // reads "leave1 current 1 frame shown checked".
        const QString call = what + QString::number(panel);
        calls << call;
        const auto index = static_cast<std::size_t>(panel);
        if (observe)
            observations << QStringLiteral("%1 current %2 frame %3 %4")
                                .arg(call)
                                .arg(switcher->mlngCurrentPanel())
                                .arg(body->frmConfigure(panel)->isHidden() ? "hidden" : "shown")
                                .arg(viewItems[index]->isChecked() ? "checked" : "unchecked");
        // Only leave calls take a navigation snapshot, so a test sees the strip as it was just
        // before the old panel's leave procedure ran.
        if (navigationAtLeave && what == QStringLiteral("leave"))
            observations << call + QStringLiteral(" sees ") + NavigationState();
    }

    // Space-joined log such as "apply1 leave1 enter2"; an empty log gives an empty string.
    QString Calls() const { return calls.join(QLatin1Char(' ')); }

    // "tabs G/C/U small a,b large c": the tab pictures and the labels not hidden.
    QString NavigationState() const
    {
        using namespace vl::app;
        const NavigationStrip& strip = *body->Navigation();
        QStringList small;
        QStringList large;
        for (qint32 panel = 0; panel < kPanelCount; ++panel) {
            // A panel is listed under small or large when that label is not hidden. An empty list
            // prints "-", so "small - large -" means no label is visible.
            if (!strip.SmallLabel(panel)->isHidden())
                small << QString::number(panel);
            if (!strip.LargeLabel(panel)->isHidden())
                large << QString::number(panel);
        }
        return QStringLiteral("tabs %1/%2/%3 small %4 large %5")
            .arg(strip.picGeneralInformation()->PictureIndex())
            .arg(strip.picConfiguration()->PictureIndex())
            .arg(strip.picUtilities()->PictureIndex())
            .arg(small.isEmpty() ? QStringLiteral("-") : small.join(QLatin1Char(',')))
            .arg(large.isEmpty() ? QStringLiteral("-") : large.join(QLatin1Char(',')));
    }

    // The frames that are shown and enabled.
    QString ShownFrames() const
    {
        QStringList shown;
        for (qint32 panel = 0; panel < vl::app::kPanelCount; ++panel) {
            const QWidget* frame = body->frmConfigure(panel);
            // A frame that is shown but disabled, or hidden but enabled, is reported as
            // "half-shown n", so a switch that leaves a frame in a mixed state fails the
            // comparison with the single expected panel number.
            if (!frame->isHidden() && frame->isEnabled())
                shown << QString::number(panel);
            else if (!frame->isHidden() || frame->isEnabled())
                shown << QStringLiteral("half-shown %1").arg(panel);
        }
        return shown.join(QLatin1Char(','));
    }

    // Indices of the checked View items joined by commas; after a normal switch this is the
    // current panel alone.
    QString CheckedItems() const
    {
        QStringList checked;
        for (std::size_t i = 0; i < viewItems.size(); ++i)
            if (viewItems[i]->isChecked())
                checked << QString::number(i);
        return checked.join(QLatin1Char(','));
    }

    // Declared before switcher, so it is destroyed after it: the switcher goes first, while the
    // body, frames and actions it was given still exist.
    std::unique_ptr<QWidget> window;
    // Owned by window through Qt parenting.
    vl::app::MainWindowBody* body = nullptr;
    std::unique_ptr<vl::app::PanelSwitcher> switcher;
    std::array<QAction*, vl::app::kPanelCount> viewItems{};
    std::vector<QAction*> topMenus;
    // The result each panel's apply reports. A test sets an entry to false to make that panel fail
    // validation, and sets it back afterwards.
    std::array<bool, vl::app::kPanelCount> valid{true, true, true, true, true, true, true};
    QStringList calls;
    QStringList observations;
    bool observe = false;
    bool navigationAtLeave = false;
    QString title;
    quint32 connection = 0;  // the controller's ConnectionSerial
    // Runs once inside the next apply, as a box of the apply lets events run.
    std::function<void()> duringApply;
};

}  // namespace vl::test
