/*
 * Holds the process-wide images of the last loaded firmware file, shared by the loader and the
 * flash writers, and can reset them all to zero with no MAIN page.
 */
#include "controller/FirmwareFileImages.h"

#include <algorithm>
#include <span>

namespace vl::link {

BootImage bytFileBootImage{};
ParImage bytFilePar1Image{};
ParImage bytFilePar2Image{};
MainImage bytFileMainImage{};
qint32 lngMainPageCount = 0;

namespace {

void Zero(std::span<ImagePage> image)
{
    for (ImagePage& page : image)
        page.fill(0);
}

}  // namespace

void ClearFirmwareFileImages()
{
    Zero(bytFileBootImage);
    Zero(bytFilePar1Image);
    Zero(bytFilePar2Image);
    Zero(bytFileMainImage);
    lngMainPageCount = 0;
}

// Clamping keeps any stored count a valid page range: 1030 gives 1024, -1 gives 0.
qint32 MainPagesHoldingData() { return std::clamp(lngMainPageCount, 0, kMainImagePages); }

}  // namespace vl::link
