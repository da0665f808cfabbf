/*
 * Runs the wireless profile panel: a selector of the stored profiles in gcolProfiles, a profile
 * frame whose rows each stack a read-only display box over an entry list, and an encryption frame
 * of masked key rows. WC_LoadSettings fills the channel, network type and profile lists and shows
 * either the connected unit's own profile or the built-in one; WC_LeavePanel withdraws the tab
 * stops and empties the type list; WC_ApplySettings writes the chosen stored profile into the
 * unit's Parameter_1 once its questions are answered. Every profile shown passes through
 * gobjCurrentProfile, and ShowCurrentProfile picks one of three arrangements (infrastructure,
 * peer-to-peer, bridge) from its network type, read-only or editable. The globals
 * gblnProfileEditOpen, gblnProfileAddMode and gblnProfileEditMode gate reloading and applying, and
 * m_tabIndex holds the tab order that each arrangement rearranges.
 */
#include "editor/WirelessPanel.h"

#include "editor/ProfileStore.h"
#include "editor/WirelessPanelValues.h"
#include "editor/frmConfigureKeys.h"
#include "program/ConnectionFlow.h"
#include "program/modGeneral.h"
#include "widgets/ChannelEntry.h"
#include "widgets/EditorControls.h"

#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace vl::app {

namespace {

constexpr qint32 kWirelessDirection = 1;  // GeneralInformation.lngDirection: the PC is on the radio side
// Compared with GeneralInformation's encryption capability: a card at or below this value takes
// only 64-bit keys, so a longer key in the profile raises the 64-bit card question.
constexpr qint32 k64BitCard = 64;
// Key lengths in bytes that mark a 64-bit and a 128-bit key; ShowKeyRow shows a key of any other
// length, 0 included, as an empty row.
constexpr qint32 k64BitKeyLength = 5;
constexpr qint32 k128BitKeyLength = 13;

// The display boxes, key rows and lists take the panel's font; these keep the rows even.
constexpr int kKeyBoxChars = 13;

const char* const kSelectProfileText = "You must select a valid profile!";
const char* const kTypeChangeText =
    "Reconfiguring the network type while configuring the VL wirelessly will cause loss\r\n"
    "of communication to the Vantelo. Are you sure you want to continue?";
const char* const k64BitCardText =
    "One of your encryption keys is configured for a 128-bit card and the\r\n"
    "current card attached can only use 64-bit encryption!\r\n"
    "Are you sure you want to keep these settings?";

// Plain-text format, so a caption or a profile-derived text is never read as rich-text markup.
QLabel* PlainLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = Named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A box whose text is read and selected but never typed into; never reached with Tab.
QLineEdit* DisplayBox(const QString& name, QWidget* parent)
{
    auto* box = Named(new QLineEdit(parent), name);
    box->setFocusPolicy(Qt::ClickFocus);
    // Locked from the start; the arrangements switch between a display box and its list and never
    // unlock the box itself.
    SetTextBoxLocked(box, true);
    return box;
}

QComboBox* List(const QString& name, QWidget* parent)
{
    auto* list = Named(new QComboBox(parent), name);
    // Click focus keeps the list out of the Tab chain until SetPanelTabStops or SetTabStop gives
    // it a tab stop.
    list->setFocusPolicy(Qt::ClickFocus);
    return list;
}

// A button as wide as its caption needs, at least `minimumChars` average characters.
QPushButton* Button(const QString& caption, const QString& name, QWidget* parent, int minimumChars = 7)
{
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setFocusPolicy(Qt::ClickFocus);
    // The '&' of a mnemonic is not drawn, so it is removed before measuring. For example, with an
    // average character width of 6 and "Add" measuring 20, the width is max(20, 42) + 12 + 8 = 62
    // pixels.
    const QFontMetrics metrics = button->fontMetrics();
    const int text = std::max(metrics.horizontalAdvance(QString(caption).remove(QLatin1Char('&'))),
                              metrics.averageCharWidth() * minimumChars);
    button->setFixedWidth(text + 2 * metrics.averageCharWidth() + 8);
    return button;
}

// Hidden controls keep their place, so that showing and hiding rows moves nothing.
void KeepPlaceWhenHidden(QWidget* control)
{
    QSizePolicy policy = control->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    control->setSizePolicy(policy);
}

void SetTabStop(QWidget* control, bool tabStop)
{
    // A list that is a tab stop also takes focus from the wheel, other controls from Tab and
    // click. Click focus alone keeps a control clickable but outside the Tab chain.
    const Qt::FocusPolicy reached = qobject_cast<QComboBox*>(control) ? Qt::WheelFocus : Qt::StrongFocus;
    control->setFocusPolicy(tabStop ? reached : Qt::ClickFocus);
}

// Where a text goes in a list kept in alphabetical order, letter case aside (ties by case).
int SortedPosition(const QComboBox* list, const QString& text)
{
    // A linear scan that assumes the list is already in this order, so each insertion keeps it
    // sorted. For example, inserting "beta" into "alpha", "Beta" compares equal to "Beta" without
    // case, but "Beta" is not greater with case ('B' sorts before 'b'), so the result is 2: after
    // it. Inserting "Beta" into "beta" returns 0: before it.
    for (int i = 0; i < list->count(); ++i) {
        const QString entry = list->itemText(i);
        const int order = QString::compare(entry, text, Qt::CaseInsensitive);
        if (order > 0 || (order == 0 && QString::compare(entry, text, Qt::CaseSensitive) > 0))
            return i;
    }
    return list->count();
}

}  // namespace

int FindExactEntry(const QComboBox* list, const QString& text)
{
    // Case-sensitive, unlike findText with Qt::MatchFixedString, which the loader uses and which
    // ignores case; -1 when no entry matches.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == text)
            return i;
    return -1;
}

int InsertSortedEntry(QComboBox* list, const QString& text)
{
    const int at = SortedPosition(list, text);
    // Inserting into an empty list makes the new entry current, so signals are blocked to keep the
    // handlers from running mid-fill.
    const QSignalBlocker quiet(list);
    list->insertItem(at, text);
    return at;
}

WirelessPanel::WirelessPanel(WirelessPanelHost host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("WirelessPanel"));
    // Uses the host's ChannelEntry when it supplies one; otherwise the panel creates one as its
    // own child.
    m_channelEntry = m_host.channelEntry ? m_host.channelEntry : new ChannelEntry(this);
    // Must run before ConnectHandlers and before the tab list below, since both read the control
    // pointers BuildControls sets.
    BuildControls();
    ConnectHandlers();
    m_tabIndex = {WC_cboCurrentProfile, WC_cmdAdd,          WC_cmdEdit,          WC_cmdDelete,
                  WC_txtProfileName,    WC_cboNetworkType,  WC_cboNetworkName,   WC_cboChannelID,
                  WC_txtPartnerName,    WC_cboDistance,     WC_chkEncryptionEnabled};
    // The key buttons follow the encryption box, then the key selector and the buttons row;
    // WC_UpdateEncryptionControls later moves the key buttons and the selector to fixed positions.
    m_tabIndex.insert(m_tabIndex.end(), WC_cmdConfigure.begin(), WC_cmdConfigure.end());
    m_tabIndex.insert(m_tabIndex.end(), {WC_cboUseWEPKey, WC_cmdScanNetworks, WC_cmdCancel, WC_cmdOK});
    ApplyTabOrder();
    m_editShown = ControlsAsLoaded({WC_txtProfileName, WC_cboNetworkType, WC_cboNetworkName, WC_cboChannelID,
                                    WC_txtPartnerName, WC_cboDistance, WC_chkEncryptionEnabled, WC_cboUseWEPKey});
}

// Building the controls.

void WirelessPanel::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto* selector = new QHBoxLayout;
    WC_lblCurrentProfile = PlainLabel(QStringLiteral("Current Profile:"), QStringLiteral("WC_lblCurrentProfile"), this);
    WC_cboCurrentProfile = List(QStringLiteral("WC_cboCurrentProfile"), this);
    WC_cboCurrentProfile->setToolTip(QStringLiteral("Selects the wireless profile to use."));
    WC_cmdAdd = Button(QStringLiteral("&Add"), QStringLiteral("WC_cmdAdd"), this);
    WC_cmdAdd->setToolTip(QStringLiteral("Adds a new wireless profile."));
    WC_cmdEdit = Button(QStringLiteral("&Edit"), QStringLiteral("WC_cmdEdit"), this);
    WC_cmdEdit->setToolTip(QStringLiteral("Edits the selected wireless profile."));
    WC_cmdDelete = Button(QStringLiteral("&Delete"), QStringLiteral("WC_cmdDelete"), this);
    WC_cmdDelete->setToolTip(QStringLiteral("Deletes the selected wireless profile."));
    selector->addWidget(WC_lblCurrentProfile);
    // The profile list takes the spare width of the selector row; the three buttons keep the fixed
    // widths Button gave them.
    selector->addWidget(WC_cboCurrentProfile, 1);
    selector->addWidget(WC_cmdAdd);
    selector->addWidget(WC_cmdEdit);
    selector->addWidget(WC_cmdDelete);
    layout->addLayout(selector);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(6);
    columns->addWidget(BuildProfileFrame(), 1);
    auto* encryption = new QVBoxLayout;
    WC_chkEncryptionEnabled = Named(new QCheckBox(QStringLiteral("Encryption Enabled"), this),
                                    QStringLiteral("WC_chkEncryptionEnabled"));
    WC_chkEncryptionEnabled->setToolTip(QStringLiteral("Turns WEP encryption on or off for this profile."));
    WC_chkEncryptionEnabled->setFocusPolicy(Qt::ClickFocus);
    KeepPlaceWhenHidden(WC_chkEncryptionEnabled);
    // Hidden until an arrangement's ShowCommonRows shows it, and it keeps its place meanwhile, so
    // the frame below does not move up.
    WC_chkEncryptionEnabled->setVisible(false);
    encryption->addWidget(WC_chkEncryptionEnabled);
    encryption->addWidget(BuildEncryptionFrame());
    encryption->addStretch(1);
    columns->addLayout(encryption, 0);
    layout->addLayout(columns);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    WC_cmdScanNetworks = Button(QStringLiteral("Scan "), QStringLiteral("WC_cmdScanNetworks"), this);
    WC_cmdScanNetworks->setToolTip(QStringLiteral("Lists the wireless networks the VL can hear."));
    WC_cmdCancel = Button(QStringLiteral("Cancel"), QStringLiteral("WC_cmdCancel"), this);
    WC_cmdCancel->setToolTip(QStringLiteral("Discards the changes to this profile."));
    WC_cmdOK = Button(QStringLiteral("OK"), QStringLiteral("WC_cmdOK"), this);
    WC_cmdOK->setToolTip(QStringLiteral("Stores this profile."));
    // The scan, Cancel and OK buttons start disabled and keep their place when hidden, so the row
    // does not shift as arrangements change.
    for (QPushButton* button : {WC_cmdScanNetworks, WC_cmdCancel, WC_cmdOK}) {
        KeepPlaceWhenHidden(button);
        button->setEnabled(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

QGroupBox* WirelessPanel::BuildProfileFrame()
{
    frmSubWireless = Named(new QGroupBox(this), QStringLiteral("frmSubWireless"));
    auto* grid = new QGridLayout(frmSubWireless);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setColumnStretch(1, 1);
    QWidget* frame = frmSubWireless;

    WC_lblProfileName = PlainLabel(QStringLiteral("Profile Name:"), QStringLiteral("WC_lblProfileName"), frame);
    WC_txtProfileName = Named(new QLineEdit(frame), QStringLiteral("WC_txtProfileName"));
    WC_txtProfileName->setToolTip(QStringLiteral("Displays/sets the name of the wireless profile."));
    AcceptRecordText(WC_txtProfileName, kNameLength);
    WC_txtProfileName->setFocusPolicy(Qt::ClickFocus);
    // Locked until ShowCommonRows unlocks it for an editable arrangement.
    SetTextBoxLocked(WC_txtProfileName, true);

    WC_lblNetworkType = PlainLabel(QStringLiteral("Network Type:"), QStringLiteral("WC_lblNetworkType"), frame);
    WC_txtNetworkType = DisplayBox(QStringLiteral("WC_txtNetworkType"), frame);
    WC_cboNetworkType = List(QStringLiteral("WC_cboNetworkType"), frame);
    WC_cboNetworkType->setToolTip(QStringLiteral("Selects the type of wireless network."));

    WC_lblNetworkName = PlainLabel(QStringLiteral("Network Name:"), QStringLiteral("WC_lblNetworkName"), frame);
    WC_txtNetworkName = DisplayBox(QStringLiteral("WC_txtNetworkName"), frame);
    WC_cboNetworkName = List(QStringLiteral("WC_cboNetworkName"), frame);
    WC_cboNetworkName->setToolTip(QStringLiteral("Displays/sets the name of the wireless network (\"any\" for any network)."));
    // Editable, so that a network name not in the list can be typed; the list offers the names of
    // stored profiles plus "any".
    WC_cboNetworkName->setEditable(true);
    // The typed name is kept as typed: never completed from the list, never added to it by Enter.
    WC_cboNetworkName->setCompleter(nullptr);
    WC_cboNetworkName->setInsertPolicy(QComboBox::NoInsert);
    AcceptNetworkName(WC_cboNetworkName->lineEdit(), kNameLength);

    WC_lblChannelID = PlainLabel(QStringLiteral("Channel ID:"), QStringLiteral("WC_lblChannelID"), frame);
    WC_txtChannelID = DisplayBox(QStringLiteral("WC_txtChannelID"), frame);
    WC_cboChannelID = List(QStringLiteral("WC_cboChannelID"), frame);
    WC_cboChannelID->setToolTip(QStringLiteral("Selects the radio channel (type its number)."));
    m_channelEntry->Watch(WC_cboChannelID);

    WC_lblPartnerName = PlainLabel(QStringLiteral("Partner Name:"), QStringLiteral("WC_lblPartnerName"), frame);
    WC_txtPartnerName = Named(new QLineEdit(frame), QStringLiteral("WC_txtPartnerName"));
    WC_txtPartnerName->setToolTip(QStringLiteral("Displays/sets the name of the partner VL of the bridge."));
    AcceptRecordText(WC_txtPartnerName, kNameLength);
    WC_txtPartnerName->setFocusPolicy(Qt::ClickFocus);
    SetTextBoxLocked(WC_txtPartnerName, true);

    WC_lblDistance = PlainLabel(QStringLiteral("Distance:"), QStringLiteral("WC_lblDistance"), frame);
    WC_txtDistance = DisplayBox(QStringLiteral("WC_txtDistance"), frame);
    WC_cboDistance = List(QStringLiteral("WC_cboDistance"), frame);
    WC_cboDistance->setToolTip(QStringLiteral("Selects the range of the bridge."));
    {
        const QSignalBlocker quiet(WC_cboDistance);
        WC_cboDistance->addItem(QString::fromLatin1(kNormalRangeText));
        WC_cboDistance->addItem(QString::fromLatin1(kExtendedRangeText));
    }

    struct Row {
        QLabel* label;
        QWidget* display;
        QWidget* list;
    };
    const std::array<Row, 6> rows{{{WC_lblProfileName, WC_txtProfileName, nullptr},
                                   {WC_lblNetworkType, WC_txtNetworkType, WC_cboNetworkType},
                                   {WC_lblNetworkName, WC_txtNetworkName, WC_cboNetworkName},
                                   {WC_lblChannelID, WC_txtChannelID, WC_cboChannelID},
                                   {WC_lblPartnerName, WC_txtPartnerName, nullptr},
                                   {WC_lblDistance, WC_txtDistance, WC_cboDistance}}};
    int row = 0;
    for (const Row& r : rows) {
        grid->addWidget(r.label, row, 0);
        // A display box lies exactly over the list of its row: the arrangements show one of them.
        grid->addWidget(r.display, row, 1);
        KeepPlaceWhenHidden(r.label);
        KeepPlaceWhenHidden(r.display);
        if (r.list) {
            grid->addWidget(r.list, row, 1);
            KeepPlaceWhenHidden(r.list);
            // The display box takes the list's height, so swapping one for the other keeps the row
            // height.
            r.display->setFixedHeight(r.list->sizeHint().height());
        }
        ++row;
    }
    // The stretch row under the six rows keeps them packed at the top of the frame.
    grid->setRowStretch(row, 1);

    // As designed: the channel and distance rows show their display boxes, the partner row nothing.
    for (QWidget* hidden : {static_cast<QWidget*>(WC_lblChannelID), static_cast<QWidget*>(WC_cboChannelID),
                            static_cast<QWidget*>(WC_lblPartnerName), static_cast<QWidget*>(WC_txtPartnerName),
                            static_cast<QWidget*>(WC_lblDistance), static_cast<QWidget*>(WC_cboDistance)})
        hidden->setVisible(false);
    return frmSubWireless;
}

QGroupBox* WirelessPanel::BuildEncryptionFrame()
{
    frmEncryption = Named(new QGroupBox(this), QStringLiteral("frmEncryption"));
    auto* grid = new QGridLayout(frmEncryption);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setColumnStretch(1, 1);
    // Wide enough for 13 asterisks, the longest masked key ShowKeyRow writes, plus 8 pixels for
    // the frame of the box.
    const int keyBoxWidth = frmEncryption->fontMetrics().horizontalAdvance(QString(kKeyBoxChars, QLatin1Char('*'))) + 8;
    for (int i = 0; i < clsWirelessProfile::kKeyCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        WC_lblKey[k] = PlainLabel(QString(), QStringLiteral("WC_lblKey_%1").arg(i), frmEncryption);
        // Wide enough for "128-bit", the longer of the two captions, so the column does not resize
        // when a row's label changes or clears.
        WC_lblKey[k]->setMinimumWidth(WC_lblKey[k]->fontMetrics().horizontalAdvance(QStringLiteral("128-bit")));
        WC_txtKey[k] = DisplayBox(QStringLiteral("WC_txtKey_%1").arg(i), frmEncryption);
        WC_txtKey[k]->setFixedWidth(keyBoxWidth);
        WC_cmdConfigure[k] = Button(QStringLiteral("Key %1").arg(i + 1), QStringLiteral("WC_cmdConfigure_%1").arg(i),
                                    frmEncryption, 5);
        WC_cmdConfigure[k]->setToolTip(QStringLiteral("Enters WEP key %1 of this profile.").arg(i + 1));
        grid->addWidget(WC_lblKey[k], i, 0);
        grid->addWidget(WC_txtKey[k], i, 1);
        grid->addWidget(WC_cmdConfigure[k], i, 2);
    }
    WC_lblWEPIndex = PlainLabel(QStringLiteral("Use Key:"), QStringLiteral("WC_lblWEPIndex"), frmEncryption);
    WC_cboUseWEPKey = List(QStringLiteral("WC_cboUseWEPKey"), frmEncryption);
    WC_cboUseWEPKey->setToolTip(QStringLiteral("Selects the WEP key the VL uses."));
    grid->addWidget(WC_lblWEPIndex, clsWirelessProfile::kKeyCount, 0);
    // The key selector spans the box and button columns under the key rows.
    grid->addWidget(WC_cboUseWEPKey, clsWirelessProfile::kKeyCount, 1, 1, 2);
    KeepPlaceWhenHidden(frmEncryption);
    // Disabled and hidden until the loader enables it and the encryption check box shows it;
    // leaving the panel disables it again.
    frmEncryption->setEnabled(false);
    frmEncryption->setVisible(false);
    return frmEncryption;
}

void WirelessPanel::ConnectHandlers()
{
    // The operator's choice of a profile; choices made in code run the handler themselves.
    connect(WC_cboCurrentProfile, &QComboBox::activated, this, [this] { WC_cboCurrentProfile_Click(); });
    // currentIndexChanged fires for changes from code as well; ShowCurrentProfile sets
    // m_showingProfile so this handler does not switch the arrangement while a profile is being
    // shown.
    connect(WC_cboNetworkType, &QComboBox::currentIndexChanged, this, [this] { WC_cboNetworkType_Click(); });
    // toggled also fires when ShowCurrentProfile calls setChecked, which makes the controls
    // editable for a moment; the arrangement shown afterwards runs WC_UpdateEncryptionControls
    // again with the real state.
    connect(WC_chkEncryptionEnabled, &QCheckBox::toggled, this, [this] { WC_chkEncryptionEnabled_Click(); });
    for (int i = 0; i < clsWirelessProfile::kKeyCount; ++i)
        connect(WC_cmdConfigure[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { WC_cmdConfigure_Click(i); });
    connect(WC_cmdAdd, &QPushButton::clicked, this, &WirelessPanel::WC_cmdAdd_Click);
    connect(WC_cmdEdit, &QPushButton::clicked, this, &WirelessPanel::WC_cmdEdit_Click);
    connect(WC_cmdDelete, &QPushButton::clicked, this, &WirelessPanel::WC_cmdDelete_Click);
    connect(WC_cmdOK, &QPushButton::clicked, this, &WirelessPanel::WC_cmdOK_Click);
    connect(WC_cmdCancel, &QPushButton::clicked, this, &WirelessPanel::WC_cmdCancel_Click);
    connect(WC_cmdScanNetworks, &QPushButton::clicked, this, &WirelessPanel::WC_cmdScanNetworks_Click);
    // The two name boxes are watched for double-clicks, which eventFilter turns into whole-text
    // selection.
    WC_txtProfileName->installEventFilter(this);
    WC_txtPartnerName->installEventFilter(this);
}

bool WirelessPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on either name box is consumed after selecting its whole text; every other
    // event goes on to the default handling.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == WC_txtProfileName) {
            WC_txtProfileName_DblClick();
            return true;
        }
        if (watched == WC_txtPartnerName) {
            WC_txtPartnerName_DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WirelessPanel::WC_txtProfileName_DblClick() { SelectWholeText(WC_txtProfileName); }

void WirelessPanel::WC_txtPartnerName_DblClick() { SelectWholeText(WC_txtPartnerName); }

// Null when the host gave no controller callback, or when the callback itself returns null.
clsEthernetController* WirelessPanel::Controller() const { return m_host.controller ? m_host.controller() : nullptr; }

bool WirelessPanel::Connected() const
{
    const clsEthernetController* vl = Controller();
    // Connected only with a controller whose state is vlConnected; a connection still being made
    // counts as not connected.
    return vl && vl->ConnectionState() == vlConnected;
}

// The tab order.

void WirelessPanel::SetTabIndex(QWidget* control, int position)
{
    // A control not in the list is ignored, and the chain is left as it was.
    const auto at = std::find(m_tabIndex.begin(), m_tabIndex.end(), control);
    if (at == m_tabIndex.end())
        return;
    m_tabIndex.erase(at);
    // The position is clamped to the list after removal. For example, position 20 with 14 controls
    // left goes to 14, the end.
    const auto index = static_cast<std::size_t>(std::clamp<int>(position, 0, static_cast<int>(m_tabIndex.size())));
    m_tabIndex.insert(m_tabIndex.begin() + static_cast<std::ptrdiff_t>(index), control);
    ApplyTabOrder();
}

void WirelessPanel::SetTabIndexes(std::initializer_list<QWidget*> controls)
{
    // Moves the given controls to positions 0, 1, 2, … in order, so they lead the chain; the
    // others follow in their earlier order.
    int position = 0;
    for (QWidget* control : controls)
        SetTabIndex(control, position++);
}

void WirelessPanel::ApplyTabOrder()
{
    // The whole chain is set pair by pair from m_tabIndex each time, so one call after any move
    // gives Qt the full order.
    for (std::size_t k = 1; k < m_tabIndex.size(); ++k)
        setTabOrder(m_tabIndex[k - 1], m_tabIndex[k]);
}

// Loader, leave step and apply step.

void WirelessPanel::WC_LoadSettings()
{
    // Inside an open add or edit (or inside this loader) nothing is reloaded.
    if (gblnProfileEditOpen)
        return;
    // Records the controller the controls are loaded for; the apply step checks m_loaded.Changed()
    // so that a choice made here is never written into a different connection.
    m_loaded = DeviceBinding(Controller());
    m_showingUnit = false;
    // Set for the rest of the loader and cleared at its end, so a nested call to WC_LoadSettings
    // returns at once.
    gblnProfileEditOpen = true;

    if (const clsEthernetController* vl = Controller()) {
        // The channel list comes from the unit's GeneralInformation; without a controller or that
        // record, the list keeps what it held and only its first entry is selected.
        if (const auto info = vl->GeneralInformation())
            FillChannelList(WC_cboChannelID, info->lngChannelList());
    }
    if (WC_cboChannelID->count() > 0)
        WC_cboChannelID->setCurrentIndex(0);

    // The tab stops and the encryption frame are given back here, since WC_LeavePanel withdraws
    // both.
    SetPanelTabStops(true);
    frmEncryption->setEnabled(true);
    // The type list must be filled before any profile is shown, because ShowCurrentProfile selects
    // its type by the entry's index.
    FillNetworkTypes();
    // Rebuilding the lists may reselect the previous entry and show it; either branch below then
    // replaces what is shown.
    WC_FillProfileLists();

    if (Connected()) {
        ShowUnitProfile();
    } else {
        // The built-in profile, which the apply step writes into no unit.
        const int entry = WC_cboCurrentProfile->findText(QString::fromLatin1(kDefaultISProfileName), Qt::MatchFixedString);
        if (entry >= 0) {
            SelectProfileEntry(entry);
        } else {
            SelectNoEntry();
            WC_ShowProfile(QString());
        }
    }
    // With no selection (no built-in entry, or a unit profile not in the list), there is nothing
    // to edit or delete.
    if (WC_cboCurrentProfile->currentText().isEmpty()) {
        WC_cmdEdit->setEnabled(false);
        WC_cmdDelete->setEnabled(false);
    }
    WC_cboCurrentProfile->setFocus();
    gblnProfileEditOpen = false;
}

void WirelessPanel::ShowUnitProfile()
{
    // Non-null here: the loader calls this only when Connected() holds.
    clsEthernetController* vl = Controller();
    const std::shared_ptr<clsParameter_1> par = vl->Parameter_1();
    {
        // Shown as read: the acknowledgement timer a read repairs stays as the unit holds it.
        const HeldRecordsLook look(vl);
        // A controller without a Parameter_1 record gives an empty profile, which shows as
        // infrastructure with the network "any".
        m_unitProfile = par ? clsWirelessProfile::OfUnit(*par) : clsWirelessProfile();
    }
    // The entry of the unit's profile name; none when the list has no such entry, so that no
    // profile selected before (another unit's) stands for this one.
    const QString name = m_unitProfile.strProfile_Name();
    // The lookup ignores case. Blocking signals keeps the selection change from running any
    // handler, since this selection only labels the unit's values.
    const int entry = name.isEmpty() ? -1 : WC_cboCurrentProfile->findText(name, Qt::MatchFixedString);
    if (entry >= 0) {
        const QSignalBlocker quiet(WC_cboCurrentProfile);
        WC_cboCurrentProfile->setCurrentIndex(entry);
    } else {
        SelectNoEntry();
    }
    // While this holds, ShowSelection shows the unit's values instead of the stored profile of
    // that name, and the apply step writes nothing.
    m_showingUnit = true;
    WC_cmdAdd->setEnabled(true);
    SetEditAndDeleteForSelection();
    ShowSelection();
    WC_cboCurrentProfile->setEnabled(true);
}

void WirelessPanel::SelectNoEntry()
{
    const QSignalBlocker quiet(WC_cboCurrentProfile);
    // Index -1 leaves the current text empty, which the loader and SetEditAndDeleteForSelection
    // read as no selection.
    WC_cboCurrentProfile->setCurrentIndex(-1);
}

void WirelessPanel::ShowSelection()
{
    // A selected entry shows its stored profile, found by name (read-only unless an add or edit is
    // open).
    if (!m_showingUnit) {
        WC_ShowProfile(WC_cboCurrentProfile->currentText());
        return;
    }
    // The unit's values are copied into gobjCurrentProfile, since ShowCurrentProfile reads only
    // that profile; they are always shown read-only.
    gobjCurrentProfile = m_unitProfile;
    ShowCurrentProfile(false);
}

void WirelessPanel::WC_LeavePanel()
{
    SetPanelTabStops(false);
    frmEncryption->setEnabled(false);
    {
        const QSignalBlocker quiet(WC_cboNetworkType);
        // The type list is emptied quietly, so WC_cboNetworkType_Click does not run on the way
        // out; the next load fills it again.
        WC_cboNetworkType->clear();
    }
    // Cleared whatever state it was in, so the next load is never skipped.
    gblnProfileEditOpen = false;
}

void WirelessPanel::SetPanelTabStops(bool tabStop)
{
    // These fourteen controls switch with the panel. The key buttons and the key selector take
    // their tab stops from WC_UpdateEncryptionControls instead.
    for (QWidget* control : {static_cast<QWidget*>(WC_cboCurrentProfile), static_cast<QWidget*>(WC_cmdAdd),
                             static_cast<QWidget*>(WC_cmdEdit), static_cast<QWidget*>(WC_cmdDelete),
                             static_cast<QWidget*>(WC_txtProfileName), static_cast<QWidget*>(WC_cboNetworkType),
                             static_cast<QWidget*>(WC_cboNetworkName), static_cast<QWidget*>(WC_cboChannelID),
                             static_cast<QWidget*>(WC_txtPartnerName), static_cast<QWidget*>(WC_cboDistance),
                             static_cast<QWidget*>(WC_chkEncryptionEnabled), static_cast<QWidget*>(WC_cmdScanNetworks),
                             static_cast<QWidget*>(WC_cmdCancel), static_cast<QWidget*>(WC_cmdOK)})
        SetTabStop(control, tabStop);
}

void WirelessPanel::FillNetworkTypes()
{
    // Filling a list selects its first entry by itself; the type is chosen by the profile shown.
    const QSignalBlocker quiet(WC_cboNetworkType);
    WC_cboNetworkType->clear();
    for (const NetworkTypeEntry& type : kNetworkTypeEntries)
        WC_cboNetworkType->addItem(QString::fromLatin1(type.text), type.code);
    // No type is selected until a profile is shown.
    WC_cboNetworkType->setCurrentIndex(-1);
}

void WirelessPanel::WC_ApplySettings(bool& ok)
{
    // False unless a path below says otherwise. The panel switch then treats the field as refused,
    // so every early return after this one keeps the operator on the panel.
    ok = false;
    // While a profile is added or edited the panel is not left: its controls hold the entry.
    if (gblnProfileAddMode || gblnProfileEditMode)
        return;
    // A choice made in another connection (or in none) is written into none.
    if (m_loaded.Changed() || !Connected()) {
        // Nothing is written, but leaving is allowed.
        ok = true;
        return;
    }
    // The unit's own values on show, under the entry the loader selected: no profile was chosen,
    // so nothing is written.
    if (m_showingUnit) {
        ok = true;
        return;
    }
    const QString name = WC_cboCurrentProfile->currentText();
    // The bridge-wizard profile is never written by this panel; leaving is allowed.
    if (name == QLatin1String(kBridgeWizardProfileName)) {
        ok = true;
        return;
    }
    if (name.isEmpty()) {
        // ok stays false, so the operator stays on the panel to choose a profile.
        MsgBox(QString::fromLatin1(kSelectProfileText), vbCritical | vbOKOnly, QStringLiteral("Configuration Error"));
        return;
    }
    const clsWirelessProfile* stored = ProgramConnectionGlobals().gcolProfiles.Find(name);
    // A selected name without a stored profile refuses the apply, and no message is shown.
    if (!stored)
        return;
    // A copy: the questions below let events run, and those may change the collection.
    const clsWirelessProfile profile = *stored;
    // A stored name its record field would cut (a bridge's network name of 31 characters, a
    // 32-character one from a scan) is refused like a typed one: the profile is edited first.
    if (!StoredNamesFit(profile))
        return;
    // Non-null: Connected() held above. The record check below still guards against a missing
    // Parameter_1 or GeneralInformation.
    const clsEthernetController* vl = Controller();
    const auto par = vl->Parameter_1();
    const auto info = vl->GeneralInformation();
    if (!par || !info)
        return;

    // Both questions come before anything is written, so that No leaves the record as it was;
    // each lets connection changes run: the profile goes only into the connection it was chosen in.
    if (info->lngDirection() == kWirelessDirection && par->lngNetwork_Type() != profile.lngNetwork_Type()) {
        if (MsgBox(QString::fromLatin1(kTypeChangeText), vbYesNo, QStringLiteral("Warning!")) != vbYes
            || m_loaded.Changed())
            return;
    }
    // For example, a card capability of 64 and a profile with a 13-byte key asks; a capability
    // above 64, or keys of at most 5 bytes, does not.
    if (info->lngEncryption_Capability() <= k64BitCard && LargestKeyLength(profile) > k64BitKeyLength) {
        if (MsgBox(QString::fromLatin1(k64BitCardText), vbYesNo, QStringLiteral("Warning!")) != vbYes
            || m_loaded.Changed())
            return;
    }
    // Reached only after both questions were answered Yes, or never asked.
    WriteProfile(profile);
    ok = true;
}

qint32 WirelessPanel::LargestKeyLength(const clsWirelessProfile& profile)
{
    // The longest key of the profile, 0 when none is set; lengths 5 and 13 with the rest 0 give
    // 13.
    qint32 largest = 0;
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key)
        largest = std::max(largest, profile.lngWEP_Length(key));
    return largest;
}

void WirelessPanel::WriteProfile(const clsWirelessProfile& profile) const
{
    // Precondition: a controller with a Parameter_1 record, which WC_ApplySettings checks before
    // calling.
    clsParameter_1& par = *Controller()->Parameter_1();
    par.set_lngChannel_ID(profile.lngChannel_ID());
    // The type goes first: the record marks the name of a bridge network by the type it holds.
    par.set_lngNetwork_Type(profile.lngNetwork_Type());
    par.set_strPartner_Name(profile.strPartner_Name());
    par.set_strProfile_Name(profile.strProfile_Name());
    par.set_lngWEP_Status(profile.lngWEP_Status());
    par.set_lngWEP_Index(profile.lngWEP_Index());
    // The acknowledgement timer carries the bridge distance: ShowCurrentProfile reads a value
    // above kAckTimerNormalRange as extended range.
    par.set_lngACKTimer(profile.lngACKTimer());
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        par.set_lngWEP_Length(key, profile.lngWEP_Length(key));
        par.set_strWEP_Key(key, profile.strWEP_Key(key));
        par.set_lngWEP_Encryption_Type(key, profile.lngWEP_Encryption_Type(key));
    }
    const QString network = profile.strNetwork_Name();
    // The "any" network is written as an empty name; ShowCurrentProfile shows an empty name as
    // "any" again when read-only.
    par.set_strNetwork_Name(network == QLatin1String(kAnyNetworkName) ? QString() : network);
}

// The profile lists.

void WirelessPanel::WC_FillProfileLists()
{
    // The text shown before the rebuild, used to reselect the same profile afterwards.
    const QString shown = WC_cboCurrentProfile->currentText();
    {
        const QSignalBlocker quietProfiles(WC_cboCurrentProfile);
        const QSignalBlocker quietNames(WC_cboNetworkName);
        WC_cboCurrentProfile->clear();
        WC_cboNetworkName->clear();
        // Profile names go in sorted; network names go in collection order without exact
        // duplicates, with "any" always appended last.
        for (const clsWirelessProfile& profile : ProgramConnectionGlobals().gcolProfiles) {
            // Profiles with an empty name are left out of the selector, though their network names
            // are still listed.
            if (!profile.strProfile_Name().isEmpty())
                InsertSortedEntry(WC_cboCurrentProfile, profile.strProfile_Name());
            const QString network = profile.strNetwork_Name();
            if (!network.isEmpty() && FindExactEntry(WC_cboNetworkName, network) < 0)
                WC_cboNetworkName->addItem(network);
        }
        WC_cboNetworkName->addItem(QString::fromLatin1(kAnyNetworkName));
        // After the rebuild neither list has a selection, and the network name's edit text is
        // empty.
        WC_cboCurrentProfile->setCurrentIndex(-1);
        WC_cboNetworkName->setCurrentIndex(-1);
        WC_cboNetworkName->setEditText(QString());
    }
    if (!shown.isEmpty()) {
        // The earlier entry is found again by exact, case-sensitive text. Selecting it shows its
        // stored profile, with m_showingUnit reset.
        const int entry = FindExactEntry(WC_cboCurrentProfile, shown);
        if (entry >= 0)
            SelectProfileEntry(entry);
    }
}

void WirelessPanel::SelectProfileEntry(int index)
{
    {
        const QSignalBlocker quiet(WC_cboCurrentProfile);
        // The index is set quietly, and then the click handler runs explicitly, since activated
        // fires only for the operator's choice.
        WC_cboCurrentProfile->setCurrentIndex(index);
    }
    // Index -1 only clears the selection and shows nothing new.
    if (index >= 0)
        WC_cboCurrentProfile_Click();
}

void WirelessPanel::WC_cboCurrentProfile_Click()
{
    // An entry chosen stands for its stored profile, which the apply step writes.
    m_showingUnit = false;
    WC_cmdAdd->setEnabled(true);
    SetEditAndDeleteForSelection();
    WC_ShowProfile(WC_cboCurrentProfile->currentText());
    WC_cboCurrentProfile->setEnabled(true);
    // The selector takes focus after each choice, as the operator's own click would leave it.
    WC_cboCurrentProfile->setFocus();
}

void WirelessPanel::SetEditAndDeleteForSelection()
{
    // The built-in profile is neither edited nor deleted; without a selection there is nothing to.
    const QString selected = WC_cboCurrentProfile->currentText();
    // The name check is case-sensitive here, while the loader finds the built-in entry ignoring
    // case.
    const bool stored = !selected.isEmpty() && selected != QLatin1String(kDefaultISProfileName);
    WC_cmdEdit->setEnabled(stored);
    WC_cmdDelete->setEnabled(stored);
}

// The three arrangements.

void WirelessPanel::ShowOneOf(QWidget* display, QWidget* list, bool Editable)
{
    // Display box and list share one grid cell: editable shows the list, read-only shows the box.
    display->setVisible(!Editable);
    list->setVisible(Editable);
}

void WirelessPanel::WC_ShowInfrastructureLayout(bool Editable)
{
    // Infrastructure has no channel, partner or distance rows; they are hidden but keep their
    // place.
    for (QWidget* control : {static_cast<QWidget*>(WC_cboChannelID), static_cast<QWidget*>(WC_lblChannelID),
                             static_cast<QWidget*>(WC_txtChannelID)})
        control->setVisible(false);
    HidePartnerRow();
    for (QWidget* control : {static_cast<QWidget*>(WC_cboDistance), static_cast<QWidget*>(WC_lblDistance),
                             static_cast<QWidget*>(WC_txtDistance)})
        control->setVisible(false);
    ShowCommonRows(Editable);
    // The entry order leads the tab chain only when editable; read-only, FinishLayout puts the
    // selector row first instead.
    FinishLayout(Editable, {WC_txtProfileName, WC_cboNetworkType, WC_cboNetworkName, WC_chkEncryptionEnabled,
                            WC_cmdScanNetworks, WC_cmdCancel, WC_cmdOK});
}

void WirelessPanel::WC_ShowPeerToPeerLayout(bool Editable)
{
    HidePartnerRow();
    // The distance list is set to the locked colour here; the bridge arrangement restores the
    // editable colour when it shows the list for entry.
    SetComboBackColor(WC_cboDistance, false);
    for (QWidget* control : {static_cast<QWidget*>(WC_cboDistance), static_cast<QWidget*>(WC_lblDistance),
                             static_cast<QWidget*>(WC_txtDistance)})
        control->setVisible(false);
    WC_lblChannelID->setVisible(true);
    ShowCommonRows(Editable);
    // The channel row shows the profile's channel as text when read-only, or the card's channel
    // list for entry.
    ShowOneOf(WC_txtChannelID, WC_cboChannelID, Editable);
    FinishLayout(Editable, {WC_txtProfileName, WC_cboNetworkType, WC_cboNetworkName, WC_cboChannelID,
                            WC_chkEncryptionEnabled, WC_cmdScanNetworks, WC_cmdCancel, WC_cmdOK});
}

void WirelessPanel::WC_ShowBridgeLayout(bool Editable)
{
    // The partner box is unlocked only for entry; read-only, it shows the profile's partner name
    // locked.
    SetTextBoxLocked(WC_txtPartnerName, !Editable);
    WC_txtPartnerName->setVisible(true);
    WC_lblPartnerName->setVisible(true);
    WC_lblChannelID->setVisible(true);
    WC_lblDistance->setVisible(true);
    ShowCommonRows(Editable);
    ShowOneOf(WC_txtChannelID, WC_cboChannelID, Editable);
    ShowOneOf(WC_txtDistance, WC_cboDistance, Editable);
    // The peer-to-peer arrangement leaves the distance list with the locked colour; shown here for
    // entry, it takes the editable one.
    if (Editable)
        SetComboBackColor(WC_cboDistance, true);
    FinishLayout(Editable, {WC_txtProfileName, WC_cboNetworkType, WC_cboNetworkName, WC_cboChannelID,
                            WC_txtPartnerName, WC_cboDistance, WC_chkEncryptionEnabled, WC_cmdScanNetworks,
                            WC_cmdCancel, WC_cmdOK});
}

void WirelessPanel::HidePartnerRow()
{
    // The partner box is locked as well as hidden, so it comes back locked until the bridge
    // arrangement unlocks it.
    SetTextBoxLocked(WC_txtPartnerName, true);
    WC_txtPartnerName->setVisible(false);
    WC_lblPartnerName->setVisible(false);
}

// The rows every arrangement has: the profile name, the type, the network name and encryption.
void WirelessPanel::ShowCommonRows(bool Editable)
{
    SetTextBoxLocked(WC_txtProfileName, !Editable);
    WC_txtProfileName->setVisible(true);
    // The check box is visible in every arrangement but enabled only for entry; its state still
    // decides whether the key rows show.
    WC_chkEncryptionEnabled->setEnabled(Editable);
    WC_chkEncryptionEnabled->setVisible(true);
    // Runs before the type and name rows swap, and reorders the key controls within the tab chain.
    WC_UpdateEncryptionControls(Editable);
    ShowOneOf(WC_txtNetworkType, WC_cboNetworkType, Editable);
    ShowOneOf(WC_txtNetworkName, WC_cboNetworkName, Editable);
}

void WirelessPanel::FinishLayout(bool Editable, std::initializer_list<QWidget*> entryOrder)
{
    // Read-only, only the selector row leads the tab chain; the scan button's visibility is left
    // as it was.
    if (!Editable) {
        SetTabIndexes({WC_cboCurrentProfile, WC_cmdAdd, WC_cmdEdit, WC_cmdDelete});
        return;
    }
    SetTabIndexes(entryOrder);
    // A device that runs as a bridge cannot scan for networks.
    WC_cmdScanNetworks->setVisible(ProgramConnectionGlobals().glngCurrentNetworkType != kNetworkTypeBridge);
    // The profile name takes focus for entry.
    WC_txtProfileName->setFocus();
}

// Showing a profile.

void WirelessPanel::WC_ShowProfile(const QString& Name)
{
    // An empty name is not looked up; a stored profile is copied, so edits to gobjCurrentProfile
    // do not reach the collection.
    const clsWirelessProfile* stored = Name.isEmpty() ? nullptr : ProgramConnectionGlobals().gcolProfiles.Find(Name);
    bool editable = false;
    if (stored) {
        gobjCurrentProfile = *stored;
    } else {
        gobjCurrentProfile = clsWirelessProfile();
        // No stored profile: an empty one is shown, editable only inside an add or edit, with the
        // partner cleared, the first channel selected and distance at normal range.
        if (gblnProfileAddMode || gblnProfileEditMode) {
            WC_txtPartnerName->clear();
            if (WC_cboChannelID->count() > 0)
                WC_cboChannelID->setCurrentIndex(0);
            WC_cboDistance->setCurrentIndex(0);
            editable = true;
        }
    }
    ShowCurrentProfile(editable);
}

void WirelessPanel::ShowCurrentProfile(bool editable)
{
    const clsWirelessProfile& profile = gobjCurrentProfile;

    // setChecked may fire the check box handler, which briefly makes the key controls editable;
    // the arrangement shown below puts them back.
    WC_chkEncryptionEnabled->setChecked(profile.lngWEP_Status() != 0);
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key)
        ShowKeyRow(key);
    FillKeySelector();
    WC_txtProfileName->setText(profile.strProfile_Name());

    QString network = profile.strNetwork_Name();
    // An empty network name reads "any" when read-only. For entry it stays empty, so the operator
    // types or picks a name.
    if (network.isEmpty() && !editable)
        network = QString::fromLatin1(kAnyNetworkName);
    WC_txtNetworkName->setText(network);
    WC_cboNetworkName->setEditText(network);

    // Set while the type is selected, so WC_cboNetworkType_Click does not show an editable
    // arrangement; the arrangement below follows the profile's editability.
    m_showingProfile = true;
    const qint32 type = profile.lngNetwork_Type();
    // Type 0 counts as infrastructure. A type without a table entry changes neither the type list
    // nor its display box.
    const NetworkTypeEntry* entry = NetworkTypeEntryOf(type == 0 ? kNetworkTypeInfrastructure : type);
    if (entry) {
        WC_cboNetworkType->setCurrentIndex(entry->index);
        WC_txtNetworkType->setText(QString::fromLatin1(entry->text));
    }
    // A type other than 0 and the three known ones shows no arrangement, and the previous one
    // stays on screen.
    if (type == 0 || type == kNetworkTypeInfrastructure) {
        WC_ShowInfrastructureLayout(editable);
    } else if (type == kNetworkTypePeerToPeer) {
        SelectChannelOfProfile();
        WC_ShowPeerToPeerLayout(editable);
    } else if (type == kNetworkTypeBridge) {
        SelectChannelOfProfile();
        WC_txtPartnerName->setText(profile.strPartner_Name());
        // For example, any timer above kAckTimerNormalRange selects index 1 and the extended-range
        // text; at or below it, index 0 and normal range.
        const bool extended = profile.lngACKTimer() > kAckTimerNormalRange;
        WC_cboDistance->setCurrentIndex(extended ? 1 : 0);
        WC_txtDistance->setText(QString::fromLatin1(extended ? kExtendedRangeText : kNormalRangeText));
        WC_ShowBridgeLayout(editable);
    }
    m_showingProfile = false;
}

void WirelessPanel::SelectChannelOfProfile()
{
    const qint32 channel = gobjCurrentProfile.lngChannel_ID();
    // A channel the card lacks leaves the list without a selection, which OK refuses: never the
    // channel an earlier profile showed.
    ShowComboItemByData(WC_cboChannelID, channel, true);
    // The profile's own channel, which the apply step writes, also where the card's list lacks it.
    WC_txtChannelID->setText(QStringLiteral("Channel %1").arg(channel));
}

void WirelessPanel::ShowKeyRow(int index)
{
    // Only as many masked characters as the key has bytes; never the key.
    const qint32 length = gobjCurrentProfile.lngWEP_Length(index);
    const auto k = static_cast<std::size_t>(index);
    // A 5-byte key shows 5 asterisks under "64-bit", and a 13-byte key 13 asterisks under
    // "128-bit".
    if (length == k64BitKeyLength) {
        WC_lblKey[k]->setText(QStringLiteral("64-bit"));
        WC_txtKey[k]->setText(QString(k64BitKeyLength, QLatin1Char('*')));
    } else if (length == k128BitKeyLength) {
        WC_lblKey[k]->setText(QStringLiteral("128-bit"));
        WC_txtKey[k]->setText(QString(k128BitKeyLength, QLatin1Char('*')));
    } else {
        // Any other length, 0 included, blanks the row, as if no key were set.
        WC_lblKey[k]->clear();
        WC_txtKey[k]->clear();
    }
}

void WirelessPanel::FillKeySelector()
{
    const QSignalBlocker quiet(WC_cboUseWEPKey);
    WC_cboUseWEPKey->clear();
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        // Only keys with a length are listed, each with its key index as data.
        if (gobjCurrentProfile.lngWEP_Length(key) != 0)
            WC_cboUseWEPKey->addItem(QStringLiteral("Key %1").arg(key + 1), key);
    }
    // The profile's WEP index is found by that data. For example, keys 0 and 2 set with index 2
    // list "Key 1" and "Key 3" and select the second; an index whose key has no length selects
    // nothing.
    WC_cboUseWEPKey->setCurrentIndex(WC_cboUseWEPKey->findData(gobjCurrentProfile.lngWEP_Index()));
}

void WirelessPanel::WC_UpdateEncryptionControls(bool Editable)
{
    const bool shown = WC_chkEncryptionEnabled->isChecked();
    // Visibility follows the check box; enabling and tab stops follow Editable, so a read-only
    // profile shows its key rows locked.
    frmEncryption->setVisible(shown);
    for (int i = 0; i < clsWirelessProfile::kKeyCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        WC_txtKey[k]->setVisible(shown);
        WC_lblKey[k]->setVisible(shown);
        WC_cmdConfigure[k]->setVisible(shown);
        WC_cmdConfigure[k]->setEnabled(Editable);
        SetTabStop(WC_cmdConfigure[k], Editable);
    }
    WC_cboUseWEPKey->setVisible(shown);
    WC_lblWEPIndex->setVisible(shown);
    WC_cboUseWEPKey->setEnabled(Editable);
    SetTabStop(WC_cboUseWEPKey, Editable);
    for (int i = 0; i < clsWirelessProfile::kKeyCount; ++i)
        SetTabIndex(WC_cmdConfigure[static_cast<std::size_t>(i)], 9 + i);
    SetTabIndex(WC_cboUseWEPKey, 13);
}

// Entry is assumed: the check box is enabled only in editable arrangements. A change from
// ShowCurrentProfile also lands here, and the arrangement shown afterwards corrects it.
void WirelessPanel::WC_chkEncryptionEnabled_Click() { WC_UpdateEncryptionControls(true); }

void WirelessPanel::WC_cboNetworkType_Click()
{
    // Runs even while a profile is being shown, before the m_showingProfile check.
    FollowNetworkTypeCapacity();
    if (m_showingProfile)
        return;
    // The index chooses the arrangement, always editable; index -1 (an emptied list) changes
    // nothing.
    switch (WC_cboNetworkType->currentIndex()) {
    case 0: WC_ShowInfrastructureLayout(true); break;
    case 1: WC_ShowPeerToPeerLayout(true); break;
    case 2: WC_ShowBridgeLayout(true); break;
    default: break;
    }
    WC_cboNetworkType->setFocus();
}

void WirelessPanel::WC_cmdConfigure_Click(int Index)
{
    // An index that is not a valid key is ignored.
    if (!clsWirelessProfile::IsValidKey(Index))
        return;
    // The key the operator chose to use stays chosen while its key exists.
    const QVariant chosen = WC_cboUseWEPKey->currentData();
    {
        // The dialog is modal and destroyed at the end of this block, before the key row and the
        // selector are rebuilt from gobjCurrentProfile.
        frmConfigureKeys dialog(Controller(), window());
        qint32 key = Index;
        dialog.InitializeForm(key, gobjCurrentProfile);
        dialog.exec();
    }
    ShowKeyRow(Index);
    FillKeySelector();
    // The operator's earlier choice is restored when its key is still listed; otherwise the
    // selection FillKeySelector made from the profile's WEP index stands.
    if (chosen.isValid()) {
        const int entry = WC_cboUseWEPKey->findData(chosen);
        if (entry >= 0)
            WC_cboUseWEPKey->setCurrentIndex(entry);
    }
}

}  // namespace vl::app
