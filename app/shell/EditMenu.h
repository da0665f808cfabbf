#pragma once

#include <QObject>

class QAction;
class QEvent;
class QKeyEvent;
class QMenu;
class QWidget;

namespace vl::app {

// The rules of the main window's Edit menu, applied to one control (normally the control that has
// the keyboard focus). A control "has a read-only property" when it is a combo box or exposes the
// Qt property readOnly (line edits, text edits, spin boxes); buttons, check boxes, sliders, grids
// and pictures have none, and every rule below stops at its first step on them or on no control.
// Line edits count as text boxes and combo boxes as combo boxes (the line edit inside an editable
// combo box counts as its combo box); other controls with a read-only property, such as rich text
// edits, are "any other kind". A combo box is read-only when it is not editable or its line edit
// is read-only.

// The enabled states of Cut, Copy and Paste.
struct EditItemStates {
    bool Cut = true;
    bool Copy = true;
    bool Paste = true;
    friend bool operator==(const EditItemStates&, const EditItemStates&) = default;
};

// The states the Edit menu shows when it opens with `control` focused; `current` is what the items
// showed before, which a control without a read-only property (or no control) leaves unchanged.
EditItemStates EditMenuOpeningStates(QWidget* control, EditItemStates current);

// The clipboard commands; each does nothing on a read-only or disabled control.
void EditCopy(QWidget* control);
void EditCut(QWidget* control);
void EditPaste(QWidget* control);

// The Edit menu of a window: "&Edit" with "Cu&t" (Ctrl+X), "&Copy" (Ctrl+C) and "&Paste"
// (Ctrl+V), acting on the focused control. Opening the menu sets the items' states. The
// platform's cut, copy and paste keys pressed anywhere in the window go through the items
// (MenuKeyRouter): an enabled item runs its command and a disabled one does nothing, so a
// control's own clipboard keys never bypass these rules.
class EditMenu : public QObject {
public:
    explicit EditMenu(QWidget* window);
    ~EditMenu() override;

    QMenu* Menu() const { return m_menu; }
    QAction* CutItem() const { return m_cut; }
    QAction* CopyItem() const { return m_copy; }
    QAction* PasteItem() const { return m_paste; }

    // The handlers, run on the focused control of the window.
    void mnuEdit_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();

private:
    QWidget* FocusedControl() const;
    EditItemStates States() const;

    QWidget* m_window;
    QMenu* m_menu;
    QAction* m_cut;
    QAction* m_copy;
    QAction* m_paste;
};

}  // namespace vl::app
