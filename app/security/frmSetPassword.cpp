#include "security/frmSetPassword.h"

#include "program/ConnectionFlow.h"
#include "program/DeviceFlags.h"
#include "widgets/EditorControls.h"
#include "widgets/MainWindowBackground.h"

#include "platform/MsgBox.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vl::app {

namespace {

constexpr int kEnterKey = 13;

// GeneralInformation.lngDirection: the side of the device the PC talks through.
constexpr qint32 kWirelessSide = 1;
constexpr qint32 kLocalSide = 2;

// lngLogin_Dialog_Control: a set bit disables logging in over that side.
constexpr qint32 kLocalLoginDisabled = 1;
constexpr qint32 kWirelessLoginDisabled = 2;

// lngPassword_Status and the check box's three states.
constexpr qint32 kProtectionOff = 0;
constexpr qint32 kProtectionOn = 1;
constexpr qint32 kProtectionGreyed = 2;

// The system colours the controls take (indices of the system colour table).
constexpr qint64 kWindowBackground = 0x80000005LL;
constexpr qint64 kButtonFace = 0x8000000FLL;
constexpr qint64 kGreyText = 0x80000011LL;
constexpr qint64 kButtonText = 0x80000012LL;

const QString kSetNewPasswordTitle = QStringLiteral("Set New Password");
const QString kMismatchText = QStringLiteral("New Password and Confirm Password do not match, try again!");
const QString kTooLongText = QStringLiteral("The password is too long: at most %1 characters.");
const QString kCharactersText = QString::fromLatin1(kPasswordCharactersText);
const QString kLockOutText = QStringLiteral(
    "Changing this configuration will configure the VL so that you will no longer\r\n"
    "be able to communicate by way of the Vantelo!");

const std::array<QString, 2> kInvalidOldPasswordText{QStringLiteral("Invalid Read/Write Password, try again!"),
                                                     QStringLiteral("Invalid Read-Only Password, try again!")};
const std::array<QString, 2> kBlankPasswordQuestion{
    QStringLiteral("You have chosen a blank password for Read/Write access.\r\nAre you sure you want to continue?"),
    QStringLiteral("You have chosen a blank password for Read-Only access.\r\nAre you sure you want to continue?")};

// A masked box shows "*" for every character, whatever the platform's own mask character is.
const QString kAsteriskMask = QStringLiteral("QLineEdit { lineedit-password-character: 42; }");

// Gives `widget` the colour `value` for `role` in every state, so that a disabled frame does not
// grey it by itself: usable and unusable look the way the dialog decides.
void SetColour(QWidget* widget, QPalette::ColorRole role, qint64 value)
{
    QPalette palette = widget->palette();
    const QColor colour = ColorFromValue(value, QApplication::palette()).value_or(QColor());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

// Empties a box without leaving the old text in its undo history; an empty box stays untouched,
// so emptying it is no change.
void EmptyBox(QLineEdit* box)
{
    if (!box->text().isEmpty())
        box->setText(QString());
}

bool IsEnterKey(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

frmSetPassword::frmSetPassword(vl::clsEthernetController* controller, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_controller(controller),
      m_device(controller)
{
    setObjectName(QStringLiteral("frmSetPassword"));
    setModal(true);
    setWindowTitle(QString::fromLatin1(kCaption));
    BuildControls();
    SetTabOrder();
    ConnectHandlers();
    m_shown = ControlsAsLoaded({chkEnablePassword, chkLocalConfiguration, chkWirelessConfiguration});
    Form_Load();
    m_shown.Loaded();
    m_loaded = true;
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

frmSetPassword::~frmSetPassword() = default;

// ---- Controls --------------------------------------------------------------------------------

void frmSetPassword::BuildControls()
{
    chkEnablePassword = Named(new QCheckBox(QStringLiteral("Enable Password Protection"), this),
                              QStringLiteral("chkEnablePassword"));
    chkEnablePassword->setToolTip(QStringLiteral("Enables/disables password protection."));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkEnablePassword);
    layout->addWidget(BuildPasswordFrame(kReadWrite, QStringLiteral("Read/Write Password")));
    layout->addWidget(BuildPasswordFrame(kReadOnly, QStringLiteral("Read-Only Password")));
    layout->addWidget(BuildLoginDialogControlFrame());

    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    for (auto* boxes : {&txtOldPassword, &txtNewPassword, &txtConfirmPassword})
        for (QLineEdit* box : *boxes) {
            box->setStyleSheet(kAsteriskMask);
            box->installEventFilter(this);
        }
}

QGroupBox* frmSetPassword::BuildPasswordFrame(int index, const QString& caption)
{
    const auto k = static_cast<std::size_t>(index);
    auto* frame = Named(new QGroupBox(caption, this), QStringLiteral("frmPassword_%1").arg(index));
    frmPassword[k] = frame;

    const int newLength = index == kReadWrite ? kPasswordLength : kReadOnlyPasswordLength;

    const auto box = [&](const char* name, int maxLength) {
        auto* edit = Named(new QLineEdit(frame), QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(index));
        edit->setEchoMode(QLineEdit::Password);
        // Only what the record gives back as typed is stored: a password it cut short or
        // stripped would lock the operator out while what remained opened the unit. The box
        // keeps every character entered, and a longer password, whole; OK refuses them.
        AcceptPasswordText(edit, maxLength);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('*')) * 24 + 12);
        return edit;
    };
    txtOldPassword[k] = box("txtOldPassword", kPasswordLength);
    txtNewPassword[k] = box("txtNewPassword", newLength);
    txtConfirmPassword[k] = box("txtConfirmPassword", newLength);
    lblOldPassword[k] = Named(new QLabel(QStringLiteral("Old Password:"), frame), QStringLiteral("lblOldPassword_%1").arg(index));
    lblNewPassword[k] = Named(new QLabel(QStringLiteral("New Password:"), frame), QStringLiteral("lblNewPassword_%1").arg(index));
    lblConfirmPassword[k] = Named(new QLabel(QStringLiteral("Confirm Password:"), frame),
                                  QStringLiteral("lblConfirmPassword_%1").arg(index));

    auto* grid = new QGridLayout(frame);
    const std::array<std::pair<QLabel*, QLineEdit*>, 3> rows{
        {{lblOldPassword[k], txtOldPassword[k]}, {lblNewPassword[k], txtNewPassword[k]}, {lblConfirmPassword[k], txtConfirmPassword[k]}}};
    for (int row = 0; row < 3; ++row) {
        const auto& [label, edit] = rows[static_cast<std::size_t>(row)];
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    }
    grid->setColumnStretch(1, 1);
    return frame;
}

QGroupBox* frmSetPassword::BuildLoginDialogControlFrame()
{
    frmLoginDialogControl = Named(new QGroupBox(QStringLiteral("Login Dialog Control"), this), QStringLiteral("frmLoginDialogControl"));
    chkLocalConfiguration = Named(new QCheckBox(QStringLiteral("Local Configuration"), frmLoginDialogControl),
                                  QStringLiteral("chkLocalConfiguration"));
    chkLocalConfiguration->setToolTip(
        QStringLiteral("Enables/disables logging in to the VL through a local (wired) connection."));
    chkLocalConfiguration->setChecked(true);
    chkWirelessConfiguration = Named(new QCheckBox(QStringLiteral("Wireless Configuration"), frmLoginDialogControl),
                                     QStringLiteral("chkWirelessConfiguration"));
    chkWirelessConfiguration->setToolTip(
        QStringLiteral("Enables/disables logging in to the VL through a wireless connection."));
    chkWirelessConfiguration->setChecked(true);
    chkFlow = Named(new QCheckBox(QStringLiteral("Disable Data Flow Through"), frmLoginDialogControl), QStringLiteral("chkFlow"));

    auto* column = new QVBoxLayout(frmLoginDialogControl);
    for (QCheckBox* box : {chkLocalConfiguration, chkWirelessConfiguration, chkFlow})
        column->addWidget(box);
    return frmLoginDialogControl;
}

void frmSetPassword::SetTabOrder()
{
    const std::array<QWidget*, 12> order{chkEnablePassword,
                                         txtOldPassword[0], txtNewPassword[0], txtConfirmPassword[0],
                                         txtOldPassword[1], txtNewPassword[1], txtConfirmPassword[1],
                                         chkLocalConfiguration, chkWirelessConfiguration,
                                         cmdOK, cmdCancel, chkFlow};
    for (std::size_t k = 1; k < order.size(); ++k)
        setTabOrder(order[k - 1], order[k]);
}

void frmSetPassword::ConnectHandlers()
{
    connect(chkEnablePassword, &QCheckBox::stateChanged, this, [this] { chkEnablePassword_Click(); });
    connect(chkLocalConfiguration, &QCheckBox::toggled, this, [this] { chkLocalConfiguration_Click(); });
    connect(chkWirelessConfiguration, &QCheckBox::toggled, this, [this] { chkWirelessConfiguration_Click(); });
    connect(chkFlow, &QCheckBox::toggled, this, [this] { chkFlow_Click(); });
    for (const int index : {kReadWrite, kReadOnly}) {
        const auto k = static_cast<std::size_t>(index);
        connect(txtOldPassword[k], &QLineEdit::textChanged, this, [this, index] { txtOldPassword_Change(index); });
        connect(txtNewPassword[k], &QLineEdit::textChanged, this, [this, index] { txtNewPassword_Change(index); });
        connect(txtConfirmPassword[k], &QLineEdit::textChanged, this, [this, index] { txtConfirmPassword_Change(index); });
    }
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// ---- Loading ---------------------------------------------------------------------------------

void frmSetPassword::Form_Load()
{
    if (parentWidget())
        setWindowIcon(parentWidget()->window()->windowIcon());
    mblnTextChanged = false;

    const std::shared_ptr<clsParameter_1> parameters = Parameters();
    if (parameters) {
        switch (parameters->lngPassword_Status()) {
        case kProtectionOff: chkEnablePassword->setCheckState(Qt::Unchecked); break;
        case kProtectionOn: chkEnablePassword->setCheckState(Qt::Checked); break;
        case kProtectionGreyed: chkEnablePassword->setCheckState(Qt::PartiallyChecked); break;
        default: break;
        }
    }
    UpdatePasswordControls();

    const qint32 loginControl = parameters ? parameters->lngLogin_Dialog_Control() : 0;
    if (loginControl & kLocalLoginDisabled)
        chkLocalConfiguration->setChecked(false);
    if (loginControl & kWirelessLoginDisabled)
        chkWirelessConfiguration->setChecked(false);

    chkFlow->setEnabled(FirmwareBuildLevel() >= kDataFlowLevel);
    if (parameters && PowerManagementFlags::IsOn(parameters->lngPower_Management(), PowerManagementFlags::DataFlowDisabled))
        chkFlow->setChecked(true);
}

// Which frames and boxes can be used: nothing while protection is off or greyed; otherwise the
// read/write frame, the read-only frame from its build level, and an old-password box only when
// the device has that password.
void frmSetPassword::UpdatePasswordControls()
{
    if (chkEnablePassword->checkState() != Qt::Checked) {
        SetFrameUsable(kReadWrite, false);
        SetFrameUsable(kReadOnly, false);
        return;
    }
    const std::shared_ptr<clsParameter_1> parameters = Parameters();
    const bool readOnlyLevel = FirmwareBuildLevel() >= kReadOnlyPasswordLevel;
    SetOldPasswordUsable(kReadWrite, parameters && !parameters->strPassword().isEmpty());
    SetOldPasswordUsable(kReadOnly, readOnlyLevel && parameters && !parameters->strPassword_Read_Only().isEmpty());
    SetFrameUsable(kReadWrite, true);
    SetFrameUsable(kReadOnly, readOnlyLevel);
}

void frmSetPassword::SetOldPasswordUsable(int index, bool usable)
{
    QLineEdit* box = txtOldPassword[static_cast<std::size_t>(index)];
    box->setReadOnly(!usable);
    box->setFocusPolicy(usable ? Qt::StrongFocus : Qt::NoFocus);
    SetColour(box, QPalette::Base, usable ? kWindowBackground : kButtonFace);
    EmptyBox(box);
}

// A usable frame: enabled, button-text labels, window-coloured new and confirm boxes (the old box
// keeps the colour its usability gave it). An unusable one: disabled, grey labels, every box in
// the button-face colour. The boxes keep their text either way.
void frmSetPassword::SetFrameUsable(int index, bool usable)
{
    const auto k = static_cast<std::size_t>(index);
    for (QLabel* label : {lblOldPassword[k], lblNewPassword[k], lblConfirmPassword[k]})
        SetColour(label, QPalette::WindowText, usable ? kButtonText : kGreyText);
    for (QLineEdit* box : {txtNewPassword[k], txtConfirmPassword[k]})
        SetColour(box, QPalette::Base, usable ? kWindowBackground : kButtonFace);
    if (!usable)
        SetColour(txtOldPassword[k], QPalette::Base, kButtonFace);
    frmPassword[k]->setEnabled(usable);
}

// ---- Handlers --------------------------------------------------------------------------------

void frmSetPassword::chkEnablePassword_Click()
{
    // Greyed comes only from the record: once left, a click cannot bring it back.
    if (chkEnablePassword->checkState() != Qt::PartiallyChecked)
        chkEnablePassword->setTristate(false);
    UpdatePasswordControls();
}

void frmSetPassword::chkLocalConfiguration_Click() { WarnOfLockOut(chkLocalConfiguration, kLocalSide); }

void frmSetPassword::chkWirelessConfiguration_Click() { WarnOfLockOut(chkWirelessConfiguration, kWirelessSide); }

void frmSetPassword::WarnOfLockOut(const QCheckBox* box, qint32 direction)
{
    if (box->isChecked())
        return;
    const std::shared_ptr<clsGeneralInformation> information = Information();
    if (information && information->lngDirection() == direction)
        MsgBox(kLockOutText, vbOKOnly + vbCritical, QStringLiteral("Warning!"));
}

void frmSetPassword::chkFlow_Click()
{
    if (!m_device.StillConnected()) {
        // Loading found no connection to show: nothing to tell yet.
        if (m_loaded)
            RefusedForItsConnectionEnd();
        return;
    }
    const std::shared_ptr<clsParameter_1> parameters = Parameters();
    if (!parameters)
        return;
    const qint32 value = parameters->lngPower_Management();
    parameters->set_lngPower_Management(chkFlow->isChecked()
                                            ? PowerManagementFlags::Set(value, PowerManagementFlags::DataFlowDisabled)
                                            : PowerManagementFlags::Clear(value, PowerManagementFlags::DataFlowDisabled));
}

// Any change of any password box counts, the dialog's own emptying of an old box included.
void frmSetPassword::txtOldPassword_Change(int /*Index*/) { mblnTextChanged = true; }
void frmSetPassword::txtNewPassword_Change(int /*Index*/) { mblnTextChanged = true; }
void frmSetPassword::txtConfirmPassword_Change(int /*Index*/) { mblnTextChanged = true; }

void frmSetPassword::txtOldPassword_KeyPress(int Index, int KeyAscii)
{
    if (KeyAscii == kEnterKey)
        txtNewPassword[static_cast<std::size_t>(Index)]->setFocus();
}

void frmSetPassword::txtNewPassword_KeyPress(int Index, int KeyAscii)
{
    if (KeyAscii == kEnterKey)
        txtConfirmPassword[static_cast<std::size_t>(Index)]->setFocus();
}

void frmSetPassword::cmdOK_Click()
{
    if (RefusedForItsConnectionEnd())
        return;
    // The login boxes are checked only once the operator changed one: a unit's own login control
    // that forbids both kinds of login stays as it is.
    const bool loginChanged = m_shown.Changed({chkLocalConfiguration, chkWirelessConfiguration});
    if (loginChanged && !chkLocalConfiguration->isChecked() && !chkWirelessConfiguration->isChecked()) {
        MsgBox(QStringLiteral("You must enable one kind of Login Dialog Control!"), vbOKOnly + vbCritical,
               QStringLiteral("Login Dialog Control"));
        return;
    }
    if (chkEnablePassword->checkState() == Qt::Checked && mblnTextChanged && !ChangePasswords())
        return;
    // Only what the operator changed: the login bits and the protection as loaded stay as the
    // record holds them (other bits of the word, a status the box cannot show, passwords kept
    // while protection is off).
    if (loginChanged)
        WriteLoginDialogControl();
    if (m_shown.Changed({chkEnablePassword})) {
        WritePasswordStatus();
        ClearPasswordsWhenUnprotected();
    }
    accept();
}

void frmSetPassword::cmdCancel_Click() { reject(); }

// ---- OK's steps ------------------------------------------------------------------------------

bool frmSetPassword::RefusedForItsConnectionEnd()
{
    if (!m_device.CancelIfNotConnected(*this))
        return false;
    MsgBox(QString::fromLatin1(kConnectionEndedText), vbOKOnly + vbExclamation, QString::fromLatin1(kCaption));
    return true;
}

// Checks the read/write frame and, from its build level, the read-only frame; writes the
// read-only password, then the read/write password, only when every check passed.
bool frmSetPassword::ChangePasswords()
{
    const std::shared_ptr<clsParameter_1> parameters = Parameters();
    const QString readWrite = parameters ? parameters->strPassword() : QString();
    if (!OldPasswordAccepted(kReadWrite, readWrite) || !NewPasswordsFit(kReadWrite) || !NewPasswordsMatch(kReadWrite)
        || !BlankPasswordAccepted(kReadWrite))
        return false;
    const bool readOnlyLevel = FirmwareBuildLevel() >= kReadOnlyPasswordLevel;
    if (readOnlyLevel) {
        const QString readOnly = parameters ? parameters->strPassword_Read_Only() : QString();
        if (!OldPasswordAccepted(kReadOnly, readOnly) || !NewPasswordsFit(kReadOnly) || !NewPasswordsMatch(kReadOnly)
            || !BlankPasswordAccepted(kReadOnly))
            return false;
    }
    // The questions ran the event loop: the connection may have ended or changed meanwhile.
    if (RefusedForItsConnectionEnd())
        return false;
    if (parameters && readOnlyLevel)
        parameters->set_strPassword_Read_Only(txtNewPassword[kReadOnly]->text());
    if (parameters)
        parameters->set_strPassword(txtNewPassword[kReadWrite]->text());
    return true;
}

// The old box must hold the stored password (empty when the device has none) or the device's
// master password. An empty master password is no password: it accepts nothing. Text longer
// than the box's field is no stored password, whatever its first characters. A character no
// record holds is refused as in the new boxes: the masked box hid it, so the operator is told.
bool frmSetPassword::OldPasswordAccepted(int index, const QString& stored)
{
    QLineEdit* box = txtOldPassword[static_cast<std::size_t>(index)];
    if (!HoldsStorableCharacters(box))
        return false;
    const QString typed = box->text();
    const std::shared_ptr<clsBoot_Block> boot = BootBlock();
    const QString master = boot ? boot->strMaster_Password() : QString();
    if (FitsField(box) && (typed == stored || (!master.isEmpty() && typed == master)))
        return true;
    MsgBox(kInvalidOldPasswordText[static_cast<std::size_t>(index)], vbOKOnly, kSetNewPasswordTitle);
    ShowRefusedBox(box);
    return false;
}

// A new or confirm password longer than its field, or holding a character the field does not
// give back, is refused, not stored cut short or stripped.
bool frmSetPassword::NewPasswordsFit(int index)
{
    const auto k = static_cast<std::size_t>(index);
    for (QLineEdit* box : {txtNewPassword[k], txtConfirmPassword[k]}) {
        if (!FitsField(box)) {
            MsgBox(kTooLongText.arg(FieldCapacity(box)), vbOKOnly, kSetNewPasswordTitle);
            ShowRefusedBox(box);
            return false;
        }
        if (!HoldsStorableCharacters(box))
            return false;
    }
    return true;
}

bool frmSetPassword::HoldsStorableCharacters(QLineEdit* box)
{
    if (HoldsRecordText(box->text()))
        return true;
    MsgBox(kCharactersText, vbOKOnly + vbExclamation, kSetNewPasswordTitle);
    ShowRefusedBox(box);
    return false;
}

bool frmSetPassword::NewPasswordsMatch(int index)
{
    const auto k = static_cast<std::size_t>(index);
    if (txtNewPassword[k]->text() == txtConfirmPassword[k]->text())
        return true;
    MsgBox(kMismatchText, vbOKOnly, kSetNewPasswordTitle);
    ShowRefusedBox(txtNewPassword[k]);
    return false;
}

bool frmSetPassword::BlankPasswordAccepted(int index)
{
    const auto k = static_cast<std::size_t>(index);
    if (!txtNewPassword[k]->text().isEmpty() || MsgBox(kBlankPasswordQuestion[k], vbYesNo) == vbYes)
        return true;
    ShowRefusedBox(txtNewPassword[k]);
    return false;
}

// The whole value is replaced: bits above the two login bits are dropped.
void frmSetPassword::WriteLoginDialogControl()
{
    const qint32 value = (chkLocalConfiguration->isChecked() ? 0 : kLocalLoginDisabled)
                       | (chkWirelessConfiguration->isChecked() ? 0 : kWirelessLoginDisabled);
    if (const std::shared_ptr<clsParameter_1> parameters = Parameters())
        parameters->set_lngLogin_Dialog_Control(value);
}

void frmSetPassword::WritePasswordStatus()
{
    qint32 status = kProtectionOff;
    if (chkEnablePassword->checkState() == Qt::Checked)
        status = kProtectionOn;
    else if (chkEnablePassword->checkState() == Qt::PartiallyChecked)
        status = kProtectionGreyed;
    if (const std::shared_ptr<clsParameter_1> parameters = Parameters())
        parameters->set_lngPassword_Status(status);
}

void frmSetPassword::ClearPasswordsWhenUnprotected()
{
    const std::shared_ptr<clsParameter_1> parameters = Parameters();
    if (!parameters || parameters->lngPassword_Status() != kProtectionOff)
        return;
    parameters->set_strPassword(QString());
    parameters->set_strPassword_Read_Only(QString());
}

// ---- Keys and closing ------------------------------------------------------------------------

bool frmSetPassword::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !IsEnterKey(static_cast<QKeyEvent*>(event)))
        return QDialog::eventFilter(watched, event);
    for (int index : {kReadWrite, kReadOnly}) {
        const auto k = static_cast<std::size_t>(index);
        if (watched == txtOldPassword[k])
            txtOldPassword_KeyPress(index, kEnterKey);
        else if (watched == txtNewPassword[k])
            txtNewPassword_KeyPress(index, kEnterKey);
    }
    return true;
}

void frmSetPassword::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || IsEnterKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSetPassword::done(int result)
{
    for (auto* boxes : {&txtOldPassword, &txtNewPassword, &txtConfirmPassword})
        for (QLineEdit* box : *boxes) {
            const QSignalBlocker quiet(box);
            box->setText(QString());
        }
    QDialog::done(result);
}

// ---- The records -----------------------------------------------------------------------------

std::shared_ptr<clsParameter_1> frmSetPassword::Parameters() const
{
    return m_controller ? m_controller->Parameter_1() : nullptr;
}

std::shared_ptr<clsBoot_Block> frmSetPassword::BootBlock() const
{
    return m_controller ? m_controller->Boot_Block() : nullptr;
}

std::shared_ptr<clsGeneralInformation> frmSetPassword::Information() const
{
    return m_controller ? m_controller->GeneralInformation() : nullptr;
}

qint32 frmSetPassword::FirmwareBuildLevel() { return ProgramConnectionGlobals().glngFirmwareBuildLevel; }

}  // namespace vl::app
