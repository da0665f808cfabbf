/*
 * Checks the Edit menu's Cut, Copy and Paste: which items an opening enables for the focused
 * control and clipboard, what each command does to a control by its kind, and how the menu's
 * shortcuts behave in a live window. The free tests call EditMenuOpeningStates and EditCopy,
 * EditCut and EditPaste directly on controls built by the helpers, and each case resets the shared
 * system clipboard first. The EditMenuWindow fixture builds one window with an editable box, a
 * read-only box, an editable combo and a button, then sends real key presses. There the item
 * states change only when OpenEditMenu pops the menu up, so each test's order of focus, clipboard
 * set-up and opening decides what the keys do.
 */
#include "shell/EditMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace vl::app {
namespace {

// A clipboard with no text at all, or with the given text.
void SetClipboard(const std::optional<QString>& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clearing first makes nullopt leave no text at all, rather than whatever an earlier case left
    // on the shared clipboard.
    clipboard->clear();
    if (text)
        clipboard->setText(*text);
}

std::optional<QString> ClipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // No mime data and mime data without text both count as no text, so a cleared clipboard
    // compares equal to nullopt.
    if (data == nullptr || !data->hasText())
        return std::nullopt;
    return data->text();
}

std::unique_ptr<QLineEdit> LineEdit(const QString& text, int selStart, int selLength, bool readOnly = false,
                                    bool enabled = true) {
    auto edit = std::make_unique<QLineEdit>(text);
    // The selection is set on the full text before read-only or disabled are applied, so those
    // boxes still hold a selection the commands could act on; the cases check that they leave it
    // alone.
    edit->setSelection(selStart, selLength);
    edit->setReadOnly(readOnly);
    edit->setEnabled(enabled);
    return edit;
}

std::unique_ptr<QComboBox> Combo(const QString& text, bool editable = true) {
    auto combo = std::make_unique<QComboBox>();
    combo->addItems({QStringLiteral("first"), QStringLiteral("second")});
    // The first item added becomes current, so a non-editable combo shows "first", which the cut
    // case on a drop-down list expects to stay unchanged.
    combo->setEditable(editable);
    if (editable) {
        combo->setEditText(text);
        combo->lineEdit()->setSelection(1, 2);  // a part selected: the combo rules use the whole text
    }
    return combo;
}

// Reads the text each kind shows; any other widget, such as a button, reads as empty, which the
// button cases expect.
QString TextOf(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* rich = qobject_cast<QTextEdit*>(w))
        return rich->toPlainText();
    return {};
}

TEST(EditMenuOpening, StatesFollowTheFocusedControlAndClipboard) {
    // The three flags are cut, copy and paste, in the order Items() reads them; previous is what a
    // control with no text rules must hand back unchanged.
    const EditItemStates none{false, false, false};
    const EditItemStates previous{false, true, false};
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        std::optional<QString> clipboard;
        EditItemStates expected;
    };
    const Case cases[] = {
        {"no focused control keeps the items", [] { return std::unique_ptr<QWidget>(); }, QStringLiteral("x"),
         previous},
        {"button keeps the items", [] { return std::make_unique<QPushButton>("OK"); }, QStringLiteral("x"), previous},
        {"check box keeps the items", [] { return std::make_unique<QCheckBox>("x"); }, QStringLiteral("x"), previous},
        {"read-only text box disables all", [] { return LineEdit("abc", 0, 1, true); }, QStringLiteral("x"), none},
        {"disabled text box disables all", [] { return LineEdit("abc", 0, 1, false, false); }, QStringLiteral("x"),
         none},
        {"text box with clipboard text", [] { return LineEdit("abc", 0, 1); }, QStringLiteral("x"), {true, true, true}},
        {"text box with empty clipboard", [] { return LineEdit("abc", 0, 1); }, std::nullopt, {true, true, false}},
        {"editable combo with clipboard text", [] { return Combo("abc"); }, QStringLiteral("x"), {true, true, true}},
        {"drop-down list combo is read-only", [] { return Combo("", false); }, QStringLiteral("x"), none},
        {"rich text box: only its kind's rule", [] { return std::make_unique<QTextEdit>("abc"); },
         QStringLiteral("x"), none},
        {"read-only rich text box", [] {
             auto rich = std::make_unique<QTextEdit>("abc");
             rich->setReadOnly(true);
             return rich;
         }, QStringLiteral("x"), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard is set before the control is built, so the states reflect exactly that
        // case's clipboard.
        SetClipboard(c.clipboard);
        auto control = c.make();
        EXPECT_EQ(EditMenuOpeningStates(control.get(), previous), c.expected);
    }
}

TEST(EditMenuOpening, LineEditInsideAComboCountsAsTheCombo) {
    auto combo = Combo("abc");
    // The control passed is the combo's own line edit; its read-only flag decides the states as
    // for the combo: all off while read-only, all on once writable with clipboard text.
    combo->lineEdit()->setReadOnly(true);
    SetClipboard(QStringLiteral("x"));
    EXPECT_EQ(EditMenuOpeningStates(combo->lineEdit(), {}), (EditItemStates{false, false, false}));
    combo->lineEdit()->setReadOnly(false);
    EXPECT_EQ(EditMenuOpeningStates(combo->lineEdit(), {}), (EditItemStates{true, true, true}));
}

TEST(EditMenuCommands, ActOnTheControlByItsKind) {
    enum class Command { Copy, Cut, Paste };
    // keep marks a clipboard that a refused command must leave as it was.
    const QString keep = QStringLiteral("keep");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        Command command;
        std::optional<QString> clipboardBefore;
        std::optional<QString> clipboardAfter;
        QString textAfter;
    };
    const Case cases[] = {
        {"copy text box: the selection", [] { return LineEdit("abcd", 1, 2); }, Command::Copy, keep, "bc", "abcd"},
        {"copy combo: the whole text", [] { return Combo("abcd"); }, Command::Copy, keep, "abcd", "abcd"},
        {"copy read-only text box: nothing", [] { return LineEdit("abcd", 1, 2, true); }, Command::Copy, keep, keep,
         "abcd"},
        {"copy disabled text box: nothing", [] { return LineEdit("abcd", 1, 2, false, false); }, Command::Copy, keep,
         keep, "abcd"},
        {"copy button: nothing", [] { return std::make_unique<QPushButton>("OK"); }, Command::Copy, keep, keep, ""},
        {"copy rich text box: clipboard emptied", [] {
             auto rich = std::make_unique<QTextEdit>();
             rich->setPlainText("abcd");
             return rich;
         }, Command::Copy, keep, std::nullopt, "abcd"},
        {"cut text box: selection removed", [] { return LineEdit("abcd", 1, 2); }, Command::Cut, keep, "bc", "ad"},
        {"cut combo: text emptied", [] { return Combo("abcd"); }, Command::Cut, keep, "abcd", ""},
        {"cut read-only text box: nothing", [] { return LineEdit("abcd", 1, 2, true); }, Command::Cut, keep, keep,
         "abcd"},
        {"cut drop-down list combo: nothing", [] { return Combo("", false); }, Command::Cut, keep, keep, "first"},
        {"paste text box: replaces the selection", [] { return LineEdit("abcd", 1, 2); }, Command::Paste, "XY", "XY",
         "aXYd"},
        {"paste combo: replaces the whole text", [] { return Combo("abcd"); }, Command::Paste, "XY", "XY", "XY"},
        {"paste without clipboard text: nothing", [] { return LineEdit("abcd", 1, 2); }, Command::Paste,
         std::nullopt, std::nullopt, "abcd"},
        {"paste read-only text box: nothing", [] { return LineEdit("abcd", 1, 2, true); }, Command::Paste, "XY", "XY",
         "abcd"},
        {"paste disabled combo: nothing", [] {
             auto combo = Combo("abcd");
             combo->setEnabled(false);
             return combo;
         }, Command::Paste, "XY", "XY", "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetClipboard(c.clipboardBefore);
        auto control = c.make();
        switch (c.command) {
            case Command::Copy: EditCopy(control.get()); break;
            case Command::Cut: EditCut(control.get()); break;
            case Command::Paste: EditPaste(control.get()); break;
        }
        // Example: paste into "abcd" with "bc" selected puts "XY" in its place, giving "aXYd", and
        // leaves the clipboard at "XY".
        EXPECT_EQ(ClipboardText(), c.clipboardAfter);
        EXPECT_EQ(TextOf(control.get()), c.textAfter);
    }
}

// A window with an Edit menu and a few controls, keys sent as the operator presses them.
class EditMenuWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout gives every control to window as its parent, so window owns them and the raw
        // pointers stay valid for the whole test.
        auto* layout = new QVBoxLayout(&window);
        editable = new QLineEdit(QStringLiteral("abcd"));
        readOnly = new QLineEdit(QStringLiteral("secret"));
        readOnly->setReadOnly(true);
        combo = new QComboBox;
        combo->setEditable(true);
        combo->setEditText(QStringLiteral("abcd"));
        button = new QPushButton(QStringLiteral("OK"));
        layout->addWidget(editable);
        layout->addWidget(readOnly);
        layout->addWidget(combo);
        layout->addWidget(button);
        menu = new EditMenu(&window);
        window.show();
        window.activateWindow();
        // Key presses go to the focused control of the active window, so the test stops here if
        // the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void Focus(QWidget* control) {
        control->setFocus();
        // A focus that did not move would send the keys to another control; asserting here keeps
        // the later expectations meaningful.
        ASSERT_EQ(window.focusWidget(), control);
    }

    void OpenEditMenu() {
        // Popping the menu up and hiding it at once counts as an opening: the items are refreshed
        // from the focused control and clipboard without the menu staying open.
        menu->Menu()->popup(window.mapToGlobal(QPoint(0, 0)));
        menu->Menu()->hide();
    }

    EditItemStates Items() const {
        return {menu->CutItem()->isEnabled(), menu->CopyItem()->isEnabled(), menu->PasteItem()->isEnabled()};
    }

    QWidget window;
    QLineEdit* editable = nullptr;
    QLineEdit* readOnly = nullptr;
    QComboBox* combo = nullptr;
    QPushButton* button = nullptr;
    EditMenu* menu = nullptr;
};

TEST_F(EditMenuWindow, MenuHasItsItemsAndShortcuts) {
    EXPECT_EQ(menu->Menu()->title(), "&Edit");
    EXPECT_EQ(menu->CutItem()->text(), "Cu&t");
    EXPECT_EQ(menu->CopyItem()->text(), "&Copy");
    EXPECT_EQ(menu->PasteItem()->text(), "&Paste");
    EXPECT_EQ(menu->CutItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(menu->CopyItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(menu->PasteItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(Items(), (EditItemStates{true, true, true}));  // before the first opening
}

TEST_F(EditMenuWindow, KeysInAReadOnlyTextBoxDoNotCopy) {
    Focus(readOnly);
    readOnly->selectAll();
    SetClipboard(QStringLiteral("keep"));
    QTest::keyClick(readOnly, Qt::Key_C, Qt::ControlModifier);  // items enabled: the command refuses
    EXPECT_EQ(ClipboardText(), "keep");
    OpenEditMenu();
    EXPECT_EQ(Items(), (EditItemStates{false, false, false}));
    QTest::keyClick(readOnly, Qt::Key_C, Qt::ControlModifier);  // items disabled: the control's own copy is held back
    QTest::keyClick(readOnly, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "keep");
}

TEST_F(EditMenuWindow, KeysRunTheEnabledItemsOnce) {
    Focus(editable);
    editable->setSelection(1, 2);
    QTest::keyClick(editable, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "bc");
    EXPECT_EQ(editable->text(), "ad");
    // Cut leaves the cursor at 1 in "ad", so one paste of "bc" gives back "abcd"; a second run of
    // the command would give "abcbcd".
    QTest::keyClick(editable, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editable->text(), "abcd");  // pasted once, not twice

    Focus(combo);
    combo->lineEdit()->setSelection(0, 1);
    SetClipboard(QStringLiteral("XY"));
    // The key goes to whatever holds focus inside the combo, and the paste replaces the whole text
    // even though only its first character is selected.
    QTest::keyClick(window.focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(combo->currentText(), "XY");
}

TEST_F(EditMenuWindow, DisabledItemsHoldTheKeysBack) {
    Focus(editable);
    SetClipboard(std::nullopt);
    OpenEditMenu();
    EXPECT_EQ(Items(), (EditItemStates{true, true, false}));
    // The clipboard gains text after the opening, but the paste item stays off until the next
    // opening, so even with all the text selected Ctrl+V changes nothing.
    SetClipboard(QStringLiteral("XY"));
    editable->setSelection(0, 4);
    QTest::keyClick(editable, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editable->text(), "abcd");
}

TEST_F(EditMenuWindow, LockedEditMenuHoldsTheKeysBack) {
    Focus(editable);
    editable->setSelection(0, 2);
    SetClipboard(QStringLiteral("keep"));
    menu->Menu()->menuAction()->setEnabled(false);  // the views are locked
    QTest::keyClick(editable, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(editable, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "keep");
    EXPECT_EQ(editable->text(), "abcd");
    menu->Menu()->menuAction()->setEnabled(true);
    // Re-enabled with no opening in between, the items keep their initial enabled states, so
    // Ctrl+C copies the two selected characters, "ab".
    QTest::keyClick(editable, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "ab");
}

TEST_F(EditMenuWindow, FocusOnAButtonKeepsThePreviousStates) {
    Focus(readOnly);
    OpenEditMenu();
    ASSERT_EQ(Items(), (EditItemStates{false, false, false}));
    // Traced: the read-only box turns all items off; the button then keeps them off even with
    // clipboard text; the editable box turns them all on; the button again keeps them on.
    Focus(button);
    SetClipboard(QStringLiteral("x"));
    OpenEditMenu();
    EXPECT_EQ(Items(), (EditItemStates{false, false, false}));
    Focus(editable);
    OpenEditMenu();
    EXPECT_EQ(Items(), (EditItemStates{true, true, true}));
    Focus(button);
    OpenEditMenu();
    EXPECT_EQ(Items(), (EditItemStates{true, true, true}));
}

TEST_F(EditMenuWindow, OtherWindowsKeepTheirOwnKeys) {
    // A separate top-level widget: its line edit's own Ctrl+C still copies "ab", because the Edit
    // menu's shortcuts do not take keys pressed in another window.
    QWidget dialog;
    auto* edit = new QLineEdit(QStringLiteral("abcd"), &dialog);
    dialog.show();
    edit->setFocus();
    edit->setSelection(0, 2);
    SetClipboard(QStringLiteral("keep"));
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "ab");
}

}  // namespace
}  // namespace vl::app
