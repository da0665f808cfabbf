#include "security/frmSetPassword.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::app {

frmSetPassword::frmSetPassword(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSetPassword"));
    setModal(true);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter presses neither button.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(cmdOK, &QPushButton::clicked, this, &frmSetPassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetPassword::cmdCancel_Click);

    Form_Load(owner);
}

void frmSetPassword::Form_Load(QWidget* owner)
{
    setWindowTitle(QStringLiteral("Security Features"));
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
}

void frmSetPassword::cmdOK_Click() { close(); }

void frmSetPassword::cmdCancel_Click() { close(); }

}  // namespace vl::app
