#pragma once

#include <vl_link/FlashImages.h>
#include <vl_link/ParameterRecord.h>

namespace vl {

// The device's current parameters in the PAR1 image. Reads repair erased fields; the WEP key is
// read and written as exactly 31 characters; the ACK timer takes 324 to 5000.
class clsParameter_1 : public ParameterRecord {
public:
    static constexpr const char ClassId[] = "{69896af9-a423-46aa-af26-9d8fe21233fc}";
    static constexpr const char InterfaceId[] = "{92ef8f4d-f8dd-4b76-bf37-80052f7ec0e1}";
    static constexpr RecordPlace kPlace{Which_Par1, 0, kRecordSize};
    static constexpr qint32 kAckTimerMaximum = 5000;

    clsParameter_1();

    static std::span<const FieldDescriptor> Fields();
};

}  // namespace vl
