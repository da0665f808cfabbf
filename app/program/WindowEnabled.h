#pragma once

class QWidget;

namespace vl::app {

// Whether `window` is enabled as the operator sees it: it is enabled and no modal window or box
// is open over it. Qt leaves a window enabled while a modal dialog or message box runs over it,
// where the original platform disabled it; the connection handling asks this before it reports
// a lost link.
bool WindowEnabled(const QWidget& window);

}  // namespace vl::app
