#pragma once

#include <QDialog>
#include <QPointer>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// "Form1", the modal engineering window that sends one raw command to the connected device: a
// code of one or two hexadecimal digits and the data box's text as its payload. The device's
// reply text replaces the response box as it arrives, and is everything the unit sent within the
// request's wait (empty when the device did not acknowledge); Send is held until then. A code
// that is not one or two hexadecimal digits sends nothing and shows "Invalid Parameter"; a Send
// while no connection is complete (the unit was lost) sends nothing and says so.
class frmSendCommand : public QDialog {
    Q_OBJECT
public:
    // `gobjVL` is the program's controller; without one every send shows "Invalid Parameter".
    frmSendCommand(clsEthernetController* gobjVL, QWidget* owner);

    void cmdSend_Click();
    void cmdDataClear_Click();
    void cmdResponseClear_Click();

    QLabel* Label1 = nullptr;
    QLineEdit* txtCommand = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtData = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* txtResponse = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdDataClear = nullptr;
    QPushButton* cmdResponseClear = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void Form_Load(QWidget* owner);

    QPointer<clsEthernetController> m_gobjVL;
    bool m_receiving = false;  // a command's reply is still arriving
};

}  // namespace vl::app
