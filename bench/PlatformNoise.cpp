/*
 * Filters known harmless Qt platform warnings out of this process's messages and out of a child
 * process's standard error, passing everything else on.
 */
#include "bench/PlatformNoise.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace vl::bench {

namespace {

// Exact texts: a message that only resembles one of them is still shown.
constexpr QStringView kNoise[] = {
    u"This plugin does not support propagateSizeHints()",
};

// Guards against installing the handler twice. A second install would record Filter itself as the
// previous handler, so every message would call back into it.
bool g_filtering = false;
QtMessageHandler g_previous = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only warnings are filtered; any other message type with the same text still passes.
    if (type == QtWarningMsg && IsPlatformNoise(message))
        return;
    if (g_previous != nullptr) {
        g_previous(type, context, message);
        return;
    }
    // When no earlier handler was recorded, the message is formatted and written here instead.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    std::fflush(stderr);
}

void WriteErrorLine(const QByteArray& line)
{
    if (!IsPlatformNoise(QString::fromLocal8Bit(line)))
        std::fprintf(stderr, "%s\n", line.constData());
}

}  // namespace

bool IsPlatformNoise(QStringView message)
{
    for (const QStringView noise : kNoise)
        if (message == noise)
            return true;
    return false;
}

void FilterPlatformNoise()
{
    if (g_filtering)
        return;
    g_filtering = true;
    g_previous = qInstallMessageHandler(Filter);
}

void PassOnErrorLines(QByteArray& pending, bool all)
{
    qsizetype start = 0;
    // For example, "a\nb\nc" writes "a" and "b" and keeps "c" pending; with all set, "c" is
    // written too.
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
        WriteErrorLine(pending.mid(start, end - start));
        start = end + 1;
    }
    // Removing only up to start keeps the unfinished tail for the next call.
    pending.remove(0, start);
    if (all && !pending.isEmpty()) {
        WriteErrorLine(pending);
        pending.clear();
    }
    std::fflush(stderr);
}

}  // namespace vl::bench
