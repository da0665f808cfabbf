#pragma once

#include "program/DeviceBinding.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace vl {
class ParameterRecord;
class clsEthernetController;
}

namespace vl::app {

class WizardPanel;
class clsWizard;

// One property write into a device's parameter record, by the record's property name; `index`
// is the key number of the indexed WEP properties.
struct ParameterWrite {
    const char* property = nullptr;
    QVariant value;
    qint32 index = 0;
};
using ParameterWrites = std::vector<ParameterWrite>;

// What Finish writes into the connected (first) device, in order: for the universal and wireless
// bridge wizards the wireless settings, the names, the addresses and DHCP, then serial port 1
// (switched off when no serial configuration was chosen); for the serial wizard serial port 1
// only; for another wizard type nothing.
ParameterWrites FirstVLWrites(const clsWizard& run);
// What the partner device gets: the same wireless settings with the names swapped, serial port 1
// (switched off unless the pair is serial-to-serial) aimed at the first device, and the partner's
// own addresses and DHCP; for the serial wizard serial port 1 only.
ParameterWrites SecondVLWrites(const clsWizard& run);
// Writes each entry into `P` in order, skipping one the record refuses; returns how many it
// refused.
int ApplyParameterWrites(const ParameterWrites& writes, ParameterRecord& P);

// Frame 19 tells of two devices (WZ_rtbGreeting(0)) rather than one (WZ_rtbGreeting(1)): always
// for a wireless bridge, never for an access-point network, otherwise unless exactly one device
// is to be configured.
bool ShowsTwoDeviceGreeting(const clsWizard& run);

// Whether the radio card's channel mask (bit n-1 for channel n) offers `channel`; a channel
// outside 1-16 is never offered.
bool ChannelOffered(qint32 channel, qint32 channelList);

inline constexpr const char* kSameVLAgainText =
    "This is the Vexlo that was just configured. Please select the partner Vexlo.";
inline constexpr const char* kPartnerChannelText =
    "The Channel ID that you have selected for your network is not supported by the\r\n"
    "PCMCIA card in the second Vexlo. This wizard has been aborted!";
inline constexpr const char* kPartnerDhcpText =
    "You have chosen to enable DHCP on an VL that does not support this functionality!\r\n"
    "This wizard has been aborted!";

// The connected partner device as the second-device step sees it.
struct PartnerDevice {
    QString strMac_Address;         // Boot_Block
    qint32 lngChannelList = 0;      // GeneralInformation
    qint32 glngFirmwareBuildLevel = 0;
};

// Why the partner cannot take the run's settings: the message box, and whether the run goes on
// waiting for its partner (the unit chosen is the first one again) or ends.
struct PartnerRefusal {
    QString text;
    int style = 0;  // buttons and icon
    bool waitsForAnother = false;
};

// The checks before the partner is written: it must not be the device Finish has just written
// (`firstVLMac`, compared without regard to case; an unknown MAC on either side is no match);
// for the universal and wireless bridge wizards its card must offer the run's channel, and DHCP
// needs firmware build level 6. Nothing when the partner may be written.
std::optional<PartnerRefusal> SecondVLRefusal(const clsWizard& run, const QString& firstVLMac,
                                              const PartnerDevice& partner);

// The finishing steps over the wizard panel: Finish on frame 19 writes the first (or only)
// device; the connection of the partner device, while gblnWizardSecondVLPending is set, writes
// the partner. The device is written through the panel host's controller and saved with its
// SaveSettings.
//
// A run belongs to the connection it began in (frame 0's Next seeds it from the unit connected
// then): nothing of it is written into the records of another connection, the same unit
// connected again included. Once that connection is over, the run ends at the first of the loss,
// the next connection or Finish: a fresh run on frame 0, the views free, "The Wizard has been
// aborted!". Its own finish (the first unit restarts inside the save) and the wait for the
// partner are exempt; the partner's write belongs to the partner's connection.
class WizardFinish {
public:
    explicit WizardFinish(WizardPanel& panel);
    ~WizardFinish();
    WizardFinish(const WizardFinish&) = delete;
    WizardFinish& operator=(const WizardFinish&) = delete;

    // Finish: copies the run into the connected device's Parameter_1 and saves it. A two-device
    // run raises gblnWizardSecondVLPending first and then waits with frame 19 shown and the
    // buttons disabled; a one-device run starts afresh at frame 0 and, the device having
    // restarted, the General Information panel is shown. A save that does not succeed puts the
    // device's records back as they were (HeldRecords.h) and leaves frame 19 with its answers and
    // enabled buttons, and no partner pending: Finish may be pressed again. A run whose
    // connection is over writes nothing and ends.
    void WZ_ConfigureFirstVL();
    // The partner has connected: copies the run into it with the roles swapped, clears
    // gblnWizardSecondVLPending and saves it. The unit Finish wrote, chosen again, is refused with
    // its box and let go of, and the run goes on waiting for its partner in the device list; a
    // partner that cannot take the settings is refused with a box and the wizard starts afresh. A
    // save that fails (a read-only login, a lost link) puts the partner's records back as they
    // were and ends the run with a box and the General Information panel, the views unlocked.
    void WZ_ConfigureSecondVL();
    // Ends the run without writing: no partner pending, frame 19 hidden, a fresh run on frame 0
    // (whose arrival unlocks the views).
    void EndRun();

    // Notes the connected unit's connection as the run's: when a run starts and when frame 0's
    // Next seeds it.
    void NoteRunConnection();
    // The connection has been lost: a run under way ends, unless it waits for its partner or its
    // finish is running.
    void ConnectionLost();

    // The MAC of the device the last Finish wrote.
    QString FirstVLMac() const { return m_firstVLMac; }

private:
    // The partner step's checks, copy and save, with the partner connected.
    void ConfigurePartner(const clsWizard& run);
    void SetButtonsEnabled(bool enabled);
    // The panel's controller (gobjVL); null without one.
    clsEthernetController* Controller() const;
    // The connected device's Boot_Block MAC; empty when none is connected.
    QString ConnectedMac() const;
    PartnerDevice ConnectedPartner() const;
    // Writes into the connected unit's records; whether they give it another address, mask or
    // DHCP setting than it held, so that it will not come back at the address it is connected at.
    bool WriteIntoDevice(const ParameterWrites& writes) const;
    // The save; the connection flow is told when the unit comes back with other address settings
    // (blnIPSettingsChanged).
    bool Save(bool anotherAddress) const;
    bool DeviceConnected() const;
    void ShowGeneralInformation() const;

    // A run past frame 0, or one whose finishing page still shows.
    bool RunUnderWay() const;
    // The connection the run belongs to is the current one. Without a controller no device's
    // records are held or written, and there is nothing to tell apart.
    bool RunConnectionCurrent() const;
    // Ends a run under way whose connection is over, unless it waits for its partner or one of
    // its writing steps runs.
    void EndRunOutlivingItsConnection();
    // Ends the run and says so.
    void AbortRun();
    // Ends a run under way when a connection other than its own is made.
    void WatchConnections();

    WizardPanel& m_panel;
    QString m_firstVLMac;
    DeviceBinding m_runConnection{nullptr};
    QPointer<clsEthernetController> m_watched;
    QMetaObject::Connection m_watch;
    bool m_partnerStep = false;
};

}  // namespace vl::app
