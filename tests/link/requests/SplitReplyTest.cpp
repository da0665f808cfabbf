// Replies that reach the PC in pieces, as TCP delivers them from a real unit (a delayed
// acknowledgement, a retransmission, a reply written in two parts), against the program's own
// request timings.
#include "ProgramRequestTimings.h"

#include "tests/link/queries/QueryRecordChecks.h"
#include "tests/support/ControllerOnSim.h"

#include "controller/Download.h"
#include "controller/Flash.h"

#include "platform/SteadyClock.h"

#include <vl_link/clsGeneralInformation.h>

#include <QTimer>

#include <functional>
#include <optional>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::sim::Fault;

// The controller connected to the simulated device with the program's request timings; the
// device's request log starts empty.
class SplitReplyTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings = ProgramRequestTimings();
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(10000));
        device->ClearLog();
    }

    // The next reply to `command` leaves in two sends `gapMs` apart, the first of `at` bytes.
    void Split(int command, qsizetype at, int gapMs)
    {
        device->SetFault(*vl::sim::ParseFaultRule(
            QStringLiteral("split:cmd=%1,times=1,value=%2,at=%3").arg(command).arg(gapMs).arg(at)));
    }
};

QString Joined(const QStringList& parts) { return parts.join(QLatin1Char('|')); }

// ---- every text reader, its reply cut where the network cuts it --------------------------------

struct ReaderCase {
    const char* name;
    int command;
    // The reader knows the keys of its whole reply; a raw code knows only the line's end.
    bool knowsItsKeys;
    // The result, described; empty when the read failed or gave the empty result.
    std::function<QString(clsEthernetController&)> read;
};

QString GeneralInformationRead(clsEthernetController&)
{
    const auto info = CurrentGeneralInformation();
    for (auto set : {&clsGeneralInformation::set_strFirmware_Version, &clsGeneralInformation::set_strFirmware_Date,
                     &clsGeneralInformation::set_strFirmware_Time, &clsGeneralInformation::set_strPrimaryCardFirmwareVersion,
                     &clsGeneralInformation::set_strNICFirmwareVersion,
                     &clsGeneralInformation::set_strStationCardFirmwareVersion})
        ((*info).*set)(QString());
    if (!vl::link::ReadGeneralInformation())
        return {};
    return Joined({info->strFirmware_Version(), info->strFirmware_Date(), info->strFirmware_Time(),
                   info->strPrimaryCardFirmwareVersion(), info->strNICFirmwareVersion(),
                   info->strStationCardFirmwareVersion()});
}

QString BootStatusRead(clsEthernetController&)
{
    CurrentGeneralInformation()->set_blnBoot_Block_Protected(true);
    if (!vl::link::ReadBootStatus())
        return {};
    return YesNo(CurrentGeneralInformation()->blnBoot_Block_Protected());
}

QString WhichParRead(clsEthernetController&)
{
    CurrentGeneralInformation()->set_strWhich_Par(QString());
    if (!vl::link::ReadWhichPar())
        return {};
    return CurrentGeneralInformation()->strWhich_Par();
}

QString RadioCardRead(clsEthernetController&)
{
    const vl::link::PCCardSettings c = vl::link::ReadPCCardSettings();
    QStringList numbers;
    for (const qint32 n : {c.network_type, c.channel_id, c.power_management, c.wep_status, c.wep_index, c.wep_key_size,
                           c.country_code, c.int_antenna, c.which_mac, c.channel_list})
        numbers << QString::number(n);
    return c.vl_name.isEmpty() ? QString() : Joined(QStringList{c.network_name, c.vl_name, c.partner_vl_name} + numbers);
}

template <typename Record>
QString RecordRead(const Record& record)
{
    return IsEmptyRecord(record) ? QString() : Describe(record);
}

template <typename Item>
QString ListRead(const QVector<Item>& items)
{
    return Joined(Describe(items));
}

const ReaderCase kReaders[] = {
    {"GeneralInformation", proto::Cmd_GeneralInformation, true, GeneralInformationRead},
    {"BootStatus", proto::Cmd_BootStatus, true, BootStatusRead},
    {"WhichPar", proto::Cmd_ActiveParameterSet, true, WhichParRead},
    {"RadioCard", proto::Cmd_RadioCard, true, RadioCardRead},
    {"Status", proto::Cmd_Status, true, [](clsEthernetController& c) { return RecordRead(c.Get_Status()); }},
    {"IPSettings", proto::Cmd_IPSettings, true, [](clsEthernetController& c) { return RecordRead(c.Get_IPSettings()); }},
    {"LinkTest", proto::Cmd_LinkTest, true,
     [](clsEthernetController& c) { return RecordRead(c.Get_LinkTest(vl::link::LinkTimings().requestWait)); }},
    // The up time changes from one read to the next: what is compared is that it reads.
    {"SystemTimer", proto::Cmd_SystemTimer, true,
     [](clsEthernetController& c) {
         bool number = false;
         c.Get_SystemTimer().toUInt(&number);
         return number ? QStringLiteral("up time") : QString();
     }},
    {"NetworkScan", proto::Cmd_NetworkScan, true, [](clsEthernetController& c) { return ListRead(c.Get_ScannedNetworks()); }},
    {"PeerScan", proto::Cmd_PeerScan, true, [](clsEthernetController& c) { return ListRead(c.Get_ScannedPeerNetworks()); }},
    {"SendCommand", proto::Cmd_Status, false,
     [](clsEthernetController& c) { return c.Get_SpecificCommand(proto::Cmd_Status, QString()); }},
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class SplitReaderTest : public SplitReplyTest, public ::testing::WithParamInterface<ReaderCase> {};

// The reply is read whole when cut after its header, inside a line or (for a reader that knows
// its keys) at a line's end before them, with gaps from a delayed acknowledgement on Linux to a
// retransmission.
TEST_P(SplitReaderTest, ReadsTheReplyWholeHoweverItIsCut)
{
    const ReaderCase& c = GetParam();
    const QString whole = c.read(*controller);
    ASSERT_FALSE(whole.isEmpty()) << "the reply in one piece was not read";
    const QByteArray text = vl::link::strReply;  // the reply's text as the unit sends it
    const qsizetype headerLine = text.indexOf('\n') + 1;
    ASSERT_GT(headerLine, 0);
    ASSERT_GT(text.size(), headerLine + 3);

    struct Cut {
        const char* name;
        qsizetype at;
        bool atALineEnd;
    };
    const Cut cuts[] = {
        {"after the header", proto::kHeaderSize, false},
        {"inside the first key line", proto::kHeaderSize + headerLine + 3, false},
        {"at the header line's end", proto::kHeaderSize + headerLine, true},
    };
    for (const Cut& cut : cuts) {
        if (cut.atALineEnd && !c.knowsItsKeys)
            continue;
        for (const int gapMs : {25, 60, 250}) {
            SCOPED_TRACE(QStringLiteral("cut %1, %2 ms").arg(QLatin1String(cut.name)).arg(gapMs).toStdString());
            Split(c.command, cut.at, gapMs);
            EXPECT_EQ(c.read(*controller), whole);
            EXPECT_FALSE(device->Faults().Has(Fault::SplitReply)) << "the reply was not split";
        }
    }
    EXPECT_EQ(device->Log().TcpCodes().count(c.command), 1 + (c.knowsItsKeys ? 9 : 6)) << "one request per read";
}

INSTANTIATE_TEST_SUITE_P(Readers, SplitReaderTest, ::testing::ValuesIn(kReaders),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- what the exchange knows -------------------------------------------------------------------

// A reply that never satisfies its rule (the unit sends no "which_par") is taken once the unit has
// sent nothing more for the longer gap, and the exchange says it did not look whole; the same
// reply with its key looked whole.
TEST_F(SplitReplyTest, AReplyTakenAfterTheGapIsKnownNotToHaveLookedWhole)
{
    for (const bool withKey : {true, false}) {
        SCOPED_TRACE(withKey ? "with its key" : "without its key");
        if (!withKey)
            device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("drop-key:cmd=23,times=1,key=which_par")));
        vl::link::Exchange request(vl::link::HoldsKeys({QStringLiteral("which_par")}));
        ASSERT_TRUE(vl::link::StandardRequest(request, proto::Cmd_ActiveParameterSet, {}, timings.requestWait));
        EXPECT_EQ(request.TextLookedWhole(), withKey);
        EXPECT_EQ(request.Text().contains(QLatin1String("which_par: [real]\n")), withKey);
        EXPECT_TRUE(request.Text().endsWith(QLatin1Char('\n')));
    }
}

// ---- every kind of caller meets a reply held for its rest --------------------------------------

// A let-go request made while a text reply is held for its rest goes out once that reply is
// whole; each gets its own reply.
TEST_F(SplitReplyTest, ALetGoRequestWaitsForTheHeldReplyAndEachGetsItsOwn)
{
    ASSERT_TRUE(controller->Set_TurnOnConstantTransmitMode());
    const QString status = Describe(controller->Get_Status());
    device->ClearLog();
    Split(proto::Cmd_Status, proto::kHeaderSize, 250);
    std::optional<bool> off;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code == proto::Cmd_Status && !off)
            QTimer::singleShot(60, [&] { off = controller->Set_TurnOffConstantTransmitMode(); });
    });
    EXPECT_EQ(Describe(controller->Get_Status()), status);
    ASSERT_TRUE(WaitUntil([&] { return off.has_value(); }));
    EXPECT_TRUE(*off);
    EXPECT_FALSE(device->Radio().constantTransmit);
    EXPECT_EQ(device->Log().TcpCodes(), (QVector<int>{proto::Cmd_Status, proto::Cmd_TestSubCommand}));
}

// A request made inside the wait of a reply held for its rest is refused while the reply is on
// the wire (nothing sent) and goes out once it is whole; the outer request keeps its whole reply.
TEST_F(SplitReplyTest, NestedRequestsInsideAHeldReplysWaitNeverCutIt)
{
    const QString status = Describe(controller->Get_Status());
    const QString ip = Describe(controller->Get_IPSettings());
    Split(proto::Cmd_Status, proto::kHeaderSize, 250);
    std::optional<QString> duringTheGap;
    std::optional<QString> afterTheReply;
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code != proto::Cmd_Status || duringTheGap)
            return;
        QTimer::singleShot(30, [&] { duringTheGap = Describe(controller->Get_IPSettings()); });
        QTimer::singleShot(0, [&] {
            WaitUntil([] { return !vl::link::blnPacketPending; }, 3000);
            afterTheReply = Describe(controller->Get_IPSettings());
        });
    });
    EXPECT_EQ(Describe(controller->Get_Status()), status);
    ASSERT_TRUE(WaitUntil([&] { return duringTheGap && afterTheReply; }));
    EXPECT_EQ(*duringTheGap, Describe(IP_Settings{})) << "a request went out while the reply was held";
    EXPECT_EQ(*afterTheReply, ip);
    EXPECT_EQ(device->Log().TcpCodes().count(proto::Cmd_IPSettings), 2) << "the refused request was sent";
}

// Replies whose end their shape tells are not held: a page read at its 256 bytes, an
// acknowledgement at its header, whatever gap cuts them.
TEST_F(SplitReplyTest, FixedShapeRepliesAreCutByTheirShapeWhateverTheGap)
{
    const QByteArray page = device->GetFlash().Read(proto::kBootBase, proto::kFlashPageSize).value_or(QByteArray());
    ASSERT_EQ(page.size(), proto::kFlashPageSize);
    Split(proto::Cmd_LoadAddress, 10, 250);
    ASSERT_TRUE(vl::link::WriteLoadAddress(proto::kBootBase));
    Split(proto::Cmd_ReadPage, proto::kHeaderSize + 100, 250);
    ImagePage read{};
    ASSERT_TRUE(vl::link::ReadBlock(read));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.data()), proto::kFlashPageSize), page);
    EXPECT_FALSE(device->Faults().Has(Fault::SplitReply));
    EXPECT_TRUE(controller->Get_SystemTimer().size() > 0) << "the next request's reply";
}

// A text reply still held when its waiter's time is up is no reply, and its late rest is never
// taken as the next request's reply.
TEST_F(SplitReplyTest, AReplyHeldPastItsWaitIsNoReplyAndItsRestIsNotTheNext)
{
    const QString ip = Describe(controller->Get_IPSettings());
    Split(proto::Cmd_LinkTest, proto::kHeaderSize, 600);
    EXPECT_TRUE(IsEmptyRecord(controller->Get_LinkTest(300)));
    EXPECT_EQ(Describe(controller->Get_IPSettings()), ip);
    Delay(700);  // the link test's rest has come and gone
    EXPECT_EQ(Describe(controller->Get_IPSettings()), ip);
}

// The connection ends while a reply is held for its rest: the request ends at once with no
// reply; it never takes the piece that came as the whole.
TEST_F(SplitReplyTest, AConnectionClosedWhileAReplyIsHeldEndsItsRequestWithNoReply)
{
    Split(proto::Cmd_Status, proto::kHeaderSize + 10, 5000);
    QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(), [&](const vl::sim::RequestRecord& r) {
        if (r.code == proto::Cmd_Status)
            QTimer::singleShot(100, device.get(), [&] { device->PowerOff(); });
    });
    const std::uint32_t start = TickCount();
    vl::link::Exchange request(vl::link::HoldsKeys({QStringLiteral("network_name")}));
    EXPECT_FALSE(vl::link::StandardRequest(request, proto::Cmd_Status, {}, 10000));
    EXPECT_FALSE(request.Answered());
    EXPECT_LT(TicksSince(start), 4000u) << "the wait ran on after the close";
}

}  // namespace
}  // namespace vl::test
