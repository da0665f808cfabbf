#pragma once

#include <vl_link/FieldType.h>

#include <QtGlobal>

namespace vl {

// How a property is reached: a getter and a setter, a getter only, or a getter and a setter that
// take the entry index of a table (the WEP key table).
enum class PropertyShape : quint8 { ReadWrite, ReadOnly, Indexed };

// What a property does beyond reading and writing its field.
enum class FieldRule : quint8 {
    Plain,
    MasterPassword,   // reads empty text while the component is locked
    NetworkName,      // bridge marker: added on write when the type is 6, stripped on read
    NetworkType,      // writing 6 first puts the marker in front of the stored name
    AckTimer,         // range on write: below 324 or above the record's maximum stores 324
    WepKey,           // the record's WEP key form (fixed 31 raw characters, or plain text)
    SerialTransport,  // serial port 1's transport type, which ErasedDestinationToZero looks at
};

// The repair a read makes when the field shows erased flash.
enum class FieldRepair : quint8 {
    NoRepair,
    ErasedAddressToZero,      // "255.255.255.255" -> "0.0.0.0"
    ErasedAddressToMask,      // "255.255.255.255" -> "255.255.255.0"
    MinusOneToZero,           // -1 -> 0
    NegativeToZero,           // any negative value -> 0
    MinusOneToAckMinimum,     // -1 -> 324
    // "255.255.255.255" -> "0.0.0.0", unless the serial transport type is broadcast: a broadcast
    // port sends to 255.255.255.255, which is then its written destination, not erased flash.
    ErasedDestinationToZero,
};

// Indexed properties: entry i lies at offset + i * kIndexedEntryStride.
inline constexpr qint32 kIndexedEntries = 4;
inline constexpr qint32 kIndexedEntryStride = 40;

// One row of a record's table. Offsets count from the record's first byte.
struct FieldDescriptor {
    const char* name;
    PropertyShape shape;
    qint32 offset;
    qint32 size;
    FieldType type;
    FieldRule rule;
    FieldRepair repair;
};

// Where a record lies: its image and first page. Field (offset) is at page firstPage + offset / 256.
struct RecordPlace {
    qint32 which;
    qint32 firstPage;
    qint32 size;
};

// The (which, page, byte) of one field.
struct FieldAddress {
    qint32 which;
    qint32 page;
    qint32 byte;
};

}  // namespace vl

// Accessor declarations generated from the rows of a record table: property X is X() and set_X().
#define VL_FIELD_ENUMERATOR(shape, name, ...) name,
#define VL_DECLARE_FIELD(shape, name, offset, size, type, ...) VL_DECLARE_FIELD_##shape(name, type)
#define VL_DECLARE_FIELD_ReadOnly(name, type) ::vl::FieldValueT<::vl::type> name() const;
#define VL_DECLARE_FIELD_ReadWrite(name, type)                                                     \
    VL_DECLARE_FIELD_ReadOnly(name, type) void set_##name(::vl::FieldValueT<::vl::type> value);
#define VL_DECLARE_FIELD_Indexed(name, type)                                                       \
    ::vl::FieldValueT<::vl::type> name(qint32 vIndex) const;                                       \
    void set_##name(qint32 vIndex, ::vl::FieldValueT<::vl::type> value);
