#pragma once

#include "platform/Twips.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>

namespace vl::app {

// Mouse buttons as the image handlers receive them.
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;

// A windowless image control: shows one picture at its top-left corner and hands its mouse events
// to the handlers set on it. A release goes to the image that took the press, wherever the pointer
// is, with the position relative to this image. `Click` follows a left press and a left release
// inside the image.
class NavImage : public QWidget {
    Q_OBJECT
public:
    explicit NavImage(const QString& name, const QRect& geometry, QWidget* parent);

    // Shows `picture`; `index` records which picture of its list it is (0: none of a list).
    void SetPicture(const QPixmap& picture, int index = 0);
    const QPixmap& Picture() const { return m_picture; }
    int PictureIndex() const { return m_pictureIndex; }
    // An image laid over this one: while it is visible, this picture is not drawn, so the two
    // never show through each other.
    void SetCoveredBy(NavImage* cover) { m_cover = cover; }

    // Button (vbLeftButton...), Shift (Shift 1, Ctrl 2, Alt 4), X and Y in pixels.
    std::function<void(int Button, int Shift, qreal X, qreal Y)> MouseDown;
    std::function<void(int Button, int Shift, qreal X, qreal Y)> MouseUp;
    std::function<void(int Button, int Shift, qreal X, qreal Y)> MouseMove;
    std::function<void()> Click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
    int m_pictureIndex = 0;
    QPointer<NavImage> m_cover;
    bool m_leftPressed = false;
};

// The hit test of a release: True when 0 <= X <= width and 0 <= Y <= height (edges inside).
bool IsPointInImage(const QWidget& Image, qreal X, qreal Y);

// The three navigation groups and their tabs.
enum class PanelGroup { GeneralInformation = 0, Configuration = 1, Utilities = 2 };
PanelGroup GroupOfPanel(qint32 panel);

// What the strip needs of the main window. An empty callback counts as "no" (for the questions)
// or is skipped (for the actions).
struct NavigationHost {
    std::function<bool()> connected;           // gobjVL.ConnectionState is vlConnected
    std::function<bool()> mblnConnecting;      // a connection attempt is under way
    std::function<bool()> mblnSavingSettings;  // SaveSettings is running
    std::function<qint32()> mlngCurrentPanel;
    std::function<bool(int index)> mablnViewLocked;  // 0..7
    std::function<bool(qint32 Panel, bool SkipCheck)> ShowPanel;
    std::function<void()> RefreshSettings;
    std::function<void()> SaveSettings;          // its result is not used here
    std::function<bool()> AskToSaveChanges;      // True: go on; empty counts as True
    std::function<void()> DisconnectAndRescan;
    std::function<void(bool busy)> setBusyCursor;  // the main window's hourglass or default pointer
};

// The main window's navigation images: the three group tabs, the Scan, Save settings and Reload
// settings buttons, and the fourteen panel labels, created as children of `parent` at their
// places. Each image's objectName is its control name.
class NavigationStrip : public QObject {
    Q_OBJECT
public:
    NavigationStrip(NavigationHost host, QWidget* parent);

    NavImage* picGeneralInformation() const { return m_tabs[0]; }
    NavImage* picConfiguration() const { return m_tabs[1]; }
    NavImage* picUtilities() const { return m_tabs[2]; }
    NavImage* picScan() const { return m_scan; }
    NavImage* picSaveSettings() const { return m_save; }
    NavImage* picGetSettings() const { return m_get; }
    NavImage* GroupTab(PanelGroup group) const { return m_tabs[static_cast<std::size_t>(group)]; }
    // The small (clickable) and large label of a panel 0..6; null for other numbers.
    NavImage* SmallLabel(qint32 panel) const;
    NavImage* LargeLabel(qint32 panel) const;

    // The starting pictures of the first activation: General Information tab selected, the other
    // two unselected, each tool button normal.
    void SetStartingPictures();
    // A group tab's picture by its list position (kTabSelected, kTabPressed, kTabUnselected).
    void SetGroupTabPicture(PanelGroup group, int index);
    // Hides every label of the group, small and large.
    void HideGroupLabels(PanelGroup group);
    // Shows every small label of the group and the large label of `panel`.
    void ShowGroupLabels(PanelGroup group, qint32 panel);

    // The images' handlers.
    void picGeneralInformation_MouseDown(int Button, int Shift, qreal X, qreal Y);
    void picGeneralInformation_MouseUp(int Button, int Shift, qreal X, qreal Y);
    void picGeneralInformation_MouseMove(int Button, int Shift, qreal X, qreal Y);
    void picConfiguration_MouseDown(int Button, int Shift, qreal X, qreal Y);
    void picConfiguration_MouseUp(int Button, int Shift, qreal X, qreal Y);
    void picConfiguration_MouseMove(int Button, int Shift, qreal X, qreal Y);
    void picUtilities_MouseDown(int Button, int Shift, qreal X, qreal Y);
    void picUtilities_MouseUp(int Button, int Shift, qreal X, qreal Y);
    void picUtilities_MouseMove(int Button, int Shift, qreal X, qreal Y);
    void picScan_MouseDown(int Button, int Shift, qreal X, qreal Y);
    void picScan_MouseUp(int Button, int Shift, qreal X, qreal Y);
    void picScan_MouseMove(int Button, int Shift, qreal X, qreal Y);
    void picSaveSettings_MouseDown(int Button, int Shift, qreal X, qreal Y);
    void picSaveSettings_MouseUp(int Button, int Shift, qreal X, qreal Y);
    void picSaveSettings_MouseMove(int Button, int Shift, qreal X, qreal Y);
    void picGetSettings_MouseDown(int Button, int Shift, qreal X, qreal Y);
    void picGetSettings_MouseUp(int Button, int Shift, qreal X, qreal Y);
    void picGetSettings_MouseMove(int Button, int Shift, qreal X, qreal Y);
    // Click and MouseMove of the small label of `panel`.
    void SmallLabel_Click(qint32 panel);
    void SmallLabel_MouseMove(qint32 panel);

private:
    void CreateImages(QWidget* parent);
    void ConnectHandlers();
    bool Locked(int index) const;
    bool AnyLocked(std::initializer_list<int> indexes) const;
    bool Connected() const;
    qint32 CurrentPanel() const;
    bool ShowPanel(qint32 panel) const;
    // Press on a tab or a two-picture tool button: the pressed picture, or the beep under lock 7.
    void PressButton(NavImage* image, const QString& list, int pressed, int Button);
    // Release on a group tab: nothing while one of `groupPanels` is current or one of `locks` is
    // set; else `target` when inside, the unselected picture when outside.
    void ReleaseTab(PanelGroup group, std::initializer_list<int> groupPanels, std::initializer_list<int> locks,
                    qint32 target, qreal X, qreal Y);
    // The pointer over an image: the hourglass while connecting, else the hand when `handAllowed`,
    // else the arrow.
    void SetPointer(NavImage* image, bool handAllowed) const;

    NavigationHost m_host;
    std::array<NavImage*, 3> m_tabs{};
    NavImage* m_scan = nullptr;
    NavImage* m_save = nullptr;
    NavImage* m_get = nullptr;
    std::array<NavImage*, 7> m_small{};
    std::array<NavImage*, 7> m_large{};
};

}  // namespace vl::app
