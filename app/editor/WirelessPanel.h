#pragma once

#include "program/DeviceBinding.h"
#include "program/HeldRecords.h"
#include "program/clsWirelessProfile.h"

#include <vl_link/FieldType.h>

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

class ChannelEntry;

// What the wireless configuration panel needs of the main window. An empty callback or a null
// flag pointer is skipped, as a statement with nothing to act on.
struct WirelessPanelHost {
    std::function<clsEthernetController*()> controller;  // gobjVL; null before it exists
    // The view locks of the panel switch: entry 3 is this panel's own.
    std::function<bool(int index)> mablnViewLocked;
    std::function<void(qint32 Panel)> LockAllViews;
    std::function<void()> UnlockAllViews;
    // Main-window flags kept by the connection flow.
    // While true, a loss of the connection is noted and handled when it is set false again.
    std::function<void(bool deferred)> deferLossHandling;
    bool* mblnResetOnLeave = nullptr;
    // The main window's two-digit channel entry, which the wizard's channel list shares; the
    // panel keeps one of its own when none is given.
    ChannelEntry* channelEntry = nullptr;
};

// Panel 3, "Wireless Configuration", in its frame of the main window. It shows the device's
// wireless settings as one named profile chosen from gcolProfiles, lets the operator add, edit
// and delete profiles (edit mode keeps the operator on this panel until OK or Cancel), and
// writes the chosen profile into Parameter_1 when the panel is left or the settings are saved.
//
// A profile is shown in one of three arrangements by network type (infrastructure, peer to peer,
// wireless bridge), each for reading or for entry. A stored WEP key is never put into a control:
// a key row shows only as many masked characters as the key has bytes.
//
// The choice of profile belongs to the connection the panel was loaded in, or to none: loaded
// while no connection is complete, the panel offers the built-in "Default IS Profile", no unit's,
// and its apply writes nothing. The main window loads it again when a connection completes while
// it is shown; while a profile is added or edited (the views locked), when that edit ends.
class WirelessPanel : public QWidget {
    Q_OBJECT
public:
    // The profile and partner names hold what their 32-byte record fields give back; the network
    // name as much as its type allows (NetworkNameCapacity: one less for a bridge). The boxes keep
    // what is typed, OK refuses a name that does not fit, and the apply step refuses a stored
    // profile whose names do not fit, so no name reaches the unit shorter than it was entered.
    static constexpr int kNameLength = TextCapacity(Field_Text32);

    explicit WirelessPanel(WirelessPanelHost host, QWidget* parent = nullptr);

    // The panel switch's enter, leave and validate-and-write-back procedures. The last writes the
    // chosen profile (after its questions) and leaves `ok` False while a profile is being added or
    // edited, when none is chosen or when a question is answered No; nothing is written then.
    //
    // What a visit writes. A profile the loader selects to show a unit puts nothing into the held
    // record unless it holds the unit's own values; only the operator's choice of a profile
    // changes them. So the loader shows a connected unit with the values of its own record, under
    // the entry of its profile name (letter case aside), or under none when the list has no such
    // entry, whatever a stored profile of that name holds: the built-in profile's values (a unit
    // saved with it and changed since through the Parameter List), or those of a profile edited,
    // or captured from another unit of the same name. While they are on show the apply step
    // writes nothing, asks nothing and lets the panel go, so a visit leaves the record, the leave
    // question and the next write as they were. A profile is chosen when the operator picks an
    // entry (the one on show included) or stores a profile with OK (Add, or Edit, which starts
    // from the values on show); from then on the chosen profile is shown as stored, and the apply
    // step writes it. A delete chooses nothing: the unit is shown again as the loader shows it
    // (under no entry when its own was deleted), and a choice made before it is dropped. An Edit
    // whose OK comes with nothing changed (its controls and the profile's keys as Edit showed
    // them) checks, refuses, stores and chooses nothing, as Cancel: the panel shows what it showed
    // before, and a unit's own values stay unwritten (HeldRecords.h).
    void WC_LoadSettings();
    void WC_LeavePanel();
    void WC_ApplySettings(bool& ok);

    // The profile selector and the network-name list, rebuilt from gcolProfiles.
    void WC_FillProfileLists();
    void WC_cboCurrentProfile_Click();
    void WC_txtProfileName_DblClick();
    void WC_txtPartnerName_DblClick();

    // The three arrangements, for reading (`Editable` False) or for entry.
    void WC_ShowInfrastructureLayout(bool Editable);
    void WC_ShowPeerToPeerLayout(bool Editable);
    void WC_ShowBridgeLayout(bool Editable);

    // Puts the profile of that name (an empty new one when there is none) into the controls.
    void WC_ShowProfile(const QString& Name);
    void WC_UpdateEncryptionControls(bool Editable);
    void WC_chkEncryptionEnabled_Click();
    void WC_cboNetworkType_Click();
    // Opens the WEP key dialog for key `Index` (0-3) of the profile on show.
    void WC_cmdConfigure_Click(int Index);

    // Profile editing.
    void WC_cmdAdd_Click();
    void WC_cmdEdit_Click();
    void WC_cmdOK_Click();
    void WC_cmdCancel_Click();
    void WC_cmdDelete_Click();
    void WC_SaveNewProfile(bool& Ok);
    void WC_SaveEditedProfile(bool& Ok);
    void WC_StoreProfile(qint32 NetworkType, bool& Ok);
    void WC_DeleteProfile(const QString& ProfileName);
    void WC_AddNetworkName(const QString& NetworkName);
    // Opens the network list and copies the network picked there into the controls.
    void WC_cmdScanNetworks_Click();

    // The two-digit channel entry of the channel list; the wizard's channel list shares it.
    ChannelEntry& Channels() { return *m_channelEntry; }

    // The controls, under the names the main window and tests use.
    QLabel* WC_lblCurrentProfile = nullptr;
    QComboBox* WC_cboCurrentProfile = nullptr;
    QPushButton* WC_cmdAdd = nullptr;
    QPushButton* WC_cmdEdit = nullptr;
    QPushButton* WC_cmdDelete = nullptr;
    QGroupBox* frmSubWireless = nullptr;
    QLabel* WC_lblProfileName = nullptr;
    QLineEdit* WC_txtProfileName = nullptr;
    QLabel* WC_lblNetworkType = nullptr;
    QLineEdit* WC_txtNetworkType = nullptr;
    QComboBox* WC_cboNetworkType = nullptr;
    QLabel* WC_lblNetworkName = nullptr;
    QLineEdit* WC_txtNetworkName = nullptr;
    QComboBox* WC_cboNetworkName = nullptr;
    QLabel* WC_lblChannelID = nullptr;
    QLineEdit* WC_txtChannelID = nullptr;
    QComboBox* WC_cboChannelID = nullptr;
    QLabel* WC_lblPartnerName = nullptr;
    QLineEdit* WC_txtPartnerName = nullptr;
    QLabel* WC_lblDistance = nullptr;
    QLineEdit* WC_txtDistance = nullptr;
    QComboBox* WC_cboDistance = nullptr;
    QCheckBox* WC_chkEncryptionEnabled = nullptr;
    QGroupBox* frmEncryption = nullptr;
    std::array<QLabel*, clsWirelessProfile::kKeyCount> WC_lblKey{};
    std::array<QLineEdit*, clsWirelessProfile::kKeyCount> WC_txtKey{};
    std::array<QPushButton*, clsWirelessProfile::kKeyCount> WC_cmdConfigure{};
    QLabel* WC_lblWEPIndex = nullptr;
    QComboBox* WC_cboUseWEPKey = nullptr;
    QPushButton* WC_cmdScanNetworks = nullptr;
    QPushButton* WC_cmdCancel = nullptr;
    QPushButton* WC_cmdOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the controls.
    void BuildControls();
    QGroupBox* BuildProfileFrame();
    QGroupBox* BuildEncryptionFrame();
    void ConnectHandlers();

    clsEthernetController* Controller() const;
    bool Connected() const;

    // The loader's and the leave step's share.
    void SetPanelTabStops(bool tabStop);
    void FillNetworkTypes();
    // Selects the selector's entry `index` (-1: none) and runs its Click handler, as a selection
    // made in code does.
    void SelectProfileEntry(int index);
    void SelectNoEntry();
    // The loader's choice for a connected unit: the unit's own values, under its entry.
    void ShowUnitProfile();
    // Shows again what the selection stands for: the unit's own values or the stored profile.
    void ShowSelection();
    void SetEditAndDeleteForSelection();
    // The apply step's writes.
    static qint32 LargestKeyLength(const clsWirelessProfile& profile);
    void WriteProfile(const clsWirelessProfile& profile) const;

    // The display's share: gobjCurrentProfile into the controls.
    void ShowCurrentProfile(bool editable);
    void ShowKeyRow(int index);
    void FillKeySelector();
    void SelectChannelOfProfile();
    // The arrangements' shares.
    void HidePartnerRow();
    void ShowCommonRows(bool Editable);
    // View mode: the selector and its buttons lead the tab order; edit mode: `entryOrder` does,
    // Scan Networks is shown unless the device runs as a bridge, and the profile name gets the focus.
    void FinishLayout(bool Editable, std::initializer_list<QWidget*> entryOrder);
    void ShowOneOf(QWidget* display, QWidget* list, bool Editable);

    // The tab order as on the original form: every control has a position, and giving one a
    // position moves the others behind it.
    void SetTabIndex(QWidget* control, int position);
    // Positions 0, 1, 2... in the order given.
    void SetTabIndexes(std::initializer_list<QWidget*> controls);
    void ApplyTabOrder();

    // The editing's share.
    void EnterEditMode();
    // Whether an Edit changed anything: a control of the entry, or a key of the profile.
    bool EditChangedAnything() const;
    // OK's checks of the entry (names, channel, the key in use), with their red labels and boxes;
    // true when it may be stored.
    bool EntryAccepted();
    void LeaveEditMode();
    void SetSelectorEditable(bool editable);
    // A loss while a profile is added or edited is handled when the editing ends.
    void DeferLossHandling(bool deferred);
    // The labels of the fields OK checks turn black; the partner name's has its own steps.
    void MarkNameLabelsAccepted();
    // Whether the channel list has a selection; its label turns red when not.
    bool ChannelChosen();
    bool IsTakenProfileName(const QString& name) const;
    void RemoveNetworkNameEntries(const QString& name);
    qint32 SelectedTypeData() const;
    // The network name box takes the capacity of the type chosen.
    void FollowNetworkTypeCapacity();
    // Whether the names of the stored profile to be applied fit their record fields; the labels
    // of those that do not turn red, with the panel's Data Entry Error box.
    bool StoredNamesFit(const clsWirelessProfile& profile);
    void PrefillSelectedNetwork() const;
    void CopyBackSelectedNetwork();

    WirelessPanelHost m_host;
    ChannelEntry* m_channelEntry = nullptr;
    std::vector<QWidget*> m_tabIndex;
    bool m_showingProfile = false;
    bool m_lossHandlingDeferred = false;
    // The connection the controls were loaded in.
    DeviceBinding m_loaded{nullptr};
    // The selection is the loader's: the controls show the unit's own values, m_unitProfile,
    // read from its record when the panel was loaded, and the apply step writes nothing.
    bool m_showingUnit = false;
    clsWirelessProfile m_unitProfile;
    // What an Edit started from: the entry's controls and the profile on show.
    ControlsAsLoaded m_editShown;
    clsWirelessProfile m_profileAtEdit;
};

}  // namespace vl::app
