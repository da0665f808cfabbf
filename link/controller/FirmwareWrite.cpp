#include "controller/FirmwareWrite.h"

#include "controller/ComponentState.h"
#include "controller/FirmwareFileImages.h"
#include "controller/Flash.h"
#include "controller/KeptWrites.h"
#include "controller/Packets.h"
#include "controller/SettingsWrite.h"
#include "controller/Timings.h"
#include "controller/frmMain.h"
#include "controller/frmProgress.h"

#include "common/Delay.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsGeneralInformation.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

namespace vl::link {

namespace {

using namespace vl::protocol;

// An image file is a plain copy of the flash: BOOT, PAR1, PAR2, then the MAIN pages.
constexpr qint64 kPageBytes = kImagePageSize;
constexpr qint64 kPar1Offset = kBootImagePages * kPageBytes;            // 16384
constexpr qint64 kPar2Offset = kPar1Offset + kParImagePages * kPageBytes;  // 24576
constexpr qint64 kMainOffset = kPar2Offset + kParImagePages * kPageBytes;  // 32768
constexpr qint64 kMainSectionMax = kMainImagePages * kPageBytes;         // 262144
constexpr qint64 kImageFileMax = kMainOffset + kMainSectionMax;          // 294912

// A failed pass is repeated while fewer than this many have failed: at most six passes.
constexpr int kRepeatedPassesAllowed = 5;

// The BOOT pages the program edits through its records: the boot block (pages 0-6) and the
// factory defaults (16-18). Every other BOOT page is written back as the device held it.
constexpr qint32 kBootRecordPages[] = {0, 1, 2, 3, 4, 5, 6};
constexpr qint32 kDefaultsPages[] = {16, 17, 18};

// ---- the image file ------------------------------------------------------------------------

struct FileImages {
    BootImage boot{};
    ParImage par1{};
    ParImage par2{};
    MainImage main{};
    qint32 mainPages = 0;
};

// The file's bytes, at most one byte more than an image file can hold so that a longer file
// shows. Nothing for a path that is not a readable regular file.
std::optional<QByteArray> ReadImageFileBytes(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(kImageFileMax + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Copies the bytes of `data` from `offset` on into `pages`, page after page; bytes past the end
// of `data` stay as they are (zero in fresh images). Returns the number of pages that received
// data, a partial last page counting as one.
qint32 ReadPages(const QByteArray& data, qint64 offset, std::span<ImagePage> pages)
{
    qint32 filled = 0;
    for (ImagePage& page : pages) {
        const qint64 start = offset + static_cast<qint64>(filled) * kPageBytes;
        const qint64 count = std::min<qint64>(kPageBytes, data.size() - start);
        if (count <= 0)
            break;
        const auto* first = reinterpret_cast<const quint8*>(data.constData() + start);
        std::copy_n(first, count, page.begin());
        ++filled;
    }
    return filled;
}

void StoreFileImages(const FileImages& images)
{
    bytFileBootImage = images.boot;
    bytFilePar1Image = images.par1;
    bytFilePar2Image = images.par2;
    bytFileMainImage = images.main;
    lngMainPageCount = images.mainPages;
}

// ---- the firmware write --------------------------------------------------------------------

enum TaskRow : qint32 { Row_Checking = 0, Row_Erasing = 1, Row_Programming = 2, Row_Rebooting = 3 };
constexpr ProgressTask kFirmwareWriteTasks[] = {
    {"Checking for connection", 1000},
    {"Erasing Flash", 7000},
    {"Programming Flash", 18000},
    {"Requesting reboot", 2000},
};

// What every pass writes, taken once before the first erase, so that all passes write the same
// bytes whatever happens to the component's images meanwhile (a connection loss clears them).
struct WriteSource {
    bool bootProtected = false;
    BootImage boot{};  // the whole BOOT area, as TakeWriteSource puts it together
    ParameterRecords records;
};

// The device's 64 BOOT pages in a row from the area's start.
bool ReadBootAreaOnce(BootImage& boot)
{
    if (!WriteLoadAddress(kBootBase))
        return false;
    return std::all_of(boot.begin(), boot.end(), [](ImagePage& page) { return ReadBlock(page); });
}

// The BOOT area as the device holds it. The erase removes the only good copy and the pages
// written back are verified against this one, so a read that came back damaged would become
// the device's boot area: the area is read until two reads in a row agree, at most three times.
bool ReadDeviceBootArea(BootImage& boot)
{
    constexpr int kReads = 3;
    auto previous = std::make_unique<BootImage>();
    if (!ReadBootAreaOnce(*previous))
        return false;
    for (int read = 2; read <= kReads; ++read) {
        if (!ReadBootAreaOnce(boot))
            return false;
        if (boot == *previous)
            return true;
        *previous = boot;
    }
    return false;
}

void CopyPages(BootImage& to, const BootImage& from, std::span<const qint32> pages)
{
    for (const qint32 page : pages)
        to[static_cast<std::size_t>(page)] = from[static_cast<std::size_t>(page)];
}

// The BOOT area to write back: the area kept for this unit by a write to it that did not
// complete (the unit's own may be half erased now), else the device's own area; with the pages
// of the boot block and the factory defaults from the BOOT image, which holds what the views show
// (restored from the kept area where the unit's read erased). Nothing when the device's area
// could not be read.
std::unique_ptr<WriteSource> TakeWriteSource(const ParameterRecords& records)
{
    auto source = std::make_unique<WriteSource>();
    source->bootProtected = CurrentGeneralInformation()->blnBoot_Block_Protected();
    source->records = records;
    if (source->bootProtected)
        return source;  // the BOOT area is not written
    if (const BootImage* kept = KeptBootArea())
        source->boot = *kept;
    else if (!ReadDeviceBootArea(source->boot))
        return nullptr;
    CopyPages(source->boot, bytBootImage, kBootRecordPages);
    CopyPages(source->boot, bytBootImage, kDefaultsPages);
    return source;
}

// BOOT (unless protected), PAR1, PAR2, then MAIN: the long MAIN write comes last, so a link lost
// during it leaves the unit with its boot area and settings. The first writer that fails ends
// the step. The write's copy hears of each BOOT page written back: once the boot block's pages
// are back, the unit reads its MAC again.
bool WriteAreas(const WriteSource& source, KeptWrite& kept)
{
    const auto bootPageWritten = [&kept](qint32 page) { kept.BootPageWritten(page); };
    if (!source.bootProtected && !WriteBootBlock(source.boot, bootPageWritten))
        return false;
    return WritePar1Block(source.records.par1, false) && WritePar2Block(source.records.par2, false)
        && WriteMainBlock();
}

// The whole flash erased, with the write's copy kept from the moment the request goes out.
bool EraseAll(KeptWrite& kept)
{
    kept.Keep();
    const EraseOutcome outcome = EraseArea(Area_All);
    kept.AfterErase(ErasedNothing(outcome));
    return outcome == EraseOutcome::Erased;
}

bool RunPass(ProgressSession& progress, const WriteSource& source, KeptWrite& kept)
{
    progress.Update(Row_Checking, frmProgress::Row_Active);
    if (!progress.Finish(Row_Checking, CheckConnection(Timings().firmwarePingWait)))
        return false;
    progress.Update(Row_Erasing, frmProgress::Row_Active);
    if (!progress.Finish(Row_Erasing, EraseAll(kept)))
        return false;
    progress.Update(Row_Programming, frmProgress::Row_Active);
    Delay(Timings().afterErasePause);
    if (!WriteAreas(source, kept)) {
        progress.Update(Row_Programming, frmProgress::Row_Failure);
        return false;
    }
    return true;
}

// Passes until one succeeds, at most six; a lost connection ends them at once.
bool RunPasses(ProgressSession& progress, const WriteSource& source, KeptWrite& kept)
{
    int failedPasses = 0;
    while (!RunPass(progress, source, kept)) {
        if (CommandConnectionLost())
            return false;
        WriteLog(QStringLiteral("% REPEATING MAIN LOOP"));
        ++failedPasses;
        if (failedPasses > kRepeatedPassesAllowed)
            return false;
    }
    return true;
}

// After a successful pass: the boot lock when asked, the reboot, the end of the connection. The
// write is complete: a lock that was not made or a restart that was not confirmed does not change
// that, and the communication log says so, also after the reconnection (LogForNextConnection).
void FinishWrite(ProgressSession& progress, const WriteSource& source, bool lockBootBlock)
{
    progress.Update(Row_Programming, frmProgress::Row_Complete);
    if (lockBootBlock && !source.bootProtected && !LockBootBlock())
        LogForNextConnection(QStringLiteral("% Boot block not locked: the lock was not acknowledged"));
    RestartAfterCompleteWrite(progress, Row_Rebooting);
}

FlashResults RunFirmwareWrite(bool useFactoryDefaults, bool lockBootBlock)
{
    // With factory defaults both areas take the file's PAR1 record; otherwise the unit's own.
    const auto records = std::make_unique<ParameterRecords>(
        useFactoryDefaults ? ParameterRecords{bytFilePar1Image, bytFilePar1Image}
                           : ParameterRecords{bytPar1Image, bytPar2Image});
    ProgressSession progress(kFirmwareWriteTasks);
    progress.Update(Row_Checking, frmProgress::Row_Active);
    const std::unique_ptr<WriteSource> source = TakeWriteSource(*records);
    if (!source) {
        progress.Update(Row_Checking, frmProgress::Row_Failure);
        return Flash_Error;
    }
    KeptWrite kept(source->records, source->bootProtected ? nullptr : &source->boot, true);
    if (!RunPasses(progress, *source, kept))
        return Flash_Error;
    kept.Completed();
    FinishWrite(progress, *source, lockBootBlock);
    return No_Errors;
}

}  // namespace

bool LoadImageFile(const QString& fileName)
{
    try {
        const std::optional<QByteArray> bytes = ReadImageFileBytes(fileName);
        if (!bytes)
            return false;
        // A file without main firmware, or with more than the MAIN area holds, is refused; the
        // images of the previous load stay as they were.
        const qint64 mainBytes = bytes->size() - kMainOffset;
        if (mainBytes <= 0 || mainBytes > kMainSectionMax)
            return false;
        auto images = std::make_unique<FileImages>();
        ReadPages(*bytes, 0, images->boot);
        ReadPages(*bytes, kPar1Offset, images->par1);
        ReadPages(*bytes, kPar2Offset, images->par2);
        images->mainPages = ReadPages(*bytes, kMainOffset, images->main);
        StoreFileImages(*images);
        return true;
    } catch (...) {
        return false;
    }
}

FlashResults WriteFlashImage(bool pUseFactoryDefaults, bool pLockBootBlock)
{
    return RunHoldingLoss([&] {
        CommandBusyScope busy;
        return RunFirmwareWrite(pUseFactoryDefaults, pLockBootBlock);
    });
}

}  // namespace vl::link
