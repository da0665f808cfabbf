#include "platform/ButtonEnterKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace vl {

void ButtonEnterKey::Install()
{
    if (qApp->findChild<ButtonEnterKey*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    qApp->installEventFilter(new ButtonEnterKey(qApp));
}

bool ButtonEnterKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // A named default (setDefault) stays: auto-default only decides what Qt picks by itself.
        if (auto* button = qobject_cast<QPushButton*>(watched))
            button->setAutoDefault(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button == nullptr || !button->isEnabled() || !button->isVisible() || button->menu() != nullptr)
        return false;
    key->accept();
    // One click per key press: a held key does not press the button again, nor the default
    // button of a box the first click opened. The click may close or delete the button's window,
    // so nothing touches the button after it.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}

}  // namespace vl
