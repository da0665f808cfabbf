/*
 * Switches the main window between its panels and keeps the view locks. ShowPanel refuses a locked
 * target, lets the current configuration panel apply and validate its fields, runs its leave
 * procedure, swaps the frames, records the new current panel and runs the enter procedure, moving
 * the navigation strip's tab picture, labels and View menu check along. A reload of the current
 * panel, requested by ReloadCurrentPanel, waits until no switch is running and no view is locked,
 * is dropped if the connection changed meanwhile, and then re-shows the panel with validation
 * skipped.
 */
#include "shell/PanelSwitcher.h"

#include "program/Panels.h"
#include "shell/NavigationImages.h"
#include "widgets/EditorControls.h"

#include <QAction>
#include <QWidget>

#include <utility>

namespace vl::app {

namespace {

// Relies on Ethernet, Serial and Wireless being numbered consecutively.
bool IsConfigurationPanel(qint32 panel) { return panel >= kEthernetPanel && panel <= kWirelessPanel; }

// The panels whose enter step reads the connection's records and unlocks their controls only when
// connected: the configuration panels and the diagnostic utility, which samples the unit.
bool ShowsTheConnection(qint32 panel) { return IsConfigurationPanel(panel) || panel == kDiagnosticUtilityPanel; }

std::size_t At(qint32 panel) { return static_cast<std::size_t>(panel); }

}  // namespace

QString PanelTitle(qint32 panel)
{
    static const char* const kTitles[kPanelCount] = {
        "General Information", "Ethernet Configuration", "Serial Configuration", "Wireless Configuration",
        "Diagnostic Utility",  "Firmware Utility",       "Wizard Manager",
    };
    // An out-of-range panel gives an empty title.
    return panel >= 0 && panel < kPanelCount ? QString::fromLatin1(kTitles[panel]) : QString();
}

PanelSwitcher::PanelSwitcher(PanelSwitcherHost host) : m_host(std::move(host)) {}

bool PanelSwitcher::mablnViewLocked(int index) const
{
    return index >= 0 && index < kViewLockCount && m_locked[static_cast<std::size_t>(index)];
}

bool PanelSwitcher::ShowPanel(qint32 Panel, bool SkipCheck)
{
    // The depth counts nested switches started from leave, apply or enter procedures; a reload
    // requested during any of them waits until the outermost call returns.
    ++m_switchDepth;
    const bool shown = SwitchTo(Panel, SkipCheck);
    --m_switchDepth;
    ReloadIfDue();
    return shown;
}

void PanelSwitcher::ReloadCurrentPanel()
{
    if (!ShowsTheConnection(m_currentPanel))
        return;
    // Only the newest connection's serial is kept; a second request before the reload runs
    // replaces the first.
    m_reloadFor = ConnectionSerial();
    ReloadIfDue();
}

void PanelSwitcher::ReloadIfDue()
{
    // The tool buttons' lock comes with every view lock.
    if (!m_reloadFor || m_switchDepth > 0 || m_locked[kToolButtonsLock])
        return;
    // Cleared before re-showing, so the nested ShowPanel's own ReloadIfDue finds nothing and does
    // not repeat the reload.
    const quint32 connection = *std::exchange(m_reloadFor, std::nullopt);
    // A connection that ended meanwhile has had its own handling (another panel shown, or a
    // reload requested by the next connection).
    if (connection == ConnectionSerial() && ShowsTheConnection(m_currentPanel))
        ShowPanel(m_currentPanel, true);
}

bool PanelSwitcher::SwitchTo(qint32 Panel, bool SkipCheck)
{
    // A locked target is refused before any validation or leave step runs.
    if (Panel < 0 || Panel >= kPanelCount || m_locked[At(Panel)])
        return false;
    if (!SkipCheck && !ValidateCurrentPanel())
        return false;
    LeaveCurrentPanel();
    // Must run before m_currentPanel changes, since it reads it to find the frame to hide.
    SwapFrames(Panel);
    // Timers and the enter procedure see the new panel from here on.
    m_currentPanel = Panel;
    // Clears every View check; EnterPanel then checks only the new panel's item.
    ClearViewMenuChecks();
    if (QWidget* frame = m_host.frmConfigure[At(Panel)])
        frame->raise();
    EnterPanel(Panel);
    return true;
}

bool PanelSwitcher::ValidateCurrentPanel()
{
    const qint32 current = m_currentPanel;
    const auto& apply = m_host.panels[At(current)].apply;
    if (!IsConfigurationPanel(current) || !apply)
        return true;
    const quint32 connection = ConnectionSerial();
    bool ok = false;
    apply(ok);
    // If the apply step changed the connection or the current panel, the switch is refused
    // whatever `ok` says.
    if (ConnectionSerial() != connection || m_currentPanel != current)
        return false;
    if (ok)
        return true;
    // A chosen View item has toggled its own check; only the current panel's keeps one.
    ClearViewMenuChecks();
    SetViewChecked(current, true);
    // Only the serial panel shows the data-entry error here.
    if (current == kSerialPanel)
        ShowDataEntryError(QString::fromLatin1(kFieldsInRedSetImproperlyText));
    return false;
}

quint32 PanelSwitcher::ConnectionSerial() const
{
    // Without the callback the serial stays 0, so a pending reload always matches it.
    return m_host.connectionSerial ? m_host.connectionSerial() : 0;
}

void PanelSwitcher::LeaveCurrentPanel()
{
    const qint32 current = m_currentPanel;
    const PanelGroup group = GroupOfPanel(current);
    const auto hideGroup = [&] {
        if (NavigationStrip* navigation = m_host.navigation) {
            navigation->SetGroupTabPicture(group, kTabUnselected);
            navigation->HideGroupLabels(group);
        }
    };
    const auto& leave = m_host.panels[At(current)].leave;
    // The wireless panel's leave procedure may ask questions: its navigation is put away first.
    if (current == kWirelessPanel) {
        hideGroup();
        if (leave)
            leave();
        return;
    }
    // For every other panel the leave procedure runs while its navigation is still shown.
    if (leave)
        leave();
    hideGroup();
}

void PanelSwitcher::SwapFrames(qint32 Panel)
{
    // Showing the current panel again, as a reload does, hides and disables its frame and then
    // shows and enables it.
    if (QWidget* old = m_host.frmConfigure[At(m_currentPanel)]) {
        old->setEnabled(false);
        old->setVisible(false);
    }
    if (QWidget* frame = m_host.frmConfigure[At(Panel)]) {
        frame->setEnabled(true);
        frame->setVisible(true);
    }
}

void PanelSwitcher::EnterPanel(qint32 Panel)
{
    SetViewChecked(Panel, true);
    if (const auto& enter = m_host.panels[At(Panel)].enter)
        enter();
    if (m_host.setStatusTitle)
        m_host.setStatusTitle(PanelTitle(Panel));
    if (NavigationStrip* navigation = m_host.navigation) {
        const PanelGroup group = GroupOfPanel(Panel);
        navigation->SetGroupTabPicture(group, kTabSelected);
        navigation->ShowGroupLabels(group, Panel);
    }
}

void PanelSwitcher::SetViewChecked(qint32 panel, bool checked)
{
    if (QAction* item = m_host.viewItems[At(panel)])
        item->setChecked(checked);
}

void PanelSwitcher::ClearViewMenuChecks()
{
    for (qint32 panel = 0; panel < kPanelCount; ++panel)
        SetViewChecked(panel, false);
}

void PanelSwitcher::LockAllViews(qint32 Panel)
{
    // The tool-buttons lock is set here too; `Panel` alone stays unlocked, and an out-of-range
    // number leaves every view locked.
    m_locked.fill(true);
    SetTopMenusEnabled(false);
    if (Panel >= 0 && Panel < kViewLockCount)
        m_locked[At(Panel)] = false;
}

void PanelSwitcher::UnlockAllViews()
{
    m_locked.fill(false);
    SetTopMenusEnabled(true);
    // Runs any reload that was held back while the views were locked.
    ReloadIfDue();
}

void PanelSwitcher::SetTopMenusEnabled(bool enabled)
{
    for (QAction* menu : m_host.topMenus)
        if (menu)
            menu->setEnabled(enabled);
}

}  // namespace vl::app
