#pragma once

#include "wizards/WizardEngine.h"

#include <vl_link/Enums.h>

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

class ChannelEntry;
class WizardFinish;

// The populated-jack counts of the connected device's boot block (lngPop_Serial_Jack_1, _2).
struct SerialJacks {
    qint32 jack1 = 0;
    qint32 jack2 = 0;
};

// What the wizard panel needs of the main window. An empty callback is skipped, as a statement
// with nothing to act on; an absent login mode counts as No_Login.
struct WizardPanelHost {
    std::function<LoginMode()> Get_LogInMode;  // gobjVL.Get_LogInMode
    // The boot block's serial jacks; nothing when the boot block cannot be read.
    std::function<std::optional<SerialJacks>()> serialJacks;
    // The panel switch's locks of the other panels and the top-level menus.
    std::function<void(qint32 Panel)> LockAllViews;
    std::function<void()> UnlockAllViews;
    QPointer<QPushButton> focusButton;  // Command1
    std::function<clsEthernetController*()> controller;  // gobjVL; null before it exists
    // The main window's two-digit channel entry, shared with the Wireless panel's channel list.
    QPointer<ChannelEntry> channelEntry;
    // frmMain.SaveSettings: writes Parameter_1 into the device; True only when the device took it.
    std::function<bool()> SaveSettings;
    // The main window's panel switch; False when it refused.
    std::function<bool(qint32 Panel, bool SkipCheck)> ShowPanel;
    // The connection flow's refusal of the connected unit (ConnectionFlow::ChooseAnotherUnit):
    // let go of as the program's own, the box, the device list afresh.
    std::function<void(const QString& text, int style)> chooseAnotherUnit;
    // The connection flow's note that the unit will not come back at its address after the save
    // (blnIPSettingsChanged); null before the flow exists.
    std::function<bool*()> blnIPSettingsChanged;
};

// Panel 6, "Wizard Manager": twenty page frames WZ_frmMain(0..19) on top of each other, of which
// the engine shows one, and the buttons "< Back", "Next >" and "Cancel" below them. The walk
// itself (the run, the visited flags, the captions, the button states) is the WizardEngine's; the
// panel mirrors it onto its widgets and hands it the button presses.
//
// The wizard choice options WZ_optWizard(0..2) lie on frame 0; the pages add their own options
// with AddOption, under the indices the focus rule of WZ_optWizard_Click knows.
inline constexpr int kUniversalWizardOption = 0;
inline constexpr int kSerialWizardOption = 1;

class WizardPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOptionCount = 28;

    explicit WizardPanel(WizardPanelHost host = {}, QWidget* parent = nullptr);
    ~WizardPanel() override;

    // The panel switch's entry: with a usable login (not No_Login, not Read_Only) a new run at
    // frame 0, belonging to the connection current then, unless a second device is pending or a
    // finish is in progress, which keep the run, the page and the buttons; without one, the three
    // buttons disabled. Always: Command1 disabled and the universal wizard chosen.
    void WZ_EnterPanel();
    // Does nothing: the run, the page and the flags stay.
    void WZ_LeavePanel();
    // The second device of a two-device run has connected: writes the run into it with the
    // roles swapped and saves it, or refuses it (the device just configured, a channel its card
    // does not offer, DHCP on old firmware) and starts the wizard afresh. Either way
    // gblnWizardSecondVLPending ends cleared.
    void WZ_ConfigureSecondVL();
    // Ends a run that cannot go on, writing nothing: no partner pending, frame 19 hidden and a
    // fresh run on frame 0, whose arrival unlocks the views.
    void EndRun();
    // The run belongs to the connection current now (frame 0's Next seeds it from that unit).
    void NoteRunConnection();
    // The connection has been lost: a run under way ends with "The Wizard has been aborted!",
    // unless it waits for its partner or its finish is running.
    void ConnectionLost();

    void WZ_Navigate(qint32 action) { m_engine.WZ_Navigate(action); }
    void WZ_cmdNext_Click() { WZ_Navigate(WizardNext); }
    void WZ_cmdBack_Click() { WZ_Navigate(WizardBack); }
    void WZ_cmdCancel_Click() { WZ_Navigate(WizardCancel); }
    // The answers of frames 1 to 3 (options 3 to 8) and 11 to 14 (19 to 26) hand the focus to
    // Next; the wizard choice and the broadcast option (27) leave it where it is.
    void WZ_optWizard_Click(int Index);

    // The page frame `index` 0..19 (null for other numbers).
    QGroupBox* WZ_frmMain(int index) const;

    // Creates option WZ_optWizard(index) with `caption` on page frame `frame`, its click handled
    // by WZ_optWizard_Click, and puts it in the frame's layout when the frame has one.
    QRadioButton* AddOption(int index, int frame, const QString& caption);
    // Chooses the option as a click does, running WZ_optWizard_Click also when it was chosen.
    void ChooseOption(int index);

    WizardEngine& Engine() { return m_engine; }
    const WizardPanelHost& Host() const { return m_host; }

    QPushButton* WZ_cmdBack = nullptr;
    QPushButton* WZ_cmdNext = nullptr;
    QPushButton* WZ_cmdCancel = nullptr;
    std::array<QRadioButton*, kOptionCount> WZ_optWizard{};

private:
    void BuildControls();
    void BuildWizardChoice();
    // Puts the engine's frames and buttons onto the widgets.
    void ShowEngineState();
    bool WizardUsable() const;
    void EnableSerialWizard();

    WizardPanelHost m_host;
    WizardEngine m_engine;
    std::array<QGroupBox*, kWizardFrameCount> m_frames{};
    // The finishing steps of frame 19; after the engine, so that it goes first.
    std::unique_ptr<WizardFinish> m_finish;
};

}  // namespace vl::app
