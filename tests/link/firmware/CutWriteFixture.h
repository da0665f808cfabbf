#pragma once

#include "tests/support/ControllerOnSim.h"

#include "controller/KeptWrites.h"

#include "sim/FlashRecords.h"

#include <vl_link/clsDefaults.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

namespace vl::test {

namespace proto = vl::protocol;
using vl::sim::FlashRecords;

constexpr int kMainPages = 9;
const QString kOwnName = QStringLiteral("Quay 7 North");
const QString kEditedName = QStringLiteral("Quay 7 South");
const QString kSpareMac = QStringLiteral("02:56:58:AA:BB:CC");

inline quint32 PageAt(quint32 base, int page) { return base + static_cast<quint32>(page) * 256; }

// The parameter fields on the record's last page, given values of their own: a read that repairs
// them as erased flash (0, 324, empty text) shows in the record's bytes.
struct EndField {
    qint32 offset;
    QByteArray bytes;
};

inline QByteArray LittleEndian(qint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<quint32>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

const EndField kEndFields[] = {
    {512, LittleEndian(512)},                         // lngSerial_MTU_Size_1
    {516, LittleEndian(40)},                          // lngSerial_Duration_Time_1
    {520, LittleEndian(1)},                           // lngSerial_Transport_Role_1
    {524, LittleEndian(2)},                           // lngPC_Card_Connection_Speed
    {528, LittleEndian(1000)},                        // lngACKTimer
    {532, QByteArray("look-only", 10)},               // strPassword_Read_Only
    {596, LittleEndian(1)},                           // lngUse_Default_Route_MAC
    {608, LittleEndian(1)},                           // lngDHCP_Enabled
    {612, LittleEndian(1)},                           // lngDHCP_Direction
};

// The controller against a device whose link dies at one page write, named by its address.
class CutWriteTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings.requestWait = 500;
        timings.eraseWait = 1000;
        timings.firmwarePingWait = 500;
        timings.settingsPingWait = 500;
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice([](vl::sim::DeviceConfig& config) { config.vlName = kOwnName; }));
        ASSERT_NO_FATAL_FAILURE(PrepareUnit(0));
        file = ImageFileBytes(kMainPages * 256);
        path = ImageFile(file);
        ownBoot = device->GetFlash().Area(proto::Area_Boot);
        ownRecord = RecordBytes(proto::kPar1Base);
    }

    // Rewrites an area with `change` applied to its bytes (the flash only clears bits: the area is
    // erased first).
    void RewriteArea(int area, quint32 base, const std::function<void(QByteArray&)>& change)
    {
        QByteArray bytes = device->GetFlash().Area(area);
        change(bytes);
        ASSERT_TRUE(device->GetFlash().Erase(area));
        ASSERT_TRUE(device->GetFlash().Program(base, bytes));
    }

    // Values of its own in the records' ends and on the BOOT pages outside the records (`seed`
    // tells one unit's pages from another's).
    void PrepareUnit(int seed)
    {
        ASSERT_NO_FATAL_FAILURE(GiveRecordEndsValuesOfTheirOwn());
        ASSERT_NO_FATAL_FAILURE(MarkBootPagesOutsideRecords(seed));
    }

    void GiveRecordEndsValuesOfTheirOwn()
    {
        const auto put = [](qint32 recordStart) {
            return [recordStart](QByteArray& bytes) {
                for (const EndField& field : kEndFields)
                    bytes.replace(recordStart + field.offset, field.bytes.size(), field.bytes);
            };
        };
        ASSERT_NO_FATAL_FAILURE(RewriteArea(proto::Area_Par1, proto::kPar1Base, put(0)));
        ASSERT_NO_FATAL_FAILURE(RewriteArea(proto::Area_Par2, proto::kPar2Base, put(0)));
        ASSERT_NO_FATAL_FAILURE(RewriteArea(proto::Area_Boot, proto::kBootBase, put(16 * 256)));
    }

    void Connect()
    {
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(10000));
    }

    // A fresh controller in the same process.
    void ConnectWithNewController()
    {
        controller.reset();
        ASSERT_TRUE(WaitUntil([this] { return form.isNull(); }, 3000));
        ASSERT_NO_FATAL_FAILURE(Connect());
    }

    void Reconnect()
    {
        controller->Disconnect();
        ASSERT_TRUE(ConnectAndWait(10000));
    }

    FlashResults Write(bool firmware, bool factoryDefaults = false)
    {
        return firmware ? controller->Write_Flash(factoryDefaults, path, false) : controller->Write_Settings();
    }

    void CutAt(quint32 address)
    {
        vl::sim::FaultRule cut;
        cut.fault = vl::sim::Fault::CutWrite;
        cut.value = static_cast<int>(address);
        cut.times = 1;
        device->SetFault(cut);
    }

    // What the program does on every ordinary path: reads the fields that are repaired when they
    // read as erased flash, in the current parameters and in the factory defaults.
    void ReadEveryRepairedField()
    {
        for (const ImageRecord* record : {static_cast<const ImageRecord*>(controller->Parameter_1().get()),
                                          static_cast<const ImageRecord*>(controller->Defaults().get())}) {
            for (const FieldDescriptor& field : record->Descriptors())
                if (field.repair != FieldRepair::NoRepair)
                    record->Property(field.name);
        }
    }

    // The parameter record as the device's flash holds it in the area from `base`: pages 0 and
    // 1 and the first 104 bytes of page 2.
    QByteArray RecordBytes(quint32 base) const
    {
        return *device->GetFlash().Read(base, clsParameter_1::kRecordSize);
    }

    // The unit's own record with the name edited (the name is the record's first field).
    QByteArray EditedRecord() const
    {
        QByteArray edited = ownRecord;
        edited.replace(0, kEditedName.size(), kEditedName.toLatin1());
        edited[kEditedName.size()] = '\0';
        return edited;
    }

    bool RecordsLost() const
    {
        return !FlashRecords::ParameterRecordValid(device->GetFlash(), proto::Area_Par1)
            && !FlashRecords::ParameterRecordValid(device->GetFlash(), proto::Area_Par2);
    }

    QByteArray file;
    QString path;
    QByteArray ownBoot;
    QByteArray ownRecord;
};

}  // namespace vl::test
