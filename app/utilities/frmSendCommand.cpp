/*
 * Runs the engineering window that sends one raw command. Send parses the code box, checks the
 * controller and its connection, then calls Get_SpecificCommand with the data box's text. A
 * callback shows the reply as it builds up, and the final reply replaces it. From the call to its
 * return, m_receiving and the disabled Send button block a second send. The QPointer lets the
 * method stop if the dialog is deleted while the reply is awaited.
 */
#include "utilities/frmSendCommand.h"

#include "utilities/RawCommandText.h"
#include "widgets/EditorControls.h"

#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vl::app {

namespace {

const char* const kInvalidParameterText = "Invalid Parameter";
const char* const kNotConnectedText = "The VL is not connected.";

}  // namespace

// The title is set later, in Form_Load.
frmSendCommand::frmSendCommand(clsEthernetController* gobjVL, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_gobjVL(gobjVL)
{
    setObjectName(QStringLiteral("frmSendCommand"));
    setModal(true);
    BuildControls();
    Form_Load(owner);
}

void frmSendCommand::BuildControls()
{
    Label1 = Named(new QLabel(QStringLiteral("Command (hex):"), this), QStringLiteral("Label1"));
    txtCommand = Named(new QLineEdit(this), QStringLiteral("txtCommand"));
    Label3 = Named(new QLabel(QStringLiteral("Data (text):"), this), QStringLiteral("Label3"));
    txtData = Named(new QLineEdit(this), QStringLiteral("txtData"));
    Label2 = Named(new QLabel(QStringLiteral("Response:"), this), QStringLiteral("Label2"));
    txtResponse = Named(new QPlainTextEdit(this), QStringLiteral("txtResponse"));
    cmdSend = Named(new QPushButton(QStringLiteral("Send"), this), QStringLiteral("cmdSend"));
    cmdDataClear = Named(new QPushButton(QStringLiteral("Clear"), this), QStringLiteral("cmdDataClear"));
    cmdResponseClear = Named(new QPushButton(QStringLiteral("Clear"), this), QStringLiteral("cmdResponseClear"));

    // The payload goes out one byte per character.
    AcceptLatin1Only(txtData);
    txtResponse->setReadOnly(true);
    // Replies may hold long runs without spaces; these are broken anywhere rather than scrolled
    // sideways.
    txtResponse->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Label1->setBuddy(txtCommand);
    Label3->setBuddy(txtData);
    Label2->setBuddy(txtResponse);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtCommand, 0, 1);
    grid->addWidget(cmdSend, 0, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(txtData, 1, 1);
    grid->addWidget(cmdDataClear, 1, 2);
    grid->addWidget(Label2, 2, 0, Qt::AlignTop);
    grid->addWidget(txtResponse, 2, 1);
    grid->addWidget(cmdResponseClear, 2, 2, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    setMinimumSize(520, 380);

    setTabOrder(txtCommand, txtData);
    setTabOrder(txtData, cmdSend);
    setTabOrder(cmdSend, cmdDataClear);
    setTabOrder(cmdDataClear, txtResponse);
    setTabOrder(txtResponse, cmdResponseClear);

    // Enter in the code box sends even while the Send button is disabled, which is why
    // cmdSend_Click checks m_receiving itself.
    connect(txtCommand, &QLineEdit::returnPressed, this, [this] { cmdSend_Click(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(cmdDataClear, &QPushButton::clicked, this, [this] { cmdDataClear_Click(); });
    connect(cmdResponseClear, &QPushButton::clicked, this, [this] { cmdResponseClear_Click(); });
}

void frmSendCommand::Form_Load(QWidget* owner)
{
    setWindowTitle(QStringLiteral("Form1"));
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
    txtCommand->setFocus();
}

void frmSendCommand::cmdSend_Click()
{
    const std::optional<qint32> code = ParseCommandCode(txtCommand->text());
    // A missing controller gets the same "Invalid Parameter" message as a bad code, and is
    // reported before the busy check.
    if (!code || !m_gobjVL) {
        MsgBox(QString::fromLatin1(kInvalidParameterText), vbOKOnly);
        return;
    }
    if (m_receiving)
        return;  // the reply to the last command is still arriving
    // The unit was lost while the window is open: nothing goes out, and the operator is told.
    if (m_gobjVL->ConnectionState() != vlConnected) {
        MsgBox(QString::fromLatin1(kNotConnectedText), vbOKOnly + vbExclamation);
        return;
    }
    const QPointer<frmSendCommand> self(this);
    // The reply is everything the unit sends before it answers the ping that asks for the
    // reply's end: shown as it arrives, with Send held until then (or the request's wait ends).
    m_receiving = true;
    cmdSend->setEnabled(false);
    // The callback captures the QPointer by value, so partial updates stop once the dialog is
    // gone.
    const QString reply = m_gobjVL->Get_SpecificCommand(*code, txtData->text(), [self](const QString& soFar) {
        if (self)
            self->txtResponse->setPlainText(ResponseDisplayText(soFar));
    });
    // If the dialog was deleted during the wait, no member may be touched, not even to release
    // m_receiving.
    if (!self)
        return;
    m_receiving = false;
    cmdSend->setEnabled(true);
    // The returned reply overwrites whatever partial text the callback last showed.
    txtResponse->setPlainText(ResponseDisplayText(reply));
}

void frmSendCommand::cmdDataClear_Click() { txtData->clear(); }

void frmSendCommand::cmdResponseClear_Click() { txtResponse->clear(); }

// QDialog's own handler would reject() on Escape. Accepting the event here keeps the window open,
// while every other key still reaches QDialog.
void frmSendCommand::keyPressEvent(QKeyEvent* event)
{
    // There is no cancel button: Escape leaves the window open.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vl::app
