#pragma once

#include <vl_link/FlashImages.h>
#include <vl_link/ParameterRecord.h>

namespace vl {

// The device's factory defaults in the BOOT image from page 16: the properties of clsParameter_1,
// written only while the component is unlocked, with the WEP key as plain text, the ACK timer
// limited to 324 to 2000 and lngUse_Default_Route_MAC as the only repair.
class clsDefaults : public ParameterRecord {
public:
    static constexpr const char ClassId[] = "{a4b96b94-8877-4c12-9b7a-f787cca870fa}";
    static constexpr const char InterfaceId[] = "{cd2e7a6f-7064-4be8-9a7d-51af67c979b5}";
    static constexpr RecordPlace kPlace{Which_Boot, 16, kRecordSize};
    static constexpr qint32 kAckTimerMaximum = 2000;

    clsDefaults();

    static std::span<const FieldDescriptor> Fields();
};

}  // namespace vl
