#pragma once

#include <QString>

#include <vector>

namespace vl::bench {

// The program's tables: one row per figure, "figure  median  min  max  unit  detail", printed to
// standard output.
void Line(const QString& text);
QString Cell(const QString& text, int width);  // right-justified
void FigureHeader();
void FigureRow(const QString& figure, const QString& value, const QString& low, const QString& high,
               const QString& unit, const QString& detail = {});
// The median, lowest and highest of `values` (n/a when there are none).
void SpreadRow(const QString& figure, const std::vector<double>& values, const QString& unit,
               const QString& detail = {});
// One value without a spread; n/a when below 0.
void SingleRow(const QString& figure, double value, int decimals, const QString& unit, const QString& detail = {});

double MedianOf(std::vector<double> values);
// KiB as MiB with one decimal; below 0: -1.
double MiB(qint64 kib);

}  // namespace vl::bench
