#pragma once

#include <QDialog>

class QPushButton;

namespace vl::app {

// The modal "System Details" window: the connected device's firmware and radio-card versions,
// WEP capability, channel range, up time and feature flags, read once when it opens. Its fields
// are not built yet: the window opens with its OK button, which closes it.
class frmDetailedSystemInformation : public QDialog {
    Q_OBJECT
public:
    explicit frmDetailedSystemInformation(QWidget* owner);

    QPushButton* cmdOK = nullptr;

private:
    void Form_Load(QWidget* owner);
    void cmdOK_Click();
};

}  // namespace vl::app
