#pragma once

#include "program/clsBFU.h"

#include <QString>
#include <QTime>

#include <vector>

namespace vl::app {

// The state of a bulk firmware update, written by the device list's bulk start and read by the
// connect sequencer and the connection-state handler.
struct BulkUpdateState {
    std::vector<clsBFU> gcolBFUTargets;  // the targets; glngBFUIndex counts them from 1
    qint32 glngBFUIndex = 0;
    bool gblnBFURunning = false;
    QString gstrBFUFirmwareImage;      // display text of the chosen firmware image
    QString gstrBFUFirmwareImagePath;  // the chosen image's file: every target gets this one
    QString gstrBFULogFile;            // path of the bulk-update log
    QString gstrBFUPassword;           // device password typed for the run
    // The firmware panel's newer-image notice went into the log: it is written once per run.
    bool blnNewerImageNoticeLogged = false;
    // The current target was attempted and its result line is still to come.
    bool blnTargetOpen = false;

    // The target at 1-based `index`, or nullptr when the index is outside the list.
    const clsBFU* Target(qint32 index) const;
};

// The one bulk-update state of the program.
BulkUpdateState& BFUState();

// Appends "hh:mm:ss - text" to the bulk-update log file. A file that cannot be written loses
// the line silently.
void WriteLogEntry(const QString& text);

// The one line that ends the current target: what came of it.
void WriteTargetResult(const QString& text);

// The log line for `text` at time `now`, without its line end.
QString BulkLogLine(const QTime& now, const QString& text);

}  // namespace vl::app
