// The corpus replay program: which inputs it runs, in what order, what it prints before each,
// and how it ends, seen through a probe target that prints what it is given.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One run of the replay program. Replay overwrites status and code. lines holds the merged output
// split into whole lines, with blank lines dropped, so tests compare plain lists of lines.
struct ReplayRun {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QStringList lines;
};

ReplayRun Replay(const QStringList& paths)
{
    QProcess process;
    // Merging stdout and stderr puts the probe's prints and the replay's own lines into one
    // stream, whose order the expected lists then check.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VL_REPLAY_PROBE), paths);
    // If the run has not ended after 60 s, that is recorded as a failure, but whatever was printed
    // is still read and returned, so the test can go on.
    EXPECT_TRUE(process.waitForFinished(60000)) << "the replay did not end";
    ReplayRun run;
    run.status = process.exitStatus();
    run.code = process.exitCode();
    // SkipEmptyParts keeps a trailing newline from adding an empty last line to the list.
    run.lines = QString::fromLocal8Bit(process.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

void WriteFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    // An ASSERT in a void helper returns only from the helper. The failure is recorded and the
    // calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(contents), contents.size());
}

// The line the replay prints before running an input, built from the same full path the process
// was given.
QString Named(const QString& path) { return QStringLiteral("replay: ") + path; }

TEST(ReplayMain, ReplaysEveryFileOfTheFolderInNameOrderAfterOneInitialization)
{
    QTemporaryDir corpus;
    ASSERT_TRUE(corpus.isValid());
    const QDir dir(corpus.path());
    // The files are written out of name order, so an expected order of a, b, c shows that the
    // replay sorts by name rather than by creation.
    WriteFile(dir.filePath(QStringLiteral("b")), "second");
    WriteFile(dir.filePath(QStringLiteral("a")), "first");
    // An empty file still counts as an input: the probe gets zero bytes and prints an empty pair
    // of brackets.
    WriteFile(dir.filePath(QStringLiteral("c_empty")), "");
    // A folder inside is not an input.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("inner")));
    WriteFile(dir.filePath(QStringLiteral("inner/d")), "not replayed");

    const ReplayRun run = Replay({corpus.path()});
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0);
    // Initialization appears once, before the first input. The summary counts the three files, not
    // the inner folder's file.
    const QStringList expected = {
        QStringLiteral("probe: initialized"),
        Named(dir.filePath(QStringLiteral("a"))), QStringLiteral("probe: [first]"),
        Named(dir.filePath(QStringLiteral("b"))), QStringLiteral("probe: [second]"),
        Named(dir.filePath(QStringLiteral("c_empty"))), QStringLiteral("probe: []"),
        QStringLiteral("replay: 3 inputs, none failed"),
    };
    EXPECT_EQ(run.lines, expected);
}

TEST(ReplayMain, TakesInputFilesAndFoldersTogether)
{
    QTemporaryDir corpus;
    QTemporaryDir other;
    ASSERT_TRUE(corpus.isValid() && other.isValid());
    const QString single = QDir(other.path()).filePath(QStringLiteral("single"));
    WriteFile(single, "alone");
    WriteFile(QDir(corpus.path()).filePath(QStringLiteral("seed")), "seeded");

    // The single file is replayed before the folder's contents, because it comes first among the
    // arguments.
    const ReplayRun run = Replay({single, corpus.path()});
    EXPECT_EQ(run.code, 0);
    const QStringList expected = {
        QStringLiteral("probe: initialized"),
        Named(single), QStringLiteral("probe: [alone]"),
        Named(QDir(corpus.path()).filePath(QStringLiteral("seed"))), QStringLiteral("probe: [seeded]"),
        QStringLiteral("replay: 2 inputs, none failed"),
    };
    EXPECT_EQ(run.lines, expected);
}

TEST(ReplayMain, AFailingInputEndsTheReplayAndIsTheLastOneNamed)
{
    QTemporaryDir corpus;
    ASSERT_TRUE(corpus.isValid());
    const QDir dir(corpus.path());
    WriteFile(dir.filePath(QStringLiteral("a_fine")), "fine");
    WriteFile(dir.filePath(QStringLiteral("b_crash")), "crash");
    WriteFile(dir.filePath(QStringLiteral("c_after")), "after");

    const ReplayRun run = Replay({corpus.path()});
    EXPECT_EQ(run.status, QProcess::CrashExit);
    // Every line containing "replay: " is kept. On a crash no summary line is printed, so the last
    // kept line is the last input announced before the abort.
    const QStringList named = run.lines.filter(QStringLiteral("replay: "));
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(named.last(), Named(dir.filePath(QStringLiteral("b_crash"))));
    // The abort on b_crash ends the process, so the probe is never handed c_after.
    EXPECT_FALSE(run.lines.contains(QStringLiteral("probe: [after]")));
    EXPECT_TRUE(run.lines.filter(QStringLiteral("none failed")).isEmpty());
}

TEST(ReplayMain, FailsWithoutAnInputToReplay)
{
    QTemporaryDir corpus;
    ASSERT_TRUE(corpus.isValid());

    // An empty folder yields no input, so the program exits with code 1 before it ever initializes
    // the target.
    const ReplayRun empty = Replay({corpus.path()});
    EXPECT_EQ(empty.status, QProcess::NormalExit);
    EXPECT_EQ(empty.code, 1);
    EXPECT_FALSE(empty.lines.contains(QStringLiteral("probe: initialized")));

    // A path that does not exist also counts as no input.
    const ReplayRun missing = Replay({QDir(corpus.path()).filePath(QStringLiteral("no_such_folder"))});
    EXPECT_EQ(missing.status, QProcess::NormalExit);
    EXPECT_EQ(missing.code, 1);

    // With no arguments at all, the program ends the same way, with code 1.
    const ReplayRun none = Replay({});
    EXPECT_EQ(none.status, QProcess::NormalExit);
    EXPECT_EQ(none.code, 1);
}

}  // namespace
