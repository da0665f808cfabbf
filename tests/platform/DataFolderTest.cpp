/*
 * Tests the data-folder helpers against a scratch home. Each test points VANTELO_HOME into a fresh
 * temporary directory and puts the previous value back afterward, so DataFolder and DataFilePath
 * resolve there. The tests check three things: the folder is created with owner-only permissions,
 * AppendLineNoFollow appends line-ended text but refuses a symbolic link, and an append stopped by
 * a file size limit leaves the file unchanged.
 */
#include "platform/DataFolder.h"

#include "tests/support/FileSizeLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_saved = qgetenv("VANTELO_HOME");
        // This path does not exist yet, so the first DataFolder call has to create it, including
        // the missing home directory.
        m_home = m_tmp.path() + "/home/Vantelo";
        qputenv("VANTELO_HOME", m_home.toLocal8Bit());
    }
    void TearDown() override { qputenv("VANTELO_HOME", m_saved); }

    QTemporaryDir m_tmp;
    QByteArray m_saved;
    QString m_home;
};

TEST_F(DataFolderTest, IsCreatedPrivateFromTheEnvironment)
{
    EXPECT_EQ(vl::DataFolder(), m_home);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(m_home).constData(), &st), 0);
    // Only the permission bits are compared: 0700 means read, write and search for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(vl::DataFilePath("log.txt"), m_home + "/log.txt");
}

TEST_F(DataFolderTest, AppendsLinesAndRefusesASymbolicLink)
{
    const QString log = vl::DataFilePath("log.txt");
    ASSERT_TRUE(vl::AppendLineNoFollow(log, "12: one"));
    ASSERT_TRUE(vl::AppendLineNoFollow(log, "13: two"));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("12: one\n13: two\n"));

    // The victim starts empty, so a size of 0 afterward shows nothing went through the link.
    const QString victim = m_tmp.path() + "/victim";
    QFile(victim).open(QIODevice::WriteOnly);
    const QString link = vl::DataFilePath("linked.txt");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(vl::AppendLineNoFollow(link, "secret"));
    EXPECT_EQ(QFileInfo(victim).size(), 0);
}

// A log line stopped midway by a full disk leaves the log as it was; a last line cut elsewhere
// gets its line end before the next one.
TEST_F(DataFolderTest, AnAppendStoppedMidwayLeavesTheFileAsItWas)
{
    const QString log = vl::DataFilePath("log.txt");
    ASSERT_TRUE(vl::AppendLineNoFollow(log, "12: one"));
    {
        // The log already holds "12: one\n", which is 8 bytes, so a 12-byte limit leaves 4 bytes
        // for a longer line.
        const vl::test::FileSizeLimit full(12);
        ASSERT_TRUE(full.Set());
        EXPECT_FALSE(vl::AppendLineNoFollow(log, "13: a line longer than the room left"));
    }
    const auto content = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(content(), QByteArray("12: one\n"));

    ASSERT_TRUE(vl::AppendWhole(log, "14: cut", {}, vl::AppendTarget::DataFile));
    ASSERT_TRUE(vl::AppendLineNoFollow(log, "15: two"));
    // "14: cut" appears followed by exactly one line end before "15: two".
    EXPECT_EQ(content(), QByteArray("12: one\n14: cut\n15: two\n"));
}

}  // namespace
