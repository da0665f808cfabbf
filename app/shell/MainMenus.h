#pragma once

#include "program/DeviceBinding.h"

#include <vl_link/Enums.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

class EditMenu;

// What the menus need of the main window and of the other pieces. A callback left empty is
// skipped (the statement has nothing to act on).
struct MainMenusHost {
    std::function<clsEthernetController*()> controller;  // gobjVL; null before it exists
    std::function<vl::ConnectionState()> connectionState;  // gobjVL.ConnectionState
    // A connection is being made: the controller connects, or downloads and logs in, or the
    // connection flow's attempt has not yet completed or ended. Empty: never.
    std::function<bool()> connectionBeingMade;
    // While true, a loss of the connection is noted and handled when it is set false again.
    std::function<void(bool deferred)> deferLossHandling;
    std::function<bool(qint32 panel, bool skipCheck)> ShowPanel;
    std::function<qint32()> currentPanel;  // mlngCurrentPanel
    std::function<void()> repaint;         // the main window's
    std::function<void()> disableTrmDiagnostic;
    std::function<void()> disableTrmStatus;
    // Reset VL's write has returned: the reset owed on leaving the unit is settled
    // (ConnectionFlow::SettleOwedReset).
    std::function<void()> settleOwedReset;

    // The handlers of items whose work lies elsewhere.
    std::function<void()> mnuFileScanForVLs_Click;
    std::function<void()> mnuFilePrintDetailedReport_Click;
    std::function<void()> mnuCommandsSaveSettings_Click;

    // The windows the items open. The modal ones return when their window has closed; the
    // parameter list is modeless and returns at once.
    std::function<void()> showWriteConfigurationFile;
    std::function<void()> showDetailedSystemInformation;
    std::function<void()> showSendCommand;
    std::function<void()> showSetPassword;
    std::function<void()> showOptions;
    std::function<void()> showAbout;
    std::function<void()> showParameterList;
};

// What the program's own windows need to be opened from the menus.
//
// Security Features edits the connected unit's record only: asked for while no connection is
// complete, it is not opened and a box says why.
struct StandardMenuWindows {
    QWidget* owner = nullptr;                                  // the main window
    std::function<clsEthernetController*()> controller;        // gobjVL
    std::function<void(bool suspended)> setSuspendPolling;     // blnSuspendPolling
    std::function<void()> settleOwedReset = {};                // after the Parameter List's Save All
};

// Fills the window callbacks of `host` with the program's windows: the configuration export, the
// system details, the raw command window, the security features, the About box and the
// parameter list (deleted when it closes), and the detailed report's print. The options dialog
// is left to its owner.
void UseStandardMenuWindows(MainMenusHost& host, const StandardMenuWindows& windows);

// The help file looked up beside the program; empty when it is not there.
QString ProgramHelpFile();

// The main window's menu bar: File, Edit, View, Commands, Tools and Help with every item, its
// access key, shortcut, separators and starting state, each QMenu and QAction named after its
// control. The Edit menu is an EditMenu on `window`. The five engineering items are shown only
// when the program was started with the engineering switch (read when the menus are built).
// Every shortcut reaches its item whatever control of `window` has the focus (MenuKeyRouter).
//
// No window nests under the download. While a connection is being made (see
// MainMenusHost::connectionBeingMade), a modal window runs its own event loop on top of the
// download's waits, and the download cannot return until the window closes. The download does not
// count that time against the unit's login (link/controller/Packets.h, HeldTimeMeter), which is
// what makes every other window harmless: the boxes and dialogs a panel's controls open (the
// firmware panel's newer-image notice, a profile's refusals and questions, the WEP key dialog,
// the Parameter List's refusals) open at once and hold the download only as long as they are
// open. A menu window does not even do that: every item that opens one goes through one gate
// (OpenWindow), whether it
// is chosen from its menu, by its shortcut or through the General Information panel's firmware
// version: Write Configuration to File, Print Configuration, Get System Details, Send Command,
// Security Features, Options (its panel check included), Help Contents and About. While a
// connection is being made the request waits, once per item, and is carried out when the attempt
// has ended, whatever its outcome, after the connection handler and the download have returned.
// Nothing held is dropped unseen: a window whose menu the views lock by then (a profile being
// added or edited) opens when they unlock; one the new connection does not offer (its login
// mode disables the item) is not opened, and a note says so. Once the program's end has begun no
// held window opens.
//
// Save Settings, Reset VL and Constant Transmit act on the unit and go through the other gate
// (RunCommand). Chosen while a connection is being made (from its Connect until its set-up has run
// to its end, also while the status bar already says "Connected"), each waits for that connection,
// once however often it is chosen before its turn, until the connection flow settles it
// (ConnectionSettled):
// - completed: the command is carried out after the connection handler has returned, in the
//   order chosen, as if chosen then, if that connection (its ConnectionSerial, noted in a
//   DeviceBinding) is still the current one and still offers the item. Otherwise a box says why
//   it was not: the connection ended before its turn (an earlier held command restarted the
//   unit), or it does not offer the item (its login greys it out, a profile edit or a wizard
//   locks the menus). Constant Transmit brings the unit into the mode its mark did not show when
//   it was chosen; a unit found in that mode already gets nothing.
// - not completed (the attempt failed, the link was lost, the unit was refused, the operator
//   scanned, the program's end began): a box says at once that it was not carried out, also
//   while the next connection is already being made.
// A held command that no connection settles (none is being made any more) gets the box too.
// Nothing is sent to any unit for a command not carried out; none is dropped unseen, and none is
// carried out twice. The Parameter List is modeless and runs no loop of its own: it is opened at
// once.
class MainMenus : public QObject {
    Q_OBJECT
public:
    // Builds the menus on `menuBar`, which belongs to the main window `window`.
    MainMenus(QMenuBar* menuBar, QWidget* window, MainMenusHost host);
    ~MainMenus() override;

    // The five items that need write access: enabled when a connection is made with the Master
    // or Read_Write login mode, disabled with any other.
    void EnableLoginMenus(bool enabled);
    void SetConstantTransmitChecked(bool checked);

    // The View items by panel number (0 to 6; null for other numbers), whose check marks panel
    // switching sets, and the six top-level menus, which the view locks disable.
    QAction* ViewMenuItem(qint32 panel) const;
    std::array<QMenu*, 6> TopLevelMenus() const;

    // The handlers.
    void mnuFile_Click();
    void mnuFileWriteConfigurationToFile_Click();
    // The main window's close: a request to end the program (ProgramTermination.h).
    void mnuFileExit_Click();
    void mnuViewGeneralInformation_Click();
    void mnuViewWizardManager_Click();
    void mnuViewEthernetConfiguration_Click();
    void mnuViewSerialConfiguration_Click();
    void mnuViewWirelessConfiguration_Click();
    void mnuViewDiagnosticsUtility_Click();
    void mnuViewFlashUtility_Click();
    void mnuCommandsResetVL_Click();
    void mnuCommandsGetSystemDetails_Click();
    void mnuCommandsConstantTransmit_Click();
    void mnuCommandsSendCommand_Click();
    void mnuToolsSetPassword_Click();
    void mnuToolsOptions_Click();
    void mnuToolsParameterList_Click();
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();
    // The General Information panel's firmware version box, double-clicked.
    void GI_txtFirmwareVersion_DblClick();

    // The help file the Contents item opens; empty: there is no help.
    QString HelpFile() const { return m_helpFile; }
    void set_HelpFile(const QString& path) { m_helpFile = path; }

    EditMenu* Edit() const { return m_edit; }

    // Shows the windows held while a connection was being made, once none is being made. Runs
    // after the connection handler for every change of the controller's connection state: the
    // menus connect it to ConnectionChanged themselves when they first hold a window, which is
    // after the connection flow connected its handler. A command the connection flow has not
    // settled by then (no connection is being made any more) is not carried out.
    void ConnectionChanged();
    // The connection being made when the held commands were chosen has completed (the current
    // connection, whose set-up has run to its end) or ended without completing
    // (ConnectionHost::connectionSettled). The held items are dealt with once the caller has
    // returned; once the program's end has begun, at once.
    void ConnectionSettled(bool completed);
    // Items held until no connection is being made, in the order they were chosen.
    int HeldWindows() const { return static_cast<int>(m_held.size()); }

    QMenu* mnuFile = nullptr;
    QAction* mnuFileScanForVLs = nullptr;
    QAction* mnuFileDash = nullptr;
    QAction* mnuFileWriteConfigurationToFile = nullptr;
    QAction* mnuFilePrintDetailedReport = nullptr;
    QAction* mnuFileDash2 = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewGeneralInformation = nullptr;
    QAction* mnuViewWizardManager = nullptr;
    QAction* mnuViewBar1 = nullptr;
    QAction* mnuViewEthernetConfiguration = nullptr;
    QAction* mnuViewSerialConfiguration = nullptr;
    QAction* mnuViewWirelessConfiguration = nullptr;
    QAction* mnuViewBar2 = nullptr;
    QAction* mnuViewDiagnosticsUtility = nullptr;
    QAction* mnuViewFlashUtility = nullptr;
    QMenu* mnuCommands = nullptr;
    QAction* mnuCommandsSaveSettings = nullptr;
    QAction* mnuCommandsResetVL = nullptr;
    QAction* mnuCommandsGetSystemDetails = nullptr;
    QAction* mnuCommandsDash1 = nullptr;
    QAction* mnuCommandsConstantTransmit = nullptr;
    QAction* mnuCommandsSendCommand = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuToolsSetPassword = nullptr;
    QAction* mnuToolsOptions = nullptr;
    QAction* mnuToolsDash2 = nullptr;
    QAction* mnuToolsParameterList = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpDash1 = nullptr;
    QAction* mnuHelpAbout = nullptr;

private:
    // An item chosen while a connection was being made.
    struct HeldWindow {
        QPointer<QAction> item;
        std::function<void()> open;  // the window, or the command
        bool command = false;        // acts on the unit (RunCommand)
        // A command's connection: not settled yet, completed (noted in `connection`) or ended.
        enum class Outcome { Waiting, Completed, Ended };
        Outcome outcome = Outcome::Waiting;
        std::optional<DeviceBinding> connection;
    };

    void BuildFileMenu(QMenuBar* menuBar);
    void BuildViewMenu(QMenuBar* menuBar);
    void BuildCommandsMenu(QMenuBar* menuBar);
    void BuildToolsMenu(QMenuBar* menuBar);
    void BuildHelpMenu(QMenuBar* menuBar);
    void ShowEngineeringItems(bool visible);

    // A View item: repaint, then the panel (its result is not used).
    void ViewPanel(qint32 panel);
    // Shows a modal window while a loss of the connection is deferred; a connection lost
    // meanwhile is handled when the window has closed.
    void ShowGuarded(const std::function<void()>& show);
    // The gate of the items that open a modal window: `open` runs now, or waits while a
    // connection is being made.
    void OpenWindow(QAction* item, const std::function<void()>& open);
    // An item that acts on the unit: carried out now, or, while a connection is being made, once
    // that connection has completed.
    void RunCommand(QAction* item, const std::function<void()>& command);
    // An earlier choice of `item` still waits for its turn: chosen again, it is still once.
    bool StillHeld(const QAction* item, bool command) const;
    // Holds `open` for `item` until its turn.
    void Hold(QAction* item, const std::function<void()>& open, bool command);
    bool ConnectionBeingMade() const;
    void ShowHeldWindows();
    // A held item's turn: the window opens, or the command is carried out in the connection it
    // waited for; otherwise the box that says it was not.
    void DealWithHeld(const HeldWindow& held, bool programEnding);
    // The item is still there to be chosen: enabled and visible, in a menu that is enabled.
    static bool Offered(const QAction* item);
    // The item is there, but its menu is disabled by locked views.
    static bool MenuLocked(const QAction* item);
    // The item's text as a box names it: no access-key mark.
    static QString Caption(const QAction* item);
    void ResetVL();
    bool IsConnected() const;
    bool ShowPanel(qint32 panel, bool skipCheck) const;
    static void Run(const std::function<void()>& handler);

    QWidget* m_window;
    MainMenusHost m_host;
    EditMenu* m_edit = nullptr;
    std::array<QAction*, 7> m_viewItems{};
    QString m_helpFile;

    std::deque<HeldWindow> m_held;
    bool m_showingHeld = false;
};

}  // namespace vl::app
