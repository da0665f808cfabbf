#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace vl::app {

// A modal window whose content is not built yet: it opens under its name and caption with the
// owner's icon and its buttons (OK, or OK and Cancel), and each button only closes it, so the
// window changes nothing.
class PendingDialog : public QDialog {
    Q_OBJECT
public:
    enum class Buttons { OK, OKCancel };

    // `enterPressesOK`: Enter presses OK; otherwise it presses neither button.
    PendingDialog(QWidget* owner, const QString& name, const QString& caption, Buttons buttons, bool enterPressesOK);

    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;  // null without a Cancel button
};

}  // namespace vl::app
