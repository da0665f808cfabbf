#include "editor/frmSelectNetwork.h"

namespace vl::app {

frmSelectNetwork::frmSelectNetwork(clsEthernetController* controller, QWidget* owner)
    : PendingDialog(owner, QStringLiteral("frmSelectNetwork"), QStringLiteral("Select Network"), Buttons::OKCancel, false),
      m_controller(controller)
{
}

}  // namespace vl::app
