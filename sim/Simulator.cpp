/*
 * Owns the simulated devices and the one discovery socket they all share. Start raises the
 * open-file limit, binds the discovery socket with address sharing, then powers each device on in
 * the order added, stopping at the first failure; Stop powers every device off and closes the
 * socket. Each datagram read from the discovery socket is handed, with its sender, to every
 * device's AnswerDiscovery.
 */
#include "sim/Simulator.h"

#include "sim/Datagrams.h"

#include <vl_link/Protocol.h>

#include <algorithm>

#include <sys/resource.h>

namespace vl::sim {

namespace p = vl::protocol;

namespace {

// Each device holds two sockets (its command server and its UDP socket), a connection one more;
// a thousand devices pass the usual soft limit of 1024 open files, so the soft limit is raised
// towards the hard one when it would not do.
void AllowOpenFiles(rlim_t needed)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= needed)
        return;
    // With an unlimited hard limit the soft limit becomes exactly what is needed; otherwise it
    // stops at the hard limit. A failing setrlimit is ignored.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

Simulator::Simulator(QObject* parent) : QObject(parent)
{
    connect(&m_discovery, &QUdpSocket::readyRead, this, &Simulator::OnDiscoveryDatagrams);
}

Simulator::~Simulator() { Stop(); }

Device& Simulator::AddDevice(const DeviceConfig& config)
{
    m_devices.push_back(std::make_unique<Device>(config));
    return *m_devices.back();
}

void Simulator::AddDevices(int count)
{
    const int first = Count();
    for (int k = 0; k < count; ++k)
        AddDevice(DeviceConfig::ForIndex(first + k));
}

bool Simulator::Start(QString* error)
{
    // Three descriptors per device plus headroom: 1000 devices ask for 3 * 1000 + 256 = 3256.
    AllowOpenFiles(static_cast<rlim_t>(3 * m_devices.size() + 256));
    const auto share = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    // A second Start without Stop keeps the listener already bound instead of failing on the port.
    if (m_discovery.state() != QAbstractSocket::BoundState &&
        !m_discovery.bind(QHostAddress::AnyIPv4, p::kDiscoveryDevicePort, share)) {
        if (error != nullptr)
            *error = QStringLiteral("discovery port: %1").arg(m_discovery.errorString());
        return false;
    }
    for (const auto& device : m_devices) {
        QString why;
        // Devices powered on before a failing one stay on; the caller sees only the first failure.
        if (!device->PowerOn(&why)) {
            if (error != nullptr)
                *error = QStringLiteral("device %1: %2").arg(device->Config().address.toString(), why);
            return false;
        }
    }
    return true;
}

void Simulator::Stop()
{
    for (const auto& device : m_devices)
        device->PowerOff();
    m_discovery.close();
}

Device* Simulator::Find(const QHostAddress& address)
{
    for (const auto& device : m_devices)
        if (device->Address() == address || device->Config().address == address)
            return device.get();
    return nullptr;
}

void Simulator::OnDiscoveryDatagrams()
{
    ForEachDatagram(m_discovery, [this](const QByteArray& datagram, const QHostAddress& sender) {
        for (const auto& device : m_devices)
            device->AnswerDiscovery(datagram, sender);
    });
}

}  // namespace vl::sim
