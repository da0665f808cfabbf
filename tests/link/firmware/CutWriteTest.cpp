#include "tests/link/firmware/CutWriteFixture.h"

#include <functional>
#include <utility>

namespace vl::test {
namespace {

struct CutRow {
    const char* name;
    bool firmware;
    quint32 cutAt;       // the page write the link dies at
    bool recordsLost;    // the cut leaves the unit on neither parameter set
    bool restored;       // the next connection finds records or boot pages the cut left erased or short
};

void PrintTo(const CutRow& row, std::ostream* os) { *os << row.name; }

const CutRow kCutRows[] = {
    {"FirmwareInBootRecord", true, PageAt(proto::kBootBase, 5), true, true},
    {"FirmwareInBootAfterItsRecords", true, PageAt(proto::kBootBase, 40), true, true},
    // The factory defaults' tag lies on page 17: a cut at page 18 leaves them whole but for their end.
    {"FirmwareAtDefaultsEnd", true, PageAt(proto::kBootBase, 18), true, true},
    {"FirmwareInPar1", true, PageAt(proto::kPar1Base, 1), true, true},
    // The record's tag lies on page 1: a cut at page 2 leaves a record that reads valid but for its end.
    {"FirmwareAtPar1RecordEnd", true, PageAt(proto::kPar1Base, 2), false, true},
    {"FirmwareInPar2", true, PageAt(proto::kPar2Base, 1), false, false},
    {"FirmwareAtFirstMainPage", true, PageAt(proto::kMainBase, 0), false, false},
    {"FirmwareAtMiddleMainPage", true, PageAt(proto::kMainBase, kMainPages / 2), false, false},
    {"FirmwareAtLastMainPage", true, PageAt(proto::kMainBase, kMainPages - 1), false, false},
    {"SettingsInPar1", false, PageAt(proto::kPar1Base, 1), true, true},
    {"SettingsAtPar1RecordEnd", false, PageAt(proto::kPar1Base, 2), false, true},
    {"SettingsInPar2", false, PageAt(proto::kPar2Base, 1), false, false},
};

class CutWriteRowTest : public CutWriteTest, public ::testing::WithParamInterface<CutRow> {};

// Between the cut and the repeat the program reads the records as it does on every path, and the
// operator edits a field: the unit ends with its own settings and the edit.
TEST_P(CutWriteRowTest, TheWriteRepeatedAfterReadsAndAnEditLeavesTheUnitItsOwnSettingsAndTheEdit)
{
    const CutRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(row.cutAt);
    EXPECT_EQ(Write(row.firmware), Flash_Error);
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    ASSERT_FALSE(device->Faults().Has(vl::sim::Fault::CutWrite)) << "the link died at the row's page";
    EXPECT_EQ(RecordsLost(), row.recordsLost);

    ASSERT_TRUE(ConnectAndWait(10000));
    EXPECT_EQ(controller->InterruptedWriteRestored(), row.restored);
    EXPECT_EQ(controller->InterruptedFirmwareWrite(), row.firmware);
    EXPECT_EQ(controller->FirmwareMayBeIncomplete(), row.firmware);
    EXPECT_EQ(controller->GeneralInformation()->strWhich_Par(), QStringLiteral("real"));
    ReadEveryRepairedField();
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), kOwnName) << "the views show the unit's own name";
    controller->Parameter_1()->set_strVL_Name(kEditedName);
    EXPECT_EQ(Write(row.firmware), No_Errors);

    EXPECT_EQ(RecordBytes(proto::kPar1Base), EditedRecord()) << "PAR1: the unit's own record and the edit";
    EXPECT_EQ(RecordBytes(proto::kPar2Base), ownRecord) << "PAR2: the unit's own record as it was before the edit";
    const vl::sim::DeviceRecord record = FlashRecords::Read(device->GetFlash());
    EXPECT_FALSE(record.runsFromBackup);
    EXPECT_EQ(record.vlName, kEditedName);
    EXPECT_EQ(record.ipAddress, kSimDeviceAddress);
    EXPECT_EQ(device->GetFlash().Area(proto::Area_Boot), ownBoot) << "the BOOT area as it was before the cut";
    if (row.firmware) {
        const QByteArray main = *device->GetFlash().Read(proto::kMainBase, kMainPages * 256);
        EXPECT_EQ(main, file.mid(kFileMainOffset));
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutWriteRowTest, ::testing::ValuesIn(kCutRows),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CutWriteTest, ANewControllerInTheSameProcessRestoresWhatTheFirstOneKept)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(PageAt(proto::kPar1Base, 1));
    ASSERT_EQ(Write(false), Flash_Error);
    ASSERT_TRUE(RecordsLost());

    ASSERT_NO_FATAL_FAILURE(ConnectWithNewController());
    EXPECT_TRUE(controller->InterruptedWriteRestored());
    EXPECT_EQ(Write(false), No_Errors);
    EXPECT_EQ(RecordBytes(proto::kPar1Base), ownRecord);
    EXPECT_EQ(RecordBytes(proto::kPar2Base), ownRecord);
}

TEST_F(CutWriteTest, AUnitOnNeitherSetIsRefusedUntouchedWithNothingKeptButTakesFactoryDefaults)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(PageAt(proto::kBootBase, 5));
    ASSERT_EQ(Write(true), Flash_Error);
    ASSERT_TRUE(RecordsLost());

    // A new run of the program: nothing is kept.
    vl::link::ForgetAllKeptWrites();
    ASSERT_NO_FATAL_FAILURE(ConnectWithNewController());
    EXPECT_FALSE(controller->InterruptedWriteRestored());
    const QByteArray flashBefore = device->GetFlash().Bytes();
    // Its boot block reads erased: a settings write is refused for the records it lacks (the
    // factory defaults give them and complete its firmware at once), a restart for its firmware.
    EXPECT_TRUE(controller->FirmwareMayBeIncomplete());
    device->ClearLog();
    EXPECT_EQ(controller->Write_ResetVL(false), Flash_Error);
    EXPECT_TRUE(controller->WriteRefusedForErasedBootBlock());
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
    for (const bool firmware : {false, true}) {
        SCOPED_TRACE(firmware ? "firmware write" : "settings write");
        device->ClearLog();
        EXPECT_EQ(Write(firmware), Flash_Error);
        EXPECT_TRUE(controller->WriteRefusedForLostRecords());
        EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
        EXPECT_EQ(device->GetFlash().Bytes(), flashBefore);
        EXPECT_EQ(controller->ConnectionState(), vlConnected);
    }

    EXPECT_EQ(Write(true, true), No_Errors);
    EXPECT_FALSE(controller->WriteRefusedForLostRecords());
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
        config.macAddress = kSpareMac;
        config.vlName = QStringLiteral("Spare");
    }));
    const QByteArray spareBoot = device->GetFlash().Area(proto::Area_Boot);
    ASSERT_NE(spareBoot, ownBoot);
    ASSERT_TRUE(device->GetFlash().Erase(proto::Area_Par1));
    ASSERT_TRUE(device->GetFlash().Erase(proto::Area_Par2));
    device->Reboot();
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }, 3000));
    ASSERT_TRUE(ConnectAndWait(10000));
    EXPECT_FALSE(controller->InterruptedWriteRestored());

    const QByteArray flashBefore = device->GetFlash().Bytes();
    EXPECT_EQ(Write(false), Flash_Error);
    EXPECT_TRUE(controller->WriteRefusedForLostRecords());
    EXPECT_EQ(device->GetFlash().Bytes(), flashBefore) << "the first unit's settings are not written";

    EXPECT_EQ(Write(true, true), No_Errors);
    EXPECT_EQ(device->GetFlash().Area(proto::Area_Boot), spareBoot) << "the spare's own boot area";
}

// The spare's own write at that address leaves what is kept for the first unit, which gets its
// own boot area and settings back when it returns.
TEST_F(CutWriteTest, WhatIsKeptForAUnitOutlivesASpareWrittenAtItsAddress)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(PageAt(proto::kBootBase, 40));
    ASSERT_EQ(Write(true), Flash_Error);
    std::unique_ptr<vl::sim::Device> first = std::move(device);
    first->PowerOff();

    ASSERT_NO_FATAL_FAILURE(StartDevice([](vl::sim::DeviceConfig& config) {
        config.macAddress = kSpareMac;
        config.vlName = QStringLiteral("Spare");
    }));
    ASSERT_TRUE(ConnectAndWait(10000));
    EXPECT_FALSE(controller->InterruptedWriteRestored());
    ASSERT_EQ(Write(true), No_Errors);
    EXPECT_EQ(FlashRecords::Read(device->GetFlash()).vlName, QStringLiteral("Spare"));
    device->PowerOff();

    device = std::move(first);
    ASSERT_TRUE(device->PowerOn());
    ASSERT_TRUE(ConnectAndWait(10000));
    EXPECT_TRUE(controller->InterruptedWriteRestored());
    EXPECT_EQ(Write(true), No_Errors);
    EXPECT_EQ(device->GetFlash().Area(proto::Area_Boot), ownBoot) << "BOOT pages 40-63 are the unit's own";
    EXPECT_EQ(RecordBytes(proto::kPar1Base), ownRecord);
    EXPECT_EQ(RecordBytes(proto::kPar2Base), ownRecord);
}

// A firmware write cut anywhere leaves the unit's firmware incomplete: a settings write and a
// restart are refused with nothing sent (either would reboot the unit without firmware), and the
// firmware write repeated makes the unit whole and forgets the copy.
struct FirmwareCutRow {
    const char* name;
    quint32 cutAt;
    bool bootProtected;
};

void PrintTo(const FirmwareCutRow& row, std::ostream* os) { *os << row.name; }

class FirmwareCutTest : public CutWriteTest, public ::testing::WithParamInterface<FirmwareCutRow> {};

TEST_P(FirmwareCutTest, ASettingsWriteOrARestartIsRefusedUntouchedAndTheFirmwareWriteMakesTheUnitWhole)
{
    const FirmwareCutRow& row = GetParam();
    if (row.bootProtected)
        device->GetFlash().LockBoot();
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(row.cutAt);
    ASSERT_EQ(Write(true), Flash_Error);
    ASSERT_FALSE(device->Faults().Has(vl::sim::Fault::CutWrite)) << "the link died at the row's page";

    ASSERT_TRUE(ConnectAndWait(10000));
    EXPECT_TRUE(controller->InterruptedFirmwareWrite());
    EXPECT_TRUE(controller->FirmwareMayBeIncomplete());
    const QByteArray flashBefore = device->GetFlash().Bytes();
    const int boots = device->Boots();
    const std::pair<const char*, std::function<FlashResults()>> refused[] = {
        {"settings write", [this] { return Write(false); }},
        {"restart, not waiting", [this] { return controller->Write_ResetVL(true); }},
        {"restart", [this] { return controller->Write_ResetVL(false); }},
    };
    for (const auto& [what, write] : refused) {
        SCOPED_TRACE(what);
        device->ClearLog();
        EXPECT_EQ(write(), Flash_Error);
        EXPECT_TRUE(controller->WriteRefusedForInterruptedFirmware());
        EXPECT_FALSE(controller->WriteRefusedForLostRecords());
        EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
        EXPECT_EQ(device->GetFlash().Bytes(), flashBefore);
        EXPECT_EQ(device->Boots(), boots) << "not restarted";
        EXPECT_EQ(controller->ConnectionState(), vlConnected);
    }

    EXPECT_EQ(Write(true), No_Errors);
    EXPECT_FALSE(controller->WriteRefusedForInterruptedFirmware());
    EXPECT_EQ(device->GetFlash().Area(proto::Area_Boot), ownBoot);
    EXPECT_EQ(RecordBytes(proto::kPar1Base), ownRecord);
    EXPECT_EQ(RecordBytes(proto::kPar2Base), ownRecord);
    EXPECT_EQ(*device->GetFlash().Read(proto::kMainBase, kMainPages * 256), file.mid(kFileMainOffset));
    ASSERT_TRUE(ConnectAndWait(10000));
    EXPECT_FALSE(controller->InterruptedFirmwareWrite()) << "the completed write forgot the copy";
    EXPECT_FALSE(controller->FirmwareMayBeIncomplete());
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, FirmwareCutTest,
    ::testing::Values(FirmwareCutRow{"AtBootPage40", PageAt(proto::kBootBase, 40), false},
                      FirmwareCutRow{"AtFirstMainPage", PageAt(proto::kMainBase, 0), false},
                      // A protected BOOT area is neither erased nor kept: the copy still stands
                      // for the incomplete firmware.
                      FirmwareCutRow{"InPar1WithTheBootAreaProtected", PageAt(proto::kPar1Base, 1), true}),
    [](const auto& p) { return std::string(p.param.name); });

// A write that erased nothing keeps nothing: a factory-defaults write that never got past its
// ping, or whose erase the device refused, leaves no copy that could later replace the unit's
// records (here records whose last bytes an older unit leaves erased).
struct UntouchedRow {
    const char* name;
    const char* fault;
};

void PrintTo(const UntouchedRow& row, std::ostream* os) { *os << row.name; }

class UntouchedWriteTest : public CutWriteTest, public ::testing::WithParamInterface<UntouchedRow> {};

TEST_P(UntouchedWriteTest, LeavesNothingKeptAndTheNextSaveWritesTheUnitsOwnRecord)
{
    const auto eraseRecordEnd = [](QByteArray& bytes) { bytes.replace(512, 104, QByteArray(104, '\xFF')); };
    ASSERT_NO_FATAL_FAILURE(RewriteArea(proto::Area_Par1, proto::kPar1Base, eraseRecordEnd));
    ASSERT_NO_FATAL_FAILURE(RewriteArea(proto::Area_Par2, proto::kPar2Base, eraseRecordEnd));
    ASSERT_NO_FATAL_FAILURE(Connect());
    device->SetFault(*vl::sim::ParseFaultRule(QString::fromLatin1(GetParam().fault)));
    ASSERT_EQ(Write(true, true), Flash_Error);
    device->ClearFaults();
    ASSERT_EQ(RecordBytes(proto::kPar1Base).mid(0, 512), ownRecord.mid(0, 512)) << "the unit untouched";

    ASSERT_NO_FATAL_FAILURE(Reconnect());
    EXPECT_FALSE(controller->InterruptedWriteRestored());
    controller->Parameter_1()->set_lngChannel_ID(11);
    EXPECT_EQ(Write(false), No_Errors);

    const vl::sim::DeviceRecord record = FlashRecords::Read(device->GetFlash());
    EXPECT_EQ(record.vlName, kOwnName);
    EXPECT_EQ(record.ipAddress, kSimDeviceAddress);
    EXPECT_EQ(record.channel, 11);
}

INSTANTIATE_TEST_SUITE_P(Writes, UntouchedWriteTest,
                         ::testing::Values(UntouchedRow{"FailingAtItsFirstPing", "no-reply:cmd=19"},
                                           UntouchedRow{"WithItsEraseRefused", "refuse-erase:cmd=47"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CutWriteTest, FactoryDefaultsFromAFileWithoutAParameterRecordAreRefusedBeforeAnythingIsSent)
{
    QByteArray noRecord = file;
    noRecord.replace(kFilePar1Offset + 472, 4, QByteArray(4, '\xFF'));  // its end-of-record tag
    path = ImageFile(noRecord);
    ASSERT_NO_FATAL_FAILURE(Connect());
    const QByteArray flashBefore = device->GetFlash().Bytes();
    device->ClearLog();

    EXPECT_EQ(Write(true, true), Cannot_Open_File);
    EXPECT_FALSE(controller->WriteRefusedForLostRecords());
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
    EXPECT_EQ(device->GetFlash().Bytes(), flashBefore);
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
}

// A unit running from its backup set would not run what a write puts into its first set: only
// factory defaults are written.
TEST_F(CutWriteTest, AUnitOnItsBackupSetTakesOnlyFactoryDefaults)
{
    ASSERT_TRUE(device->GetFlash().Erase(proto::Area_Par1));
    device->Reboot();
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }, 3000));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_EQ(controller->GeneralInformation()->strWhich_Par(), QStringLiteral("backup"));
    EXPECT_FALSE(controller->InterruptedWriteRestored());

    const QByteArray flashBefore = device->GetFlash().Bytes();
    for (const bool firmware : {false, true}) {
        SCOPED_TRACE(firmware ? "firmware write" : "settings write");
        device->ClearLog();
        controller->Parameter_1()->set_lngChannel_ID(11);
        EXPECT_EQ(Write(firmware), Flash_Error);
        EXPECT_TRUE(controller->WriteRefusedForLostRecords());
        EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
        EXPECT_EQ(device->GetFlash().Bytes(), flashBefore);
    }

    EXPECT_EQ(Write(true, true), No_Errors);
    for (const int area : {proto::Area_Par1, proto::Area_Par2})
        EXPECT_EQ(device->GetFlash().Area(area), file.mid(kFilePar1Offset, 8192)) << "area " << area;
}

}  // namespace
}  // namespace vl::test
