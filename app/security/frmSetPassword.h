#pragma once

#include "program/DeviceBinding.h"
#include "program/HeldRecords.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vl {
class clsBoot_Block;
class clsEthernetController;
class clsGeneralInformation;
class clsParameter_1;
}

namespace vl::app {

// The modal "Security Features" window over the connected device's read/write and read-only
// passwords, its password protection, the login-dialog control bits and the data-flow flag. It
// edits only the controller's Parameter_1 record, which reaches the device with the next save:
// OK writes the passwords, the login control and the status; the data-flow box writes its bit at
// once, and Cancel or the close box keep that bit but discard everything else. OK checks and
// writes only what the operator changed (HeldRecords.h): passwords only when typed, the login
// control only when one of its boxes changed (so a unit's own control forbidding both kinds of
// login is refused only once the operator touched a login box), the status (and the clearing of
// the passwords when it is off) only when the protection box changed.
//
// Each opening is a fresh window: construct it (it reads the record and may already show a
// lock-out warning), then exec(). The records are fetched from the controller at every use; with
// no controller a read gives nothing and a write is skipped. Passwords are masked, never logged,
// and the boxes are emptied when the window closes.
//
// What the window shows belongs to the connection it was loaded in, and it writes into no other.
// The menus open it only while a connection is complete (kNoConnectionText otherwise). Once that
// connection has ended (the link dropped, or another connection, the same unit's included, was
// made), neither the data-flow box nor OK drops the operator's choice silently: a box says that
// nothing could be stored (kConnectionEndedText) and the window closes as Cancel. A window loaded
// while no connection was complete counts the same. The loss itself is left to the main window's
// dialog guard.
class frmSetPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Security Features";
    static constexpr const char* kNoConnectionText = "Security Features can be changed only while a VL is connected.";
    static constexpr const char* kConnectionEndedText =
        "The connection to the VL ended while Security Features was open.\r\n"
        "Nothing has been changed: open Security Features again once the VL is connected.";

    // `controller` is gobjVL (may be null); `owner` is the main window, whose icon the window
    // takes and over which it is centred.
    frmSetPassword(vl::clsEthernetController* controller, QWidget* owner);
    ~frmSetPassword() override;

    // Index 0: the read/write password; index 1: the read-only password.
    static constexpr int kReadWrite = 0;
    static constexpr int kReadOnly = 1;
    // Build levels from which the read-only password and the data-flow box exist.
    static constexpr qint32 kReadOnlyPasswordLevel = 3;
    static constexpr qint32 kDataFlowLevel = 7;
    // The capacity of each box's field: the record gives back 63 characters; the firmware takes
    // 31 for a new read-only password; an old password may be the master password, up to 63.
    // A box keeps whatever is typed or pasted, every character and however long: OK refuses a
    // new or confirm password longer than its box's capacity ("The password is too long: at most
    // n characters.", title "Set New Password"), focuses and selects that box and writes nothing;
    // a longer old password is no stored one ("Invalid ... Password, try again!"). A password in
    // any of the six boxes holding a character no record stores (outside Latin-1, "\u00FF", a tab
    // or line end) is refused the same way with kPasswordCharactersText.
    static constexpr int kPasswordLength = 63;
    static constexpr int kReadOnlyPasswordLength = 31;

    QCheckBox* chkEnablePassword = nullptr;
    std::array<QGroupBox*, 2> frmPassword{};
    std::array<QLabel*, 2> lblOldPassword{};
    std::array<QLabel*, 2> lblNewPassword{};
    std::array<QLabel*, 2> lblConfirmPassword{};
    std::array<QLineEdit*, 2> txtOldPassword{};
    std::array<QLineEdit*, 2> txtNewPassword{};
    std::array<QLineEdit*, 2> txtConfirmPassword{};
    QGroupBox* frmLoginDialogControl = nullptr;
    QCheckBox* chkLocalConfiguration = nullptr;
    QCheckBox* chkWirelessConfiguration = nullptr;
    QCheckBox* chkFlow = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter and Escape in the dialog's boxes and check boxes press no button; Enter on a focused
    // button presses that button (the application's Enter key rule).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    QGroupBox* BuildPasswordFrame(int index, const QString& caption);
    QGroupBox* BuildLoginDialogControlFrame();
    void SetTabOrder();
    void ConnectHandlers();

    void Form_Load();
    void UpdatePasswordControls();
    void chkEnablePassword_Click();
    void chkLocalConfiguration_Click();
    void chkWirelessConfiguration_Click();
    void chkFlow_Click();
    void txtOldPassword_Change(int Index);
    void txtNewPassword_Change(int Index);
    void txtConfirmPassword_Change(int Index);
    void txtOldPassword_KeyPress(int Index, int KeyAscii);
    void txtNewPassword_KeyPress(int Index, int KeyAscii);
    void cmdOK_Click();
    void cmdCancel_Click();

    // UpdatePasswordControls' pieces.
    void SetOldPasswordUsable(int index, bool usable);
    void SetFrameUsable(int index, bool usable);
    // The lock-out warning when the box of the side the PC talks through is now unchecked.
    void WarnOfLockOut(const QCheckBox* box, qint32 direction);

    // True, with the window closed as Cancel and the operator told, when the connection it was
    // loaded in has ended (the link dropped, or another connection, the same unit's included, was
    // made since) or none was complete.
    bool RefusedForItsConnectionEnd();
    // cmdOK_Click's pieces; each check shows its own box and returns False when OK must stop.
    bool ChangePasswords();
    bool OldPasswordAccepted(int index, const QString& stored);
    bool NewPasswordsFit(int index);
    // False, with the box refused, when its password holds a character no record stores.
    bool HoldsStorableCharacters(QLineEdit* box);
    bool NewPasswordsMatch(int index);
    bool BlankPasswordAccepted(int index);
    void WriteLoginDialogControl();
    void WritePasswordStatus();
    void ClearPasswordsWhenUnprotected();

    std::shared_ptr<clsParameter_1> Parameters() const;
    std::shared_ptr<clsBoot_Block> BootBlock() const;
    std::shared_ptr<clsGeneralInformation> Information() const;
    static qint32 FirmwareBuildLevel();

    QPointer<vl::clsEthernetController> m_controller;
    DeviceBinding m_device;
    ControlsAsLoaded m_shown;
    bool mblnTextChanged = false;
    bool m_loaded = false;  // Form_Load has run: a change of a box is the operator's
};

}  // namespace vl::app
