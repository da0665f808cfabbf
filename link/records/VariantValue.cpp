/*
 * Strict QVariant conversions for by-name setters. Each accepts only the listed metatypes and
 * returns false instead of coercing. Integers and numeric text must fit a signed 32-bit value.
 */
#include "records/VariantValue.h"

#include <limits>

namespace vl {

bool VariantToLong(const QVariant& value, qint32& out)
{
    bool ok = false;
    qlonglong wide = 0;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    // Text goes through toLongLong, so "12x" fails the ok check, and text outside 32 bits fails
    // the range check below.
    case QMetaType::QString: wide = value.toLongLong(&ok); break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong(&ok);
        // An unsigned value above the signed maximum, such as 3000000000u, is refused rather than
        // wrapped.
        ok = ok && unsignedValue <= static_cast<qulonglong>(std::numeric_limits<qint32>::max());
        wide = static_cast<qlonglong>(ok ? unsignedValue : 0);
        break;
    }
    // Doubles, bools and every other type are refused.
    default: return false;
    }
    if (!ok || wide < std::numeric_limits<qint32>::min() || wide > std::numeric_limits<qint32>::max())
        return false;
    out = static_cast<qint32>(wide);
    return true;
}

bool VariantToText(const QVariant& value, QString& out)
{
    // Only a QString qualifies; numbers and byte arrays are refused.
    if (value.metaType().id() != QMetaType::QString)
        return false;
    out = value.toString();
    return true;
}

bool VariantToBool(const QVariant& value, bool& out)
{
    if (value.metaType().id() != QMetaType::Bool)
        return false;
    out = value.toBool();
    return true;
}

}  // namespace vl
