#include "editor/frmIPConfiguration.h"

namespace vl::app {

frmIPConfiguration::frmIPConfiguration(QWidget* owner)
    : PendingDialog(owner, QStringLiteral("frmIPConfiguration"), QStringLiteral("IP Configuration"), Buttons::OKCancel, true)
{
}

}  // namespace vl::app
