#include "bench/BenchRun.h"

#include "bench/BenchApplication.h"
#include "bench/DiscoveryFloor.h"
#include "bench/FloorClient.h"
#include "bench/UdpCounters.h"
#include "sim/Fault.h"
#include "sim/FirmwareImage.h"

#include "controller/Timings.h"

#include "common/MasterLoginPassPhrase.h"

#include <vl_link/Protocol.h>
#include <vl_link/VL_Block.h>
#include <vl_link/clsEthernetController.h>

#include <QTimer>

#include <algorithm>

namespace vl::bench {

namespace p = vl::protocol;

namespace {

// A gap between requests at least this long is a wait: no request was in flight in it.
constexpr qint64 kWaitGapNs = 50'000'000;
// Bounds for the harness's own waits; a healthy run never comes near them.
constexpr int kConnectLimitMs = 30000;
constexpr int kReplyLimitMs = 5000;
constexpr int kBootLimitMs = 15000;
// How late the unit of the save after a query answers each ping.
constexpr int kLatePingMs = 3000;

QString ResultName(vl::FlashResults result)
{
    switch (result) {
    case vl::No_Errors: return QStringLiteral("No_Errors");
    case vl::User_Stopped: return QStringLiteral("User_Stopped");
    case vl::Flash_Error: return QStringLiteral("Flash_Error");
    case vl::Cannot_Open_File: return QStringLiteral("Cannot_Open_File");
    case vl::VL_Not_Present: return QStringLiteral("VL_Not_Present");
    case vl::Incorrect_Permissions: return QStringLiteral("Incorrect_Permissions");
    case vl::DLL_Not_Logged_In: return QStringLiteral("DLL_Not_Logged_In");
    }
    return QString::number(result);
}

QString ShortMs(double ms) { return QString::number(ms, 'f', 1) + QStringLiteral(" ms"); }

// The pings the device received since its log was cleared.
int LoggedPings(const vl::sim::Device& device)
{
    const QVector<vl::sim::RequestRecord>& logged = device.Log().Entries();
    return static_cast<int>(std::count_if(logged.begin(), logged.end(), [](const vl::sim::RequestRecord& r) {
        return r.transport == vl::sim::RequestRecord::Transport::Tcp && r.code == p::Cmd_Ping;
    }));
}

}  // namespace

BenchRun::BenchRun(const BenchOptions& options) : m_options(options) {}

BenchRun::~BenchRun() { m_controller.reset(); }

QString BenchRun::Name(Operation operation) const
{
    switch (operation) {
    case Operation::Connect: return QStringLiteral("connect to connected");
    case Operation::ConnectLeavingOut: return QStringLiteral("connect, keys left out");
    case Operation::ConnectNulEnded: return QStringLiteral("connect, NUL after every packet");
    case Operation::Settings: return QStringLiteral("Write_Settings");
    case Operation::SettingsAfterQuery:
        return QStringLiteral("save right after a query, its end ping owed, pings %1 s late").arg(kLatePingMs / 1000);
    case Operation::Firmware: return QStringLiteral("Write_Flash, 1024 MAIN pages");
    case Operation::Discovery:
        return QStringLiteral("discovery, %1 scans, %2 devices").arg(m_options.numberOfScans).arg(m_options.devices);
    }
    return {};
}

bool BenchRun::Start(QString* problem)
{
    if (!m_dir.isValid()) {
        *problem = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    vl::sim::DeviceConfig target = vl::sim::DeviceConfig::ForIndex(0);
    target.rebootMs = m_options.rebootMs;
    m_sim.AddDevice(target);
    m_sim.AddDevices(m_options.devices - 1);
    if (!m_sim.Start(problem))
        return false;
    for (int i = 0; i < m_sim.Count(); ++i)
        m_timeline.Watch(m_sim.At(i));
    m_firmwareFile = m_dir.filePath(QStringLiteral("bench.mem"));
    return vl::sim::WriteFirmwareImageFile(m_firmwareFile, Target().GetFlash().Bytes(), QString(), problem);
}

void BenchRun::Run()
{
    // The floor binds the reply port that the controller's discovery holds from its creation on.
    MeasureDiscoveryFloors();

    m_controller = std::make_unique<vl::clsEthernetController>();
    connect(m_controller.get(), &vl::clsEthernetController::ConnectionChanged, this,
            [this](vl::ConnectionState state) { OnConnectionChanged(state); });
    m_controller->LogIn(vl::MasterLoginPassPhrase(), false);

    for (int round = 0; round < m_options.rounds; ++round) {
        MeasureDiscovery(round);
        MeasureConnect(Operation::ConnectLeavingOut);
        MeasureConnect(Operation::ConnectNulEnded);
        MeasureConnect();
        MeasureWrite(Operation::Settings);
        if (m_state != vl::vlConnected)
            MeasureConnect();
        MeasureWrite(Operation::SettingsAfterQuery);
        if (m_state != vl::vlConnected)
            MeasureConnect();
        MeasureWrite(Operation::Firmware);
        if (m_state == vl::vlConnected)
            m_controller->Disconnect();
        WaitForDeviceOn(kBootLimitMs);
    }
}

void BenchRun::MeasureDiscoveryFloors()
{
    DiscoveryFloor floor;
    QString problem;
    if (!floor.Bind(&problem)) {
        m_discoveryFloorNotes << QStringLiteral("discovery floor: reply port not bound: ") + problem;
        return;
    }
    for (int round = 0; round < m_options.rounds; ++round) {
        Span total;
        for (int scan = 0; scan < m_options.numberOfScans; ++scan) {
            const Instant before = Now();
            const int replies = floor.Scan(m_options.devices, kReplyLimitMs);
            total += Span::Between(before, Now());
            if (replies < m_options.devices)
                m_discoveryFloorNotes << QStringLiteral("discovery floor: %1 of %2 replies in a scan")
                                             .arg(replies)
                                             .arg(m_options.devices);
        }
        m_discoveryFloors.push_back(total);
    }
    floor.Release();
}

void BenchRun::MeasureDiscovery(int round)
{
    Measurement m;
    m.operation = Name(Operation::Discovery);
    const qsizetype boxes = m_boxes.Prompts().size();
    QVector<VL_Block> blocks;
    qint32 timeBetweenScans = m_options.timeBetweenScans;
    qint32 numberOfScans = m_options.numberOfScans;

    const UdpCounters countersBefore = ReadUdpCounters();
    m_timeline.Begin();
    const qint32 found = m_controller->Get_VLTable(blocks, timeBetweenScans, numberOfScans);
    m_timeline.End();
    const qint64 dropped = RcvbufErrorsBetween(countersBefore, ReadUdpCounters());

    m.whole = m_timeline.Whole();
    m.roundTrips = m_timeline.Count(p::Cmd_Discovery);
    m.roundTripText = QStringLiteral("%1 broadcasts, a reply from each device").arg(numberOfScans);
    m.fixed.push_back({QStringLiteral("Delay between scans, %1 x %2 ms").arg(numberOfScans).arg(timeBetweenScans),
                       static_cast<double>(numberOfScans) * timeBetweenScans});
    m.waits = m_timeline.Waits(kWaitGapNs, true, m_cpu);
    // The replies of a scan are handled inside its Delay; what the scans add to their Delays
    // shows in their spacing.
    const std::vector<qint64> scans = m_timeline.BurstStarts(kWaitGapNs);
    QStringList spacing;
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const qint64 next = i + 1 < scans.size() ? scans[i + 1] : m_timeline.Marks().back().at.wallNs;
        spacing << QString::number(Ms(next - scans[i]), 'f', 1);
    }
    m.breakdown << QStringLiteral("scans reached the devices %1 ms apart, the last one %2 ms before the return;")
                       .arg(spacing.mid(0, spacing.size() - 1).join(QStringLiteral(", ")), spacing.value(spacing.size() - 1))
                << QStringLiteral("the replies are handled inside the Delays, so the protocol time is what the Delays")
                << QStringLiteral("take beyond %1 ms each (the timer's wake-up);").arg(timeBetweenScans)
                << QStringLiteral("found %1 of %2 devices; the lab's RcvbufErrors rose by %3 over the run")
                       .arg(found)
                       .arg(m_options.devices)
                       .arg(dropped < 0 ? QStringLiteral("n/a") : QString::number(dropped));
    m.available = found == m_options.devices;
    if (!m.available)
        m.notes << QStringLiteral("found %1 of %2 devices").arg(found).arg(m_options.devices);
    if (dropped > 0)
        m.notes << QStringLiteral("the lab's RcvbufErrors rose by %1 over the run: replies dropped unread").arg(dropped);
    if (static_cast<std::size_t>(round) < m_discoveryFloors.size()) {
        m.floor = m_discoveryFloors[static_cast<std::size_t>(round)];
        m.floorMeasured = true;
    }
    m.notes << m_discoveryFloorNotes;
    NoteMessageBoxes(m, boxes);
    m_runs[Index(Operation::Discovery)].push_back(m);
}

void BenchRun::MeasureConnect(Operation operation)
{
    if (m_state == vl::vlConnected)
        m_controller->Disconnect();
    WaitForDeviceOn(kBootLimitMs);
    Measurement m;
    m.operation = Name(operation);
    const qsizetype boxes = m_boxes.Prompts().size();
    vl::sim::Device& device = Target();
    Target().ClearLog();
    SetFaults(operation);

    // Without a MAC address, as the manual address dialog connects: the lab's device addresses are
    // local addresses of its loopback, and the host route that a MAC address brings would take
    // them away from it (a /32 route outranks the lab's local /24), so the connect would time out.
    m_timeline.Begin();
    m_controller->Connect(device.Address().toString(), QString(), QString());
    WaitForConnectionEnd(kConnectLimitMs);
    m_timeline.End();

    m.whole = m_timeline.Whole();
    m.roundTrips = static_cast<int>(Target().Log().Entries().size());
    const vl::link::LinkTimings& t = vl::link::Timings();
    m.fixed.push_back({QStringLiteral("connection timers: attempt %1 ms, TCP %2 ms + %3 ms")
                           .arg(t.attemptFirstTick)
                           .arg(t.tcpFirstTick)
                           .arg(t.tcpWhileClosed),
                       static_cast<double>(t.attemptFirstTick + t.tcpFirstTick + t.tcpWhileClosed)});
    // An address given alone is first asked for with a discovery request; from the unit's answer
    // on, the link listens on for the answers window, in case a second unit answers there.
    const QVector<vl::sim::RequestRecord>& logged = Target().Log().Entries();
    const bool asked = std::any_of(logged.begin(), logged.end(), [](const vl::sim::RequestRecord& r) {
        return r.transport == vl::sim::RequestRecord::Transport::Udp && r.code == p::Cmd_Discovery;
    });
    if (asked) {
        m.fixed.push_back({QStringLiteral("answers window after the unit's answer to the connection's discovery request"),
                           static_cast<double>(t.addressAnswersWindow)});
        m.notes << QStringLiteral("the floor leaves out the discovery request: only the component's port receives its answers");
    }
    NoteConnectLead(m);
    m.waits = m_timeline.Waits(kWaitGapNs, true, m_cpu);
    m.steps = m_timeline.Steps();
    m.available = m_state == vl::vlConnected;
    if (!m.available)
        m.notes << QStringLiteral("ended in state %1").arg(m_state);
    else
        MeasureFloor(m, true);
    NoteMessageBoxes(m, boxes);
    device.ClearFaults();
    m_runs[Index(operation)].push_back(m);
}

// Where the time before the first TCP request went: the attempt timer's first tick up to the
// discovery request, then its answers window, the TCP timers and the TCP connect.
void BenchRun::NoteConnectLead(Measurement& m) const
{
    const std::vector<Timeline::Mark>& marks = m_timeline.Marks();
    const auto request = [&marks](bool discovery) {
        return std::find_if(marks.begin(), marks.end(), [discovery](const Timeline::Mark& mark) {
            return mark.code >= 0 && (mark.code == p::Cmd_Discovery) == discovery;
        });
    };
    const auto probe = request(true);
    const auto first = request(false);
    if (probe == marks.end() || first == marks.end()) {
        m.notes << QStringLiteral("from Connect to the first request: %1 (the timers, the TCP connect)")
                       .arg(ShortMs(Ms(m_timeline.Lead().Ns())));
        return;
    }
    m.notes << QStringLiteral("from Connect to the discovery request: %1 (the attempt timer's first tick); from there to "
                              "the first TCP request: %2 (the answers window, the TCP timers, the TCP connect)")
                   .arg(ShortMs(Ms(probe->at.wallNs - marks.front().at.wallNs)),
                        ShortMs(Ms(first->at.wallNs - probe->at.wallNs)));
}

// The fixed parts of a write: its lead (the checks and the progress window), the pause after
// each erase of the whole flash, the reboot wait after the last reboot request, and the progress
// window's own events (painting, its animation) between those.
void BenchRun::CountWriteFixedParts(Measurement& m, Operation operation, const Stretch& lead) const
{
    std::vector<Stretch> stretches{lead};
    const QString leadText = [operation] {
        switch (operation) {
        case Operation::Firmware: return QStringLiteral("up to the first request: checks, file load, progress window");
        case Operation::SettingsAfterQuery:
            return QStringLiteral("Write_Settings from its call to its first wait: checks, progress window");
        default: return QStringLiteral("up to the first request: checks, progress window");
        }
    }();
    m.fixed.push_back({leadText, Ms(lead.Ns())});
    if (const std::vector<Stretch> erases = m_timeline.FromEach(p::Cmd_EraseAll); !erases.empty()) {
        qint64 ns = 0;
        for (const Stretch& erase : erases)
            ns += erase.Ns();
        m.fixed.push_back({QStringLiteral("from the erase of all areas to the next request (the pause after it), %1x")
                               .arg(erases.size()),
                           Ms(ns)});
        stretches.insert(stretches.end(), erases.begin(), erases.end());
    }
    if (const std::optional<Stretch> reboot = m_timeline.FromLast(p::Cmd_Reboot)) {
        m.fixed.push_back({QStringLiteral("reboot wait: from the last reboot request to the return"), Ms(reboot->Ns())});
        stretches.push_back(*reboot);
    }
    const Stretch whole{m_timeline.Marks().front().at.wallNs, m_timeline.Marks().back().at.wallNs};
    qint64 progressNs = 0;
    int progressEvents = 0;
    for (const BenchApplication::Interval& event : BenchApplication::ProgressWindowEvents()) {
        const qint64 at = event.from.wallNs;
        const bool counted = std::any_of(stretches.begin(), stretches.end(),
                                         [at](const Stretch& s) { return s.Contains(at); });
        if (whole.Contains(at) && !counted) {
            progressNs += event.to.wallNs - event.from.wallNs;
            ++progressEvents;
        }
    }
    m.fixed.push_back({QStringLiteral("progress window between the requests: %1 events (painting, animation)")
                           .arg(progressEvents),
                       Ms(progressNs)});
}

void BenchRun::MeasureWrite(Operation operation)
{
    Measurement m;
    m.operation = Name(operation);
    const qsizetype boxes = m_boxes.Prompts().size();
    if (m_state != vl::vlConnected) {
        m.notes << QStringLiteral("not measured: no connection");
        m_runs[Index(operation)].push_back(m);
        return;
    }
    vl::sim::Device& device = Target();
    device.ClearLog();
    SetFaults(operation);

    BenchApplication::ClearProgressWindowEvents();
    m_timeline.Begin();
    const bool afterQuery = operation == Operation::SettingsAfterQuery;
    const vl::Status status = afterQuery ? m_controller->Get_Status() : vl::Status{};
    // The write's own lead ends at its first wait, the first pass of the event loop inside it: a
    // wait there for what the unit still owes is the write's, not its lead's.
    const Instant called = Now();
    std::optional<Instant> firstWait;
    QTimer waitProbe;
    waitProbe.setSingleShot(true);
    connect(&waitProbe, &QTimer::timeout, this, [&firstWait] { firstWait = Now(); });
    if (afterQuery)
        waitProbe.start(0);
    const vl::FlashResults result = operation == Operation::Firmware
                                        ? m_controller->Write_Flash(false, m_firmwareFile, false)
                                        : m_controller->Write_Settings();
    m_timeline.End();

    m.whole = m_timeline.Whole();
    m.roundTrips = static_cast<int>(device.Log().Entries().size());
    // A write that never waited was all lead.
    const qint64 leadEnd = firstWait ? firstWait->wallNs : m_timeline.Marks().back().at.wallNs;
    const Stretch lead = afterQuery ? Stretch{called.wallNs, leadEnd} : m_timeline.Lead();
    CountWriteFixedParts(m, operation, lead);
    m.waits = m_timeline.Waits(kWaitGapNs, false, m_cpu);
    m.steps = m_timeline.Steps();
    m.available = result == vl::No_Errors;
    if (afterQuery)
        NoteSaveAfterQuery(m, status, called, LoggedPings(device));
    if (!m.available) {
        m.notes << QStringLiteral("returned %1 after %2 requests").arg(ResultName(result)).arg(m.roundTrips);
    } else {
        if (m_state != vl::vlNotConnected)
            m.notes << QStringLiteral("connection state %1 after the write").arg(m_state);
        if (!WaitForDeviceOn(kBootLimitMs))
            m.notes << QStringLiteral("the device did not come back after the reboot");
        // The floor meets the unit as the operation did: as many pings answered late as the unit
        // received (the floor sends the reboot request as a ping).
        if (afterQuery)
            SetFaults(operation, LoggedPings(device));
        MeasureFloor(m, false);
    }
    device.ClearFaults();
    NoteMessageBoxes(m, boxes);
    m_runs[Index(operation)].push_back(m);
}

// Where the save after a query spent its time, and what its figures include. The unit's late
// answers come from a coarse timer, within 5 % of their time either way.
void BenchRun::NoteSaveAfterQuery(Measurement& m, const vl::Status& status, const Instant& writeCalled, int pings) const
{
    const std::vector<Timeline::Mark>& marks = m_timeline.Marks();
    const qint64 begun = marks.front().at.wallNs;
    const qint64 called = writeCalled.wallNs;
    m.breakdown << QStringLiteral("Get_Status returned after %1 ms, Write_Settings %2 ms after that;")
                       .arg(Ms(called - begun), 0, 'f', 1)
                       .arg(Ms(marks.back().at.wallNs - called), 0, 'f', 1);
    const auto endPing = std::find_if(marks.begin(), marks.end(),
                                      [](const Timeline::Mark& mark) { return mark.code == p::Cmd_Ping; });
    if (endPing != marks.end() && endPing->at.wallNs < called)
        m.breakdown << QStringLiteral("the query's end ping reached the unit %1 ms into the query, %2 ms before the write's call")
                           .arg(Ms(endPing->at.wallNs - begun), 0, 'f', 1)
                           .arg(Ms(called - endPing->at.wallNs), 0, 'f', 1)
                    << QStringLiteral("(the unit answers a ping %1 ms, within 5 %, after it arrives);").arg(kLatePingMs);
    else
        m.breakdown << QStringLiteral("no ping reached the unit before the write's call;");
    const auto written = std::find_if(marks.begin(), marks.end(), [called](const Timeline::Mark& mark) {
        return mark.code >= 0 && mark.at.wallNs >= called;
    });
    if (written != marks.end())
        m.breakdown << QStringLiteral("the write's first request reached the unit %1 ms after its call;")
                           .arg(Ms(written->at.wallNs - called), 0, 'f', 1);
    m.breakdown << QStringLiteral("the protocol time and the floor include the unit's lateness: %1 pings received, each")
                       .arg(pings)
                << QStringLiteral("answered late");
    if (status.Network_Name.isEmpty())
        m.notes << QStringLiteral("Get_Status returned no status");
}

// The faults of a row's unit, set before its operation and left for its floor; none for a tidy
// row. `latePings`, when given, limits the late answers to pings to that many.
void BenchRun::SetFaults(Operation operation, std::optional<int> latePings)
{
    QStringList rules;
    switch (operation) {
    case Operation::ConnectLeavingOut:
        rules << QStringLiteral("drop-key:cmd=20,key=pri_var/pri_major/pri_minor/nic_var/nic_major/nic_minor/"
                                "sta_var/sta_major/sta_minor")
              << QStringLiteral("drop-key:cmd=83,key=channel_list");
        break;
    case Operation::ConnectNulEnded: rules << QStringLiteral("packet-end"); break;
    case Operation::SettingsAfterQuery:
        // The status in two pieces: its end is asked with a ping while the first rests, the
        // second makes it whole, so the query returns with that ping still owed.
        rules << QStringLiteral("split:cmd=85,value=20") << QStringLiteral("delay:cmd=19,value=%1").arg(kLatePingMs);
        break;
    default: break;
    }
    vl::sim::Device& device = Target();
    device.ClearFaults();
    for (const QString& text : rules) {
        std::optional<vl::sim::FaultRule> rule = vl::sim::ParseFaultRule(text);
        if (rule->fault == vl::sim::Fault::Delay && latePings) {
            if (*latePings <= 0)
                continue;
            rule->times = latePings;
        }
        device.SetFault(*rule);
    }
}

// Replays the requests the device logged for the operation, over a plain socket to the same
// device. The replay erases as the operation did; the device's flash is put back afterwards.
void BenchRun::MeasureFloor(Measurement& m, bool withConnect)
{
    vl::sim::Device& device = Target();
    const QVector<vl::sim::RequestRecord> requests = device.Log().Entries();
    // The copy takes the bytes for itself now (programming 0xFF changes nothing), so that the
    // replay's first erase does not pay for copying the device's flash.
    vl::sim::Flash saved = device.GetFlash();
    saved.Program(p::kMainBase, QByteArray(1, '\xFF'));
    FloorClient client(device.Address());
    QString problem;
    bool ok = true;
    if (!withConnect && !client.Connect(kReplyLimitMs)) {
        m.notes << QStringLiteral("floor: no connection");
        return;
    }
    m_timeline.Begin();
    if (withConnect)
        ok = client.Connect(kReplyLimitMs);
    if (ok)
        ok = client.Replay(requests, kReplyLimitMs, &problem);
    m_timeline.End();
    client.Close();
    device.GetFlash() = saved;
    if (!ok) {
        m.notes << QStringLiteral("floor: ") + (problem.isEmpty() ? QStringLiteral("no connection") : problem);
        return;
    }
    m.floor = m_timeline.Whole();
    m.floorMeasured = true;
    m.floorSteps = m_timeline.Steps();
    if (withConnect)
        m.notes << QStringLiteral("the floor includes one TCP connect");
    const bool reboots = std::any_of(requests.begin(), requests.end(),
                                     [](const vl::sim::RequestRecord& r) { return r.code == p::Cmd_Reboot; });
    if (reboots)
        m.notes << QStringLiteral("the floor sends the reboot request as a ping, so the device stays up");
    // The floor replays the TCP requests only (a discovery request is answered to the
    // component's port).
    const auto replayed = std::count_if(requests.begin(), requests.end(), [](const vl::sim::RequestRecord& r) {
        return r.transport == vl::sim::RequestRecord::Transport::Tcp;
    });
    if (device.Log().Entries().size() != requests.size() + replayed)
        m.notes << QStringLiteral("floor: the device logged %1 requests for %2 sent")
                       .arg(device.Log().Entries().size() - requests.size())
                       .arg(replayed);
}

void BenchRun::OnConnectionChanged(vl::ConnectionState state)
{
    m_state = state;
    if (state != vl::vlConnected && state != vl::vlConnectionAttemptFailed)
        return;
    if (m_connectionWaiting) {
        m_timeline.End();
        m_wait.Quit();
    }
}

bool BenchRun::WaitForConnectionEnd(int timeoutMs)
{
    m_connectionWaiting = true;
    m_wait.Run(timeoutMs);
    m_connectionWaiting = false;
    return m_state == vl::vlConnected;
}

bool BenchRun::WaitForDeviceOn(int timeoutMs)
{
    vl::sim::Device& device = Target();
    if (device.IsOn())
        return true;
    const auto booted = connect(&device, &vl::sim::Device::Booted, &m_wait, &BoundedWait::Quit);
    m_wait.Run(timeoutMs);
    disconnect(booted);
    return device.IsOn();
}

void BenchRun::NoteMessageBoxes(Measurement& m, qsizetype before) const
{
    for (qsizetype i = before; i < m_boxes.Prompts().size(); ++i)
        m.notes << QStringLiteral("message box shown: ") + m_boxes.Prompts()[i];
}

}  // namespace vl::bench
