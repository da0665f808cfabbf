#pragma once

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

// Appends one line to a file of the data folder without following a symbolic link at its
// name; the file is created with mode 0600. Returns false when it cannot be written.
bool AppendLineNoFollow(const QString& path, const QByteArray& line);

}  // namespace vl
