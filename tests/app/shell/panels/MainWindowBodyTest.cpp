/*
 * Tests the main window body's layout and how it switches between panels. The first two tests use
 * PanelFixture's window, body, switcher and valid members and its NavigationState, ShownFrames,
 * Calls and GoTo helpers. They check that every panel frame shares one rectangle clear of the
 * navigation images, and that clicks on tabs and labels change the shown frame. The third test
 * builds its own fixed-size QMainWindow with a menu bar and status bar. It checks that a General
 * Information panel full of long values fits wholly inside frame 0.
 */
#include "tests/app/shell/panels/PanelFixture.h"

#include "shell/GeneralInformationPanel.h"
#include "shell/NavigationImages.h"
#include "widgets/MainWindowBackground.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

using namespace vl::app;

// Adds nothing to PanelFixture; it only gives the TEST_F cases below their suite name.
class MainWindowBodyTest : public PanelFixture {};

// Maps the widget's top-left corner through its parents into the ancestor's coordinates and keeps
// the widget's own size. For example, a 40x20 widget at (5,5) inside a child placed at (10,10)
// gives (15,15) 40x20. The ancestor must be one of the widget's parents for mapTo to work.
QRect RectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

TEST_F(MainWindowBodyTest, FramesShareOnePlaceBelowTheLabelsAndRightOfTheToolButtons)
{
    // Shown first so that the geometries read below come from the laid-out window.
    window->show();
    // Frame 0's geometry is the reference that every other frame must match exactly.
    const QRect frameRect = body->frmConfigure(0)->geometry();
    EXPECT_TRUE(body->rect().contains(frameRect));
    for (qint32 panel = 0; panel < kPanelCount; ++panel) {
        const QFrame* frame = body->frmConfigure(panel);
        EXPECT_EQ(frame->geometry(), frameRect) << panel;
        // Each frame paints its own cream background; the palette's Window colour only shows
        // because autoFillBackground is on.
        EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(255, 251, 240)) << panel;
        EXPECT_TRUE(frame->autoFillBackground());
    }
    const NavigationStrip& strip = *body->Navigation();
    const auto images = body->findChildren<NavImage*>();
    // ASSERT rather than EXPECT, so a changed image count stops the test instead of letting the
    // loops below check the wrong set.
    ASSERT_EQ(images.size(), 20);
    for (const NavImage* image : images) {
        EXPECT_TRUE(body->rect().contains(image->geometry())) << image->objectName().toStdString();
        EXPECT_FALSE(image->geometry().intersects(frameRect)) << image->objectName().toStdString();
    }
    // The frame must start strictly right of the save button and strictly below large label 6.
    EXPECT_GT(frameRect.left(), strip.picSaveSettings()->geometry().right());
    EXPECT_GT(frameRect.top(), strip.LargeLabel(6)->geometry().bottom());

    // Images that can be seen together do not overlap: tabs, buttons, and one group's labels
    // (a large label lies over its own small one only). Neighbouring labels may share the one
    // blank pixel column at their edges.
    for (PanelGroup group : {PanelGroup::GeneralInformation, PanelGroup::Configuration, PanelGroup::Utilities}) {
        // The three group tabs and three tool buttons, which are always visible; the loop below
        // adds the small labels of the one group under test.
        std::vector<const NavImage*> together{strip.picGeneralInformation(), strip.picConfiguration(),
                                              strip.picUtilities(),          strip.picScan(),
                                              strip.picSaveSettings(),       strip.picGetSettings()};
        for (qint32 panel = 0; panel < kPanelCount; ++panel)
            if (GroupOfPanel(panel) == group)
                together.push_back(strip.SmallLabel(panel));
        // Each pair is compared once. The intersected() of disjoint rectangles is empty with width
        // 0, and a shared edge column gives width 1, which is allowed.
        for (std::size_t i = 0; i < together.size(); ++i)
            for (std::size_t j = i + 1; j < together.size(); ++j)
                EXPECT_LE(together[i]->geometry().intersected(together[j]->geometry()).width(), 1)
                    << together[i]->objectName().toStdString() << " / " << together[j]->objectName().toStdString();
    }
}

TEST_F(MainWindowBodyTest, ClicksOnTabsAndLabelsSwitchTheShownFrame)
{
    window->show();
    const NavigationStrip& strip = *body->Navigation();
    // Clicking the Utilities tab must make panel 4 current, show frame 4 and hide frame 0.
    // NavigationState() summarises the tab pictures and the visible small and large labels in the
    // fixture's format.
    QTest::mouseClick(strip.picUtilities(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(switcher->mlngCurrentPanel(), 4);
    EXPECT_TRUE(body->frmConfigure(4)->isVisible());
    EXPECT_FALSE(body->frmConfigure(0)->isVisible());
    EXPECT_EQ(NavigationState(), QStringLiteral("tabs 3/3/1 small 4,5 large 4"));

    // A small label switches straight to its own panel, so only frame 5 remains shown.
    QTest::mouseClick(strip.SmallLabel(5), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(switcher->mlngCurrentPanel(), 5);
    EXPECT_EQ(ShownFrames(), QStringLiteral("5"));

    // A refused switch leaves the pressed tab as the release left it.
    GoTo(1);
    // With panel 1 marked invalid, leaving it is refused: the panel stays 1 and Calls() records
    // only the attempt on panel 1.
    valid[1] = false;
    QTest::mouseClick(strip.picUtilities(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(switcher->mlngCurrentPanel(), 1);
    EXPECT_EQ(Calls(), QStringLiteral("apply1"));
    EXPECT_EQ(NavigationState(), QStringLiteral("tabs 3/1/2 small 1,2,3 large 1"));
}

// The main window's client area: a menu bar, the body and a status bar of three panels in
// 538 x 496 pixels, with the General Information panel in frame 0, filled with long values.
TEST(MainWindowBodyLayout, GeneralInformationPanelFitsWholeInItsFrame)
{
    QMainWindow window;
    // A fixed size means the menu bar and status bar heights come out of a known total, so the
    // frame's space is deterministic.
    window.setFixedSize(538, 496);
    for (const char* name : {"&File", "&Edit", "&View", "&Commands", "&Tools", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(name));
    // Stretch factor 1 on each label shares the status bar width among the three panels.
    for (const char* text : {"Scanning for Ethernet Controller...", "Not Connected", "Not Initialized"})
        window.statusBar()->addWidget(new QLabel(QString::fromLatin1(text)), 1);
    // Default hosts suffice because this test never clicks anything.
    auto* body = new MainWindowBody(NavigationHost{});
    window.setCentralWidget(body);
    auto* panel = new GeneralInformationPanel(GeneralInformationHost{});
    // Frame 0 takes the panel, and PanelWidget must hand back the same pointer.
    body->SetPanelWidget(0, panel);
    EXPECT_EQ(body->PanelWidget(0), panel);

    // Each entry pairs an edit box with the text written into it before layout is measured.
    const std::pair<QLineEdit*, const char*> values[] = {
        {panel->GI_txtSerialNumber, "VX-000123456"},
        {panel->GI_txtModelName, "VL-2400 Industrial"},
        {panel->GI_txtManufacturingDate, "12/31/2003"},
        {panel->GI_txtFirmwareVersion, "3.17"},
        {panel->GI_txtFirmwareDate, "Dec 31 2003"},
        {panel->GI_txtNetworkType, "Wireless Bridge"},
        {panel->GI_txtNetworkName, "Warehouse Network North"},
        {panel->GI_txtAPName, "AP-Loading-Dock-07"},
        {panel->GI_txtChannelID, "11"},
        {panel->GI_txtEncryption, "Disabled"},
        {panel->GC_txtInformation[0], "engineering-pc-042"},
        {panel->GC_txtInformation[1], "192.168.100.200"},
        {panel->GC_txtInformation[2], "Dock Station 3"},
        {panel->GC_txtInformation[3], "192.168.100.211"},
    };
    for (const auto& [box, text] : values)
        box->setText(QString::fromLatin1(text));
    // These labels get their texts set directly, since they are not edit boxes.
    panel->GI_lblAPName->setText(QStringLiteral("Partner Name:"));
    panel->GI_lblSignalStrengthIndicator->setText(QStringLiteral("-102"));
    panel->GI_lblCurrentStatus->setText(QStringLiteral("Not Associated"));
    // The background is applied before show so that the grab below includes it.
    ApplyMainWindowBackground(window);
    window.show();
    // Lets the pending show and layout events run, so that the sizes read next are final.
    QCoreApplication::processEvents();

    // Saves a screenshot to the temporary directory for inspection; the test stops if the image
    // cannot be written.
    const QString shot = QDir::temp().filePath(QStringLiteral("vantelo-main-body.png"));
    ASSERT_TRUE(window.grab().save(shot));

    const QFrame* frame = body->frmConfigure(0);
    // If the layout's minimum size were larger than the frame, the layout would squeeze its
    // children below their minimum.
    EXPECT_LE(frame->layout()->minimumSize().height(), frame->height());
    EXPECT_LE(frame->layout()->minimumSize().width(), frame->width());
    EXPECT_TRUE(frame->contentsRect().contains(RectIn(panel, frame)));
    // Checks every descendant of the panel, not just its direct children; hidden ones are skipped
    // because they take no space.
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        const std::string name = control->metaObject()->className();
        EXPECT_TRUE(frame->contentsRect().contains(RectIn(control, frame))) << name;
        EXPECT_GE(control->height(), control->minimumSizeHint().height()) << name;
        // A label narrower than its size hint would clip its text. The signal-strength picture is
        // a QLabel too and is left out of this check.
        if (const auto* label = qobject_cast<QLabel*>(control); label && label != panel->GI_picSignalStrength) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        }
        if (const auto* box = qobject_cast<QLineEdit*>(control)) {
            // Inside the frame of two pixels a side, the whole text in width and height.
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 6, box->width()) << box->text().toStdString();
            // The height less 4 pixels for the top and bottom frame must still hold a full line of
            // the font.
            EXPECT_GE(box->height() - 4, box->fontMetrics().height()) << box->text().toStdString();
        }
    }
    // The status bar and the menu bar leave the frame its whole height.
    EXPECT_LE(body->mapTo(&window, frame->geometry().bottomLeft()).y(), window.statusBar()->geometry().top());
}

}  // namespace
}  // namespace vl::test
