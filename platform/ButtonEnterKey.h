#pragma once

#include <QObject>

namespace vl {

// Enter (Return or the keypad's Enter) on a focused push button presses it, in every window and
// panel, as operators are used to on the desktop platform they come from. Qt presses a focused
// button on Enter only when the button is auto-default; otherwise the key goes on to the window,
// where a dialog presses its default button instead and a panel does nothing. Only a push button
// that receives the key is affected: a text box or list that gives Enter a meaning keeps it.
class ButtonEnterKey : public QObject {
    Q_OBJECT

public:
    // Installs the filter on the application (needs a QApplication). Installing again changes nothing.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace vl
