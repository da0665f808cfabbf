#pragma once

#include "shell/PendingDialog.h"

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The network list: the wireless networks the connected device's radio hears, refreshed while the
// dialog is open; the operator picks one. Shown modally without arguments; the caller reads
// ProgramConnectionGlobals().gudtSelectedNetwork after it has closed.
//
// Its content is not built yet: the window opens with OK and Cancel, and both close it without
// choosing a network.
class frmSelectNetwork : public PendingDialog {
    Q_OBJECT
public:
    frmSelectNetwork(clsEthernetController* controller, QWidget* owner);

private:
    clsEthernetController* m_controller;
};

}  // namespace vl::app
