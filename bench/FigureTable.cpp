/*
 * Prints fixed-width figure rows to standard output and supplies the median and KiB-to-MiB helpers
 * the figure files use.
 */
#include "bench/FigureTable.h"

#include <algorithm>
#include <cstdio>

namespace vl::bench {

void Line(const QString& text) { std::printf("%s\n", qPrintable(text)); }

QString Cell(const QString& text, int width) { return text.rightJustified(width); }

void FigureHeader()
{
    FigureRow(QStringLiteral("figure"), QStringLiteral("median"), QStringLiteral("min"), QStringLiteral("max"),
              QStringLiteral("unit"));
}

void FigureRow(const QString& figure, const QString& value, const QString& low, const QString& high,
               const QString& unit, const QString& detail)
{
    // The column widths are 48, 9, 9, 9 and 4. trimmed drops the trailing padding when detail is
    // empty.
    Line(QStringLiteral("%1 %2 %3 %4  %5 %6")
             .arg(figure.leftJustified(48), Cell(value, 9), Cell(low, 9), Cell(high, 9), unit.leftJustified(4), detail)
             .trimmed());
}

void SpreadRow(const QString& figure, const std::vector<double>& values, const QString& unit, const QString& detail)
{
    if (values.empty()) {
        FigureRow(figure, QStringLiteral("n/a"), QStringLiteral("-"), QStringLiteral("-"), unit, detail);
        return;
    }
    // minmax_element is safe to dereference here because the empty case returned above.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    FigureRow(figure, QString::number(MedianOf(values), 'f', 1), QString::number(*low, 'f', 1),
              QString::number(*high, 'f', 1), unit, detail);
}

void SingleRow(const QString& figure, double value, int decimals, const QString& unit, const QString& detail)
{
    FigureRow(figure, value < 0 ? QStringLiteral("n/a") : QString::number(value, 'f', decimals), QStringLiteral("-"),
              QStringLiteral("-"), unit, detail);
}

// Taking values by copy lets the sort leave the caller's vector untouched. An empty vector gives
// 0.
double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    // An odd count takes the middle value; an even count averages the two middle ones, so
    // {1,2,3,4} gives 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// -1 is kept for negative input so that SingleRow prints n/a.
double MiB(qint64 kib) { return kib < 0 ? -1 : static_cast<double>(kib) / 1024.0; }

}  // namespace vl::bench
