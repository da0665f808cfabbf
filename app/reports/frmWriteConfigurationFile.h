#pragma once

#include <QDialog>

class QPushButton;

namespace vl::app {

// The modal "Write Configuration File" window, which appends the connected device's
// configuration as one export line to a text file. Its file choice and the export are not built
// yet: the window opens with its OK and Cancel buttons, and both close it without writing.
class frmWriteConfigurationFile : public QDialog {
    Q_OBJECT
public:
    explicit frmWriteConfigurationFile(QWidget* owner);

    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void Form_Load(QWidget* owner);
    void cmdOK_Click();
    void cmdCancel_Click();
};

}  // namespace vl::app
