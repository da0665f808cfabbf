/*
 * Draws the navigation pictures in code instead of loading them: group tabs in three looks, two
 * tool buttons in two looks, a scan arrow, small and large panel titles, and a hand-pointer
 * cursor. Callers pick pictures by string name through the constant tables, and ImageListCount
 * sets the 1-based index range that ImageListPicture accepts. Every picture starts as a
 * transparent pixmap of a fixed header size. Its text is fitted by shrinking the pixel size until
 * every line fits its box.
 */
#include "shell/NavigationImages.h"

#include "program/Panels.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

namespace vl::app {

namespace {

// kInk is for strong text and symbols and kPlainInk for plain text; kEdge outlines coloured tabs
// and kGreyEdge outlines unselected ones.
const QColor kInk(0x1f, 0x3a, 0x5f);
const QColor kPlainInk(0x33, 0x3d, 0x4a);
const QColor kEdge(0x2c, 0x4a, 0x6e);
const QColor kGreyEdge(0x7a, 0x85, 0x94);

enum class Look { Selected, Pressed, Unselected };

struct GroupTab {
    const char* list;
    const char* name;
};
// Each of these lists yields three pictures, one per Look.
constexpr std::array<GroupTab, 3> kGroupTabs{{
    {"imlGeneralInformation", "General Information"},
    {"imlConfiguration", "Configuration"},
    {"imlUtilities", "Utilities"},
}};

struct ToolButton {
    const char* list;
    const char* firstLine;
    const char* secondLine;
    bool save;  // false: reload
};
// The save flag chooses the tray-arrow symbol over the circular arrow.
constexpr std::array<ToolButton, 2> kToolButtons{{
    {"imlSaveSettings", "Save", "settings", true},
    {"imlGetSettings", "Reload", "settings", false},
}};

constexpr char kScanList[] = "imlScan";

struct PanelLabel {
    const char* control;  // without its Small/Large ending
    const char* name;
};
// Indexed by panel number.
constexpr std::array<PanelLabel, 7> kPanelLabels{{
    {"imgGeneralInformation", "General Information"},
    {"imgEthernet", "Ethernet Configuration"},
    {"imgSerial", "Serial Configuration"},
    {"imgWireless", "Wireless Configuration"},
    {"imgDiagnosticUtility", "Diagnostic Utility"},
    {"imgFlashUtility", "Flash Utility"},
    {"imgWizards", "Wizard Manager"},
}};

// The transparent fill matters because QPixmap contents start undefined; the corners outside a
// rounded tab must show through.
QPixmap blank(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The largest lettering up to `pixelSize` in which every line fits the box.
QFont fittedFont(const QStringList& lines, bool bold, int pixelSize, QSize box)
{
    QFont font;
    font.setBold(bold);
    // The size shrinks one pixel at a time from pixelSize, stopping at the first size that fits.
    // If nothing down to 7 fits, the loop ends at 6, which is used untested as the floor.
    for (; pixelSize > 6; --pixelSize) {
        font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        // Height counts all lines stacked: two lines at a metrics height of 12 need a box at least
        // 24 high.
        bool fits = metrics.height() * int(lines.size()) <= box.height();
        for (const QString& line : lines)
            fits = fits && metrics.horizontalAdvance(line) <= box.width();
        if (fits)
            break;
    }
    // Set again because a loop that ends without a break leaves the font at 7 while pixelSize has
    // already reached 6.
    font.setPixelSize(pixelSize);
    return font;
}

void drawFittedText(QPainter& painter, const QRect& box, const QString& text, bool bold,
                    int pixelSize, const QColor& ink, Qt::Alignment align = Qt::AlignCenter)
{
    painter.setFont(fittedFont({text}, bold, pixelSize, box.size()));
    painter.setPen(ink);
    // Single-line mode keeps the fitted text from wrapping inside the box.
    painter.drawText(box, int(align | Qt::TextSingleLine), text);
}

// The open path climbs the left side, rounds both top corners with radius 6 and comes down the
// right side, leaving the bottom open. The half-pixel offsets put the 1-pixel antialiased edges on
// pixel centres.
QPainterPath tabOutline(QSizeF size)
{
    const qreal r = 6.0;
    const qreal w = size.width() - 0.5;
    const qreal h = size.height();
    QPainterPath path;
    path.moveTo(0.5, h);
    path.lineTo(0.5, r + 0.5);
    // Starting at 180 degrees with a -90 sweep traces the top-left corner clockwise.
    path.arcTo(0.5, 0.5, 2 * r, 2 * r, 180, -90);
    path.lineTo(w - r, 0.5);
    path.arcTo(w - 2 * r, 0.5, 2 * r, 2 * r, 90, -90);
    path.lineTo(w, h);
    return path;
}

QPixmap groupTab(const QString& name, Look look)
{
    QPixmap pixmap = blank(kGroupTabSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = tabOutline(kGroupTabSize);

    QLinearGradient fill(0, 0, 0, kGroupTabSize.height());
    switch (look) {
    case Look::Selected:
        fill.setColorAt(0, QColor(0xff, 0xff, 0xff));
        fill.setColorAt(1, QColor(0xe4, 0xec, 0xf6));
        break;
    case Look::Pressed:
        fill.setColorAt(0, QColor(0xa9, 0xb6, 0xc8));
        fill.setColorAt(1, QColor(0xc8, 0xd2, 0xdf));
        break;
    case Look::Unselected:
        fill.setColorAt(0, QColor(0xe3, 0xe6, 0xea));
        fill.setColorAt(1, QColor(0xc6, 0xcb, 0xd3));
        break;
    }
    // fillPath closes the open outline itself, so the bottom edge is filled but never stroked.
    painter.fillPath(outline, fill);
    if (look == Look::Pressed) {
        // Pressed in: a shadow along the top and left inner edges.
        painter.setPen(QPen(QColor(0x55, 0x62, 0x75), 2));
        painter.drawLine(QPointF(2, 4), QPointF(2, kGroupTabSize.height()));
        painter.drawLine(QPointF(5, 2), QPointF(kGroupTabSize.width() - 6, 2));
    }
    painter.setPen(QPen(look == Look::Unselected ? kGreyEdge : kEdge, 1));
    painter.drawPath(outline);

    const int shift = look == Look::Pressed ? 1 : 0;
    // The text sits 6 pixels in from each side, 3 from the top and 2 from the bottom; when pressed
    // it moves 1 pixel down and right.
    const QRect textBox = QRect(QPoint(6, 3), kGroupTabSize - QSize(12, 5)).translated(shift, shift);
    drawFittedText(painter, textBox, name, look != Look::Unselected, 13,
                   look == Look::Unselected ? kPlainInk : kInk);
    return pixmap;
}

// Light top and left edges with dark bottom and right edges, swapped when pressed, plus a dark
// ring 1 pixel outside the box.
void drawBevel(QPainter& painter, QRect box, bool pressed)
{
    const QColor light(0xff, 0xff, 0xff);
    const QColor dark(0x6b, 0x75, 0x82);
    painter.fillRect(box, pressed ? QColor(0xc9, 0xd1, 0xdb) : QColor(0xe8, 0xec, 0xf1));
    painter.setPen(pressed ? dark : light);
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(pressed ? light : dark);
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
    painter.setPen(QColor(0x3a, 0x44, 0x52));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(-1, -1, 1, 1));
}

// An arrow pointing down into a tray: settings written into the device.
void drawSaveSymbol(QPainter& painter, QPointF centre)
{
    painter.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const qreal x = centre.x();
    const qreal y = centre.y();
    QPainterPath tray;
    tray.moveTo(x - 7, y + 1);
    tray.lineTo(x - 7, y + 5);
    tray.lineTo(x + 7, y + 5);
    tray.lineTo(x + 7, y + 1);
    painter.drawPath(tray);
    painter.drawLine(QPointF(x, y - 6), QPointF(x, y + 1));
    painter.setBrush(kInk);
    painter.drawPolygon(QPolygonF({QPointF(x - 4, y - 1.5), QPointF(x + 4, y - 1.5), QPointF(x, y + 3)}));
}

// A circular arrow: settings read again.
void drawReloadSymbol(QPainter& painter, QPointF centre)
{
    const qreal r = 5.0;
    painter.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: a start of 100 and a span of 280 end at 20 degrees,
    // leaving an 80-degree gap at the upper right for the head.
    painter.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 100 * 16, 280 * 16);
    // Arrow head at the arc's open end, at the top, pointing clockwise.
    const QPointF tip(centre.x() + 3.5, centre.y() - r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawPolygon(QPolygonF({tip, tip + QPointF(-4.5, -3.0), tip + QPointF(-4.5, 3.0)}));
}

QPixmap toolButton(const ToolButton& button, bool pressed)
{
    QPixmap pixmap = blank(kToolButtonSize);
    QPainter painter(&pixmap);
    // The 1-pixel inset makes drawBevel's outer ring land exactly on the pixmap's edge.
    drawBevel(painter, QRect(QPoint(1, 1), kToolButtonSize - QSize(2, 2)), pressed);

    painter.setRenderHint(QPainter::Antialiasing);
    const int shift = pressed ? 1 : 0;
    // The symbol is centred horizontally, 9 pixels down, above the text box that starts at y 16.
    const QPointF symbolCentre(kToolButtonSize.width() / 2.0 + shift, 9.0 + shift);
    if (button.save)
        drawSaveSymbol(painter, symbolCentre);
    else
        drawReloadSymbol(painter, symbolCentre);

    const QStringList lines{QString::fromLatin1(button.firstLine),
                            QString::fromLatin1(button.secondLine)};
    const QRect textBox = QRect(3, 16, kToolButtonSize.width() - 6, 22).translated(shift, shift);
    painter.setFont(fittedFont(lines, false, 10, textBox.size()));
    painter.setPen(kPlainInk);
    // Both lines are drawn in one call, separated by a newline, in a box 22 pixels high with a
    // font of at most 10 pixels.
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
    return pixmap;
}

QPixmap scanPicture()
{
    QPixmap pixmap = blank(kScanSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A horizontal shaft from x 5 to 14 with a triangle whose tip is at x 1, so the arrow points
    // left.
    const qreal mid = kScanSize.height() / 2.0;
    painter.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(5, mid), QPointF(14, mid));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawPolygon(QPolygonF({QPointF(1, mid), QPointF(7, mid - 5), QPointF(7, mid + 5)}));
    // The word starts at x 17, to the right of the arrow.
    drawFittedText(painter, QRect(17, 0, kScanSize.width() - 17, kScanSize.height()),
                   QStringLiteral("Scan"), true, 13, kInk, Qt::AlignLeft | Qt::AlignVCenter);
    return pixmap;
}

const GroupTab* findGroupTab(const QString& listName)
{
    for (const GroupTab& tab : kGroupTabs)
        if (listName == QLatin1String(tab.list))
            return &tab;
    return nullptr;
}

const ToolButton* findToolButton(const QString& listName)
{
    for (const ToolButton& button : kToolButtons)
        if (listName == QLatin1String(button.list))
            return &button;
    return nullptr;
}

}  // namespace

// A list name outside the tables counts 0 pictures.
int ImageListCount(const QString& listName)
{
    if (findGroupTab(listName))
        return 3;
    if (findToolButton(listName))
        return 2;
    if (listName == QLatin1String(kScanList))
        return 1;
    return 0;
}

QPixmap ImageListPicture(const QString& listName, int index)
{
    // Indices are 1-based, so "imlScan" with index 2, or any index for an unknown list, gives a
    // null pixmap.
    if (index < 1 || index > ImageListCount(listName))
        return {};
    if (const GroupTab* tab = findGroupTab(listName)) {
        // Any index in range other than kTabSelected or kTabPressed draws the unselected look.
        const Look look = index == kTabSelected  ? Look::Selected
                          : index == kTabPressed ? Look::Pressed
                                                 : Look::Unselected;
        return groupTab(QString::fromLatin1(tab->name), look);
    }
    if (const ToolButton* button = findToolButton(listName))
        return toolButton(*button, index == kButtonPressed);
    // Only the scan list gets this far, since any other name failed the count check above.
    return scanPicture();
}

QString PanelLabelName(int panel)
{
    // A panel number out of range gives an empty name.
    if (panel < 0 || panel >= int(kPanelLabels.size()))
        return {};
    return QString::fromLatin1(kPanelLabels[std::size_t(panel)].name);
}

QSize PanelLabelSize(int panel)
{
    if (panel < 0 || panel >= int(kPanelLabels.size()))
        return {};
    // The wizard label is one pixel taller than the others: 20 instead of 19.
    return panel == kWizardPanel ? QSize(140, 20) : QSize(140, 19);
}

QPixmap PanelLabelPicture(int panel, bool large)
{
    const QSize size = PanelLabelSize(panel);
    // An out-of-range panel gives an invalid size and therefore a null pixmap.
    if (!size.isValid())
        return {};
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The large form is bold in kInk and the small one plain in kPlainInk; both are inset 1 pixel
    // at each side.
    drawFittedText(painter, QRect(QPoint(1, 0), size - QSize(2, 0)), PanelLabelName(panel), large,
                   13, large ? kInk : kPlainInk);
    return pixmap;
}

QPixmap PanelLabelPictureByName(const QString& controlName)
{
    // A control name is its table stem plus an ending: "imgSerialLarge" gives panel 2, large. A
    // name without either ending gives a null pixmap.
    for (std::size_t panel = 0; panel < kPanelLabels.size(); ++panel) {
        const QString stem = QString::fromLatin1(kPanelLabels[panel].control);
        if (controlName == stem + QLatin1String("Small"))
            return PanelLabelPicture(int(panel), false);
        if (controlName == stem + QLatin1String("Large"))
            return PanelLabelPicture(int(panel), true);
    }
    return {};
}

QPixmap HandPointerPicture()
{
    QPainterPath hand;
    // Winding fill merges the overlapping finger, palm and cuff shapes. simplified() then turns
    // them into a single outline, so the stroke never crosses the inside.
    hand.setFillRule(Qt::WindingFill);
    hand.addRoundedRect(QRectF(9.5, 2.5, 6, 16), 3, 3);    // index finger, pointing up
    hand.addRoundedRect(QRectF(14.5, 10.5, 5, 9), 2.5, 2.5);  // middle
    hand.addRoundedRect(QRectF(18.5, 11.5, 5, 8), 2.5, 2.5);  // ring
    hand.addRoundedRect(QRectF(22.5, 13.5, 4, 7), 2, 2);      // little
    hand.addRoundedRect(QRectF(9.5, 15.5, 17, 10), 3, 3);     // palm
    QPainterPath thumb;
    thumb.moveTo(10, 17);
    thumb.lineTo(5, 14);
    thumb.quadTo(2, 14, 3, 17.5);
    thumb.lineTo(9.5, 24);
    hand.addPath(thumb);
    hand.addRect(QRectF(11.5, 25, 13, 5));                    // cuff
    hand = hand.simplified();

    QPixmap pixmap = blank(kPointerSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(hand);
    // The finger creases and the cuff line are drawn after the white fill so they sit on top of
    // it.
    painter.setPen(QPen(Qt::black, 0.9));
    painter.drawLine(QPointF(15, 12), QPointF(15, 18));
    painter.drawLine(QPointF(19, 12.5), QPointF(19, 18));
    painter.drawLine(QPointF(23, 14.5), QPointF(23, 18.5));
    painter.drawLine(QPointF(11.5, 25.5), QPointF(24.5, 25.5));
    return pixmap;
}

QCursor HandPointer()
{
    // The hot spot is the tip of the pointing finger.
    return QCursor(HandPointerPicture(), 12, 2);
}

}  // namespace vl::app
