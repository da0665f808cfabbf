#pragma once

#include "program/DeviceBinding.h"
#include "program/ProgramBuild.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

inline constexpr const char* kNewerFirmwareImageText =
    "There is a newer firmware image available. Please upgrade your Vantelo\r\n"
    "in order to take advantage of any new features added.";
inline constexpr const char* kRestoreFactoryDefaultsTitle = "Restore Factory Defaults";
inline constexpr const char* kRestoreFactoryDefaultsText =
    "Updating the firmware with this option selected will restore\r\n"
    "all settings back to factory defaults!";
inline constexpr const char* kDhcpOfferText =
    "You are upgrading to a newer version of firmware that supports DHCP.\r\n"
    "The attached VL is still programmed with its original IP address.\r\n"
    "Do you wish to configure the unit for DHCP?";
inline constexpr const char* kDownloadingFirmwareText = "Downloading new firmware...";
inline constexpr const char* kDownloadSuccessfulLine = "Download successful";
inline constexpr const char* kDownloadFailedLine = "Error occurred during download of firmware";
inline constexpr const char* kAttemptingDownloadLine = "Attempting to download firmware";
// What a run writes for a unit it does not flash, in the place of a download line.
inline constexpr const char* kOldFirmwareNotFlashedLine =
    "Not flashed: the unit's firmware is older than 3.0x and it was found over a wireless link";
inline constexpr const char* kBackupSetNotFlashedLine =
    "Not flashed: memory fault, the unit runs from its backup parameter set and needs its factory defaults";
inline constexpr const char* kNoParameterSetNotFlashedLine =
    "Not flashed: memory fault, the unit has no valid parameter set and needs its factory defaults";
inline constexpr const char* kNotIdentifiedNotFlashedLine =
    "Not flashed: the unit cannot be identified and an interrupted write kept for its address may be "
    "its own; complete the other units' interrupted updates first (factory defaults are the last resort)";
inline constexpr const char* kNotStartedNotFlashedLine =
    "Not flashed: the update could not start; nothing was erased or written and the unit is unchanged";

// How the firmware panel's list treats the image with this base name: listed only when the
// version digits it reads are decimal; newer when it belongs to a later program version.
struct PanelImageCheck {
    bool listed = false;
    bool newer = false;
};
PanelImageCheck CheckPanelFirmwareImage(const QString& baseName, ProgramBuild program = {});

// Whether an update to the image `displayText` offers to set the device up for DHCP: the image
// is later than 3.09, the device's firmware is older than 3.1 and it still has the address it
// left the factory with.
bool OffersDhcpConfiguration(const QString& displayText, const QString& firmwareVersion, const QString& ipAddress);

// The file an image display text names: "VL 3.09A" is ImageData/VL_309A.mem. Empty when there
// is no data folder.
QString FirmwareImagePath(const QString& displayText);

// What the firmware panel needs of the main window. An empty callback or a null flag pointer is
// skipped, as a statement with nothing to act on.
struct FirmwarePanelHost {
    std::function<clsEthernetController*()> controller;    // gobjVL; null before it exists
    std::function<void(const QString& text)> setActivityText;  // first status-bar panel
    std::function<void(bool enabled)> setWindowEnabled;
    std::function<void(bool busy)> setBusyCursor;  // hourglass or the default pointer
    std::function<void()> repaint;
    std::function<bool(bool NoReconnect, bool NoWait)> RestartVL;
    // The first status-bar panel names the panel on show again (an update that kept the link).
    std::function<void()> showPanelTitle;
    // The update's write has returned: the reset owed on leaving the unit is settled
    // (ConnectionFlow::SettleOwedReset).
    std::function<void()> settleOwedReset;
    // Main-window flags kept by the connection flow.
    bool* blnSuspendPolling = nullptr;
    bool* mblnExpectDisconnect = nullptr;
    bool* mblnSkipVLInitialize = nullptr;
    bool* mblnSuppressRestoreWarning = nullptr;
    bool* blnIPSettingsChanged = nullptr;
};

// Panel 5 of the main window, Firmware Utility: the image list, the instructions, the option to
// restore the factory defaults, and the update of the connected device with the chosen image.
// The update is also the per-target step of a bulk firmware update, which logs its outcome
// instead of showing boxes.
class FirmwarePanel : public QWidget {
    Q_OBJECT
public:
    explicit FirmwarePanel(FirmwarePanelHost host, QWidget* parent = nullptr, ProgramBuild program = {});

    void FU_EnterPanel();
    void FU_LeavePanel();
    void FU_FillFirmwareImageList();
    void FU_ShowUtilityInstructions();
    void FU_chkRestoreFactoryDefaults_Click();
    void FU_cmdUpdateFlash_Click();

    // The list's text set from code: selects that entry; a text the list does not hold changes
    // nothing.
    void SetFirmwareImageText(const QString& text);
    // A bulk run's image: selects the entry of the file `path`, adding it as `text` when this list
    // leaves it out, so the panel shows the image the run flashes. Only on a shown panel: an entry
    // added to a hidden one would stay at the head of the list its next entry fills, selected for
    // the operator's own updates.
    void SetFirmwareImage(const QString& text, const QString& path);
    // The file the update flashes outside a bulk run: the real path of the selected entry
    // (whatever the case of its extension), or, with nothing listed, the path the display text
    // maps back to. A bulk run flashes its own image's file, whatever is selected.
    QString SelectedImagePath() const;
    // The program's own tick of the restore box for the connected unit (one whose settings are
    // lost), with the box's warning skipped once. A tick nobody saw is no tick: it is made now
    // only on a shown panel (entered, not yet left) while connected; otherwise it waits for the
    // panel's next entry and is made then if the connection it was asked in is still the current
    // one, and dropped if not. The suppress flag is set only right before the tick, whose click
    // handler clears it. True when the box was ticked now.
    bool TickRestoreFactoryDefaults();
    // A connection has been set up: a tick of an earlier connection (made, or waiting for an
    // entry) is dropped, so the box is unticked for the unit now connected.
    void ConnectionSetUp();
    // A tick asked for while the panel could not be shown waits for its entry.
    bool RestoreTickWaiting() const { return m_waitingRestoreTick.has_value(); }
    // How the DHCP offer shows the IP configuration window: the main window has the Ethernet
    // panel open it, so that it compares with the address that panel loaded. Unset, the window
    // opens over this panel's controller with no address loaded.
    void SetIPConfigurationWindow(std::function<void()> show) { m_showIPConfiguration = std::move(show); }
    // True while an update runs; the main window keeps the hourglass meanwhile.
    bool UpdateRunning() const { return m_updateRunning; }

    // The instruction lines, in order; an empty entry is an empty line.
    static QStringList UtilityInstructions();

    QLabel* FU_lblFileName = nullptr;
    QComboBox* FU_cboFirmwareImage = nullptr;
    QPushButton* FU_cmdUpdateFlash = nullptr;
    QCheckBox* FU_chkRestoreFactoryDefaults = nullptr;
    QPlainTextEdit* FU_txtFlashUtility = nullptr;

private:
    void BuildControls();
    bool Connected() const;
    clsEthernetController* Controller() const;
    void SetListEditable(bool editable);
    void OfferDhcpConfiguration(const QString& displayText);
    void NewerImageNotice();
    void QuietMainWindow();
    qint32 WriteFlash(const QString& path);
    void ReportResult(qint32 result, const QString& path);
    // The one log line a run writes for this target's update.
    QString BulkResultLine(qint32 result, const QString& path) const;
    void RestoreMainWindow();
    // Sets the restore box and runs its click handler once, also when the box already showed
    // that state, so the suppress flag never outlives the step that set it.
    void SetRestoreBox(bool ticked);
    // The waiting tick, made on a shown panel in its own connection; dropped once that
    // connection has ended. True when made.
    bool MakeWaitingRestoreTick();
    void EndFailedBulkTarget(qint32 result);
    static void SetFlag(bool* flag, bool value);
    static bool Flag(const bool* flag);

    FirmwarePanelHost m_host;
    std::function<void()> m_showIPConfiguration;
    ProgramBuild m_program;
    bool m_entered = false;  // between FU_EnterPanel and FU_LeavePanel
    bool m_updateRunning = false;
    // The program's tick of the restore box, waiting for the panel's entry in this connection.
    std::optional<DeviceBinding> m_waitingRestoreTick;
};

}  // namespace vl::app
