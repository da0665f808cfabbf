/*
 * Shows live link quality for the station and its partner: signal, noise and SNR bars and numbers,
 * per-rate sample counts and shares, and sent and received packet counts. Three VBTimers drive it:
 * trmDiagnostic takes a link-test sample per tick, trmScanning animates the scanning picture while
 * samples carry no signal, and trmSound beeps at a pitch set by the station's SNR. DU_EnterPanel
 * starts sampling according to the network type; DU_LeavePanel and StopSampler end it. Each timer
 * first checks the connection, the host's polling suspension and the current panel. m_samplerStops
 * counts stops, so a tick can tell whether it was stopped while it waited.
 */
#include "utilities/DiagnosticPanel.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "program/HostCall.h"
#include "program/OwnClock.h"
#include "program/modGeneral.h"
#include "utilities/LinkQualityDisplay.h"
#include "utilities/frmSelectPeerNetwork.h"

#include "common/NetworkTypes.h"
#include "platform/Tone.h"

#include <vl_link/Enums.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::app {

namespace {

// One pixel per dB across the scale's 92 units.
constexpr QSize kBarSize{LinkQuality::kScaleWidth, 16};

// Captions top to bottom for 11, 5.5, 2 and 1 Mbps, matching the order of the counts in
// DU_UpdateRateStatistics.
const char* const kRateCaptions[4] = {"11  Mbps:", "5.5  Mbps:", "2   Mbps:", "1   Mbps:"};

QLabel* PlainLabel(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    // Plain text, so names and values that come from the device are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A label whose text comes from the device or the counters: as wide as `widest` needs at least.
QLabel* ValueLabel(QWidget* parent, const QString& name, const QString& widest)
{
    QLabel* label = PlainLabel(QString(), parent, name);
    // The minimum width is `widest` in the label's own font plus 2 pixels, e.g. "-999", so columns
    // keep their width while values up to that length change.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 2);
    return label;
}

QLabel* BarPicture(QWidget* parent, const QString& name, const QString& toolTip)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setToolTip(toolTip);
    picture->setFixedSize(kBarSize);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // New bars start with the editable colour; DU_EnterPanel later sets them to the locked or
    // editable colour.
    LinkQuality::SetPictureBackColor(picture, EditableBackColor());
    return picture;
}

// A control in the tab order is reached with Tab; one outside it only by a click.
void SetTabStop(QWidget* control, bool tabStop)
{
    // A combo box keeps its usual wheel focus when it is reachable; other controls take strong
    // focus.
    const Qt::FocusPolicy reached = qobject_cast<QComboBox*>(control) ? Qt::WheelFocus : Qt::StrongFocus;
    control->setFocusPolicy(tabStop ? reached : Qt::ClickFocus);
}

}  // namespace

bool IsSendablePartnerName(const QString& name)
{
    // Any ']', CR or LF makes the name unsendable, e.g. "Lab]1" gives false, and SendPartnerName
    // then refuses it before the controller is asked.
    return !name.contains(QLatin1Char(']')) && !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char('\n'));
}

DiagnosticPanel::DiagnosticPanel(DiagnosticPanelHost host, QWidget* parent, DiagnosticTimings timings)
    : QWidget(parent), m_host(std::move(host)), m_timings(timings)
{
    setObjectName(QStringLiteral("DiagnosticPanel"));
    // The divisor is forced to at least 1, so ScaledInterval never divides by zero; 0 or -3 both
    // become 1.
    m_timings.intervalDivisor = qMax(1, m_timings.intervalDivisor);
    // All three timers start disabled with no interval; nothing ticks until sampling starts.
    for (VBTimer* timer : {&m_trmDiagnostic, &m_trmScanning, &m_trmSound}) {
        timer->set_Enabled(false);
        timer->set_Interval(0);
    }
    connect(&m_trmDiagnostic, &VBTimer::Timer, this, &DiagnosticPanel::trmDiagnostic_Timer);
    connect(&m_trmScanning, &VBTimer::Timer, this, &DiagnosticPanel::trmScanning_Timer);
    connect(&m_trmSound, &VBTimer::Timer, this, &DiagnosticPanel::trmSound_Timer);
    BuildControls();
}

void DiagnosticPanel::BuildControls()
{
    DU_lbl[6] = PlainLabel(QStringLiteral("Sample Time:"), this, QStringLiteral("DU_lbl6"));
    DU_cmbSampleTime = new QComboBox(this);
    DU_cmbSampleTime->setObjectName(QStringLiteral("DU_cmbSampleTime"));
    for (const SampleTimeChoice& choice : kSampleTimeChoices)
        DU_cmbSampleTime->addItem(QString::fromLatin1(choice.text), choice.ms);
    // Nothing is chosen until the panel is first entered (a filled box selects its first item).
    DU_cmbSampleTime->setCurrentIndex(-1);
    DU_lbl[6]->setBuddy(DU_cmbSampleTime);

    DU_cmdScan = new QPushButton(QStringLiteral("Scan"), this);
    DU_cmdScan->setObjectName(QStringLiteral("DU_cmdScan"));
    DU_cmdScan->setToolTip(
        QStringLiteral("Allows you to scan for any wireless devices in the peer group that your VL is configured for."));
    DU_cmdClear = new QPushButton(QStringLiteral("Clear"), this);
    DU_cmdClear->setObjectName(QStringLiteral("DU_cmdClear"));
    DU_cmdClear->setToolTip(QStringLiteral("Clears all of the statistics on the screen."));

    auto* top = new QHBoxLayout;
    top->addWidget(DU_lbl[6]);
    top->addWidget(DU_cmbSampleTime);
    top->addStretch();
    top->addWidget(DU_cmdScan);
    top->addWidget(DU_cmdClear);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(6);
    columns->addWidget(BuildColumn(m_station, false));
    columns->addWidget(BuildColumn(m_partner, true));

    DU_lbl[7] = PlainLabel(QStringLiteral("Sent Packets:"), this, QStringLiteral("DU_lbl7"));
    DU_lblSentPackets = ValueLabel(this, QStringLiteral("DU_lblSentPackets"), QStringLiteral("99999"));
    DU_lbl[8] = PlainLabel(QStringLiteral("Rec'd Packets:"), this, QStringLiteral("DU_lbl8"));
    DU_lblReceivedPackets = ValueLabel(this, QStringLiteral("DU_lblReceivedPackets"), QStringLiteral("99999"));
    BuildScanningFrame();

    auto* counts = new QGridLayout;
    counts->setHorizontalSpacing(6);
    counts->addWidget(DU_lbl[7], 0, 0);
    counts->addWidget(DU_lblSentPackets, 0, 1);
    counts->addWidget(DU_lbl[8], 1, 0);
    counts->addWidget(DU_lblReceivedPackets, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(counts);
    bottom->addStretch();
    bottom->addWidget(DU_frmScanningForConnection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addLayout(columns);
    layout->addLayout(bottom);
    layout->addStretch();

    // The DU_ names alias the widgets BuildColumn stored in the two columns, so each label is
    // reachable under both names.
    DU_lblStationName = m_station.name;
    DU_lblStationMACAddress = m_station.mac;
    DU_picStationSignal = m_station.picSignal;
    DU_picStationNoise = m_station.picNoise;
    DU_picStationSNR = m_station.picSNR;
    DU_lblStationSignalNumber = m_station.signalNumber;
    DU_lblStationNoiseNumber = m_station.noiseNumber;
    DU_lblStationSNRNumber = m_station.snrNumber;
    DU_lblStationRate = m_station.rate;
    DU_lblStationRatePercentage = m_station.share;
    DU_lblPartnerName = m_partner.name;
    DU_lblPartnerMACAddress = m_partner.mac;
    DU_picPartnerSignal = m_partner.picSignal;
    DU_picPartnerNoise = m_partner.picNoise;
    DU_picPartnerSNR = m_partner.picSNR;
    DU_lblPartnerSignalNumber = m_partner.signalNumber;
    DU_lblPartnerNoiseNumber = m_partner.noiseNumber;
    DU_lblPartnerSNRNumber = m_partner.snrNumber;
    DU_lblPartnerRate = m_partner.rate;
    DU_lblPartnerRatePercentage = m_partner.share;

    connect(DU_cmbSampleTime, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 (no item chosen) is not taken as a choice.
        if (index >= 0)
            DU_cmbSampleTime_Click();
    });
    connect(DU_cmdScan, &QPushButton::clicked, this, [this] { DU_cmdScan_Click(); });
    connect(DU_cmdClear, &QPushButton::clicked, this, [this] { DU_cmdClear_Click(); });
}

QFrame* DiagnosticPanel::BuildColumn(StationColumn& column, bool partner)
{
    const QString who = partner ? QStringLiteral("Partner") : QStringLiteral("Station");
    const QString whose = partner ? QStringLiteral("partners") : QStringLiteral("stations");
    // DU_lbl indexes: SNR, signal, noise, then the name.
    const int first = partner ? 3 : 0;
    // The name captions take DU_lbl 9 (station) and 10 (partner); DU_lbl 6 to 8 are the
    // sample-time and packet captions.
    const int nameIndex = partner ? 10 : 9;
    // Rate captions use DU_lblRateLabel 0–3 for the partner and 4–7 for the station.
    const int rateCaptionFirst = partner ? 0 : 4;

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("DU_frm%1").arg(who));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);

    // Creates a caption, stores it in DU_lbl at its index and returns it, so the grid and the
    // array hold the same label.
    const auto lbl = [this, frame](int index, const char* text) {
        DU_lbl[static_cast<std::size_t>(index)] =
            PlainLabel(QString::fromLatin1(text), frame, QStringLiteral("DU_lbl%1").arg(index));
        return DU_lbl[static_cast<std::size_t>(index)];
    };
    grid->addWidget(lbl(nameIndex, partner ? "Partner Name:" : "Station Name:"), 0, 0);
    column.name = PlainLabel(QString(), frame, QStringLiteral("DU_lbl%1Name").arg(who));
    column.mac = PlainLabel(QString(), frame, QStringLiteral("DU_lbl%1MACAddress").arg(who));
    grid->addWidget(column.name, 0, 1, 1, 2);
    grid->addWidget(column.mac, 1, 1, 1, 2);

    column.picSignal = BarPicture(frame, QStringLiteral("DU_pic%1Signal").arg(who),
                                  QStringLiteral("Graphically displays the %1 signal level.").arg(whose));
    column.picNoise = BarPicture(frame, QStringLiteral("DU_pic%1Noise").arg(who),
                                 QStringLiteral("Graphically displays the %1 noise level.").arg(whose));
    column.picSNR = BarPicture(frame, QStringLiteral("DU_pic%1SNR").arg(who),
                               QStringLiteral("Graphically displays the %1 signal to noise ratio.").arg(whose));
    column.signalNumber = ValueLabel(frame, QStringLiteral("DU_lbl%1SignalNumber").arg(who), QStringLiteral("-999"));
    column.noiseNumber = ValueLabel(frame, QStringLiteral("DU_lbl%1NoiseNumber").arg(who), QStringLiteral("-999"));
    column.snrNumber = ValueLabel(frame, QStringLiteral("DU_lbl%1SNRNumber").arg(who), QStringLiteral("-999"));
    // The screen order is signal, noise, SNR while DU_lbl indexes run SNR, signal, noise: station
    // signal is DU_lbl 1, noise 2, SNR 0; partner 4, 5 and 3.
    const struct {
        int lblIndex;
        const char* caption;
        QLabel* picture;
        QLabel* number;
    } rows[] = {{first + 1, "Signal Level:", column.picSignal, column.signalNumber},
                {first + 2, "Noise Level:", column.picNoise, column.noiseNumber},
                {first, "SNR:", column.picSNR, column.snrNumber}};
    // Rows 0 and 1 hold the name and MAC address, so the bars fill rows 2 to 4 and the rate grid
    // goes in row 5.
    int row = 2;
    for (const auto& r : rows) {
        grid->addWidget(lbl(r.lblIndex, r.caption), row, 0);
        grid->addWidget(r.picture, row, 1);
        grid->addWidget(r.number, row, 2);
        ++row;
    }

    auto* rates = new QGridLayout;
    rates->setHorizontalSpacing(6);
    rates->setVerticalSpacing(3);
    for (int i = 0; i < 4; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const int captionIndex = rateCaptionFirst + i;
        DU_lblRateLabel[static_cast<std::size_t>(captionIndex)] = PlainLabel(
            QString::fromLatin1(kRateCaptions[i]), frame, QStringLiteral("DU_lblRateLabel%1").arg(captionIndex));
        column.rate[at] = ValueLabel(frame, QStringLiteral("DU_lbl%1Rate%2").arg(who).arg(i), QStringLiteral("99999"));
        column.rate[at]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column.share[at] = ValueLabel(frame, QStringLiteral("DU_lbl%1RatePercentage%2").arg(who).arg(i),
                                      QStringLiteral("100%"));
        column.share[at]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Shares start at "0%" while the counts start empty; DU_ClearStatistics later sets both to
        // zero.
        column.share[at]->setText(QStringLiteral("0%"));
        rates->addWidget(DU_lblRateLabel[static_cast<std::size_t>(captionIndex)], i, 0);
        rates->addWidget(column.rate[at], i, 1);
        rates->addWidget(column.share[at], i, 2);
    }
    rates->setColumnStretch(3, 1);
    grid->addLayout(rates, row, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    return frame;
}

void DiagnosticPanel::BuildScanningFrame()
{
    DU_frmScanningForConnection = new QFrame(this);
    DU_frmScanningForConnection->setObjectName(QStringLiteral("DU_frmScanningForConnection"));
    DU_frmScanningForConnection->setFrameShape(QFrame::StyledPanel);
    DU_picScanningForConnection = new QLabel(DU_frmScanningForConnection);
    DU_picScanningForConnection->setObjectName(QStringLiteral("DU_picScanningForConnection"));
    DU_picScanningForConnection->setFixedSize(LinkQuality::kScanningPictureSize);
    DU_picScanningForConnection->setPixmap(LinkQuality::ScanningPicture(1));
    DU_lblScanningForConnection = PlainLabel(QStringLiteral("Scanning for connection..."), DU_frmScanningForConnection,
                                             QStringLiteral("DU_lblScanningForConnection"));
    auto* layout = new QHBoxLayout(DU_frmScanningForConnection);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(DU_picScanningForConnection);
    layout->addWidget(DU_lblScanningForConnection);
    // Hidden, it keeps its place, so the counts beside it do not move when it comes and goes.
    QSizePolicy policy = DU_frmScanningForConnection->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    DU_frmScanningForConnection->setSizePolicy(policy);
    DU_frmScanningForConnection->setVisible(false);
}

clsEthernetController* DiagnosticPanel::Controller() const
{
    // Without a controller callback there is no controller.
    return m_host.controller ? m_host.controller() : nullptr;
}

bool DiagnosticPanel::Connected() const
{
    const clsEthernetController* vl = Controller();
    // Only the vlConnected state counts as connected.
    return vl && vl->ConnectionState() == vlConnected;
}

// Without a suspend callback, polling is never suspended.
bool DiagnosticPanel::SuspendPolling() const { return m_host.suspendPolling && m_host.suspendPolling(); }

qint32 DiagnosticPanel::NetworkType() const
{
    const clsEthernetController* vl = Controller();
    const auto par = vl ? vl->Parameter_1() : nullptr;
    // 0 when there is no controller or no parameter record.
    return par ? par->lngNetwork_Type() : 0;
}

// The milliseconds are held as item data; with no item chosen, the data is an invalid QVariant
// that reads as 0, the same as "Pause!".
qint32 DiagnosticPanel::SelectedSampleTime() const { return DU_cmbSampleTime->currentData().toInt(); }

int DiagnosticPanel::ScaledInterval(qint32 ms) const
{
    // For example, 1000 ms with divisor 4 gives 250; 2 ms with divisor 4 gives 1, because a
    // positive time never scales to 0; 0 or less gives 0.
    return ms > 0 ? qMax(1, ms / m_timings.intervalDivisor) : 0;
}

void DiagnosticPanel::SetInterval(VBTimer& timer, qint32 ms) const { timer.set_Interval(ScaledInterval(ms)); }

// The sampler's interval while scanning for a connection: the slow pace, or none while "Pause!"
// is chosen (a pause chosen during a tick's wait holds when that tick starts the scanning).
int DiagnosticPanel::ScanningInterval() const
{
    return SamplingPaused() ? 0 : ScaledInterval(m_timings.scanningSampleTime);
}

bool DiagnosticPanel::SamplingPaused() const { return SelectedSampleTime() == 0; }

void DiagnosticPanel::StartSampler()
{
    const qint32 sampleTime = SelectedSampleTime();
    SetInterval(m_trmDiagnostic, sampleTime);
    // m_sampleTime is the sample time that TakeSample passes to Get_LinkTest.
    m_sampleTime = sampleTime;
    m_trmDiagnostic.set_Enabled(true);
}

void DiagnosticPanel::SilenceLinkTone()
{
    m_trmSound.set_Enabled(false);
    // With the SNR at 0, trmSound_Timer makes no beep even if the timer is enabled again.
    m_stationSNR = 0;
}

// Ends the scanning state and the tone but leaves the sampler running, so later ticks keep
// checking the connection.
void DiagnosticPanel::LinkGone()
{
    SilenceLinkTone();
    DU_SetScanningForConnection(false);
}

void DiagnosticPanel::StopSampler()
{
    m_trmDiagnostic.set_Enabled(false);
    DU_SetScanningForConnection(false);
    m_trmScanning.set_Enabled(false);
    // TakeSample compares this count before and after its wait to learn whether a stop happened
    // meanwhile.
    ++m_samplerStops;
}

void DiagnosticPanel::DU_EnterPanel()
{
    // The first entry picks the default sample time; later entries keep the user's choice.
    if (DU_cmbSampleTime->currentIndex() < 0)
        DU_cmbSampleTime->setCurrentIndex(kDefaultSampleTimeIndex);
    // TakeSample drops the first sample taken after each entry.
    m_skipFirstSample = true;
    QPushButton* command1 = m_host.focusButton;
    // With no connection the panel stays locked: Scan hidden, the combo box not editable, Clear
    // disabled, locked bar colour, focus on the host's button.
    if (!Connected()) {
        if (command1) {
            SetTabStop(command1, true);
            command1->setFocus();
        }
        DU_cmdScan->setVisible(false);
        SetComboEditable(DU_cmbSampleTime, false);
        DU_cmdClear->setEnabled(false);
        SetBarBackColor(kLockedBackColor);
        return;
    }
    if (command1)
        SetTabStop(command1, false);
    DU_cmdClear->setEnabled(true);
    DU_cmbSampleTime->setEnabled(true);
    SetComboEditable(DU_cmbSampleTime, true);
    SetTabStop(DU_cmbSampleTime, true);
    DU_cmbSampleTime->setFocus();
    SetTabStop(DU_cmdScan, true);
    SetBarBackColor(EditableBackColor());

    const qint32 type = NetworkType();
    // A peer group is a peer-to-peer record, or an infrastructure record while the host's status
    // reports peer-to-peer.
    const bool peerGroup = type == kNetworkTypePeerToPeer
                           || (type == kNetworkTypeInfrastructure && m_host.statusNetworkType
                               && m_host.statusNetworkType() == kNetworkTypePeerToPeer);
    if (peerGroup) {
        // A peer-to-peer link is sampled once a partner has been chosen.
        DU_cmdScan->setVisible(true);
        // An empty partner name means none has been chosen; sampling then waits for Scan.
        // ShowNoSignal clears this name, so a lost signal also makes the next entry wait for Scan.
        if (!DU_lblPartnerName->text().isEmpty())
            StartSampler();
    } else if (type == kNetworkTypeInfrastructure || type == kNetworkTypeBridge) {
        DU_cmdScan->setVisible(false);
        StartSampler();
    } else {
        // Any other network type shows the panel but samples nothing.
        DU_cmdScan->setVisible(false);
    }
}

void DiagnosticPanel::DU_LeavePanel()
{
    StopSampler();
    m_trmSound.set_Enabled(false);
    // The bar frames are drawn again by the first signal after the next entry.
    m_barsFramed = false;
    SetTabStop(DU_cmdScan, false);
    SetTabStop(DU_cmbSampleTime, false);
}

void DiagnosticPanel::SetBarBackColor(const QColor& color)
{
    for (QLabel* picture : Bars())
        LinkQuality::SetPictureBackColor(picture, color);
}

void DiagnosticPanel::DU_cmbSampleTime_Click()
{
    const qint32 sampleTime = SelectedSampleTime();
    m_sampleTime = sampleTime;
    if (!m_scanningForConnection) {
        // A running sampler is switched off around the interval change and then on again, so it
        // runs on at the new pace.
        if (m_trmDiagnostic.Enabled()) {
            m_trmDiagnostic.set_Enabled(false);
            SetInterval(m_trmDiagnostic, sampleTime);
            m_trmDiagnostic.set_Enabled(true);
        } else {
            SetInterval(m_trmDiagnostic, sampleTime);
        }
    } else {
        // While scanning for a connection the sampler keeps its slow pace and the chosen time
        // applies when the state ends; "Pause!" stops it (and the animation of a search that no
        // longer runs) at once, and a time chosen after it brings both back.
        const int interval = ScanningInterval();
        // The interval is left untouched when it already matches.
        if (m_trmDiagnostic.Interval() != interval)
            m_trmDiagnostic.set_Interval(interval);
        if (sampleTime == 0)
            m_trmScanning.set_Enabled(false);
        else if (!m_trmScanning.Enabled())
            StartScanningAnimation();
    }
    // "Pause!" (0 ms) also silences the tone, in either state.
    if (sampleTime == 0)
        m_trmSound.set_Enabled(false);
}

void DiagnosticPanel::DU_cmdScan_Click()
{
    Call(m_host.setResetOnLeave);
    // Scan stays disabled while the peer list is open, so a second list cannot be opened.
    DU_cmdScan->setEnabled(false);
    // Remembers whether to resume sampling if the list is closed without a choice.
    const bool wasSampling = m_trmDiagnostic.Enabled();
    m_trmDiagnostic.set_Enabled(false);
    LinkQuality::ClearPicture(DU_picPartnerNoise);

    // The modal list runs its own event loop, so the panel may be destroyed before exec returns;
    // the QPointer detects that.
    const QPointer<DiagnosticPanel> alive(this);
    // Loss handling is held off while the list is open and turned back on at 860, after the panel
    // is known to exist.
    Call(m_host.deferLossHandling, true);
    bool chosen = false;
    {
        // The scope destroys the list before the panel acts on the result.
        frmSelectPeerNetwork peers(Controller(), window());
        peers.exec();
        chosen = peers.PeerChosen();
    }
    if (!alive)
        return;
    Call(m_host.deferLossHandling, false);

    // A loss while the list was open has been handled now.
    if (!Connected()) {
        SilenceLinkTone();
        StopSampler();
        DU_cmdScan->setEnabled(true);
        return;
    }
    if (!chosen) {
        // Closed without a choice: the device keeps its partner and the sampling goes on.
        if (wasSampling)
            m_trmDiagnostic.set_Enabled(true);
        DU_cmdScan->setEnabled(true);
        return;
    }
    // The chosen peer is read from the program's connection globals, where the list leaves it.
    const QString name = ProgramConnectionGlobals().gudtSelectedPeer.Peer_Name;
    // The name is shown before it is sent, so a refused name stays on screen.
    DU_lblPartnerName->setText(name);
    if (!SendPartnerName(name)) {
        // Refused: the sampler stays stopped until the panel is entered again.
        SilenceLinkTone();
        StopSampler();
        DU_cmdScan->setEnabled(true);
        return;
    }
    // No partner named, nothing to sample.
    if (!name.isEmpty())
        StartSampler();
    else
        StopSampler();
    // The statistics restart for the new partner; the partner name just set is not among the
    // labels cleared.
    DU_ClearStatistics();
    DU_cmdScan->setEnabled(true);
}

bool DiagnosticPanel::SendPartnerName(const QString& name)
{
    if (!IsSendablePartnerName(name))
        return false;
    clsEthernetController* vl = Controller();
    return vl && vl->Set_PeerNetwork(name);
}

void DiagnosticPanel::DU_cmdClear_Click() { DU_ClearStatistics(); }

void DiagnosticPanel::DU_ClearStatistics()
{
    DU_lblSentPackets->setText(QStringLiteral("0"));
    DU_lblReceivedPackets->setText(QStringLiteral("0"));
    for (std::size_t i = 0; i < 4; ++i) {
        DU_lblStationRate[i]->setText(QStringLiteral("0"));
        DU_lblStationRatePercentage[i]->setText(QStringLiteral("0%"));
        DU_lblPartnerRate[i]->setText(QStringLiteral("0"));
        DU_lblPartnerRatePercentage[i]->setText(QStringLiteral("0%"));
    }
    m_sampler.ClearStatistics();
    // The partner's name is not cleared here, only its MAC address.
    DU_lblPartnerMACAddress->clear();
    DU_lblStationMACAddress->clear();
    DU_lblStationName->clear();
    ClearNumbers();
    ClearBars();
}

void DiagnosticPanel::DU_UpdateRateStatistics()
{
    // malngPacketCounts[1] holds the received count and [0] the sent count (see TakeSample).
    const qint32 received = m_sampler.malngPacketCounts[1];
    DU_lblReceivedPackets->setText(QString::number(received));
    const auto counts = [](const clsDiagnostic& d) {
        return std::array<qint32, 4>{d.Samples_11_Mbps(), d.Samples_6_Mbps(), d.Samples_2_Mbps(), d.Samples_1_Mbps()};
    };
    const std::array<qint32, 4> station = counts(m_sampler.mobjStationDiagnostic);
    const std::array<qint32, 4> partner = counts(m_sampler.mobjPartnerDiagnostic);
    for (std::size_t i = 0; i < 4; ++i) {
        DU_lblStationRate[i]->setText(QString::number(station[i]));
        DU_lblPartnerRate[i]->setText(QString::number(partner[i]));
    }
    // With nothing received, the shares keep their current text and no share is computed.
    if (received == 0)
        return;
    // The partner's shares too are of the station's received count.
    for (std::size_t i = 0; i < 4; ++i) {
        DU_lblStationRatePercentage[i]->setText(RateShare(station[i], received));
        DU_lblPartnerRatePercentage[i]->setText(RateShare(partner[i], received));
    }
}

void DiagnosticPanel::trmDiagnostic_Timer()
{
    // The checks run in order: connection, host suspension, current panel, own clock; only after
    // all of them pass is a sample taken.
    if (!Connected()) {
        LinkGone();
        return;
    }
    if (SuspendPolling()) {
        SilenceLinkTone();
        return;
    }
    // Once another panel is current, the sampler stops itself.
    if (m_host.currentPanel && m_host.currentPanel() != kDiagnosticUtilityPanel) {
        StopSampler();
        return;
    }
    // The sampler keeps its own clock (program/OwnClock.h): a link test it did not send is
    // neither counted nor shown as lost.
    if (!MayAskOnOwnClock(Controller()))
        return;
    // Raised only for the span of one sample.
    m_linkTestBusy = true;
    // The tone keeps its own rhythm: a tick starts it when it is off and never restarts it (a
    // restart at every tick would put off each beep until the next tick, silencing it at a
    // sampling pace of 500 ms and halving it at 1000 ms).
    if (!m_trmSound.Enabled() || m_trmSound.Interval() == 0) {
        SetInterval(m_trmSound, m_timings.soundInterval);
        m_trmSound.set_Enabled(true);
    }
    TakeSample();
    m_linkTestBusy = false;
}

void DiagnosticPanel::TakeSample()
{
    clsEthernetController* vl = Controller();
    const QPointer<DiagnosticPanel> alive(this);
    const quint32 stopsBefore = m_samplerStops;
    const std::optional<Link_Test> reading =
        AskOnOwnClock(vl, [this](clsEthernetController& c) { return c.Get_LinkTest(m_sampleTime); });
    // The panel may have been destroyed during the wait for the reading.
    if (!alive)
        return;
    // The link went during the wait: the empty sample is no silent station but no link at all.
    if (!Connected()) {
        LinkGone();
        return;
    }
    // Its turn skipped, or taken in a connection that was replaced meanwhile: nothing counted.
    if (!reading)
        return;
    // The first sample after entering the panel is taken and dropped.
    if (m_skipFirstSample) {
        m_skipFirstSample = false;
        return;
    }
    const Link_Test& sample = *reading;
    // Sent packets are counted only for samples that are kept, not for skipped or dropped ones.
    m_sampler.CountSent();
    DU_lblSentPackets->setText(QString::number(m_sampler.malngPacketCounts[0]));
    // Scan visibility follows the record on each sample: shown for peer-to-peer, hidden for
    // bridge; other types leave it as it is.
    ShowScanButtonForNetworkType();
    // The averaged-statistics option is passed both here and to RecordStatistics, so the held
    // values and the shown statistics agree.
    m_sampler.Take(sample, ProgramState().options.glngShowAveragedStats);
    if (m_sampler.HasSignal())
        ShowSignal(sample);
    else
        ShowNoSignal(m_samplerStops == stopsBefore);
}

void DiagnosticPanel::ShowScanButtonForNetworkType()
{
    const qint32 type = NetworkType();
    if (type == kNetworkTypePeerToPeer)
        DU_cmdScan->setVisible(true);
    else if (type == kNetworkTypeBridge)
        DU_cmdScan->setVisible(false);
}

void DiagnosticPanel::ShowNoSignal(bool scan)
{
    DU_lblPartnerName->clear();
    DU_lblPartnerMACAddress->clear();
    // A sampler stopped while this tick waited (the panel left, Scan, the window closing) scans
    // for nothing: its animation would run on with no one to end it.
    if (scan)
        DU_SetScanningForConnection(true);
    m_sampler.LoseSignal();
    m_stationSNR = 0;
    ClearNumbers();
    ClearBars();
    // The frames are drawn again when the signal returns.
    m_barsFramed = false;
}

void DiagnosticPanel::ShowSignal(const Link_Test& sample)
{
    // The bar frames are drawn once per run of signal samples, not on every tick.
    if (!m_barsFramed) {
        m_barsFramed = true;
        FrameBars();
    }
    m_sampler.RecordStatistics(sample, ProgramState().options.glngShowAveragedStats);
    DU_UpdateRateStatistics();
    DU_lblStationName->setText(sample.Station_Name);
    DU_lblPartnerName->setText(sample.Partner_Name);
    DU_lblStationMACAddress->setText(sample.Station_MAC_Address);
    DU_lblPartnerMACAddress->setText(sample.Partner_MAC_Address);
    ShowStation(m_station, m_sampler.mobjStationDiagnostic, m_sampler.lngHeldStationSignal,
                m_sampler.StationNoiseValue());
    // trmSound_Timer takes its pitch from this value; 0 stops the beeps.
    m_stationSNR = m_sampler.mobjStationDiagnostic.Last_SNR();
    ShowStation(m_partner, m_sampler.mobjPartnerDiagnostic, m_sampler.lngHeldPartnerSignal,
                m_sampler.PartnerNoiseValue());
    // A signal sample ends any scanning state and restores the chosen sample time.
    DU_SetScanningForConnection(false);
}

// The bars get the levels shown themselves (and limit them in place); the numbers show the
// statistics' unlimited values.
void DiagnosticPanel::ShowStation(StationColumn& column, clsDiagnostic& statistics, qint32& heldSignal,
                                  qint32& noiseValue)
{
    DU_AdjustSignalLevel(column.picSignal, heldSignal, statistics.High_Signal(), statistics.Low_Signal());
    column.signalNumber->setText(QString::number(statistics.Last_Signal()));
    DU_AdjustNoiseLevel(column.picNoise, noiseValue, statistics.High_Noise(), statistics.Low_Noise());
    column.noiseNumber->setText(QString::number(statistics.Last_Noise()));
    // Last_SNR's result is copied into a variable because DU_AdjustSNRLevel takes a reference and
    // limits it in place.
    qint32 snr = statistics.Last_SNR();
    DU_AdjustSNRLevel(column.picSNR, snr, statistics.High_SNR(), statistics.Low_SNR());
    column.snrNumber->setText(QString::number(statistics.Last_SNR()));
}

std::array<QLabel*, 6> DiagnosticPanel::Bars() const
{
    // Each column's bars are listed in the order SNR, signal, noise.
    return {DU_picStationSNR, DU_picStationSignal, DU_picStationNoise,
            DU_picPartnerSNR, DU_picPartnerSignal, DU_picPartnerNoise};
}

void DiagnosticPanel::FrameBars()
{
    for (QLabel* picture : Bars())
        LinkQuality::DrawBarFrame(picture);
}

void DiagnosticPanel::ClearNumbers()
{
    for (QLabel* number : {DU_lblStationSignalNumber, DU_lblStationNoiseNumber, DU_lblStationSNRNumber,
                           DU_lblPartnerSignalNumber, DU_lblPartnerNoiseNumber, DU_lblPartnerSNRNumber})
        number->clear();
}

void DiagnosticPanel::ClearBars()
{
    for (QLabel* picture : Bars())
        LinkQuality::ClearPicture(picture);
}

void DiagnosticPanel::DU_SetScanningForConnection(bool on)
{
    // A repeated call with the same state does nothing, so ticks without signal do not restart the
    // animation.
    if (on == m_scanningForConnection)
        return;
    m_scanningForConnection = on;
    if (on) {
        // Paused (chosen while a tick waited), the frame is shown but no search runs to animate.
        if (!SamplingPaused())
            StartScanningAnimation();
        // While scanning, link tests use the scanning sample time, and the sampler runs at the
        // slow interval.
        m_sampleTime = m_timings.scanningSampleTime;
        m_trmDiagnostic.set_Interval(ScanningInterval());
        DU_frmScanningForConnection->setVisible(true);
        return;
    }
    m_trmScanning.set_Enabled(false);
    // Back to the chosen time; with no choice or "Pause!" this is 0, which also gives the sampler
    // no interval.
    m_sampleTime = SelectedSampleTime();
    SetInterval(m_trmDiagnostic, m_sampleTime);
    DU_frmScanningForConnection->setVisible(false);
    // The host repaints after the frame is hidden.
    Call(m_host.repaint);
}

// The first picture at once, then the animation's own pace.
void DiagnosticPanel::StartScanningAnimation()
{
    // animationFirst applies to the first tick only; trmScanning_Timer then switches to
    // animationInterval.
    m_trmScanning.set_Interval(m_timings.animationFirst);
    m_trmScanning.set_Enabled(true);
}

void DiagnosticPanel::trmScanning_Timer()
{
    // While polling is suspended, the frame and the interval stay as they are.
    if (SuspendPolling())
        return;
    SetInterval(m_trmScanning, m_timings.animationInterval);
    // Frames cycle from 1 to kScanningFrames: with 4 frames the sequence is 1, 2, 3, 4, 1, and a
    // counter at 0 goes to 1.
    m_scanningFrame = m_scanningFrame % LinkQuality::kScanningFrames + 1;
    DU_picScanningForConnection->setPixmap(LinkQuality::ScanningPicture(m_scanningFrame));
}

void DiagnosticPanel::trmSound_Timer()
{
    // A link that is gone or left alone has no quality to sound: the tone stops until the
    // sampler measures again.
    if (SuspendPolling() || !Connected()) {
        SilenceLinkTone();
        return;
    }
    // On another panel the tone skips its beep but keeps its timer.
    if (m_host.currentPanel && m_host.currentPanel() != kDiagnosticUtilityPanel)
        return;
    // With sound turned off or no SNR measured, the beep is skipped and the timer runs on.
    if (ProgramState().options.glngUseSound == 0 || m_stationSNR == 0)
        return;
    // The beep's pitch follows the station's SNR; it lasts toneMs.
    Beep(LinkQuality::ToneFrequency(m_stationSNR), m_timings.toneMs);
}

}  // namespace vl::app
