/*
 * Tests how the profile store loads and saves, using a temporary directory and the shared
 * ProgramConnectionGlobals. With no store present, loading reports false, clears the text argument
 * and creates nothing. With a store present, whether a real file or a dangling link, loading
 * reports true and saving leaves it byte-for-byte and timestamp-identical. Either way, loading
 * replaces any profiles already in memory with the single built-in profile. Saving with no store
 * writes no file and keeps the in-memory list.
 */
#include "editor/ProfileStore.h"

#include "shell/ConnectionFlow.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vl::test {
namespace {

using vl::app::clsWirelessProfile;
using vl::app::ProgramConnectionGlobals;

class ProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Clearing the globals first gives each test a clean state; the seeded "Office" profile
        // then shows whether loading discards profiles already held.
        ProgramConnectionGlobals() = {};
        // A profile left from earlier in the run.
        clsWirelessProfile office;
        office.set_strProfile_Name(QStringLiteral("Office"));
        ProgramConnectionGlobals().gcolProfiles.push_back(office);
    }
    void TearDown() override { ProgramConnectionGlobals() = {}; }

    // The path lies inside the temporary directory, so every store written there is removed with
    // it.
    QString StorePath() const { return dir.filePath(QStringLiteral("DProfiles.vpf")); }

    void WriteStore(const QByteArray& bytes) const
    {
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray ReadStore() const
    {
        QFile file(StorePath());
        // An unreadable or missing file reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

void ExpectOnlyTheBuiltInProfile()
{
    const std::vector<clsWirelessProfile>& profiles = ProgramConnectionGlobals().gcolProfiles;
    // A size of one proves the seeded "Office" profile was dropped.
    ASSERT_EQ(profiles.size(), 1U);
    const clsWirelessProfile& p = profiles.front();
    EXPECT_EQ(p.strProfile_Name(), "Default IS Profile");
    EXPECT_EQ(p.lngNetwork_Type(), 4);
    EXPECT_EQ(p.strNetwork_Name(), "");
    EXPECT_EQ(p.strPartner_Name(), "");
    EXPECT_EQ(p.lngChannel_ID(), 3);
    EXPECT_EQ(p.lngACKTimer(), 324);
    EXPECT_EQ(p.lngWEP_Status(), 0);
    EXPECT_EQ(p.lngWEP_Index(), 0);
    EXPECT_EQ(p.lngPower_Management(), 0);
    // Every key slot up to kKeyCount is checked; streaming the key names the slot that failed.
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        EXPECT_EQ(p.lngWEP_Length(key), 0) << key;
        EXPECT_EQ(p.strWEP_Key(key), "") << key;
        EXPECT_EQ(p.lngWEP_Encryption_Type(key), 0) << key;
    }
}

TEST_F(ProfileStoreTest, FirstRunWithoutAStoreHasTheBuiltInProfileAloneAndReportsNoStore)
{
    EXPECT_FALSE(vl::app::gblnProfileEditOpen);
    QString text = QStringLiteral("left over");

    // The text argument starts non-empty so the test can see that loading clears it even when no
    // store exists.
    EXPECT_FALSE(vl::app::LoadProfileStore(StorePath(), text));

    ExpectOnlyTheBuiltInProfile();
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(StorePath()));
}

struct ExistingStore {
    const char* name;
    std::function<void(const QString& path)> make;
};

// A store this build cannot read yet is reported as read, so the main window never removes it.
TEST_F(ProfileStoreTest, ExistingStoreIsReportedReadAndLeftUntouched)
{
    const QByteArray bytes("\x13\x37 an encrypted store \xff", 23);
    const ExistingStore cases[] = {
        {"a store file", [this, &bytes](const QString&) { WriteStore(bytes); }},
        {"a link to nowhere",
         [this](const QString& path) { ASSERT_TRUE(QFile::link(dir.filePath("missing"), path)); }},
    };
    for (const ExistingStore& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing first keeps the file case and the link case from affecting each other.
        QFile::remove(StorePath());
        c.make(StorePath());
        const QFileInfo before(StorePath());
        QString text;

        EXPECT_TRUE(vl::app::LoadProfileStore(StorePath(), text));
        EXPECT_FALSE(vl::app::SaveProfileStore(StorePath()));

        ExpectOnlyTheBuiltInProfile();
        const QFileInfo after(StorePath());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        // A dangling link has no content to read, so only a real file has its bytes compared.
        if (!before.isSymLink()) {
            EXPECT_EQ(ReadStore(), bytes);
        }
    }
}

TEST_F(ProfileStoreTest, SaveCreatesNoStore)
{
    QString text;
    vl::app::LoadProfileStore(StorePath(), text);
    clsWirelessProfile home;
    home.set_strProfile_Name(QStringLiteral("Home"));
    ProgramConnectionGlobals().AddProfile(home);

    // The profile added to memory must not cause a store file to be created.
    EXPECT_FALSE(vl::app::SaveProfileStore(StorePath()));

    EXPECT_FALSE(QFileInfo::exists(StorePath()));
    EXPECT_EQ(ProgramConnectionGlobals().gcolProfiles.size(), 2U);
}

}  // namespace
}  // namespace vl::test
