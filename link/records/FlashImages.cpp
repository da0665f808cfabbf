/*
 * Holds the boot image and two parameter images in memory, along with the shared unlock and
 * changed flags. It gives bounds-checked access to them by image number, page and byte. PageOf and
 * ImageByte return null for any coordinate outside an image, and the page copy functions then
 * return false, so callers can probe without knowing sizes. It also keeps the current
 * general-information object, which ClearVLImages replaces when it zeroes every page.
 */
#include <vl_link/FlashImages.h>

#include <vl_link/clsGeneralInformation.h>

#include <algorithm>
#include <utility>

namespace vl {

BootImage bytBootImage{};
ParImage bytPar1Image{};
ParImage bytPar2Image{};

bool blnUnlocked = false;
bool blnParameterChanged = false;

namespace {

// A function-local static is created on first use and returned by reference, so assigning through
// it replaces the object for every later caller.
std::shared_ptr<clsGeneralInformation>& GeneralInformationSlot()
{
    static auto current = std::make_shared<clsGeneralInformation>();
    return current;
}

ImagePage* PageOf(qint32 which, qint32 page)
{
    const std::span<ImagePage> image = ImageByWhich(which);
    if (page < 0 || page >= static_cast<qint32>(image.size()))
        return nullptr;
    return &image[static_cast<std::size_t>(page)];
}

}  // namespace

std::span<ImagePage> ImageByWhich(qint32 which)
{
    switch (which) {
    case Which_Boot: return bytBootImage;
    case Which_Par1: return bytPar1Image;
    case Which_Par2: return bytPar2Image;
    // An unknown image number gives an empty span, so PageOf rejects every page of it.
    default: return {};
    }
}

quint8* ImageByte(qint32 which, qint32 page, qint32 byte)
{
    ImagePage* const p = PageOf(which, page);
    if (p == nullptr || byte < 0 || byte >= kImagePageSize)
        return nullptr;
    return &(*p)[static_cast<std::size_t>(byte)];
}

bool ReadImagePage(qint32 which, qint32 page, std::span<quint8, kImagePageSize> out)
{
    const ImagePage* const p = PageOf(which, page);
    if (p == nullptr)
        return false;
    std::copy(p->begin(), p->end(), out.begin());
    return true;
}

bool WriteImagePage(qint32 which, qint32 page, std::span<const quint8, kImagePageSize> data)
{
    ImagePage* const p = PageOf(which, page);
    if (p == nullptr)
        return false;
    std::copy(data.begin(), data.end(), p->begin());
    return true;
}

void ClearVLImages()
{
    for (const qint32 which : {Which_Boot, Which_Par1, Which_Par2})
        for (ImagePage& page : ImageByWhich(which))
            page.fill(0);
    // Only the pages and the general information are reset; blnUnlocked and blnParameterChanged
    // keep their values.
    GeneralInformationSlot() = std::make_shared<clsGeneralInformation>();
}

std::shared_ptr<clsGeneralInformation> CurrentGeneralInformation() { return GeneralInformationSlot(); }

void SetCurrentGeneralInformation(std::shared_ptr<clsGeneralInformation> info)
{
    // A null pointer is ignored, so the slot always holds an object and CurrentGeneralInformation
    // never returns null.
    if (info)
        GeneralInformationSlot() = std::move(info);
}

}  // namespace vl
