/*
 * Turns each row of a record's field table into member functions and a descriptor entry. A
 * read-only row gets a getter that calls Read with the field's enumerator and entry 0, then casts
 * the QVariant to the row's C++ type. A read-write row adds a setter that wraps the value in a
 * QVariant and calls Write. An indexed row takes an entry number instead of 0. Descriptor rows
 * stringize the name, so a by-name lookup uses the same spelling as the accessor.
 */
#pragma once

// Definitions of the accessors that VL_DECLARE_FIELD declares, and the descriptor rows, from the
// same table rows. Inside a record class's .cpp only.

#include "records/VariantValue.h"

// Read indexes the descriptor array with the Field enumerator's value, so each enumerator must
// equal its row's position in the table handed to the record.
#define VL_DEFINE_FIELD_ReadOnly(Class, name, type)                                                \
    ::vl::FieldValueT<::vl::type> Class::name() const                                              \
    {                                                                                              \
        return ::vl::FieldValueCast<::vl::type>(Read(static_cast<int>(Field::name), 0));           \
    }
// The setter always targets entry 0, which AddressOf accepts for every non-indexed field.
#define VL_DEFINE_FIELD_ReadWrite(Class, name, type)                                               \
    VL_DEFINE_FIELD_ReadOnly(Class, name, type)                                                    \
    void Class::set_##name(::vl::FieldValueT<::vl::type> value)                                    \
    {                                                                                              \
        Write(static_cast<int>(Field::name), 0, QVariant(value));                                  \
    }
// An entry number outside the indexed range makes AddressOf fail: the getter then returns 0 or
// empty text, and the setter writes nothing.
#define VL_DEFINE_FIELD_Indexed(Class, name, type)                                                 \
    ::vl::FieldValueT<::vl::type> Class::name(qint32 vIndex) const                                 \
    {                                                                                              \
        return ::vl::FieldValueCast<::vl::type>(Read(static_cast<int>(Field::name), vIndex));      \
    }                                                                                              \
    void Class::set_##name(qint32 vIndex, ::vl::FieldValueT<::vl::type> value)                     \
    {                                                                                              \
        Write(static_cast<int>(Field::name), vIndex, QVariant(value));                             \
    }

// The trailing comma lets a row list be expanded straight into a std::array initializer.
#define VL_DESCRIPTOR_ROW(shape, name, offset, size, type, rule, repair)                           \
    ::vl::FieldDescriptor{#name,           ::vl::PropertyShape::shape, offset, size, ::vl::type,   \
                          ::vl::FieldRule::rule, ::vl::FieldRepair::repair},
