#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vl::sim {

// Image files (.mem) as a device maker builds them: BOOT, PAR1 and PAR2 (32768 bytes), then the
// MAIN firmware. Firmware for this protocol carries the packet signature in its code and data,
// so the MAIN part made here does too. It may also carry its version, which a simulated device
// running it reports (see FirmwareVersionIn).

// Writes packet signatures into the MAIN part of `image` (an image file's bytes) where bytes
// exist: a page-read reply header at the start of page 0, a text acknowledgement inside page 1,
// a signature across the boundary of pages 2 and 3, and one in every eighth page after that.
// Nothing is appended; a file too short for a place keeps its bytes.
void PlantPacketSignatures(QByteArray& image);

// A whole image file: `recordAreas` (its first 32768 bytes are used, zeros where it is shorter),
// then `mainBytes` bytes of MAIN: a pattern that differs from page to page (`seed` makes two
// images differ) with the signatures planted in it, and `version` (e.g. "3.16") marked in its
// first page when it is not empty.
QByteArray FirmwareImageFile(const QByteArray& recordAreas, qint64 mainBytes, int seed = 0,
                             const QString& version = {});

// Writes the image file of a device whose whole flash is `flash`: its record areas and a MAIN
// area that fills the flash. Written through a temporary file; false with the reason in *problem.
bool WriteFirmwareImageFile(const QString& path, const QByteArray& flash, const QString& version,
                            QString* problem);

// The version marked in the MAIN area of `flash` (a whole flash or image file), if any.
std::optional<QString> FirmwareVersionIn(const QByteArray& flash);

}  // namespace vl::sim
