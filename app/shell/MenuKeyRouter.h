#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QAction;
class QEvent;
class QKeyEvent;
class QMenu;
class QWidget;

namespace vl::app {

// True when `item` can be chosen: it is enabled and visible, and so is every menu it sits in (a
// top-level menu disabled by the view locks takes its items along).
bool MenuItemAvailable(const QAction& item);

// Gives menu items their keys wherever the focus is in `window`, as the original platform's menus
// had them: a key routed here reaches its item before the focused control or Qt's shortcut
// handling sees it, so no control keeps it for itself (a QLineEdit takes Ctrl+E as "end of line"
// under X11, and copies by itself even when read-only). An available item runs once per press;
// an unavailable one takes its key and does nothing.
class MenuKeyRouter : public QObject {
public:
    explicit MenuKeyRouter(QWidget* window, QObject* parent = nullptr);
    ~MenuKeyRouter() override;

    // Every item of `menu` (and of its submenus) is reached by its own shortcuts.
    void RouteMenu(QMenu* menu);
    // `item` is reached by every key the platform binds to `key` (Copy: Ctrl+C and Ctrl+Insert).
    void Route(QAction* item, QKeySequence::StandardKey key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct KeyRoute {
        QPointer<QAction> item;
        std::optional<QKeySequence::StandardKey> standardKey;  // none: the item's own shortcuts
    };
    QAction* ItemFor(const QKeyEvent& key) const;

    QWidget* m_window;
    std::vector<KeyRoute> m_routes;
};

}  // namespace vl::app
