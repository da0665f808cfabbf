#pragma once

#include <QChar>
#include <QStringView>

#include <optional>

namespace vl::app {

// Where one bracketed piece of a profile store's text lies: the record "[" ... "]" in the store,
// the key "(" ... ")" in a record. Scanning from a position, every `open` met replaces the one
// before it and the first `close` ends the scan, so the piece runs from the last `open` before the
// first `close`; an `end` character met before any `close` ends the scan as well.
struct BracketSpan {
    qsizetype open = -1;   // the last `open` before `close`; -1 when there was none
    qsizetype close = -1;  // the first `close`; -1 when the scan did not reach one
    qsizetype end = -1;    // where `end` stopped the scan; -1 when it did not

    // A whole piece: an `open` and then a `close`.
    bool Found() const { return open >= 0 && close >= 0; }
};

BracketSpan ScanBrackets(QStringView text, qsizetype from, QChar open, QChar close,
                         std::optional<QChar> end = std::nullopt);

}  // namespace vl::app
