/*
 * Boot-block record: every row gets NoRepair, so reading never rewrites the boot image. Its rules
 * give an ack maximum of 0 and no fixed-length WEP key.
 */
#include <vl_link/clsBoot_Block.h>

#include "records/FieldAccessorDefinitions.h"

#include <array>

namespace vl {

namespace {

#define VL_BOOT_ROW(shape, name, offset, size, type, rule) VL_DESCRIPTOR_ROW(shape, name, offset, size, type, rule, NoRepair)
constexpr std::array kFields{VL_BOOT_BLOCK_FIELDS(VL_BOOT_ROW)};
#undef VL_BOOT_ROW

}  // namespace

clsBoot_Block::clsBoot_Block() : ImageRecord(Rules{kPlace, 0, false}, kFields) {}

// Returns the same static table the constructor passes on.
std::span<const FieldDescriptor> clsBoot_Block::Fields() { return kFields; }

#define VL_BOOT_ACCESSORS(shape, name, offset, size, type, rule) VL_DEFINE_FIELD_##shape(clsBoot_Block, name, type)
VL_BOOT_BLOCK_FIELDS(VL_BOOT_ACCESSORS)
#undef VL_BOOT_ACCESSORS

}  // namespace vl
