#pragma once

#include "bench/BoundedWait.h"
#include "bench/CpuSampler.h"
#include "bench/DefaultScanLevel.h"
#include "bench/Measurement.h"
#include "bench/Timeline.h"
#include "bench/UnexpectedBoxes.h"

#include "sim/Simulator.h"

#include <vl_link/Enums.h>
#include <vl_link/QueryRecords.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace vl {
class clsEthernetController;
}

namespace vl::bench {

struct BenchOptions {
    int rounds = 5;
    int devices = 50;
    int timeBetweenScans = DefaultScanLevel().timeBetweenScans;
    int numberOfScans = DefaultScanLevel().numberOfScans;
    int rebootMs = 200;          // the simulated device's silence after a reboot request
};

// The operations measured, in the order the table shows them.
// ConnectLeavingOut ("keys left out"): the same connect to a unit that leaves out every key the
// download's readers keep without counting (its card versions, its channel list).
// ConnectNulEnded ("NUL after every packet"): the same connect to a unit that ends every packet
// with a NUL in the same send, as a C string is sent with its terminator.
// SettingsAfterQuery: Get_Status and at once Write_Settings, to a unit whose status reply comes in
// two pieces (its end is asked with a ping while the first rests; the second makes it whole, so the
// query returns with that ping owed) and that answers every ping 3 s late. That lateness is the
// unit's: it is in the row's protocol time and in its floor.
enum class Operation { Connect, ConnectLeavingOut, ConnectNulEnded, Settings, SettingsAfterQuery, Firmware, Discovery };
inline constexpr Operation kOperations[] = {Operation::Connect, Operation::ConnectLeavingOut, Operation::ConnectNulEnded,
                                            Operation::Settings, Operation::SettingsAfterQuery, Operation::Firmware,
                                            Operation::Discovery};

// One bench run: simulated devices in this process, one controller, every operation measured
// `rounds` times together with its floor.
class BenchRun : public QObject {
public:
    explicit BenchRun(const BenchOptions& options);
    ~BenchRun() override;

    bool Start(QString* problem);
    void Run();

    const BenchOptions& Options() const { return m_options; }
    QString Name(Operation operation) const;
    const std::vector<Measurement>& Runs(Operation operation) const { return m_runs[Index(operation)]; }
    // Every message box the system tried to show (none should appear).
    const QStringList& MessageBoxes() const { return m_boxes.Prompts(); }

private:
    static std::size_t Index(Operation operation) { return static_cast<std::size_t>(operation); }

    void MeasureDiscoveryFloors();
    void MeasureDiscovery(int round);
    void MeasureConnect(Operation operation = Operation::Connect);
    void NoteConnectLead(Measurement& m) const;
    void MeasureWrite(Operation operation);
    void CountWriteFixedParts(Measurement& m, Operation operation, const Stretch& lead) const;
    void NoteSaveAfterQuery(Measurement& m, const vl::Status& status, const Instant& writeCalled, int pings) const;
    void SetFaults(Operation operation, std::optional<int> latePings = std::nullopt);
    void MeasureFloor(Measurement& m, bool withConnect);

    void OnConnectionChanged(vl::ConnectionState state);
    bool WaitForConnectionEnd(int timeoutMs);
    bool WaitForDeviceOn(int timeoutMs);
    void NoteMessageBoxes(Measurement& m, qsizetype before) const;

    vl::sim::Device& Target() { return m_sim.At(0); }

    BenchOptions m_options;
    CpuSampler m_cpu;
    QTemporaryDir m_dir;
    QString m_firmwareFile;
    vl::sim::Simulator m_sim;
    Timeline m_timeline;
    std::unique_ptr<vl::clsEthernetController> m_controller;
    vl::ConnectionState m_state = vl::vlNotConnected;
    BoundedWait m_wait;
    bool m_connectionWaiting = false;
    std::vector<Span> m_discoveryFloors;
    QStringList m_discoveryFloorNotes;
    UnexpectedBoxes m_boxes;
    std::vector<Measurement> m_runs[std::size(kOperations)];
};

}  // namespace vl::bench
