/*
 * Builds a network lab inside a test process. The process's own network namespace plays the PC,
 * and each side is a separate namespace, held open by a descriptor and joined to the PC by a veth
 * pair. All network setup goes through `ip -batch -`, run either here or, through a hook that runs
 * between fork and exec, inside a side. The same hook places the simulator processes started in a
 * side. The constructor must set m_ok before sides or cables can be added. BuildNetworks and the
 * two scenario functions drive all of this from plain cable descriptions.
 */
#include "tests/lab/CableLab.h"

#include "platform/HostNetwork.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/Protocol.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace vl::test {

namespace {

// Limits, in milliseconds, for ip to start and to finish, and for a carrier change to show.
constexpr int kIpLimitMs = 30000;
constexpr int kCarrierLimitMs = 10000;

// setns and unshare act on the calling thread, so the descriptor has to name this thread's own
// namespace.
int OpenOwnNamespace() { return ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC); }

// For a new process, between fork and exec: into the namespace held by `descriptor` (still open
// there), and ended with the test, however the test ends.
std::function<void()> EnterNamespace(int descriptor)
{
    // The descriptor is captured by value. If joining the namespace or setting the death signal
    // fails, _exit ends the forked child without running any atexit handlers inherited from the
    // test process.
    return [descriptor] {
        if (::setns(descriptor, CLONE_NEWNET) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            ::_exit(127);
    };
}

}  // namespace

bool InFreshPrivateLab()
{
    // The mark has to equal exactly "1"; an unset mark or any other value means this is not the
    // lab.
    const char* mark = std::getenv("VL_LAB");
    if (mark == nullptr || std::strcmp(mark, "1") != 0)
        return false;
    struct if_nameindex* interfaces = if_nameindex();
    if (interfaces == nullptr)
        return false;
    int count = 0;
    bool onlyLoopback = true;
    // Every interface is counted, and onlyLoopback turns false at the first one not named lo. The
    // list ends at an entry whose index is 0.
    for (struct if_nameindex* i = interfaces; i->if_index != 0; ++i, ++count)
        onlyLoopback = onlyLoopback && std::strcmp(i->if_name, "lo") == 0;
    if_freenameindex(interfaces);
    // For example, lo plus eth0 gives a count of 2 and false. A namespace with no interfaces at
    // all gives a count of 0 and is also refused.
    return onlyLoopback && count == 1;
}

bool Ip(const QByteArray& commands, int inNamespace)
{
    QProcess process;
    if (inNamespace >= 0)
        process.setChildProcessModifier(EnterNamespace(inNamespace));
    // With "-", ip reads its commands from standard input, so a whole batch runs in one process.
    process.start(QStringLiteral("ip"), {QStringLiteral("-batch"), QStringLiteral("-")});
    if (!process.waitForStarted(kIpLimitMs)) {
        ADD_FAILURE() << "ip did not start: " << process.errorString().toStdString();
        return false;
    }
    process.write(commands);
    process.closeWriteChannel();
    // The wait's own result is ignored; only the exit status and code decide success below.
    process.waitForFinished(kIpLimitMs);
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << "ip -batch failed:\n" << commands.toStdString() << process.readAllStandardError().toStdString();
    return ok;
}

NetworkRightsDropped::NetworkRightsDropped()
{
    // Version 3 uses two data words, for 64 capability bits, and capget fills both halves of
    // m_saved.
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &m_header, m_saved) != 0)
        return;
    __user_cap_data_struct reduced[2];
    std::memcpy(reduced, m_saved, sizeof reduced);
    // Each capability is one bit: word capability / 32, bit capability % 32. CAP_NET_ADMIN (12)
    // and CAP_NET_RAW (13) both fall in word 0.
    for (const int capability : {CAP_NET_ADMIN, CAP_NET_RAW})
        reduced[capability / 32].effective &= ~(1U << (capability % 32));
    // Only the effective set is cleared and the permitted set is kept, which is what lets the
    // destructor raise the capabilities again.
    m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
}

NetworkRightsDropped::~NetworkRightsDropped()
{
    // The saved set is restored only when the drop took place, so a failed capget or capset leaves
    // the thread as it was.
    if (m_dropped)
        syscall(SYS_capset, &m_header, m_saved);
}

CableLab::CableLab()
{
    // This check comes before anything is changed, so outside the lab nothing is touched.
    if (!InFreshPrivateLab()) {
        ADD_FAILURE() << "run only inside scripts/lab, in a fresh namespace";
        return;
    }
    m_pc = OpenOwnNamespace();
    if (m_pc < 0) {
        ADD_FAILURE() << "cannot hold the PC's namespace: " << std::strerror(errno);
        return;
    }
    m_ok = Ip("route del 255.255.255.255/32 dev lo\n"
              "addr flush dev lo\n"
              "addr add 127.0.0.1/8 dev lo\n")
           && SetReversePathFilter(0);
}

bool CableLab::SetReversePathFilter(int mode)
{
    // default is what interfaces created later inherit. all is written too, because the kernel
    // applies the higher of all and the per-interface value.
    for (const char* scope : {"all", "default"}) {
        QFile setting(QStringLiteral("/proc/sys/net/ipv4/conf/%1/rp_filter").arg(QLatin1String(scope)));
        if (!setting.open(QIODevice::WriteOnly) || setting.write(QByteArray::number(mode) + '\n') < 0) {
            ADD_FAILURE() << "cannot set " << setting.fileName().toStdString();
            return false;
        }
    }
    return true;
}

CableLab::~CableLab()
{
    // The processes are stopped first, while their namespaces are still held open.
    m_units.clear();  // each stops its process
    for (const int side : m_sides)
        ::close(side);
    if (m_pc >= 0)
        ::close(m_pc);
}

int CableLab::AddSide()
{
    if (!m_ok)
        return -1;
    // unshare moves only this thread into a new, empty namespace. Opening that namespace keeps it
    // alive after the thread leaves it.
    if (::unshare(CLONE_NEWNET) != 0) {
        ADD_FAILURE() << "cannot make a network namespace: " << std::strerror(errno);
        return -1;
    }
    const int side = OpenOwnNamespace();
    // The thread then goes back to the PC's namespace. If it cannot, the process aborts, since
    // every later step would act on the wrong network.
    if (::setns(m_pc, CLONE_NEWNET) != 0)
        std::abort();
    // This check comes after the return to the PC, so the thread is back home even when the new
    // namespace could not be opened.
    if (side < 0) {
        ADD_FAILURE() << "cannot hold the new namespace: " << std::strerror(errno);
        return -1;
    }
    m_sides.push_back(side);
    // Sides are numbered 0, 1, and so on, in the order they were added, and that number is what
    // the other methods take.
    const int number = static_cast<int>(m_sides.size()) - 1;
    return Side(number, "link set lo up\n") ? number : -1;
}

int CableLab::SideNamespace(int side) const
{
    if (side < 0 || side >= static_cast<int>(m_sides.size())) {
        ADD_FAILURE() << "no side " << side;
        return -1;
    }
    return m_sides[static_cast<std::size_t>(side)];
}

bool CableLab::AddCable(const QString& pcEnd, const QString& pcAddress, int side, const QString& sideEnd,
                        const QStringList& sideAddresses)
{
    const int descriptor = SideNamespace(side);
    if (!m_ok || descriptor < 0)
        return false;
    // The peer end is created directly inside the side, which is named through this process's
    // /proc fd entry for the side's descriptor.
    QByteArray pc = QStringLiteral("link add %1 type veth peer name %2 netns /proc/%3/fd/%4\nlink set %1 up\n")
                        .arg(pcEnd, sideEnd)
                        .arg(QCoreApplication::applicationPid())
                        .arg(descriptor)
                        .toUtf8();
    if (!pcAddress.isEmpty())
        pc += QStringLiteral("addr add %1 dev %2\n").arg(pcAddress, pcEnd).toUtf8();
    QByteArray far = QStringLiteral("link set %1 up\n").arg(sideEnd).toUtf8();
    for (const QString& address : sideAddresses)
        far += QStringLiteral("addr add %1 dev %2\n").arg(address, sideEnd).toUtf8();
    // The PC's end comes first, since that command creates the pair. The side's end is set up
    // next, and then the wait for carrier, which needs both ends up.
    return Pc(pc) && Side(side, far) && WaitRunning(pcEnd, true);
}

bool CableLab::WaitRunning(const QString& pcEnd, bool running)
{
    const int index = static_cast<int>(if_nametoindex(pcEnd.toLocal8Bit().constData()));
    // The running state is polled for up to kCarrierLimitMs.
    if (WaitUntil([&] { return vl::hostnet::InterfaceRunning(index) == running; }, kCarrierLimitMs))
        return true;
    ADD_FAILURE() << pcEnd.toStdString() << (running ? " is not running" : " is still running");
    return false;
}

bool CableLab::Side(int side, const QByteArray& commands)
{
    const int descriptor = SideNamespace(side);
    return descriptor >= 0 && Ip(commands, descriptor);
}

SimProcess* CableLab::StartUnits(int side, const QStringList& arguments)
{
    const int descriptor = SideNamespace(side);
    if (descriptor < 0)
        return nullptr;
    // The child setup runs between fork and exec, so the simulator starts inside the side and is
    // killed along with this process.
    auto units = std::make_unique<SimProcess>(arguments);
    units->SetChildSetup(EnterNamespace(descriptor));
    QString problem;
    if (!units->Start(&problem)) {
        ADD_FAILURE() << "the units in side " << side << " did not start: " << problem.toStdString();
        return nullptr;
    }
    // The lab owns the process. The returned pointer stays valid until the lab is destroyed.
    m_units.push_back(std::move(units));
    return m_units.back().get();
}

void BuildNetworks(CableLab& lab, const std::vector<Cable>& cables, const char* pcCommands,
                   std::vector<SimProcess*>* started)
{
    // n numbers the side ends u0, u1 and so on, one per cable, in order.
    int n = 0;
    for (const Cable& cable : cables) {
        const int side = lab.AddSide();
        QStringList addresses;
        QStringList units;
        QStringList macs;
        // An empty farEndAddress adds no address. Unit addresses get /24 for the side's end, while
        // units keeps them bare for the simulator's --address list.
        if (*cable.farEndAddress != '\0')
            addresses << QString::fromLatin1(cable.farEndAddress);
        for (const Unit& unit : cable.units) {
            addresses << QString::fromLatin1(unit.address) + QStringLiteral("/24");
            units << QString::fromLatin1(unit.address);
            macs << QString::fromLatin1(unit.mac);
        }
        const QString sideEnd = QStringLiteral("u%1").arg(n++);
        ASSERT_TRUE(lab.AddCable(cable.pcEnd, cable.pcAddress, side, sideEnd, addresses));
        ASSERT_TRUE(lab.Side(side, QStringLiteral("route add default dev %1\n").arg(sideEnd).toUtf8()));
        // A cable without units still gets its side and its route, and a nullptr keeps started
        // aligned with cables.
        if (units.isEmpty()) {
            if (started)
                started->push_back(nullptr);
            continue;
        }
        SimProcess* sim = lab.StartUnits(side, {"--address", units.join(','), "--mac", macs.join(',')});
        ASSERT_NE(sim, nullptr);
        if (started)
            started->push_back(sim);
        // The condition includes silentToDiscovery, so the loop runs only for silent cables. Units
        // are numbered from 1 in the fault command.
        for (int unit = 1; cable.silentToDiscovery && unit <= units.size(); ++unit) {
            bool ok = false;
            sim->Command(QStringLiteral("fault %1 no-reply:cmd=%2").arg(unit).arg(protocol::Cmd_Discovery), &ok);
            ASSERT_TRUE(ok);
        }
    }
    // These commands run after all cables exist, so they can add routes through the cables' ends.
    if (*pcCommands != '\0') {
        ASSERT_TRUE(lab.Pc(pcCommands));
    }
}

TwoUnitsAtOneAddress TwoCablesAFactoryUnitOnEach()
{
    // Both units share one address but have different MACs, and no further PC commands are needed.
    return {{{"c0", "192.168.50.1/24", {{"10.1.10.180", "02:56:58:0A:0A:01"}}},
             {"c1", "192.168.60.1/24", {{"10.1.10.180", "02:56:58:0A:0A:02"}}}},
            "",
            "10.1.10.180"};
}

TwoUnitsAtOneAddress AUnitOnTheLanInsideAVpnsRoute()
{
    // The second cable gives its side the router address that the PC's route points to, and it is
    // silent to discovery.
    return {{{"lan0", "172.30.0.5/16", {{"172.30.5.20", "02:56:58:AC:05:01"}}},
             {"t0", "10.8.0.2/24", {{"172.30.5.20", "02:56:58:AC:05:02"}}, "10.8.0.1/24", true}},
            "route add 172.30.5.0/24 via 10.8.0.1 dev t0\n",
            "172.30.5.20"};
}

}  // namespace vl::test
