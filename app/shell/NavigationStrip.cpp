/*
 * Builds and drives the main window's navigation images. NavImage is a transparent child widget
 * that paints one pixmap and forwards its Qt mouse events to std::function handlers, translated
 * into the button and Shift codes of NavigationStrip.h. The strip's constructor creates the group
 * tabs, the tool buttons and the small and large panel labels, binds its own handlers to them, and
 * sets their starting pictures, in that order, since binding needs the images to exist. The
 * handlers ask the NavigationHost callbacks about locks, the connection and the current panel, and
 * request panel changes through its ShowPanel; the public setters let the host move tab pictures
 * and label visibility afterwards.
 */
#include "shell/NavigationStrip.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "program/Panels.h"
#include "program/modGeneral.h"
#include "shell/NavigationImages.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <span>

namespace vl::app {

namespace {

// Index of the view lock that also guards the Scan, Save settings and Get settings buttons and
// every tab press.
constexpr int kLockTools = 7;

const char* const kTabLists[3] = {"imlGeneralInformation", "imlConfiguration", "imlUtilities"};
const char* const kTabNames[3] = {"picGeneralInformation", "picConfiguration", "picUtilities"};
// Tab left edges in the TwipsRect units; all tabs share top 195, width 1890 and height 435.
constexpr int kTabLeft[3] = {1260, 3480, 5730};

struct LabelPlace {
    const char* name;  // without its Small/Large ending
    int smallLeft;
    int largeLeft;
};
// Indexed by panel number; all labels lie at top 780, 2100 wide.
constexpr std::array<LabelPlace, 7> kLabels{{
    {"imgGeneralInformation", 2130, 2085},
    {"imgEthernet", 1230, 1230},
    {"imgSerial", 3315, 3315},
    {"imgWireless", 5460, 5460},
    {"imgDiagnosticUtility", 2145, 2145},
    {"imgFlashUtility", 4635, 4635},
    {"imgWizards", 4635, 4635},
}};
constexpr int kLabelTop = 780;
constexpr int kLabelWidth = 2100;

// The Wizard Manager's label bitmap is one pixel taller than the others, so its rectangle is
// taller too.
int LabelHeight(qint32 panel) { return panel == kWizardPanel ? 300 : 285; }

// The panel numbers whose labels belong to a group's tab, used to hide or show them together;
// General Information also owns panel 6, the Wizard Manager.
std::span<const qint32> PanelsOfGroup(PanelGroup group)
{
    static constexpr qint32 generalInformation[] = {0, 6};
    static constexpr qint32 configuration[] = {1, 2, 3};
    static constexpr qint32 utilities[] = {4, 5};
    switch (group) {
    case PanelGroup::Configuration:
        return configuration;
    case PanelGroup::Utilities:
        return utilities;
    case PanelGroup::GeneralInformation:
        // An enumerator outside the three falls through to the General Information panels.
        break;
    }
    return generalInformation;
}

// A single button of a press or release, as vbLeftButton, vbRightButton or vbMiddleButton; any
// other button gives 0.
int ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

// The held buttons of a move as a bit set, e.g. left and right held give 1 | 2 = 3; other buttons
// are dropped.
int ButtonsOf(Qt::MouseButtons buttons)
{
    int result = 0;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (buttons & b)
            result |= ButtonOf(b);
    return result;
}

// E.g. Shift with Alt held gives 1 | 4 = 5.
int ShiftOf(Qt::KeyboardModifiers modifiers)
{
    return ((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0)
           | ((modifiers & Qt::AltModifier) ? 4 : 0);
}

}  // namespace

// --- NavImage ---

NavImage::NavImage(const QString& name, const QRect& geometry, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(geometry);
    // Only the pixmap's own pixels are drawn, so the form behind shows through the picture's empty
    // areas.
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);  // moves without a button reach the handler too
    // The hand is the default; the strip's MouseMove handlers replace it with the arrow or the
    // wait cursor as locks and connecting change.
    setCursor(HandPointer());
}

void NavImage::SetPicture(const QPixmap& picture, int index)
{
    m_picture = picture;
    m_pictureIndex = index;
    // Repaints right away, so a pressed or normal picture shows as soon as a handler sets it.
    update();
}

void NavImage::paintEvent(QPaintEvent*)
{
    // A small label stays blank while the large label laid over it is visible; a null picture
    // paints nothing.
    if (m_picture.isNull() || (m_cover && m_cover->isVisible()))
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void NavImage::mousePressEvent(QMouseEvent* event)
{
    // Accepting keeps the press from reaching the parent form, and makes this image the one that
    // gets the matching release.
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    if (MouseDown)
        MouseDown(ButtonOf(event->button()), ShiftOf(event->modifiers()), event->position().x(),
                  event->position().y());
}

void NavImage::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const QPointF at = event->position();
    // Decided before the flag is cleared and before any handler runs: the press must have been a
    // left press on this image and the release must fall inside it, edges included.
    const bool click = event->button() == Qt::LeftButton && m_leftPressed && IsPointInImage(*this, at.x(), at.y());
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    // The MouseUp handler may change panels or destroy this image; the guard keeps Click from
    // running on an image that no longer exists.
    const QPointer<NavImage> alive(this);
    if (MouseUp)
        MouseUp(ButtonOf(event->button()), ShiftOf(event->modifiers()), at.x(), at.y());
    if (alive && click && Click)
        Click();
}

void NavImage::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (MouseMove)
        MouseMove(ButtonsOf(event->buttons()), ShiftOf(event->modifiers()), event->position().x(),
                  event->position().y());
}

bool IsPointInImage(const QWidget& Image, qreal X, qreal Y)
{
    // Inclusive on all four edges, so a release exactly at width or height still counts as inside.
    return X >= 0 && X <= Image.width() && Y >= 0 && Y <= Image.height();
}

PanelGroup GroupOfPanel(qint32 panel)
{
    switch (panel) {
    case 1:
    case 2:
    case 3:
        return PanelGroup::Configuration;
    case 4:
    case 5:
        return PanelGroup::Utilities;
    // Panel 0, panel 6 and any out-of-range number map to General Information.
    default:
        return PanelGroup::GeneralInformation;
    }
}

// --- NavigationStrip ---

NavigationStrip::NavigationStrip(NavigationHost host, QWidget* parent) : QObject(parent), m_host(std::move(host))
{
    CreateImages(parent);
    ConnectHandlers();
    SetStartingPictures();
}

void NavigationStrip::CreateImages(QWidget* parent)
{
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        m_tabs[i] = new NavImage(QString::fromLatin1(kTabNames[i]), TwipsRect(kTabLeft[i], 195, 1890, 435), parent);
    m_scan = new NavImage(QStringLiteral("picScan"), TwipsRect(120, 300, 780, 240), parent);
    m_save = new NavImage(QStringLiteral("picSaveSettings"), TwipsRect(90, 1170, 840, 630), parent);
    m_get = new NavImage(QStringLiteral("picGetSettings"), TwipsRect(90, 1860, 840, 630), parent);

    // Small labels first: created earlier, they lie beneath the large labels created in the next
    // loop, so where the two overlap the large label takes the mouse events and, having no
    // handlers, does nothing when its panel's name is clicked.
    for (qint32 panel = 0; panel < 7; ++panel) {
        const auto i = static_cast<std::size_t>(panel);
        const QString base = QString::fromLatin1(kLabels[i].name);
        m_small[i] = new NavImage(base + QStringLiteral("Small"),
                                  TwipsRect(kLabels[i].smallLeft, kLabelTop, kLabelWidth, LabelHeight(panel)), parent);
        m_small[i]->SetPicture(PanelLabelPicture(panel, false));
    }
    // The large labels lie over the small ones.
    for (qint32 panel = 0; panel < 7; ++panel) {
        const auto i = static_cast<std::size_t>(panel);
        const QString base = QString::fromLatin1(kLabels[i].name);
        m_large[i] = new NavImage(base + QStringLiteral("Large"),
                                  TwipsRect(kLabels[i].largeLeft, kLabelTop, kLabelWidth, LabelHeight(panel)), parent);
        m_large[i]->SetPicture(PanelLabelPicture(panel, true));
        // The cover is what makes NavImage::paintEvent skip the small picture while the large one
        // is visible.
        m_small[i]->SetCoveredBy(m_large[i]);
    }
    // A new window shows only the General Information group's labels.
    for (qint32 panel = kGeneralInformationPanel + 1; panel < kPanelCount; ++panel) {
        // Panel 6 belongs to the General Information group, so its small label stays visible; the
        // large label of panel 0 alone remains, marking the starting panel.
        m_small[static_cast<std::size_t>(panel)]->setVisible(panel == kWizardPanel);
        m_large[static_cast<std::size_t>(panel)]->setVisible(false);
    }
}

void NavigationStrip::ConnectHandlers()
{
    using Handler = void (NavigationStrip::*)(int, int, qreal, qreal);
    // Turns a member-function pointer into a std::function bound to this strip, so the table below
    // can fill every image's three mouse slots in one loop.
    const auto bind = [this](Handler handler) {
        return [this, handler](int Button, int Shift, qreal X, qreal Y) { (this->*handler)(Button, Shift, X, Y); };
    };
    struct Row {
        NavImage* image;
        Handler down, up, move;
    };
    const Row rows[] = {
        {m_tabs[0], &NavigationStrip::picGeneralInformation_MouseDown, &NavigationStrip::picGeneralInformation_MouseUp,
         &NavigationStrip::picGeneralInformation_MouseMove},
        {m_tabs[1], &NavigationStrip::picConfiguration_MouseDown, &NavigationStrip::picConfiguration_MouseUp,
         &NavigationStrip::picConfiguration_MouseMove},
        {m_tabs[2], &NavigationStrip::picUtilities_MouseDown, &NavigationStrip::picUtilities_MouseUp,
         &NavigationStrip::picUtilities_MouseMove},
        {m_scan, &NavigationStrip::picScan_MouseDown, &NavigationStrip::picScan_MouseUp,
         &NavigationStrip::picScan_MouseMove},
        {m_save, &NavigationStrip::picSaveSettings_MouseDown, &NavigationStrip::picSaveSettings_MouseUp,
         &NavigationStrip::picSaveSettings_MouseMove},
        {m_get, &NavigationStrip::picGetSettings_MouseDown, &NavigationStrip::picGetSettings_MouseUp,
         &NavigationStrip::picGetSettings_MouseMove},
    };
    for (const Row& row : rows) {
        row.image->MouseDown = bind(row.down);
        row.image->MouseUp = bind(row.up);
        row.image->MouseMove = bind(row.move);
    }
    // Only small labels get handlers; tabs and tool buttons have no Click, and large labels none
    // at all.
    for (qint32 panel = 0; panel < 7; ++panel) {
        NavImage* label = m_small[static_cast<std::size_t>(panel)];
        label->Click = [this, panel] { SmallLabel_Click(panel); };
        label->MouseMove = [this, panel](int, int, qreal, qreal) { SmallLabel_MouseMove(panel); };
    }
}

NavImage* NavigationStrip::SmallLabel(qint32 panel) const
{
    // Null outside 0..6, so callers must check before using the label.
    return panel >= 0 && panel < 7 ? m_small[static_cast<std::size_t>(panel)] : nullptr;
}

NavImage* NavigationStrip::LargeLabel(qint32 panel) const
{
    return panel >= 0 && panel < 7 ? m_large[static_cast<std::size_t>(panel)] : nullptr;
}

void NavigationStrip::SetStartingPictures()
{
    SetGroupTabPicture(PanelGroup::GeneralInformation, kTabSelected);
    SetGroupTabPicture(PanelGroup::Configuration, kTabUnselected);
    SetGroupTabPicture(PanelGroup::Utilities, kTabUnselected);
    m_save->SetPicture(ImageListPicture(QStringLiteral("imlSaveSettings"), kButtonNormal), kButtonNormal);
    m_get->SetPicture(ImageListPicture(QStringLiteral("imlGetSettings"), kButtonNormal), kButtonNormal);
    m_scan->SetPicture(ImageListPicture(QStringLiteral("imlScan"), kButtonNormal), kButtonNormal);
}

void NavigationStrip::SetGroupTabPicture(PanelGroup group, int index)
{
    const auto i = static_cast<std::size_t>(group);
    // The PanelGroup value doubles as the index into m_tabs and kTabLists, and `index` is recorded
    // as the picture's position.
    m_tabs[i]->SetPicture(ImageListPicture(QString::fromLatin1(kTabLists[i]), index), index);
}

void NavigationStrip::HideGroupLabels(PanelGroup group)
{
    for (qint32 panel : PanelsOfGroup(group)) {
        m_small[static_cast<std::size_t>(panel)]->setVisible(false);
        m_large[static_cast<std::size_t>(panel)]->setVisible(false);
    }
}

void NavigationStrip::ShowGroupLabels(PanelGroup group, qint32 panel)
{
    for (qint32 member : PanelsOfGroup(group))
        m_small[static_cast<std::size_t>(member)]->setVisible(true);
    // The large label of `panel` is shown even when `panel` is not a member of `group`; an
    // out-of-range number shows none.
    if (NavImage* large = LargeLabel(panel))
        large->setVisible(true);
}

bool NavigationStrip::Locked(int index) const
{
    // An empty callback counts as unlocked.
    return m_host.mablnViewLocked && m_host.mablnViewLocked(index);
}

bool NavigationStrip::AnyLocked(std::initializer_list<int> indexes) const
{
    for (int index : indexes)
        if (Locked(index))
            return true;
    return false;
}

bool NavigationStrip::Connected() const { return m_host.connected && m_host.connected(); }

// Without the callback panel 0 is assumed current, which makes a General Information tab release
// do nothing.
qint32 NavigationStrip::CurrentPanel() const { return m_host.mlngCurrentPanel ? m_host.mlngCurrentPanel() : 0; }

bool NavigationStrip::ShowPanel(qint32 panel) const
{
    // Passes SkipCheck false, so the switch may still be refused by the current panel's own
    // checks.
    return m_host.ShowPanel && m_host.ShowPanel(panel, false);
}

void NavigationStrip::PressButton(NavImage* image, const QString& list, int pressed, int Button)
{
    // Only a left press changes anything; other buttons neither beep nor change the picture.
    if (Button != vbLeftButton)
        return;
    if (Locked(kLockTools))
        RefusalBeep();
    else
        image->SetPicture(ImageListPicture(list, pressed), pressed);
}

void NavigationStrip::ReleaseTab(PanelGroup group, std::initializer_list<int> groupPanels,
                                 std::initializer_list<int> locks, qint32 target, qreal X, qreal Y)
{
    const qint32 current = CurrentPanel();
    // A release on the tab of the group already showing does nothing, so that tab keeps its
    // selected picture.
    for (int panel : groupPanels)
        if (current == panel)
            return;
    if (AnyLocked(locks))
        return;
    // Inside: the group's `target` panel is asked for, and the tab's selected picture comes from
    // whatever shows the panel. Outside: the pressed picture set by PressButton is replaced with
    // the unselected one. E.g. Configuration released inside while panel 0 is current and locks
    // 1..3 are clear shows panel 3.
    if (IsPointInImage(*GroupTab(group), X, Y))
        ShowPanel(target);
    else
        SetGroupTabPicture(group, kTabUnselected);
}

void NavigationStrip::SetPointer(NavImage* image, bool handAllowed) const
{
    // The connection attempt overrides the lock state: the wait cursor shows even over an unlocked
    // image.
    if (m_host.mblnConnecting && m_host.mblnConnecting())
        image->setCursor(Qt::WaitCursor);
    else if (handAllowed)
        image->setCursor(HandPointer());
    else
        image->setCursor(Qt::ArrowCursor);
}

// Group tabs.

void NavigationStrip::picGeneralInformation_MouseDown(int Button, int, qreal, qreal)
{
    PressButton(m_tabs[0], QString::fromLatin1(kTabLists[0]), kTabPressed, Button);
}

void NavigationStrip::picGeneralInformation_MouseUp(int, int, qreal X, qreal Y)
{
    // Also acts while the Wizard Manager (same group) is current; lock 6 is not consulted.
    ReleaseTab(PanelGroup::GeneralInformation, {0}, {0}, 0, X, Y);
}

void NavigationStrip::picGeneralInformation_MouseMove(int, int, qreal, qreal)
{
    SetPointer(m_tabs[0], !Locked(0));
}

void NavigationStrip::picConfiguration_MouseDown(int Button, int, qreal, qreal)
{
    PressButton(m_tabs[1], QString::fromLatin1(kTabLists[1]), kTabPressed, Button);
}

void NavigationStrip::picConfiguration_MouseUp(int, int, qreal X, qreal Y)
{
    ReleaseTab(PanelGroup::Configuration, {1, 2, 3}, {1, 2, 3}, 3, X, Y);
}

void NavigationStrip::picConfiguration_MouseMove(int, int, qreal, qreal)
{
    SetPointer(m_tabs[1], !AnyLocked({1, 2, 3}));
}

void NavigationStrip::picUtilities_MouseDown(int Button, int, qreal, qreal)
{
    PressButton(m_tabs[2], QString::fromLatin1(kTabLists[2]), kTabPressed, Button);
}

void NavigationStrip::picUtilities_MouseUp(int, int, qreal X, qreal Y)
{
    ReleaseTab(PanelGroup::Utilities, {4, 5}, {4, 5}, 4, X, Y);
}

void NavigationStrip::picUtilities_MouseMove(int, int, qreal, qreal)
{
    SetPointer(m_tabs[2], !AnyLocked({4, 5}));
}

// Tool buttons.

void NavigationStrip::picScan_MouseDown(int Button, int, qreal, qreal)
{
    // The Scan list holds a single picture, so a press only beeps under the tools lock and never
    // shows a pressed picture.
    if (Button == vbLeftButton && Locked(kLockTools))
        RefusalBeep();
}

void NavigationStrip::picScan_MouseUp(int, int, qreal X, qreal Y)
{
    // Any button's release inside counts, and no press on Scan is required first.
    if (!IsPointInImage(*m_scan, X, Y) || Locked(kLockTools))
        return;
    // A refusal from the save-changes question leaves the current selection and connection
    // untouched.
    const bool goOn = m_host.AskToSaveChanges ? m_host.AskToSaveChanges() : true;
    if (!goOn)
        return;
    // The selected unit's IP and the use-specified-IP switch are cleared before
    // DisconnectAndRescan runs, so that call starts with neither set.
    ProgramConnectionGlobals().gudtSelectedVL.IP.clear();
    ProgramState().switches.gblnUseSpecifiedIP = false;
    if (m_host.DisconnectAndRescan)
        m_host.DisconnectAndRescan();
}

void NavigationStrip::picScan_MouseMove(int, int, qreal, qreal) { SetPointer(m_scan, !Locked(kLockTools)); }

void NavigationStrip::picSaveSettings_MouseDown(int Button, int, qreal, qreal)
{
    PressButton(m_save, QStringLiteral("imlSaveSettings"), kButtonPressed, Button);
}

void NavigationStrip::picSaveSettings_MouseUp(int, int, qreal X, qreal Y)
{
    // Reset before every check, so the pressed picture never sticks after a release outside or
    // under a lock.
    m_save->SetPicture(ImageListPicture(QStringLiteral("imlSaveSettings"), kButtonNormal), kButtonNormal);
    if (!IsPointInImage(*m_save, X, Y) || !Connected() || Locked(kLockTools))
        return;
    // The busy pointer brackets the save; setBusyCursor(false) runs only if SaveSettings returns.
    if (m_host.setBusyCursor)
        m_host.setBusyCursor(true);
    if (m_host.SaveSettings)
        m_host.SaveSettings();
    if (m_host.setBusyCursor)
        m_host.setBusyCursor(false);
}

void NavigationStrip::picSaveSettings_MouseMove(int, int, qreal, qreal)
{
    // Does not use SetPointer because a running save also shows the wait cursor, ahead of the lock
    // check.
    if (m_host.mblnConnecting && m_host.mblnConnecting()) {
        m_save->setCursor(Qt::WaitCursor);
        return;
    }
    const bool saving = m_host.mblnSavingSettings && m_host.mblnSavingSettings();
    if (saving)
        m_save->setCursor(Qt::WaitCursor);
    else if (!Locked(kLockTools))
        m_save->setCursor(HandPointer());
    else
        m_save->setCursor(Qt::ArrowCursor);
}

void NavigationStrip::picGetSettings_MouseDown(int Button, int, qreal, qreal)
{
    PressButton(m_get, QStringLiteral("imlGetSettings"), kButtonPressed, Button);
}

void NavigationStrip::picGetSettings_MouseUp(int, int, qreal X, qreal Y)
{
    m_get->SetPicture(ImageListPicture(QStringLiteral("imlGetSettings"), kButtonNormal), kButtonNormal);
    // Refreshes only on a release inside while connected and unlocked; the picture has already
    // been reset above in every case.
    if (IsPointInImage(*m_get, X, Y) && Connected() && !Locked(kLockTools) && m_host.RefreshSettings)
        m_host.RefreshSettings();
}

void NavigationStrip::picGetSettings_MouseMove(int, int, qreal, qreal) { SetPointer(m_get, !Locked(kLockTools)); }

// Panel labels.

void NavigationStrip::SmallLabel_Click(qint32 panel)
{
    // A label's panel number is also the index of the view lock that guards it.
    if (panel < 0 || panel > 6)
        return;
    if (Locked(panel))
        RefusalBeep();
    else
        ShowPanel(panel);
}

void NavigationStrip::SmallLabel_MouseMove(qint32 panel)
{
    if (NavImage* label = SmallLabel(panel))
        SetPointer(label, !Locked(panel));
}

}  // namespace vl::app
