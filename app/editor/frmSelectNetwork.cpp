#include "editor/frmSelectNetwork.h"

#include "editor/EditorControls.h"
#include "shell/ConnectionFlow.h"
#include "shell/DeviceListGrid.h"
#include "shell/DeviceListRules.h"

#include "platform/SteadyClock.h"
#include "platform/Twips.h"

#include <vl_link/clsEthernetController.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vl::app {

namespace {

enum NetworkColumn : int { kColName = 0, kColType, kColChannel, kColEncryption, kColSNR, kColSignal, kColNoise, kColumns };

// Described as the device list describes its columns.
constexpr std::array<DeviceListColumnSpec, kColumns> kColumnSpecs{{
    {"Network Name", 2200, false},
    {"Network Type", 1600, false},
    {"Channel ID", 950, true},
    {"Encryption", 950, true},
    {"SNR", 600, true},
    {"Signal", 600, true},
    {"Noise", 600, true},
}};

// The client area as designed; a font that needs more room widens or heightens it.
constexpr int kClientWidthTwips = 7665;
constexpr int kClientHeightTwips = 3330;
constexpr int kButtonWidthTwips = 1215;
constexpr int kButtonHeightTwips = 345;

const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

// A device reports a wireless bridge as a peer-to-peer network whose name starts with this.
constexpr char16_t kBridgeMarker = 220;
constexpr qint32 kPeerToPeer = 3;
constexpr qint32 kWirelessBridge = 6;

// The device list's type texts serve this list too; empty for a code without one.
QString NetworkTypeText(qint32 type)
{
    for (const QString& text : DeviceListFixedTexts(kColNetworkType)) {
        if (NetworkTypeFromText(text) == type)
            return text;
    }
    return {};
}

// The texts a column shows besides what the device reports; a column is never narrower.
QStringList FixedTexts(int col)
{
    switch (col) {
    case kColType: return DeviceListFixedTexts(kColNetworkType);
    case kColEncryption: return {kYes, kNo};
    default: return {};
    }
}

Qt::Alignment CellAlignment(int col)
{
    return kColumnSpecs[static_cast<std::size_t>(col)].centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
}

// A peer-to-peer network with the marker is a wireless bridge; the marker leaves the name.
void ReadBridgeMarker(Network& net)
{
    if (net.Network_Type == kPeerToPeer && net.Network_Name.startsWith(QChar(kBridgeMarker))) {
        net.Network_Type = kWirelessBridge;
        net.Network_Name.remove(0, 1);
    }
}

QStringList RowTexts(const Network& net)
{
    const qint64 snr = std::abs(static_cast<qint64>(net.Signal) - net.Noise);
    return {
        net.Network_Name,
        NetworkTypeText(net.Network_Type),
        QString::number(net.Channel_ID),
        net.Encryption_Enabled ? kYes : kNo,
        QString::number(snr),
        QString::number(net.Signal),
        QString::number(net.Noise),
    };
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    auto* button = Named(new QPushButton(QString::fromLatin1(caption), parent), QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(tip));
    // No button answers Enter or Escape.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumSize(std::max(TwipsToPixels(kButtonWidthTwips), button->sizeHint().width()),
                           std::max(TwipsToPixels(kButtonHeightTwips), button->sizeHint().height()));
    return button;
}

}  // namespace

frmSelectNetwork::frmSelectNetwork(clsEthernetController* controller, QWidget* owner, SelectNetworkTimings timings)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_controller(controller),
      m_timings(timings)
{
    setObjectName(QStringLiteral("frmSelectNetwork"));
    setModal(true);
    setWindowTitle(QStringLiteral("Select Network"));
    m_trmSendUDP.setObjectName(QStringLiteral("trmSendUDP"));
    m_trmSendUDP.set_Enabled(false);
    m_trmSendUDP.set_Interval(m_timings.firstRefresh);
    m_trmExiting.setObjectName(QStringLiteral("trmExiting"));
    m_trmExiting.set_Enabled(false);
    m_trmExiting.set_Interval(m_timings.exitRetry);
    connect(&m_trmSendUDP, &VBTimer::Timer, this, &frmSelectNetwork::trmSendUDP_Timer);
    connect(&m_trmExiting, &VBTimer::Timer, this, &frmSelectNetwork::trmExiting_Timer);
    BuildControls();
}

frmSelectNetwork::~frmSelectNetwork() = default;

void frmSelectNetwork::BuildControls()
{
    flxVL = Named(new DeviceListGrid(kColumns, this), QStringLiteral("flxVL"));
    connect(flxVL, &DeviceListGrid::GridClicked, this, &frmSelectNetwork::flxVL_Click);
    connect(flxVL, &DeviceListGrid::GridDoubleClicked, this, &frmSelectNetwork::flxVL_DblClick);
    connect(flxVL, &DeviceListGrid::GridKeyPress, this, &frmSelectNetwork::flxVL_KeyPress);

    cmdRescan = Button(this, "cmdRescan", "Clear List", "Clears the list of networks to choose from.");
    cmdSelect = Button(this, "cmdSelect", "Select", "Selects the highlighted network.");
    cmdCancel = Button(this, "cmdCancel", "Cancel", "Cancels the selection process.");
    connect(cmdRescan, &QPushButton::clicked, this, &frmSelectNetwork::cmdRescan_Click);
    connect(cmdSelect, &QPushButton::clicked, this, &frmSelectNetwork::cmdSelect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectNetwork::cmdCancel_Click);
    setTabOrder(flxVL, cmdRescan);
    setTabOrder(cmdRescan, cmdSelect);
    setTabOrder(cmdSelect, cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixels(45), TwipsToPixels(60), TwipsToPixels(45), TwipsToPixels(90));
    layout->addWidget(flxVL, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(TwipsToPixels(75), 0, TwipsToPixels(75), 0);
    buttons->addWidget(cmdRescan);
    buttons->addStretch();
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    // The columns as the grid starts; the window is the designed size unless the font needs more.
    InitializeNetworkGrid();
    int columns = 2 * flxVL->frameWidth();
    for (int col = 0; col < kColumns; ++col)
        columns += flxVL->columnWidth(col);
    flxVL->setMinimumWidth(columns);
    const QSize needed = layout->minimumSize();
    setFixedSize(std::max(TwipsToPixels(kClientWidthTwips), needed.width()),
                 std::max(TwipsToPixels(kClientHeightTwips), needed.height()));
}

void frmSelectNetwork::Form_Load()
{
    m_loaded = true;
    m_unloaded = false;
    if (parentWidget())
        setWindowIcon(parentWidget()->window()->windowIcon());
    InitializeNetworkGrid();
    m_trmSendUDP.set_Interval(m_timings.firstRefresh);
    m_trmSendUDP.set_Enabled(true);
}

void frmSelectNetwork::InitializeNetworkGrid()
{
    flxVL->ClearRows();
    flxVL->set_HighLight(false);
    flxVL->SelectRow(0);
    const QFontMetrics cellMetrics(flxVL->font());
    const int cellMargin = 2 * (flxVL->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, flxVL) + 1) + 2;
    for (int col = 0; col < kColumns; ++col) {
        const DeviceListColumnSpec& spec = kColumnSpecs[static_cast<std::size_t>(col)];
        flxVL->set_TextMatrix(0, col, QString::fromLatin1(spec.header));
        int width = std::max(TwipsToPixels(spec.widthTwips), flxVL->horizontalHeader()->sectionSizeHint(col));
        for (const QString& text : FixedTexts(col))
            width = std::max(width, cellMetrics.horizontalAdvance(text) + cellMargin);
        flxVL->setColumnWidth(col, width);
    }
}

void frmSelectNetwork::trmSendUDP_Timer()
{
    if (mblnExiting)
        return;
    mblnRefreshing = true;
    // Stopped while the device is asked, re-armed when the refresh is done: refreshes never overlap.
    m_trmSendUDP.set_Enabled(false);
    const std::uint32_t started = TickCount();

    const QPointer<frmSelectNetwork> alive(this);
    QVector<Network> networks = m_controller ? m_controller->Get_ScannedNetworks() : QVector<Network>();
    if (!alive)
        return;
    mudtNetworks = std::move(networks);
    if (!mudtNetworks.isEmpty())
        ShowNetworks();

    mblnRefreshing = false;
    if (!mblnExiting)
        ArmNextRefresh(started);
}

// The next refresh falls due a period after this one began, or at once when this one took longer.
void frmSelectNetwork::ArmNextRefresh(std::uint32_t tickStarted)
{
    const std::uint32_t elapsed = TicksSince(tickStarted);
    const auto period = static_cast<std::uint32_t>(std::max(m_timings.refreshPeriod, 1));
    m_trmSendUDP.set_Interval(elapsed < period ? static_cast<int>(period - elapsed) : 1);
    m_trmSendUDP.set_Enabled(true);
}

// A row belongs to a network by its place in the device's list: the device keeps its networks in
// order and adds new ones at the end until the list is cleared. Rows beyond a shorter list stay.
void frmSelectNetwork::ShowNetworks()
{
    for (qsizetype i = 0; i < mudtNetworks.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        if (row < flxVL->Rows())
            RewriteRow(row, mudtNetworks[i]);
        else
            AddNetworkToList(mudtNetworks[i]);
    }
}

void frmSelectNetwork::RewriteRow(int row, Network& Net)
{
    ReadBridgeMarker(Net);
    const QStringList texts = RowTexts(Net);
    for (int col = 0; col < kColumns; ++col)
        flxVL->set_TextMatrix(row, col, texts[col]);
}

void frmSelectNetwork::AddNetworkToList(Network& Net)
{
    ReadBridgeMarker(Net);
    const int selected = flxVL->Row();
    flxVL->AddRow(RowTexts(Net), CellAlignment, flxVL->palette().color(QPalette::Text));
    flxVL->SelectRow(selected);
}

void frmSelectNetwork::flxVL_Click(int /*mouseRow*/, int /*mouseCol*/)
{
    const int row = flxVL->Row();
    if (row == 0) {
        flxVL->set_HighLight(false);
        return;
    }
    flxVL->SelectRow(row);
    flxVL->set_HighLight(true);
}

void frmSelectNetwork::flxVL_DblClick()
{
    if (flxVL->Row() == 0)
        return;
    SelectNetwork();
    RequestClose();
}

void frmSelectNetwork::flxVL_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13)
        return;
    SelectNetwork();
    RequestClose();
}

void frmSelectNetwork::cmdSelect_Click()
{
    SelectNetwork();
    RequestClose();
}

bool frmSelectNetwork::SelectNetwork()
{
    const int row = flxVL->Row();
    if (row == 0)
        return true;
    Network& picked = ProgramConnectionGlobals().gudtSelectedNetwork;
    picked.Network_Name = flxVL->TextMatrix(row, kColName);
    if (const auto type = NetworkTypeFromText(flxVL->TextMatrix(row, kColType)))
        picked.Network_Type = *type;
    picked.Channel_ID = flxVL->TextMatrix(row, kColChannel).toInt();
    picked.Encryption_Enabled = flxVL->TextMatrix(row, kColEncryption) == kYes;
    return true;
}

// The device may refuse the request while a refresh waits for its reply; the grid is emptied
// all the same, and the running refresh fills it again from the list it receives.
void frmSelectNetwork::cmdRescan_Click()
{
    if (m_controller) {
        const QPointer<frmSelectNetwork> alive(this);
        m_controller->Clear_ScannedNetworkList();
        if (!alive)
            return;
    }
    InitializeNetworkGrid();
}

void frmSelectNetwork::cmdCancel_Click()
{
    RequestClose();
}

bool frmSelectNetwork::RequestClose()
{
    if (m_unloaded)
        return true;
    if (!Form_QueryUnload())
        return false;
    Form_Unload();
    m_unloaded = true;
    QDialog::done(QDialog::Rejected);
    return true;
}

bool frmSelectNetwork::Form_QueryUnload()
{
    mblnExiting = true;
    m_trmSendUDP.set_Enabled(false);
    if (mblnRefreshing) {
        m_trmExiting.set_Interval(m_timings.exitRetry);
        m_trmExiting.set_Enabled(true);
        return false;
    }
    m_trmExiting.set_Enabled(false);
    return true;
}

void frmSelectNetwork::Form_Unload()
{
    mblnExiting = false;
    m_loaded = false;
}

void frmSelectNetwork::trmExiting_Timer()
{
    RequestClose();
}

void frmSelectNetwork::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !m_loaded)
        Form_Load();
}

void frmSelectNetwork::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    event->ignore();
    RequestClose();
}

// Without a Cancel button, Escape closes nothing.
void frmSelectNetwork::reject() {}

}  // namespace vl::app
