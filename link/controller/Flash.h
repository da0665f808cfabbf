#pragma once

#include <vl_link/FlashImages.h>

#include <QtGlobal>

#include <functional>

namespace vl::link {

// modFlash: the device's flash reached one 256-byte page at a time over the command connection,
// and the area writers that write an area page by page and verify each page by reading it back.
// Every procedure returns true on success; failures are only reported by returning false.

// Sets the device's flash pointer (command 32), in its turn on the wire; a
// request that went out is not repeated.
bool WriteLoadAddress(quint32 address);

// Erases area 1-5 (BOOT, PAR1, PAR2, MAIN, all): one request, the long erase wait. Any other
// area number sends nothing and returns false.
bool EraseFlashBlock(qint32 area);

// The same, telling an erase that erased nothing for sure (never sent, or refused by the
// device) from one that may have erased (acknowledged, or unanswered).
enum class EraseOutcome { NotSent, Refused, Unanswered, Erased };
EraseOutcome EraseArea(qint32 area);
inline bool ErasedNothing(EraseOutcome outcome)
{
    return outcome == EraseOutcome::NotSent || outcome == EraseOutcome::Refused;
}

// Writes the page at the device's flash pointer (command 34): one request.
bool WriteBlock(const ImagePage& page);

// Reads the page at the device's flash pointer (command 33): one request. Only a reply of
// exactly 256 bytes counts; on failure `page` is left as it was.
bool ReadBlock(ImagePage& page);

bool CompareBlock(const ImagePage& pageA, const ImagePage& pageB);

// Locks the device's BOOT area: the guard value as load address, then up to three lock commands.
bool LockBootBlock();

// The area writers. Each page costs four requests: load address, write, load address, read.
// Five failures in one area end the BOOT and MAIN writers with false. The parameter writers
// skip a page at its fifth failure since the start or the last skip, go on with the next page
// and return false at the end when any page was skipped.
// `pageVerified`, when given, hears of each BOOT page (its index) once it has read back right.
using PageVerified = std::function<void(qint32 page)>;
bool WriteBootBlock(const BootImage& image, const PageVerified& pageVerified = {});
// The MAIN pages of the loaded firmware file (none when it has no MAIN data).
bool WriteMainBlock();
// Pages 0-2 (recordOnly) or 0-31 of a parameter area: the parameter record (pages 0-1 and the
// first 104 bytes of page 2) from `image`, every other byte from the loaded file's PAR1 image.
bool WritePar1Block(const ParImage& image, bool recordOnly);
bool WritePar2Block(const ParImage& image, bool recordOnly);

}  // namespace vl::link
