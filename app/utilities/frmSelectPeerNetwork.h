#pragma once

#include "widgets/ScannedListDialog.h"

#include <vl_link/QueryRecords.h>

#include <QVector>

#include <functional>
#include <optional>

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// Where the window's refreshes get the peers the device hears: gobjVL.Get_ScannedPeerNetworks;
// nothing when the refresh skipped its turn (another request was on the wire).
using PeerScan = std::function<std::optional<QVector<Peer_Network>>()>;

// "Select Peer Network": the peer units the connected device hears, asked for on a timer while
// the window is open; one row per peer name with its signal figures, marked "Offline" once four
// refreshes in a row have not listed it. The operator picks the peer a peer-to-peer device should
// link with by Select, a double-click or Enter; the pick is copied into
// ProgramConnectionGlobals().gudtSelectedPeer (name, signal, noise, MAC; never Vendor), which a
// cancelled window leaves exactly as it was. Shown modally by the diagnostic panel's Scan button,
// so the main window is blocked while it is open.
//
// A refresh waits for the device inside the event loop: a close asked for meanwhile is put off
// until the refresh has finished with the grid.
class frmSelectPeerNetwork : public ScannedListDialog {
    Q_OBJECT
public:
    frmSelectPeerNetwork(clsEthernetController* controller, QWidget* owner, ListRefreshTimings timings = {});
    frmSelectPeerNetwork(PeerScan Get_ScannedPeerNetworks, QWidget* owner, ListRefreshTimings timings = {});
    ~frmSelectPeerNetwork() override;

    // Handlers and procedures, public so that tests drive them as the operator would.
    void trmSendUDP_Timer() override;
    void flxVL_Click(int mouseRow, int mouseCol) override;
    void flxVL_DblClick() override;
    void cmdRescan_Click() override;

    void InitializePeerGrid();
    void AddPeerToList(const Peer_Network& peer);
    bool SelectPeerNetwork();
    // A row was chosen and copied into gudtSelectedPeer (Select, double-click or Enter on a
    // peer's row); false after Cancel, the close box, or Select with no row chosen.
    bool PeerChosen() const { return m_peerChosen; }

    // Form-level state.
    QVector<Peer_Network> mudtPeers;  // the list of the latest refresh
    bool mblnRefreshBusy = false;     // a refresh is running, from its start to its end

protected:
    bool RefreshRunning() const override { return mblnRefreshBusy; }
    void InitializeGrid() override { InitializePeerGrid(); }
    void CopySelectedRow() override { SelectPeerNetwork(); }

private:
    void MarkRowsAgainst(const QVector<Peer_Network>& peers);
    void CountMiss(int row);

    PeerScan m_scan;
    bool m_peerChosen = false;
};

}  // namespace vl::app
