#include "editor/frmIPConfiguration.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::app {

frmIPConfiguration::frmIPConfiguration(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmIPConfiguration"));
    setModal(true);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(cmdOK, &QPushButton::clicked, this, &frmIPConfiguration::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmIPConfiguration::cmdCancel_Click);

    Form_Load(owner);
}

void frmIPConfiguration::Form_Load(QWidget* owner)
{
    setWindowTitle(QStringLiteral("IP Configuration"));
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
}

void frmIPConfiguration::cmdOK_Click() { accept(); }

void frmIPConfiguration::cmdCancel_Click() { reject(); }

}  // namespace vl::app
