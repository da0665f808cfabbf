/*
 * Claims menu keys for one window through an application-wide event filter. Keys are claimed
 * before the focused widget or Qt's shortcut system sees them. RouteMenu and Route append to an
 * ordered list of routes, and the first route whose item still exists and matches the key wins. A
 * ShortcutOverride event for a routed key is accepted so the key comes back as a KeyPress. The
 * KeyPress then triggers the item if MenuItemAvailable allows it. The filter is installed in the
 * constructor and removed in the destructor.
 */
#include "shell/MenuKeyRouter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace vl::app {

// Availability recurses up through each menu the action is attached to, via that menu's own
// action. An item inside a disabled top-level menu is therefore unavailable.
bool MenuItemAvailable(const QAction& item) {
    if (!item.isEnabled() || !item.isVisible())
        return false;
    for (QObject* owner : item.associatedObjects()) {
        const auto* menu = qobject_cast<const QMenu*>(owner);
        if (menu != nullptr && !MenuItemAvailable(*menu->menuAction()))
            return false;
    }
    return true;
}

MenuKeyRouter::MenuKeyRouter(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {
    qApp->installEventFilter(this);
}

MenuKeyRouter::~MenuKeyRouter() { qApp->removeEventFilter(this); }

void MenuKeyRouter::RouteMenu(QMenu* menu) {
    for (QAction* item : menu->actions()) {
        // Submenus are flattened: their items are routed, but the submenu's own action and
        // separators are not.
        if (item->menu() != nullptr)
            RouteMenu(item->menu());
        else if (!item->isSeparator())
            m_routes.push_back({item, std::nullopt});
    }
}

// Routes are tried in insertion order, so an earlier route wins a key it shares with a later one.
void MenuKeyRouter::Route(QAction* item, QKeySequence::StandardKey key) { m_routes.push_back({item, key}); }

QAction* MenuKeyRouter::ItemFor(const QKeyEvent& key) const {
    // Compared with the item's shortcuts, this matches only those that are exactly this single key
    // combination.
    const QKeySequence pressed(key.keyCombination());
    for (const KeyRoute& route : m_routes) {
        // A deleted item leaves its route in the list, where it is skipped.
        if (route.item.isNull())
            continue;
        const bool matches =
            route.standardKey ? key.matches(*route.standardKey) : route.item->shortcuts().contains(pressed);
        if (matches)
            return route.item;
    }
    return nullptr;
}

bool MenuKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    // The filter sees events for every object in the application; only widgets inside m_window are
    // handled.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    QAction* item = ItemFor(*static_cast<QKeyEvent*>(event));
    if (item == nullptr)
        return false;
    // Claiming the override keeps the key from the control and from the window's shortcuts, so it
    // arrives once, as a key press, and runs the item here.
    event->accept();
    // An unavailable item still returns true, so its key is used up without any effect.
    if (type == QEvent::KeyPress && MenuItemAvailable(*item))
        item->trigger();
    return true;
}

}  // namespace vl::app
