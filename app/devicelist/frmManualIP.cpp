#include "devicelist/frmManualIP.h"

#include "common/IsValidIPAddress.h"
#include "platform/Twips.h"
#include "program/ConnectionFlow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace vl::app {

frmManualIP::frmManualIP(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmManualIP"));
    setModal(true);
    setWindowTitle(QStringLiteral("Enter IP Address"));
    setFixedSize(TwipsRect(0, 0, 2070, 885).size());

    txtIPAddress = new QLineEdit(this);
    txtIPAddress->setObjectName(QStringLiteral("txtIPAddress"));
    txtIPAddress->setGeometry(TwipsRect(90, 120, 1860, 285));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsRect(105, 525, 810, 300));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(TwipsRect(1125, 525, 810, 300));
    setTabOrder(txtIPAddress, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    txtIPAddress->setFocus();

    // Enter in the text box accepts; every other key reaches the box unchanged.
    txtIPAddress->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmManualIP::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmManualIP::cmdCancel_Click);

    Form_Load(parent);
}

void frmManualIP::Form_Load(QWidget* parent)
{
    // The main window's icon: the outermost window above the one that opens the dialog.
    QWidget* mainWindow = parent;
    while (mainWindow && mainWindow->parentWidget())
        mainWindow = mainWindow->parentWidget();
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());
}

void frmManualIP::cmdOK_Click()
{
    // The connection goes to the plain form of exactly the address that was checked, for
    // whichever unit answers there: no row of the list names it.
    if (const std::optional<QString> address = CanonicalDottedQuad(txtIPAddress->text())) {
        ProgramConnectionGlobals().SelectAddressOnly(*address);
        accept();
        return;
    }
    txtIPAddress->clear();
}

void frmManualIP::cmdCancel_Click()
{
    reject();
}

bool frmManualIP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtIPAddress && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vl::app
