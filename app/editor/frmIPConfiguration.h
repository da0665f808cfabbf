#pragma once

#include "shell/PendingDialog.h"

namespace vl::app {

// The modal "IP Configuration" window, in which the operator chooses a static address or DHCP
// for the connected device. Its address fields and checks are not built yet: the window opens
// with its OK and Cancel buttons, and both close it without changing the parameter record.
class frmIPConfiguration : public PendingDialog {
    Q_OBJECT
public:
    explicit frmIPConfiguration(QWidget* owner);
};

}  // namespace vl::app
