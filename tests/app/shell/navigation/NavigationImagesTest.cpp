/*
 * Tests for the navigation picture functions. Image lists must hold their counted pictures at
 * fixed sizes, numbered from 1. Tab and button states must look different from each other. Panel
 * labels must be named, sized and drawn without touching their edges. The hand pointer's hot spot
 * must sit at the drawn finger tip. Drawn content is measured with opaquePixels, and
 * saveForViewing can write enlarged copies of the pictures so a person can look at them.
 */
#include "shell/NavigationImages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <functional>

namespace {

using namespace vl::app;

// Counts the pixels for which where returns true and whose alpha is above zero, so a fully
// transparent pixel never counts as drawn.
int opaquePixels(const QImage& image, const std::function<bool(int x, int y)>& where)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (where(x, y) && qAlpha(image.pixel(x, y)) > 0)
                ++count;
    return count;
}

// Counts every pixel of the image with any alpha at all, as a test that something was drawn.
int opaquePixels(const QImage& image)
{
    return opaquePixels(image, [](int, int) { return true; });
}

// Set VL_SAVE_NAVIGATION_PICTURES to a folder to look at the pictures.
void saveForViewing(const QPixmap& pixmap, const QString& name)
{
    // When the variable is unset or empty, nothing is written. Otherwise each picture is saved
    // scaled four times, so a 140x19 label becomes 560x76.
    const QString folder = qEnvironmentVariable("VL_SAVE_NAVIGATION_PICTURES");
    if (!folder.isEmpty())
        pixmap.toImage().scaled(pixmap.size() * 4).save(QDir(folder).filePath(name + ".png"));
}

TEST(NavigationImages, EveryImageListHoldsItsPicturesAtTheirSizes)
{
    struct Row {
        const char* list;
        int count;
        QSize size;
    };
    // Each list has a count, and every picture in it must have the size given for that list.
    const Row rows[] = {
        {"imlGeneralInformation", 3, kGroupTabSize},
        {"imlConfiguration", 3, kGroupTabSize},
        {"imlUtilities", 3, kGroupTabSize},
        {"imlScan", 1, kScanSize},
        {"imlSaveSettings", 2, kToolButtonSize},
        {"imlGetSettings", 2, kToolButtonSize},
    };
    for (const Row& row : rows) {
        const QString list = QString::fromLatin1(row.list);
        EXPECT_EQ(ImageListCount(list), row.count) << row.list;
        // Pictures are numbered from 1 to count, which is why index 0 and count+1 are expected to
        // be null below.
        for (int index = 1; index <= row.count; ++index) {
            const QPixmap picture = ImageListPicture(list, index);
            saveForViewing(picture, QStringLiteral("%1_%2").arg(list).arg(index));
            EXPECT_EQ(picture.size(), row.size) << row.list << " " << index;
            EXPECT_GT(opaquePixels(picture.toImage()), 0) << row.list << " " << index;
        }
        // These two indices fall just outside the range on either side.
        EXPECT_TRUE(ImageListPicture(list, 0).isNull()) << row.list;
        EXPECT_TRUE(ImageListPicture(list, row.count + 1).isNull()) << row.list;
    }
    // An unknown list name gives a count of zero and a null picture rather than failing.
    EXPECT_EQ(ImageListCount(QStringLiteral("imlNothing")), 0);
    EXPECT_TRUE(ImageListPicture(QStringLiteral("imlNothing"), 1).isNull());
}

TEST(NavigationImages, EachStateOfATabOrButtonLooksDifferent)
{
    for (const char* list : {"imlGeneralInformation", "imlConfiguration", "imlUtilities"}) {
        const QString name = QString::fromLatin1(list);
        // All three states are fetched so that each pair can be compared: no two states may share
        // a picture.
        const QImage selected = ImageListPicture(name, kTabSelected).toImage();
        const QImage pressed = ImageListPicture(name, kTabPressed).toImage();
        const QImage unselected = ImageListPicture(name, kTabUnselected).toImage();
        EXPECT_NE(selected, pressed) << list;
        EXPECT_NE(selected, unselected) << list;
        EXPECT_NE(pressed, unselected) << list;
    }
    for (const char* list : {"imlSaveSettings", "imlGetSettings"}) {
        const QString name = QString::fromLatin1(list);
        EXPECT_NE(ImageListPicture(name, kButtonNormal).toImage(),
                  ImageListPicture(name, kButtonPressed).toImage())
            << list;
    }
    // The three tabs carry three different names.
    EXPECT_NE(ImageListPicture(QStringLiteral("imlConfiguration"), 1).toImage(),
              ImageListPicture(QStringLiteral("imlUtilities"), 1).toImage());
}

TEST(NavigationImages, PanelLabelsShowTheirNamesUnclippedPlainSmallAndBoldLarge)
{
    struct Row {
        int panel;
        const char* stem;
        const char* name;
        QSize size;
    };
    // Panels are numbered 0 to 6. The last one is one row taller than the others.
    const Row rows[] = {
        {0, "imgGeneralInformation", "General Information", {140, 19}},
        {1, "imgEthernet", "Ethernet Configuration", {140, 19}},
        {2, "imgSerial", "Serial Configuration", {140, 19}},
        {3, "imgWireless", "Wireless Configuration", {140, 19}},
        {4, "imgDiagnosticUtility", "Diagnostic Utility", {140, 19}},
        {5, "imgFlashUtility", "Flash Utility", {140, 19}},
        {6, "imgWizards", "Wizard Manager", {140, 20}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PanelLabelName(row.panel), QString::fromLatin1(row.name)) << row.stem;
        EXPECT_EQ(PanelLabelSize(row.panel), row.size) << row.stem;
        // Each panel has a small and a large picture. The control name is the stem plus Small or
        // Large, e.g. imgEthernetSmall, and lookup by that name must give the same image.
        for (const bool large : {false, true}) {
            const QPixmap picture = PanelLabelPicture(row.panel, large);
            const QString control =
                QString::fromLatin1(row.stem) + (large ? QLatin1String("Large") : QLatin1String("Small"));
            saveForViewing(picture, control);
            EXPECT_EQ(picture.size(), row.size) << qPrintable(control);
            EXPECT_EQ(PanelLabelPictureByName(control).toImage(), picture.toImage())
                << qPrintable(control);

            // Lettering that ran over an edge would colour the outermost columns or rows.
            const QImage image = picture.toImage();
            const int w = image.width();
            const int h = image.height();
            EXPECT_GT(opaquePixels(image), 0) << qPrintable(control);
            // Selects only the outermost ring of pixels. For 140x19 that is 140*19 - 138*17 = 314
            // pixels, and all of them must be transparent.
            EXPECT_EQ(opaquePixels(image, [&](int x, int y) {
                          return x == 0 || x == w - 1 || y == 0 || y == h - 1;
                      }),
                      0)
                << qPrintable(control);
        }
        // Bold lettering covers more of the picture than plain.
        EXPECT_GT(opaquePixels(PanelLabelPicture(row.panel, true).toImage()),
                  opaquePixels(PanelLabelPicture(row.panel, false).toImage()))
            << row.stem;
    }
    // -1 and 7 lie just outside the panel range 0 to 6.
    for (const int panel : {-1, 7}) {
        EXPECT_TRUE(PanelLabelPicture(panel, false).isNull()) << panel;
        EXPECT_TRUE(PanelLabelName(panel).isEmpty()) << panel;
    }
    // A bare stem, an unknown size suffix, another control's name and the empty string must all
    // give null.
    for (const char* control : {"imgEthernet", "imgEthernetMedium", "picScan", ""})
        EXPECT_TRUE(PanelLabelPictureByName(QString::fromLatin1(control)).isNull()) << control;
}

TEST(NavigationImages, HandPointerPointsWithItsHotSpot)
{
    const QPixmap picture = HandPointerPicture();
    saveForViewing(picture, QStringLiteral("HandPointer"));
    // Asserted rather than expected, so the pixel reads below stay inside the image.
    ASSERT_EQ(picture.size(), kPointerSize);

    const QCursor pointer = HandPointer();
    EXPECT_EQ(pointer.shape(), Qt::BitmapCursor);
    const QPoint hot = pointer.hotSpot();
    const QImage image = picture.toImage();
    // The finger tip is drawn at the hot spot, and nothing of the hand lies above it.
    EXPECT_GT(qAlpha(image.pixel(hot)), 0);
    // Rows from hot.y()-1 downward are not checked. For a hot spot at y=5, only rows 0 to 3 must
    // be empty, which leaves one row of slack directly above the tip.
    EXPECT_EQ(opaquePixels(image, [&](int, int y) { return y < hot.y() - 1; }), 0);
}

}  // namespace
