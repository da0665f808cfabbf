/*
 * Builds two descriptor tables from one field list, differing only in which repair column each row
 * takes. It defines the typed accessors once for ParameterRecord. The Kind picks the place, the
 * ack-timer maximum, the fixed-length WEP key setting and the table, so current parameters and
 * defaults share all accessor code.
 */
#include <vl_link/ParameterRecord.h>

#include <vl_link/clsDefaults.h>
#include <vl_link/clsParameter_1.h>

#include "records/FieldAccessorDefinitions.h"

#include <array>

namespace vl {

namespace {

// Keeps the current repair column and drops the defaults column.
#define VL_CURRENT_ROW(shape, name, offset, size, type, rule, currentRepair, defaultsRepair)        \
    VL_DESCRIPTOR_ROW(shape, name, offset, size, type, rule, currentRepair)
#define VL_DEFAULTS_ROW(shape, name, offset, size, type, rule, currentRepair, defaultsRepair)       \
    VL_DESCRIPTOR_ROW(shape, name, offset, size, type, rule, defaultsRepair)
// The constexpr tables have static storage, so the spans handed to ImageRecord stay valid.
constexpr std::array kCurrentFields{VL_PARAMETER_RECORD_FIELDS(VL_CURRENT_ROW)};
constexpr std::array kDefaultsFields{VL_PARAMETER_RECORD_FIELDS(VL_DEFAULTS_ROW)};
#undef VL_CURRENT_ROW
#undef VL_DEFAULTS_ROW

}  // namespace

ParameterRecord::ParameterRecord(Kind kind)
    : ImageRecord(kind == Kind::Current
                      ? Rules{clsParameter_1::kPlace, clsParameter_1::kAckTimerMaximum, true}
                      : Rules{clsDefaults::kPlace, clsDefaults::kAckTimerMaximum, false},
                  FieldsOf(kind))
{
}

std::span<const FieldDescriptor> ParameterRecord::FieldsOf(Kind kind)
{
    if (kind == Kind::Current)
        return kCurrentFields;
    return kDefaultsFields;
}

// Unused trailing columns are swallowed by the variadic parameter.
#define VL_PARAMETER_ACCESSORS(shape, name, offset, size, type, ...)                               \
    VL_DEFINE_FIELD_##shape(ParameterRecord, name, type)
VL_PARAMETER_RECORD_FIELDS(VL_PARAMETER_ACCESSORS)
#undef VL_PARAMETER_ACCESSORS

}  // namespace vl
