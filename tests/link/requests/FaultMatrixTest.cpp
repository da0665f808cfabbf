// Every write against every fault the simulated device can put on each command the write sends.
// Whatever the fault, a write either reports No_Errors with the device's flash exactly as the
// write defines it, or reports a failure; and once the fault is gone, the same write succeeds.

#include "tests/support/ImageFiles.h"
#include "tests/support/ControllerOnSim.h"

#include "controller/ComponentState.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsParameter_1.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::sim::Fault;
using vl::sim::FaultRule;

constexpr qint64 kMainBytes = 4 * 256 + 100;  // five MAIN pages, the last one partial
constexpr std::size_t kRecordBytesOnPage2 = 104;
constexpr int kSettingsPagesWritten = 3;

enum class Write { Settings, Firmware, Reset };

// A fault set while the write runs: when the device receives the `count`-th request of
// `command` (the fault can bite that request itself).
struct Arm {
    int command;
    int count;
    const char* name;
};
const Arm kAfterErase{proto::Cmd_EraseAll, 1, "AfterErase"};
// The read of BOOT page 7, the first page the firmware write keeps as the device held it.
const Arm kKeptBootPageRead{proto::Cmd_ReadPage, 8, "KeptBootPageRead"};

struct MatrixRow {
    std::string name;
    Write write;
    FaultRule rule;
    std::optional<Arm> arm;  // from the start when empty
    // A fault that leaves every reply valid: the write must succeed.
    bool mustSucceed = false;
};

void PrintTo(const MatrixRow& row, std::ostream* os) { *os << row.name; }

struct Command {
    int code;
    const char* name;
};
const Command kPing{proto::Cmd_Ping, "Ping"};
const Command kErasePar1{proto::Cmd_ErasePar1, "ErasePar1"};
const Command kErasePar2{proto::Cmd_ErasePar2, "ErasePar2"};
const Command kEraseAll{proto::Cmd_EraseAll, "EraseAll"};
const Command kLoadAddress{proto::Cmd_LoadAddress, "LoadAddress"};
const Command kWritePage{proto::Cmd_WritePage, "WritePage"};
const Command kReadPage{proto::Cmd_ReadPage, "ReadPage"};
const Command kReboot{proto::Cmd_Reboot, "Reboot"};

// The commands each write sends to a device that behaves. The pings after a reboot request never
// reach a device that restarts, so the reset sends only the reboot request.
std::vector<Command> CommandsSentBy(Write write)
{
    switch (write) {
    case Write::Settings: return {kPing, kErasePar1, kErasePar2, kLoadAddress, kWritePage, kReadPage, kReboot};
    case Write::Firmware: return {kPing, kEraseAll, kLoadAddress, kWritePage, kReadPage, kReboot};
    case Write::Reset: return {kReboot};
    }
    return {};
}

struct NamedFault {
    Fault fault;
    const char* name;
};
const NamedFault kNak{Fault::Nak, "Nak"};
// The reply comes after the request's wait (kLateMs): the request is given up, its reply dropped
// when it comes, and the requests after it go out behind it. A unit does not swallow a request and
// answer the next: it answers late, or it is gone.
const NamedFault kLate{Fault::Delay, "Late"};
// A unit may restart at a reboot request without acknowledging it (SettingsWrite.h).
const NamedFault kUnacknowledged{Fault::QuietReboot, "Unacknowledged"};
const NamedFault kWrongId{Fault::WrongId, "WrongId"};
const NamedFault kSplit{Fault::SplitReply, "Split"};
const NamedFault kCorruptRead{Fault::CorruptReadBack, "CorruptRead"};
const NamedFault kCloseAfter{Fault::CloseAfter, "CloseAfter"};

// The faults that can bite a request of `command`.
std::vector<NamedFault> FaultsFor(const Command& command)
{
    std::vector<NamedFault> faults{kNak, kLate, kWrongId, kSplit, kCloseAfter};
    if (command.code == proto::Cmd_ReadPage)
        faults.push_back(kCorruptRead);
    if (command.code == proto::Cmd_Reboot)
        faults.push_back(kUnacknowledged);
    return faults;
}

// The wait a row's fault makes run out, and how late a late reply comes: well after that wait,
// well within the time a request waits for the replies the unit still owes (owedReplyWait).
constexpr int kRunsOutMs = 500;
constexpr int kLateMs = 3 * kRunsOutMs;

const char* WriteName(Write write)
{
    switch (write) {
    case Write::Settings: return "Settings";
    case Write::Firmware: return "Firmware";
    case Write::Reset: return "Reset";
    }
    return "";
}

MatrixRow Row(Write write, const Command& command, const NamedFault& fault, bool once, std::optional<Arm> arm = {})
{
    MatrixRow row;
    row.write = write;
    row.rule.fault = fault.fault;
    row.rule.command = command.code;
    if (once)
        row.rule.times = 1;
    if (fault.fault == Fault::Delay)
        row.rule.value = kLateMs;
    row.arm = arm;
    // A restart asked for is one whether or not the unit acknowledged it, in time or late; a
    // write whose passes are verified is complete whatever the reboot request did.
    const bool rebootUnanswered =
        command.code == proto::Cmd_Reboot && (fault.fault == Fault::Delay || fault.fault == Fault::QuietReboot);
    row.mustSucceed = fault.fault == Fault::SplitReply || rebootUnanswered;
    row.name = std::string(WriteName(write)) + "_" + command.name + "_" + fault.name +
               (arm ? std::string("_") + arm->name : "") + (once ? "_Once" : "_Always");
    return row;
}

std::vector<MatrixRow> MatrixRows()
{
    std::vector<MatrixRow> rows;
    for (const Write write : {Write::Settings, Write::Firmware, Write::Reset}) {
        for (const Command& command : CommandsSentBy(write)) {
            for (const NamedFault& fault : FaultsFor(command)) {
                rows.push_back(Row(write, command, fault, true));
                // The firmware write reads the BOOT area before it erases: a fault on the load
                // address or the page read bites there first, so it is also set after the erase.
                const bool readFirst = command.code == proto::Cmd_LoadAddress || command.code == proto::Cmd_ReadPage;
                if (write == Write::Firmware && readFirst)
                    rows.push_back(Row(write, command, fault, true, kAfterErase));
            }
        }
    }
    // A wrong byte read from a BOOT page the firmware write keeps would be written back.
    rows.push_back(Row(Write::Firmware, kReadPage, kCorruptRead, true, kKeptBootPageRead));
    // Faults that bite every time, so that the write's repeats meet them again and again.
    const struct {
        Write write;
        Command command;
        NamedFault fault;
        std::optional<Arm> arm;
    } always[] = {
        {Write::Settings, kPing, kWrongId, {}},
        {Write::Settings, kErasePar2, kNak, {}},
        {Write::Settings, kReadPage, kSplit, {}},
        {Write::Settings, kReadPage, kCorruptRead, {}},
        {Write::Firmware, kEraseAll, kNak, {}},
        {Write::Firmware, kReadPage, kSplit, {}},
        {Write::Firmware, kReadPage, kCorruptRead, kAfterErase},
        {Write::Reset, kReboot, kNak, {}},
        {Write::Reset, kReboot, kSplit, {}},
    };
    for (const auto& a : always)
        rows.push_back(Row(a.write, a.command, a.fault, false, a.arm));
    return rows;
}

// The wait in the timing table that a write spends on a request of `command`.
int& WaitFor(vl::link::LinkTimings& timings, Write write, int command)
{
    switch (command) {
    case proto::Cmd_Ping: return write == Write::Firmware ? timings.firmwarePingWait : timings.settingsPingWait;
    case proto::Cmd_ErasePar1:
    case proto::Cmd_ErasePar2:
    case proto::Cmd_EraseAll: return timings.eraseWait;
    case proto::Cmd_Reboot: return timings.rebootWait;
    default: return timings.requestWait;  // load address, page read and page write
    }
}

// The timings a write runs with. The device runs in this process, so it answers only when the
// process runs; a loaded machine holds the process for hundreds of milliseconds at a time (the
// progress window's first paint falls in the first request's wait). So the waits for replies that
// come are the program's own, and only a wait the row's fault makes run out (a request answered
// late, or with another id) is short, for a quick matrix. The waits after the reboot request
// always run out, as the device restarts: they stay short.
vl::link::LinkTimings WriteTimings(const MatrixRow* faulted)
{
    vl::link::LinkTimings timings = ShortLinkTimings();
    const vl::link::LinkTimings program;
    timings.requestWait = program.requestWait;
    timings.eraseWait = program.eraseWait;
    timings.settingsPingWait = program.settingsPingWait;
    timings.firmwarePingWait = program.firmwarePingWait;
    timings.rebootPingWait = 200;
    timings.rebootWait = kRunsOutMs;
    if (faulted && (faulted->rule.fault == Fault::Delay || faulted->rule.fault == Fault::WrongId))
        WaitFor(timings, faulted->write, *faulted->rule.command) = kRunsOutMs;
    return timings;
}

QString AreaPageName(quint32 address)
{
    const struct {
        quint32 base;
        const char* name;
    } areas[] = {{proto::kMainBase, "MAIN"}, {proto::kPar2Base, "PAR2"}, {proto::kPar1Base, "PAR1"}, {proto::kBootBase, "BOOT"}};
    for (const auto& area : areas)
        if (address >= area.base)
            return QStringLiteral("%1 page %2").arg(QLatin1String(area.name)).arg((address - area.base) / proto::kFlashPageSize);
    return {};
}

QByteArray PageBytes(const ImagePage& page)
{
    return QByteArray(reinterpret_cast<const char*>(page.data()), static_cast<qsizetype>(page.size()));
}

// The controller, logged in, against the simulated device; the row's write runs with its fault,
// then again without it.
class FaultMatrixTest : public ControllerOnSim, public ::testing::WithParamInterface<MatrixRow> {
protected:
    void SetUp() override
    {
        timings = WriteTimings(&GetParam());
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_NO_FATAL_FAILURE(MarkBootPagesOutsideRecords());
        imageBytes = ImageFileBytes(kMainBytes);
        imagePath = HomeFile(QStringLiteral("image.mem"));
        ASSERT_TRUE(WriteFile(imagePath, imageBytes));
        ASSERT_TRUE(LogIn());
        ASSERT_NO_FATAL_FAILURE(Connect());
    }

    void Connect()
    {
        ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); })) << "the device did not come back";
        ASSERT_TRUE(ConnectAndWait(15000));
        ASSERT_EQ(controller->ConnectionState(), vlConnected);
    }

    QByteArray DeviceFlash() const { return *device->GetFlash().Read(proto::kFlashBase, proto::kFlashSize); }

    static void Put(QByteArray& flash, quint32 address, const QByteArray& bytes)
    {
        flash.replace(static_cast<qsizetype>(address - proto::kFlashBase), bytes.size(), bytes);
    }
    static void Erase(QByteArray& flash, quint32 base, quint32 pages)
    {
        Put(flash, base, QByteArray(static_cast<qsizetype>(pages * proto::kFlashPageSize), '\xFF'));
    }

    // A parameter area as the writers leave it: the record (pages 0, 1 and the start of page 2)
    // from `image`, every other byte of the written pages from the file's PAR1 section.
    static void PutParameterPages(QByteArray& flash, quint32 base, const ParImage& image, const ParImage& file, int pages)
    {
        for (int p = 0; p < pages; ++p) {
            ImagePage page = file[static_cast<std::size_t>(p)];
            if (p < 2)
                page = image[static_cast<std::size_t>(p)];
            else if (p == 2)
                std::copy_n(image[2].begin(), kRecordBytesOnPage2, page.begin());
            Put(flash, base + static_cast<quint32>(p) * proto::kFlashPageSize, PageBytes(page));
        }
    }

    // The four bytes of a record's end-of-record tag read as erased flash.
    static bool TagErased(const ImagePage& page, int byte)
    {
        return std::all_of(page.begin() + byte, page.begin() + byte + 4, [](quint8 b) { return b == 0xFF; });
    }
    static bool ParameterRecordErased(const ParImage& image) { return TagErased(image[1], 216); }

    // Makes an edit the write carries (`round` tells the first write from its repeat) and returns
    // the flash the write must leave when it succeeds. A repeat after a write that did not
    // complete puts back what that write read and meant to write where the unit lost it: the
    // BOOT pages outside the records, and each record that now reads as erased.
    QByteArray PrepareWrite(Write write, int round)
    {
        QByteArray flash = DeviceFlash();
        const QString suffix = QString::number(round + 1);
        const bool recordsLost = ParameterRecordErased(bytPar1Image) && ParameterRecordErased(bytPar2Image);
        const auto records = [&](const ParImage& image, const ParImage& first) -> const ParImage& {
            return round > 0 && recordsLost ? first : image;
        };
        switch (write) {
        case Write::Settings: {
            controller->Parameter_1()->set_strVL_Name(QStringLiteral("Quay ") + suffix);
            if (round == 0) {
                firstPar1 = bytPar1Image;
                firstPar2 = bytPar2Image;
            }
            const ParImage noFile{};
            Erase(flash, proto::kPar1Base, proto::kParPages);
            Erase(flash, proto::kPar2Base, proto::kParPages);
            PutParameterPages(flash, proto::kPar1Base, records(bytPar1Image, firstPar1), noFile, kSettingsPagesWritten);
            PutParameterPages(flash, proto::kPar2Base, records(bytPar2Image, firstPar2), noFile, kSettingsPagesWritten);
            break;
        }
        case Write::Firmware: {
            controller->Boot_Block()->set_strCustomer_Name(QStringLiteral("Customer ") + suffix);
            controller->Parameter_1()->set_strVL_Name(QStringLiteral("Quay ") + suffix);
            if (round == 0) {
                firstFlash = flash;
                firstBoot = bytBootImage;
                firstPar1 = bytPar1Image;
                firstPar2 = bytPar2Image;
            }
            Put(flash, proto::kBootBase, firstFlash.left(kBootImagePages * 256));
            const bool bootRecordLost = round > 0 && TagErased(bytBootImage[6], 28);
            const bool defaultsLost = round > 0 && TagErased(bytBootImage[17], 216);
            for (const int p : kRecordBootPages) {
                const bool lost = p < 16 ? bootRecordLost : defaultsLost;
                const BootImage& boot = lost ? firstBoot : bytBootImage;
                Put(flash, BootAddress(p), PageBytes(boot[static_cast<std::size_t>(p)]));
            }
            ParImage filePar1{};
            for (int p = 0; p < kParImagePages; ++p)
                filePar1[static_cast<std::size_t>(p)] = FilePage(imageBytes, kFilePar1Offset + p * 256);
            PutParameterPages(flash, proto::kPar1Base, records(bytPar1Image, firstPar1), filePar1, kParImagePages);
            PutParameterPages(flash, proto::kPar2Base, records(bytPar2Image, firstPar2), filePar1, kParImagePages);
            Erase(flash, proto::kMainBase, proto::kMainMaxPages);
            const qint64 mainPages = (kMainBytes + 255) / 256;
            for (qint64 p = 0; p < mainPages; ++p)
                Put(flash, proto::kMainBase + static_cast<quint32>(p) * 256, PageBytes(FilePage(imageBytes, kFileMainOffset + p * 256)));
            break;
        }
        case Write::Reset: break;  // the flash stays as it is
        }
        return flash;
    }

    FlashResults RunWrite(Write write)
    {
        switch (write) {
        case Write::Settings: return controller->Write_Settings();
        case Write::Firmware: return controller->Write_Flash(false, imagePath, false);
        case Write::Reset: return controller->Write_ResetVL(false);
        }
        return Flash_Error;
    }

    // Every page of the device's flash holds what `expected` holds.
    void ExpectFlash(const QByteArray& expected) const
    {
        QStringList wrong;
        for (quint32 offset = 0; offset < proto::kFlashSize; offset += proto::kFlashPageSize) {
            const quint32 address = proto::kFlashBase + offset;
            if (device->GetFlash().Read(address, proto::kFlashPageSize) != expected.mid(offset, proto::kFlashPageSize))
                wrong << AreaPageName(address);
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " pages differ: " << wrong.mid(0, 8).join(", ").toStdString();
    }

    // The write's result and what it leaves, on a device that may misbehave.
    FlashResults WriteAndCheck(Write write, int round)
    {
        SCOPED_TRACE(round == 0 ? "the write with the fault" : "the write repeated without the fault");
        const QByteArray expected = PrepareWrite(write, round);
        const int boots = device->Boots();
        const FlashResults result = RunWrite(write);
        EXPECT_TRUE(result == No_Errors || result == Flash_Error) << "result " << result;
        EXPECT_EQ(ProgressWindow(), nullptr) << "progress window left on screen";
        EXPECT_FALSE(vl::link::blnCommandBusy);
        EXPECT_FALSE(vl::link::blnWriteFlowRunning);
        if (result == No_Errors || write == Write::Reset) {
            SCOPED_TRACE(result == No_Errors ? "the write reported No_Errors" : "a reset never writes");
            ExpectFlash(expected);
        }
        if (result == No_Errors) {
            EXPECT_NE(controller->ConnectionState(), vlConnected) << "a finished write ends the connection";
            if (write == Write::Reset) {
                EXPECT_TRUE(WaitUntil([&] { return device->Boots() > boots; }, 2000)) << "the device did not restart";
            }
        }
        return result;
    }

    QByteArray imageBytes;
    QString imagePath;
    // What the first write of a row read and meant to write.
    QByteArray firstFlash;
    BootImage firstBoot{};
    ParImage firstPar1{};
    ParImage firstPar2{};
};

TEST_P(FaultMatrixTest, WriteSucceedsExactlyOrFailsAndSucceedsOnceTheFaultIsGone)
{
    const MatrixRow& row = GetParam();
    bool set = false;
    QMetaObject::Connection arming;
    if (row.arm) {
        arming = QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(),
                                  [this, &row, &set, seen = 0](const vl::sim::RequestRecord& request) mutable {
            if (!set && request.code == row.arm->command && ++seen == row.arm->count) {
                device->SetFault(row.rule);
                set = true;
            }
        });
    } else {
        device->SetFault(row.rule);
        set = true;
    }
    device->ClearLog();
    const FlashResults first = WriteAndCheck(row.write, 0);
    QObject::disconnect(arming);
    RecordProperty("first_result", first == No_Errors ? "No_Errors" : std::to_string(first));
    if (row.mustSucceed) {
        EXPECT_EQ(first, No_Errors) << "every reply was valid";
    }
    // The row tests what it names: a fault that bites once has bitten, one that bites always met
    // its command.
    EXPECT_TRUE(set) << "the write never reached the point where the fault is set";
    if (row.rule.times) {
        EXPECT_TRUE(device->Faults().Rules().isEmpty()) << "the fault never bit";
    } else {
        EXPECT_TRUE(device->Log().TcpCodes().contains(*row.rule.command)) << "the command was never sent";
    }
    if (row.rule.fault == Fault::Delay) {
        // The late reply came and was dropped: on a connection still open the unit owes nothing.
        EXPECT_TRUE(WaitUntil([] { return !vl::link::WireBusy(); }, kLateMs + 2000)) << "the late reply stays owed";
    }

    device->ClearFaults();
    vl::link::SetTimings(WriteTimings(nullptr));
    if (controller->ConnectionState() != vlConnected) {
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    EXPECT_EQ(WriteAndCheck(row.write, 1), No_Errors) << "the write repeated without the fault";
}

INSTANTIATE_TEST_SUITE_P(Writes, FaultMatrixTest, ::testing::ValuesIn(MatrixRows()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace vl::test
