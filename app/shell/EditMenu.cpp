/*
 * Runs the Edit menu's Cut, Copy and Paste on whichever control has the window's focus. KindOf
 * sorts the control, IsReadOnly and CanEdit decide whether a command may touch it, and
 * EditMenuOpeningStates works out the item states each time the menu is about to show. The
 * EditMenu object creates the menu and its actions, connects their handlers and hands the platform
 * clipboard keys to MenuKeyRouter, so keys and clicks take the same path. A combo box works on its
 * whole edit text, while a line edit works on its selection.
 */
#include "shell/EditMenu.h"

#include "shell/MenuKeyRouter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QWidget>

namespace vl::app {
namespace {

// NoReadOnlyProperty also covers a null control; every rule treats this kind as "not mine" and
// stops.
enum class ControlKind { NoReadOnlyProperty, TextBox, ComboBox, Other };

// The line edit inside an editable combo box stands for its combo box.
QComboBox* OwningComboBox(QWidget* control) {
    // A combo box stands for itself.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo;
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (edit == nullptr)
        return nullptr;
    // A line edit counts as a combo box only when its parent combo's own lineEdit() is this very
    // edit.
    auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
    return combo != nullptr && combo->lineEdit() == edit ? combo : nullptr;
}

ControlKind KindOf(QWidget* control) {
    if (control == nullptr)
        return ControlKind::NoReadOnlyProperty;
    // The combo test comes before the property lookup, so a combo box and its inner line edit are
    // sorted as ComboBox and not by the property lookup.
    if (OwningComboBox(control) != nullptr)
        return ControlKind::ComboBox;
    if (control->metaObject()->indexOfProperty("readOnly") < 0)
        return ControlKind::NoReadOnlyProperty;
    if (qobject_cast<const QLineEdit*>(control) != nullptr)
        return ControlKind::TextBox;
    return ControlKind::Other;
}

bool IsReadOnly(QWidget* control) {
    if (QComboBox* combo = OwningComboBox(control))
        return !combo->isEditable() || combo->lineEdit() == nullptr || combo->lineEdit()->isReadOnly();
    // Callers reach this only after KindOf has found the readOnly property, so the property read
    // here exists.
    return control->property("readOnly").toBool();
}

// The first steps every command shares: a control it can act on at all, neither read-only nor
// disabled.
bool CanEdit(QWidget* control) {
    if (KindOf(control) == ControlKind::NoReadOnlyProperty)
        return false;
    return !IsReadOnly(control) && control->isEnabled();
}

bool ClipboardHoldsText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

}  // namespace


EditItemStates EditMenuOpeningStates(QWidget* control, EditItemStates current) {
    const ControlKind kind = KindOf(control);
    if (kind == ControlKind::NoReadOnlyProperty)
        return current;
    // A read-only or disabled control turns all three items off.
    if (IsReadOnly(control) || !control->isEnabled())
        return {false, false, false};
    // Cut and Copy start enabled whether or not text is selected; Paste is decided by kind. For
    // example, a line edit with text on the clipboard gives {true, true, true}, while a rich text
    // edit ends as {false, false, false}.
    EditItemStates states{true, true, false};
    if (kind == ControlKind::TextBox || kind == ControlKind::ComboBox)
        states.Paste = ClipboardHoldsText();
    else
        states.Cut = states.Copy = false;
    return states;
}

void EditCopy(QWidget* control) {
    if (!CanEdit(control))
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is emptied first, so copying an empty selection leaves it empty.
    clipboard->clear();
    if (QComboBox* combo = OwningComboBox(control))
        clipboard->setText(combo->currentText());
    else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        clipboard->setText(edit->selectedText());
}

void EditCut(QWidget* control) {
    if (!CanEdit(control))
        return;
    // Cut copies first and then removes the text: a combo box loses its whole edit text, and a
    // line edit replaces its selection with nothing.
    EditCopy(control);
    if (QComboBox* combo = OwningComboBox(control))
        combo->setEditText(QString());
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->insert(QString());
}

void EditPaste(QWidget* control) {
    // With no text on the clipboard there is nothing to paste; replacing the operator's text with
    // nothing would only lose it.
    if (!CanEdit(control) || !ClipboardHoldsText())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    // A combo box's edit text is replaced wholesale; a line edit inserts at the cursor, replacing
    // any selection.
    if (QComboBox* combo = OwningComboBox(control))
        combo->setEditText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->insert(text);
}

// The menu object is a child of the window, and the menu is parented to the window, so both live
// as long as the window does.
EditMenu::EditMenu(QWidget* window)
    : QObject(window),
      m_window(window),
      m_menu(new QMenu(QStringLiteral("&Edit"), window)),
      m_cut(m_menu->addAction(QStringLiteral("Cu&t"))),
      m_copy(m_menu->addAction(QStringLiteral("&Copy"))),
      m_paste(m_menu->addAction(QStringLiteral("&Paste"))) {
    m_menu->setObjectName(QStringLiteral("mnuEdit"));
    m_cut->setObjectName(QStringLiteral("mnuEditCut"));
    m_copy->setObjectName(QStringLiteral("mnuEditCopy"));
    m_paste->setObjectName(QStringLiteral("mnuEditPaste"));
    m_cut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    m_copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // The states are worked out afresh on every opening, because focus and clipboard may have
    // changed since the last one.
    connect(m_menu, &QMenu::aboutToShow, this, &EditMenu::mnuEdit_Click);
    connect(m_cut, &QAction::triggered, this, &EditMenu::mnuEditCut_Click);
    connect(m_copy, &QAction::triggered, this, &EditMenu::mnuEditCopy_Click);
    connect(m_paste, &QAction::triggered, this, &EditMenu::mnuEditPaste_Click);
    // The router sends the platform's standard Cut, Copy and Paste keys through these items, so a
    // disabled item also blocks the key.
    auto* keys = new MenuKeyRouter(window, this);
    keys->Route(m_cut, QKeySequence::Cut);
    keys->Route(m_copy, QKeySequence::Copy);
    keys->Route(m_paste, QKeySequence::Paste);
}

EditMenu::~EditMenu() = default;

void EditMenu::mnuEdit_Click() {
    // The items' present states are passed in so that a control without a read-only property
    // leaves them as they were.
    const EditItemStates states = EditMenuOpeningStates(FocusedControl(), States());
    m_cut->setEnabled(states.Cut);
    m_copy->setEnabled(states.Copy);
    m_paste->setEnabled(states.Paste);
}

void EditMenu::mnuEditCut_Click() { EditCut(FocusedControl()); }
void EditMenu::mnuEditCopy_Click() { EditCopy(FocusedControl()); }
void EditMenu::mnuEditPaste_Click() { EditPaste(FocusedControl()); }

QWidget* EditMenu::FocusedControl() const { return m_window->focusWidget(); }

EditItemStates EditMenu::States() const {
    return {m_cut->isEnabled(), m_copy->isEnabled(), m_paste->isEnabled()};
}

}  // namespace vl::app
