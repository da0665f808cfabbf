/*
 * Builds and fills the main window's panel 0. GI_ShowInformation fills the identity fields from
 * the controller's records. Depending on the network type, it then either asks a peer-to-peer
 * unit's channel once or starts the trmStatus poll. Each poll tick picks the bridge or the station
 * display. Both ask the unit through AskOnOwnClock and then check, through a QPointer, that the
 * panel still exists before touching it. MissState lets an associated display survive two empty
 * readings before its radio fields are cleared. The GC_ functions fill the host and connection box
 * from the same controller, which the host callbacks supply on demand.
 */
#include "shell/GeneralInformationPanel.h"

#include "program/OwnClock.h"
#include "program/Panels.h"
#include "shell/MainWindowBody.h"
#include "utilities/LinkQualityDisplay.h"

#include "common/NetworkTypes.h"

#include <vl_link/Enums.h>
#include <vl_link/FlashImages.h>
#include <vl_link/QueryRecords.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace vl::app {

namespace {

// Shown in the Vexlo name and IP boxes whenever there is no value for them.
const QString kNotFound = QStringLiteral("Not Found!");

QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Device strings are shown as plain text, so markup characters in them are never interpreted.
    label->setTextFormat(Qt::PlainText);  // device text is never rich text
    label->setText(text);
    return label;
}

// A read-only text box as tall as its lettering needs and no taller, so that the panel fits its
// frame in the window's small dialog font; optionally wide enough for some average characters.
// Both follow the box's font.
class CompactBox : public QLineEdit {
public:
    // characters 0 leaves the width to QLineEdit's own hint.
    explicit CompactBox(QWidget* parent, int characters = 0) : QLineEdit(parent), m_characters(characters) {}
    QSize sizeHint() const override { return Compact(QLineEdit::sizeHint()); }
    QSize minimumSizeHint() const override { return Compact(QLineEdit::minimumSizeHint()); }

private:
    // Height is font height plus 6; a 13-pixel font gives 19. With characters 32 and an average
    // width of 6, the width is at least 6 × 32 + 8 = 200, or Qt's hint if that is larger.
    QSize Compact(QSize size) const
    {
        // The frame (2 on each side) and one pixel of margin above and below the text.
        size.setHeight(fontMetrics().height() + 6);
        if (m_characters > 0)
            size.setWidth(std::max(size.width(), fontMetrics().averageCharWidth() * m_characters + 8));
        return size;
    }

    int m_characters;
};

// The signal value beside the bar: always as wide as the widest value, so the bar keeps its
// length whatever the value shows.
class SignalValueLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return Widest(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return Widest(QLabel::minimumSizeHint()); }

private:
    QSize Widest(QSize size) const
    {
        // The width is at least that of the text "-102" plus 2 pixels, whatever the label
        // currently shows.
        size.setWidth(std::max(size.width(), fontMetrics().horizontalAdvance(QStringLiteral("-102")) + 2));
        return size;
    }
};

// Every text box on the panel is made here, so every one of them is compact and read-only.
QLineEdit* ReadOnlyBox(QWidget* parent, int characters = 0)
{
    auto* box = new CompactBox(parent, characters);
    box->setReadOnly(true);
    return box;
}

}  // namespace

GeneralInformationPanel::GeneralInformationPanel(GeneralInformationHost host, QWidget* parent,
                                                 GeneralInformationTimings timings)
    : QWidget(parent), m_host(std::move(host)), m_timings(timings)
{
    // The timer is switched on only by GI_ShowInformation for infrastructure and bridge units.
    m_trmStatus.set_Enabled(false);  // disabled until the panel is filled
    connect(&m_trmStatus, &VBTimer::Timer, this, &GeneralInformationPanel::trmStatus_Timer);
    BuildControls();
}

GeneralInformationPanel::~GeneralInformationPanel() = default;

namespace {

// A frame that paints the panel frames' back colour, whatever picture its window shows behind it.
void MakeOpaque(QWidget* frame)
{
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, kPanelFrameColor);
    frame->setPalette(palette);
    // Without autoFillBackground, the Window colour set in the palette would not be painted.
    frame->setAutoFillBackground(true);
}

// Tight spacing: the panel has fifteen rows to fit into its frame.
QGridLayout* CompactGrid(QWidget* parent)
{
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    // Column 1 takes all the spare width, so captions keep their natural width and the boxes
    // stretch.
    grid->setColumnStretch(1, 1);
    return grid;
}

}  // namespace

// Two opaque group boxes are stacked: the device box (rows 0 to 10) and the connection box (rows 0
// to 3). A stretch below pushes them to the top.
void GeneralInformationPanel::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    // The panel's frames are opaque, so the window's background picture never runs behind text.
    auto* device = new QGroupBox(this);
    MakeOpaque(device);
    auto* grid = CompactGrid(device);
    GI_lblCurrentVLConnection = PlainLabel(QStringLiteral("Current VL Connection:"), device);
    grid->addWidget(GI_lblCurrentVLConnection, 0, 0);
    GI_lblCurrentStatus = PlainLabel(QStringLiteral("Not Connected"), device);
    grid->addWidget(GI_lblCurrentStatus, 0, 1);

    // The row counter is captured by reference in addRow, so rows made by hand between its calls
    // must advance it themselves.
    int row = 1;
    // box is a reference to the member pointer, so the lambda stores the new box in that member.
    auto addRow = [&](const QString& caption, QLineEdit*& box, int characters = 0) {
        grid->addWidget(PlainLabel(caption, device), row, 0);
        box = ReadOnlyBox(device, characters);
        grid->addWidget(box, row, 1);
        ++row;
    };
    addRow(QStringLiteral("Serial Number:"), GI_txtSerialNumber);
    addRow(QStringLiteral("Model Name:"), GI_txtModelName);
    addRow(QStringLiteral("Manufacturing Date:"), GI_txtManufacturingDate);

    // The firmware date sits beside the version, in the same column as the other boxes.
    grid->addWidget(PlainLabel(QStringLiteral("Firmware Version:"), device), row, 0);
    auto* version = new QHBoxLayout;
    version->setSpacing(4);
    // The version and the date boxes share the row's width equally, each at least 8 or 12 average
    // characters wide.
    GI_txtFirmwareVersion = ReadOnlyBox(device, 8);
    GI_txtFirmwareDate = ReadOnlyBox(device, 12);
    version->addWidget(GI_txtFirmwareVersion, 1);
    version->addWidget(GI_txtFirmwareDate, 1);
    grid->addLayout(version, row, 1);
    ++row;

    addRow(QStringLiteral("Network Type:"), GI_txtNetworkType);
    addRow(QStringLiteral("Network Name:"), GI_txtNetworkName, 32);

    // The AP row is made by hand to keep its label, which is renamed for bridges and hidden for
    // peer-to-peer units.
    GI_lblAPName = PlainLabel(QStringLiteral("AP Name:"), device);
    grid->addWidget(GI_lblAPName, row, 0);
    GI_txtAPName = ReadOnlyBox(device);
    grid->addWidget(GI_txtAPName, row, 1);
    ++row;
    addRow(QStringLiteral("Channel ID:"), GI_txtChannelID);
    addRow(QStringLiteral("Encryption:"), GI_txtEncryption);

    GI_lblSignalStrength = PlainLabel(QStringLiteral("Signal Strength:"), device);
    grid->addWidget(GI_lblSignalStrength, row, 0);
    auto* signal = new QHBoxLayout;
    signal->setSpacing(6);
    // The boxed label is the signal bar; DU_AdjustSignalLevel draws its picture in ShowSignal.
    GI_picSignalStrength = new QLabel(device);
    GI_picSignalStrength->setFrameShape(QFrame::Box);
    GI_picSignalStrength->setFixedHeight(18);
    signal->addWidget(GI_picSignalStrength, 1);
    GI_lblSignalStrengthIndicator = new SignalValueLabel(device);
    GI_lblSignalStrengthIndicator->setTextFormat(Qt::PlainText);
    signal->addWidget(GI_lblSignalStrengthIndicator);
    grid->addLayout(signal, row, 1);
    layout->addWidget(device);

    // The panel watches this box for double clicks; see eventFilter.
    GI_txtFirmwareVersion->installEventFilter(this);

    auto* box = new QGroupBox(this);
    MakeOpaque(box);
    auto* boxGrid = CompactGrid(box);
    // Indices 0 to 3 (host name, host IP, Vexlo name, Vexlo IP) are the ones the GC_ functions
    // write to.
    const std::array<QString, 4> captions{QStringLiteral("Host Computer Name:"), QStringLiteral("Host Computer IP:"),
                                          QStringLiteral("Vexlo Name:"), QStringLiteral("Vexlo IP:")};
    for (int i = 0; i < 4; ++i) {
        const auto index = static_cast<std::size_t>(i);
        Information_lbl[index] = PlainLabel(captions[index], box);
        GC_txtInformation[index] = ReadOnlyBox(box);
        boxGrid->addWidget(Information_lbl[index], i, 0);
        boxGrid->addWidget(GC_txtInformation[index], i, 1);
    }
    layout->addWidget(box);
    layout->addStretch(1);
}

bool GeneralInformationPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the firmware version is consumed only when the host supplied a handler;
    // otherwise it gets normal handling.
    if (watched == GI_txtFirmwareVersion && event->type() == QEvent::MouseButtonDblClick
        && m_host.firmwareVersionDoubleClicked) {
        m_host.firmwareVersionDoubleClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

clsEthernetController* GeneralInformationPanel::Controller() const
{
    // With no controller callback the panel behaves as if disconnected.
    return m_host.controller ? m_host.controller() : nullptr;
}

bool GeneralInformationPanel::Connected() const
{
    const clsEthernetController* controller = Controller();
    return controller && controller->ConnectionState() == vlConnected;
}

clsDiagnostic& GeneralInformationPanel::mobjSignalDiagnostic()
{
    // Created on first use and kept, so high and low marks build up over the panel's whole life.
    if (!m_signalDiagnostic)
        m_signalDiagnostic = std::make_unique<clsDiagnostic>();
    return *m_signalDiagnostic;
}

void GeneralInformationPanel::SetRadioLinkVisible(bool visible)
{
    // These are the radio-link-only widgets; peer-to-peer units hide them all.
    for (QWidget* w : std::initializer_list<QWidget*>{GI_txtAPName, GI_lblAPName, GI_picSignalStrength,
                                                      GI_lblSignalStrength, GI_lblSignalStrengthIndicator})
        w->setVisible(visible);
}

void GeneralInformationPanel::ShowChannel(qint32 statusChannel, qint32 configuredChannel)
{
    // A status channel below 1 falls back to the configured one: status 0 with configured 6 shows
    // "6", status 11 shows "11".
    GI_txtChannelID->setText(QString::number(statusChannel < 1 ? configuredChannel : statusChannel));
}

void GeneralInformationPanel::ShowEncryption(qint32 wepStatus)
{
    GI_txtEncryption->setText(wepStatus == 0 ? QStringLiteral("Disabled") : QStringLiteral("Enabled"));
}

void GeneralInformationPanel::ShowSignal(qint32 value, qint32 high, qint32 low)
{
    DU_AdjustSignalLevel(GI_picSignalStrength, value, high, low);  // limits value to the bar's scale
    GI_lblSignalStrengthIndicator->setText(QString::number(value));
}

void GeneralInformationPanel::GI_ShowInformation()
{
    // Each fill enables the focus button and gives it the focus.
    if (QPushButton* focus = m_host.focusButton) {
        focus->setEnabled(true);
        focus->setFocusPolicy(Qt::StrongFocus);
        focus->setFocus();
    }

    clsEthernetController* controller = Controller();
    // Disconnected: every field is cleared, the poll stops and only the host information is shown.
    if (!Connected()) {
        GI_ClearInformation();
        GC_ShowHostInfo();
        return;
    }

    // Each record is optional; a missing record leaves its boxes as they were.
    if (const auto boot = controller->Boot_Block()) {
        GI_txtSerialNumber->setText(boot->strResale_Serial_Number());
        GI_txtModelName->setText(boot->strModel_Name());
        GI_txtManufacturingDate->setText(QStringLiteral("%1/%2/%3")
                                             .arg(boot->lngMan_Month())
                                             .arg(boot->lngMan_Day())
                                             .arg(boot->lngMan_Year()));
    }
    if (const auto info = controller->GeneralInformation()) {
        GI_txtFirmwareVersion->setText(info->strFirmware_Version());
        GI_txtFirmwareDate->setText(info->strFirmware_Date());
    }

    const auto parameters = controller->Parameter_1();
    if (!parameters)
        return;
    switch (parameters->lngNetwork_Type()) {
    case kNetworkTypePeerToPeer:
        GI_txtNetworkName->setText(parameters->strNetwork_Name());
        GI_txtNetworkType->setText(QStringLiteral("Peer to Peer"));
        GI_lblCurrentStatus->setText(QStringLiteral("Associated"));
        // Channel 0 makes ShowChannel show the configured channel until the unit's status replaces
        // it.
        ShowChannel(0, parameters->lngChannel_ID());
        SetRadioLinkVisible(false);
        ShowEncryption(parameters->lngWEP_Status());
        // The unit's own channel replaces the records' once its status comes (asked last: the
        // panel is filled meanwhile).
        AskPeerChannel();
        break;
    case kNetworkTypeInfrastructure:
    case kNetworkTypeBridge:
        GI_lblAPName->setText(parameters->lngNetwork_Type() == kNetworkTypeInfrastructure
                                  ? QStringLiteral("AP Name:")
                                  : QStringLiteral("Partner Name:"));
        SetRadioLinkVisible(true);
        // The first tick comes after firstPoll ms; the tick itself then switches to pollInterval.
        m_trmStatus.set_Interval(m_timings.firstPoll);
        m_trmStatus.set_Enabled(true);
        break;
    // Other network types get neither radio fields nor a poll.
    default:
        break;
    }
}

void GeneralInformationPanel::AskPeerChannel()
{
    clsEthernetController* controller = Controller();
    // The QPointer notices if the panel is deleted while the question waits.
    const QPointer<GeneralInformationPanel> alive(this);
    const std::optional<Status> status = AskOnOwnClock(controller, [](clsEthernetController& c) { return c.Get_Status(); });
    // The connection may have ended while waiting, so it is checked again before anything is
    // shown.
    if (!alive || !status || !Connected())
        return;
    const auto parameters = controller->Parameter_1();
    // The network type is checked again because the records are read afresh after the wait.
    if (parameters && parameters->lngNetwork_Type() == kNetworkTypePeerToPeer)
        ShowChannel(status->Channel_ID, parameters->lngChannel_ID());
}

void GeneralInformationPanel::GI_ClearInformation()
{
    // Clearing also stops the poll; only GI_ShowInformation restarts it.
    m_trmStatus.set_Enabled(false);
    if (QPushButton* focus = m_host.focusButton)
        focus->setFocusPolicy(Qt::StrongFocus);
    for (QLineEdit* box : {GI_txtSerialNumber, GI_txtModelName, GI_txtManufacturingDate, GI_txtFirmwareVersion,
                           GI_txtFirmwareDate, GI_txtNetworkName, GI_txtAPName, GI_txtChannelID, GI_txtEncryption,
                           GI_txtNetworkType})
        box->clear();
    GI_picSignalStrength->setPixmap(QPixmap());
    // The indicator stays hidden until SetRadioLinkVisible(true) shows it again.
    GI_lblSignalStrengthIndicator->setVisible(false);
    GI_lblSignalStrengthIndicator->clear();
    GI_lblCurrentStatus->setText(QStringLiteral("Not Associated"));
}

// Unlike GI_ClearInformation, this keeps the identity fields, the timer and the indicator's
// visibility.
void GeneralInformationPanel::ClearRadioFields()
{
    for (QLineEdit* box : {GI_txtAPName, GI_txtNetworkName, GI_txtNetworkType, GI_txtChannelID, GI_txtEncryption})
        box->clear();
    GI_picSignalStrength->setPixmap(QPixmap());
    GI_lblSignalStrengthIndicator->clear();
    GI_lblCurrentStatus->setText(QStringLiteral("Not Associated"));
}

// Starting associated, misses one and two keep the old values, and the third clears the fields and
// marks the display unassociated. From then on every miss clears the fields at once.
void GeneralInformationPanel::ApplyMissRule(MissState& state)
{
    if (state.blnAssociated) {
        ++state.lngMissCount;
        if (state.lngMissCount <= 2)
            return;  // the last associated values stay shown
        state.lngMissCount = 0;
        state.blnAssociated = false;
    }
    ClearRadioFields();
}

void GeneralInformationPanel::trmStatus_Timer()
{
    // The interval is reset on every tick, so the short first wait happens only once per start.
    m_trmStatus.set_Interval(m_timings.pollInterval);
    // The timer stops itself once panel 0 is no longer current.
    if (!m_host.currentPanel || m_host.currentPanel() != kGeneralInformationPanel) {
        m_trmStatus.set_Enabled(false);
        return;
    }
    const bool suspended = m_host.suspendPolling && m_host.suspendPolling();
    // The busy flag keeps a tick from running again while an earlier one still waits on the unit.
    if (m_statusPollBusy || suspended || !Connected())
        return;
    // The poll keeps its own clock (program/OwnClock.h).
    if (!MayAskOnOwnClock(Controller()))
        return;
    const auto parameters = Controller()->Parameter_1();
    if (!parameters)
        return;

    const QPointer<GeneralInformationPanel> alive(this);
    // The flag is cleared only when the panel survived the wait; if it was deleted, there is
    // nothing left to clear.
    m_statusPollBusy = true;
    // Bridges are read by link test; every other type, peer-to-peer included, is read from the
    // station status.
    if (parameters->lngNetwork_Type() == kNetworkTypeBridge)
        GI_ShowBridgeStatus();
    else
        GI_ShowStationStatus();
    if (alive)
        m_statusPollBusy = false;
}

void GeneralInformationPanel::GI_ShowStationStatus()
{
    clsEthernetController* controller = Controller();
    if (!controller)
        return;
    const QPointer<GeneralInformationPanel> alive(this);
    const std::optional<Status> reading = AskOnOwnClock(controller, [](clsEthernetController& c) { return c.Get_Status(); });
    if (!alive || !reading)
        return;  // its turn skipped, or the connection ended or was replaced during the wait
    const Status& status = *reading;
    // The controller is read again because it may have been replaced during the wait.
    controller = Controller();
    const auto parameters = controller ? controller->Parameter_1() : nullptr;
    if (!parameters)
        return;

    // A peer-to-peer status fills the fields directly, with no signal bar and no miss rule.
    if (status.Network_Type == kNetworkTypePeerToPeer) {
        m_statusNetworkType = kNetworkTypePeerToPeer;
        GI_txtNetworkType->setText(QStringLiteral("Peer to Peer"));
        GI_txtNetworkName->setText(status.Network_Name);
        GI_lblCurrentStatus->setText(QStringLiteral("Associated"));
        ShowChannel(status.Channel_ID, parameters->lngChannel_ID());
        ShowEncryption(parameters->lngWEP_Status());
        SetRadioLinkVisible(false);
        return;
    }

    m_statusNetworkType = kNetworkTypeInfrastructure;
    SetRadioLinkVisible(true);
    // All four values must be present; for example, an RSSI of 0 with the other three filled still
    // counts as a miss.
    const bool associated = !status.Ap_Name.isEmpty() && status.Channel_ID != 0 && !status.Network_Name.isEmpty()
                            && status.RSSI != 0;
    if (!associated) {
        ApplyMissRule(m_stationMiss);
        return;
    }
    clsDiagnostic& statistics = mobjSignalDiagnostic();
    // The sample feeds the statistics whose High_Signal and Low_Signal become the bar's marks.
    statistics.AddSample(status.RSSI, -99, QStringLiteral("11"));
    ShowSignal(status.RSSI, statistics.High_Signal(), statistics.Low_Signal());
    ShowAssociation(status.Ap_Name, status.Network_Name, QStringLiteral("Infrastructure"), status.Channel_ID,
                    *parameters, m_stationMiss);
}

void GeneralInformationPanel::GI_ShowBridgeStatus()
{
    clsEthernetController* controller = Controller();
    if (!controller)
        return;
    const QPointer<GeneralInformationPanel> alive(this);
    // The binding is taken before both questions so that StillConnected can be checked after the
    // second one.
    const DeviceBinding connection(controller);
    const std::optional<Link_Test> reading =
        AskOnOwnClock(controller, [this](clsEthernetController& c) { return c.Get_LinkTest(m_timings.linkTestTimeOut); });
    if (!alive || !reading || !(controller = Controller()))
        return;  // its turn skipped, or the connection ended or was replaced during the wait
    const Link_Test& linkTest = *reading;
    // The status serves only the channel. When the unit still owes the link test (it came too
    // late) the status gets no turn: the reading is a miss all the same.
    const std::optional<Status> status = AskOnOwnClock(controller, [](clsEthernetController& c) { return c.Get_Status(); });
    if (!alive || !connection.StillConnected())
        return;
    controller = Controller();
    const auto parameters = controller ? controller->Parameter_1() : nullptr;
    if (!parameters)
        return;

    // A link test with no partner name or a zero station signal is a miss, whether or not the
    // status came.
    if (linkTest.Partner_Name.isEmpty() || linkTest.Station_Signal == 0) {
        ApplyMissRule(m_bridgeMiss);
        return;
    }
    if (!status)
        return;  // associated, but the channel could not be asked: nothing shown for this turn
    // A bridge bar shows no high or low marks.
    ShowSignal(linkTest.Station_Signal, LinkQuality::kNoMark, LinkQuality::kNoMark);
    // The network name comes from the records, because the link test reports only the partner.
    ShowAssociation(linkTest.Partner_Name, parameters->strNetwork_Name(), QStringLiteral("Wireless Bridge"),
                    status->Channel_ID, *parameters, m_bridgeMiss);
}

void GeneralInformationPanel::ShowAssociation(const QString& apName, const QString& networkName,
                                              const QString& networkType, qint32 channel,
                                              clsParameter_1& parameters, MissState& miss)
{
    GI_txtAPName->setText(apName);
    GI_txtNetworkName->setText(networkName);
    GI_txtNetworkType->setText(networkType);
    ShowChannel(channel, parameters.lngChannel_ID());
    GI_lblCurrentStatus->setText(QStringLiteral("Associated"));
    ShowEncryption(parameters.lngWEP_Status());
    // An association resets the display to associated with no misses.
    miss = {true, 0};
}

void GeneralInformationPanel::GC_ShowHostInfo()
{
    clsEthernetController* controller = Controller();
    // Without a controller, the host's information comes from CurrentGeneralInformation.
    const auto info = controller ? controller->GeneralInformation() : CurrentGeneralInformation();
    if (info) {
        GC_txtInformation[1]->setText(info->strHostIP());
        GC_txtInformation[0]->setText(info->strHostName());
    }
    // Without a connection there is no unit to name, so both unit boxes say Not Found.
    GC_txtInformation[2]->setText(kNotFound);
    GC_txtInformation[3]->setText(kNotFound);
}

void GeneralInformationPanel::GC_ShowConnectionInfo()
{
    if (!Connected()) {
        GC_ShowHostInfo();
        return;
    }
    clsEthernetController* controller = Controller();
    if (const auto info = controller->GeneralInformation()) {
        GC_txtInformation[1]->setText(info->strHostIP());
        GC_txtInformation[0]->setText(info->strHostName());
    }
    const auto parameters = controller->Parameter_1();
    // A missing record or host callback gives an empty text, which the loop below turns into Not
    // Found.
    GC_txtInformation[2]->setText(parameters ? parameters->strVL_Name() : QString());
    GC_txtInformation[3]->setText(m_host.selectedVLIP ? m_host.selectedVLIP() : QString());
    for (std::size_t i : {std::size_t{2}, std::size_t{3}})
        if (GC_txtInformation[i]->text().isEmpty())
            GC_txtInformation[i]->setText(kNotFound);
}

}  // namespace vl::app
