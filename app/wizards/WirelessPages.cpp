/*
 * Builds and drives three wizard frames that fill in the run's wireless profile: the network name
 * (frame 4), the channel (frame 5) and WEP encryption (frame 6). Each page builds its controls on
 * its panel frame when it is constructed. ArrivalSetUp copies profile values into the controls,
 * and NextStep checks them, writes them back and sets the run's next frame. WirelessPageBase
 * supplies the profile, the controller, GoTo and Refuse; Refuse shows an error and points the run
 * back at the page's own frame. With no run or profile, most handlers return without touching
 * anything, and InstallWirelessPages registers the pages only once.
 */
#include "wizards/WirelessPages.h"

#include "editor/frmConfigureKeys.h"
#include "editor/WirelessPanelValues.h"
#include "editor/frmSelectNetwork.h"
#include "program/ConnectionFlow.h"
#include "program/clsWirelessProfile.h"
#include "widgets/ChannelEntry.h"
#include "widgets/EditorControls.h"
#include "wizards/WizardCodes.h"
#include "wizards/WizardPageControls.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "common/NetworkTypes.h"
#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vl::app {

namespace {

// ACK timer values written to the profile. Only an exact 2500 is read back as "more than 12 miles
// apart"; any other stored value makes the name page choose No.
constexpr qint32 kNormalAckTimer = 324;
constexpr qint32 kLongDistanceAckTimer = 2500;

// The channel combo's minimum contents length, in characters.
constexpr int kChannelTextLength = 10;  // "Channel 16"
// Indexes in the panel's shared option array for the distance question's Yes and No.
constexpr int kDistanceYesOption = 9;
constexpr int kDistanceNoOption = 10;

// Indexes into WZ_optEncryption.
constexpr int kEncryptionYes = 0;
constexpr int kEncryptionNo = 1;

// The only stored key lengths a row displays, labelled 64-bit and 128-bit; any other length shows
// an empty row.
constexpr qint32 k64BitKeyLength = 5;
constexpr qint32 k128BitKeyLength = 13;

// Shown for an infrastructure profile that has no name, and stored back as an empty name.
const QString kAnyNetwork = QStringLiteral("any");

// Case-insensitive, so "Any" and "ANY" count as well.
bool IsAnyNetwork(const QString& name) { return name.toLower() == kAnyNetwork; }

QPushButton* PageButton(QWidget* parent, const QString& name, const QString& caption, const char* tip)
{
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setToolTip(QString::fromLatin1(tip));
    return button;
}

}  // namespace

// Shared.

WirelessPageBase::WirelessPageBase(WizardPanel& panel, qint32 frame) : m_panel(panel), m_frame(frame) {}

// Null when the engine has no current run, so callers must check before use.
std::shared_ptr<clsWirelessProfile> WirelessPageBase::Profile() const
{
    const std::shared_ptr<clsWizard> run = m_panel.Engine().mobjWizard();
    return run ? run->Wireless_Profile() : nullptr;
}

// The host's controller callback may be unset, which gives null; the dialogs receive that null as
// it stands.
clsEthernetController* WirelessPageBase::Controller() const
{
    const auto& controller = m_panel.Host().controller;
    return controller ? controller() : nullptr;
}

// With no run, nothing records the move.
void WirelessPageBase::GoTo(qint32 next) const
{
    if (const std::shared_ptr<clsWizard> run = m_panel.Engine().mobjWizard())
        run->set_lngCurrentFrame(next);
}

// Shows the refusal first, then leaves the run on this page's frame, so Next does not advance.
void WirelessPageBase::Refuse(const char* refusal) const
{
    MsgBox(QString::fromLatin1(refusal), vbOKOnly + vbCritical);
    GoTo(m_frame);
}

// Frame 4: the network name.

NetworkNamePage::NetworkNamePage(WizardPanel& panel) : WirelessPageBase(panel, kNetworkNameFrame)
{
    QGroupBox* frame = panel.WZ_frmMain(kNetworkNameFrame);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(WizardLabel(frame, 7,
        "Enter the name of the network you will be joining or scan for any networks that already exist."));

    // The label and the Scan button are never visible together; see ShowDistanceQuestion.
    WZ_lblNetworkName = WizardLabel(frame, 52, "Network Name:");
    WZ_lblNetworkName->setWordWrap(false);
    WZ_txtNetworkName = Named(new QLineEdit(frame), QStringLiteral("WZ_txtNetworkName"));
    // Starts with the infrastructure capacity; ArrivalSetUp and NextStep reset it for the
    // profile's actual type.
    AcceptNetworkName(WZ_txtNetworkName, NetworkNameCapacity(kNetworkTypeInfrastructure));
    WZ_cmdScanNetworks = PageButton(frame, QStringLiteral("WZ_cmdScanNetworks"), QStringLiteral("Scan"),
        "Allows you to scan for any existing wireless networks you can connect to.");
    // The frame is the connection's context, so the handler is dropped together with the frame.
    QObject::connect(WZ_cmdScanNetworks, &QPushButton::clicked, frame, [this] { WZ_cmdScanNetworks_Click(); });
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(WZ_lblNetworkName);
    nameRow->addWidget(WZ_txtNetworkName, 1);
    nameRow->addWidget(WZ_cmdScanNetworks);
    layout->addLayout(nameRow);

    WZ_lblDistance = WizardLabel(frame, 51, "Are the two Vexlos going to be greater than 12 miles apart?");
    layout->addWidget(WZ_lblDistance);
    panel.AddOption(kDistanceYesOption, kNetworkNameFrame, QStringLiteral("Yes"));
    // No is the default answer until a profile's ACK timer says otherwise.
    panel.AddOption(kDistanceNoOption, kNetworkNameFrame, QStringLiteral("No"))->setChecked(true);
    layout->addStretch(1);
    // Starts in the infrastructure form: Scan shown, the label and the distance question hidden.
    ShowDistanceQuestion(false);
}

// True gives the peer-to-peer/bridge form (label and distance question, no Scan); false gives the
// infrastructure form (Scan only).
void NetworkNamePage::ShowDistanceQuestion(bool shown)
{
    WZ_cmdScanNetworks->setVisible(!shown);
    WZ_lblNetworkName->setVisible(shown);
    WZ_lblDistance->setVisible(shown);
    m_panel.WZ_optWizard[kDistanceYesOption]->setVisible(shown);
    m_panel.WZ_optWizard[kDistanceNoOption]->setVisible(shown);
}

// The title is appended even without a profile. Any network type other than the three handled
// leaves the question's visibility as it was.
void NetworkNamePage::ArrivalSetUp()
{
    m_panel.Engine().AppendPageTitle(kNetworkNameFrame);
    const std::shared_ptr<clsWirelessProfile> profile = Profile();
    if (!profile)
        return;
    const qint32 type = profile->lngNetwork_Type();
    SetFieldCapacity(WZ_txtNetworkName, NetworkNameCapacity(type));
    WZ_txtNetworkName->setText(profile->strNetwork_Name());
    if (type == kNetworkTypeInfrastructure) {
        // An infrastructure profile stored with an empty name shows "any", which NextStep turns
        // back into an empty name.
        if (WZ_txtNetworkName->text().isEmpty())
            WZ_txtNetworkName->setText(kAnyNetwork);
        ShowDistanceQuestion(false);
    } else if (type == kNetworkTypePeerToPeer || type == kNetworkTypeBridge) {
        // "any" is refused for these topologies, so it is cleared instead of shown.
        if (IsAnyNetwork(WZ_txtNetworkName->text()))
            WZ_txtNetworkName->clear();
        ShowDistanceQuestion(true);
        // For example, a timer of 324 selects No and 2500 selects Yes.
        const bool farApart = profile->lngACKTimer() == kLongDistanceAckTimer;
        m_panel.ChooseOption(farApart ? kDistanceYesOption : kDistanceNoOption);
    }
}

// Validates the name, then sets the ACK timer and name for the profile's type. A type other than
// the three handled stores nothing and sets no next frame.
void NetworkNamePage::NextStep()
{
    const std::shared_ptr<clsWirelessProfile> profile = Profile();
    if (!profile)
        return;
    const QString name = WZ_txtNetworkName->text();
    const qint32 type = profile->lngNetwork_Type();
    // A bridge's name has one character less room than another network's.
    SetFieldCapacity(WZ_txtNetworkName, NetworkNameCapacity(type));
    // FitsField checks against the capacity set just above, so a name that fits one type can be
    // refused for another.
    if (name.isEmpty() || !FitsField(WZ_txtNetworkName)) {
        Refuse("You must enter a valid network name for the Vexlo to join!");
        return;
    }
    if (type == kNetworkTypeInfrastructure) {
        // Any spelling of "any" is stored as an empty name.
        profile->set_strNetwork_Name(IsAnyNetwork(name) ? QString() : name);
        // Infrastructure always resets the timer to normal, whatever the distance options say.
        profile->set_lngACKTimer(kNormalAckTimer);
        // An access point gives the channel: the channel page is skipped.
        GoTo(kEncryptionFrame);
    } else if (type == kNetworkTypePeerToPeer || type == kNetworkTypeBridge) {
        if (IsAnyNetwork(name)) {
            Refuse("The network name 'any' is not valid in the selected network topology!");
            return;
        }
        // The hidden options are read only for these two topologies, where they are shown.
        const bool farApart = m_panel.WZ_optWizard[kDistanceYesOption]->isChecked();
        profile->set_lngACKTimer(farApart ? kLongDistanceAckTimer : kNormalAckTimer);
        profile->set_strNetwork_Name(name);
        GoTo(kChannelFrame);
    }
}

// Opens the network list, then copies its chosen name and channel into the page and the profile.
void NetworkNamePage::WZ_cmdScanNetworks_Click()
{
    const std::shared_ptr<clsWirelessProfile> profile = Profile();
    if (!profile)
        return;
    // The list leaves the selected network as it was unless the operator picks one; filled with
    // the page's own values, it hands them back unchanged when nothing is picked.
    Network& selected = ProgramConnectionGlobals().gudtSelectedNetwork;
    selected.Network_Name = WZ_txtNetworkName->text();
    selected.Channel_ID = profile->lngChannel_ID();
    {
        // Scoped so the dialog is gone before the shared selection is read back.
        frmSelectNetwork list(Controller(), m_panel.window());
        list.exec();
    }
    const Network& picked = ProgramConnectionGlobals().gudtSelectedNetwork;
    WZ_txtNetworkName->setText(picked.Network_Name);
    // The channel is stored right away; the channel page later preselects it on arrival.
    profile->set_lngChannel_ID(picked.Channel_ID);
    m_panel.WZ_cmdNext->setFocus();
}

// Frame 5: the channel.

ChannelPage::ChannelPage(WizardPanel& panel) : WirelessPageBase(panel, kChannelFrame)
{
    QGroupBox* frame = panel.WZ_frmMain(kChannelFrame);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(WizardLabel(frame, 8,
        "Please choose the Channel on which the network will use for communications."));
    layout->addWidget(WizardLabel(frame, 9,
        "Note: If the network you have selected was scanned on the last screen, do not change the Channel Id."));
    QLabel* channelLabel = WizardLabel(frame, 10, "Channel Id:");
    channelLabel->setWordWrap(false);
    WZ_cmbChannelId = Named(new QComboBox(frame), QStringLiteral("WZ_cmbChannelId"));
    // Wide enough for "Channel 16" however the list was filled.
    WZ_cmbChannelId->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    WZ_cmbChannelId->setMinimumContentsLength(kChannelTextLength);
    auto* row = new QHBoxLayout;
    row->addWidget(channelLabel);
    row->addWidget(WZ_cmbChannelId);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);

    // A channel entry supplied by the host is shared; otherwise the page makes its own, owned by
    // the frame.
    m_channelEntry = panel.Host().channelEntry;
    if (!m_channelEntry)
        m_channelEntry = new ChannelEntry(frame);
    m_channelEntry->Watch(WZ_cmbChannelId);
}

void ChannelPage::ArrivalSetUp()
{
    m_panel.Engine().AppendPageTitle(kChannelFrame);
    // The list is refilled on each arrival from the device's channel list; with no controller or
    // no information it stays as it was.
    if (const clsEthernetController* vl = Controller()) {
        if (const auto info = vl->GeneralInformation())
            FillChannelList(WZ_cmbChannelId, info->lngChannelList());
    }
    const std::shared_ptr<clsWirelessProfile> profile = Profile();
    if (!profile)
        return;
    const qint32 channel = profile->lngChannel_ID();
    // Zero means no channel is chosen yet: the first entry is picked, and an empty list keeps the
    // index at -1.
    if (channel == 0) {
        if (WZ_cmbChannelId->count() > 0)
            WZ_cmbChannelId->setCurrentIndex(0);
    } else {
        // A channel the device does not offer leaves nothing selected.
        WZ_cmbChannelId->setCurrentIndex(WZ_cmbChannelId->findData(channel));
    }
}

void ChannelPage::NextStep()
{
    const std::shared_ptr<clsWirelessProfile> profile = Profile();
    if (!profile)
        return;
    // An index of -1 means an empty list or a stored channel the device lacks.
    if (WZ_cmbChannelId->currentIndex() < 0) {
        Refuse("You must choose a channel!");
        return;
    }
    // Each item's data holds the channel number, not its text.
    profile->set_lngChannel_ID(WZ_cmbChannelId->currentData().toInt());
    GoTo(kEncryptionFrame);
}

// Frame 6: encryption.

EncryptionPage::EncryptionPage(WizardPanel& panel) : WirelessPageBase(panel, kEncryptionFrame)
{
    QGroupBox* frame = panel.WZ_frmMain(kEncryptionFrame);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(WizardLabel(frame, 6, "Are you going to use WEP encryption for secure wireless communication?"));
    const std::array<QString, 2> answers = {QStringLiteral("Yes"), QStringLiteral("No")};
    for (int i = 0; i < 2; ++i) {
        auto* option = Named(new QRadioButton(answers[static_cast<std::size_t>(i)], frame),
                             QStringLiteral("WZ_optEncryption_%1").arg(i));
        QObject::connect(option, &QRadioButton::clicked, frame, [this, i] { WZ_optEncryption_Click(i); });
        layout->addWidget(option);
        WZ_optEncryption[static_cast<std::size_t>(i)] = option;
    }
    // Encryption starts off, so the key group below stays disabled until Yes is chosen.
    WZ_optEncryption[kEncryptionNo]->setChecked(true);

    WZ_frmEncryption = Named(new QGroupBox(frame), QStringLiteral("WZ_frmEncryption_0"));
    auto* rows = new QGridLayout(WZ_frmEncryption);
    // Wide enough for the longest key mask plus two characters; 12 more pixels are added for the
    // frame.
    const int keyBoxWidth = frame->fontMetrics().horizontalAdvance(QString(k128BitKeyLength + 2, QLatin1Char('*')));
    for (int i = 0; i < clsWirelessProfile::kKeyCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        WZ_optKey[k] = Named(new QRadioButton(WZ_frmEncryption), QStringLiteral("WZ_optKey_%1").arg(i));
        QObject::connect(WZ_optKey[k], &QRadioButton::clicked, frame, [this, i] { WZ_optKey_Click(i); });
        WZ_cmdConfigure[k] = PageButton(WZ_frmEncryption, QStringLiteral("WZ_cmdConfigure_%1").arg(i),
                                        QStringLiteral("Key %1").arg(i + 1),
                                        "Allows you to configure a encryption key.");
        QObject::connect(WZ_cmdConfigure[k], &QPushButton::clicked, frame, [this, i] { WZ_cmdConfigure_Click(i); });
        // A placeholder as long as the key, never the key itself.
        WZ_txtKey[k] = Named(new QLineEdit(WZ_frmEncryption), QStringLiteral("WZ_txtKey_%1").arg(i));
        WZ_txtKey[k]->setReadOnly(true);
        WZ_txtKey[k]->setEchoMode(QLineEdit::Password);
        WZ_txtKey[k]->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        // Display only: the box is read-only and cannot receive focus.
        WZ_txtKey[k]->setFocusPolicy(Qt::NoFocus);
        WZ_txtKey[k]->setFixedWidth(keyBoxWidth + 12);
        WZ_lblKey[k] = Named(new QLabel(WZ_frmEncryption), QStringLiteral("WZ_lblKey_%1").arg(i));
        WZ_lblKey[k]->setMinimumWidth(WZ_lblKey[k]->fontMetrics().horizontalAdvance(QStringLiteral("128-bit")));
        rows->addWidget(WZ_optKey[k], i, 0);
        rows->addWidget(WZ_cmdConfigure[k], i, 1);
        rows->addWidget(WZ_txtKey[k], i, 2);
        rows->addWidget(WZ_lblKey[k], i, 3);
    }
    rows->setColumnStretch(4, 1);
    WZ_frmEncryption->setEnabled(false);
    layout->addWidget(WZ_frmEncryption);
    layout->addStretch(1);
}

void EncryptionPage::ArrivalSetUp()
{
    m_panel.Engine().AppendPageTitle(kEncryptionFrame);
    WZ_ShowEncryptionKeys();
}

// With WEP off, Next goes straight to the first name frame. With WEP on, some key option must be
// checked; options for keys without a length are unchecked and disabled.
void EncryptionPage::NextStep()
{
    const std::shared_ptr<clsWirelessProfile> profile = Profile();
    if (!profile)
        return;
    if (profile->lngWEP_Status() != 1) {
        GoTo(kFirstNameFrame);
        return;
    }
    for (const QRadioButton* key : WZ_optKey) {
        if (key->isChecked()) {
            GoTo(kFirstNameFrame);
            return;
        }
    }
    Refuse("You must choose a key to use for encryption!");
}

// The index is not used: the state is read from the Yes option, then the whole page is redrawn
// from the profile.
void EncryptionPage::WZ_optEncryption_Click(int /*Index*/)
{
    const std::shared_ptr<clsWirelessProfile> profile = Profile();
    const bool on = WZ_optEncryption[kEncryptionYes]->isChecked();
    WZ_frmEncryption->setEnabled(on);
    if (profile)
        profile->set_lngWEP_Status(on ? 1 : 0);
    WZ_ShowEncryptionKeys();
}

void EncryptionPage::WZ_optKey_Click(int Index)
{
    if (const std::shared_ptr<clsWirelessProfile> profile = Profile())
        profile->set_lngWEP_Index(Index);
}

// The dialog edits the profile in place. An invalid index or a missing profile opens nothing.
void EncryptionPage::WZ_cmdConfigure_Click(int Index)
{
    const std::shared_ptr<clsWirelessProfile> profile = Profile();
    if (!profile || !clsWirelessProfile::IsValidKey(Index))
        return;
    {
        frmConfigureKeys dialog(Controller(), m_panel.window());
        qint32 key = Index;
        dialog.InitializeForm(key, *profile);
        dialog.exec();
    }
    // The key just configured becomes the key in use.
    if (profile->lngWEP_Length(Index) != 0)
        profile->set_lngWEP_Index(Index);
    WZ_ShowEncryptionKeys();
}

// The early return ends the cycle: showing the keys selects the answer, which runs the click
// handler, which shows the keys again and lands here with the option already checked.
void EncryptionPage::SelectEncryption(int Index)
{
    QRadioButton* option = WZ_optEncryption[static_cast<std::size_t>(Index)];
    if (option->isChecked())
        return;
    option->setChecked(true);
    WZ_optEncryption_Click(Index);
}

void EncryptionPage::WZ_ShowEncryptionKeys()
{
    const std::shared_ptr<clsWirelessProfile> profile = Profile();
    if (!profile)
        return;
    const bool on = profile->lngWEP_Status() == 1;
    SelectEncryption(on ? kEncryptionYes : kEncryptionNo);
    if (on) {
        // A valid index is checked and written back through the click handler; an invalid one
        // leaves the key options as they were.
        const qint32 inUse = profile->lngWEP_Index();
        if (clsWirelessProfile::IsValidKey(inUse)) {
            WZ_optKey[static_cast<std::size_t>(inUse)]->setChecked(true);
            WZ_optKey_Click(inUse);
        }
    }
    for (int i = 0; i < clsWirelessProfile::kKeyCount; ++i) {
        ShowKeyRow(*profile, i);
        QRadioButton* key = WZ_optKey[static_cast<std::size_t>(i)];
        // A key is usable only with WEP on and a nonzero stored length. Clearing an unusable one
        // means a key index left on an empty key is not accepted by Next.
        const bool usable = on && profile->lngWEP_Length(i) != 0;
        key->setEnabled(usable);
        if (!usable)
            ClearOption(key);
    }
}

// The box gets `length` masked filler characters. For example, length 13 shows thirteen mask
// characters and "128-bit", while length 7 shows nothing.
void EncryptionPage::ShowKeyRow(const clsWirelessProfile& profile, int index)
{
    const auto k = static_cast<std::size_t>(index);
    const qint32 length = profile.lngWEP_Length(index);
    if (length == k64BitKeyLength || length == k128BitKeyLength) {
        WZ_lblKey[k]->setText(length == k64BitKeyLength ? QStringLiteral("64-bit") : QStringLiteral("128-bit"));
        WZ_txtKey[k]->setText(QString(length, QLatin1Char('1')));
    } else {
        WZ_lblKey[k]->clear();
        WZ_txtKey[k]->clear();
    }
}

// The installer.

void InstallWirelessPages(WizardPanel& panel)
{
    WizardEngine& engine = panel.Engine();
    // The pages build their controls on the frames: a second installation would build them twice.
    if (dynamic_cast<NetworkNamePage*>(engine.Page(kNetworkNameFrame)))
        return;
    // The engine takes ownership of each page for its frame.
    engine.SetPage(kNetworkNameFrame, std::make_unique<NetworkNamePage>(panel));
    engine.SetPage(kChannelFrame, std::make_unique<ChannelPage>(panel));
    engine.SetPage(kEncryptionFrame, std::make_unique<EncryptionPage>(panel));
}

}  // namespace vl::app
