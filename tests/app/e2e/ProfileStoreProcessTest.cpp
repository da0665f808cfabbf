// The wireless-profile store across a run of the vantelo process: read at the start, the connected
// device's profile added, written at the close that SIGTERM asks for.

#include "tests/app/e2e/ProgramProcess.h"

#include "editor/ProfileStore.h"
#include "security/clsBlowfish.h"

#include <vl_link/Protocol.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace vl::test {
namespace {

using vl::app::clsBlowfish;
using vl::app::clsWirelessProfile;
using vl::app::ProfileCollection;

clsWirelessProfile Profile(const QString& name, qint32 type, qint32 channel)
{
    clsWirelessProfile p;
    p.set_strProfile_Name(name);
    p.set_lngNetwork_Type(type);
    p.set_lngChannel_ID(channel);
    p.set_lngACKTimer(324);
    return p;
}

// Three profiles: one for any network, a bridge with all four WEP keys (one typed in hexadecimal
// with bytes that are record characters), and one whose name holds record characters.
ProfileCollection ThreeProfiles()
{
    ProfileCollection profiles;
    profiles.Add(Profile(QStringLiteral("Office"), 4, 3));
    clsWirelessProfile bridge = Profile(QStringLiteral("Bridge"), 6, 11);
    bridge.set_strNetwork_Name(QStringLiteral("Yard"));
    bridge.set_strPartner_Name(QStringLiteral("VL-Far"));
    bridge.set_lngACKTimer(2500);
    bridge.set_lngWEP_Status(1);
    bridge.set_lngWEP_Index(2);
    const QByteArray keys[] = {"abcde", QByteArray::fromHex("28005B5D29FF2801020304055D"), "fghij",
                               "klmnopqrstuvw"};
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        bridge.set_lngWEP_Length(key, static_cast<qint32>(keys[key].size()));
        bridge.set_strWEP_Key(key, QString::fromLatin1(keys[key]));
        bridge.set_lngWEP_Encryption_Type(key, key == 1 ? 1 : 0);
    }
    profiles.Add(bridge);
    profiles.Add(Profile(QStringLiteral("Lab [2]"), 3, 1));
    return profiles;
}

QString RecordOf(const clsWirelessProfile& p)
{
    QString record;
    EXPECT_TRUE(p.GetProfilesForFile(record));
    return record;
}

std::vector<QString> Names(const ProfileCollection& profiles)
{
    std::vector<QString> names;
    for (const clsWirelessProfile& p : profiles)
        names.push_back(p.strProfile_Name());
    return names;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProfileStoreProcessTest : public ProgramProcessTest {
protected:
    QString StorePath() const { return dir.filePath(QStringLiteral("home/DProfiles.vpf")); }
    QString Key() const { return QString::fromLatin1(vl::app::kDefaultProfileStoreKey); }

    // The program connects to the device at its address, is initialised and ends on SIGTERM.
    void RunConnectedUntilTerminated()
    {
        sim.Command(QStringLiteral("clear-log 1"));
        ASSERT_NO_FATAL_FAILURE(StartProgram({QStringLiteral("nss"), QStringLiteral("sip10.77.0.11")}));
        // The connection handler asks for the device's status twice, the second time just before it
        // takes the device's profile, and the status poll it arms may ask once inside the handler's
        // waits. A fourth request comes from a poll after the handler: only then is the close sure
        // to follow the capture.
        const auto statusRequests = [this] { return sim.TcpCodes(1).count(protocol::Cmd_Status); };
        ASSERT_TRUE(WaitUntil([&] { return Status() == QLatin1String("Initialized") && statusRequests() >= 4; },
                              kInitializedLimitMs))
            << "status: " << Status().toStdString() << ", " << statusRequests() << " status requests"
            << "; program: " << QString::fromLocal8Bit(program.readAll()).toStdString();
        program.terminate();  // SIGTERM to the program's pid
        ASSERT_TRUE(program.waitForFinished(kEndLimitMs)) << "the program did not end on SIGTERM";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    ProfileCollection ReadStore()
    {
        ProfileCollection profiles;
        QString text;
        EXPECT_TRUE(vl::app::LoadProfileStore(StorePath(), text, profiles, cipher, Key()));
        EXPECT_EQ(std::filesystem::status(StorePath().toStdString()).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return profiles;
    }

    // The device's own profile as the program captured it: the simulator's "Default" profile for
    // its network "Office".
    static void ExpectTheCapturedProfile(const ProfileCollection& profiles)
    {
        const clsWirelessProfile* captured = profiles.Find(QStringLiteral("Default"));
        ASSERT_NE(captured, nullptr);
        EXPECT_EQ(captured->strNetwork_Name(), QStringLiteral("Office"));
        EXPECT_EQ(captured->lngNetwork_Type(), 4);
        EXPECT_EQ(captured->lngPower_Management(), 0);
    }

    clsBlowfish cipher;
};

TEST_F(ProfileStoreProcessTest, ARunKeepsTheStoredProfilesAndAddsTheConnectedDevicesProfile)
{
    const ProfileCollection stored = ThreeProfiles();
    ASSERT_TRUE(vl::app::SaveProfileStore(StorePath(), stored, cipher, Key()));

    RunConnectedUntilTerminated();

    const ProfileCollection read = ReadStore();
    ASSERT_EQ(Names(read),
              (std::vector<QString>{"Default IS Profile", "Office", "Bridge", "Lab [2]", "Default"}));
    for (std::size_t k = 0; k < stored.size(); ++k)
        EXPECT_EQ(RecordOf(read[k + 1]), RecordOf(stored[k])) << k;
    ExpectTheCapturedProfile(read);
}

TEST_F(ProfileStoreProcessTest, ADamagedStoreIsPutAsideTheProgramStartsAndItsReadableProfilesAreKept)
{
    const ProfileCollection stored = ThreeProfiles();
    // The third record does not read: its network type is not a number.
    const QString text = RecordOf(stored[0]) + RecordOf(stored[1]) + QStringLiteral("[(Profile_Name)Broken(Network_Type)x]");
    ASSERT_TRUE(cipher.EncryptFile(text, StorePath(), true, Key()));
    const QByteArray damaged = FileBytes(StorePath());

    RunConnectedUntilTerminated();

    const QStringList aside =
        QDir(dir.filePath(QStringLiteral("home"))).entryList({QStringLiteral("DProfiles.vpf.bad-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << aside.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^DProfiles\\.vpf\\.bad-\\d{8}-\\d{6}$")).match(aside[0]).hasMatch())
        << aside[0].toStdString();
    EXPECT_EQ(FileBytes(dir.filePath(QStringLiteral("home/")) + aside[0]), damaged);

    const ProfileCollection read = ReadStore();
    ASSERT_EQ(Names(read), (std::vector<QString>{"Default IS Profile", "Office", "Bridge", "Default"}));
    EXPECT_EQ(RecordOf(read[1]), RecordOf(stored[0]));
    EXPECT_EQ(RecordOf(read[2]), RecordOf(stored[1]));
    ExpectTheCapturedProfile(read);
}

}  // namespace
}  // namespace vl::test
