#include "utilities/frmDetailedSystemInformation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::app {

frmDetailedSystemInformation::frmDetailedSystemInformation(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDetailedSystemInformation"));
    setModal(true);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(cmdOK, &QPushButton::clicked, this, &frmDetailedSystemInformation::cmdOK_Click);

    Form_Load(owner);
}

void frmDetailedSystemInformation::Form_Load(QWidget* owner)
{
    setWindowTitle(QStringLiteral("System Details"));
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
}

void frmDetailedSystemInformation::cmdOK_Click() { close(); }

}  // namespace vl::app
