#include "tests/support/ControllerOnSim.h"

#include "sim/FlashRecords.h"

#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::sim::FlashRecords;

constexpr int kMainPages = 9;
const QString kOwnName = QStringLiteral("Quay 7 North");

quint32 PageAt(quint32 base, int page) { return base + static_cast<quint32>(page) * 256; }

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
        ASSERT_NO_FATAL_FAILURE(MarkBootPagesOutsideRecords());
        file = ImageFileBytes(kMainPages * 256);
        path = ImageFile(file);
        ownBoot = device->GetFlash().Area(proto::Area_Boot);
        ownRecord = RecordBytes(proto::kPar1Base);
    }

    void Connect()
    {
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(10000));
    }

    // A fresh controller, as a new run of the program has: it knows nothing of earlier writes.
    void ConnectWithNewController()
    {
        controller.reset();
        ASSERT_TRUE(WaitUntil([this] { return form.isNull(); }, 3000));
        ASSERT_NO_FATAL_FAILURE(Connect());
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

    // The parameter record as the device's flash holds it in the area from `base`: pages 0 and
    // 1 and the first 104 bytes of page 2.
    QByteArray RecordBytes(quint32 base) const
    {
        return *device->GetFlash().Read(base, clsParameter_1::kRecordSize);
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

struct CutRow {
    const char* name;
    bool firmware;
    quint32 cutAt;       // the page write the link dies at
    bool recordsLost;    // the cut leaves the unit on neither parameter set
};

void PrintTo(const CutRow& row, std::ostream* os) { *os << row.name; }

const CutRow kCutRows[] = {
    {"FirmwareInBootRecord", true, PageAt(proto::kBootBase, 5), true},
    {"FirmwareInBootAfterItsRecords", true, PageAt(proto::kBootBase, 40), true},
    // The factory defaults' tag lies on page 17: a cut at page 18 leaves them whole but for their end.
    {"FirmwareAtDefaultsEnd", true, PageAt(proto::kBootBase, 18), true},
    {"FirmwareInPar1", true, PageAt(proto::kPar1Base, 1), true},
    // The record's tag lies on page 1: a cut at page 2 leaves a record that reads valid but for its end.
    {"FirmwareAtPar1RecordEnd", true, PageAt(proto::kPar1Base, 2), false},
    {"FirmwareInPar2", true, PageAt(proto::kPar2Base, 1), false},
    {"FirmwareAtFirstMainPage", true, PageAt(proto::kMainBase, 0), false},
    {"FirmwareAtMiddleMainPage", true, PageAt(proto::kMainBase, kMainPages / 2), false},
    {"FirmwareAtLastMainPage", true, PageAt(proto::kMainBase, kMainPages - 1), false},
    {"SettingsInPar1", false, PageAt(proto::kPar1Base, 1), true},
    {"SettingsAtPar1RecordEnd", false, PageAt(proto::kPar1Base, 2), false},
    {"SettingsInPar2", false, PageAt(proto::kPar2Base, 1), false},
};

class CutWriteRowTest : public CutWriteTest, public ::testing::WithParamInterface<CutRow> {};

TEST_P(CutWriteRowTest, TheSameWriteRepeatedLeavesTheUnitWithItsOwnSettings)
{
    const CutRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(row.cutAt);
    EXPECT_EQ(Write(row.firmware), Flash_Error);
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    ASSERT_FALSE(device->Faults().Has(vl::sim::Fault::CutWrite)) << "the link died at the row's page";
    EXPECT_EQ(RecordsLost(), row.recordsLost);

    ASSERT_TRUE(ConnectAndWait(10000));
    EXPECT_EQ(Write(row.firmware), No_Errors);

    for (const quint32 base : {proto::kPar1Base, proto::kPar2Base})
        EXPECT_EQ(RecordBytes(base), ownRecord) << (base == proto::kPar1Base ? "PAR1" : "PAR2");
    const vl::sim::DeviceRecord record = FlashRecords::Read(device->GetFlash());
    EXPECT_FALSE(record.runsFromBackup);
    EXPECT_EQ(record.vlName, kOwnName);
    EXPECT_EQ(record.ipAddress, kSimDeviceAddress);
    EXPECT_EQ(device->GetFlash().Area(proto::Area_Boot), ownBoot) << "the BOOT area as it was before the cut";
    if (row.firmware) {
        const QByteArray main = *device->GetFlash().Read(proto::kMainBase, kMainPages * 256);
        EXPECT_EQ(main, file.mid(kFileMainOffset));
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutWriteRowTest, ::testing::ValuesIn(kCutRows),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CutWriteTest, AUnitOnNeitherSetIsRefusedUntouchedWithNothingKeptButTakesFactoryDefaults)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(PageAt(proto::kBootBase, 5));
    ASSERT_EQ(Write(true), Flash_Error);
    ASSERT_TRUE(RecordsLost());

    ASSERT_NO_FATAL_FAILURE(ConnectWithNewController());
    const QByteArray flashBefore = device->GetFlash().Bytes();
    for (const bool firmware : {false, true}) {
        SCOPED_TRACE(firmware ? "firmware write" : "settings write");
        device->ClearLog();
        EXPECT_EQ(Write(firmware), Flash_Error);
        EXPECT_TRUE(controller->WriteRefusedForErasedRecords());
        EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
        EXPECT_EQ(device->GetFlash().Bytes(), flashBefore);
        EXPECT_EQ(controller->ConnectionState(), vlConnected);
    }

    EXPECT_EQ(Write(true, true), No_Errors);
    EXPECT_FALSE(controller->WriteRefusedForErasedRecords());
    for (const int area : {proto::Area_Par1, proto::Area_Par2})
        EXPECT_EQ(device->GetFlash().Area(area), file.mid(kFilePar1Offset, 8192)) << "area " << area;
    EXPECT_EQ(*device->GetFlash().Read(proto::kMainBase, kMainPages * 256), file.mid(kFileMainOffset));
}

// A spare put in at the address of a unit whose write was cut: nothing kept for the first unit
// goes into it, neither its settings nor its boot area.
TEST_F(CutWriteTest, ASpareAtTheSameAddressGetsNothingKeptForTheUnitItReplaces)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(PageAt(proto::kPar1Base, 1));
    ASSERT_EQ(Write(true), Flash_Error);
    ASSERT_TRUE(RecordsLost());

    device.reset();
    ASSERT_NO_FATAL_FAILURE(StartDevice([](vl::sim::DeviceConfig& config) {
        config.macAddress = QStringLiteral("02:56:58:AA:BB:CC");
        config.vlName = QStringLiteral("Spare");
    }));
    const QByteArray spareBoot = device->GetFlash().Area(proto::Area_Boot);
    ASSERT_NE(spareBoot, ownBoot);
    ASSERT_TRUE(device->GetFlash().Erase(proto::Area_Par1));
    ASSERT_TRUE(device->GetFlash().Erase(proto::Area_Par2));
    device->Reboot();
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }, 3000));
    ASSERT_TRUE(ConnectAndWait(10000));

    const QByteArray flashBefore = device->GetFlash().Bytes();
    EXPECT_EQ(Write(false), Flash_Error);
    EXPECT_TRUE(controller->WriteRefusedForErasedRecords());
    EXPECT_EQ(device->GetFlash().Bytes(), flashBefore) << "the first unit's settings are not written";

    EXPECT_EQ(Write(true, true), No_Errors);
    EXPECT_EQ(device->GetFlash().Area(proto::Area_Boot), spareBoot) << "the spare's own boot area";
}

TEST_F(CutWriteTest, AUnitOnItsBackupSetIsNotRefused)
{
    ASSERT_TRUE(device->GetFlash().Erase(proto::Area_Par1));
    device->Reboot();
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }, 3000));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_EQ(controller->GeneralInformation()->strWhich_Par(), QStringLiteral("backup"));
    EXPECT_EQ(Write(false), No_Errors);
    EXPECT_FALSE(controller->WriteRefusedForErasedRecords());
    EXPECT_EQ(RecordBytes(proto::kPar2Base), ownRecord);
}

}  // namespace
}  // namespace vl::test
