#include "utilities/frmDetailedSystemInformation.h"

namespace vl::app {

frmDetailedSystemInformation::frmDetailedSystemInformation(QWidget* owner)
    : PendingDialog(owner, QStringLiteral("frmDetailedSystemInformation"), QStringLiteral("System Details"), Buttons::OK, true)
{
}

}  // namespace vl::app
