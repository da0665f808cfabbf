#pragma once

#include "shell/PendingDialog.h"

namespace vl::app {

// The modal "Write Configuration File" window, which appends the connected device's
// configuration as one export line to a text file. Its file choice and the export are not built
// yet: the window opens with its OK and Cancel buttons, and both close it without writing.
class frmWriteConfigurationFile : public PendingDialog {
    Q_OBJECT
public:
    explicit frmWriteConfigurationFile(QWidget* owner);
};

}  // namespace vl::app
