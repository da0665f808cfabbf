#include "reports/frmWriteConfigurationFile.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::app {

frmWriteConfigurationFile::frmWriteConfigurationFile(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmWriteConfigurationFile"));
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

    connect(cmdOK, &QPushButton::clicked, this, &frmWriteConfigurationFile::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWriteConfigurationFile::cmdCancel_Click);

    Form_Load(owner);
}

void frmWriteConfigurationFile::Form_Load(QWidget* owner)
{
    setWindowTitle(QStringLiteral("Write Configuration File"));
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
}

void frmWriteConfigurationFile::cmdOK_Click() { close(); }

void frmWriteConfigurationFile::cmdCancel_Click() { close(); }

}  // namespace vl::app
