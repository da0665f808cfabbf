/*
 * Tests the bulk-update log and target list. BulkLogLine turns a time and a text into one line,
 * and WriteLogEntry appends such a line, stamped with the current time, to the file named in the
 * shared BFUState(). BulkUpdateState::Target looks targets up by a number counted from one. The
 * fixture resets the shared state before and after each test, so a log path set by one test never
 * reaches another, and it gives each test a fresh temporary directory.
 */
#include "program/BulkUpdateLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vl::app {
namespace {

class BulkUpdateLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // BFUState() is shared state, so it is reset here and again in TearDown; otherwise the log
        // path of one test would carry into the next.
        BFUState() = BulkUpdateState();
    }
    void TearDown() override { BFUState() = BulkUpdateState(); }

    // Reads the whole file named in the shared state; a missing or unopenable file reads as an
    // empty array.
    QByteArray readLog() const
    {
        QFile f(BFUState().gstrBFULogFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST(BulkLogLine, TwoDigitFieldsThenDashThenText)
{
    EXPECT_EQ(BulkLogLine(QTime(7, 5, 3), QStringLiteral("BFU Started")),
              QStringLiteral("07:05:03 - BFU Started"));
    // An empty text still keeps the dash and its trailing blank.
    EXPECT_EQ(BulkLogLine(QTime(23, 59, 59), QString()), QStringLiteral("23:59:59 - "));
}

TEST_F(BulkUpdateLogTest, AppendsOneStampedLinePerEntry)
{
    BFUState().gstrBFULogFile = dir.filePath(QStringLiteral("bfu.log"));
    const QTime before = QTime::currentTime();
    WriteLogEntry(QStringLiteral("BFU Started"));
    WriteLogEntry(QStringLiteral("Attempting to download firmware"));
    const QTime after = QTime::currentTime();

    const QList<QByteArray> lines = readLog().split('\n');
    ASSERT_EQ(lines.size(), 3);  // two lines and the empty rest after the last line end
    EXPECT_TRUE(lines[2].isEmpty());
    const QRegularExpression shape(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d) - (.*)$"));
    const char* texts[] = {"BFU Started", "Attempting to download firmware"};
    for (int i = 0; i < 2; ++i) {
        const auto m = shape.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << lines[i].constData();
        EXPECT_EQ(m.captured(2), QLatin1String(texts[i]));
        const QTime stamp = QTime::fromString(m.captured(1), QStringLiteral("hh:mm:ss"));
        ASSERT_TRUE(stamp.isValid());
        // The stamp has whole seconds, so the lower bound drops the milliseconds of `before`:
        // before 10:00:00.700 gives a bound of 10:00:00, which a line written in that second still
        // meets. Across midnight `after` is earlier than `before`, no range holds, and the check
        // is skipped.
        if (before <= after) {  // not across midnight
            EXPECT_GE(stamp, QTime(before.hour(), before.minute(), before.second()));
            EXPECT_LE(stamp, after);
        }
    }
}

TEST_F(BulkUpdateLogTest, AnUnwritableLogLosesTheLineSilently)
{
    // Both a path in a directory that does not exist and an empty path must leave no file behind
    // and must not stop the test.
    for (const QString& path : {dir.filePath(QStringLiteral("missing/bfu.log")), QString()}) {
        BFUState().gstrBFULogFile = path;
        WriteLogEntry(QStringLiteral("Download successful"));
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(BulkUpdateLogTest, ALinkAtTheLogsNameIsNotFollowed)
{
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    const QString link = dir.filePath(QStringLiteral("bfu.log"));
    // The link points at a file that does not exist yet; writing through the link would create it,
    // so its absence afterwards shows the link was not followed.
    ASSERT_TRUE(QFile::link(target, link));
    BFUState().gstrBFULogFile = link;
    WriteLogEntry(QStringLiteral("BFU Started"));
    EXPECT_FALSE(QFile::exists(target));
}

TEST(BulkUpdateState, TargetsAreCountedFromOne)
{
    BulkUpdateState state;
    state.gcolBFUTargets = {clsBFU(QStringLiteral("10.1.1.1"), QStringLiteral("00-01")),
                            clsBFU(QStringLiteral("10.1.1.2"), QStringLiteral("00-02"))};
    ASSERT_NE(state.Target(1), nullptr);
    EXPECT_EQ(state.Target(1)->IPAddress(), QStringLiteral("10.1.1.1"));
    EXPECT_EQ(state.Target(1)->MACAddress(), QStringLiteral("00-01"));
    ASSERT_NE(state.Target(2), nullptr);
    EXPECT_EQ(state.Target(2)->IPAddress(), QStringLiteral("10.1.1.2"));
    // Zero, negatives, one past the last target and both integer limits all give null rather than
    // a target.
    for (qint32 outside : {0, -1, 3, INT32_MAX, INT32_MIN})
        EXPECT_EQ(state.Target(outside), nullptr) << outside;
}

}  // namespace
}  // namespace vl::app
