#pragma once

#include "reports/ConfigurationValueTexts.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <deque>
#include <span>
#include <vector>

class QPainter;
class QRectF;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// One label of a report page: a single line of text in a box given in twips. Text wider than its
// box is condensed to fit, down to kMinimumCondense, and what still does not fit is cut at the
// box's right edge, so that a label never runs into its neighbour.
class ReportLabel {
public:
    enum class Style { Regular, Bold };

    static constexpr double kMinimumCondense = 0.7;

    ReportLabel(QString name, const QRect& twips, Style style, QString text = {});

    const QString& name() const { return m_name; }
    const QRect& Twips() const { return m_twips; }
    Style style() const { return m_style; }
    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    // The distance of the text's baseline from the top of the page.
    double Baseline() const;
    // The width in twips the text takes when drawn at full width.
    double TextWidth() const;
    // The horizontal scale the text is drawn with: 1, or less when it is condensed to fit.
    double Condense() const;
    void Draw(QPainter& painter) const;

private:
    QString m_name;
    QRect m_twips;
    Style m_style;
    QString m_text;
};

// The places of a report page, in twips: the page, the columns of the identity block and of the
// sections (a caption with its value to its right), and the report date.
struct ReportGeometry {
    QSize page;
    std::vector<int> identityCaptionX;
    std::vector<int> identityValueX;
    std::vector<int> captionX;
    std::vector<int> valueX;
    QPoint date;
};

// The blocks of a report page: the identity block at the top, then the sections under headings.
enum class ReportSection { Identity, Wireless, Ethernet, Serial, General, Population };

// A section heading: its caption index in lblPar1 and its distance from the top of the page.
struct ReportHeading {
    ReportSection section;
    int captionIndex;
    int top;
};

// One column of fields, top down from `firstRow`, each named by its caption's index in lblPar1;
// the caption text and the value label's name are the field's own, the same on every page.
// Column -1 is the full width of the identity block, whose row 0 it takes; the identity block's
// column rows start at 1, a section's at 0.
struct ReportColumn {
    ReportSection section;
    int column;
    int firstRow;
    std::vector<int> captions;
};

// A report form: a white page of fixed caption labels and value labels, headings on grey bands
// under rules, shaded caption columns, a strip down the left edge and rules at top and bottom,
// all placed in twips from the form's tables. The form is never shown; its one drawing serves the
// screen image and the printer alike.
class ReportPage {
public:
    static constexpr int kRowPitch = 225;
    // Label fonts as a height in twips: 8.25 points regular, 9.75 points bold.
    static constexpr int kRegularFontTwips = 165;
    static constexpr int kBoldFontTwips = 195;

    virtual ~ReportPage() = default;

    // Fills every value label from the controller's current records through the value texts of
    // the page's report, and the date label from the PC's date. Without a controller only the
    // date is filled.
    void BuildReport();

    QSize SizeTwips() const { return m_geometry.page; }

    // The caption label lblPar1(index) and the value label of that name (lblWEPKey(0) for an
    // element of an array); null when the page has none.
    ReportLabel* lblPar1(int index) const;
    ReportLabel* Value(const QString& name) const;
    ReportLabel* lblDate() const { return m_date; }
    // Sets each value label that `texts` names (by label name); the others keep their text.
    void SetValueTexts(const QHash<QString, QString>& texts);
    // Every label, captions and values.
    const std::deque<ReportLabel>& Labels() const { return m_labels; }
    // The value labels in page order, the date last.
    const std::vector<ReportLabel*>& ValueLabels() const { return m_values; }

    // Draws the page with its top left corner at the origin, one painter unit to the twip.
    void Draw(QPainter& painter) const;
    // Draws the page into `target` (painter units), scaled to fit with its proportions kept.
    void Draw(QPainter& painter, const QRectF& target) const;
    // The page as an image at 15 twips to the pixel, as it would look on screen.
    QImage ScreenImage() const;

protected:
    // `gobjVL` is the controller whose records BuildReport reads; `writer` names the report.
    ReportPage(const ReportGeometry& geometry, std::span<const ReportHeading> headings,
               std::span<const ReportColumn> columns, clsEthernetController* gobjVL,
               ConfigurationValueTexts::ReportWriter writer);

private:
    void AddHeading(const ReportHeading& heading);
    void AddField(ReportSection section, int column, int row, int captionIndex);
    ReportLabel* AddLabel(const QString& name, const QRect& twips, ReportLabel::Style style);
    int RowTop(ReportSection section, int row) const;
    int BandLeft() const;
    int BandRight() const;
    int FootRule() const;
    int FirstBandTop() const;
    void DrawDecoration(QPainter& painter) const;

    ReportGeometry m_geometry;
    QPointer<clsEthernetController> m_gobjVL;
    ConfigurationValueTexts::ReportWriter m_writer;
    std::vector<ReportHeading> m_headings;
    std::deque<ReportLabel> m_labels;
    std::vector<ReportLabel*> m_captions;
    std::vector<ReportLabel*> m_values;
    ReportLabel* m_date = nullptr;
};

// Where a page of `page` size lands in `target`: as large as fits with its proportions kept,
// centred across and at the top.
QRectF FitPageRect(const QSizeF& page, const QRectF& target);

}  // namespace vl::app
