#include "tests/link/firmware/CutWriteFixture.h"

#include <QTimer>

#include <functional>
#include <tuple>
#include <utility>

namespace vl::test {
namespace {

// One of the units that take turns at the fixture's address, while it is switched off.
struct Unit {
    explicit Unit(const char* unitName) : name(unitName) {}

    const char* name;
    std::unique_ptr<vl::sim::Device> device;
    QByteArray boot;    // its BOOT area before any write
    QByteArray record;  // its parameter record before any write
    vl::sim::DeviceRecord identity;
};

// Two units at one address, as spares on a bench at the factory address: X is the fixture's
// unit, Y another with its own MAC, serial number, name and BOOT pages. Only one is on at a time.
class UnitsAtOneAddressTest : public CutWriteTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CutWriteTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(Park(x));
        ASSERT_NO_FATAL_FAILURE(StartDevice([](vl::sim::DeviceConfig& config) {
            config.macAddress = kSpareMac;
            config.serialNumber = QStringLiteral("S-0000777");
            config.vlName = QStringLiteral("Quay 9 West");
        }));
        ASSERT_NO_FATAL_FAILURE(PrepareUnit(7));
        ASSERT_NO_FATAL_FAILURE(Park(y));
        ASSERT_NE(x.identity.macAddress, y.identity.macAddress);
        ASSERT_NE(x.identity.serialNumber, y.identity.serialNumber);
        ASSERT_NE(x.boot.mid(7 * 256), y.boot.mid(7 * 256));
    }

    // Notes what the unit now on holds and switches it off.
    void Park(Unit& unit)
    {
        unit.boot = device->GetFlash().Area(proto::Area_Boot);
        unit.record = RecordBytes(proto::kPar1Base);
        unit.identity = FlashRecords::Read(device->GetFlash());
        device->PowerOff();
        unit.device = std::move(device);
    }

    // The unit now on goes off and `unit` takes its place.
    void SwitchTo(Unit& unit)
    {
        if (controller)
            controller->Disconnect();
        if (device) {
            device->PowerOff();
            on->device = std::move(device);
        }
        device = std::move(unit.device);
        ASSERT_TRUE(device->PowerOn());
        on = &unit;
    }

    // The unit's firmware write, cut when it writes the page at `cutAt`.
    void CutFirmwareWrite(Unit& unit, quint32 cutAt)
    {
        SCOPED_TRACE(unit.name);
        ASSERT_NO_FATAL_FAILURE(SwitchTo(unit));
        ASSERT_NO_FATAL_FAILURE(Connect());
        CutAt(cutAt);
        ASSERT_EQ(Write(true), Flash_Error);
        ASSERT_FALSE(device->Faults().Has(vl::sim::Fault::CutWrite)) << "the link died at the page";
    }

    // The unit's firmware write, cut as its erase goes out: the erase is never answered and the
    // unit goes off. It erased nothing and reads its MAC, but the write counts as cut.
    void CutFirmwareWriteAtItsErase(Unit& unit)
    {
        SCOPED_TRACE(unit.name);
        ASSERT_NO_FATAL_FAILURE(SwitchTo(unit));
        ASSERT_NO_FATAL_FAILURE(Connect());
        vl::sim::FaultRule swallow;
        swallow.fault = vl::sim::Fault::NoReply;
        swallow.command = proto::Cmd_EraseAll;
        swallow.times = 1;
        device->SetFault(swallow);
        const QMetaObject::Connection powerOff = QObject::connect(
            device.get(), &vl::sim::Device::RequestReceived, device.get(), [this](const vl::sim::RequestRecord& record) {
                if (record.code == proto::Cmd_EraseAll)
                    QTimer::singleShot(0, device.get(), [this] { device->PowerOff(); });
            });
        ASSERT_EQ(Write(true), Flash_Error);
        QObject::disconnect(powerOff);
        ASSERT_EQ(device->GetFlash().Area(proto::Area_Boot), unit.boot) << "it erased nothing";
    }

    void Return(Unit& unit)
    {
        ASSERT_NO_FATAL_FAILURE(SwitchTo(unit));
        ASSERT_TRUE(ConnectAndWait(10000));
    }

    // The unit holds its own identity, BOOT pages and settings, and the file's firmware.
    void ExpectItself(const Unit& unit) const
    {
        const vl::sim::DeviceRecord record = FlashRecords::Read(device->GetFlash());
        EXPECT_EQ(record.macAddress, unit.identity.macAddress);
        EXPECT_EQ(record.serialNumber, unit.identity.serialNumber);
        EXPECT_EQ(record.vlName, unit.identity.vlName);
        EXPECT_EQ(device->GetFlash().Area(proto::Area_Boot), unit.boot) << "its own BOOT pages";
        EXPECT_EQ(RecordBytes(proto::kPar1Base), unit.record);
        EXPECT_EQ(RecordBytes(proto::kPar2Base), unit.record);
        EXPECT_EQ(*device->GetFlash().Read(proto::kMainBase, kMainPages * 256), file.mid(kFileMainOffset));
    }

    // The boot block's pages read erased: no unit's identity was written into it.
    bool BootBlockErased() const
    {
        return device->GetFlash().Area(proto::Area_Boot).left(7 * 256) == QByteArray(7 * 256, '\xFF');
    }

    Unit x{"X"};
    Unit y{"Y"};
    Unit* on = nullptr;
};

struct CutPlace {
    const char* name;
    quint32 address;
    bool leavesBootBlockErased;
};

const CutPlace kCutPlaces[] = {
    {"FirstBootPage", PageAt(proto::kBootBase, 0), true},
    {"BootPage40", PageAt(proto::kBootBase, 40), false},
    {"Par1Page1", PageAt(proto::kPar1Base, 1), false},
    {"Main", PageAt(proto::kMainBase, kMainPages / 2), false},
};

class TwoCutWritesTest : public UnitsAtOneAddressTest,
                         public ::testing::WithParamInterface<std::tuple<CutPlace, CutPlace>> {};

// Y's firmware write is cut, then X's; Y returns and is written again, then X. A unit whose boot
// block reads erased takes the one copy that can be its own; while both boot blocks read erased
// neither can be told apart: neither takes a copy or consumes one.
TEST_P(TwoCutWritesTest, EachUnitEndsAsItselfOrTakesNothingWhenItCannotBeToldApart)
{
    const auto& [yCut, xCut] = GetParam();
    ASSERT_NO_FATAL_FAILURE(CutFirmwareWrite(y, yCut.address));
    ASSERT_NO_FATAL_FAILURE(CutFirmwareWrite(x, xCut.address));
    const bool ambiguous = yCut.leavesBootBlockErased && xCut.leavesBootBlockErased;

    for (Unit* unit : {&y, &x}) {
        SCOPED_TRACE(std::string(unit->name) + " returns");
        ASSERT_NO_FATAL_FAILURE(Return(*unit));
        EXPECT_EQ(controller->UnitNotIdentified(), ambiguous);
        if (!ambiguous) {
            EXPECT_TRUE(controller->InterruptedFirmwareWrite());
            EXPECT_EQ(Write(true), No_Errors);
            ExpectItself(*unit);
            continue;
        }
        EXPECT_FALSE(controller->InterruptedWriteRestored());
        EXPECT_FALSE(controller->InterruptedFirmwareWrite());
        EXPECT_TRUE(controller->FirmwareMayBeIncomplete());
        // On neither parameter set and nothing taken: the write is refused as for a unit that
        // may be identified later; factory defaults, the last resort, are written, and the boot
        // block stays erased.
        device->ClearLog();
        EXPECT_EQ(Write(true), Flash_Error);
        EXPECT_TRUE(controller->WriteRefusedForUnitNotIdentified());
        EXPECT_FALSE(controller->WriteRefusedForLostRecords());
        EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
        EXPECT_EQ(Write(true, true), No_Errors);
        EXPECT_TRUE(BootBlockErased()) << "no other unit's boot block";
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, TwoCutWritesTest,
                         ::testing::Combine(::testing::ValuesIn(kCutPlaces), ::testing::ValuesIn(kCutPlaces)),
                         [](const auto& p) {
                             return std::string("Y") + std::get<0>(p.param).name + "ThenX" + std::get<1>(p.param).name;
                         });

// A unit whose boot block and records were erased before (nothing kept for it) meets the copy of
// a settings write cut on another unit, whose boot block reads its MAC: it takes nothing, and the
// other unit still gets its copy.
TEST_F(UnitsAtOneAddressTest, AnErasedUnitTakesNoSettingsCopyOfAUnitThatReadsItsMac)
{
    for (const int area : {proto::Area_Boot, proto::Area_Par1, proto::Area_Par2})
        ASSERT_TRUE(x.device->GetFlash().Erase(area));
    ASSERT_NO_FATAL_FAILURE(SwitchTo(y));
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(PageAt(proto::kPar1Base, 1));
    ASSERT_EQ(Write(false), Flash_Error);

    // The communication log of the connection names the copy that was there, and nothing of it.
    vl::link::blnDiagnostics = true;
    ASSERT_NO_FATAL_FAILURE(Return(x));
    vl::link::blnDiagnostics = false;
    EXPECT_TRUE(controller->UnitNotIdentified());
    EXPECT_FALSE(controller->InterruptedWriteRestored());
    EXPECT_NE(controller->Parameter_1()->strVL_Name(), y.identity.vlName);
    QFile log(HomeFile(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("kept at " + kSimDeviceAddress.toLatin1() + ": settings write, MAC "
                                + y.identity.macAddress.toUpper().toLatin1()))
        << logged.constData();
    EXPECT_FALSE(logged.contains(y.identity.vlName.toLatin1()));
    const QByteArray flashBefore = device->GetFlash().Bytes();
    device->ClearLog();
    EXPECT_EQ(Write(false), Flash_Error);
    EXPECT_TRUE(controller->WriteRefusedForLostRecords()) << "no copy there can be its own";
    EXPECT_FALSE(controller->WriteRefusedForUnitNotIdentified());
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent";
    EXPECT_EQ(device->GetFlash().Bytes(), flashBefore);
    EXPECT_TRUE(controller->FirmwareMayBeIncomplete()) << "its boot block reads erased";

    ASSERT_NO_FATAL_FAILURE(Return(y));
    EXPECT_FALSE(controller->UnitNotIdentified());
    EXPECT_TRUE(controller->InterruptedWriteRestored());
    EXPECT_EQ(Write(false), No_Errors);
    EXPECT_EQ(RecordBytes(proto::kPar1Base), y.record);
    EXPECT_EQ(FlashRecords::Read(device->GetFlash()).vlName, y.identity.vlName);
}


// Y's firmware write is cut at its first BOOT page (Y's boot block reads erased), then X's with
// its erase unanswered: X erased nothing and reads its MAC, but its copy could be the copy of a
// unit whose boot block reads erased. Y cannot be told apart and is told which copies there are;
// completing X's update first (X is identified by its MAC) forgets X's copy, and Y then takes its
// own and is made whole: its MAC, serial number, BOOT pages and settings.
TEST_F(UnitsAtOneAddressTest, CompletingTheOtherUnitsUpdateFirstLetsTheErasedUnitBeRestoredWhole)
{
    ASSERT_NO_FATAL_FAILURE(CutFirmwareWrite(y, PageAt(proto::kBootBase, 0)));
    ASSERT_NO_FATAL_FAILURE(CutFirmwareWriteAtItsErase(x));

    ASSERT_NO_FATAL_FAILURE(Return(y));
    ASSERT_TRUE(controller->UnitNotIdentified());
    const QVector<KeptWriteNotTaken> copies = controller->KeptWritesNotTaken();
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].MAC_Address.toUpper(), y.identity.macAddress.toUpper());
    EXPECT_EQ(copies[1].MAC_Address.toUpper(), x.identity.macAddress.toUpper());
    for (const KeptWriteNotTaken& copy : copies) {
        EXPECT_TRUE(copy.Firmware_Write);
        EXPECT_TRUE(copy.Could_Be_This_Unit);
    }

    ASSERT_NO_FATAL_FAILURE(Return(x));
    EXPECT_FALSE(controller->UnitNotIdentified());
    EXPECT_TRUE(controller->KeptWritesNotTaken().isEmpty());
    EXPECT_TRUE(controller->InterruptedFirmwareWrite());
    EXPECT_EQ(Write(true), No_Errors);
    ExpectItself(x);

    ASSERT_NO_FATAL_FAILURE(Return(y));
    EXPECT_FALSE(controller->UnitNotIdentified());
    EXPECT_TRUE(controller->InterruptedFirmwareWrite());
    EXPECT_EQ(Write(true), No_Errors);
    ExpectItself(y);
}

// A unit whose firmware may be incomplete though no cut firmware write is bound to it: Y after
// the two cuts above (not identified), and a unit whose boot block reads erased in a run that
// kept nothing. Neither is restarted: a reset, and a settings write (which ends with a restart),
// are refused with nothing sent. The firmware update, which completes a unit, is what is left.
enum class Doubt { NotIdentified, BootBlockErasedNothingKept };

struct DoubtRow {
    const char* name;
    Doubt doubt;
};

void PrintTo(const DoubtRow& row, std::ostream* os) { *os << row.name; }

class FirmwareMayBeIncompleteTest : public UnitsAtOneAddressTest, public ::testing::WithParamInterface<DoubtRow> {
protected:
    void MakeYNotIdentified()
    {
        ASSERT_NO_FATAL_FAILURE(CutFirmwareWrite(y, PageAt(proto::kBootBase, 0)));
        ASSERT_NO_FATAL_FAILURE(CutFirmwareWriteAtItsErase(x));
        ASSERT_NO_FATAL_FAILURE(Return(y));
        ASSERT_TRUE(controller->UnitNotIdentified());
    }

    void MakeXsBootBlockErased()
    {
        ASSERT_TRUE(x.device->GetFlash().Erase(proto::Area_Boot));
        ASSERT_NO_FATAL_FAILURE(SwitchTo(x));
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_TRUE(BootBlockErased());
        ASSERT_FALSE(controller->UnitNotIdentified());
        ASSERT_FALSE(controller->InterruptedFirmwareWrite());
    }
};

TEST_P(FirmwareMayBeIncompleteTest, IsNotRestartedAndNothingIsSentButTheFirmwareUpdateGoesAhead)
{
    const DoubtRow& row = GetParam();
    if (row.doubt == Doubt::NotIdentified)
        ASSERT_NO_FATAL_FAILURE(MakeYNotIdentified());
    else
        ASSERT_NO_FATAL_FAILURE(MakeXsBootBlockErased());

    const QByteArray flashBefore = device->GetFlash().Bytes();
    const int boots = device->Boots();
    const std::pair<const char*, std::function<FlashResults()>> refused[] = {
        {"restart, not waiting", [this] { return controller->Write_ResetVL(true); }},
        {"restart", [this] { return controller->Write_ResetVL(false); }},
        {"settings write", [this] { return Write(false); }},
    };
    EXPECT_TRUE(controller->FirmwareMayBeIncomplete());
    for (const auto& [what, write] : refused) {
        SCOPED_TRACE(what);
        device->ClearLog();
        EXPECT_EQ(write(), Flash_Error);
        EXPECT_EQ(controller->WriteRefusedForUnitNotIdentified(), row.doubt == Doubt::NotIdentified);
        EXPECT_EQ(controller->WriteRefusedForErasedBootBlock(), row.doubt == Doubt::BootBlockErasedNothingKept);
        EXPECT_FALSE(controller->WriteRefusedForInterruptedFirmware());
        EXPECT_FALSE(controller->WriteRefusedForLostRecords());
        EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "nothing sent: no reboot, no erase";
        EXPECT_EQ(device->GetFlash().Bytes(), flashBefore);
        EXPECT_EQ(device->Boots(), boots) << "not restarted";
        EXPECT_EQ(controller->ConnectionState(), vlConnected);
    }

    // Y's records were erased by its cut: only factory defaults give it settings, the last resort.
    EXPECT_EQ(Write(true, row.doubt == Doubt::NotIdentified), No_Errors);
    EXPECT_EQ(*device->GetFlash().Read(proto::kMainBase, kMainPages * 256), file.mid(kFileMainOffset));
    EXPECT_TRUE(WaitUntil([this, boots] { return device->Boots() == boots + 1; }, 5000))
        << "the completed firmware update restarted it";
}

INSTANTIATE_TEST_SUITE_P(Units, FirmwareMayBeIncompleteTest,
                         ::testing::Values(DoubtRow{"NotIdentified", Doubt::NotIdentified},
                                           DoubtRow{"BootBlockErasedNothingKept", Doubt::BootBlockErasedNothingKept}),
                         [](const auto& p) { return std::string(p.param.name); });

// An erased unit at the address of another unit's cut settings write: no copy there can be its
// own, and the list says so.
TEST_F(UnitsAtOneAddressTest, ACopyThatCannotBeTheErasedUnitsOwnIsListedAsSuch)
{
    ASSERT_NO_FATAL_FAILURE(SwitchTo(y));
    ASSERT_NO_FATAL_FAILURE(Connect());
    CutAt(PageAt(proto::kPar1Base, 1));
    ASSERT_EQ(Write(false), Flash_Error);
    ASSERT_TRUE(x.device->GetFlash().Erase(proto::Area_Boot));

    ASSERT_NO_FATAL_FAILURE(Return(x));
    ASSERT_TRUE(controller->UnitNotIdentified());
    const QVector<KeptWriteNotTaken> copies = controller->KeptWritesNotTaken();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].MAC_Address.toUpper(), y.identity.macAddress.toUpper());
    EXPECT_FALSE(copies[0].Firmware_Write);
    EXPECT_FALSE(copies[0].Could_Be_This_Unit);
}

}  // namespace
}  // namespace vl::test
