#pragma once

#include <vl_link/FlashImages.h>

#include <QString>

#include <optional>

namespace vl::link {

// What a write read and meant to write before its first erase, kept per device address until a
// write to that address completes. A write cut by a lost link leaves the unit half erased; the
// same write repeated then puts back the unit's own boot area and settings instead of what the
// half-written unit holds now. The entry also names the unit by the MAC field of its boot block:
// another unit at the address (whose boot block reads intact with another MAC) gets nothing of
// it. Kept in memory only: a new controller starts with nothing kept. The images read are those
// of the unit connected now (bytBootImage, bytPar1Image, bytPar2Image).

// The parameter records a write puts into the unit: the record pages of two parameter images.
struct ParameterRecords {
    ParImage par1{};
    ParImage par2{};
};

// A record whose end-of-record tag field reads as erased flash (all four bytes 0xFF) was never
// written, or was erased: the parameter record of a parameter image, the boot block and the
// factory defaults of a BOOT image.
bool RecordErased(const ParImage& image);
bool BootRecordErased(const BootImage& image);
bool DefaultsRecordErased(const BootImage& image);

// A record a cut write left short: its tag page was written but the rest of the record, on the
// pages after it, reads erased where the copy kept from that write holds data. (Without a kept
// copy an erased end is no sign of a cut: older units leave those bytes erased.)
bool RecordCutShort(const ParImage& image, const ParImage& kept);
bool DefaultsRecordCutShort(const BootImage& image, const BootImage& kept);

// The records a settings write, or a firmware write that keeps the unit's parameters, writes
// into the unit at `address`: those of the PAR1 and PAR2 images; when both read as erased or cut
// short (the unit was found on neither parameter set, or a write to it was cut after a record's
// tag), those kept for the address. Nothing when both are erased and none are kept: writing them
// would leave the unit without settings; the refusal is noted in blnErasedRecordsRefused.
std::optional<ParameterRecords> ParameterRecordsToWrite(const QString& address);

void KeepParameterRecords(const QString& address, const ParameterRecords& records);

// The whole BOOT area a firmware write to `address` meant to write back; nullptr when none is kept.
const BootImage* KeptBootArea(const QString& address);
void KeepBootArea(const QString& address, const BootImage& boot);

// A settings write to `address` completed: its records are in the unit. A BOOT area kept from a
// cut firmware write stays until a firmware write completes.
void ForgetKeptParameterRecords(const QString& address);
// A firmware write to `address` completed: nothing is kept for it any more.
void ForgetKeptWrites(const QString& address);
void ForgetAllKeptWrites();

// Set when a write was refused because the records it would write read as erased and none were
// kept; the controller clears it when the next write starts.
extern bool blnErasedRecordsRefused;

}  // namespace vl::link
