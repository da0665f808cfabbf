/*
 * Keeps the one bulk firmware update state and writes its timestamped log lines; a target's result
 * line also closes that target.
 */
#include "program/BulkUpdateLog.h"

#include "platform/DataFolder.h"

namespace vl::app {

const clsBFU* BulkUpdateState::Target(qint32 index) const
{
    // Indexes count from 1, so 0 or anything past the size gives nullptr: with 2 targets, index 3
    // does.
    if (index < 1 || static_cast<std::size_t>(index) > gcolBFUTargets.size())
        return nullptr;
    return &gcolBFUTargets[static_cast<std::size_t>(index) - 1];
}

BulkUpdateState& BFUState()
{
    static BulkUpdateState state;
    return state;
}

QString BulkLogLine(const QTime& now, const QString& text)
{
    return now.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" - ") + text;
}

void WriteLogEntry(const QString& text)
{
    // Errors are ignored on purpose: the bulk run goes on without its log.
    (void)AppendLineNoFollow(BFUState().gstrBFULogFile,
                             BulkLogLine(QTime::currentTime(), text).toUtf8());
}

void WriteTargetResult(const QString& text)
{
    WriteLogEntry(text);
    // The result is written, so no further result line is owed for this target.
    BFUState().blnTargetOpen = false;
}

}  // namespace vl::app
