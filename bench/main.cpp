// vl_bench: the device link's performance against simulated devices, discovery with 250 and
// 1,000 devices, then the vantelo program's start-up, idle CPU and memory, its device list with
// 250 devices, and the loading and saving of large wireless profile stores, printed as tables. It measures and prints; it checks
// nothing. It opens sockets and broadcasts, so it runs only inside the lab (scripts/bench
// starts it there).

#include "bench/BenchApplication.h"
#include "bench/BenchRun.h"
#include "bench/DeviceListFigures.h"
#include "bench/DiscoveryFigures.h"
#include "bench/PlatformNoise.h"
#include "bench/ProfileStoreFigures.h"
#include "bench/ProgramFigures.h"
#include "bench/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// The program's idle stretch while connected.
constexpr int kProgramIdleMs = 10000;

void Usage()
{
    std::printf("usage: scripts/lab vl_bench [--rounds N] [--link]\n"
                "  --rounds N   measure every operation (and the program's start-up) N times (1-20, default 5)\n"
                "               and show the median run\n"
                "  --link       the device link's figures only (connect, writes, its discovery)\n");
}

}  // namespace

int main(int argc, char** argv)
{
    vl::bench::BenchOptions options;
    bool linkOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            options.rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--link") == 0) {
            linkOnly = true;
        } else {
            Usage();
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    if (options.rounds < 1 || options.rounds > 20) {
        Usage();
        return 2;
    }
    if (qgetenv("VL_LAB") != "1") {
        std::fprintf(stderr, "vl_bench: runs only inside the lab's private network namespace: scripts/bench\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The component's data folder (its log) goes to a folder of this run.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "vl_bench: no temporary folder\n");
        return 1;
    }
    qputenv("VANTELO_HOME", home.path().toLocal8Bit());
    // Qt keeps per-user runtime files in XDG_RUNTIME_DIR, which a session without a login (a
    // container, ssh without a session manager) lacks; this run then has one of its own.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = home.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    vl::bench::FilterPlatformNoise();

    vl::bench::BenchApplication app(argc, argv);
    {
        vl::bench::BenchRun run(options);
        QString problem;
        if (!run.Start(&problem)) {
            std::fprintf(stderr, "vl_bench: cannot start the simulated devices: %s\n", qPrintable(problem));
            return 1;
        }
        run.Run();
        vl::bench::PrintReport(run);
    }
    if (linkOnly)
        return 0;
    // The run's controller and devices are gone (their sockets with them) before the program,
    // which binds the same discovery ports, starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("\n");
    const QString simulator = QCoreApplication::applicationDirPath() + QStringLiteral("/vexlo-sim");
    vl::bench::PrintDiscoveryFigures(vl::bench::MeasureDiscovery(simulator, options.rounds));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("\n");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/vantelo");
    vl::bench::PrintProgramFigures(vl::bench::MeasureProgram(program, options.rounds, kProgramIdleMs));
    std::printf("\n");
    vl::bench::PrintDeviceListFigures(vl::bench::MeasureDeviceList(program, options.rounds));
    std::printf("\n");
    vl::bench::PrintProfileStoreFigures(vl::bench::MeasureProfileStore(options.rounds));
    return 0;
}
