#include "controller/Flash.h"

#include "controller/FirmwareFileImages.h"
#include "controller/Packets.h"
#include "controller/Timings.h"

#include <vl_link/AddressConversions.h>
#include <vl_link/Protocol.h>

#include <QTcpSocket>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace vl::link {

namespace {

using namespace vl::protocol;

constexpr int kFailuresPerArea = 5;
constexpr int kLockAttempts = 3;
// The parameter record is 616 bytes: pages 0 and 1 and the first 104 bytes of page 2.
constexpr std::size_t kRecordBytesOnPage2 = 104;
constexpr qint32 kRecordOnlyPages = 3;

QByteArray PagePayload(const ImagePage& page)
{
    return QByteArray(reinterpret_cast<const char*>(page.data()), static_cast<qsizetype>(page.size()));
}

// Sends once, in its turn, and waits once: true when the wait ended with an answer that is not a
// refusal. A send that failed (the connection is gone) is not tried again.
bool SingleRequest(Exchange& exchange, qint32 command, const QByteArray& payload, qint32 waitMs, qint32 id)
{
    if (!SendPacket(exchange, payload, command, id))
        return false;
    return WaitForReply(exchange, waitMs) && !exchange.Refused();
}

// Load address: the standard request.
bool LoadAddressRequest(quint32 address)
{
    std::array<quint8, 4> bytes{};
    qint64 value = static_cast<qint32>(address);
    ConvertLongBytes(bytes, value);
    const QByteArray payload(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    Exchange load;
    return StandardRequest(load, Cmd_LoadAddress, payload, Timings().requestWait, kDefaultId);
}

// One area writer's names and rules.
struct Area {
    const char* loopName;   // in the "REPEATING <name> LOOP" lines
    const char* blockName;  // in the "WRITING <name> BLOCK" lines
    quint32 base;
    bool skipFailedPages;
};

constexpr Area kBootArea{"BOOT", "BOOT", kBootBase, false};
constexpr Area kMainArea{"MAINBLOCK", "MAIN", kMainBase, false};
constexpr Area kPar1Area{"PAR1", "PAR1", kPar1Base, true};
constexpr Area kPar2Area{"PAR2", "PAR2", kPar2Base, true};

enum class PageStep { LoadAddress, Write, Read, Compare };

QString FailureLine(PageStep step, const Area& area)
{
    const char* what = "";
    switch (step) {
    case PageStep::LoadAddress: what = "WRITE LOAD ADDRESS"; break;
    case PageStep::Write: what = "WRITE BLOCK"; break;
    case PageStep::Read: what = "READ BLOCK"; break;
    case PageStep::Compare: what = "COMPARE BLOCK"; break;
    }
    return QStringLiteral("% FAILED %1 - REPEATING %2 LOOP").arg(QLatin1String(what), QLatin1String(area.loopName));
}

QString BlockLine(const char* prefix, const Area& area)
{
    return QStringLiteral("%1 WRITING %2 BLOCK").arg(QLatin1String(prefix), QLatin1String(area.blockName));
}

// Steps 2.2 to 2.7 for one page: the step that failed, or nothing when the page verified.
std::optional<PageStep> WriteAndVerifyPage(quint32 address, const ImagePage& source, ImagePage& writeBuffer,
                                           ImagePage& readBuffer)
{
    if (!WriteLoadAddress(address))
        return PageStep::LoadAddress;
    writeBuffer = source;
    if (!WriteBlock(writeBuffer))
        return PageStep::Write;
    if (!WriteLoadAddress(address))
        return PageStep::LoadAddress;
    if (!ReadBlock(readBuffer))
        return PageStep::Read;
    if (!CompareBlock(writeBuffer, readBuffer))
        return PageStep::Compare;
    return std::nullopt;
}

// The area writer: pages[n] goes to area.base + 256 n, each verified by reading it back. The
// failure count belongs to the whole area; a lost connection ends the writer at once.
bool WriteAreaPages(const Area& area, std::span<const ImagePage> pages, const PageVerified& pageVerified)
{
    WriteLog(BlockLine("*", area));
    ImagePage writeBuffer{};
    ImagePage readBuffer{};
    quint32 address = area.base - kFlashPageSize;
    int failures = 0;
    bool skipped = false;
    for (const ImagePage& page : pages) {
        for (;;) {
            address += kFlashPageSize;
            const std::optional<PageStep> failed = WriteAndVerifyPage(address, page, writeBuffer, readBuffer);
            if (!failed) {
                if (pageVerified)
                    pageVerified(static_cast<qint32>((address - area.base) / kFlashPageSize));
                break;
            }
            WriteLog(FailureLine(*failed, area));
            ++failures;
            if (CommandConnectionLost() || (failures >= kFailuresPerArea && !area.skipFailedPages)) {
                WriteLog(BlockLine("% ERRORHANDLER ZN", area));
                return false;
            }
            if (failures >= kFailuresPerArea) {
                WriteLog(BlockLine("% SKIP BLOCK ZN", area));
                failures = 0;
                skipped = true;
                break;  // the address already points at the skipped page
            }
            address -= kFlashPageSize;
        }
    }
    WriteLog(BlockLine("* FINISHED", area));
    return !skipped;
}

bool WriteArea(const Area& area, std::span<const ImagePage> pages, const PageVerified& pageVerified = {})
{
    try {
        return WriteAreaPages(area, pages, pageVerified);
    } catch (...) {
        WriteLog(BlockLine("% ERRORHANDLER ZN", area));
        return false;
    }
}

// The pages a parameter writer writes: the record from `image`, the rest from the file's PAR1
// image. Copied when the writer starts, so the write is of one consistent state.
std::vector<ImagePage> ParameterAreaPages(const ParImage& image, bool recordOnly)
{
    const qint32 count = recordOnly ? kRecordOnlyPages : kParImagePages;
    std::vector<ImagePage> pages(bytFilePar1Image.begin(), bytFilePar1Image.begin() + count);
    pages[0] = image[0];
    pages[1] = image[1];
    std::copy_n(image[2].begin(), kRecordBytesOnPage2, pages[2].begin());
    return pages;
}

}  // namespace

bool WriteLoadAddress(quint32 address) { return LoadAddressRequest(address); }

bool EraseFlashBlock(qint32 area) { return EraseArea(area) == EraseOutcome::Erased; }

EraseOutcome EraseArea(qint32 area)
{
    static constexpr const char* kAreaNames[] = {"BOOT", "PAR1", "PAR2", "MAIN", "ALL"};
    if (area < Area_Boot || area > Area_All)
        return EraseOutcome::NotSent;
    WriteLog(QStringLiteral("* ERASING %1").arg(QLatin1String(kAreaNames[area - 1])));
    Exchange erase;
    if (!SendPacket(erase, {}, EraseCommand(area), kDefaultId))
        return EraseOutcome::NotSent;
    if (!WaitForReply(erase, Timings().eraseWait))
        return EraseOutcome::Unanswered;
    return erase.Refused() ? EraseOutcome::Refused : EraseOutcome::Erased;
}

bool WriteBlock(const ImagePage& page)
{
    Exchange write;
    return SingleRequest(write, Cmd_WritePage, PagePayload(page), Timings().requestWait, kPageId);
}

bool ReadBlock(ImagePage& page)
{
    Exchange read;
    if (!SingleRequest(read, Cmd_ReadPage, {}, Timings().requestWait, kPageId))
        return false;
    const QByteArray& data = read.Payload();
    if (data.size() != static_cast<qsizetype>(page.size()))
        return false;
    std::copy_n(reinterpret_cast<const quint8*>(data.constData()), page.size(), page.begin());
    return true;
}

bool CompareBlock(const ImagePage& pageA, const ImagePage& pageB) { return pageA == pageB; }

bool LockBootBlock()
{
    if (!LoadAddressRequest(kBootLockGuard))
        return false;
    const QByteArray zeros(static_cast<qsizetype>(kFlashPageSize), '\0');
    for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
        Exchange lock;
        if (!SendPacket(lock, zeros, Cmd_LockBootBlock, kPageId))
            return false;
        if (WaitForReply(lock, Timings().requestWait) && lock.Acknowledged())
            return true;
    }
    return false;
}

bool WriteBootBlock(const BootImage& image, const PageVerified& pageVerified)
{
    const std::vector<ImagePage> pages(image.begin(), image.end());
    return WriteArea(kBootArea, pages, pageVerified);
}

bool WriteMainBlock()
{
    const std::vector<ImagePage> pages(bytFileMainImage.begin(), bytFileMainImage.begin() + MainPagesHoldingData());
    return WriteArea(kMainArea, pages);
}

bool WritePar1Block(const ParImage& image, bool recordOnly)
{
    return WriteArea(kPar1Area, ParameterAreaPages(image, recordOnly));
}

bool WritePar2Block(const ParImage& image, bool recordOnly)
{
    return WriteArea(kPar2Area, ParameterAreaPages(image, recordOnly));
}

}  // namespace vl::link
