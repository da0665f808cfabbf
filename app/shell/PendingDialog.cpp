/*
 * Builds a modal placeholder dialog that holds only a button row: OK always, Cancel only for
 * Buttons::OKCancel. OK is wired to accept and Cancel to reject, so closing it reports a choice
 * and changes nothing else.
 */
#include "shell/PendingDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::app {

PendingDialog::PendingDialog(QWidget* owner, const QString& name, const QString& caption, Buttons buttons,
                             bool enterPressesOK)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(name);
    setModal(true);
    setWindowTitle(caption);
    if (owner)
        setWindowIcon(owner->window()->windowIcon());

    auto* row = new QHBoxLayout;
    row->addStretch();
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    row->addWidget(cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    if (buttons == Buttons::OKCancel) {
        cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
        cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
        row->addWidget(cmdCancel);
        connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    if (enterPressesOK) {
        cmdOK->setDefault(true);
    } else {
        // Without Enter pressing OK, both buttons lose auto-default, because a focused
        // auto-default push button in a dialog would otherwise take Enter itself.
        cmdOK->setAutoDefault(false);
        if (cmdCancel)
            cmdCancel->setAutoDefault(false);
    }
    auto* layout = new QVBoxLayout(this);
    // The stretch above the row pushes the buttons to the bottom of the otherwise empty window.
    layout->addStretch();
    layout->addLayout(row);
    setMinimumWidth(320);
}

}  // namespace vl::app
