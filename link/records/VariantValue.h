#pragma once

#include <vl_link/FieldType.h>

#include <QString>
#include <QVariant>

namespace vl {

// Conversions for by-name writes: a whole number that fits in 32 bits (from a number or a decimal
// text), or text. False when the value does not convert.
bool VariantToLong(const QVariant& value, qint32& out);
bool VariantToText(const QVariant& value, QString& out);
bool VariantToBool(const QVariant& value, bool& out);

inline bool VariantTo(const QVariant& value, qint32& out) { return VariantToLong(value, out); }
inline bool VariantTo(const QVariant& value, QString& out) { return VariantToText(value, out); }
inline bool VariantTo(const QVariant& value, bool& out) { return VariantToBool(value, out); }

// The typed value of a field read.
template <FieldType T>
FieldValueT<T> FieldValueCast(const QVariant& value)
{
    if constexpr (T == Field_Long)
        return value.toInt();
    else
        return value.toString();
}

}  // namespace vl
