#include <vl_link/clsParameter_1.h>

#include "records/FieldAccessorDefinitions.h"

#include <array>

namespace vl {

namespace {

#define VL_CURRENT_ROW(shape, name, offset, size, type, rule, currentRepair, defaultsRepair)        \
    VL_DESCRIPTOR_ROW(shape, name, offset, size, type, rule, currentRepair)
constexpr std::array kFields{VL_PARAMETER_RECORD_FIELDS(VL_CURRENT_ROW)};
#undef VL_CURRENT_ROW

}  // namespace

clsParameter_1::clsParameter_1() : ParameterRecord(Rules{kPlace, kAckTimerMaximum, true}, kFields) {}

std::span<const FieldDescriptor> clsParameter_1::Fields() { return kFields; }

}  // namespace vl
