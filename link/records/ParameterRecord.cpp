#include <vl_link/ParameterRecord.h>

#include "records/FieldAccessorDefinitions.h"

namespace vl {

#define VL_PARAMETER_ACCESSORS(shape, name, offset, size, type, ...)                               \
    VL_DEFINE_FIELD_##shape(ParameterRecord, name, type)
VL_PARAMETER_RECORD_FIELDS(VL_PARAMETER_ACCESSORS)
#undef VL_PARAMETER_ACCESSORS

}  // namespace vl
