// Adding, editing and deleting wireless profiles on the wireless panel, and the network list that
// fills a profile being entered.

#include "editor/WirelessPanel.h"

#include "editor/ProfileStore.h"
#include "editor/WirelessPanelValues.h"
#include "editor/frmSelectNetwork.h"
#include "program/ConnectionFlow.h"
#include "program/HostCall.h"
#include "program/Panels.h"
#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace vl::app {

namespace {

const char* const kPeerToPeerAnyText = "The 'any' network name is invalid in Peer to Peer Mode";
const char* const kBridgeAnyText = "The 'any' network name is invalid in Wireless Bridge Mode";
const char* const kSelectKeyText = "You must select a key if you are going to enable encryption!";
const char* const kFieldsRequireDataText = "Fields in red require data";
const char* const kUniqueNameText = "Profile must have a unique Profile Name";
const char* const kDeleteQuestionText = "Are you sure you want to delete this profile?";

// Names the operator cannot give a profile: the built-in one, the reserved one and the wizard's.
const char* const kTakenNames[] = {kDefaultISProfileName, kDefaultWLProfileName, kBridgeWizardProfileName};

// A name box holds a name that its record field gives back as typed.
bool ValidNameLength(const QLineEdit* box) { return !box->text().isEmpty() && FitsField(box); }

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// Entering and leaving edit mode.

void WirelessPanel::WC_cmdAdd_Click()
{
    if (m_host.mablnViewLocked && m_host.mablnViewLocked(kWirelessPanel)) {
        RefusalBeep();
        return;
    }
    EnterEditMode();
    gblnProfileAddMode = true;
    gblnProfileEditMode = false;
    gblnProfileEditOpen = true;
    DeferLossHandling(true);
    Call(m_host.LockAllViews, kWirelessPanel);
    WC_ShowProfile(QString());
}

void WirelessPanel::WC_cmdEdit_Click()
{
    EnterEditMode();
    if (WC_cboNetworkType->currentIndex() < 0) {
        // A stored type the list does not know is edited as infrastructure, which the list shows.
        const QSignalBlocker quiet(WC_cboNetworkType);
        WC_cboNetworkType->setCurrentIndex(0);
    }
    switch (WC_cboNetworkType->currentIndex()) {
    case 0: WC_ShowInfrastructureLayout(true); break;
    case 1: WC_ShowPeerToPeerLayout(true); break;
    case 2: WC_ShowBridgeLayout(true); break;
    default: break;
    }
    Call(m_host.LockAllViews, kWirelessPanel);
    gblnProfileAddMode = false;
    gblnProfileEditMode = true;
    gblnProfileEditOpen = true;
    DeferLossHandling(true);
    m_editShown.Loaded();
    m_profileAtEdit = gobjCurrentProfile;
}

bool WirelessPanel::EditChangedAnything() const
{
    if (m_editShown.Changed())
        return true;
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        if (gobjCurrentProfile.lngWEP_Length(key) != m_profileAtEdit.lngWEP_Length(key) ||
            gobjCurrentProfile.strWEP_Key(key) != m_profileAtEdit.strWEP_Key(key) ||
            gobjCurrentProfile.lngWEP_Encryption_Type(key) != m_profileAtEdit.lngWEP_Encryption_Type(key))
            return true;
    }
    return false;
}

void WirelessPanel::EnterEditMode()
{
    SetSelectorEditable(false);
    WC_cmdAdd->setEnabled(false);
    WC_cmdEdit->setEnabled(false);
    WC_cmdDelete->setEnabled(false);
    WC_cmdScanNetworks->setEnabled(true);
    WC_cmdOK->setEnabled(true);
    WC_cmdCancel->setEnabled(true);
}

void WirelessPanel::SetSelectorEditable(bool editable)
{
    WC_cboCurrentProfile->setEnabled(editable);
    SetComboBackColor(WC_cboCurrentProfile, editable);
}

void WirelessPanel::WC_cmdOK_Click()
{
    // An Edit that changed nothing stores nothing and refuses nothing (a channel the list has no
    // entry for included): it ends as Cancel.
    if (gblnProfileEditMode && !EditChangedAnything()) {
        WC_cmdCancel_Click();
        return;
    }
    bool ok = false;
    if (gblnProfileAddMode) {
        WC_SaveNewProfile(ok);
        if (!ok)
            return;
    }
    if (gblnProfileEditMode) {
        WC_SaveEditedProfile(ok);
        if (!ok)
            return;
    }
    gblnProfileAddMode = false;
    gblnProfileEditMode = false;
    Call(m_host.UnlockAllViews);
    WC_cboCurrentProfile->setEnabled(true);
    WC_cboCurrentProfile->setFocus();
    LeaveEditMode();
}

void WirelessPanel::WC_cmdCancel_Click()
{
    if (gblnProfileAddMode || gblnProfileEditMode) {
        gobjCurrentProfile = clsWirelessProfile();
        gblnProfileAddMode = false;
        gblnProfileEditMode = false;
    }
    // What was on show before, read-only: what was entered is dropped.
    ShowSelection();
    SetSelectorEditable(true);
    WC_cmdAdd->setEnabled(true);
    SetEditAndDeleteForSelection();
    WC_cmdScanNetworks->setEnabled(false);
    WC_cmdOK->setEnabled(false);
    WC_cmdCancel->setEnabled(false);
    MarkNameLabelsAccepted();
    MarkFieldRefused(WC_lblPartnerName, false);
    Call(m_host.UnlockAllViews);
    LeaveEditMode();
}

void WirelessPanel::LeaveEditMode()
{
    gblnProfileEditOpen = false;
    DeferLossHandling(false);
}

void WirelessPanel::DeferLossHandling(bool deferred)
{
    if (deferred == m_lossHandlingDeferred)
        return;
    m_lossHandlingDeferred = deferred;
    Call(m_host.deferLossHandling, deferred);
}

void WirelessPanel::MarkNameLabelsAccepted()
{
    MarkFieldRefused(WC_lblNetworkName, false);
    MarkFieldRefused(WC_lblProfileName, false);
    MarkFieldRefused(WC_lblChannelID, false);
}

bool WirelessPanel::ChannelChosen()
{
    // No selection: the profile's channel is one the radio card lacks.
    const bool chosen = WC_cboChannelID->currentIndex() >= 0;
    MarkFieldRefused(WC_lblChannelID, !chosen);
    return chosen;
}

// Checking and storing.

void WirelessPanel::WC_SaveNewProfile(bool& Ok)
{
    Ok = false;
    if (!EntryAccepted())
        return;
    bool stored = false;
    WC_StoreProfile(SelectedTypeData(), stored);
    if (!stored)
        return;
    WC_cmdAdd->setEnabled(true);
    WC_cmdEdit->setEnabled(true);
    WC_cmdDelete->setEnabled(true);
    SetSelectorEditable(true);
    WC_cmdScanNetworks->setEnabled(false);
    WC_cmdCancel->setEnabled(false);
    WC_cmdOK->setEnabled(false);
    gblnProfileAddMode = false;
    Ok = true;
}

bool WirelessPanel::EntryAccepted()
{
    MarkNameLabelsAccepted();
    bool refused = false;
    if (!ValidNameLength(WC_txtProfileName)) {
        MarkFieldRefused(WC_lblProfileName, true);
        refused = true;
    }
    FollowNetworkTypeCapacity();
    const QString network = WC_cboNetworkName->currentText();
    if (!ValidNameLength(WC_cboNetworkName->lineEdit())) {
        MarkFieldRefused(WC_lblNetworkName, true);
        refused = true;
    }
    const bool anyNetwork = SameName(network, QString::fromLatin1(kAnyNetworkName));
    switch (WC_cboNetworkType->currentIndex()) {
    case 0:
        if (anyNetwork)
            WC_cboNetworkName->setEditText(QString::fromLatin1(kAnyNetworkName));
        break;
    case 1:
        if (anyNetwork) {
            MarkFieldRefused(WC_lblNetworkName, true);
            ShowDataEntryError(QString::fromLatin1(kPeerToPeerAnyText));
            return false;
        }
        refused = !ChannelChosen() || refused;
        break;
    case 2:
        if (anyNetwork) {
            MarkFieldRefused(WC_lblNetworkName, true);
            ShowDataEntryError(QString::fromLatin1(kBridgeAnyText));
            return false;
        }
        refused = !ChannelChosen() || refused;
        MarkFieldRefused(WC_lblPartnerName, false);
        if (!ValidNameLength(WC_txtPartnerName)) {
            MarkFieldRefused(WC_lblPartnerName, true);
            refused = true;
        }
        break;
    default: break;
    }
    if (WC_chkEncryptionEnabled->isChecked() && WC_cboUseWEPKey->currentIndex() < 0) {
        MsgBox(QString::fromLatin1(kSelectKeyText), vbCritical | vbOKOnly);
        return false;
    }
    if (refused) {
        ShowDataEntryError(QString::fromLatin1(kFieldsRequireDataText));
        return false;
    }
    MarkNameLabelsAccepted();
    MarkFieldRefused(WC_lblPartnerName, false);
    return true;
}

void WirelessPanel::FollowNetworkTypeCapacity()
{
    SetFieldCapacity(WC_cboNetworkName->lineEdit(), NetworkNameCapacity(SelectedTypeData()));
}

bool WirelessPanel::StoredNamesFit(const clsWirelessProfile& profile)
{
    // The profile on show: its names are in the display boxes whose labels turn red.
    const bool bridge = profile.lngNetwork_Type() == kNetworkTypeBridge;
    const bool profileFits = FitsField(profile.strProfile_Name(), kNameLength);
    const bool networkFits = FitsField(profile.strNetwork_Name(), NetworkNameCapacity(profile.lngNetwork_Type()));
    const bool partnerFits = !bridge || FitsField(profile.strPartner_Name(), kNameLength);
    MarkFieldRefused(WC_lblProfileName, !profileFits);
    MarkFieldRefused(WC_lblNetworkName, !networkFits);
    MarkFieldRefused(WC_lblPartnerName, !partnerFits);
    if (profileFits && networkFits && partnerFits)
        return true;
    ShowDataEntryError(QString::fromLatin1(kFieldsRequireDataText));
    return false;
}

qint32 WirelessPanel::SelectedTypeData() const
{
    const int entry = WC_cboNetworkType->currentIndex();
    return entry >= 0 ? kNetworkTypeEntries[static_cast<std::size_t>(entry)].code : kNetworkTypeInfrastructure;
}

bool WirelessPanel::IsTakenProfileName(const QString& name) const
{
    // The profile being edited may keep its own name, in any letter case, a reserved one taken
    // from a device included: its own entry does not count.
    if (gblnProfileEditMode && SameName(name, WC_cboCurrentProfile->currentText()))
        return false;
    for (const char* taken : kTakenNames)
        if (SameName(name, QString::fromLatin1(taken)))
            return true;
    for (const clsWirelessProfile& profile : ProgramConnectionGlobals().gcolProfiles)
        if (SameName(profile.strProfile_Name(), name))
            return true;
    return false;
}

void WirelessPanel::WC_StoreProfile(qint32 NetworkType, bool& Ok)
{
    Ok = false;
    const QString name = WC_txtProfileName->text();
    if (IsTakenProfileName(name)) {
        MsgBox(QString::fromLatin1(kUniqueNameText), vbCritical | vbOKOnly, QStringLiteral("Data Entry Error!"));
        return;
    }
    const QString typed = WC_cboNetworkName->currentText();
    clsWirelessProfile& profile = gobjCurrentProfile;
    profile.set_lngNetwork_Type(NetworkType);
    if (WC_cboChannelID->currentIndex() >= 0)
        profile.set_lngChannel_ID(WC_cboChannelID->currentData().toInt());
    profile.set_strNetwork_Name(typed == QLatin1String(kAnyNetworkName) ? QString() : typed);
    profile.set_strProfile_Name(name);
    profile.set_lngWEP_Status(WC_chkEncryptionEnabled->isChecked() ? 1 : 0);
    // With encryption off the key in use stays as it was.
    if (profile.lngWEP_Status() == 1 && WC_cboUseWEPKey->currentIndex() >= 0)
        profile.set_lngWEP_Index(WC_cboUseWEPKey->currentData().toInt());
    switch (NetworkType) {
    case kNetworkTypeInfrastructure:
        profile.set_lngACKTimer(kAckTimerNormalRange);
        profile.set_lngChannel_ID(3);
        break;
    case kNetworkTypePeerToPeer: profile.set_lngACKTimer(kAckTimerNormalRange); break;
    case kNetworkTypeBridge:
        profile.set_strPartner_Name(WC_txtPartnerName->text());
        // Only a chosen "Extended Range" lengthens the timer.
        profile.set_lngACKTimer(WC_cboDistance->currentIndex() == 1 ? kAckTimerExtendedRange : kAckTimerNormalRange);
        break;
    default: break;
    }
    ProfileCollection& profiles = ProgramConnectionGlobals().gcolProfiles;
    if (gblnProfileEditMode)
        profiles.Remove(WC_cboCurrentProfile->currentText());
    profiles.Add(profile);
    WC_AddNetworkName(typed);
    SelectProfileEntry(InsertSortedEntry(WC_cboCurrentProfile, name));
    Ok = true;
}

void WirelessPanel::WC_SaveEditedProfile(bool& Ok)
{
    Ok = false;
    const QString oldName = WC_cboCurrentProfile->currentText();
    bool saved = false;
    WC_SaveNewProfile(saved);
    if (!saved)
        return;
    const QString newName = WC_cboCurrentProfile->currentText();
    const int old = FindExactEntry(WC_cboCurrentProfile, oldName);
    if (old >= 0) {
        const QSignalBlocker quiet(WC_cboCurrentProfile);
        WC_cboCurrentProfile->removeItem(old);
    }
    const int unchanged = FindExactEntry(WC_cboCurrentProfile, oldName);
    if (unchanged >= 0) {
        SelectProfileEntry(unchanged);
    } else {
        const QSignalBlocker quiet(WC_cboCurrentProfile);
        WC_cboCurrentProfile->setCurrentIndex(FindExactEntry(WC_cboCurrentProfile, newName));
    }
    Ok = true;
}

// Deleting.

void WirelessPanel::WC_cmdDelete_Click()
{
    const MsgBoxResult answer =
        MsgBox(QString::fromLatin1(kDeleteQuestionText), vbYesNoCancel, QStringLiteral("Confirmation Required"));
    if (answer == vbYes) {
        WC_DeleteProfile(WC_cboCurrentProfile->currentText());
        // The entry the program selects after a delete is no choice of the operator's: a
        // connected unit is shown again with its record's values, and nothing is written until
        // the operator picks a profile. Without a unit the list's first entry is shown.
        if (Connected())
            ShowUnitProfile();
        else
            SelectProfileEntry(WC_cboCurrentProfile->count() > 0 ? 0 : -1);
        SetTabIndex(WC_cboCurrentProfile, 0);
    }
    WC_cboCurrentProfile->setEnabled(true);
    WC_cboCurrentProfile->setFocus();
}

void WirelessPanel::WC_DeleteProfile(const QString& ProfileName)
{
    ProfileCollection& profiles = ProgramConnectionGlobals().gcolProfiles;
    const int position = WC_cboCurrentProfile->currentIndex();
    const clsWirelessProfile* profile = profiles.Find(ProfileName);
    const QString network = profile ? profile->strNetwork_Name() : QString();
    if (position >= 0) {
        {
            const QSignalBlocker quiet(WC_cboCurrentProfile);
            WC_cboCurrentProfile->removeItem(position);
        }
        if (position > 0)
            SelectProfileEntry(position - 1);
    }
    profiles.Remove(ProfileName);
    if (network == QLatin1String(kAnyNetworkName))
        return;
    for (const clsWirelessProfile& other : profiles)
        if (other.strNetwork_Name() == network)
            return;
    RemoveNetworkNameEntries(network);
}

void WirelessPanel::RemoveNetworkNameEntries(const QString& name)
{
    // Removing the entry on show would put another entry's name into the box.
    const QString shown = WC_cboNetworkName->currentText();
    const QSignalBlocker quiet(WC_cboNetworkName);
    for (int i = WC_cboNetworkName->count() - 1; i >= 0; --i)
        if (WC_cboNetworkName->itemText(i) == name)
            WC_cboNetworkName->removeItem(i);
    WC_cboNetworkName->setEditText(shown);
}

void WirelessPanel::WC_AddNetworkName(const QString& NetworkName)
{
    int entry = FindExactEntry(WC_cboNetworkName, NetworkName);
    if (entry < 0) {
        WC_cboNetworkName->addItem(NetworkName);
        entry = WC_cboNetworkName->count() - 1;
    }
    WC_cboNetworkName->setCurrentIndex(entry);
    WC_cboNetworkName->setEditText(NetworkName);
}

// The network list.

void WirelessPanel::WC_cmdScanNetworks_Click()
{
    if (!Connected())
        return;
    // A scan has run on this device: the program resets it when it leaves it.
    if (m_host.mblnResetOnLeave)
        *m_host.mblnResetOnLeave = true;
    PrefillSelectedNetwork();
    {
        frmSelectNetwork list(Controller(), window());
        list.exec();
    }
    // Without a pick the values put in above come back, so the panel keeps what it showed.
    CopyBackSelectedNetwork();
}

void WirelessPanel::PrefillSelectedNetwork() const
{
    Network& network = ProgramConnectionGlobals().gudtSelectedNetwork;
    network.Network_Name = WC_cboNetworkName->currentText();
    if (WC_cboNetworkType->currentIndex() >= 0)
        network.Network_Type = SelectedTypeData();
    // No channel chosen comes back as none, never as an earlier scan's channel.
    network.Channel_ID = SelectedItemData(WC_cboChannelID).value_or(0);
    network.Encryption_Enabled = WC_chkEncryptionEnabled->isChecked();
}

void WirelessPanel::CopyBackSelectedNetwork()
{
    const Network network = ProgramConnectionGlobals().gudtSelectedNetwork;
    WC_AddNetworkName(network.Network_Name);
    // A change of type switches the arrangement through the type list's handler.
    if (const NetworkTypeEntry* type = NetworkTypeEntryOf(network.Network_Type))
        WC_cboNetworkType->setCurrentIndex(type->index);
    ShowComboItemByData(WC_cboChannelID, network.Channel_ID, true);
    WC_chkEncryptionEnabled->setChecked(network.Encryption_Enabled);
}

}  // namespace vl::app
