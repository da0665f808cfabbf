#pragma once

#include <QColor>
#include <QPixmap>
#include <QtGlobal>

class QLabel;

namespace vl::app {

// How the main window shows the quality of the radio link: the signal, noise and SNR bars drawn
// into picture boxes (labels whose picture is drawn in code), the pictures of the scanning-for-
// connection animation and the pitch of the link-quality sound.
namespace LinkQuality {

// The bar scale: x from 0 at the left edge to 92 at the right edge (one unit per dB), y from 0
// at the bottom to 10 at the top.
constexpr qint32 kScaleWidth = 92;
constexpr qint32 kScaleHeight = 10;
// A high or low value of 999 draws no mark.
constexpr qint32 kNoMark = 999;

constexpr qint32 kLevelLower = -102;  // dBm, signal and noise bars
constexpr qint32 kLevelUpper = -10;
constexpr qint32 kLevelOffset = 102;
constexpr qint32 kSNRLower = 0;  // dB
constexpr qint32 kSNRUpper = 92;
constexpr qint32 kSNROffset = 0;

inline constexpr QColor kGreen{0, 255, 0};
inline constexpr QColor kYellow{255, 255, 0};
inline constexpr QColor kRed{255, 0, 0};
inline constexpr QColor kNoiseBlue{0, 200, 255};
inline constexpr QColor kBlack{0, 0, 0};

// The bar colours, for a level already limited to its bar's range.
QColor SignalBarColor(qint32 level);
QColor NoiseBarColor(qint32 level);
QColor SNRBarColor(qint32 snr);

// The pitch in Hz of the link-quality beep for the station's SNR.
int ToneFrequency(qint32 snr);

// The scanning-for-connection animation: image `frame` 1 to 4, 25 by 32 pixels each.
constexpr int kScanningFrames = 4;
constexpr QSize kScanningPictureSize{25, 32};
QPixmap ScanningPicture(int frame);

// Erases a picture box's drawing: its background colour shows.
void ClearPicture(QLabel* box);
// The background a picture box shows where nothing is drawn.
void SetPictureBackColor(QLabel* box, const QColor& color);
// Erases the picture and draws the bar's black frame alone.
void DrawBarFrame(QLabel* box);

}  // namespace LinkQuality

// The three bar procedures. Each limits `value` in place to its bar's range (the caller's
// variable changes), erases `box`, draws the bar from the left edge to the limited value plus
// the bar's offset in the value's colour, the black frame, and a mark at high and at low (plus
// the offset) unless that argument is 999. Always True.
//  - signal: -102 .. -10 dBm, offset 102; green at -86 and above, yellow -92 to -87, red below;
//  - noise: -102 .. -10 dBm, offset 102; always noise blue;
//  - SNR: 0 .. 92 dB, offset 0; green at 14 and above, yellow 5 to 13, red below.
bool DU_AdjustSignalLevel(QLabel* box, qint32& value, qint32 high, qint32 low);
bool DU_AdjustNoiseLevel(QLabel* box, qint32& value, qint32 high, qint32 low);
bool DU_AdjustSNRLevel(QLabel* box, qint32& value, qint32 high, qint32 low);

}  // namespace vl::app
