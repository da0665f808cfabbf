#include "program/WindowEnabled.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace vl::app {

namespace {

// A shown modal window that blocks `window`: an application-modal one blocks every other
// window, a window-modal one the windows it was opened over.
bool BlocksWindow(const QWidget& modal, const QWidget& window)
{
    if (&modal == &window || !modal.isVisible() || !modal.isModal())
        return false;
    if (modal.windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget* parent = modal.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (parent == &window)
            return true;
    }
    return false;
}

}  // namespace

bool WindowEnabled(const QWidget& window)
{
    if (!window.isEnabled())
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(),
                        [&window](const QWidget* other) { return BlocksWindow(*other, window); });
}

}  // namespace vl::app
