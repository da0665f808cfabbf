#include "utilities/frmSelectPeerNetwork.h"

#include "program/ConnectionFlow.h"
#include "program/OwnClock.h"
#include "widgets/DeviceListGrid.h"
#include "widgets/DeviceListRules.h"

#include "platform/SteadyClock.h"

#include <vl_link/clsEthernetController.h>

#include <QPointer>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vl::app {

namespace {

enum PeerColumn : int { kPeerStatus = 0, kPeerName, kPeerSNR, kPeerSignal, kPeerNoise, kPeerMAC, kPeerMissed, kPeerColumns };

// "Missed" data cells keep the grid's default (left) alignment rather than being centred.
constexpr std::array<DeviceListColumnSpec, kPeerColumns> kColumnSpecs{{
    {"Status", 800, true},
    {"Peer Name", 2200, false},
    {"SNR", 600, true},
    {"Signal", 600, true},
    {"Noise", 600, true},
    {"MAC Address", 1475, true},
    {"Missed", 950, false},
}};

// The client area as designed; a font that needs more room widens or heightens it.
constexpr int kClientWidthTwips = 7665;
constexpr int kClientHeightTwips = 3330;

// A peer is shown offline once more refreshes than this in a row have not listed it.
constexpr qint64 kMissesWhileOnline = 3;

const QString kOnline = QStringLiteral("Online");
const QString kOffline = QStringLiteral("Offline");

// The texts a column must have room for besides the peer names: the device list's status and MAC
// address columns hold the same kind of text.
QStringList FixedTexts(int col)
{
    switch (col) {
    case kPeerStatus: return DeviceListFixedTexts(kColStatus);
    case kPeerMAC: return DeviceListFixedTexts(kColMACAddress);
    default: return {};
    }
}

Qt::Alignment CellAlignment(int col)
{
    return kColumnSpecs[static_cast<std::size_t>(col)].centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
}

QString SNRText(const Peer_Network& peer)
{
    return QString::number(std::abs(static_cast<qint64>(peer.Peer_Signal) - peer.Peer_Noise));
}

bool Lists(const QVector<Peer_Network>& peers, const QString& name)
{
    return std::any_of(peers.begin(), peers.end(), [&name](const Peer_Network& peer) { return peer.Peer_Name == name; });
}

PeerScan ScanThrough(clsEthernetController* controller)
{
    if (!controller)
        return {};
    // Its own clock (program/OwnClock.h): a turn skipped, or a list read in a connection that
    // ended or was replaced, shows nothing.
    return [controller]() -> std::optional<QVector<Peer_Network>> {
        return AskOnOwnClock(controller, [](clsEthernetController& c) { return c.Get_ScannedPeerNetworks(); });
    };
}

}  // namespace

frmSelectPeerNetwork::frmSelectPeerNetwork(clsEthernetController* controller, QWidget* owner, ListRefreshTimings timings)
    : frmSelectPeerNetwork(ScanThrough(controller), owner, timings)
{
}

frmSelectPeerNetwork::frmSelectPeerNetwork(PeerScan Get_ScannedPeerNetworks, QWidget* owner, ListRefreshTimings timings)
    : ScannedListDialog(owner, QStringLiteral("frmSelectPeerNetwork"), QStringLiteral("Select Peer Network"), kPeerColumns,
                        timings),
      m_scan(std::move(Get_ScannedPeerNetworks))
{
    BuildList(kClientWidthTwips, kClientHeightTwips);
}

frmSelectPeerNetwork::~frmSelectPeerNetwork() = default;

void frmSelectPeerNetwork::InitializePeerGrid()
{
    InitializeGridColumns(*flxVL, kColumnSpecs, FixedTexts);
}

void frmSelectPeerNetwork::trmSendUDP_Timer()
{
    if (mblnExiting)
        return;
    mblnRefreshBusy = true;
    // Stopped while the device is asked, re-armed when the refresh is done: refreshes never overlap.
    m_trmSendUDP.set_Enabled(false);
    const std::uint32_t started = TickCount();

    const QPointer<frmSelectPeerNetwork> alive(this);
    std::optional<QVector<Peer_Network>> peers = m_scan ? m_scan() : QVector<Peer_Network>();
    if (!alive)
        return;
    if (!peers) {
        // Skipped: no row counts a miss for a refresh that was not made; tried again shortly.
        mblnRefreshBusy = false;
        if (!mblnExiting)
            ArmNextRefresh(TickCount(), m_timings.firstRefresh);
        return;
    }
    mudtPeers = std::move(*peers);

    // A failed or empty request lists nobody: every row counts a miss and nothing is added.
    MarkRowsAgainst(mudtPeers);
    for (const Peer_Network& peer : mudtPeers)
        AddPeerToList(peer);

    mblnRefreshBusy = false;
    if (!mblnExiting)
        ArmNextRefresh(started, m_timings.refreshPeriod);
}

void frmSelectPeerNetwork::MarkRowsAgainst(const QVector<Peer_Network>& peers)
{
    for (int row = flxVL->Rows() - 1; row >= 1; --row) {
        if (Lists(peers, flxVL->TextMatrix(row, kPeerName))) {
            flxVL->set_TextMatrix(row, kPeerMissed, QStringLiteral("0"));
            flxVL->set_TextMatrix(row, kPeerStatus, kOnline);
        } else {
            CountMiss(row);
        }
    }
}

// The row keeps its last figures; an empty "Missed" cell counts as 0.
void frmSelectPeerNetwork::CountMiss(int row)
{
    const qint64 missed = flxVL->TextMatrix(row, kPeerMissed).toLongLong() + 1;
    flxVL->set_TextMatrix(row, kPeerMissed, QString::number(missed));
    if (missed > kMissesWhileOnline)
        flxVL->set_TextMatrix(row, kPeerStatus, kOffline);
}

// A row belongs to a peer name. A name listed again refreshes only the figures: status, MAC
// address and misses stay as they are.
void frmSelectPeerNetwork::AddPeerToList(const Peer_Network& peer)
{
    for (int row = 1; row < flxVL->Rows(); ++row) {
        if (flxVL->TextMatrix(row, kPeerName) == peer.Peer_Name) {
            flxVL->set_TextMatrix(row, kPeerSNR, SNRText(peer));
            flxVL->set_TextMatrix(row, kPeerSignal, QString::number(peer.Peer_Signal));
            flxVL->set_TextMatrix(row, kPeerNoise, QString::number(peer.Peer_Noise));
            return;
        }
    }
    const int selected = flxVL->RowSel();
    flxVL->AddRow({kOnline, peer.Peer_Name, SNRText(peer), QString::number(peer.Peer_Signal),
                   QString::number(peer.Peer_Noise), peer.Peer_MAC_Address, QString()},
                  CellAlignment, flxVL->palette().color(QPalette::Text));
    flxVL->SelectRow(selected);
}

// A click on the header row makes the header the selection: no row is chosen any more.
void frmSelectPeerNetwork::flxVL_Click(int mouseRow, int /*mouseCol*/)
{
    if (mouseRow == 0)
        flxVL->SelectRow(0);
    const int row = flxVL->RowSel();
    if (row == 0) {
        flxVL->set_HighLight(false);
        return;
    }
    flxVL->SelectRow(row);
    flxVL->set_HighLight(true);
}

void frmSelectPeerNetwork::flxVL_DblClick()
{
    if (flxVL->RowSel() == 0)
        return;
    SelectPeerNetwork();
    RequestClose();
}

// Only the grid is emptied; the next refresh fills it again from the device's list.
void frmSelectPeerNetwork::cmdRescan_Click()
{
    InitializePeerGrid();
}

// A figure that is not a whole number leaves its field as it was.
bool frmSelectPeerNetwork::SelectPeerNetwork()
{
    const int row = flxVL->RowSel();
    if (row == 0)
        return true;
    Peer_Network& picked = ProgramConnectionGlobals().gudtSelectedPeer;
    picked.Peer_Name = flxVL->TextMatrix(row, kPeerName);
    bool ok = false;
    const qint32 signal = flxVL->TextMatrix(row, kPeerSignal).toInt(&ok);
    if (ok)
        picked.Peer_Signal = signal;
    const qint32 noise = flxVL->TextMatrix(row, kPeerNoise).toInt(&ok);
    if (ok)
        picked.Peer_Noise = noise;
    picked.Peer_MAC_Address = flxVL->TextMatrix(row, kPeerMAC);
    m_peerChosen = true;
    return true;
}

}  // namespace vl::app
