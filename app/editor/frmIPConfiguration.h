#pragma once

#include <QDialog>

class QPushButton;

namespace vl::app {

// The modal "IP Configuration" window, in which the operator chooses a static address or DHCP
// for the connected device. Its address fields and checks are not built yet: the window opens
// with its OK and Cancel buttons, and both close it without changing the parameter record.
class frmIPConfiguration : public QDialog {
    Q_OBJECT
public:
    explicit frmIPConfiguration(QWidget* owner);

    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void Form_Load(QWidget* owner);
    void cmdOK_Click();
    void cmdCancel_Click();
};

}  // namespace vl::app
