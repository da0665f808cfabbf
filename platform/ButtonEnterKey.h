#pragma once

#include <QObject>

namespace vl {

// Enter (Return or the keypad's Enter) on a focused push button presses it, in every window and
// panel, as operators are used to on the desktop platform they come from; Enter anywhere else
// presses a dialog's default button only when the dialog names one (setDefault), never one Qt
// picked by itself.
//
// Qt makes every push button of a dialog auto-default: the first of them becomes the default
// button when the dialog opens, and a focused one takes the default over, so Enter on a check box
// or a tab bar presses whichever button Qt chose. The filter therefore turns auto-default off for
// every push button as it is polished (before it is first shown), and presses the focused button
// itself. Only a push button that receives the key is pressed: a text box or list that gives
// Enter a meaning keeps it.
class ButtonEnterKey : public QObject {
    Q_OBJECT

public:
    // Installs the filter on the application (needs a QApplication) before any window is built.
    // Installing again changes nothing.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace vl
