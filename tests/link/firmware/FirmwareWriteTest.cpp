/*
 * Drives Write_Flash on a controller connected to the simulated device and checks the result, the
 * requests the device logged, its flash afterwards and what the progress window showed. The
 * fixture shortens the controller's waits, marks the BOOT pages outside the records so any write
 * to them shows, and clears the device's log after connecting, so each count in a test covers only
 * that test's write. Each test calls StartDevice, then Connect, then WriteFlash. The cases are
 * preserved BOOT and parameter data, locking the boot area, repeated passes after refused erases
 * or a parameter page that never verifies, a failed BOOT read, refused files, and a dropped line.
 */
#include "tests/support/ImageFiles.h"

#include "tests/support/ControllerOnSim.h"

#include "platform/SteadyClock.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsParameter_1.h>

#include <QMap>
#include <QTableWidget>

#include <algorithm>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using namespace vl::link;
using vl::sim::Fault;
using vl::sim::FaultRule;

// 3 * 256 + 100 = 868 bytes: three full pages, then 100 bytes that round up to a fourth page.
constexpr qint64 kMainBytes = 3 * 256 + 100;  // four MAIN pages, the last one partial
// Must equal kMainBytes rounded up to whole 256-byte pages.
constexpr int kMainPages = 4;

// The controller against the simulated device, with the communication log in the data folder.
class FirmwareWriteTest : public ControllerOnSim {
protected:
    // The timings are set before ControllerOnSim::SetUp runs. The 2500-tick limit in
    // ConnectionDroppedAtAnyStepFailsTheWriteAtOnce assumes waits of this length.
    void SetUp() override
    {
        timings.requestWait = 500;
        timings.eraseWait = 1000;
        timings.firmwarePingWait = 500;
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
    }

    // Powers the device on and gives each BOOT page outside the records bytes of its own.
    void StartDevice(bool bootLocked = false)
    {
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::StartDevice());
        ASSERT_NO_FATAL_FAILURE(MarkBootPagesOutsideRecords());
        // The lock is applied after the marked BOOT pages have been written.
        device->GetFlash().SetBootLocked(bootLocked);
    }

    // Connects, unlocks the component and empties the device's request log.
    void Connect(bool diagnostics = false)
    {
        // Clearing here means the count taken on the next lines covers only connecting and logging
        // in.
        device->ClearLog();
        ASSERT_TRUE(ConnectAndWait(10000));
        ASSERT_EQ(controller->ConnectionState(), vlConnected);
        ASSERT_TRUE(LogIn(diagnostics));
        // These are the requests sent while connecting and logging in.
        // ConnectionDroppedAtAnyStepFailsTheWriteAtOnce adds this number to its drop point so that
        // point counts from the start of the write.
        downloadRequests = static_cast<int>(device->Log().TcpCodes().size());
        // After this clear, Count() and TcpCodes() in a test see only the requests of the
        // following write.
        device->ClearLog();
    }

    // Write_Flash; also notes the last state the client had seen when the call returned.
    FlashResults WriteFlash(const QString& path, bool useFactoryDefaults = false, bool lockBootBlock = false)
    {
        const FlashResults result = controller->Write_Flash(useFactoryDefaults, path, lockBootBlock);
        // If the client saw no state change, vlConnecting stands, so a test expecting
        // vlNotConnected still fails.
        stateAtReturn = states.isEmpty() ? vlConnecting : states.back();
        return result;
    }

    // Reads every BOOT page from the device's flash, giving a snapshot to compare after a write.
    BootImage DeviceBoot() const
    {
        BootImage boot{};
        for (int p = 0; p < kBootImagePages; ++p)
            boot[static_cast<std::size_t>(p)] = DevicePage(BootAddress(p));
        return boot;
    }

    // Counts logged requests with this code since the last ClearLog.
    int Count(int code) const { return static_cast<int>(device->Log().TcpCodes().count(code)); }

    // Counts lines of log.txt in the home folder that end in ": " and the text. An unreadable or
    // removed file counts 0, so tests remove it first to count only one write.
    int LogLines(const QString& text) const
    {
        QFile file(HomeFile(QStringLiteral("log.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        int count = 0;
        for (const QByteArray& line : file.readAll().split('\n'))
            count += line.endsWith(": " + text.toLatin1()) ? 1 : 0;
        return count;
    }

    // The progress window's task rows as "task|status|time", and whether it shows the hourglass.
    static QStringList ProgressRows(bool* waitCursor)
    {
        // With no progress window this returns an empty list and leaves *waitCursor as it was.
        const frmProgress* window = ProgressWindow();
        if (!window)
            return {};
        *waitCursor = window->isVisible() && window->cursor().shape() == Qt::WaitCursor;
        QStringList rows;
        for (int r = 0; r < window->RowCount(); ++r) {
            QStringList cells;
            // Columns 1 to 3 give the task, status and time; column 0 is skipped.
            for (int c = 1; c <= 3; ++c) {
                const QTableWidgetItem* item = window->flxVL()->item(r, c);
                cells << (item ? item->text() : QString());
            }
            rows << cells.join(u'|');
        }
        return rows;
    }

    // The device's MAIN area holds the file's MAIN pages (padded with zeros) and nothing after.
    void ExpectMainHolds(const QByteArray& file, int pages) const
    {
        // Four pages past the file are also checked, and they must read erased (0xFF). With pages
        // = 4, pages 0-3 must match the file and pages 4-7 must read 0xFF.
        for (int p = 0; p < pages + 4; ++p) {
            const quint32 address = proto::kMainBase + static_cast<quint32>(p) * 256;
            ImagePage expected{};
            // FilePage gives the zero padding past the file's end in the last partial page.
            if (p < pages)
                expected = FilePage(file, kFileMainOffset + p * 256);
            else
                expected.fill(0xFF);
            ASSERT_EQ(DevicePage(address), expected) << "MAIN page " << p;
        }
    }

    // Set by WriteFlash; read only after a call.
    ConnectionState stateAtReturn = vlConnecting;
    // Set by Connect.
    int downloadRequests = 0;
};

TEST_F(FirmwareWriteTest, WritesTheFileWhileKeepingTheDevicesBootAreaAndParameters)
{
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    const QByteArray file = ImageFileBytes(kMainBytes);
    const QString path = ImageFile(file);

    // The same device serves both rows. Each row reconnects because the previous write ended with
    // the device restarting.
    for (const bool factoryDefaults : {false, true}) {
        SCOPED_TRACE(factoryDefaults ? "factory defaults" : "current parameters");
        ASSERT_NO_FATAL_FAILURE(Connect());
        // Edits not yet saved: they go into the device with the firmware.
        controller->Boot_Block()->set_strCustomer_Name(factoryDefaults ? "Customer B" : "Customer A");
        controller->Parameter_1()->set_strVL_Name(factoryDefaults ? "Renamed B" : "Renamed A");
        // Copies are taken after the edits, so they hold the values the write must send.
        const BootImage bootImage = bytBootImage;
        const ParImage par1Image = bytPar1Image;
        const ParImage par2Image = bytPar2Image;
        const BootImage deviceBootBefore = DeviceBoot();
        // Proves the edit changed at least one record page of the BOOT image, so the later page
        // check can tell whether the image was written.
        ASSERT_TRUE(std::any_of(kRecordBootPages.begin(), kRecordBootPages.end(), [&](int p) {
            return bootImage[static_cast<std::size_t>(p)] != deviceBootBefore[static_cast<std::size_t>(p)];
        })) << "the edit shows in the BOOT image";
        ASSERT_NE(par1Image[0], par2Image[0]) << "the edit shows only in the PAR1 image";

        // What the operator sees when the erase and the first page write go out.
        QMap<int, QStringList> rowsAt;
        bool waitCursor = false;
        // Takes a snapshot only at the first request of each code, so rowsAt holds what was shown
        // as the erase and the first page write arrived.
        const auto watch = QObject::connect(device.get(), &vl::sim::Device::RequestReceived,
                                            [&](const vl::sim::RequestRecord& request) {
            if (!rowsAt.contains(request.code))
                rowsAt[request.code] = ProgressRows(&waitCursor);
        });
        // Passing factoryDefaults as true still writes the edited BOOT record pages, as the check
        // below shows.
        ASSERT_EQ(WriteFlash(path, factoryDefaults), No_Errors);
        QObject::disconnect(watch);
        // The hourglass must have been showing at the last of these snapshots.
        EXPECT_TRUE(waitCursor);
        EXPECT_EQ(rowsAt[proto::Cmd_EraseAll],
                  QStringList({"Checking for connection|Complete|1000", "Erasing Flash|Active|7000",
                               "Programming Flash||18000", "Requesting reboot||2000"}));
        EXPECT_EQ(rowsAt[proto::Cmd_WritePage],
                  QStringList({"Checking for connection|Complete|1000", "Erasing Flash|Complete|7000",
                               "Programming Flash|Active|18000", "Requesting reboot||2000"}));
        // The state captured when the call returned shows the client learned of the restart before
        // Write_Flash gave its result.
        EXPECT_EQ(stateAtReturn, vlNotConnected) << "the client hears of the restart before the result";
        EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
        EXPECT_EQ(ProgressWindow(), nullptr);
        EXPECT_FALSE(blnCommandBusy);
        // lockBootBlock was false, so the write must leave the boot area unlocked.
        EXPECT_FALSE(device->GetFlash().BootLocked());

        for (int p = 0; p < kBootImagePages; ++p) {
            const auto page = static_cast<std::size_t>(p);
            // Record pages come from the edited image. Every other BOOT page keeps the device's
            // own marked bytes, so the file's BOOT section must not reach them.
            const ImagePage& expected = IsRecordBootPage(p) ? bootImage[page] : deviceBootBefore[page];
            ASSERT_EQ(DevicePage(BootAddress(p)), expected) << "BOOT page " << p;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectMainHolds(file, kMainPages));

        // The record (pages 0, 1 and bytes 0-103 of page 2) from the images, the rest from the
        // file's PAR1 section; with factory defaults both areas are the file's PAR1 section.
        for (const auto& [base, image] : {std::pair{proto::kPar1Base, &par1Image}, std::pair{proto::kPar2Base, &par2Image}}) {
            for (int p = 0; p < kParImagePages; ++p) {
                ImagePage expected = FilePage(file, kFilePar1Offset + p * 256);
                // For example, without factory defaults, pages 0 and 1 come entirely from the
                // image, page 2 takes bytes 0-103 from the image and bytes 104-255 from the file,
                // and pages 3 onward come from the file.
                if (!factoryDefaults && p < 2)
                    expected = (*image)[static_cast<std::size_t>(p)];
                if (!factoryDefaults && p == 2)
                    std::copy_n((*image)[2].begin(), 104, expected.begin());
                ASSERT_EQ(DevicePage(base + static_cast<quint32>(p) * 256), expected)
                    << (base == proto::kPar1Base ? "PAR1" : "PAR2") << " page " << p;
            }
        }
    }
}

TEST_F(FirmwareWriteTest, BootAreaLockedWhenAskedAndLeftAloneWhenProtected)
{
    const QByteArray file = ImageFileBytes(kMainBytes);
    // Each row powers up a fresh device, with or without the boot area already locked.
    for (const bool protectedBefore : {false, true}) {
        SCOPED_TRACE(protectedBefore ? "protected" : "not protected");
        ASSERT_NO_FATAL_FAILURE(StartDevice(protectedBefore));
        ASSERT_NO_FATAL_FAILURE(Connect());
        const BootImage deviceBootBefore = DeviceBoot();

        // lockBootBlock is true in both rows.
        ASSERT_EQ(WriteFlash(ImageFile(file), false, true), No_Errors);
        EXPECT_TRUE(device->GetFlash().BootLocked());
        ASSERT_NO_FATAL_FAILURE(ExpectMainHolds(file, kMainPages));
        const QVector<int> codes = device->Log().TcpCodes();
        const int pagesWritten = Count(proto::Cmd_WritePage);
        if (protectedBefore) {
            // An already-locked boot area gets no lock command and no BOOT page writes. Only MAIN
            // and both parameter areas are written.
            EXPECT_EQ(Count(proto::Cmd_LockBootBlock), 0);
            EXPECT_EQ(pagesWritten, kMainPages + 2 * kParImagePages) << "no BOOT page";
            // The first page read must be the read-back of the first page written, two requests
            // after it. Any earlier read would be a read of the BOOT area.
            EXPECT_EQ(codes.indexOf(proto::Cmd_ReadPage), codes.indexOf(proto::Cmd_WritePage) + 2)
                << "the BOOT area is not read first";
            EXPECT_EQ(DeviceBoot(), deviceBootBefore);
        } else {
            // GE because the lock request may be sent more than once.
            EXPECT_GE(Count(proto::Cmd_LockBootBlock), 1);
            EXPECT_EQ(pagesWritten, kBootImagePages + kMainPages + 2 * kParImagePages);
        }
        device.reset();  // the next row starts a device of its own on the same address
    }
}

TEST_F(FirmwareWriteTest, RefusedErasesRepeatThePassAtMostSixTimes)
{
    // The repeatLines field holds how many "% REPEATING MAIN LOOP" lines are expected.
    const struct {
        const char* name;
        std::optional<int> refusals;
        FlashResults result;
        int repeatLines;
    } rows[] = {
        {"refused in every pass", std::nullopt, Flash_Error, 6},
        {"refused twice", 2, No_Errors, 2},
    };
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    const QByteArray file = ImageFileBytes(kMainBytes);
    for (const auto& row : rows) {
        // Diagnostics are on so that log.txt is written and its lines can be counted.
        ASSERT_NO_FATAL_FAILURE(Connect(true));
        QFile::remove(HomeFile(QStringLiteral("log.txt")));
        const BootImage deviceBootBefore = DeviceBoot();
        FaultRule refuse;
        refuse.fault = Fault::RefuseErase;
        // With nullopt, every erase is refused; otherwise only the first refusals erases are
        // refused.
        refuse.times = row.refusals;
        device->SetFault(refuse);

        EXPECT_EQ(WriteFlash(ImageFile(file)), row.result) << row.name;
        EXPECT_EQ(LogLines(QStringLiteral("% REPEATING MAIN LOOP")), row.repeatLines) << row.name;
        // Each repeated pass sent one erase, and a successful pass adds one more. Refused twice: 2
        // repeat lines and 3 erases. Refused every time: 6 and 6.
        EXPECT_EQ(Count(proto::Cmd_EraseAll), row.repeatLines + (row.result == No_Errors ? 1 : 0)) << row.name;
        EXPECT_EQ(ProgressWindow(), nullptr) << row.name;
        EXPECT_FALSE(blnCommandBusy) << row.name;
        if (row.result == Flash_Error) {
            // A write that fails before erasing anything keeps the connection.
            EXPECT_EQ(controller->ConnectionState(), vlConnected) << "a failed write keeps the connection";
            EXPECT_EQ(Count(proto::Cmd_WritePage), 0) << row.name;
            EXPECT_EQ(DeviceBoot(), deviceBootBefore) << row.name;
        } else {
            ASSERT_NO_FATAL_FAILURE(ExpectMainHolds(file, kMainPages));
        }
        // The same device is reused, so the fault must be cleared before the next row.
        device->ClearFaults();
    }
}

TEST_F(FirmwareWriteTest, AParameterPageThatNeverVerifiesFailsEveryPass)
{
    // The first PAR1 page's read-back is corrupted five times in a row, so the PAR1 writer
    // skips it: in every pass, or in the first pass only.
    const struct {
        const char* name;
        bool everyPass;
        FlashResults result;
        int repeatLines;
    } rows[] = {
        {"every pass", true, Flash_Error, 6},
        {"first pass only", false, No_Errors, 1},
    };
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    const QByteArray file = ImageFileBytes(kMainBytes);
    // Writes are counted from each pass's erase, and the BOOT pages come first. With 64 BOOT
    // pages, the first PAR1 page is the 65th write of a pass.
    constexpr int kFirstPar1Write = kBootImagePages + 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Connect(true));
        QFile::remove(HomeFile(QStringLiteral("log.txt")));
        int passes = 0;
        int writesInPass = 0;
        const auto watch = QObject::connect(device.get(), &vl::sim::Device::RequestReceived,
                                            [&](const vl::sim::RequestRecord& request) {
            // An erase starts a new pass, so the write counter restarts there.
            if (request.code == proto::Cmd_EraseAll) {
                ++passes;
                writesInPass = 0;
            }
            // Because of the short-circuit, the counter only advances on page writes.
            if (request.code != proto::Cmd_WritePage || ++writesInPass != kFirstPar1Write)
                return;
            // Five corrupted read-backs in a row make the PAR1 writer skip the page, which fails
            // that pass.
            if (row.everyPass || passes == 1) {
                FaultRule corrupt;
                corrupt.fault = Fault::CorruptReadBack;
                corrupt.times = 5;
                device->SetFault(corrupt);
            }
        });
        EXPECT_EQ(WriteFlash(ImageFile(file)), row.result);
        QObject::disconnect(watch);
        // First pass only: 1 repeat line and 2 passes. Every pass: 6 repeat lines and 6 passes.
        EXPECT_EQ(passes, row.repeatLines + (row.result == No_Errors ? 1 : 0));
        EXPECT_EQ(LogLines(QStringLiteral("% REPEATING MAIN LOOP")), row.repeatLines);
        // Each failed pass logs exactly one skip line.
        EXPECT_EQ(LogLines(QStringLiteral("% SKIP BLOCK ZN WRITING PAR1 BLOCK")), row.repeatLines);
        device->ClearFaults();
    }
}

TEST_F(FirmwareWriteTest, AFailedReadOfTheBootAreaFailsTheWriteWithNothingErased)
{
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Only the first page read gets a short reply.
    FaultRule shortPage;
    shortPage.fault = Fault::ShortPayload;
    shortPage.command = proto::Cmd_ReadPage;
    shortPage.value = 255;
    shortPage.times = 1;
    device->SetFault(shortPage);
    EXPECT_EQ(WriteFlash(ImageFile(ImageFileBytes(kMainBytes))), Flash_Error);
    // The BOOT area is read before any erase, so a failed read leaves the flash untouched.
    EXPECT_EQ(Count(proto::Cmd_EraseAll), 0);
    EXPECT_EQ(Count(proto::Cmd_WritePage), 0);
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(FirmwareWriteTest, FilesWithoutFirmwareAreRefusedBeforeAnythingIsSent)
{
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    ASSERT_NO_FATAL_FAILURE(Connect());
    const struct {
        const char* name;
        QString path;
    } rows[] = {
        {"missing", HomeFile(QStringLiteral("missing.mem"))},
        {"empty", ImageFile({})},
        {"parameter areas only", ImageFile(ImageFileBytes(0))},
        {"longer than the flash", ImageFile(ImageFileBytes(kFileMainMax + 1))},
    };
    for (const auto& row : rows) {
        // Every one of these is refused before any request goes out, and the connection stays
        // open.
        EXPECT_EQ(WriteFlash(row.path), Cannot_Open_File) << row.name;
        EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << row.name;
        EXPECT_EQ(controller->ConnectionState(), vlConnected) << row.name;
    }
    // A good file afterwards is written.
    const QByteArray file = ImageFileBytes(256);
    ASSERT_EQ(WriteFlash(ImageFile(file)), No_Errors);
    ASSERT_NO_FATAL_FAILURE(ExpectMainHolds(file, 1));
}

TEST_F(FirmwareWriteTest, ConnectionDroppedAtAnyStepFailsTheWriteAtOnce)
{
    // Requests after the download: 130 to read the BOOT area (twice, until two reads agree), then
    // per pass one ping, one erase and four per page (64 BOOT, 32 PAR1, 32 PAR2, 4 MAIN).
    constexpr int kRead = 2 * (1 + kBootImagePages);
    // The ping of the first pass is request index 130, and the erase is 131.
    constexpr int kPassStart = kRead;
    // The BOOT pages start at 132, PAR1 at 388, PAR2 at 516, MAIN at 644, and all are written and
    // verified at 660.
    constexpr int kBootPages = kPassStart + 2;
    constexpr int kPar1 = kBootPages + 4 * kBootImagePages;
    constexpr int kPar2 = kPar1 + 4 * kParImagePages;
    constexpr int kMain = kPar2 + 4 * kParImagePages;
    constexpr int kWritten = kMain + 4 * kMainPages;
    // A line dropped once every page is written and verified leaves a complete write: the rows
    // of the restart at its end are the settings tests' (CompleteWriteTest).
    const struct {
        const char* step;
        int answered;  // requests answered after the download before the device drops the line
    } rows[] = {
        {"reading the BOOT area", 10},    {"ping", kPassStart},       {"erase", kPassStart + 1},
        {"BOOT pages", kBootPages + 101}, {"PAR1 pages", kPar1 + 50}, {"PAR2 pages", kPar2 + 9},
        {"last MAIN page", kWritten - 2},
    };
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    const QByteArray file = ImageFileBytes(kMainBytes);
    const QString path = ImageFile(file);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        ASSERT_NO_FATAL_FAILURE(Connect(true));
        QFile::remove(HomeFile(QStringLiteral("log.txt")));
        FaultRule drop;
        drop.fault = Fault::CloseAfter;
        // CloseAfter counts from the start of the connection, so the requests of connecting and
        // logging in are added.
        drop.value = downloadRequests + row.answered;
        device->SetFault(drop);

        // Asked to lock the boot area: a write that fails never locks it.
        const std::uint32_t start = TickCount();
        EXPECT_EQ(WriteFlash(path, false, true), Flash_Error);
        // One wait for the reply that never comes at most, and no further pass.
        EXPECT_LT(TicksSince(start), 2500u);
        EXPECT_EQ(LogLines(QStringLiteral("% REPEATING MAIN LOOP")), 0);
        EXPECT_GE(device->Log().TcpCodes().size(), row.answered) << "the line dropped at this step";
        // Rows that drop the line while reading or at the ping must not have sent an erase. The
        // erase row is not checked, since its erase did go out.
        if (row.answered <= kPassStart) {
            EXPECT_EQ(Count(proto::Cmd_EraseAll), 0) << "nothing erased";
        }
        EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
        EXPECT_EQ(ProgressWindow(), nullptr);
        // lockBootBlock was true, yet a failed write must not have locked the boot area.
        EXPECT_FALSE(device->GetFlash().BootLocked());
        device->ClearFaults();

        // The same device, reconnected, must then take a plain write; this proves the dropped line
        // left it usable.
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_EQ(WriteFlash(path), No_Errors);
        ASSERT_NO_FATAL_FAILURE(ExpectMainHolds(file, kMainPages));
    }
}

}  // namespace
}  // namespace vl::test
