#pragma once

#include "tests/app/e2e/SimProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <linux/capability.h>

#include <memory>
#include <vector>

namespace vl::test {

// True in a fresh private lab (scripts/lab): the lab's mark is set and loopback is the only
// interface of this namespace. A test that reshapes the network checks it before touching
// anything, so that it never runs against a real machine's network.
bool InFreshPrivateLab();

// Runs `ip -batch -` with `commands` in this process's network namespace, or in the one held by
// the descriptor `inNamespace`; a failure adds a test failure naming the commands and what ip said.
bool Ip(const QByteArray& commands, int inNamespace = -1);

// Clears CAP_NET_ADMIN and CAP_NET_RAW from the effective set of this thread (the one that talks
// to the kernel) for its lifetime, as for an ordinary user. The lab runs as root.
class NetworkRightsDropped {
public:
    NetworkRightsDropped();
    ~NetworkRightsDropped();
    NetworkRightsDropped(const NetworkRightsDropped&) = delete;
    NetworkRightsDropped& operator=(const NetworkRightsDropped&) = delete;

    bool dropped() const { return m_dropped; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

// A PC with networks of its own, built inside the test's lab. This process is the PC; the other
// ends of its cables are "sides": network namespaces of their own, made by this object (an
// unshare and back on this thread, held by a descriptor, so they go with the process), where the
// units run as vexlo-sim processes (which end with this process). A cable is a veth pair, one end
// on the PC, one in a side.
//
// The lab's own shape is taken off the PC at construction: the PC address on loopback and the
// route that sends a limited broadcast to loopback. What is left is loopback with 127.0.0.1, as on
// any PC; the test adds the networks it needs. Nothing of it reaches beyond the lab. The PC's
// reverse-path filter is off, as the kernel has it, whatever the machine running the tests set
// (a new namespace takes the machine's setting); a test may set it otherwise.
class CableLab {
public:
    CableLab();
    ~CableLab();
    CableLab(const CableLab&) = delete;
    CableLab& operator=(const CableLab&) = delete;

    // Whether the lab was built; a test failure says why not.
    bool ok() const { return m_ok; }

    // A new side, its loopback up; returns its number.
    int AddSide();
    // The cable `pcEnd` - `sideEnd`, both ends up: `pcAddress` (a prefix, "192.168.50.1/24", or
    // empty) on the PC's end, `sideAddresses` on the side's. Returns once the PC's end is running.
    bool AddCable(const QString& pcEnd, const QString& pcAddress, int side, const QString& sideEnd,
                  const QStringList& sideAddresses);
    // Waits until the PC's interface `pcEnd` is running (up, with a carrier), or is not: the
    // kernel reports a change of carrier a little after the change itself.
    static bool WaitRunning(const QString& pcEnd, bool running);
    // The PC's reverse-path filter (net.ipv4.conf.{all,default}.rp_filter: 0 off, 1 strict,
    // 2 loose), for the cables added after it.
    bool SetReversePathFilter(int mode);
    // `ip -batch -` on the PC, or in a side.
    bool Pc(const QByteArray& commands) { return Ip(commands); }
    bool Side(int side, const QByteArray& commands);

    // vexlo-sim in `side` with `arguments`, started; its control channel is the test's. nullptr,
    // with a test failure, when it did not start.
    SimProcess* StartUnits(int side, const QStringList& arguments);

private:
    // The descriptor of `side`; -1, with a test failure, when there is no such side.
    int SideNamespace(int side) const;

    bool m_ok = false;
    int m_pc = -1;  // this process's own namespace
    std::vector<int> m_sides;
    std::vector<std::unique_ptr<SimProcess>> m_units;
};

// A unit on a cable: its address and MAC.
struct Unit {
    const char* address;
    const char* mac;
};

// A cable from the PC's `pcEnd` to a side of its own, where its units run. The side's end holds
// the units' addresses (each a /24), and its default route goes back down the cable.
struct Cable {
    const char* pcEnd;
    const char* pcAddress;  // with its prefix length
    std::vector<Unit> units;
    const char* farEndAddress = "";  // an address of the side's own with its prefix (a router's)
    bool silentToDiscovery = false;  // its units answer no discovery request
};

// Each cable to a side of its own with its units (one vexlo-sim process a cable, put in `started`
// when given, in the cables' order, nullptr for a cable without units); then the PC's further
// commands (`ip -batch` lines). A failure fails the test fatally.
void BuildNetworks(CableLab& lab, const std::vector<Cable>& cables, const char* pcCommands,
                   std::vector<SimProcess*>* started = nullptr);

// Networks where two units hold one address, for a connection to that address alone.
struct TwoUnitsAtOneAddress {
    std::vector<Cable> cables;
    const char* pcCommands;  // for BuildNetworks
    const char* address;
};

// Two cables, c0 (192.168.50.1/24) and c1 (192.168.60.1/24), with a unit at its factory address
// 10.1.10.180 on each: 02:56:58:0A:0A:01 on c0, 02:56:58:0A:0A:02 on c1.
TwoUnitsAtOneAddress TwoCablesAFactoryUnitOnEach();

// The office LAN lan0 (172.30.0.5/16) with a unit at 172.30.5.20 (02:56:58:AC:05:01), and a VPN
// t0 (10.8.0.2/24) whose route sends 172.30.5.0/24 to its far end 10.8.0.1, where another unit
// (02:56:58:AC:05:02) holds the same address and hears no broadcast of the PC's.
TwoUnitsAtOneAddress AUnitOnTheLanInsideAVpnsRoute();

}  // namespace vl::test
