#pragma once

#include "sim/Device.h"

#include <QObject>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace vl::sim {

// The devices of one process and the one discovery listener (UDP port 15700 on every address, so
// broadcasts arrive) that hands each discovery datagram to every device; each device answers from
// its own address.
//
//   Simulator sim;
//   sim.AddDevices(3);                  // 10.77.0.11 - 10.77.0.13, or AddDevice(config)
//   ASSERT_TRUE(sim.Start());
//   sim.At(0).SetFault(...); sim.At(0).Log() ...
class Simulator : public QObject {
    Q_OBJECT
public:
    explicit Simulator(QObject* parent = nullptr);
    ~Simulator() override;

    Device& AddDevice(const DeviceConfig& config);
    // Adds devices with the defaults of the next indexes.
    void AddDevices(int count);

    // Binds the discovery listener and powers every device on.
    bool Start(QString* error = nullptr);
    void Stop();

    int Count() const { return static_cast<int>(m_devices.size()); }
    Device& At(int index) { return *m_devices.at(static_cast<std::size_t>(index)); }
    // The device with this configured or current address; nullptr when none has it.
    Device* Find(const QHostAddress& address);

private:
    void OnDiscoveryDatagrams();

    std::vector<std::unique_ptr<Device>> m_devices;
    QUdpSocket m_discovery;
};

}  // namespace vl::sim
