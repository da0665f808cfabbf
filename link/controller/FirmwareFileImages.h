#pragma once

#include <vl_link/FlashImages.h>

#include <QtGlobal>

#include <array>

namespace vl::link {

// The images of the most recently loaded firmware image file. They are process-wide and stay
// filled until the next load; before the first load everything is zero.
//   file BOOT image  64 pages  (filled, never written to a device)
//   file PAR1 image  32 pages  (the parameter bytes outside the record, for both parameter areas)
//   file PAR2 image  32 pages  (filled, never written to a device)
//   file MAIN image  up to 1024 pages (the MAIN area)
inline constexpr qint32 kMainImagePages = 1024;
using MainImage = std::array<ImagePage, kMainImagePages>;

extern BootImage bytFileBootImage;
extern ParImage bytFilePar1Image;
extern ParImage bytFilePar2Image;
extern MainImage bytFileMainImage;

// Number of MAIN pages holding data: the MAIN section's length divided by 256, a partial last
// page counting as one page; 0 when the file ends after PAR2. Page count - 1 is the last page
// holding data of the loaded file.
extern qint32 lngMainPageCount;

// Back to the state before any file was loaded: all four images zero, no MAIN page.
void ClearFirmwareFileImages();

// The MAIN page count as a usable number of pages of bytFileMainImage (0 to 1024).
qint32 MainPagesHoldingData();

}  // namespace vl::link
