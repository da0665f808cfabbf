// The firmware image file loader: a file the operator picks, from anywhere.
//
// Input: 'R' then the file's bytes as they are; or any other first byte, three bytes of file
// length (high byte first, taken modulo a little more than the largest image file), and a
// pattern the file is filled with, repeated (zeros without one). The second form reaches the
// lengths around the area borders and the size limit without megabyte inputs.
#include "fuzz/FuzzSupport.h"

#include "controller/FirmwareFileImages.h"
#include "controller/FirmwareWrite.h"

#include <vl_link/FlashImages.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace vl;
using namespace vl::link;
using vl::fuzz::Check;

constexpr qsizetype kPageBytes = kImagePageSize;
constexpr qsizetype kMainOffset = (kBootImagePages + 2 * kParImagePages) * kPageBytes;
constexpr qsizetype kImageFileMax = kMainOffset + kMainImagePages * kPageBytes;

QByteArray FileContents(vl::fuzz::InputReader& input)
{
    if (input.Byte() == 'R')
        return input.Rest();
    qsizetype length = input.Byte();
    length = (length << 8) | input.Byte();
    length = (length << 8) | input.Byte();
    length %= kImageFileMax + 2 * kPageBytes;
    const QByteArray pattern = input.Rest();
    if (pattern.isEmpty())
        return QByteArray(length, '\0');
    return pattern.repeated(length / pattern.size() + 1).left(length);
}

QString CreateImageFile()
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vl_fuzz_image_XXXXXX.mem"));
    file.setAutoRemove(false);
    Check(file.open(), "cannot create the temporary image file");
    return file.fileName();
}

void RemoveImageFile();

const QString& ImagePath()
{
    static const QString path = CreateImageFile();
    // Registered after the path exists, so it runs before the path is destroyed.
    static const bool removedAtExit = std::atexit(RemoveImageFile) == 0;
    (void)removedAtExit;
    return path;
}

void RemoveImageFile() { QFile::remove(ImagePath()); }

void WriteFile(const QByteArray& contents)
{
    QFile file(ImagePath());
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the temporary image file");
    Check(file.write(contents) == contents.size(), "cannot write the temporary image file");
}

quint8 FileByte(const QByteArray& contents, qsizetype offset)
{
    return offset < contents.size() ? static_cast<quint8>(contents[offset]) : 0;
}

void CheckLoaded(const QByteArray& contents)
{
    const qsizetype mainBytes = contents.size() - kMainOffset;
    Check(mainBytes > 0 && mainBytes <= kMainImagePages * kPageBytes, "a file without main firmware or too long loaded");
    const qint32 pages = static_cast<qint32>((mainBytes + kPageBytes - 1) / kPageBytes);
    Check(lngMainPageCount == pages, "the main page count is not the file's");
    Check(MainPagesHoldingData() == pages, "the usable main pages are not the file's");
    Check(bytFileBootImage[0][0] == FileByte(contents, 0), "the boot image does not start with the file");
    const qsizetype last = contents.size() - 1;
    const ImagePage& lastPage = bytFileMainImage[static_cast<std::size_t>((last - kMainOffset) / kPageBytes)];
    Check(lastPage[static_cast<std::size_t>((last - kMainOffset) % kPageBytes)] == FileByte(contents, last),
          "the main image does not end with the file");
    // A partial last page is padded with zeros.
    for (qsizetype i = (last - kMainOffset) % kPageBytes + 1; i < kPageBytes; ++i)
        Check(lastPage[static_cast<std::size_t>(i)] == 0, "the last main page is not padded with zeros");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vl::fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vl::fuzz::InputReader input(data, size);
    const QByteArray contents = FileContents(input);
    WriteFile(contents);

    ClearFirmwareFileImages();
    const bool loaded = LoadImageFile(ImagePath());
    if (loaded) {
        CheckLoaded(contents);
    } else {
        Check(lngMainPageCount == 0, "a refused file changed the images");
    }
    return 0;
}
