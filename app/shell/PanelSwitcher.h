#pragma once

#include "program/Panels.h"
#include "shell/NavigationStrip.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

class QAction;

namespace vl::app {

inline constexpr int kViewLockCount = 8;  // the seven panels and the tool buttons (7)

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

    // Locks every view but `Panel`, and the tool buttons; disables the six top-level menus.
    void LockAllViews(qint32 Panel);
    // Clears every lock and enables the six top-level menus.
    void UnlockAllViews();
    void ClearViewMenuChecks();

    qint32 mlngCurrentPanel() const { return m_currentPanel; }
    // Entry 0..7; False outside.
    bool mablnViewLocked(int index) const;

private:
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
};

}  // namespace vl::app
