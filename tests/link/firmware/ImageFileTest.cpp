/*
 * Checks LoadImageFile, which splits a firmware file into the global BOOT, PAR1, PAR2 and MAIN
 * page images at their file offsets and sets lngMainPageCount to the MAIN pages the file fills,
 * rounded up. Files it refuses must leave the images of the previous successful load untouched.
 * The images are globals, so each test clears them before and after. Files are written into a
 * temporary folder.
 */
#include "tests/support/ImageFiles.h"

#include "controller/FirmwareFileImages.h"
#include "controller/FirmwareWrite.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vl::test {
namespace {

using namespace vl::link;

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The images are global and would otherwise carry over from another test.
        ClearFirmwareFileImages();
    }
    void TearDown() override { ClearFirmwareFileImages(); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A failed write is only reported, and the path is returned anyway.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = Path(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    // The four file images hold `file`, section by section, zero past its end.
    static void ExpectImagesHold(const QByteArray& file, const char* what)
    {
        for (std::size_t p = 0; p < bytFileBootImage.size(); ++p)
            ASSERT_EQ(bytFileBootImage[p], FilePage(file, static_cast<qint64>(p) * 256)) << what << ", BOOT " << p;
        for (std::size_t p = 0; p < bytFilePar1Image.size(); ++p) {
            const auto offset = static_cast<qint64>(p) * 256;
            ASSERT_EQ(bytFilePar1Image[p], FilePage(file, kFilePar1Offset + offset)) << what << ", PAR1 " << p;
            ASSERT_EQ(bytFilePar2Image[p], FilePage(file, kFilePar2Offset + offset)) << what << ", PAR2 " << p;
        }
        for (std::size_t p = 0; p < bytFileMainImage.size(); ++p)
            ASSERT_EQ(bytFileMainImage[p], FilePage(file, kFileMainOffset + static_cast<qint64>(p) * 256))
                << what << ", MAIN " << p;
    }

    QTemporaryDir m_dir;
};

TEST_F(ImageFileTest, SectionsLandInTheirImagesAndAPartialLastPageIsPaddedAndCounted)
{
    const struct {
        const char* name;
        qint64 mainBytes;
        qint32 pages;
    } rows[] = {
        {"one page", 256, 1},
        {"300 bytes: a partial second page", 300, 2},
        {"one byte past a page", 257, 2},
        {"the whole MAIN area", kFileMainMax, 1024},
    };
    for (const auto& row : rows) {
        // A full file first, so padding that merely kept older bytes would show.
        ASSERT_TRUE(LoadImageFile(Write("full.mem", ImageFileBytes(kFileMainMax, 1))));
        const QByteArray file = ImageFileBytes(row.mainBytes);
        ASSERT_TRUE(LoadImageFile(Write("image.mem", file))) << row.name;
        // The MAIN byte count rounds up to pages: 300 bytes is one page plus 44 bytes, so 2 pages;
        // 257 bytes is also 2.
        EXPECT_EQ(lngMainPageCount, row.pages) << row.name;
        // MainPagesHoldingData must agree with lngMainPageCount.
        EXPECT_EQ(MainPagesHoldingData(), row.pages) << row.name;
        ExpectImagesHold(file, row.name);
    }
    // 300 bytes: bytes 44-255 of the second page are zero.
    ASSERT_TRUE(LoadImageFile(Write("image.mem", ImageFileBytes(300))));
    // The second page holds bytes 256-299 of MAIN, which is 44 bytes; the rest must be zero
    // padding.
    for (std::size_t i = 44; i < 256; ++i)
        ASSERT_EQ(bytFileMainImage[1][i], 0) << i;
}

TEST_F(ImageFileTest, RefusedFilesLeaveTheImagesOfThePreviousLoad)
{
    // 512 MAIN bytes give 2 pages, the count checked after each refusal below.
    const QByteArray previous = ImageFileBytes(512, 2);
    ASSERT_TRUE(LoadImageFile(Write("previous.mem", previous)));

    // A folder whose name looks like an image file.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.mem"));
    const QString fifo = Path("fifo.mem");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);  // opening it would block
    const struct {
        const char* name;
        QString path;
    } rows[] = {
        {"missing file", Path("missing.mem")},
        {"empty path", QString()},
        {"folder", Path("folder.mem")},
        {"named pipe", fifo},
        {"empty file", Write("empty.mem", {})},
        {"shorter than the parameter areas", Write("short.mem", ImageFileBytes(0).left(100))},
        {"no main firmware: exactly 32768 bytes", Write("nomain.mem", ImageFileBytes(0))},
        {"one byte more than the MAIN area", Write("long.mem", ImageFileBytes(kFileMainMax + 1))},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(LoadImageFile(row.path)) << row.name;
        // The page count must also stay at the previous load's 2.
        EXPECT_EQ(lngMainPageCount, 2) << row.name;
        ExpectImagesHold(previous, row.name);
    }

    // A refused file does not spoil the next load.
    const QByteArray next = ImageFileBytes(256, 3);
    ASSERT_TRUE(LoadImageFile(Write("next.mem", next)));
    EXPECT_EQ(lngMainPageCount, 1);
    ExpectImagesHold(next, "after the refused files");
}

}  // namespace
}  // namespace vl::test
