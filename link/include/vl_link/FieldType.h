#pragma once

#include <QString>
#include <QtGlobal>

#include <type_traits>

namespace vl {

// How a field is stored in an image. The numbers are part of the interface.
enum FieldType : qint32 {
    Field_Long = 1,        // 4 bytes, two's complement, least significant byte first
    Field_Text32 = 2,      // at most 31 characters, then a 0 byte
    Field_Text64 = 3,      // at most 63 characters, then a 0 byte
    Field_IPAddress = 4,   // 4 bytes, fourth octet first
    Field_MACAddress = 5,  // 6 bytes from colon-separated hex pairs, then a 0 byte
    Field_RawBytes = 6,    // a counted run of bytes, one character each
};

// The longest text a text field gives back as it was written: its size less the 0 byte that ends
// it. Longer text is cut by the field, so whatever takes text from an operator refuses more.
constexpr qint32 TextCapacity(FieldType type)
{
    return type == Field_Text32 ? 31 : type == Field_Text64 ? 63 : 0;
}

// The C++ type of a field's value: a 32-bit integer for Field_Long, text for the others.
template <FieldType T>
using FieldValueT = std::conditional_t<T == Field_Long, qint32, QString>;

}  // namespace vl
