/*
 * Drives the page writers for the boot, PAR1, PAR2 and main areas against the fake flash device,
 * then checks the device's flash pages, its recorded requests and the flash log. SetUp fills the
 * boot image, the parameter image and the loaded file's PAR1 image with pattern pages, so any page
 * on the device shows which source it came from. Globals such as bytFileMainImage,
 * lngMainPageCount and blnDiagnostics are set directly before a writer is called. Faults added to
 * the device name a command, a count and a page address, and they produce the repeats, skips and
 * give-ups the tests count.
 */
#include "FlashFixture.h"

#include "controller/Flash.h"

#include <functional>

namespace {

using namespace vl;
using namespace vl::link;
using vl::test::Bytes;
using vl::test::FakeFlashDevice;
using vl::test::PatternPage;
namespace proto = vl::protocol;
using Kind = FakeFlashDevice::FaultKind;
using Fault = FakeFlashDevice::Fault;

// The content expected of a page that no writer reached; the main test expects it on a page past
// lngMainPageCount.
const QByteArray kErased(256, '\xFF');

class FlashWritersTest : public vl::test::FlashFixture {
protected:
    // Seeds 0.., 100.. and 200.. keep the three images' pages apart, since PatternPage gives each
    // seed different bytes; a mix-up between image and file then shows as a byte mismatch.
    void SetUp() override
    {
        FlashFixture::SetUp();
        for (int n = 0; n < kBootImagePages; ++n)
            m_boot[static_cast<std::size_t>(n)] = PatternPage(n);
        for (int n = 0; n < kParImagePages; ++n) {
            m_par[static_cast<std::size_t>(n)] = PatternPage(100 + n);
            bytFilePar1Image[static_cast<std::size_t>(n)] = PatternPage(200 + n);
        }
    }

    // The addresses of the page writes the device received.
    QVector<quint32> WrittenPages() const
    {
        // Each entry is the device pointer at a page write, so a repeated page appears once per
        // attempt, and counting an address gives its number of writes.
        QVector<quint32> pages;
        for (const auto& r : m_device.requests())
            if (r.command == proto::Cmd_WritePage)
                pages << r.pointer;
        return pages;
    }

    // Page n of an area starts 256 bytes per page above its base; for example, n = 31 is base +
    // 7936.
    static quint32 PageAt(quint32 base, int n) { return base + 256u * static_cast<quint32>(n); }

    BootImage m_boot{};
    ParImage m_par{};
};

TEST_F(FlashWritersTest, BootPagesLandEachVerifiedWithFourRequestsInOrder)
{
    ASSERT_TRUE(WriteBootBlock(m_boot));
    for (int n = 0; n < kBootImagePages; ++n)
        ASSERT_EQ(m_device.Page(PageAt(proto::kBootBase, n)), Bytes(m_boot[static_cast<std::size_t>(n)])) << n;
    const auto& requests = m_device.requests();
    // Without faults no page is repeated: a load address and a write, then a load address and a
    // read-back, for each page.
    ASSERT_EQ(requests.size(), 4 * kBootImagePages);
    const int expected[] = {proto::Cmd_LoadAddress, proto::Cmd_WritePage, proto::Cmd_LoadAddress, proto::Cmd_ReadPage};
    for (qsizetype i = 0; i < requests.size(); ++i)
        ASSERT_EQ(requests[i].command, expected[i % 4]) << i;
    // Requests 4 and 6 are page 1's two load addresses; both carry the same address, so the
    // read-back re-points at the page just written.
    EXPECT_EQ(requests[4].payload, QByteArray::fromHex("01000100"));  // page 1's address
    EXPECT_EQ(requests[6].payload, QByteArray::fromHex("01000100"));
}

// The record (pages 0-1, bytes 0-103 of page 2) comes from the image, everything else from the
// loaded file's PAR1 image, also where the image holds other data.
TEST_F(FlashWritersTest, ParameterAreasTakeTheRecordFromTheImageAndTheRestFromTheFile)
{
    struct Case {
        const char* name;
        std::function<bool()> write;
        quint32 base;
        int pages;
    };
    // The boolean passed to the writer decides the extent: false writes all 32 pages of PAR1,
    // while true writes only the 3 pages that hold the record.
    const Case cases[] = {
        {"PAR1, all pages", [&] { return WritePar1Block(m_par, false); }, proto::kPar1Base, 32},
        {"PAR2, record only", [&] { return WritePar2Block(m_par, true); }, proto::kPar2Base, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write());
        EXPECT_EQ(WrittenPages().size(), c.pages);
        // Cleared after the count so that the second case counts only its own writes.
        m_device.ClearRequests();
        EXPECT_EQ(m_device.Page(PageAt(c.base, 0)), Bytes(m_par[0]));
        EXPECT_EQ(m_device.Page(PageAt(c.base, 1)), Bytes(m_par[1]));
        const QByteArray page2 = m_device.Page(PageAt(c.base, 2));
        EXPECT_EQ(page2.left(104), Bytes(m_par[2]).left(104));
        EXPECT_EQ(page2.mid(104), Bytes(bytFilePar1Image[2]).mid(104));
        // Past the record, the all-pages case carries the file's pages, while the record-only case
        // leaves pages 3 to 31 erased.
        for (int n = 3; n < 32; ++n)
            ASSERT_EQ(m_device.Page(PageAt(c.base, n)),
                      c.pages == 32 ? Bytes(bytFilePar1Image[static_cast<std::size_t>(n)]) : kErased) << n;
    }
}

TEST_F(FlashWritersTest, BeforeAnyFileWasLoadedTheBytesOutsideTheRecordAreZero)
{
    ClearFirmwareFileImages();
    ASSERT_TRUE(WritePar1Block(m_par, true));
    const QByteArray page2 = m_device.Page(PageAt(proto::kPar1Base, 2));
    EXPECT_EQ(page2.left(104), Bytes(m_par[2]).left(104));
    // 152 bytes are the rest of page 2 after the 104-byte record.
    EXPECT_EQ(page2.mid(104), QByteArray(152, '\0'));
}

TEST_F(FlashWritersTest, MainWritesThePagesHoldingDataOfTheLoadedFile)
{
    for (int n = 0; n < 4; ++n)
        bytFileMainImage[static_cast<std::size_t>(n)] = PatternPage(300 + n);
    // The count limits the writer to pages 0 to 2, although the file image holds four pages, so
    // page 3 stays erased.
    lngMainPageCount = 3;
    ASSERT_TRUE(WriteMainBlock());
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(m_device.Page(PageAt(proto::kMainBase, n)), Bytes(bytFileMainImage[static_cast<std::size_t>(n)]));
    EXPECT_EQ(m_device.Page(PageAt(proto::kMainBase, 3)), kErased);

    m_device.ClearRequests();
    // With a count of zero the writer succeeds without sending a single request.
    lngMainPageCount = 0;
    EXPECT_TRUE(WriteMainBlock());
    EXPECT_TRUE(m_device.requests().isEmpty());
}

TEST_F(FlashWritersTest, AFailedPageIsRepeatedAtItsOwnAddress)
{
    // Two corrupted read-backs fail page 5's compare twice, which gives 3 writes. One refused
    // write repeats page 9 once. The refused load address hits page 12 before its write, so page
    // 12 is still written only once.
    m_device.AddFault({Kind::CorruptRead, proto::Cmd_ReadPage, 2, 0, PageAt(proto::kBootBase, 5)});
    m_device.AddFault({Kind::Nak, proto::Cmd_WritePage, 1, 0, PageAt(proto::kBootBase, 9)});
    m_device.AddFault({Kind::Nak, proto::Cmd_LoadAddress, 1, 0, PageAt(proto::kBootBase, 12)});
    ASSERT_TRUE(WriteBootBlock(m_boot));
    const QVector<quint32> written = WrittenPages();
    EXPECT_EQ(written.count(PageAt(proto::kBootBase, 5)), 3);
    EXPECT_EQ(written.count(PageAt(proto::kBootBase, 9)), 2);
    EXPECT_EQ(written.count(PageAt(proto::kBootBase, 12)), 1);
    // One write per page, plus page 5's two repeats and page 9's one.
    EXPECT_EQ(written.size(), 64 + 2 + 1);
    for (int n = 0; n < kBootImagePages; ++n)
        ASSERT_EQ(m_device.Page(PageAt(proto::kBootBase, n)), Bytes(m_boot[static_cast<std::size_t>(n)])) << n;
}

// Five failures anywhere in the area end the BOOT and MAIN writers.
TEST_F(FlashWritersTest, FiveFailuresInOneAreaGiveUp)
{
    // Two failures at page 7 and three at page 40 make five in the area; the count is not reset
    // between pages, so the writer stops at page 40's third read-back.
    m_device.AddFault({Kind::CorruptRead, proto::Cmd_ReadPage, 2, 0, PageAt(proto::kBootBase, 7)});
    m_device.AddFault({Kind::CorruptRead, proto::Cmd_ReadPage, 3, 0, PageAt(proto::kBootBase, 40)});
    EXPECT_FALSE(WriteBootBlock(m_boot));
    const QVector<quint32> written = WrittenPages();
    EXPECT_EQ(written.last(), PageAt(proto::kBootBase, 40));
    EXPECT_EQ(written.count(PageAt(proto::kBootBase, 40)), 3);
    EXPECT_EQ(m_device.requests().last().command, proto::Cmd_ReadPage);

    m_device.ClearRequests();
    lngMainPageCount = 4;
    // A count of -1 keeps refusing page 2: pages 0 and 1 go out once, page 2 goes out five times
    // and page 3 is never sent.
    m_device.AddFault({Kind::Nak, proto::Cmd_WritePage, -1, 0, PageAt(proto::kMainBase, 2)});
    EXPECT_FALSE(WriteMainBlock());
    EXPECT_EQ(WrittenPages(), (QVector<quint32>{PageAt(proto::kMainBase, 0), PageAt(proto::kMainBase, 1),
                                                PageAt(proto::kMainBase, 2), PageAt(proto::kMainBase, 2),
                                                PageAt(proto::kMainBase, 2), PageAt(proto::kMainBase, 2),
                                                PageAt(proto::kMainBase, 2)}));
}

// A parameter page that fails five times is skipped, the count starts again and the remaining
// pages are written; the writer reports the skipped page by returning false.
TEST_F(FlashWritersTest, AParameterPageThatFailsFiveTimesIsSkippedAndTheWriterReportsIt)
{
    // Page 1 is refused five times and skipped. After the count restarts, page 2's four bad
    // read-backs stay under five, so its fifth write succeeds and gives 5 writes.
    m_device.AddFault({Kind::Nak, proto::Cmd_WritePage, 5, 0, PageAt(proto::kPar1Base, 1)});
    m_device.AddFault({Kind::CorruptRead, proto::Cmd_ReadPage, 4, 0, PageAt(proto::kPar1Base, 2)});
    EXPECT_FALSE(WritePar1Block(m_par, true));
    EXPECT_EQ(m_device.Page(PageAt(proto::kPar1Base, 0)), Bytes(m_par[0]));
    EXPECT_EQ(m_device.Page(PageAt(proto::kPar1Base, 1)), kErased);
    EXPECT_EQ(m_device.Page(PageAt(proto::kPar1Base, 2)).left(104), Bytes(m_par[2]).left(104));
    EXPECT_EQ(WrittenPages().count(PageAt(proto::kPar1Base, 2)), 5);

    // Without a skip the same faults spread over the area leave every page written.
    m_device.flash().fill('\xFF');
    // Four refusals at PAR2 page 1 stay under the limit, so its fifth write lands and the writer
    // returns true.
    m_device.AddFault({Kind::Nak, proto::Cmd_WritePage, 4, 0, PageAt(proto::kPar2Base, 1)});
    EXPECT_TRUE(WritePar2Block(m_par, true));
    EXPECT_EQ(m_device.Page(PageAt(proto::kPar2Base, 1)), Bytes(m_par[1]));
}

TEST_F(FlashWritersTest, ALostConnectionEndsTheWriterAtOnce)
{
    // The device closes after 10 requests; the writer has to end well under 3 s, and the last log
    // line is the error-handler line for PAR1.
    m_device.CloseAfter(10);
    blnDiagnostics = true;
    const std::uint32_t start = TickCount();
    EXPECT_FALSE(WritePar1Block(m_par, false));
    EXPECT_LT(TicksSince(start), 3000u);
    EXPECT_TRUE(vl::test::WaitUntil([this] { return m_client.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(FlashLogLines().last(), "% ERRORHANDLER ZN WRITING PAR1 BLOCK");
}

TEST_F(FlashWritersTest, DiagnosticsOnWriteTheFlashLinesAndOffWriteNothing)
{
    // Faults are added inside runAll, so each of the two runs is given its own set.
    const auto runAll = [&] {
        m_device.AddFault({Kind::Nak, proto::Cmd_LoadAddress, 1, 0, PageAt(proto::kPar1Base, 0)});
        m_device.AddFault({Kind::Nak, proto::Cmd_WritePage, 1, 0, PageAt(proto::kPar1Base, 0)});
        // Across pages 0, 1 and 2, PAR1 meets five failures in all, and the fifth one brings the
        // skip line. The writer still logs its finishing line after the skip.
        m_device.AddFault({Kind::Nak, proto::Cmd_ReadPage, 1, 0, PageAt(proto::kPar1Base, 1)});
        m_device.AddFault({Kind::CorruptRead, proto::Cmd_ReadPage, 2, 0, PageAt(proto::kPar1Base, 2)});
        // Main is refused five times at page 0; this ends the writer with the error-handler line
        // and no finishing line, and boot then runs clean.
        m_device.AddFault({Kind::Nak, proto::Cmd_WritePage, 5, 0, PageAt(proto::kMainBase, 0)});
        EraseFlashBlock(proto::Area_All);
        WritePar1Block(m_par, true);
        lngMainPageCount = 1;
        WriteMainBlock();
        WriteBootBlock(m_boot);
    };
    runAll();
    // With diagnostics off, none of the runs creates the log.
    EXPECT_FALSE(LogExists());

    blnDiagnostics = true;
    runAll();
    QStringList expected{
        "* ERASING ALL",
        "* WRITING PAR1 BLOCK",
        "% FAILED WRITE LOAD ADDRESS - REPEATING PAR1 LOOP",
        "% FAILED WRITE BLOCK - REPEATING PAR1 LOOP",
        "% FAILED READ BLOCK - REPEATING PAR1 LOOP",
        "% FAILED COMPARE BLOCK - REPEATING PAR1 LOOP",
        "% FAILED COMPARE BLOCK - REPEATING PAR1 LOOP",
        "% SKIP BLOCK ZN WRITING PAR1 BLOCK",
        "* FINISHED WRITING PAR1 BLOCK",
        "* WRITING MAIN BLOCK",
    };
    for (int i = 0; i < 5; ++i)
        expected << "% FAILED WRITE BLOCK - REPEATING MAINBLOCK LOOP";
    expected << "% ERRORHANDLER ZN WRITING MAIN BLOCK"
             << "* WRITING BOOT BLOCK"
             << "* FINISHED WRITING BOOT BLOCK";
    EXPECT_EQ(FlashLogLines(), expected);
}

TEST_F(FlashWritersTest, EraseLinesNameTheArea)
{
    blnDiagnostics = true;
    // Areas 1 to 5 map in order to BOOT, PAR1, PAR2, MAIN and ALL.
    for (qint32 area = 1; area <= 5; ++area)
        EraseFlashBlock(area);
    EXPECT_EQ(FlashLogLines(),
              (QStringList{"* ERASING BOOT", "* ERASING PAR1", "* ERASING PAR2", "* ERASING MAIN", "* ERASING ALL"}));
}

}  // namespace
