#pragma once

#include <vl_link/FieldType.h>

#include <QString>
#include <QVariant>

namespace vl {

// The field reader: a qint32 for Field_Long, text (QString) for every other type; empty text for
// an unknown type. `count` is used by Field_RawBytes only. Never fails: a byte outside the images
// reads as 0 (numbers) or adds no character (text).
QVariant GetParameterValue(qint32 which, qint32 page, qint32 byte, FieldType type, qint32 count = 0);

// The field writer. Does nothing for a BOOT write while locked, for a value equal to the stored
// one, for a field whose first byte lies outside the images, for an unknown type, and for a value
// of the wrong kind (an integer is for Field_Long only, text for every other type). Otherwise it
// sets blnParameterChanged and stores the value.
void SetParameterValue(qint32 which, qint32 page, qint32 byte, qint32 value, FieldType type);
void SetParameterValue(qint32 which, qint32 page, qint32 byte, const QString& value, FieldType type);

}  // namespace vl
