#include "editor/frmConfigureKeys.h"

namespace vl::app {

frmConfigureKeys::frmConfigureKeys(QWidget* owner)
    : PendingDialog(owner, QStringLiteral("frmConfigureKeys"), QStringLiteral("Configure Keys"), Buttons::OKCancel, false)
{
}

bool frmConfigureKeys::InitializeForm(qint32& keyIndex, clsWirelessProfile& profile)
{
    mlngKeyIndex = keyIndex;
    mobjProfile = &profile;
    return false;
}

}  // namespace vl::app
