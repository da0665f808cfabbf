/*
 * Checks the INI-backed setting store through SaveSetting and GetSetting. Each fixture test points
 * the store at settings.ini in a fresh temporary folder through SetSettingsFile, and TearDown puts
 * back the file that was set before. Results are checked in two ways: through the store's own
 * reads, and through the file itself, either as raw text or with a separate QSettings reader.
 * Together these show what callers get back and what lands on disk. The location test runs outside
 * the fixture and clears the override to see the path derived from the VANTELO_HOME variable.
 */
#include "platform/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("settings.ini"));
        // SetSettingsFile returns the file that was in force, kept so TearDown can restore it and
        // later tests do not go on writing into this temporary folder.
        previous = vl::SetSettingsFile(path);
    }
    void TearDown() override { vl::SetSettingsFile(previous); }

    QString fileText() const
    {
        QFile file(path);
        // An absent or unreadable file reads as an empty string instead of failing the test.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void writeFile(const QByteArray& text) const
    {
        QFile file(path);
        // Truncate drops whatever an earlier save left, so the file holds exactly the given bytes;
        // an ASSERT here returns from this helper only, not from the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir dir;
    QString path;
    QString previous;
};

TEST_F(SettingsStoreTest, MissingValuesGiveTheDefault)
{
    EXPECT_EQ(vl::GetSetting("Options", "SortBy", "0"), "0");  // no file at all
    ASSERT_TRUE(vl::SaveSetting("Options", "SortBy", "2"));
    EXPECT_EQ(vl::GetSetting("Options", "UseSound", "0"), "0");   // other key
    EXPECT_EQ(vl::GetSetting("Colors", "SortBy", "7"), "7");      // other section
    // Without a default argument a miss gives an empty QString.
    EXPECT_EQ(vl::GetSetting("Options", "UseSound"), QString());  // no default given
}

TEST_F(SettingsStoreTest, StoredEmptyValueIsNotTheDefault)
{
    ASSERT_TRUE(vl::SaveSetting("Options", "Serial_Time", ""));
    EXPECT_EQ(vl::GetSetting("Options", "Serial_Time", "5"), QString(""));
}

TEST_F(SettingsStoreTest, ValuesComeBackAsTheSameText)
{
    const struct {
        const char* name;
        QString value;
    } cases[] = {
        {"system colour reference", "&H8000000F&"},
        {"negative number", "-1"},
        {"shortest double", "12632256.5"},
        {"commas", "a,b, c"},
        {"surrounding blanks", "  7  "},
        {"quotes and equals", "\"x\"=y;z"},
        {"looks like a variant", "@Variant(abc)"},
        {"non-ASCII", QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e")},
        {"line break", "one\r\ntwo"},
    };
    // Every case overwrites the same key, so each read also shows that the previous case's value
    // was replaced, not kept beside it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vl::SaveSetting("Colors", "FormColor", c.value));
        EXPECT_EQ(vl::GetSetting("Colors", "FormColor", "default"), c.value);
    }
}

TEST_F(SettingsStoreTest, KeysAndSectionsMatchWithoutRegardToCase)
{
    ASSERT_TRUE(vl::SaveSetting("Options", "LocalVLsOnly", "0"));
    ASSERT_TRUE(vl::SaveSetting("options", "LocalVlsOnly", "1"));
    // The second save uses a different spelling of section and key, yet it replaced the first
    // value instead of adding another.
    EXPECT_EQ(vl::GetSetting("Options", "LocalVLsOnly", "9"), "1");
    EXPECT_EQ(vl::GetSetting("OPTIONS", "localvlsonly", "9"), "1");

    // One value, kept under the spelling it was first stored with.
    QSettings raw(path, QSettings::IniFormat);
    // QSettings reads the file directly here, bypassing the store's case-blind lookup, so this
    // checks what was written to disk.
    EXPECT_EQ(raw.childGroups(), QStringList{"Options"});
    raw.beginGroup("Options");
    EXPECT_EQ(raw.childKeys(), QStringList{"LocalVLsOnly"});
}

TEST_F(SettingsStoreTest, HandEditedDuplicateSpellingsBecomeOneValue)
{
    writeFile("[Options]\nLocalVlsOnly=1\nLocalVLsOnly=0\n");
    EXPECT_EQ(vl::GetSetting("Options", "LocalVLsOnly"), "0");  // the exact spelling wins
    // Each spelling present in the file is read back as its own value while both exist.
    EXPECT_EQ(vl::GetSetting("Options", "LocalVlsOnly"), "1");

    // Saving under one spelling folds both into one: every spelling then reads 3, and a single
    // key, LocalVlsOnly, remains on disk.
    ASSERT_TRUE(vl::SaveSetting("Options", "LocalVlsOnly", "3"));
    EXPECT_EQ(vl::GetSetting("Options", "LocalVLsOnly"), "3");
    QSettings raw(path, QSettings::IniFormat);
    raw.beginGroup("Options");
    EXPECT_EQ(raw.childKeys(), QStringList{"LocalVlsOnly"});
}

TEST_F(SettingsStoreTest, HandEditedListValueReadsAsText)
{
    writeFile("[Options]\nSortBy=1, 2\n");
    // QSettings would take an unquoted value with a comma as a list, yet the store must hand back
    // the original text.
    EXPECT_EQ(vl::GetSetting("Options", "SortBy"), "1, 2");
}

TEST_F(SettingsStoreTest, NamesThatWouldNestAreRefused)
{
    const struct {
        const char* section;
        const char* key;
    } cases[] = {{"Options/Sub", "Key"}, {"Options", "Sub/Key"}, {"Options", "Sub\\Key"},
                 {"", "Key"},            {"Options", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " | " + c.key);
        EXPECT_FALSE(vl::SaveSetting(c.section, c.key, "1"));
        EXPECT_EQ(vl::GetSetting(c.section, c.key, "d"), "d");
    }
    // No refused save may create the file.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SettingsStoreTest, UnwritableStoreReportsFailure)
{
    // A folder in the path that is a plain file: not even a privileged run can write there.
    writeFile("not a folder");
    // path now names a plain file, so a settings file under it cannot be created.
    vl::SetSettingsFile(path + "/Halvery.ini");
    EXPECT_FALSE(vl::SaveSetting("Options", "SortBy", "2"));
    // After the failed save nothing is stored, so the default comes back.
    EXPECT_EQ(vl::GetSetting("Options", "SortBy", "d"), "d");
}

TEST(SettingsStoreLocation, FollowsTheDataFolderWhenOneIsSet)
{
    // An empty override makes the store compute its location; the returned override is put back at
    // the end.
    const QString previousOverride = vl::SetSettingsFile(QString());
    const QByteArray previousHome = qgetenv("VANTELO_HOME");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    qputenv("VANTELO_HOME", home.path().toUtf8());
    EXPECT_EQ(vl::SettingsFilePath(), home.filePath("Halvery.ini"));
    qunsetenv("VANTELO_HOME");
    // Without the variable only the ending is checked, since the leading folders depend on the
    // platform and the user running the test.
    EXPECT_TRUE(vl::SettingsFilePath().endsWith("/Halvery/Halvery.ini")) << vl::SettingsFilePath().toStdString();

    // qgetenv gives a null array for an unset variable, so the variable is set again only if it
    // existed before; the qunsetenv above already covers the other case.
    if (!previousHome.isNull())
        qputenv("VANTELO_HOME", previousHome);
    vl::SetSettingsFile(previousOverride);
}

}  // namespace
