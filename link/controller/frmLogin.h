#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vl::link {

// The login dialog for a protected device. The typed password is compared with the device's
// master password, its read/write password and (firmware 2.30 and later) its read-only
// password; a match sets the login mode and hides the dialog, a miss says so and stays.
// Cancel, Escape and closing the window set Failed_Login.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    QLabel* lblPasswordMessage;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdOK_Click();
};

// A typed password matches a stored read/write or read-only password when both are equal,
// case-sensitive: an empty stored one is matched by an empty answer, so that protection switched
// on without a password still lets the operator in.
bool PasswordMatches(const QString& typed, const QString& stored);

// The same for the master password, except that an empty one matches nothing: it would grant
// every right to an empty answer.
bool MasterPasswordMatches(const QString& typed, const QString& master);

// True when the first four characters of the firmware version read as a number of at least
// 2.30; text that is not a number counts as below.
bool FirmwareAllowsReadOnlyLogin(const QString& firmwareVersion);

}  // namespace vl::link
