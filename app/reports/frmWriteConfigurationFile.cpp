#include "reports/frmWriteConfigurationFile.h"

namespace vl::app {

frmWriteConfigurationFile::frmWriteConfigurationFile(QWidget* owner)
    : PendingDialog(owner, QStringLiteral("frmWriteConfigurationFile"), QStringLiteral("Write Configuration File"), Buttons::OKCancel, true)
{
}

}  // namespace vl::app
