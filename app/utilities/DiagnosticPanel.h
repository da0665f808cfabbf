#pragma once

#include "program/Panels.h"
#include "utilities/DiagnosticSampler.h"

#include "platform/VBTimer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The sample-time choices: item text and the time in ms handed to the link test; 0 pauses.
struct SampleTimeChoice {
    const char* text;
    qint32 ms;
};
inline constexpr std::array<SampleTimeChoice, 4> kSampleTimeChoices{
    {{".50 sec.", 500}, {"1.0 sec.", 1000}, {"4.0 sec.", 4000}, {"Pause!", 0}}};
inline constexpr int kDefaultSampleTimeIndex = 1;  // "1.0 sec."

// The timers' times in ms.
struct DiagnosticTimings {
    qint32 scanningSampleTime = 4000;  // link tests while scanning for a connection
    int animationFirst = 1;
    int animationInterval = 500;
    int soundInterval = 500;
    int toneMs = 250;
    // The sampler's interval is the sample time divided by this; tests make sampling quicker
    // without changing the time each link test may wait.
    int intervalDivisor = 1;
};

// A partner name the device can be sent: its link-test command closes the name with "]" and the
// device's replies are lines, so a name with "]", CR or LF is refused.
bool IsSendablePartnerName(const QString& name);

// What the panel needs of the main window; an empty callback is skipped.
struct DiagnosticPanelHost {
    std::function<clsEthernetController*()> controller;  // gobjVL; null before it exists
    std::function<qint32()> currentPanel;                // mlngCurrentPanel
    std::function<qint32()> statusNetworkType;           // mlngStatusNetworkType of the status poll
    std::function<bool()> suspendPolling;                // blnSuspendPolling
    std::function<void()> setResetOnLeave;               // mblnResetOnLeave = True
    // While true, a loss of the connection is noted and handled when it is set false again.
    std::function<void(bool deferred)> deferLossHandling;
    std::function<void()> repaint;                       // the main window
    QPointer<QPushButton> focusButton;                   // Command1
};

// Panel 4 of the main window, "Diagnostic Utility": link tests sampled by trmDiagnostic and
// shown for the station and its partner (names, MAC addresses, signal, noise and SNR as numbers
// and bars, packet counts and the share of samples at each data rate), with a spike filter and
// optional noise smoothing; the scanning-for-connection state while no station is heard; the
// link-quality sound; and the peer choice of a peer-to-peer device.
class DiagnosticPanel : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosticPanel(DiagnosticPanelHost host, QWidget* parent = nullptr, DiagnosticTimings timings = {});

    void DU_EnterPanel();
    void DU_LeavePanel();
    void DU_ClearStatistics();
    void DU_UpdateRateStatistics();
    void DU_cmbSampleTime_Click();
    void DU_cmdScan_Click();
    void DU_cmdClear_Click();
    void DU_SetScanningForConnection(bool on);
    void trmDiagnostic_Timer();
    void trmScanning_Timer();
    void trmSound_Timer();

    // Stops the sampler until the panel is entered again or a peer is accepted: the panel's
    // leave, a tick on another panel, Scan ending without a sampled partner, and the main
    // window's close, save and parameter-list paths. The scanning-for-connection state ends with
    // it, also for a tick that is still waiting for its link test.
    void StopSampler();

    VBTimer& trmDiagnostic() { return m_trmDiagnostic; }
    VBTimer& trmScanning() { return m_trmScanning; }
    VBTimer& trmSound() { return m_trmSound; }

    // True while a sampler tick waits for its link test; the close and save paths look at it.
    bool mblnLinkTestBusy() const { return m_linkTestBusy; }
    bool mblnScanningForConnection() const { return m_scanningForConnection; }
    bool mblnSkipFirstSample() const { return m_skipFirstSample; }
    bool mblnBarsFramed() const { return m_barsFramed; }
    qint32 mlngStationSNR() const { return m_stationSNR; }
    // The time in ms each link test may wait.
    qint32 glngDiagnosticSampleTime() const { return m_sampleTime; }
    // The animation picture shown last, 1 to 4 (0 before the first).
    int ScanningFrame() const { return m_scanningFrame; }
    // Counters, levels shown and the statistics of both stations.
    LinkTestSampler& Sampler() { return m_sampler; }

    QComboBox* DU_cmbSampleTime = nullptr;
    QPushButton* DU_cmdScan = nullptr;
    QPushButton* DU_cmdClear = nullptr;
    QLabel* DU_lblStationName = nullptr;
    QLabel* DU_lblPartnerName = nullptr;
    QLabel* DU_lblStationMACAddress = nullptr;
    QLabel* DU_lblPartnerMACAddress = nullptr;
    QLabel* DU_lblStationSignalNumber = nullptr;
    QLabel* DU_lblStationNoiseNumber = nullptr;
    QLabel* DU_lblStationSNRNumber = nullptr;
    QLabel* DU_lblPartnerSignalNumber = nullptr;
    QLabel* DU_lblPartnerNoiseNumber = nullptr;
    QLabel* DU_lblPartnerSNRNumber = nullptr;
    QLabel* DU_picStationSignal = nullptr;
    QLabel* DU_picStationNoise = nullptr;
    QLabel* DU_picStationSNR = nullptr;
    QLabel* DU_picPartnerSignal = nullptr;
    QLabel* DU_picPartnerNoise = nullptr;
    QLabel* DU_picPartnerSNR = nullptr;
    QLabel* DU_lblSentPackets = nullptr;
    QLabel* DU_lblReceivedPackets = nullptr;
    std::array<QLabel*, 4> DU_lblStationRate{};
    std::array<QLabel*, 4> DU_lblPartnerRate{};
    std::array<QLabel*, 4> DU_lblStationRatePercentage{};
    std::array<QLabel*, 4> DU_lblPartnerRatePercentage{};
    // (0)-(3) head the partner column's rate rows, (4)-(7) the station column's.
    std::array<QLabel*, 8> DU_lblRateLabel{};
    // (0)-(2) station SNR, signal, noise; (3)-(5) partner SNR, signal, noise; (6) sample time;
    // (7) sent, (8) received packets; (9) station, (10) partner name.
    std::array<QLabel*, 11> DU_lbl{};
    QFrame* DU_frmScanningForConnection = nullptr;
    QLabel* DU_picScanningForConnection = nullptr;
    QLabel* DU_lblScanningForConnection = nullptr;

private:
    // The controls of one station's column.
    struct StationColumn {
        QLabel* name = nullptr;
        QLabel* mac = nullptr;
        QLabel* picSignal = nullptr;
        QLabel* picNoise = nullptr;
        QLabel* picSNR = nullptr;
        QLabel* signalNumber = nullptr;
        QLabel* noiseNumber = nullptr;
        QLabel* snrNumber = nullptr;
        std::array<QLabel*, 4> rate{};
        std::array<QLabel*, 4> share{};
    };

    void BuildControls();
    QFrame* BuildColumn(StationColumn& column, bool partner);
    void BuildScanningFrame();

    clsEthernetController* Controller() const;
    bool Connected() const;
    bool SuspendPolling() const;
    qint32 NetworkType() const;
    qint32 SelectedSampleTime() const;
    int ScanningInterval() const;
    // "Pause!" is chosen (or no sample time yet): the sampler does not tick.
    bool SamplingPaused() const;
    void StartSampler();
    // `ms` scaled by the timing table's divisor, at least 1; 0 (no timer) for 0.
    int ScaledInterval(qint32 ms) const;
    void SetInterval(VBTimer& timer, qint32 ms) const;
    // The link-quality sound stops and its SNR is 0 (no link to judge).
    void SilenceLinkTone();
    // No link to sample (none before a tick, or lost during its wait): the tone stops and the
    // scanning-for-connection state ends; the sampler's timer keeps running.
    void LinkGone();
    void StartScanningAnimation();

    void TakeSample();
    void ShowScanButtonForNetworkType();
    // `scan`: the sampler still runs, so the scanning-for-connection state begins.
    void ShowNoSignal(bool scan);
    void ShowSignal(const Link_Test& sample);
    // The six bars: station SNR, signal and noise, then the partner's.
    std::array<QLabel*, 6> Bars() const;
    void FrameBars();
    void ShowStation(StationColumn& column, clsDiagnostic& statistics, qint32& heldSignal, qint32& noiseValue);
    void ClearNumbers();
    void ClearBars();
    void SetBarBackColor(const QColor& color);
    bool SendPartnerName(const QString& name);

    DiagnosticPanelHost m_host;
    DiagnosticTimings m_timings;
    StationColumn m_station;
    StationColumn m_partner;
    VBTimer m_trmDiagnostic;
    VBTimer m_trmScanning;
    VBTimer m_trmSound;
    LinkTestSampler m_sampler;
    qint32 m_sampleTime = 0;
    qint32 m_stationSNR = 0;
    bool m_linkTestBusy = false;
    bool m_skipFirstSample = false;
    bool m_barsFramed = false;
    // The scanning-for-connection state, as DU_SetScanningForConnection set it last.
    bool m_scanningForConnection = false;
    int m_scanningFrame = 0;
    // Counts StopSampler calls: a tick that sees it change during its wait starts no scanning.
    quint32 m_samplerStops = 0;
};

}  // namespace vl::app
