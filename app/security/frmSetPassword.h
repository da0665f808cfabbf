#pragma once

#include "shell/PendingDialog.h"

namespace vl::app {

// The modal "Security Features" window, where the operator changes the connected device's
// passwords and login control in the controller's parameter record (they reach the device with
// the next save). Its content is not built yet: the window opens with its OK and Cancel buttons,
// and both close it without changing anything.
class frmSetPassword : public PendingDialog {
    Q_OBJECT
public:
    explicit frmSetPassword(QWidget* owner);
};

}  // namespace vl::app
