#include "utilities/frmSelectPeerNetwork.h"

namespace vl::app {

frmSelectPeerNetwork::frmSelectPeerNetwork(clsEthernetController* controller, QWidget* owner)
    : PendingDialog(owner, QStringLiteral("frmSelectPeerNetwork"), QStringLiteral("Select Peer Network"),
                    Buttons::OKCancel, false),
      m_controller(controller)
{
}

}  // namespace vl::app
