#include "editor/frmSelectNetwork.h"

#include "program/ConnectionFlow.h"
#include "program/OwnClock.h"
#include "widgets/DeviceListGrid.h"
#include "widgets/DeviceListRules.h"

#include "common/NetworkTypes.h"
#include "platform/SteadyClock.h"

#include <vl_link/clsEthernetController.h>

#include <QPointer>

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

const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

// A device reports a wireless bridge as a peer-to-peer network whose name starts with this.
constexpr char16_t kBridgeMarker = 220;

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
    if (net.Network_Type == kNetworkTypePeerToPeer && net.Network_Name.startsWith(QChar(kBridgeMarker))) {
        net.Network_Type = kNetworkTypeBridge;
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

}  // namespace

frmSelectNetwork::frmSelectNetwork(clsEthernetController* controller, QWidget* owner, SelectNetworkTimings timings)
    : ScannedListDialog(owner, QStringLiteral("frmSelectNetwork"), QStringLiteral("Select Network"), kColumns, timings),
      m_controller(controller)
{
    BuildList(kClientWidthTwips, kClientHeightTwips);
}

frmSelectNetwork::~frmSelectNetwork() = default;

void frmSelectNetwork::InitializeGrid()
{
    InitializeGridColumns(*flxVL, kColumnSpecs, FixedTexts);
}

void frmSelectNetwork::trmSendUDP_Timer()
{
    if (mblnExiting)
        return;
    // Its own clock (program/OwnClock.h): a refresh that finds the wire busy is tried again
    // shortly.
    if (m_controller && m_controller->WireBusy()) {
        ArmNextRefresh(TickCount(), m_timings.firstRefresh);
        return;
    }
    mblnRefreshing = true;
    // Stopped while the device is asked, re-armed when the refresh is done: refreshes never overlap.
    m_trmSendUDP.set_Enabled(false);
    const std::uint32_t started = TickCount();

    const QPointer<frmSelectNetwork> alive(this);
    std::optional<QVector<Network>> networks =
        AskOnOwnClock(m_controller, [](clsEthernetController& c) { return c.Get_ScannedNetworks(); });
    if (!alive)
        return;
    mudtNetworks = networks ? std::move(*networks) : QVector<Network>();
    if (!mudtNetworks.isEmpty())
        ShowNetworks();

    mblnRefreshing = false;
    if (!mblnExiting)
        ArmNextRefresh(started, m_timings.refreshPeriod);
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
    InitializeGrid();
}

}  // namespace vl::app
