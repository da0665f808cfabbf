#pragma once

#include <QDialog>

class QPushButton;

namespace vl::app {

// The modal "Security Features" window, where the operator changes the connected device's
// passwords and login control in the controller's parameter record (they reach the device with
// the next save). Its content is not built yet: the window opens with its OK and Cancel buttons,
// and both close it without changing anything.
class frmSetPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmSetPassword(QWidget* owner);

    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void Form_Load(QWidget* owner);
    void cmdOK_Click();
    void cmdCancel_Click();
};

}  // namespace vl::app
