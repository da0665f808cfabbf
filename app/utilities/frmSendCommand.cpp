#include "utilities/frmSendCommand.h"

namespace vl::app {

frmSendCommand::frmSendCommand(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSendCommand"));
    setModal(true);
    setMinimumSize(320, 120);
    Form_Load(owner);
}

void frmSendCommand::Form_Load(QWidget* owner)
{
    setWindowTitle(QStringLiteral("Form1"));
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
}

}  // namespace vl::app
