#pragma once

#include "widgets/DeviceListRules.h"

#include "platform/VBTimer.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>

class QCloseEvent;
class QPushButton;

namespace vl::app {

class DeviceListGrid;

// The timings of a list window that a timer refreshes from the device; tests shorten them.
struct ListRefreshTimings {
    int firstRefresh = 100;    // the first refresh after the window opens
    int refreshPeriod = 2000;  // from the start of one refresh to the start of the next
    int exitRetry = 100;       // trmExiting: a close put off by a running refresh is asked again
};

// A modal list window whose timer (trmSendUDP) refreshes a grid from the device. A refresh waits
// for the device inside the event loop, so the operator can ask to close meanwhile: that close is
// put off. The exiting flag keeps further refreshes from starting, and the exit timer (trmExiting)
// asks for the close again until the running refresh has finished with the grid.
//
// A window says whether its refresh runs (RefreshRunning) and may add its own unload step.
class RefreshedListDialog : public QDialog {
    Q_OBJECT
public:
    // Every close (buttons, Enter, double-click, close box, code) goes through here; false when
    // the close was put off until the running refresh has ended.
    bool RequestClose();
    bool Unloaded() const { return m_unloaded; }

    void trmExiting_Timer();

    VBTimer& trmSendUDP() { return m_trmSendUDP; }
    VBTimer& trmExiting() { return m_trmExiting; }

    bool mblnExiting = false;  // a close has begun; refreshes that start now do nothing

protected:
    RefreshedListDialog(QWidget* owner, const QString& name, int exitRetryMs);

    virtual bool RefreshRunning() const = 0;
    // The window's own unload step, after the exiting flag has been cleared.
    virtual void Form_Unload() {}

    // A new opening: closes are carried out again.
    void BeginLoad() { m_unloaded = false; }

    // Re-arms the refresh timer after a refresh that began at `tickStarted`: the next one falls
    // due `periodMs` after that start, or at once when this one took longer. A refresh stops the
    // timer while it waits, so refreshes never overlap.
    void ArmNextRefresh(std::uint32_t tickStarted, int periodMs);

    // A button of the list window's row: its caption, tool tip and designed size; it is never the
    // window's default (Enter in the grid belongs to the grid; Enter on the focused button presses
    // it) and Escape presses none.
    QPushButton* ListButton(const char* name, const char* caption, const char* tip);

    // The grid over the window's width with the buttons in a row below it: `left` at the left
    // edge, `right` together at the right. The window takes its designed client size, or more
    // where the font needs it for the grid's columns and the buttons.
    void LayOutList(DeviceListGrid* grid, QPushButton* left, std::initializer_list<QPushButton*> right,
                    int clientWidthTwips, int clientHeightTwips);

    // Empties the grid, hides the highlight, selects the header row and writes the headers. A
    // column is as wide as its spec, its header, and each of `fixedTexts(col)` need.
    static void InitializeGridColumns(DeviceListGrid& grid, std::span<const DeviceListColumnSpec> specs,
                                      const std::function<QStringList(int col)>& fixedTexts);

    void closeEvent(QCloseEvent* event) override;

    VBTimer m_trmSendUDP;
    VBTimer m_trmExiting;

private:
    bool Form_QueryUnload();

    int m_exitRetry;
    bool m_unloaded = false;
};

}  // namespace vl::app
