#pragma once

#include "editor/clsWirelessProfile.h"

#include "shell/PendingDialog.h"

#include <QtGlobal>

namespace vl::app {

// "Configure Keys": the WEP key dialog for one key of a profile, shown modally by the wireless
// panel and the wizard. The caller calls InitializeForm with the key number (0-3) and the
// profile, shows the dialog, and afterwards reads the profile's key properties: OK has written a
// valid key into the profile, Cancel has left it untouched.
//
// Its content is not built yet: the window opens with OK and Cancel, and both close it without
// changing the profile.
class frmConfigureKeys : public PendingDialog {
    Q_OBJECT
public:
    explicit frmConfigureKeys(QWidget* owner);

    // Keeps the key number and the profile for the dialog; always False, which callers ignore.
    bool InitializeForm(qint32& keyIndex, clsWirelessProfile& profile);

private:
    qint32 mlngKeyIndex = 0;
    clsWirelessProfile* mobjProfile = nullptr;
};

}  // namespace vl::app
