#pragma once

#include "shell/NavigationStrip.h"
#include "shell/PanelSwitcher.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>

class QPushButton;

namespace vl::app {

// The back colour of the panel frames, &HF0FBFF.
inline constexpr QColor kPanelFrameColor{255, 251, 240};
// The frames' top-left corner: below the panel labels, right of the tool buttons.
inline constexpr QPoint kPanelFrameOrigin{66, 76};
inline constexpr int kPanelFrameMargin = 4;  // to the right and bottom edges

// The main window's central area: the navigation images at their places and the seven panel
// frames frmConfigure(0..6), one on top of the other. Only frame 0 starts visible and enabled;
// afterwards the panel switch decides. The area itself is transparent, so the window's
// background shows around the frames. The frames use the 8-point dialog font of the window's
// panels.
class MainWindowBody : public QWidget {
    Q_OBJECT
public:
    explicit MainWindowBody(NavigationHost host, QWidget* parent = nullptr);

    NavigationStrip* Navigation() const { return m_navigation; }
    // Frame `index` 0..6 (null for other numbers), and all seven for PanelSwitcherHost.
    QFrame* frmConfigure(qint32 index) const;
    std::array<QPointer<QWidget>, kPanelCount> Frames() const;

    // Puts `panel` into frame `index`, filling it; a panel already there is deleted.
    void SetPanelWidget(qint32 index, QWidget* panel);
    QWidget* PanelWidget(qint32 index) const;
    // Whether the panels' controls take input (the frames stay as the panel switch sets them).
    void SetPanelsTakeInput(bool take);

    // Where the frames lie in this area.
    QRect FrameRect() const;

    // The focus button: a button of the window without an action, which takes the keyboard focus
    // when the General Information panel is filled, so that no text box keeps it. It lies outside
    // the visible area, where it can hold the focus without being seen, and outside the frames,
    // so that no panel switch disables or hides it.
    QPushButton* FocusButton() const { return m_focusButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_focusButton = nullptr;
    NavigationStrip* m_navigation = nullptr;
    std::array<QFrame*, kPanelCount> m_frames{};
};

}  // namespace vl::app
