#include <vl_link/clsDefaults.h>

#include "records/FieldAccessorDefinitions.h"

#include <array>

namespace vl {

namespace {

#define VL_DEFAULTS_ROW(shape, name, offset, size, type, rule, currentRepair, defaultsRepair)       \
    VL_DESCRIPTOR_ROW(shape, name, offset, size, type, rule, defaultsRepair)
constexpr std::array kFields{VL_PARAMETER_RECORD_FIELDS(VL_DEFAULTS_ROW)};
#undef VL_DEFAULTS_ROW

}  // namespace

clsDefaults::clsDefaults() : ParameterRecord(Rules{kPlace, kAckTimerMaximum, false}, kFields) {}

std::span<const FieldDescriptor> clsDefaults::Fields() { return kFields; }

}  // namespace vl
