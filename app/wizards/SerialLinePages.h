#pragma once

#include <QString>
#include <QtGlobal>

class QComboBox;

namespace vl::app {

class WizardPanel;

// The entries of the four serial line lists (text, item data): baud rates 600 to 115200, data bits
// 7 and 8, stop bits 1 and 2, parity None, Odd, Even, Mark and Space (0 to 4). Filling leaves no
// entry selected.
void FillBaudRateList(QComboBox* list);
void FillDataBitsList(QComboBox* list);
void FillStopBitsList(QComboBox* list);
void FillParityList(QComboBox* list);

// The range texts of the serial timing page: "(1 to 1460 bytes)", "(1 to 106 ms)".
QString BufferSizeRangeText(qint32 minimum, qint32 maximum);
QString WaitTimeRangeText(qint32 minimum, qint32 maximum);

// Frames 16 to 18: the line settings of serial port 1 of the first and of the second device, and
// the serial defaults or custom MTU size and buffer wait time.
void InstallSerialLinePages(WizardPanel& panel);

}  // namespace vl::app
