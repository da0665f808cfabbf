/*
 * Current-parameter record: ParameterRecord with the current place, the current repair column and
 * fixed-length WEP keys.
 */
#include <vl_link/clsParameter_1.h>

namespace vl {

clsParameter_1::clsParameter_1() : ParameterRecord(Kind::Current) {}

std::span<const FieldDescriptor> clsParameter_1::Fields() { return FieldsOf(Kind::Current); }

}  // namespace vl
