/*
 * Scans text forward for one bracketed piece, stopping at the first close or at the end character.
 */
#include "program/BracketScan.h"

namespace vl::app {

BracketSpan ScanBrackets(QStringView text, qsizetype from, QChar open, QChar close, std::optional<QChar> end)
{
    BracketSpan span;
    for (qsizetype k = from; k < text.size(); ++k) {
        const QChar ch = text[k];
        if (ch == open) {
            // A later open replaces this one, so "[a[b]" gives open 2, close 4.
            span.open = k;
        } else if (ch == close) {
            span.close = k;
            return span;
        } else if (end && ch == *end) {
            span.end = k;
            return span;
        }
    }
    return span;
}

}  // namespace vl::app
