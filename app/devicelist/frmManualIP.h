#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vl::app {

// Asks for the IPv4 address of a device that the discovery scan does not list. A valid address
// is left in ProgramConnectionGlobals().gudtSelectedVL.IP, without the MAC of a unit chosen
// earlier in the list (SelectAddressOnly), and closes the dialog; an invalid one empties the box
// and the dialog stays open. Cancel leaves the selection as it was.
class frmManualIP : public QDialog {
    Q_OBJECT
public:
    explicit frmManualIP(QWidget* parent = nullptr);

    QLineEdit* txtIPAddress = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load(QWidget* parent);
};

}  // namespace vl::app
