#include "tests/support/ControllerOnSim.h"

#include "controller/ComponentState.h"
#include "controller/SettingsWrite.h"

#include "platform/SteadyClock.h"

#include <vl_link/clsParameter_1.h>

#include <QAbstractItemModel>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::link::frmProgress;
using vl::sim::Fault;
using vl::sim::FaultRule;

FaultRule Rule(Fault fault, std::optional<int> command, std::optional<int> value = {}, std::optional<int> times = {})
{
    FaultRule rule;
    rule.fault = fault;
    rule.command = command;
    rule.value = value;
    rule.times = times;
    return rule;
}

// One task row of the progress window as the operator sees it.
struct RowView {
    QString task;
    QString status;
    QString time;
    bool operator==(const RowView&) const = default;
};

struct WindowView {
    QVector<RowView> rows;
    bool waitCursor = false;
    bool operator==(const WindowView&) const = default;
};

QString Cell(const frmProgress& window, int row, int column)
{
    const QTableWidgetItem* item = window.flxVL()->item(row, column);
    return item ? item->text() : QString();
}

std::optional<WindowView> ViewOfProgressWindow()
{
    const frmProgress* window = ProgressWindow();
    if (!window)
        return std::nullopt;
    WindowView view;
    view.waitCursor = window->isVisible() && window->cursor().shape() == Qt::WaitCursor;
    for (int r = 0; r < window->RowCount(); ++r)
        view.rows.push_back({Cell(*window, r, 1), Cell(*window, r, 2), Cell(*window, r, 3)});
    return view;
}

// Looks at the progress window on every pass of the event loop (the operation's waits run it)
// and, once it has found the window, at every change of its task list, so that a status that
// lasts no wait is seen too. Keeps every view that differs from the one before.
class ProgressRecorder {
public:
    ProgressRecorder()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Take(); });
        m_timer.start(0);
    }

    void Take()
    {
        frmProgress* window = ProgressWindow();
        if (window && window != m_watched) {
            m_watched = window;
            QObject::connect(window->flxVL()->model(), &QAbstractItemModel::dataChanged, window, [this] { Take(); });
        }
        const std::optional<WindowView> view = ViewOfProgressWindow();
        if (view && (views.isEmpty() || views.back() != *view))
            views.push_back(*view);
    }

    // Some view has row `row` with this status.
    bool Saw(int row, const QString& status) const
    {
        return std::any_of(views.begin(), views.end(), [&](const WindowView& v) {
            return row < v.rows.size() && v.rows[row].status == status;
        });
    }

    QVector<WindowView> views;

private:
    QTimer m_timer;
    QPointer<frmProgress> m_watched;
};

const QVector<RowView> kSettingsRows{
    {"Checking for connection", "", "1000"},
    {"Erasing parameter blocks", "", "11000"},
    {"Programing parameters", "", "4500"},
    {"Requesting reboot", "", "2000"},
};

// The rows' texts and times, statuses left out.
QVector<RowView> TasksOf(const WindowView& view)
{
    QVector<RowView> rows = view.rows;
    for (RowView& row : rows)
        row.status.clear();
    return rows;
}

// The requests of one pass that writes both areas: ping, two erases, four per record page.
QVector<int> WritePassCodes()
{
    QVector<int> codes{19, 44, 45};
    for (int page = 0; page < 6; ++page)
        codes << 32 << 34 << 32 << 33;
    return codes;
}

// Passes a write ran: each starts with one ping; pings after the reboot request do not count.
int PassesIn(const QVector<int>& codes)
{
    const auto reboot = std::find(codes.begin(), codes.end(), int{proto::Cmd_Reboot});
    return static_cast<int>(std::count(codes.begin(), reboot, int{proto::Cmd_Ping}));
}

// The controller connected to the simulated device. The states raised while a write runs are
// also kept apart, with the progress window as it was at the last of them.
class SettingsWriteTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings.eraseWait = 1000;
        timings.settingsPingWait = 300;
        timings.rebootPingWait = 200;
        timings.rebootWait = 1000;  // the device acknowledges at once; a loaded machine may be slow
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        onState = [this](ConnectionState s) {
            if (writing) {
                statesDuringWrite.push_back(s);
                windowAtLastEvent = ViewOfProgressWindow();
            }
        };
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(Connect());
    }

    bool Connect() { return ConnectAndWait(15000); }

    // Runs a write with the device's log cleared first; the time it took is kept.
    FlashResults Run(const std::function<FlashResults()>& write)
    {
        device->ClearLog();
        statesDuringWrite.clear();
        windowAtLastEvent.reset();
        writing = true;
        const std::uint32_t start = TickCount();
        const FlashResults result = write();
        elapsedMs = TicksSince(start);
        writing = false;
        return result;
    }
    FlashResults WriteSettings() { return Run([this] { return controller->Write_Settings(); }); }
    FlashResults Reset(bool doNotWait = false)
    {
        return Run([this, doNotWait] { return controller->Write_ResetVL(doNotWait); });
    }

    // The device powers off as soon as it receives request `code` (the request is left unanswered
    // when a no-reply fault is set for it).
    void PowerOffOnRequest(int code)
    {
        powerOffHook = QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(),
                         [this, code](const vl::sim::RequestRecord& record) {
                             if (record.code == code)
                                 QTimer::singleShot(0, device.get(), [this] { device->PowerOff(); });
                         });
    }

    QVector<int> Codes() const { return device->Log().TcpCodes(); }

    // What every write leaves behind, whatever its result.
    void ExpectOperationEnded() const
    {
        EXPECT_EQ(ProgressWindow(), nullptr) << "progress window left on screen";
        EXPECT_FALSE(vl::link::blnCommandBusy);
        EXPECT_FALSE(vl::link::blnWriteFlowRunning);
    }

    QVector<ConnectionState> statesDuringWrite;
    std::optional<WindowView> windowAtLastEvent;
    bool writing = false;
    std::uint32_t elapsedMs = 0;
    QMetaObject::Connection powerOffHook;
};

// ---- the settings write -------------------------------------------------------------------------

struct FileCase {
    const char* name;
    bool fileLoaded;
};

class SettingsWriteContentTest : public SettingsWriteTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsWriteContentTest, WritesNewRecordToPar1AndDownloadedOneToPar2ThenEndsTheConnection)
{
    // Bytes 104-255 of page 2 come from the last firmware file loaded (zeros when none was).
    ImagePage filePage2{};
    if (GetParam().fileLoaded) {
        for (std::size_t i = 0; i < filePage2.size(); ++i)
            filePage2[i] = static_cast<quint8>(0xA0 ^ i);
        vl::link::bytFilePar1Image[2] = filePage2;
    }
    controller->Parameter_1()->set_strVL_Name("Quay 7");
    const ParImage newRecord = bytPar1Image;
    const ParImage downloaded = bytPar2Image;
    ASSERT_NE(newRecord[0], downloaded[0]) << "the change must show in PAR1 only";

    ProgressRecorder recorder;
    ASSERT_EQ(WriteSettings(), No_Errors);

    // The connection ended inside the call: the client heard of it before the result.
    ASSERT_FALSE(statesDuringWrite.isEmpty());
    EXPECT_EQ(statesDuringWrite.back(), vlNotConnected);
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    ExpectOperationEnded();
    EXPECT_EQ(Codes(), WritePassCodes() << proto::Cmd_Reboot);

    const struct {
        quint32 base;
        const ParImage& image;
    } areas[] = {{proto::kPar1Base, newRecord}, {proto::kPar2Base, downloaded}};
    for (const auto& area : areas) {
        EXPECT_EQ(DevicePage(area.base), area.image[0]);
        EXPECT_EQ(DevicePage(area.base + 256), area.image[1]);
        const ImagePage page2 = DevicePage(area.base + 512);
        EXPECT_TRUE(std::equal(page2.begin(), page2.begin() + 104, area.image[2].begin()));
        EXPECT_TRUE(std::equal(page2.begin() + 104, page2.end(), filePage2.begin() + 104)) << "page 2 bytes 104-255";
        ImagePage erased{};
        erased.fill(0xFF);
        for (quint32 p = 3; p < 32; ++p)
            EXPECT_EQ(DevicePage(area.base + p * 256), erased) << "page " << p << " stays erased";
    }

    // The rows as the operator saw them, each task Complete when the connection ended.
    ASSERT_FALSE(recorder.views.isEmpty());
    for (const WindowView& view : recorder.views) {
        EXPECT_EQ(TasksOf(view), kSettingsRows);
        EXPECT_TRUE(view.waitCursor);
    }
    EXPECT_TRUE(recorder.Saw(1, "Active"));
    EXPECT_TRUE(recorder.Saw(2, "Active"));
    ASSERT_TRUE(windowAtLastEvent.has_value()) << "the window is still up when vlNotConnected arrives";
    for (const RowView& row : windowAtLastEvent->rows)
        EXPECT_EQ(row.status, "Complete") << row.task.toStdString();

    // The device came back with the new record, and a reconnect reads it.
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "Quay 7");
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsWriteContentTest,
                         ::testing::Values(FileCase{"NoFirmwareFileLoaded", false}, FileCase{"FirmwareFileLoaded", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsWriteTest, PingNeverAnsweredEndsAfterElevenPassesAndKeepsTheConnection)
{
    device->SetFault(Rule(Fault::NoReply, proto::Cmd_Ping));
    ProgressRecorder recorder;
    EXPECT_EQ(WriteSettings(), Flash_Error);

    EXPECT_EQ(Codes(), QVector<int>(11, proto::Cmd_Ping));
    EXPECT_GE(elapsedMs, 11u * static_cast<std::uint32_t>(timings.settingsPingWait) - 50u);
    EXPECT_TRUE(statesDuringWrite.isEmpty());
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
    ExpectOperationEnded();
    EXPECT_TRUE(recorder.Saw(0, "Failure"));
    EXPECT_FALSE(recorder.Saw(1, "Active"));

    // The connection is still there for a write that works.
    device->ClearFaults();
    EXPECT_EQ(WriteSettings(), No_Errors);
}

struct PassCase {
    const char* name;
    FaultRule rule;
    FlashResults result;
    int passes;
    int failedRow;  // the row the failing passes mark Failure
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

const PassCase kPassCases[] = {
    // The second pass erases PAR1 again.
    {"Par2EraseRefusedOnce", Rule(Fault::RefuseErase, proto::Cmd_ErasePar2, {}, 1), No_Errors, 2, 1},
    {"EraseAlwaysRefused", Rule(Fault::RefuseErase, proto::Cmd_ErasePar1), Flash_Error, 11, 1},
    // Five bad read-backs make the PAR1 writer skip its first page: that pass must not count.
    {"PageSkippedOnce", Rule(Fault::CorruptReadBack, proto::Cmd_ReadPage, 7, 5), No_Errors, 2, 2},
    {"ReadBackAlwaysWrong", Rule(Fault::CorruptReadBack, proto::Cmd_ReadPage, 7), Flash_Error, 11, 2},
};

class SettingsWritePassTest : public SettingsWriteTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(SettingsWritePassTest, FailedPassIsRepeatedAndOnlyAWrittenPassSucceeds)
{
    const PassCase& c = GetParam();
    device->SetFault(c.rule);
    ProgressRecorder recorder;
    EXPECT_EQ(WriteSettings(), c.result);

    const QVector<int> codes = Codes();
    EXPECT_EQ(PassesIn(codes), c.passes);
    EXPECT_TRUE(recorder.Saw(c.failedRow, "Failure"));
    ExpectOperationEnded();
    if (c.result == No_Errors) {
        EXPECT_EQ(codes.mid(codes.size() - 28), WritePassCodes() << proto::Cmd_Reboot) << "the last pass is whole";
        EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    } else {
        EXPECT_FALSE(codes.contains(proto::Cmd_Reboot));
        EXPECT_EQ(controller->ConnectionState(), vlConnected);
        EXPECT_TRUE(statesDuringWrite.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, SettingsWritePassTest, ::testing::ValuesIn(kPassCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsWriteTest, DeviceThatKeepsAnsweringAfterTheRebootRequestStillEndsTheWrite)
{
    device->SetFault(Rule(Fault::PingAfterReboot, {}));
    ProgressRecorder recorder;
    EXPECT_EQ(WriteSettings(), No_Errors);

    QVector<int> rounds;
    for (int i = 0; i < 10; ++i)
        rounds << proto::Cmd_Reboot << proto::Cmd_Ping;
    EXPECT_EQ(Codes(), WritePassCodes() << rounds);
    ASSERT_TRUE(windowAtLastEvent.has_value());
    EXPECT_EQ(windowAtLastEvent->rows.value(3).status, "Complete");
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    ExpectOperationEnded();
}

// ---- a connection lost while the write runs --------------------------------------------------------

struct DropCase {
    const char* name;
    int command;  // the device goes away on receiving this request, leaving it unanswered
    bool restored = false;  // the unit's current set is left erased: the next connection restores it
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

const DropCase kDropCases[] = {
    {"DuringPing", proto::Cmd_Ping},
    {"DuringPar1Erase", proto::Cmd_ErasePar1},
    // PAR1 erased: the unit comes back on its backup set.
    {"DuringPar2Erase", proto::Cmd_ErasePar2, true},
    {"DuringPageWrite", proto::Cmd_WritePage, true},
    {"DuringPageReadBack", proto::Cmd_ReadPage, true},
    {"DuringRebootRequest", proto::Cmd_Reboot},
};

class SettingsWriteDropTest : public SettingsWriteTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(SettingsWriteDropTest, LostConnectionEndsTheWriteAtOnceAndAFreshConnectWritesAgain)
{
    // The waits as the program has them: a write that waited them out would take minutes.
    vl::link::LinkTimings programWaits = timings;
    programWaits.requestWait = vl::link::LinkTimings{}.requestWait;
    programWaits.eraseWait = vl::link::LinkTimings{}.eraseWait;
    programWaits.settingsPingWait = vl::link::LinkTimings{}.settingsPingWait;
    programWaits.rebootPingWait = vl::link::LinkTimings{}.rebootPingWait;
    vl::link::SetTimings(programWaits);

    const ImagePage own = bytPar1Image[0];
    device->SetFault(Rule(Fault::NoReply, GetParam().command, {}, 1));
    PowerOffOnRequest(GetParam().command);
    EXPECT_EQ(WriteSettings(), Flash_Error);
    EXPECT_LT(elapsedMs, 2000u);
    EXPECT_EQ(Codes().back(), GetParam().command);
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    ExpectOperationEnded();

    QObject::disconnect(powerOffHook);
    ASSERT_TRUE(device->PowerOn());
    ASSERT_TRUE(Connect());
    // A unit left without records shows those the cut write kept; the name typed into them is
    // written with them.
    EXPECT_EQ(controller->InterruptedWriteRestored(), GetParam().restored);
    EXPECT_EQ(bytPar1Image[0], own);
    controller->Parameter_1()->set_strVL_Name("After the loss");
    const ImagePage edited = bytPar1Image[0];
    EXPECT_EQ(WriteSettings(), No_Errors);
    EXPECT_EQ(DevicePage(proto::kPar1Base), edited);
}

INSTANTIATE_TEST_SUITE_P(Steps, SettingsWriteDropTest, ::testing::ValuesIn(kDropCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsWriteTest, ConnectionClosedAfterTheLastPageBeforeTheRebootIsNoSuccess)
{
    // The device drops the connection once it has answered the last read-back of the pass.
    const int requestsSoFar = static_cast<int>(Codes().size());
    device->SetFault(Rule(Fault::CloseAfter, {}, requestsSoFar + static_cast<int>(WritePassCodes().size())));
    EXPECT_EQ(WriteSettings(), Flash_Error);
    EXPECT_EQ(Codes(), WritePassCodes());
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    ExpectOperationEnded();
}

// ---- the reset --------------------------------------------------------------------------------------

struct ResetCase {
    const char* name;
    QVector<FaultRule> rules;
    std::optional<int> powerOffOn;
    FlashResults result;
    QVector<int> codes;
};

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

QVector<int> RebootRounds(int rounds)
{
    QVector<int> codes;
    for (int i = 0; i < rounds; ++i)
        codes << proto::Cmd_Reboot << proto::Cmd_Ping;
    return codes;
}

const ResetCase kResetCases[] = {
    // The device acknowledges and drops the connection: the ping cannot go out.
    {"DeviceRestarts", {}, {}, No_Errors, {proto::Cmd_Reboot}},
    // Acknowledged, connection kept, the ping goes unanswered.
    {"DeviceGoesSilent", {Rule(Fault::PingAfterReboot, {}), Rule(Fault::NoReply, proto::Cmd_Ping)}, {}, No_Errors,
     RebootRounds(1)},
    {"DeviceKeepsAnswering", {Rule(Fault::PingAfterReboot, {})}, {}, Flash_Error, RebootRounds(10)},
    // Gone before it acknowledged: nobody knows whether it got the request.
    {"LostBeforeAcknowledgement", {Rule(Fault::NoReply, proto::Cmd_Reboot)}, proto::Cmd_Reboot, Flash_Error,
     {proto::Cmd_Reboot}},
};

class ResetTest : public SettingsWriteTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetTest, ResetSucceedsOnlyWhenTheDeviceStopsAnswering)
{
    const ResetCase& c = GetParam();
    for (const FaultRule& rule : c.rules)
        device->SetFault(rule);
    if (c.powerOffOn)
        PowerOffOnRequest(*c.powerOffOn);

    for (const bool doNotWait : {false, true}) {
        SCOPED_TRACE(doNotWait ? "pDoNotWaitForRestart True" : "pDoNotWaitForRestart False");
        ProgressRecorder recorder;
        EXPECT_EQ(Reset(doNotWait), c.result);
        EXPECT_EQ(Codes(), c.codes);
        ExpectOperationEnded();
        ASSERT_FALSE(recorder.views.isEmpty());
        EXPECT_EQ(TasksOf(recorder.views.front()), (QVector<RowView>{{"Requesting reboot", "", "2000"}}));
        EXPECT_TRUE(recorder.views.front().waitCursor);
        if (c.result == No_Errors) {
            EXPECT_EQ(statesDuringWrite.value(statesDuringWrite.size() - 1, vlConnected), vlNotConnected);
            ASSERT_TRUE(windowAtLastEvent.has_value());
            EXPECT_EQ(windowAtLastEvent->rows.value(0).status, "Complete");
        } else {
            EXPECT_TRUE(recorder.Saw(0, "Failure"));
        }
        if (c.powerOffOn) {
            EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
            break;  // nothing left to reset
        }
        if (c.result == Flash_Error) {
            EXPECT_EQ(controller->ConnectionState(), vlConnected) << "a failed reset keeps the connection";
            continue;
        }
        ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
        device->ClearFaults();
        for (const FaultRule& rule : c.rules)
            device->SetFault(rule);
        ASSERT_TRUE(Connect());
    }
}

TEST_F(SettingsWriteTest, LateRebootAcknowledgementStillCountsAsTheRestart)
{
    // The acknowledgement comes after the reboot wait, then the device drops the connection.
    timings.rebootWait = 50;
    timings.rebootPingWait = 1500;
    vl::link::SetTimings(timings);
    device->SetFault(Rule(Fault::Delay, proto::Cmd_Reboot, 400));
    const int boots = device->Boots();
    EXPECT_EQ(Reset(), No_Errors);
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    EXPECT_TRUE(WaitUntil([&] { return device->Boots() > boots; }));
    ExpectOperationEnded();
}

INSTANTIATE_TEST_SUITE_P(Devices, ResetTest, ::testing::ValuesIn(kResetCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
