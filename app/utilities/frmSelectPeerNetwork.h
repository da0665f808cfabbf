#pragma once

#include "shell/PendingDialog.h"

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// "Select Peer Network": the peer units the connected device hears, refreshed while the window is
// open; the operator picks the one a peer-to-peer device should link with. Shown modally by the
// diagnostic panel's Scan button; the caller reads ProgramConnectionGlobals().gudtSelectedPeer
// after it has closed (a cancelled window leaves it as it was).
//
// Its content is not built yet: the window opens with OK and Cancel, and both close it without
// choosing a peer.
class frmSelectPeerNetwork : public PendingDialog {
    Q_OBJECT
public:
    frmSelectPeerNetwork(clsEthernetController* controller, QWidget* owner);

private:
    clsEthernetController* m_controller;
};

}  // namespace vl::app
