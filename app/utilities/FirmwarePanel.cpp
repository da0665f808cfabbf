#include "utilities/FirmwarePanel.h"

#include "editor/frmIPConfiguration.h"
#include "program/AppState.h"
#include "program/BulkUpdateLog.h"
#include "program/DeviceBinding.h"
#include "program/FlashResultMessages.h"
#include "program/HostCall.h"
#include "program/modGeneral.h"
#include "utilities/FirmwareImageList.h"

#include "platform/MsgBox.h"
#include "platform/VBConvert.h"

#include <vl_link/Enums.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <optional>

namespace vl::app {

namespace {

// The address a device leaves the factory with, before DHCP existed in its firmware.
const QString kFactoryIPAddress = QStringLiteral("10.1.10.180");
constexpr double kLastImageWithoutDhcp = 3.09;
constexpr double kFirstFirmwareWithDhcp = 3.1;

std::optional<int> DecimalDigit(const QString& text, qsizetype index)
{
    if (index >= text.size())
        return std::nullopt;
    const QChar c = text.at(index);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return std::nullopt;
    return c.unicode() - u'0';
}

// A bulk-log line naming the image file: "Download successful - VL_309A.mem".
QString BulkImageLine(const char* text, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return QString::fromLatin1(text) + (name.isEmpty() ? QString() : QStringLiteral(" - ") + name);
}

}  // namespace

PanelImageCheck CheckPanelFirmwareImage(const QString& baseName, ProgramBuild program)
{
    // The major digit is the base name's fourth character, the first minor digit its fifth.
    const std::optional<int> major = DecimalDigit(baseName, 3);
    if (!major)
        return {};
    if (*major > program.major)
        return {true, true};
    if (*major < program.major)
        return {true, false};
    const std::optional<int> minor = DecimalDigit(baseName, 4);
    if (!minor)
        return {};
    return {true, *minor > program.minor};
}

bool OffersDhcpConfiguration(const QString& displayText, const QString& firmwareVersion, const QString& ipAddress)
{
    if (ipAddress != kFactoryIPAddress)
        return false;
    // "VL 3.12A" reads 3.12: the major digit, '.', the two characters after the point.
    const std::optional<double> image =
        ValText(displayText.mid(3, 1) + QLatin1Char('.') + displayText.mid(5, 2));
    const std::optional<double> device = ValText(firmwareVersion);
    return image && device && *image > kLastImageWithoutDhcp && *device < kFirstFirmwareWithDhcp;
}

QString FirmwareImagePath(const QString& displayText)
{
    const QString folder = FirmwareImageFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + FirmwareImageBaseName(displayText) + QStringLiteral(".mem");
}

FirmwarePanel::FirmwarePanel(FirmwarePanelHost host, QWidget* parent, ProgramBuild program)
    : QWidget(parent), m_host(std::move(host)), m_program(program)
{
    setObjectName(QStringLiteral("FirmwarePanel"));
    BuildControls();
    // As the leave step leaves them: nothing usable until the panel is entered while connected.
    SetListEditable(false);
    FU_cmdUpdateFlash->setEnabled(false);
    FU_chkRestoreFactoryDefaults->setEnabled(false);
}

QStringList FirmwarePanel::UtilityInstructions()
{
    return {
        QStringLiteral("The firmware utility is used to update the firmware of the Vexlo."),
        QStringLiteral("Before using the utility please, read the following list:"),
        QString(),
        QStringLiteral("   - The preferred method for updating the firmware is a direct wired connection"),
        QString(),
        QStringLiteral("   - Make sure the Vexlo software is the only application currently"),
        QStringLiteral("     being used on your PC."),
        QString(),
        QStringLiteral("   - Do not disconnect the ethernet cable or terminate the Firmware Utility until"),
        QStringLiteral("     the entire process is complete."),
    };
}

void FirmwarePanel::BuildControls()
{
    FU_lblFileName = new QLabel(QStringLiteral("Firmware Image File:"), this);
    FU_lblFileName->setObjectName(QStringLiteral("FU_lblFileName"));

    FU_cboFirmwareImage = new QComboBox(this);
    FU_cboFirmwareImage->setObjectName(QStringLiteral("FU_cboFirmwareImage"));
    FU_cboFirmwareImage->setEditable(false);
    FU_cboFirmwareImage->setToolTip(QStringLiteral("Displays/sets the firmware image that you wish to place in the VL."));
    FU_lblFileName->setBuddy(FU_cboFirmwareImage);

    FU_cmdUpdateFlash = new QPushButton(QStringLiteral("&Update Firmware"), this);
    FU_cmdUpdateFlash->setObjectName(QStringLiteral("FU_cmdUpdateFlash"));
    FU_cmdUpdateFlash->setToolTip(QStringLiteral("Allows you to update the firmware to the selected release."));

    FU_chkRestoreFactoryDefaults = new QCheckBox(QStringLiteral("Restore Factory Defaults"), this);
    FU_chkRestoreFactoryDefaults->setObjectName(QStringLiteral("FU_chkRestoreFactoryDefaults"));
    FU_chkRestoreFactoryDefaults->setToolTip(
        QStringLiteral("Allows you to restore the VL back to the factory default settings."));

    FU_txtFlashUtility = new QPlainTextEdit(this);
    FU_txtFlashUtility->setObjectName(QStringLiteral("FU_txtFlashUtility"));
    FU_txtFlashUtility->setReadOnly(true);
    FU_txtFlashUtility->setLineWrapMode(QPlainTextEdit::NoWrap);
    FU_txtFlashUtility->setTabChangesFocus(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(FU_lblFileName, 0, 0);
    grid->addWidget(FU_cboFirmwareImage, 0, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(FU_chkRestoreFactoryDefaults);
    actions->addStretch();
    actions->addWidget(FU_cmdUpdateFlash);
    grid->addLayout(actions, 1, 0, 1, 2);
    grid->addWidget(FU_txtFlashUtility, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    connect(FU_chkRestoreFactoryDefaults, &QCheckBox::toggled, this, [this] { FU_chkRestoreFactoryDefaults_Click(); });
    connect(FU_cmdUpdateFlash, &QPushButton::clicked, this, [this] { FU_cmdUpdateFlash_Click(); });
}

void FirmwarePanel::FU_EnterPanel()
{
    m_entered = true;
    FU_FillFirmwareImageList();
    FU_ShowUtilityInstructions();
    if (Connected()) {
        SetListEditable(true);
        FU_chkRestoreFactoryDefaults->setEnabled(true);
        if (FU_cboFirmwareImage->currentText().isEmpty()) {
            FU_cmdUpdateFlash->setEnabled(false);
        } else {
            FU_cmdUpdateFlash->setEnabled(true);
            FU_cmdUpdateFlash->setFocus();
        }
    }
    FU_chkRestoreFactoryDefaults->setVisible(true);
    MakeWaitingRestoreTick();
}

void FirmwarePanel::FU_LeavePanel()
{
    m_entered = false;
    SetListEditable(false);
    FU_cmdUpdateFlash->setEnabled(false);
    // A tick left behind would restore the factory defaults of whatever unit is updated next.
    SetRestoreBox(false);
    FU_chkRestoreFactoryDefaults->setEnabled(false);
    FU_cboFirmwareImage->clear();
}

void FirmwarePanel::FU_FillFirmwareImageList()
{
    bool noticeShown = false;
    for (const FirmwareImageFile& file : FirmwareImageFiles(FirmwareImageFolder())) {
        const QString& base = file.baseName;
        const PanelImageCheck check = CheckPanelFirmwareImage(base, m_program);
        if (check.newer && !noticeShown) {
            NewerImageNotice();
            noticeShown = true;
        }
        if (check.listed)
            FU_cboFirmwareImage->addItem(FirmwareImageDisplayText(base), file.path);
    }
    if (FU_cboFirmwareImage->count() > 0)
        FU_cboFirmwareImage->setCurrentIndex(0);
}

// A bulk run enters this panel at every target and waits for no one: its log gets the notice once.
void FirmwarePanel::NewerImageNotice()
{
    BulkUpdateState& bfu = BFUState();
    if (!bfu.gblnBFURunning) {
        MsgBox(QString::fromLatin1(kNewerFirmwareImageText), vbOKOnly + vbInformation);
        return;
    }
    if (bfu.blnNewerImageNoticeLogged)
        return;
    WriteLogEntry(QString::fromLatin1(kNewerFirmwareImageText).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    bfu.blnNewerImageNoticeLogged = true;
}

void FirmwarePanel::FU_ShowUtilityInstructions()
{
    FU_txtFlashUtility->clear();
    QString text;
    for (const QString& line : UtilityInstructions())
        text += line + QLatin1Char('\n');
    FU_txtFlashUtility->setPlainText(text);
}

void FirmwarePanel::FU_chkRestoreFactoryDefaults_Click()
{
    if (FU_chkRestoreFactoryDefaults->isChecked() && !Flag(m_host.mblnSuppressRestoreWarning)) {
        MsgBox(QString::fromLatin1(kRestoreFactoryDefaultsText), vbOKOnly + vbInformation,
               QString::fromLatin1(kRestoreFactoryDefaultsTitle));
        return;
    }
    SetFlag(m_host.mblnSuppressRestoreWarning, false);
}

void FirmwarePanel::FU_cmdUpdateFlash_Click()
{
    const bool bulk = BFUState().gblnBFURunning;
    const QString displayText = FU_cboFirmwareImage->currentText();
    // A run flashes the file chosen for it and no other, also when this list leaves it out or the
    // file has gone; a missing file ends the target with the file error.
    const QString path = bulk ? BFUState().gstrBFUFirmwareImagePath : SelectedImagePath();
    if (!bulk) {
        // The offer's boxes run the connection flow: the image chosen in this connection is
        // flashed in no other (the same unit reconnected included).
        // Without a connection at the start the write reports it (VL_Not_Present).
        const DeviceBinding device(Controller());
        const bool connectedAtStart = device.StillConnected();
        OfferDhcpConfiguration(displayText);
        if (connectedAtStart ? !device.StillConnected() : Connected())
            return;
    }
    // Once the program is ending (the offer's question may have been answered by it) no write
    // starts.
    if (!DeviceWritesMayStart())
        return;

    m_updateRunning = true;
    QuietMainWindow();
    SetFlag(m_host.blnSuspendPolling, true);
    SetFlag(m_host.mblnExpectDisconnect, true);
    SetFlag(m_host.mblnSkipVLInitialize, false);
    if (bulk)
        WriteLogEntry(BulkImageLine(kAttemptingDownloadLine, path));

    const qint32 result = WriteFlash(path);
    ReportResult(result, path);
    RestoreMainWindow();
    m_updateRunning = false;

    if (Flag(m_host.mblnSkipVLInitialize))
        Call(m_host.RestartVL, true, true);
    else if (bulk)
        EndFailedBulkTarget(result);
    else if (Connected())
        Call(m_host.showPanelTitle);  // the link the update kept: no download is under way
}

QString FirmwarePanel::SelectedImagePath() const
{
    const QString listed = FU_cboFirmwareImage->currentData().toString();
    return listed.isEmpty() ? FirmwareImagePath(FU_cboFirmwareImage->currentText()) : listed;
}

void FirmwarePanel::SetFirmwareImage(const QString& text, const QString& path)
{
    if (!m_entered)
        return;
    int index = FU_cboFirmwareImage->findData(path);
    if (index < 0) {
        FU_cboFirmwareImage->addItem(text, path);
        index = FU_cboFirmwareImage->count() - 1;
    }
    FU_cboFirmwareImage->setCurrentIndex(index);
}

void FirmwarePanel::SetFirmwareImageText(const QString& text)
{
    const int index = FU_cboFirmwareImage->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        FU_cboFirmwareImage->setCurrentIndex(index);
}

bool FirmwarePanel::TickRestoreFactoryDefaults()
{
    m_waitingRestoreTick.emplace(Controller());
    return MakeWaitingRestoreTick();
}

bool FirmwarePanel::MakeWaitingRestoreTick()
{
    if (!m_waitingRestoreTick)
        return false;
    if (!m_waitingRestoreTick->StillConnected()) {
        m_waitingRestoreTick.reset();
        return false;
    }
    if (!m_entered)
        return false;
    m_waitingRestoreTick.reset();
    SetFlag(m_host.mblnSuppressRestoreWarning, true);
    SetRestoreBox(true);
    return true;
}

void FirmwarePanel::ConnectionSetUp()
{
    m_waitingRestoreTick.reset();
    SetRestoreBox(false);
}

bool FirmwarePanel::Connected() const
{
    const clsEthernetController* vl = Controller();
    return vl && vl->ConnectionState() == vlConnected;
}

clsEthernetController* FirmwarePanel::Controller() const
{
    return m_host.controller ? m_host.controller() : nullptr;
}

void FirmwarePanel::SetListEditable(bool editable)
{
    // The entries carry no item data, so only the background and the lock change.
    SelectComboItemByData(FU_cboFirmwareImage, 0, editable);
}

void FirmwarePanel::OfferDhcpConfiguration(const QString& displayText)
{
    clsEthernetController* vl = Controller();
    if (!vl)
        return;
    const auto info = vl->GeneralInformation();
    const auto par = vl->Parameter_1();
    if (!info || !par)
        return;
    if (!OffersDhcpConfiguration(displayText, info->strFirmware_Version(), par->strIP_Address()))
        return;
    if (MsgBox(QString::fromLatin1(kDhcpOfferText), vbYesNo) != vbYes)
        return;
    if (m_showIPConfiguration) {
        m_showIPConfiguration();
        return;
    }
    IPConfigurationHost host;
    host.controller = m_host.controller;
    host.blnIPSettingsChanged = m_host.blnIPSettingsChanged;
    ShowIPConfiguration(std::move(host), window());
}

void FirmwarePanel::QuietMainWindow()
{
    FU_cmdUpdateFlash->setEnabled(false);
    Call(m_host.setActivityText, QString::fromLatin1(kDownloadingFirmwareText));
    Call(m_host.setBusyCursor, true);
    QCoreApplication::processEvents();
    Call(m_host.repaint);
    Call(m_host.setWindowEnabled, false);
}

qint32 FirmwarePanel::WriteFlash(const QString& path)
{
    // A run writes each unit's own settings with the image, never the factory defaults.
    const bool useFactoryDefaults = FU_chkRestoreFactoryDefaults->isChecked() && !BFUState().gblnBFURunning;
    // The device comes back with the factory address settings: no reconnection to the old one.
    if (useFactoryDefaults)
        SetFlag(m_host.blnIPSettingsChanged, true);
    clsEthernetController* vl = Controller();
    if (!vl)
        return VL_Not_Present;
    const qint32 result = vl->Write_Flash(useFactoryDefaults, path, false);
    // A flashed unit needs no reset when the program leaves it; one the update did not reach (a
    // refusal with nothing sent) still does.
    Call(m_host.settleOwedReset);
    return result;
}

void FirmwarePanel::ReportResult(qint32 result, const QString& path)
{
    if (BFUState().gblnBFURunning) {
        WriteTargetResult(BulkResultLine(result, path));
        return;
    }
    // Read before the box, whose loop lets the connection change.
    const bool reachedUnit = result == Flash_Error && RefusalOf(Controller()) == WriteRefusal::None;
    ShowFlashResultMessage(result, FlashErrorTail::FirmwareWrite, Controller());
    // After a failed flash that reached the unit (it may be half written) the program stays away
    // from the device until the operator returns. One refused, or whose requests never reached
    // the unit, left it as it was: the connection stays, and the operator goes on with it.
    if (reachedUnit)
        SetFlag(m_host.mblnSkipVLInitialize, true);
}

QString FirmwarePanel::BulkResultLine(qint32 result, const QString& path) const
{
    if (result == No_Errors)
        return BulkImageLine(kDownloadSuccessfulLine, path);
    if (result == User_Stopped)
        return BulkImageLine(kOldFirmwareNotFlashedLine, path);
    const clsEthernetController* vl = Controller();
    switch (result == Flash_Error ? RefusalOf(vl) : WriteRefusal::None) {
    case WriteRefusal::LostRecords: {
        const auto info = vl->GeneralInformation();
        const bool backup = info && info->strWhich_Par() == QLatin1String("backup");
        return BulkImageLine(backup ? kBackupSetNotFlashedLine : kNoParameterSetNotFlashedLine, path);
    }
    case WriteRefusal::UnitNotIdentified:
        return BulkImageLine(kNotIdentifiedNotFlashedLine, path);
    case WriteRefusal::NotStarted:
        return BulkImageLine(kNotStartedNotFlashedLine, path);
    default:
        break;
    }
    // The title of the box a single update would show says what went wrong.
    const auto message = FlashResultMessages(result, FlashErrorTail::FirmwareWrite);
    return BulkImageLine(kDownloadFailedLine, path) + (message ? QStringLiteral(" (%1)").arg(message->title) : QString());
}

void FirmwarePanel::RestoreMainWindow()
{
    Call(m_host.setWindowEnabled, true);
    Call(m_host.setBusyCursor, false);
    Call(m_host.repaint);
    SetFlag(m_host.blnSuspendPolling, false);
    SetFlag(m_host.mblnExpectDisconnect, false);
    SetRestoreBox(false);
    // A panel left while the update ran (the device restarted) keeps the leave step's state.
    if (m_entered)
        FU_cmdUpdateFlash->setEnabled(true);
}

void FirmwarePanel::SetRestoreBox(bool ticked)
{
    {
        const QSignalBlocker blocker(FU_chkRestoreFactoryDefaults);
        FU_chkRestoreFactoryDefaults->setChecked(ticked);
    }
    FU_chkRestoreFactoryDefaults_Click();
}

void FirmwarePanel::EndFailedBulkTarget(qint32 result)
{
    // A target whose update did not succeed is still connected; dropping the link (as the
    // restart after a good flash does) lets the run go on with the next target.
    clsEthernetController* vl = Controller();
    if (result == No_Errors || !vl || vl->ConnectionState() != vlConnected)
        return;
    SetFlag(m_host.mblnExpectDisconnect, true);
    vl->Disconnect();
    // Expected for this end only: the next target's own loss is a loss.
    SetFlag(m_host.mblnExpectDisconnect, false);
}

void FirmwarePanel::SetFlag(bool* flag, bool value)
{
    if (flag)
        *flag = value;
}

bool FirmwarePanel::Flag(const bool* flag)
{
    return flag && *flag;
}

}  // namespace vl::app
