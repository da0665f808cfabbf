#pragma once

#include "shell/PendingDialog.h"

namespace vl::app {

// The modal "System Details" window: the connected device's firmware and radio-card versions,
// WEP capability, channel range, up time and feature flags, read once when it opens. Its fields
// are not built yet: the window opens with its OK button, which closes it.
class frmDetailedSystemInformation : public PendingDialog {
    Q_OBJECT
public:
    explicit frmDetailedSystemInformation(QWidget* owner);
};

}  // namespace vl::app
