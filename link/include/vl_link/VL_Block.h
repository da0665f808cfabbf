/*
 * A plain value record for one discovered device: eight texts and three whole numbers, which start
 * empty and zero by default.
 */
#pragma once

#include <QString>
#include <QtGlobal>

namespace vl {

// One device found by discovery.
struct VL_Block {
    static constexpr const char* RecordId = "{7FDD7ED4-B6A5-4072-9EF9-41BBA0897089}";

    QString IP;
    QString MAC;
    QString VL_Name;
    qint32 Network_Type = 0;
    QString Network_Name;
    QString Direction;
    qint32 Password_status = 0;
    qint32 Logged_In = 0;
    QString Firmware;
    QString Serial_Number;
    QString Which_Par;
};

}  // namespace vl
