#include "security/frmSetPassword.h"

namespace vl::app {

frmSetPassword::frmSetPassword(QWidget* owner)
    : PendingDialog(owner, QStringLiteral("frmSetPassword"), QStringLiteral("Security Features"), Buttons::OKCancel, false)
{
}

}  // namespace vl::app
