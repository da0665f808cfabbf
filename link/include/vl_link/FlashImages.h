#pragma once

#include <QtGlobal>

#include <array>
#include <memory>
#include <span>

namespace vl {

class clsGeneralInformation;

// The component's in-memory copies of the device's BOOT, PAR1 and PAR2 flash areas. They are
// process-wide: every controller and every record object reads and writes the same bytes.
inline constexpr qint32 kImagePageSize = 256;
inline constexpr qint32 kBootImagePages = 64;
inline constexpr qint32 kParImagePages = 32;

// The number `which` that names an image.
enum ImageWhich : qint32 { Which_Boot = 1, Which_Par1 = 2, Which_Par2 = 3 };

using ImagePage = std::array<quint8, kImagePageSize>;
using BootImage = std::array<ImagePage, kBootImagePages>;
using ParImage = std::array<ImagePage, kParImagePages>;

extern BootImage bytBootImage;
extern ParImage bytPar1Image;
extern ParImage bytPar2Image;

// False at load. blnUnlocked: set by the controller's LogIn; until then no write reaches the
// BOOT image. blnParameterChanged: set by the field writer when it changes a stored value.
extern bool blnUnlocked;
extern bool blnParameterChanged;

// The pages of image `which`; empty for any other number.
std::span<ImagePage> ImageByWhich(qint32 which);

// The byte at (which, page, byte), or nullptr when that place is outside the images.
quint8* ImageByte(qint32 which, qint32 page, qint32 byte);

// Whole-page copies for the download and the flash writers. They ignore the lock and the
// changed flag. False, and nothing copied, when (which, page) is outside the images.
bool ReadImagePage(qint32 which, qint32 page, std::span<quint8, kImagePageSize> out);
bool WriteImagePage(qint32 which, qint32 page, std::span<const quint8, kImagePageSize> data);

// Zeros all three images and makes a fresh general-information object current. Holders of
// the previous object keep it, with its values.
void ClearVLImages();

// The current general-information object; the controller hands it out as GeneralInformation.
std::shared_ptr<clsGeneralInformation> CurrentGeneralInformation();

// Makes another object the current general information (the controller's property set);
// an empty pointer is ignored.
void SetCurrentGeneralInformation(std::shared_ptr<clsGeneralInformation> info);

}  // namespace vl
