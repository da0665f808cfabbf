#pragma once

#include <QCursor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace vl::app {

// The main window's navigation pictures, drawn in code. An image list hands out its
// pictures by 1-based index, as the window's handlers name them; an index outside a list
// gives a null pixmap.

// Positions in the group tabs' lists.
inline constexpr int kTabSelected = 1;
inline constexpr int kTabPressed = 2;
inline constexpr int kTabUnselected = 3;

// Positions in the tool buttons' lists (the Scan list holds only the first).
inline constexpr int kButtonNormal = 1;
inline constexpr int kButtonPressed = 2;

inline constexpr QSize kGroupTabSize{126, 29};
inline constexpr QSize kScanSize{52, 16};
inline constexpr QSize kToolButtonSize{56, 42};
inline constexpr QSize kPointerSize{32, 32};

// The picture at `index` of the image list called `listName`: "imlGeneralInformation",
// "imlConfiguration", "imlUtilities" (three each), "imlScan" (one), "imlSaveSettings",
// "imlGetSettings" (two each). An unknown list gives a null pixmap.
QPixmap ImageListPicture(const QString& listName, int index);

// How many pictures the list holds (0 for an unknown list).
int ImageListCount(const QString& listName);

// The fixed picture of a panel label, by panel number 0..6: the small label shows the
// panel's name in plain lettering, the large one in bold. Other panels give a null pixmap.
QPixmap PanelLabelPicture(int panel, bool large);

// The same by control name ("imgEthernetSmall", "imgWizardsLarge", ...).
QPixmap PanelLabelPictureByName(const QString& controlName);

// The panel's name as its label shows it ("" for an unknown panel).
QString PanelLabelName(int panel);

// A label's bitmap size: 140 x 19, the Wizard Manager's 140 x 20.
QSize PanelLabelSize(int panel);

// The pointing hand every navigation image carries, and its picture.
QPixmap HandPointerPicture();
QCursor HandPointer();

}  // namespace vl::app
