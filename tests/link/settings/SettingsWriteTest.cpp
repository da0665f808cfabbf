#include "tests/support/ControllerOnSim.h"
#include "tests/support/OwedEndPings.h"

#include "controller/ComponentState.h"
#include "controller/SettingsWrite.h"

#include "platform/SteadyClock.h"

#include <vl_link/clsParameter_1.h>

#include <QAbstractItemModel>
#include <QLabel>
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
        timings.rebootRoundPause = 50;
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

    // The communication log holds this line.
    // The program's own waits for the reboot request and its pings, the rounds `roundPause` apart
    // and `rounds` at most.
    void UseRebootTimings(int roundPause, int rounds)
    {
        const vl::link::LinkTimings program{};
        timings.rebootWait = program.rebootWait;
        timings.rebootPingWait = program.rebootPingWait;
        timings.rebootRoundPause = roundPause;
        timings.rebootRounds = rounds;
        vl::link::SetTimings(timings);
    }

    bool Logged(const QString& text) const
    {
        QFile file(HomeFile(QStringLiteral("log.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = file.readAll().split('\n');
        return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.endsWith(": " + text.toLatin1()); });
    }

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

// The pass's ping is answered after its check's wait: the pass fails there, and the next pass's
// check waits for that answer instead of sending another ping (any answer to a ping shows the unit
// is there). The write is done, one ping owed at a time; the slower the unit, the more passes'
// checks wait for the same ping.
TEST_F(SettingsWriteTest, APingAnsweredAfterItsChecksWaitIsTheNextChecksAnswer)
{
    for (const int checks : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "answered within " << checks << " checks' waits");
        const int late = (checks - 1) * timings.settingsPingWait + timings.settingsPingWait / 2;
        device->ClearLog();
        device->SetFault(Rule(Fault::Delay, proto::Cmd_Ping, late, 1));
        ProgressRecorder recorder;
        EXPECT_EQ(WriteSettings(), No_Errors);

        EXPECT_GE(elapsedMs, static_cast<std::uint32_t>(late) - 20u);
        ExpectOperationEnded();
        EXPECT_TRUE(recorder.Saw(0, "Failure")) << "the first check was within its wait";
        const QVector<int> codes = Codes();
        const qsizetype firstErase = codes.indexOf(proto::Cmd_ErasePar1);
        ASSERT_GT(firstErase, 0);
        EXPECT_EQ(codes.mid(0, firstErase), QVector<int>{proto::Cmd_Ping}) << "a check sent a ping while one was owed";
        EXPECT_EQ(PassesIn(codes), 1) << "the erases went out more than once";
        ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
        ASSERT_TRUE(Connect());
    }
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
    // The request went out and the link ended before any acknowledgement: the unit restarts at
    // once without acknowledging, or the link dies at the request. Either is the restart.
    {"DeviceRestartsWithoutAcknowledging", {Rule(Fault::QuietReboot, proto::Cmd_Reboot)}, {}, No_Errors,
     {proto::Cmd_Reboot}},
    {"LinkEndsBeforeTheAcknowledgement", {Rule(Fault::NoReply, proto::Cmd_Reboot)}, proto::Cmd_Reboot, No_Errors,
     {proto::Cmd_Reboot}},
};

class ResetTest : public SettingsWriteTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetTest, ResetIsDoneOnceARequestWentOutAndTheDeviceWentDown)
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
            EXPECT_EQ(statesDuringWrite, QVector<ConnectionState>{vlNotConnected}) << "the restart's end, once";
            ASSERT_TRUE(windowAtLastEvent.has_value());
            EXPECT_EQ(windowAtLastEvent->rows.value(0).status, "Complete");
        } else {
            EXPECT_TRUE(recorder.Saw(0, "Failure"));
            EXPECT_TRUE(statesDuringWrite.isEmpty());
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

// With the program's own reboot timings, a unit that acknowledges its reboot request 4 s late
// (past the ping's 3 s, within the unit's 4.5 s) has answered: the restart is confirmed, and the
// reset returns only once the unit went down, not before.
TEST_F(SettingsWriteTest, AnAcknowledgementLaterThanThePingsWaitIsAnAnswer)
{
    const vl::link::LinkTimings program{};
    UseRebootTimings(program.rebootRoundPause, program.rebootRounds);
    ASSERT_TRUE(LogIn(true));
    device->SetFault(Rule(Fault::Delay, proto::Cmd_Reboot, 4000));
    const int boots = device->Boots();

    EXPECT_EQ(Reset(), No_Errors);
    EXPECT_TRUE(device->Boots() > boots || !device->IsOn()) << "the reset returned before the unit restarted";
    EXPECT_FALSE(Logged(QStringLiteral("% Restart not confirmed: the unit went down without acknowledging the reboot request")))
        << "the late acknowledgement was not heard";
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    EXPECT_TRUE(WaitUntil([&] { return device->Boots() == boots + 1 && device->IsOn(); }));
    ExpectOperationEnded();
}

INSTANTIATE_TEST_SUITE_P(Devices, ResetTest, ::testing::ValuesIn(kResetCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- what a reset saw, in the log of the next connection -------------------------------------------

// The log lines of a restart not confirmed or not done, as each case was seen.
const QString kNotConfirmedLine = QStringLiteral(
    "% Restart not confirmed: the connection ended at the reboot request, before the unit acknowledged it; "
    "the request may not have reached the unit");
const QString kWentDownLine =
    QStringLiteral("% Restart not confirmed: the unit went down without acknowledging the reboot request");
const QString kNotSentLine = QStringLiteral("% Reset not done: the connection ended before a reboot request went out");

struct OutcomeLineCase {
    const char* name;
    QStringList faults;
    bool offAtTheOff;  // the unit is in constant transmit and goes off as it receives the "off"
    FlashResults result;
    QString line;
};

void PrintTo(const OutcomeLineCase& c, std::ostream* os) { *os << c.name; }

const OutcomeLineCase kOutcomeLineCases[] = {
    {"UnitKeptAnswering", {"ping-after-reboot"}, false, Flash_Error,
     QStringLiteral("% Reset not done: the unit kept answering after the reboot requests")},
    {"UnitWentDownUnacknowledged", {"no-reply:cmd=31,times=1", "no-reply:cmd=19,times=1"}, false, No_Errors,
     kWentDownLine},
    {"ConnectionEndedAtTheRequest", {"quiet-reboot:times=1"}, false, No_Errors, kNotConfirmedLine},
    {"ConnectionEndedBeforeTheRequest", {"no-reply:cmd=95,times=1"}, true, Flash_Error, kNotSentLine},
};

class OutcomeLineTest : public SettingsWriteTest, public ::testing::WithParamInterface<OutcomeLineCase> {};

// The line says what was seen, and it is in the log of the next connection to the unit (the log
// starts afresh with each connection), once.
TEST_P(OutcomeLineTest, TheLogOfTheNextConnectionSaysWhatTheResetSaw)
{
    const OutcomeLineCase& c = GetParam();
    ASSERT_TRUE(LogIn(true));
    if (c.offAtTheOff) {
        ASSERT_TRUE(controller->Set_TurnOnConstantTransmitMode());
        PowerOffOnRequest(proto::Cmd_TestSubCommand);
    }
    for (const QString& fault : c.faults)
        device->SetFault(*vl::sim::ParseFaultRule(fault));

    EXPECT_EQ(Reset(), c.result);
    EXPECT_TRUE(Logged(c.line));
    QObject::disconnect(powerOffHook);
    if (c.offAtTheOff) {
        ASSERT_TRUE(device->PowerOn());
    }
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
    device->ClearFaults();
    const bool reconnected = controller->ConnectionState() == vlConnected ? Reconnect(15000) : Connect();
    ASSERT_TRUE(reconnected);
    EXPECT_TRUE(Logged(c.line)) << "erased by the reconnection";

    ASSERT_TRUE(Reconnect(15000));
    EXPECT_FALSE(Logged(c.line)) << "told again at a later connection";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, OutcomeLineTest, ::testing::ValuesIn(kOutcomeLineCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the restart at the end of a complete write ---------------------------------------------------

enum class WriteKind { Firmware, Settings };

// How the link ends once every page of the write was written and verified.
enum class LinkEnd {
    UnitRestartsAtOnce,        // the reboot request restarts the unit at once, unacknowledged
    LinkDiesAtTheRequest,      // the request goes unanswered and the unit goes off with the link
    LinkEndsAfterTheLastPage,  // the unit drops the link as it answers the write's last read-back
    UnitGoesQuiet,             // neither the request nor the ping after it is answered; the link stays
};

struct CompleteWriteCase {
    const char* name;
    WriteKind write;
    LinkEnd end;
    bool lock;  // the firmware write is asked to lock the boot area
    QStringList logLines;
};

void PrintTo(const CompleteWriteCase& c, std::ostream* os) { *os << c.name; }

constexpr qint64 kMainBytes = 2 * 256 + 10;  // three MAIN pages, the last one partial
constexpr int kMainPages = 3;


// A link that ends after the last page is seen at the next wait: the reboot request has been
// written by then, unless a lock was asked for, whose wait sees the end first.
const CompleteWriteCase kCompleteWriteCases[] = {
    {"FirmwareUnitRestartsAtOnce", WriteKind::Firmware, LinkEnd::UnitRestartsAtOnce, false, {kNotConfirmedLine}},
    {"FirmwareLinkDiesAtTheRequest", WriteKind::Firmware, LinkEnd::LinkDiesAtTheRequest, false, {kNotConfirmedLine}},
    {"FirmwareLinkEndsAfterTheLastPage", WriteKind::Firmware, LinkEnd::LinkEndsAfterTheLastPage, false,
     {kNotConfirmedLine}},
    {"FirmwareLinkEndsBeforeTheLock", WriteKind::Firmware, LinkEnd::LinkEndsAfterTheLastPage, true,
     {QStringLiteral("% Boot block not locked: the lock was not acknowledged"), kNotSentLine}},
    {"FirmwareUnitGoesQuiet", WriteKind::Firmware, LinkEnd::UnitGoesQuiet, false, {kWentDownLine}},
    {"SettingsUnitRestartsAtOnce", WriteKind::Settings, LinkEnd::UnitRestartsAtOnce, false, {kNotConfirmedLine}},
    {"SettingsLinkDiesAtTheRequest", WriteKind::Settings, LinkEnd::LinkDiesAtTheRequest, false, {kNotConfirmedLine}},
    {"SettingsLinkEndsAfterTheLastPage", WriteKind::Settings, LinkEnd::LinkEndsAfterTheLastPage, false,
     {kNotConfirmedLine}},
    {"SettingsUnitGoesQuiet", WriteKind::Settings, LinkEnd::UnitGoesQuiet, false, {kWentDownLine}},
};

class CompleteWriteTest : public SettingsWriteTest, public ::testing::WithParamInterface<CompleteWriteCase> {
protected:
    void TearDown() override
    {
        QObject::disconnect(readBackHook);
        SettingsWriteTest::TearDown();
    }

    void ArmLinkEnd(const CompleteWriteCase& c)
    {
        switch (c.end) {
        case LinkEnd::UnitRestartsAtOnce: device->SetFault(Rule(Fault::QuietReboot, proto::Cmd_Reboot, {}, 1)); break;
        case LinkEnd::LinkDiesAtTheRequest:
            device->SetFault(Rule(Fault::NoReply, proto::Cmd_Reboot, {}, 1));
            PowerOffOnRequest(proto::Cmd_Reboot);
            break;
        case LinkEnd::LinkEndsAfterTheLastPage: {
            // The pages read back after the write's last erase; the last one ends its pass.
            const int pages = c.write == WriteKind::Firmware ? kBootImagePages + 2 * kParImagePages + kMainPages : 6;
            readBackHook = QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(),
                                            [this, pages, readBacks = 0](const vl::sim::RequestRecord& r) mutable {
                if (r.code >= proto::Cmd_EraseBoot && r.code <= proto::Cmd_EraseAll)
                    readBacks = 0;
                else if (r.code == proto::Cmd_ReadPage && ++readBacks == pages)
                    device->SetFault(Rule(Fault::CloseAfter, proto::Cmd_ReadPage, 0, 1));
            });
            break;
        }
        case LinkEnd::UnitGoesQuiet:
            device->SetFault(Rule(Fault::NoReply, proto::Cmd_Reboot, {}, 1));
            readBackHook = QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(),
                                            [this](const vl::sim::RequestRecord& r) {
                if (r.code == proto::Cmd_Reboot)
                    device->SetFault(Rule(Fault::NoReply, proto::Cmd_Ping, {}, 1));
            });
            break;
        }
    }

    QMetaObject::Connection readBackHook;
};

TEST_P(CompleteWriteTest, IsDoneWhateverTheRestartDidAndTheUnitIsNotHeldForItLater)
{
    const CompleteWriteCase& c = GetParam();
    ASSERT_TRUE(LogIn(true));
    const QByteArray file = ImageFileBytes(kMainBytes);
    const QString image = ImageFile(file);
    controller->Parameter_1()->set_strVL_Name("Quay 9");
    const ImagePage record = bytPar1Image[0];

    ArmLinkEnd(c);
    const FlashResults result = c.write == WriteKind::Firmware
        ? Run([&] { return controller->Write_Flash(false, image, c.lock); })
        : WriteSettings();
    QObject::disconnect(readBackHook);
    QObject::disconnect(powerOffHook);

    EXPECT_EQ(result, No_Errors);
    EXPECT_EQ(statesDuringWrite, QVector<ConnectionState>{vlNotConnected}) << "the connection ends once, as after any restart";
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    ExpectOperationEnded();
    for (const QString& line : c.logLines)
        EXPECT_TRUE(Logged(line)) << line.toStdString();
    // The link ended where the row says.
    EXPECT_EQ(Codes().count(proto::Cmd_Reboot), c.end == LinkEnd::LinkEndsAfterTheLastPage ? 0 : 1);
    EXPECT_FALSE(Codes().contains(proto::Cmd_LockBootBlock));
    if (c.write == WriteKind::Firmware) {
        for (int p = 0; p < kMainPages; ++p)
            EXPECT_EQ(DevicePage(proto::kMainBase + static_cast<quint32>(p) * 256), FilePage(file, kFileMainOffset + p * 256))
                << "MAIN page " << p;
        EXPECT_FALSE(device->GetFlash().BootLocked());
    } else {
        EXPECT_EQ(DevicePage(proto::kPar1Base), record);
    }

    // Back and connected again, the unit has nothing of the write left to complete: Save
    // Settings and Reset VL go ahead.
    if (c.end == LinkEnd::LinkDiesAtTheRequest) {
        ASSERT_TRUE(device->PowerOn());
    }
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
    ASSERT_TRUE(Connect());
    // What the write saw of its end survives the reconnection, which starts the log afresh.
    for (const QString& line : c.logLines)
        EXPECT_TRUE(Logged(line)) << "after the reconnection: " << line.toStdString();
    EXPECT_FALSE(controller->FirmwareMayBeIncomplete());
    EXPECT_FALSE(controller->InterruptedWriteRestored());
    EXPECT_EQ(WriteSettings(), No_Errors);
    EXPECT_FALSE(controller->WriteRefusedForInterruptedFirmware());
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(Reset(), No_Errors);
}

INSTANTIATE_TEST_SUITE_P(Ends, CompleteWriteTest, ::testing::ValuesIn(kCompleteWriteCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- a unit that goes down a while after its acknowledgement ------------------------------------

struct GoDownCase {
    const char* name;
    int goesDownAfterMs;
    int roundPause;
    int rounds;
    FlashResults result;
};

void PrintTo(const GoDownCase& c, std::ostream* os) { *os << c.name; }

const vl::link::LinkTimings kProgramTimings{};

const GoDownCase kGoDownCases[] = {
    // The program's own rounds.
    {"GoesDown100msAfterItsAcknowledgement", 100, kProgramTimings.rebootRoundPause, kProgramTimings.rebootRounds, No_Errors},
    {"GoesDown300msAfterItsAcknowledgement", 300, kProgramTimings.rebootRoundPause, kProgramTimings.rebootRounds, No_Errors},
    {"GoesDown1sAfterItsAcknowledgement", 1000, kProgramTimings.rebootRoundPause, kProgramTimings.rebootRounds, No_Errors},
    // Four rounds 100 ms apart: a unit still up 300 ms after the first request kept answering.
    {"StillAnsweringWhenTheRoundsAreOver", 2000, 100, 4, Flash_Error},
};

class GoDownTest : public SettingsWriteTest, public ::testing::WithParamInterface<GoDownCase> {};

TEST_P(GoDownTest, AResetIsGivenTheTimeARestartTakes)
{
    const GoDownCase& c = GetParam();
    UseRebootTimings(c.roundPause, c.rounds);
    ASSERT_TRUE(LogIn(true));
    device->SetFault(Rule(Fault::LateReboot, proto::Cmd_Reboot, c.goesDownAfterMs));
    const int boots = device->Boots();

    EXPECT_EQ(Reset(), c.result);
    const QString keptAnswering = QStringLiteral("% Reset not done: the unit kept answering after the reboot requests");
    if (c.result == No_Errors) {
        EXPECT_EQ(statesDuringWrite, QVector<ConnectionState>{vlNotConnected});
        EXPECT_FALSE(Logged(keptAnswering));
        EXPECT_TRUE(WaitUntil([&] { return device->Boots() == boots + 1 && device->IsOn(); }));
    } else {
        EXPECT_TRUE(Logged(keptAnswering));
        EXPECT_EQ(Codes(), RebootRounds(c.rounds));
        EXPECT_TRUE(statesDuringWrite.isEmpty());
        EXPECT_EQ(controller->ConnectionState(), vlConnected) << "a reset not done keeps the connection";
    }
    ExpectOperationEnded();
}

INSTANTIATE_TEST_SUITE_P(Units, GoDownTest, ::testing::ValuesIn(kGoDownCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- a unit that stops answering while a write waits for it --------------------------------------

// Watches the progress window's line: when it came and went (and whether it went with its window),
// with the replies the unit had sent by then. The window is found on a pass of the event loop (the
// write's waits run it); the line's coming and going are its own show and hide events.
class NoAnswerRecorder : public QObject {
public:
    NoAnswerRecorder()
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { FindWindow(); });
        m_timer.start(0);
    }

    struct Change {
        std::uint32_t at;
        bool shown;
        bool withWindow;  // gone because its window went
        quint64 replies;  // RepliesReceived by then
    };
    QVector<Change> changes;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Note(true, false);
        // A window going hides its children too: that is the window's end, noted when it goes.
        else if (event->type() == QEvent::Hide && m_window && !m_window->NoAnswerShown())
            Note(false, false);
        return false;
    }

private:
    void FindWindow()
    {
        frmProgress* window = ProgressWindow();
        if (!window || window == m_window)
            return;
        m_window = window;
        window->lblNoAnswer()->installEventFilter(this);
        QObject::connect(window, &QObject::destroyed, this, [this] { Note(false, true); });
    }

    void Note(bool shown, bool withWindow)
    {
        if (shown == m_shown)
            return;
        m_shown = shown;
        changes.push_back({TickCount(), shown, withWindow, vl::link::RepliesReceived()});
    }

    QTimer m_timer;
    QPointer<frmProgress> m_window;
    bool m_shown = false;
};

// How late the line may come or go after its moment: the window looks every 50 ms, and a loaded
// machine delays timers.
constexpr std::uint32_t kLineSlackMs = 250;

// A request of a write was given up while the unit was silent: the moments the line's coming and
// going are judged by (the tick counts of the program and of the simulated unit are one clock).
struct Silence {
    std::uint32_t givenUpAt;  // the request's wait ended unanswered (its own time after it went out)
    std::uint32_t askedAt;    // the unit got the request it answered late then
    int lateMs;               // and answered it this late
};

// The line came once a request of the write was given up unanswered and the unit had sent nothing
// for a check's wait more (`boundMs`), not before, and went when the unit answered, before its
// window did.
void ExpectCameAndWentWithTheAnswer(const NoAnswerRecorder& recorder, const Silence& silence, int boundMs)
{
    ASSERT_EQ(recorder.changes.size(), 2) << "the line came and went once";
    const NoAnswerRecorder::Change& came = recorder.changes[0];
    const NoAnswerRecorder::Change& went = recorder.changes[1];
    ASSERT_TRUE(came.shown);
    // The request went out at most a few milliseconds before the unit got it.
    const auto afterBound = static_cast<std::int32_t>(came.at - silence.givenUpAt) - boundMs;
    EXPECT_GE(afterBound, -20) << "the line came before the unit was silent for the bound after the request was given up";
    EXPECT_LE(afterBound, static_cast<std::int32_t>(kLineSlackMs)) << "the line came long after the bound";
    EXPECT_FALSE(went.withWindow) << "the line stayed until its window went";
    EXPECT_GT(went.replies, came.replies) << "the line went before the unit answered";
    // The simulated unit's timer for a late answer may fire up to 5 % early.
    EXPECT_GE(TicksSince(silence.askedAt, went.at),
              static_cast<std::uint32_t>(silence.lateMs - silence.lateMs / 20 - 10));
}

// The cable pulled during a write and put back a while later. The unit then answers the request it
// got last that late: a swallowed request stays owed (Packets.h), so a unit that came back after
// swallowing some would be out of step, while a cable that comes back lets TCP deliver what waited.
// The simulated unit takes no request while a reply is held back, so every later reply waits too.
// A tidy write's unit answers each request within its wait, an erase as late as a real flash's.
struct CutCase {
    const char* name;
    WriteKind write;
    int lateAt;  // the request whose reply is held back
    bool cut;    // held back for longer than the write's waits; otherwise within the request's wait
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

const CutCase kCutCases[] = {
    // The page write fails twice during the cut; the page is written once the unit answers.
    {"SettingsWriteCutAtAPageWrite", WriteKind::Settings, proto::Cmd_WritePage, true},
    // The pass fails at the erase; the next passes' pings fail until the unit answers.
    {"SettingsWriteCutAtAnErase", WriteKind::Settings, proto::Cmd_ErasePar2, true},
    {"FirmwareWriteCutAtAPageWrite", WriteKind::Firmware, proto::Cmd_WritePage, true},
    {"FirmwareWriteCutAtTheErase", WriteKind::Firmware, proto::Cmd_EraseAll, true},
    // The write's first request, after a long silence, answered within its wait.
    {"TidySettingsWrite", WriteKind::Settings, proto::Cmd_Ping, false},
    {"TidyFirmwareWrite", WriteKind::Firmware, proto::Cmd_LoadAddress, false},
    // An erase that takes longer than a ping may, within its own wait.
    {"SettingsWriteSlowErase", WriteKind::Settings, proto::Cmd_ErasePar1, false},
    {"FirmwareWriteSlowErase", WriteKind::Firmware, proto::Cmd_EraseAll, false},
};

// The wait a write gives the request `code`.
int WaitOf(const vl::link::LinkTimings& timings, int code)
{
    switch (code) {
    case proto::Cmd_ErasePar1: case proto::Cmd_ErasePar2: case proto::Cmd_EraseAll: return timings.eraseWait;
    case proto::Cmd_Ping: return timings.settingsPingWait;
    default: return timings.requestWait;
    }
}

class UnitNotAnsweringTest : public SettingsWriteTest, public ::testing::WithParamInterface<CutCase> {
protected:
    void SetUp() override
    {
        // The write retries during the cut: a request waits this long for the replies still owed.
        timings.owedReplyWait = 200;
        ASSERT_NO_FATAL_FAILURE(SettingsWriteTest::SetUp());
    }

    void TearDown() override
    {
        QObject::disconnect(cutHook);
        SettingsWriteTest::TearDown();
    }

    QMetaObject::Connection cutHook;
};

TEST_P(UnitNotAnsweringTest, TheProgressWindowSaysSoUntilTheUnitAnswersAndTheWriteCompletes)
{
    const CutCase& c = GetParam();
    const int cutMs = 2500;
    const int waitMs = WaitOf(timings, c.lateAt);
    ASSERT_GT(cutMs, waitMs + timings.settingsPingWait + 2 * static_cast<int>(kLineSlackMs));
    // A slow erase takes longer than the ping before a write may.
    const int withinMs = c.lateAt == proto::Cmd_Ping || c.lateAt == proto::Cmd_LoadAddress ? waitMs / 2 : waitMs * 3 / 5;
    ASSERT_TRUE((c.lateAt != proto::Cmd_EraseAll && c.lateAt != proto::Cmd_ErasePar1) || withinMs > timings.settingsPingWait);
    const QByteArray file = ImageFileBytes(kMainBytes);
    const QString image = ImageFile(file);
    controller->Parameter_1()->set_strVL_Name("Pier 4");
    const ImagePage record = bytPar1Image[0];

    // The unit last answered longer ago than any wait of the write's: a silence alone says nothing.
    ASSERT_TRUE(WaitUntil([&] { return TicksSince(vl::link::lngLastRXTime) > static_cast<std::uint32_t>(2 * timings.settingsPingWait); }, 5000));
    const int lateMs = c.cut ? cutMs : withinMs;
    device->SetFault(Rule(Fault::Delay, c.lateAt, lateMs, 1));
    // When the unit got the request held back.
    std::optional<std::uint32_t> askedAt;
    cutHook = QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(),
                               [&](const vl::sim::RequestRecord& r) {
                                   if (!askedAt && r.code == c.lateAt)
                                       askedAt = TickCount();
                               });

    NoAnswerRecorder recorder;
    const FlashResults result = c.write == WriteKind::Firmware
        ? Run([&] { return controller->Write_Flash(false, image, false); })
        : WriteSettings();
    QObject::disconnect(cutHook);

    EXPECT_EQ(result, No_Errors);
    ASSERT_FALSE(statesDuringWrite.isEmpty());
    EXPECT_EQ(statesDuringWrite.back(), vlNotConnected);
    ExpectOperationEnded();
    ASSERT_TRUE(askedAt.has_value());
    if (c.cut)
        ExpectCameAndWentWithTheAnswer(recorder, {*askedAt + static_cast<std::uint32_t>(waitMs), *askedAt, lateMs},
                                       timings.settingsPingWait);
    else
        EXPECT_TRUE(recorder.changes.isEmpty()) << "a unit that answered within the request's wait was said not to answer";

    // The unit holds what the write wrote.
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "Pier 4");
    EXPECT_EQ(DevicePage(proto::kPar1Base), record);
    if (c.write != WriteKind::Firmware)
        return;
    for (int p = 0; p < kMainPages; ++p)
        EXPECT_EQ(DevicePage(proto::kMainBase + static_cast<quint32>(p) * 256), FilePage(file, kFileMainOffset + p * 256))
            << "MAIN page " << p;
}

INSTANTIATE_TEST_SUITE_P(Cuts, UnitNotAnsweringTest, ::testing::ValuesIn(kCutCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A reset that waits for the wire behind a reply the unit owes says so while the unit is silent,
// and asks for the restart once the unit has answered.
TEST_F(SettingsWriteTest, AResetWaitingForASilentUnitSaysSoUntilItAnswers)
{
    const int lateMs = 1500;
    device->SetFault(Rule(Fault::Delay, proto::Cmd_Ping, lateMs, 1));
    const std::uint32_t pingedAt = TickCount();
    ASSERT_FALSE(vl::link::CheckConnection(50)) << "the ping's answer is owed";

    NoAnswerRecorder recorder;
    EXPECT_EQ(Reset(), No_Errors);
    EXPECT_EQ(Codes(), QVector<int>{proto::Cmd_Reboot});
    ExpectOperationEnded();
    // The ping was given up 50 ms after it went out; the unit silent since it was asked.
    ExpectCameAndWentWithTheAnswer(recorder, {pingedAt + 50, pingedAt, lateMs}, timings.settingsPingWait);
}

// Once a reboot request went out, the unit's silence is the restart asked for: a unit that goes
// down without acknowledging, and stays silent for longer than the line's bound, is not said to be
// one that does not answer.
TEST_F(SettingsWriteTest, AUnitSilentAfterItsRebootRequestIsNotSaidToBeOneThatDoesNotAnswer)
{
    timings.rebootPingWait = 3 * timings.settingsPingWait;
    vl::link::SetTimings(timings);
    // Neither the reboot request nor the ping after it is answered; the link stays.
    const QMetaObject::Connection quietAtReboot = QObject::connect(
        device.get(), &vl::sim::Device::RequestReceived, device.get(), [this](const vl::sim::RequestRecord& r) {
            if (r.code == proto::Cmd_Reboot)
                device->SetFault(Rule(Fault::NoReply, proto::Cmd_Ping, {}, 1));
        });
    for (const bool settingsWrite : {true, false}) {
        SCOPED_TRACE(settingsWrite ? "the settings write" : "the reset");
        device->SetFault(Rule(Fault::NoReply, proto::Cmd_Reboot, {}, 1));
        NoAnswerRecorder recorder;
        EXPECT_EQ(settingsWrite ? WriteSettings() : Reset(), No_Errors);
        EXPECT_GE(elapsedMs, static_cast<std::uint32_t>(timings.rebootPingWait)) << "the unit was silent that long";
        EXPECT_TRUE(recorder.changes.isEmpty());
        ExpectOperationEnded();
        device->ClearFaults();
        ASSERT_TRUE(Connect());
    }
    QObject::disconnect(quietAtReboot);
}

// ---- a write right after a query whose reply's end pings the unit still owes ----------------------

struct OwedEndPingCase {
    const char* name;
    WriteKind write;
    OwedEndPings owed;
    // The unit answers each ping this many eighths of the ping before a write's wait late: 2.5, 3
    // or 3.5 s of the program's 4 s.
    int lateEighths;
};

void PrintTo(const OwedEndPingCase& c, std::ostream* os) { *os << c.name; }

const OwedEndPingCase kOwedEndPingCases[] = {
    {"SettingsAfterOnePingOwed_2500", WriteKind::Settings, OwedEndPings::One, 5},
    {"SettingsAfterOnePingOwed_3500", WriteKind::Settings, OwedEndPings::One, 7},
    {"SettingsAfterTwoPingsOwed_3000", WriteKind::Settings, OwedEndPings::Two, 6},
    {"SettingsAfterTwoPingsOwed_3500", WriteKind::Settings, OwedEndPings::Two, 7},
    {"FirmwareAfterTwoPingsOwed_3500", WriteKind::Firmware, OwedEndPings::Two, 7},
};

class OwedEndPingWriteTest : public SettingsWriteTest, public ::testing::WithParamInterface<OwedEndPingCase> {
protected:
    FlashResults Write(const QString& image)
    {
        return GetParam().write == WriteKind::Firmware ? Run([&] { return controller->Write_Flash(false, image, false); })
                                                       : WriteSettings();
    }
};

// The write's connection check takes the answer to the last ping the unit owes instead of sending
// another, and its wait runs afresh while the unit answers what it owed ahead: the write is done
// within the owed pings' time plus the tidy write's, with no ping of its own before its erase, and
// the unit holds what it wrote.
TEST_P(OwedEndPingWriteTest, IsDoneBehindTheOwedPingsAnswers)
{
    const OwedEndPingCase& c = GetParam();
    const QString image = ImageFile(ImageFileBytes(kMainBytes));
    controller->Parameter_1()->set_strVL_Name("Tidy");
    ASSERT_EQ(Write(image), No_Errors);
    const std::uint32_t tidyMs = elapsedMs;
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
    ASSERT_TRUE(Connect());

    const int lateMs = timings.settingsPingWait * c.lateEighths / 8;
    const int owedPings = c.owed == OwedEndPings::One ? 1 : 2;
    // A firmware write reads the unit's boot area first: those reads wait for the owed answers,
    // and its check then pings a unit that owes nothing, answered as late.
    const int ownPings = c.write == WriteKind::Firmware ? 1 : 0;
    // What the unit takes from the query on (it takes the owed pings after the query returned).
    QVector<int> taken;
    const QMetaObject::Connection taking = QObject::connect(device.get(), &vl::sim::Device::RequestReceived, device.get(),
                                                            [&taken](const vl::sim::RequestRecord& r) { taken << r.code; });
    ArrangeOwedEndPings(*device, c.owed, lateMs);
    if (c.owed == OwedEndPings::One)
        EXPECT_FALSE(controller->Get_Status().Network_Name.isEmpty());
    else
        EXPECT_EQ(controller->Get_IPSettings().IP_Address, kSimDeviceAddress);
    ASSERT_TRUE(vl::link::WireBusy()) << "no end ping owed when the query returned";
    controller->Parameter_1()->set_strVL_Name("Pier 5");
    EXPECT_EQ(Write(image), No_Errors);

    // The owed answers come one after the other; the unit's reboot request is answered at once.
    EXPECT_LE(elapsedMs, tidyMs + static_cast<std::uint32_t>((owedPings + ownPings) * lateMs + 300))
        << "the tidy write: " << tidyMs << " ms";
    QObject::disconnect(taking);
    const qsizetype firstErase = std::find_if(taken.begin(), taken.end(), [](int code) {
                                     return code >= proto::Cmd_EraseBoot && code <= proto::Cmd_EraseAll;
                                 }) - taken.begin();
    ASSERT_LT(firstErase, taken.size());
    EXPECT_EQ(taken.mid(0, firstErase).count(proto::Cmd_Ping), owedPings + ownPings) << "a check pinged while the unit owed a ping";
    device->ClearFaults();
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "Pier 5");
}

INSTANTIATE_TEST_SUITE_P(Rows, OwedEndPingWriteTest, ::testing::ValuesIn(kOwedEndPingCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
