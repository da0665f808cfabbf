#pragma once

#include <QDialog>

namespace vl::app {

// The modal engineering window that sends one raw command to the connected device and shows its
// reply. Its controls are not built yet: the window opens with its caption and is closed with
// its close box.
class frmSendCommand : public QDialog {
    Q_OBJECT
public:
    explicit frmSendCommand(QWidget* owner);

private:
    void Form_Load(QWidget* owner);
};

}  // namespace vl::app
