#pragma once

#include "utilities/clsDiagnostic.h"
#include "platform/VBTimer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vl {
class clsEthernetController;
class clsParameter_1;
}

namespace vl::app {

// What the panel needs from the main window, as values read when needed.
struct GeneralInformationHost {
    std::function<clsEthernetController*()> controller;  // gobjVL; null: not connected
    std::function<bool()> suspendPolling;                // blnSuspendPolling
    std::function<qint32()> currentPanel;                // mlngCurrentPanel; the poll runs while 0
    std::function<QString()> selectedVLIP;               // gudtSelectedVL.IP
    std::function<void()> firmwareVersionDoubleClicked;  // the Get System Details handler
    QPointer<QPushButton> focusButton;                   // the action-less focus button, may be null
};

// The poll's times in ms; tests shorten them.
struct GeneralInformationTimings {
    int firstPoll = 10;
    int pollInterval = 1500;
    int linkTestTimeOut = 1000;
};

// Panel 0 of the main window: the connected device's identity and radio status, the status poll
// that refreshes the radio fields, and the connection information box. Filling it shows what the
// records hold at once; what only the unit's status tells (a peer-to-peer unit's channel; the
// radio fields of the others, through the poll) comes when the unit answers, asked on the
// program's own clock (program/OwnClock.h): on a busy wire nothing is asked and nothing waits.
class GeneralInformationPanel : public QWidget {
    Q_OBJECT
public:
    explicit GeneralInformationPanel(GeneralInformationHost host, QWidget* parent = nullptr,
                                     GeneralInformationTimings timings = {});
    ~GeneralInformationPanel() override;

    void GI_ShowInformation();
    void GI_ClearInformation();
    void GC_ShowConnectionInfo();
    void GC_ShowHostInfo();

    // One poll tick; runs from trmStatus.
    void trmStatus_Timer();
    // The two poll displays; each ends early when the controller or its records are gone.
    void GI_ShowStationStatus();
    void GI_ShowBridgeStatus();

    bool mblnStatusPollBusy() const { return m_statusPollBusy; }
    qint32 mlngStatusNetworkType() const { return m_statusNetworkType; }
    // The signal statistics of the infrastructure display, created on first use.
    clsDiagnostic& mobjSignalDiagnostic();
    VBTimer& trmStatus() { return m_trmStatus; }

    // The controls, under the names the main window and tests use.
    QLineEdit* GI_txtSerialNumber = nullptr;
    QLineEdit* GI_txtModelName = nullptr;
    QLineEdit* GI_txtManufacturingDate = nullptr;
    QLineEdit* GI_txtFirmwareVersion = nullptr;
    QLineEdit* GI_txtFirmwareDate = nullptr;
    QLineEdit* GI_txtNetworkType = nullptr;
    QLineEdit* GI_txtNetworkName = nullptr;
    QLineEdit* GI_txtAPName = nullptr;
    QLineEdit* GI_txtChannelID = nullptr;
    QLineEdit* GI_txtEncryption = nullptr;
    QLabel* GI_lblAPName = nullptr;
    QLabel* GI_picSignalStrength = nullptr;
    QLabel* GI_lblSignalStrength = nullptr;
    QLabel* GI_lblSignalStrengthIndicator = nullptr;
    QLabel* GI_lblCurrentStatus = nullptr;
    QLabel* GI_lblCurrentVLConnection = nullptr;
    std::array<QLineEdit*, 4> GC_txtInformation{};
    std::array<QLabel*, 4> Information_lbl{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Last reading of one display and the misses since; they live as long as the panel.
    struct MissState {
        bool blnAssociated = false;
        qint32 lngMissCount = 0;
    };

    void BuildControls();
    clsEthernetController* Controller() const;
    bool Connected() const;
    void SetRadioLinkVisible(bool visible);
    void ClearRadioFields();
    void ShowSignal(qint32 value, qint32 high, qint32 low);
    void ShowChannel(qint32 statusChannel, qint32 configuredChannel);
    // The unit's status on the program's own clock (nothing on a busy wire); a peer-to-peer
    // unit's channel from it.
    void AskPeerChannel();
    void ShowEncryption(qint32 wepStatus);
    void ApplyMissRule(MissState& state);
    // The fields of an associated link, and the miss count back to zero.
    void ShowAssociation(const QString& apName, const QString& networkName, const QString& networkType,
                         qint32 channel, vl::clsParameter_1& parameters, MissState& miss);

    GeneralInformationHost m_host;
    GeneralInformationTimings m_timings;
    VBTimer m_trmStatus;
    bool m_statusPollBusy = false;
    qint32 m_statusNetworkType = 0;
    std::unique_ptr<clsDiagnostic> m_signalDiagnostic;
    MissState m_stationMiss;
    MissState m_bridgeMiss;
};

}  // namespace vl::app
