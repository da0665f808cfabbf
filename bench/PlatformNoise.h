#pragma once

#include <QByteArray>
#include <QStringView>

namespace vl::bench {

// Warnings Qt's headless (offscreen) platform gives for what it cannot do for a window, such as
// passing size hints to a window manager it does not have. They say nothing about the system,
// and the bench prints them by the dozen; every other message goes through.
bool IsPlatformNoise(QStringView message);

// Drops platform noise from this process's Qt messages; the rest go to the handler installed
// before.
void FilterPlatformNoise();

// Writes the complete lines of `pending` (a child process's standard error as it came) to this
// process's standard error, platform noise left out, and keeps an unfinished last line for later;
// `all` writes that too.
void PassOnErrorLines(QByteArray& pending, bool all);

}  // namespace vl::bench
