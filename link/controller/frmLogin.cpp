/*
 * Shows a modal password dialog and turns the typed text into a login mode. On OK, cmdOK_Click
 * tries three passwords in a fixed order: the master password read straight from the BOOT image,
 * then the read/write password, then the read-only password, which counts only when the firmware
 * version allows it. The first match sets lngLoginMode and accepts. A miss shows a message,
 * selects the text for retyping and sets Failed_Login while the dialog stays open. reject sets the
 * same mode on cancel and then closes the dialog.
 */
#include "controller/frmLogin.h"

#include "controller/ComponentState.h"

#include "platform/MsgBox.h"

#include <vl_link/ParameterValue.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vl::link {

namespace {

// The master password straight from the BOOT image: the property reads empty text while the
// component is locked, and the comparison must not depend on that.
QString StoredMasterPassword()
{
    const clsBoot_Block boot;
    const FieldDescriptor* field = boot.FindField("strMaster_Password");
    if (!field)
        return {};
    // A missing field or address gives empty text, which MasterPasswordMatches never matches, so
    // master login is then impossible.
    const std::optional<FieldAddress> at = boot.AddressOf(*field);
    if (!at)
        return {};
    return GetParameterValue(at->which, at->page, at->byte, field->type).toString();
}

constexpr double kReadOnlyLoginFirmware = 2.30;
constexpr qsizetype kVersionCharactersRead = 4;
constexpr int kPasswordBoxMinimumWidth = 240;

}  // namespace

bool PasswordMatches(const QString& typed, const QString& stored)
{
    return typed == stored;
}

bool MasterPasswordMatches(const QString& typed, const QString& master)
{
    return !master.isEmpty() && PasswordMatches(typed, master);
}

bool FirmwareAllowsReadOnlyLogin(const QString& firmwareVersion)
{
    bool ok = false;
    // Only the first four characters are parsed, in the C locale: "2.31b" gives 2.31 and passes,
    // while "1.2.3" gives "1.2.", fails to parse, and is refused.
    const double version = QLocale::c().toDouble(firmwareVersion.left(kVersionCharactersRead).trimmed(), &ok);
    return ok && version >= kReadOnlyLoginFirmware;
}

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setWindowTitle(clsParameter_1().strVL_Name() + QStringLiteral(" - Login"));
    setModal(true);

    lblPasswordMessage = new QLabel(QStringLiteral("Password required for access!"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    setObjectName(QStringLiteral("frmLogin"));
    lblPasswordMessage->setObjectName(QStringLiteral("lblPasswordMessage"));
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPasswordMessage);
    layout->addWidget(txtPassword);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The box is at least as wide as the message: a label hint of 200 gives 240, and one of 300
    // gives 300.
    txtPassword->setMinimumWidth(std::max(kPasswordBoxMinimumWidth, lblPasswordMessage->sizeHint().width()));

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::reject);
    txtPassword->setFocus();
}

void frmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is recentred on the primary screen's free area at each show; with no primary
    // screen it stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    txtPassword->setFocus();
}

void frmLogin::cmdOK_Click()
{
    const QString typed = txtPassword->text();
    const clsParameter_1 parameters;
    // The master password is tried first, so a master password equal to the read/write one logs in
    // as Master.
    if (MasterPasswordMatches(typed, StoredMasterPassword())) {
        lngLoginMode = Master;
        accept();
        return;
    }
    if (PasswordMatches(typed, parameters.strPassword())) {
        lngLoginMode = Read_Write;
        accept();
        return;
    }
    // A matching read-only password on older firmware is treated as a miss.
    if (PasswordMatches(typed, parameters.strPassword_Read_Only())
        && FirmwareAllowsReadOnlyLogin(CurrentGeneralInformation()->strFirmware_Version())) {
        lngLoginMode = Read_Only;
        accept();
        return;
    }
    MsgBox(QStringLiteral("Invalid Password, try again!"), vbOKOnly, QStringLiteral("Login"));
    txtPassword->setFocus();
    txtPassword->selectAll();
    lngLoginMode = Failed_Login;
}

void frmLogin::reject()
{
    // The mode is set before the base reject so it is already Failed_Login when the dialog's
    // result is read.
    lngLoginMode = Failed_Login;
    QDialog::reject();
}

}  // namespace vl::link
