#pragma once

#include "program/Panels.h"
#include "shell/NavigationStrip.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

class QAction;

namespace vl::app {

inline constexpr int kViewLockCount = 8;  // the seven panels and the tool buttons (7)
inline constexpr int kToolButtonsLock = 7;

// The status-bar title of a panel 0..6 ("" for other numbers).
QString PanelTitle(qint32 panel);

// The procedures of one panel. `apply` is its validate-and-write-back step (the three
// configuration panels only): it sets `ok` to True when the fields were valid and written into
// Parameter_1. An empty procedure is skipped.
struct PanelProcedures {
    std::function<void()> enter;
    std::function<void()> leave;
    std::function<void(bool& ok)> apply;
};

// What panel switching reaches of the main window; every pointer may be null (its step is then
// skipped). The View items are checkable actions, indexed by panel number; Qt toggles a checkable
// item itself when it is chosen, and the switch leaves exactly one of them checked either way.
struct PanelSwitcherHost {
    std::array<PanelProcedures, kPanelCount> panels;
    std::array<QPointer<QWidget>, kPanelCount> frmConfigure;
    std::array<QPointer<QAction>, kPanelCount> viewItems;
    // mnuFile, mnuEdit, mnuView, mnuCommands, mnuTools, mnuHelp: their menu actions.
    std::array<QPointer<QAction>, 6> topMenus;
    std::function<void(const QString& title)> setStatusTitle;  // first status-bar panel
    QPointer<NavigationStrip> navigation;
    // The controller's ConnectionSerial: names the connection the records belong to.
    std::function<quint32()> connectionSerial;
};

// The main window's one way to change (or re-show) the current panel, and the view locks that
// keep a long edit on its own panel.
//
// A configuration panel holds the values of the connection it was entered in, or of none; the
// diagnostic utility samples the connection it was entered in, or none. When a connection
// completes, such a panel on show is entered again (without the validate-and-write-back: what it
// holds belongs to no connection of now) before the operator can edit it. General Information is
// shown afresh by the connection step itself; the firmware and wizard panels are left as they are. While a switch is running, or while the views are locked (a wireless profile being
// added or edited, which the reload would drop), the reload waits: it comes when the outermost
// switch has returned or the views are unlocked, provided that connection is still the current one.
class PanelSwitcher {
public:
    explicit PanelSwitcher(PanelSwitcherHost host);

    // Shows panel `Panel` (0..6): validates and writes back the old configuration panel unless
    // `SkipCheck`, leaves it, swaps the frames, moves the View check and enters the new panel.
    // False when the panel is locked, its number is not a panel's, or the old panel's fields do
    // not validate; nothing has changed then. False also, with no message, when the connection
    // changed while the old panel's questions waited: the switch that the connection change
    // made meanwhile stands, and this one stops.
    bool ShowPanel(qint32 Panel, bool SkipCheck);

    // A connection has completed: the configuration or diagnostic panel on show is entered again
    // from the records, now or as soon as no switch runs and the views are unlocked. Other panels
    // are left as they are.
    void ReloadCurrentPanel();

    // Locks every view but `Panel`, and the tool buttons; disables the six top-level menus.
    void LockAllViews(qint32 Panel);
    // Clears every lock and enables the six top-level menus.
    void UnlockAllViews();
    void ClearViewMenuChecks();

    qint32 mlngCurrentPanel() const { return m_currentPanel; }
    // Entry 0..7; False outside.
    bool mablnViewLocked(int index) const;

private:
    bool SwitchTo(qint32 Panel, bool SkipCheck);
    void ReloadIfDue();
    bool ValidateCurrentPanel();
    quint32 ConnectionSerial() const;
    void LeaveCurrentPanel();
    void SwapFrames(qint32 Panel);
    void EnterPanel(qint32 Panel);
    void SetViewChecked(qint32 panel, bool checked);
    void SetTopMenusEnabled(bool enabled);

    PanelSwitcherHost m_host;
    qint32 m_currentPanel = 0;
    std::array<bool, kViewLockCount> m_locked{};
    int m_switchDepth = 0;
    // The connection a reload waits for, while one waits.
    std::optional<quint32> m_reloadFor;
};

}  // namespace vl::app
