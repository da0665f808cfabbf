// SIGTERM, SIGINT or SIGHUP to the vantelo process in the states its switches and the device bring
// it into: it ends within the limit with status 0, having saved its settings and its profile store
// and released its lock file, and has written nothing into the device.

#include "tests/app/e2e/ProgramProcess.h"
#include "tests/app/e2e/StoredProfiles.h"


#include "sim/DeviceConfig.h"
#include "sim/Flash.h"
#include "sim/FlashRecords.h"

#include <vl_link/Protocol.h>

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

class ProgramTerminationProcessTest;

struct ProcessRow {
    const char* name;
    QStringList arguments;
    // The device's flash runs from its backup record (PAR1 erased).
    bool backupRecord;
    // The state stands (looked at until the start limit).
    std::function<bool(ProgramTerminationProcessTest&)> reached;
    std::vector<QString> storedNames;
    int signal = SIGTERM;
};

void PrintTo(const ProcessRow& row, std::ostream* out) { *out << row.name; }

class ProgramTerminationProcessTest : public ProgramProcessTest, public ::testing::WithParamInterface<ProcessRow> {
public:
    using ProgramProcessTest::sim;
    using ProgramProcessTest::Status;

    void SetUp() override
    {
        if (GetParam().backupRecord) {
            ASSERT_TRUE(dir.isValid());
            sim.AddArguments({QStringLiteral("--image"), BackupOnlyImage()});
        }
        ProgramProcessTest::SetUp();
    }

    QString Home(const char* file) const { return dir.filePath(QStringLiteral("home/")) + QLatin1String(file); }

    // The simulator's own records for its first device, with PAR1 erased.
    QString BackupOnlyImage()
    {
        vl::sim::Flash flash;
        vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
        config.FillIdentityFromAddress();
        vl::sim::FlashRecords::WriteDefaults(flash, config);
        EXPECT_TRUE(flash.Erase(2));
        const QString path = dir.filePath(QStringLiteral("backup-only.mem"));
        QString error;
        EXPECT_TRUE(flash.SaveMem(path, &error)) << error.toStdString();
        return path;
    }

    QByteArray DeviceRecordAreas()
    {
        const QString path = dir.filePath(QStringLiteral("after.mem"));
        bool ok = false;
        sim.Command(QStringLiteral("save 1 %1").arg(path), &ok);
        vl::sim::Flash flash;
        EXPECT_TRUE(ok && flash.LoadMem(path));
        return flash.Area(1) + flash.Area(2) + flash.Area(3);
    }

    void WriteStore() { WriteStoreOfOneProfile(Home("DProfiles.vpf")); }
    std::vector<QString> StoredNames() { return StoredProfileNames(Home("DProfiles.vpf")); }

};

TEST_P(ProgramTerminationProcessTest, EndsWithStatusZeroAndSavesWithoutWritingTheDevice)
{
    const ProcessRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteStore());
    const QByteArray recordsBefore = DeviceRecordAreas();
    sim.Command(QStringLiteral("clear-log 1"));
    ASSERT_NO_FATAL_FAILURE(StartProgram(row.arguments));
    ASSERT_TRUE(WaitUntil([&] { return row.reached(*this); }, kInitializedLimitMs))
        << "status: " << Status().toStdString()
        << "; program: " << QString::fromLocal8Bit(program.readAll()).toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), row.signal), 0);
    ASSERT_TRUE(program.waitForFinished(kEndLimitMs))
        << "the program did not end on signal " << row.signal
        << "; program: " << QString::fromLocal8Bit(program.readAll()).toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QFile settings(Home("Halvery.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "no settings saved at the close";
    EXPECT_TRUE(settings.readAll().contains("MainLeft"));
    EXPECT_EQ(StoredNames(), row.storedNames);
    EXPECT_EQ(DeviceRecordAreas(), recordsBefore) << "the device was written";
    EXPECT_EQ(sim.Boots(1), 1);
    EXPECT_FALSE(QFile::exists(Home("Vantelo.lock"))) << "the lock file was left";
}

const std::vector<QString> kStoreWithTheDevicesProfile{"Default IS Profile", "Stored", "Default"};

const ProcessRow kProcessRows[] = {
    // Connected and initialised; the status poll has run after the connection handler.
    {"Connected",
     {QStringLiteral("nss"), QStringLiteral("sip10.77.0.11")},
     false,
     [](ProgramTerminationProcessTest& t) {
         return t.Status() == QLatin1String("Initialized") && t.sim.TcpCodes(1).count(protocol::Cmd_Status) >= 4;
     },
     kStoreWithTheDevicesProfile},
    // Without an address the device list opens; its refresh is what looks for devices.
    {"DeviceListOpen",
     {QStringLiteral("nss")},
     false,
     [](ProgramTerminationProcessTest& t) { return t.sim.UdpCodes(1).contains(protocol::Cmd_Discovery); },
     {"Default IS Profile", "Stored"}},
    // A device running from its backup record: the connection handler shows the memory-fault box
    // right after it has written "Initialized", before the event loop runs again, where the
    // signal is met. The erased current record's profile (its name all character 255) is one the
    // store does not read back.
    {"MemoryFaultBoxInTheConnectionHandler",
     {QStringLiteral("nss"), QStringLiteral("sip10.77.0.11")},
     true,
     [](ProgramTerminationProcessTest& t) { return t.Status() == QLatin1String("Initialized"); },
     {"Default IS Profile", "Stored"}},
    // The terminal the program was started from is closed, or Ctrl+C in it.
    {"ConnectedSighup",
     {QStringLiteral("nss"), QStringLiteral("sip10.77.0.11")},
     false,
     [](ProgramTerminationProcessTest& t) {
         return t.Status() == QLatin1String("Initialized") && t.sim.TcpCodes(1).count(protocol::Cmd_Status) >= 4;
     },
     kStoreWithTheDevicesProfile, SIGHUP},
    {"DeviceListOpenSigint",
     {QStringLiteral("nss")},
     false,
     [](ProgramTerminationProcessTest& t) { return t.sim.UdpCodes(1).contains(protocol::Cmd_Discovery); },
     {"Default IS Profile", "Stored"}, SIGINT},
};

INSTANTIATE_TEST_SUITE_P(States, ProgramTerminationProcessTest, ::testing::ValuesIn(kProcessRows),
                         [](const ::testing::TestParamInfo<ProcessRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
