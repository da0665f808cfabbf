/*
 * Unit tests of the simulator's Flash array. It starts fully erased, programs by ANDing new bits
 * in, refuses any access that leaves the address range, erases exactly one area or all of them,
 * keeps a locked BOOT area out of program and erase, and saves and loads .mem files.
 */
#include "sim/Flash.h"

#include <vl_link/Protocol.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace p = vl::protocol;
using vl::sim::Flash;

// Reads one byte and dereferences the optional without a check, so the address must lie inside the
// array.
quint8 At(const Flash& flash, quint32 address) { return static_cast<quint8>(flash.Read(address, 1)->at(0)); }

TEST(Flash, StartsErasedAndProgramsByAnd)
{
    Flash flash;
    EXPECT_EQ(flash.Bytes().size(), 0x48000);
    EXPECT_EQ(flash.Bytes().count(static_cast<char>(0xFF)), 0x48000);
    ASSERT_TRUE(flash.Program(p::kPar1Base, QByteArray("\xF0\x0F\xAA", 3)));
    // Byte by byte: 0xF0 & 0x3C = 0x30, 0x0F & 0xFF = 0x0F and 0xAA & 0x0F = 0x0A. The fourth byte
    // was never programmed and stays 0xFF.
    ASSERT_TRUE(flash.Program(p::kPar1Base, QByteArray("\x3C\xFF\x0F", 3)));
    EXPECT_EQ(At(flash, p::kPar1Base), 0x30);      // bits once cleared stay cleared
    EXPECT_EQ(At(flash, p::kPar1Base + 1), 0x0F);
    EXPECT_EQ(At(flash, p::kPar1Base + 2), 0x0A);
    EXPECT_EQ(At(flash, p::kPar1Base + 3), 0xFF);
}

TEST(Flash, RefusesAddressesOutsideTheArray)
{
    Flash flash;
    // A range is refused if its first byte lies before the base or its last byte lies past the
    // end. A single byte at the very end fits; two bytes do not.
    EXPECT_FALSE(flash.Program(p::kFlashBase - 1, QByteArray(1, 0)));
    EXPECT_FALSE(flash.Program(p::kFlashBase + p::kFlashSize - 1, QByteArray(2, 0)));
    EXPECT_TRUE(flash.Program(p::kFlashBase + p::kFlashSize - 1, QByteArray(1, 0)));
    EXPECT_FALSE(flash.Read(p::kFlashBase + p::kFlashSize, 1).has_value());
    // Address 0 lies below the flash base, so Read returns no value.
    EXPECT_FALSE(flash.Read(0, 256).has_value());
}

// One area id with the half-open range [first, end) it must erase; name becomes the test's suffix.
struct EraseCase {
    const char* name;
    int area;
    quint32 first;  // the erased range
    quint32 end;
};

class FlashErase : public ::testing::TestWithParam<EraseCase> {};

TEST_P(FlashErase, ErasesExactlyItsArea)
{
    Flash flash;
    // The whole array is zeroed first so every sampled byte shows whether the erase reached it; a
    // byte is sampled every 128 addresses.
    flash.Program(p::kFlashBase, QByteArray(static_cast<qsizetype>(p::kFlashSize), 0));
    ASSERT_TRUE(flash.Erase(GetParam().area));
    for (quint32 a = p::kFlashBase; a < p::kFlashBase + p::kFlashSize; a += 128) {
        const bool inside = a >= GetParam().first && a < GetParam().end;
        ASSERT_EQ(At(flash, a), inside ? 0xFF : 0x00) << std::hex << a;
    }
}

// The ranges show the areas lying back to back: BOOT up to PAR1, PAR1 up to PAR2, PAR2 up to MAIN,
// and MAIN to the end.
INSTANTIATE_TEST_SUITE_P(Areas, FlashErase,
                         ::testing::Values(EraseCase{"Boot", p::Area_Boot, p::kBootBase, p::kPar1Base},
                                           EraseCase{"Par1", p::Area_Par1, p::kPar1Base, p::kPar2Base},
                                           EraseCase{"Par2", p::Area_Par2, p::kPar2Base, p::kMainBase},
                                           EraseCase{"Main", p::Area_Main, p::kMainBase, p::kFlashBase + p::kFlashSize},
                                           EraseCase{"All", p::Area_All, p::kFlashBase, p::kFlashBase + p::kFlashSize}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Flash, LockedBootRefusesProgramAndEraseAndSurvivesEraseAll)
{
    Flash flash;
    flash.Program(p::kBootBase + 256, QByteArray(256, 0x11));
    flash.LockBoot();
    EXPECT_FALSE(flash.Program(p::kBootBase + 512, QByteArray(1, 0)));
    EXPECT_FALSE(flash.Program(p::kPar1Base - 1, QByteArray(2, 0)));  // straddles into BOOT
    EXPECT_FALSE(flash.Erase(p::Area_Boot));
    flash.Program(p::kPar1Base, QByteArray(4, 0));
    // Erase-all reports success with BOOT locked but clears only the other areas. BOOT keeps its
    // 0x11 page and its never-written 0xFF bytes, while PAR1 returns to 0xFF.
    EXPECT_TRUE(flash.Erase(p::Area_All));
    EXPECT_EQ(At(flash, p::kBootBase + 256), 0x11);
    EXPECT_EQ(At(flash, p::kBootBase + 512), 0xFF);
    EXPECT_EQ(At(flash, p::kPar1Base), 0xFF);
}

TEST(Flash, MemFileRoundTripTrimsErasedMainPages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device.mem"));
    Flash flash;
    flash.Program(p::kPar2Base, QByteArray("par2", 4));
    ASSERT_TRUE(flash.SaveMem(path));
    // With MAIN blank the file holds 32768 bytes. Programming one byte in MAIN's second page adds
    // 512 bytes, MAIN's first two pages, so only trailing erased MAIN pages are dropped.
    EXPECT_EQ(QFile(path).size(), 32768);  // no MAIN page holds anything
    flash.Program(p::kMainBase + 256 + 10, QByteArray(1, 0x42));
    ASSERT_TRUE(flash.SaveMem(path));
    EXPECT_EQ(QFile(path).size(), 32768 + 512);

    Flash loaded;
    ASSERT_TRUE(loaded.LoadMem(path));
    // The trimmed pages read back as erased, so the loaded array equals the saved one.
    EXPECT_EQ(loaded.Bytes(), flash.Bytes());
}

TEST(Flash, LoadRefusesAFileLargerThanTheFlashAndKeepsItsContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mem"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(static_cast<qsizetype>(p::kFlashSize) + 1, 0));
    file.close();
    Flash flash;
    flash.Program(p::kPar1Base, QByteArray(1, 0x5A));
    QString error;
    // A file one byte larger than the array is refused with an error text, and the earlier 0x5A
    // byte shows the content was not replaced. A missing file is refused as well.
    EXPECT_FALSE(flash.LoadMem(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(At(flash, p::kPar1Base), 0x5A);
    EXPECT_FALSE(flash.LoadMem(dir.filePath(QStringLiteral("missing.mem"))));
}

}  // namespace
