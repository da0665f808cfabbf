#pragma once

#include <QByteArray>
#include <QString>

namespace vl {

// The folder for the system's data files (profile store, image files, log files, the
// communication log): $VANTELO_HOME when set, else the per-user application data folder
// (~/.local/share/Halvery/Vantelo). Created on first use with mode 0700. Empty when it
// cannot be created.
QString DataFolder();

// A file name inside the data folder (empty when there is no data folder).
QString DataFilePath(const QString& fileName);

// The folder of the log files (bulk-update logs, configuration exports): LogFiles in the data
// folder, created with mode 0700 when missing. Empty when it cannot be created.
QString LogFilesFolder();

// Where an append goes: a file of the program's own data folder (no symbolic link followed at
// its name, created with mode 0600), or a file the operator chose (created as any other file).
enum class AppendTarget { DataFile, ChosenFile };

// Every append to a file goes through here, and an append never leaves a cut line: `bytes` are
// appended to the file at `path` (made when missing) whole or not at all. A write that stops
// midway (a full disk, a quota) cuts the file back to the bytes it held; a file whose last byte
// is not a line end (a line cut elsewhere) gets `lineEnd` first, so the new lines stand on their
// own. Returns false when the bytes could not be written.
bool AppendWhole(const QString& path, const QByteArray& bytes, const QByteArray& lineEnd, AppendTarget target);

// Appends one line ("\n" ended) to a file of the data folder (AppendWhole, DataFile).
bool AppendLineNoFollow(const QString& path, const QByteArray& line);

}  // namespace vl
