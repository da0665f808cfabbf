/*
 * Defaults record: ParameterRecord built with the defaults place and repair column.
 */
#include <vl_link/clsDefaults.h>

namespace vl {

clsDefaults::clsDefaults() : ParameterRecord(Kind::Defaults) {}

std::span<const FieldDescriptor> clsDefaults::Fields() { return FieldsOf(Kind::Defaults); }

}  // namespace vl
