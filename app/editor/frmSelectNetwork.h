#pragma once

#include "widgets/ScannedListDialog.h"

#include <vl_link/QueryRecords.h>

#include <QVector>

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The dialog's timings; tests shorten them.
using SelectNetworkTimings = ListRefreshTimings;

// The network list: the wireless networks the connected device's radio has found, fetched from
// the device on a timer while the dialog is open, one row per network in the device's order.
// The operator picks one with Select, a double-click or Enter; the pick is left in
// ProgramConnectionGlobals().gudtSelectedNetwork, which keeps what it held when nothing is
// picked. Clear List asks the device to forget its list. Shown modally without arguments; the
// modal dialog blocks the main window as a whole while it is open.
//
// A refresh waits for the device inside the event loop, so the operator can act meanwhile: a
// close asked for then is put off until the refresh has finished with the grid.
class frmSelectNetwork : public ScannedListDialog {
    Q_OBJECT
public:
    frmSelectNetwork(clsEthernetController* controller, QWidget* owner, SelectNetworkTimings timings = {});
    ~frmSelectNetwork() override;

    // Handlers, public so that tests drive them as the operator would.
    void trmSendUDP_Timer() override;
    void flxVL_Click(int mouseRow, int mouseCol) override;
    void flxVL_DblClick() override;
    void cmdRescan_Click() override;

    // Form-level state.
    QVector<Network> mudtNetworks;  // the list of the latest refresh
    bool mblnRefreshing = false;    // a refresh is running, from its start to its end

protected:
    bool RefreshRunning() const override { return mblnRefreshing; }
    void InitializeGrid() override;
    void CopySelectedRow() override { SelectNetwork(); }

private:
    void ShowNetworks();
    void RewriteRow(int row, Network& Net);
    void AddNetworkToList(Network& Net);
    bool SelectNetwork();

    clsEthernetController* m_controller;
};

}  // namespace vl::app
