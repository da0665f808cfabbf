// Enter on a focused push button presses it; every other key, and Enter on anything else, goes on
// as Qt would deliver it, to a dialog that presses only a default button it named. TestMain
// installs the filter, as the program's main does.

#include "platform/ButtonEnterKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vl::test {
namespace {

// A dialog that records the keys that reach it and whose default button is `defaultButton`: a key
// passed on to the dialog presses that one, as Qt does. No button is auto-default, as in the
// program's dialogs.
class KeyDialog : public QDialog {
public:
    KeyDialog()
    {
        for (QPushButton** button : {&focused, &defaultButton, &hidden, &disabled, &withMenu}) {
            *button = new QPushButton(QStringLiteral("button"), this);
            (*button)->setAutoDefault(false);
        }
        defaultButton->setDefault(true);
        disabled->setEnabled(false);
        auto* menu = new QMenu(withMenu);
        // A menu that opens would wait for the operator: it closes at once instead.
        connect(menu, &QMenu::aboutToShow, menu, [menu] { QTimer::singleShot(0, menu, &QMenu::close); });
        withMenu->setMenu(menu);
        box = new QLineEdit(this);
        show();
        hidden->hide();
    }

    QPushButton* focused = nullptr;
    QPushButton* defaultButton = nullptr;
    QPushButton* hidden = nullptr;
    QPushButton* disabled = nullptr;
    QPushButton* withMenu = nullptr;
    QLineEdit* box = nullptr;
    int keysReached = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keysReached;
        QDialog::keyPressEvent(event);
    }
};

void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
{
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QStringLiteral("\r"), autoRepeat);
    QApplication::sendEvent(target, &press);
}

struct KeyCase {
    const char* name;
    std::function<QWidget*(KeyDialog&)> target;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    int focusedClicks;
    int defaultClicks;
    int keysReachingTheDialog;
};

class ButtonEnterKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ButtonEnterKeyTest, PressesTheFocusedButtonOnlyAndPassesEverythingElseOn)
{
    const KeyCase& row = GetParam();
    // Installed by TestMain already: a second install must not press twice.
    ButtonEnterKey::Install();
    KeyDialog dialog;
    QSignalSpy focused(dialog.focused, &QAbstractButton::clicked);
    QSignalSpy byDefault(dialog.defaultButton, &QAbstractButton::clicked);

    Press(row.target(dialog), row.key, row.modifiers, row.autoRepeat);

    EXPECT_EQ(focused.count(), row.focusedClicks);
    EXPECT_EQ(byDefault.count(), row.defaultClicks);
    EXPECT_EQ(dialog.keysReached, row.keysReachingTheDialog);
}

QWidget* Focused(KeyDialog& d) { return d.focused; }

INSTANTIATE_TEST_SUITE_P(
    Rows, ButtonEnterKeyTest,
    ::testing::Values(
        KeyCase{"Return", Focused, Qt::Key_Return, Qt::NoModifier, false, 1, 0, 0},
        KeyCase{"KeypadEnter", Focused, Qt::Key_Enter, Qt::KeypadModifier, false, 1, 0, 0},
        KeyCase{"ShiftReturnPassesOn", Focused, Qt::Key_Return, Qt::ShiftModifier, false, 0, 0, 1},
        KeyCase{"CtrlReturnPassesOn", Focused, Qt::Key_Return, Qt::ControlModifier, false, 0, 0, 1},
        KeyCase{"AutoRepeatIsTakenButPressesNothing", Focused, Qt::Key_Return, Qt::NoModifier, true, 0, 0, 0},
        KeyCase{"HiddenButtonPassesOn", [](KeyDialog& d) -> QWidget* { return d.hidden; }, Qt::Key_Return,
                Qt::NoModifier, false, 0, 1, 1},
        KeyCase{"DisabledButtonPassesOn", [](KeyDialog& d) -> QWidget* { return d.disabled; }, Qt::Key_Return,
                Qt::NoModifier, false, 0, 1, 1},
        KeyCase{"ButtonWithAMenuPassesOn", [](KeyDialog& d) -> QWidget* { return d.withMenu; }, Qt::Key_Return,
                Qt::NoModifier, false, 0, 1, 1},
        KeyCase{"LineEditKeepsItsEnter", [](KeyDialog& d) -> QWidget* { return d.box; }, Qt::Key_Return,
                Qt::NoModifier, false, 0, 1, 1}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

// A dialog whose buttons are left as Qt makes them: auto-default, so that Qt would make the first
// the default button when the dialog opens, and a button that had the focus the default while it
// held it.
class UntouchedDialog : public QDialog {
public:
    explicit UntouchedDialog(bool secondNamedDefault)
    {
        box = new QCheckBox(QStringLiteral("box"), this);
        first = new QPushButton(QStringLiteral("first"), this);
        second = new QPushButton(QStringLiteral("second"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(first);
        layout->addWidget(second);
        if (secondNamedDefault)
            second->setDefault(true);
        show();
        QApplication::setActiveWindow(this);
    }

    QCheckBox* box = nullptr;
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
};

TEST(ButtonEnterKey, EnterOffAButtonPressesOnlyADefaultTheDialogNamed)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "the second button named default" : "no default named");
        UntouchedDialog dialog(named);
        QSignalSpy first(dialog.first, &QAbstractButton::clicked);
        QSignalSpy second(dialog.second, &QAbstractButton::clicked);
        // The focus passes over the first button on its way to the box.
        dialog.first->setFocus();
        dialog.box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), dialog.box);

        Press(dialog.box, Qt::Key_Return);

        EXPECT_EQ(first.count(), 0);
        EXPECT_EQ(second.count(), named ? 1 : 0);
        EXPECT_FALSE(dialog.first->isDefault());
        EXPECT_EQ(dialog.second->isDefault(), named);
    }
}

TEST(ButtonEnterKey, AClickThatDeletesTheButtonsWindowEndsCleanly)
{
    QPointer<QWidget> window = new QWidget;
    auto* button = new QPushButton(QStringLiteral("Close"), window);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicks, window] {
        ++clicks;
        delete window.data();
    });
    window->show();

    Press(button, Qt::Key_Return);

    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(window.isNull());
}

// The click runs a modal loop in which Enter presses a button of the modal window: the filter
// works inside its own earlier call.
TEST(ButtonEnterKey, EnterInsideAModalLoopTheClickOpenedPressesThatWindowsButton)
{
    QWidget window;
    auto* open = new QPushButton(QStringLiteral("Open"), &window);
    window.show();
    int modalResult = -1;
    QObject::connect(open, &QAbstractButton::clicked, [&window, &modalResult] {
        QDialog modal(&window);
        auto* ok = new QPushButton(QStringLiteral("OK"), &modal);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &modal);
        ok->setDefault(true);
        QObject::connect(cancel, &QAbstractButton::clicked, &modal, &QDialog::reject);
        QObject::connect(ok, &QAbstractButton::clicked, &modal, &QDialog::accept);
        QTimer::singleShot(0, &modal, [&modal, cancel] {
            Press(cancel, Qt::Key_Return);
            if (modal.isVisible())
                modal.done(99);  // the key pressed nothing: end the loop, and the test fails
        });
        modalResult = modal.exec();
    });

    Press(open, Qt::Key_Return);

    EXPECT_EQ(modalResult, QDialog::Rejected);
}

}  // namespace
}  // namespace vl::test
