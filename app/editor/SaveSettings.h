#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace vl {
class clsEthernetController;
class clsParameter_1;
}

namespace vl::app {

class DeviceBinding;
class HeldRecordsFill;

// What the save, refresh and save-question procedures need of the main window. An empty
// callback or a null flag pointer is skipped, as a statement with nothing to act on.
struct SettingsHost {
    // gobjVL; null before the controller exists.
    std::function<clsEthernetController*()> controller;
    // The panel switch: applies the panel being left unless SkipCheck; False when it refused.
    std::function<bool(qint32 Panel, bool SkipCheck)> ShowPanel;
    std::function<qint32()> currentPanel;  // mlngCurrentPanel
    std::function<void(const QString& text)> setActivityText;  // first status-bar panel
    std::function<void(bool enabled)> setWindowEnabled;
    std::function<void(bool busy)> setBusyCursor;  // hourglass or the default pointer
    std::function<void()> setFocus;
    std::function<void()> repaint;
    std::function<void()> stop_trmStatus;
    std::function<void()> stop_trmDiagnostic;
    std::function<void()> stop_trmScanning;
    std::function<bool()> mblnStatusPollBusy;
    std::function<bool()> mblnLinkTestBusy;
    std::function<bool(bool NoReconnect, bool NoWait)> RestartVL;
    // The save's write has returned: the reset owed on leaving the unit is settled
    // (ConnectionFlow::SettleOwedReset).
    std::function<void()> settleOwedReset;
    // Main-window flags kept by the connection flow.
    bool* blnSuspendPolling = nullptr;
    bool* mblnExpectDisconnect = nullptr;
};

// Carries the edits of Parameter_1 into the device (Save Settings), offers to save them before
// the connection is given up, and throws them away by reading the device again.
//
// Both the save and the save question begin with the open panel's apply, which checks and writes
// only the groups the operator changed (HeldRecords.h): a panel whose groups are all as loaded is
// neither refused nor a reason to ask, whatever the unit's own values are. The save's own reads
// (the illegal-combination check) repair nothing in the records.
//
// A save that does not succeed leaves the records as the open panel's apply left them: what it
// copies into them of its own (the options, the WEP keys cleared when WEP is off) and what a caller
// filled them with for it are put back before its box (HeldRecords.h).
//
// A save writes what the records and the open panel hold into the connection it began in, and
// into no other: it counts as a device write from its first step (the connect sequencer waits
// meanwhile), and after each of its questions and waits it checks that its connection is still
// the current one, ending as Cancel, writing nothing and showing nothing more, if not. The save
// question that comes before a connection is given up works the same way.
class SettingsActions {
public:
    // How long a save waits for a status poll or link-test sample that is still running.
    static constexpr int kBusyWaitMs = 1000;

    explicit SettingsActions(SettingsHost host, int busyWaitMs = kBusyWaitMs);

    // True only when the device accepted the settings (Write_Settings gave No_Errors).
    bool SaveSettings();
    // The same for the connection `connection` noted (a caller whose own question came first).
    bool SaveSettings(const DeviceBinding& connection);
    void mnuCommandsSaveSettings_Click();
    // True: the caller may give up the connection; False: it stops what it was doing.
    bool AskToSaveChanges();
    void RefreshSettings();
    // The serial buffer wait in units of four bit times: the operator's value, raised until it
    // lasts at least one millisecond at port 1's baud rate.
    qint32 CalculateSerialDuration() const;

    // True while SaveSettings runs; the tool strip keeps the hourglass pointer meanwhile.
    bool mblnSavingSettings = false;
    // True from the first step of a save or of the save question until they return.
    bool SaveRunning() const { return m_flowDepth > 0; }

private:
    clsEthernetController* Controller() const;
    // The controller's Parameter_1; null without a controller.
    std::shared_ptr<clsParameter_1> Parameters() const;
    qint32 CurrentPanel() const;
    bool ShowCurrentPanel() const;
    // The settings named in the box for an illegal combination of the record and the MAC
    // option; null when the combination is legal.
    const char* IllegalCombination() const;
    void QuietMainWindow();
    // Whether the connection the save began in is no longer the current one. A save without a
    // controller had none to lose: it goes on, and the write reports the missing device.
    bool ConnectionChanged(const DeviceBinding& connection) const;
    // Steps from the options' copy to the write's result, into `connection` only; `fill` is put
    // back unless the write succeeds.
    bool WriteIntoConnection(const DeviceBinding& connection, HeldRecordsFill& fill);
    void CopyOptionsIntoParameters() const;
    void StopPollingTimers() const;
    void WaitForRunningPoll() const;
    void ClearWepKeysWhenWepIsOff() const;
    qint32 WriteSettings() const;
    // Step 12: True for No_Errors; a failure shows its box and re-shows the open panel.
    bool ActOnWriteResult(qint32 result) const;
    void RestoreMainWindow() const;
    void ClearSaveFlags();
    void SetActivityText(const char* text) const;
    static void SetFlag(bool* flag, bool value);

    SettingsHost m_host;
    int m_busyWaitMs;
    int m_flowDepth = 0;
};

}  // namespace vl::app
