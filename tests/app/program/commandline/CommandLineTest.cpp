/*
 * Checks how the program reads its command line and how it keeps to one running instance.
 * ReadCommandLine takes the text after the program's name, splits it at each single blank and sets
 * fields of a CommandLineSwitches. It returns false once a lone "?" has shown the help box; a
 * refused "sip" address shows its own box. CommandLineText builds that text from the arguments.
 * The lock tests point the instance lock at a temporary folder, then check PreviousInstanceRunning
 * and MainStartUpSteps against a QLockFile held by this or another process, resetting the global
 * ProgramSwitches around each test.
 */
#include "program/CommandLine.h"

#include "tests/support/AddressEntryRows.h"
#include "tests/support/ScriptedMsgBoxes.h"

#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using vl::app::CommandLineSwitches;

// The prompt that the scripted boxes expect once for each refused "sip" address.
const char* const kInvalidBox = "Invalid IP Address given on command line";

// The defaults are an ordinary start-up: reading goes on, no switch is set, there is no address
// and no box is shown. Each row names only what differs.
struct Expected {
    bool goesOn = true;
    bool hidden = false;
    bool noReset = false;
    bool noSplash = false;
    bool noFirmware = false;
    bool diagnostics = false;
    bool useIP = false;
    QString ip{};
    int invalidBoxes = 0;
    bool help = false;
};

// Matching is case-sensitive: "NSS Nrt DIA" sets nothing. For example, "sip 10.1.10 nrt" has "sip"
// alone take the next word, refuse it with one box and leave the flag false, while "nrt" is still
// read.
TEST(ReadCommandLine, SwitchesFromTheText)
{
    const struct {
        const char* name;
        QString text;
        Expected expected;
    } cases[] = {
        {"empty command line", "", {}},
        {"each switch", "kwo nrt nss nfw dia",
         {.hidden = true, .noReset = true, .noSplash = true, .noFirmware = true, .diagnostics = true}},
        {"upper case is ignored", "NSS Nrt DIA", {}},
        {"longer token acts on its first three characters", "nssx diagnostics",
         {.noSplash = true, .diagnostics = true}},
        {"shorter token matches nothing", "ns n d", {}},
        {"two blanks give an empty token", "nrt  nfw", {.noReset = true, .noFirmware = true}},
        {"tab is not a separator", "nrt\tnfw", {.noReset = true}},
        {"leading blank", " nss", {.noSplash = true}},
        {"address in the same token", "sip10.1.10.180", {.useIP = true, .ip = "10.1.10.180"}},
        {"sip alone is an invalid address", "sip", {.invalidBoxes = 1}},
        {"address as the next word, as the switch list shows it", "nss sip 10.1.10.180",
         {.noSplash = true, .useIP = true, .ip = "10.1.10.180"}},
        {"sip alone before another switch", "sip nss", {.noSplash = true, .invalidBoxes = 1}},
        {"sip alone before a refused address", "sip 10.1.10 nrt", {.noReset = true, .invalidBoxes = 1}},
        {"the next word only after sip alone", "sip10.0.0.1 10.0.0.2", {.useIP = true, .ip = "10.0.0.1"}},
        {"invalid address, start-up goes on", "sip10.1.10 nss",
         {.noSplash = true, .invalidBoxes = 1}},
        {"address out of range", "sip10.1.10.256", {.invalidBoxes = 1}},
        {"later invalid sip keeps the earlier address and flag", "sip10.0.0.1 sipbad",
         {.useIP = true, .ip = "10.0.0.1", .invalidBoxes = 1}},
        {"later valid sip replaces the address", "sip10.0.0.1 sip10.0.0.2", {.useIP = true, .ip = "10.0.0.2"}},
        {"help alone", "?", {.goesOn = false, .help = true}},
        {"help after dia ends the reading", "dia ?", {.goesOn = false, .diagnostics = true, .help = true}},
        {"help stops before later tokens", "? nss sipbad", {.goesOn = false, .help = true}},
        {"question mark with more is no help", "?x ?? nrt", {.noReset = true}},
    };
    // Each row gets fresh boxes and fresh switches, so no box or flag carries over from an earlier
    // row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vl::test::ScriptedMsgBoxes boxes;
        // Boxes are expected in the order they come: one per refused address, then the help box,
        // which is shown last because "?" ends the reading.
        for (int i = 0; i < c.expected.invalidBoxes; ++i)
            boxes.expect(kInvalidBox);
        if (c.expected.help)
            boxes.expect("No reset");

        CommandLineSwitches switches;
        EXPECT_EQ(vl::app::ReadCommandLine(c.text, switches), c.expected.goesOn);
        EXPECT_EQ(switches.gblnShowHiddenMenus, c.expected.hidden);
        EXPECT_EQ(switches.gblnNoReset, c.expected.noReset);
        EXPECT_EQ(switches.gblnNoSplash, c.expected.noSplash);
        EXPECT_EQ(switches.gblnNoFirmwareWarnings, c.expected.noFirmware);
        EXPECT_EQ(switches.gblnCommDiagnostics, c.expected.diagnostics);
        EXPECT_EQ(switches.gblnUseSpecifiedIP, c.expected.useIP);
        EXPECT_EQ(switches.gstrSpecifiedIP, c.expected.ip);
        // Every box of either kind is an OK-only box titled with the program's name.
        for (const auto& box : boxes.shown()) {
            EXPECT_EQ(box.style, vl::vbOKOnly);
            EXPECT_EQ(box.title, "Vantelo");
        }
    }
}

// The shared rows as the text after "sip", behind an earlier accepted "sip": an accepted row
// replaces the address with its plain form; a refused one shows the box and leaves the earlier
// address and flag. A blank ends a word on the command line: an address after one blank is the
// next word, which "sip" standing alone takes; a blank inside the address cuts it, and the piece
// before the blank is refused.
TEST(ReadCommandLine, SipTakesTheSharedAddressRows)
{
    // An accepted "sip" comes first, so a refused row can be seen to keep the earlier address and
    // the flag.
    const QString earlier = QStringLiteral("10.77.0.9");
    for (const vl::test::AddressEntryRow& row : vl::test::kAddressEntryRows) {
        SCOPED_TRACE(vl::test::RowTrace(row));
        const QString text = QString::fromLatin1(row.text);
        // Exactly one leading blank makes the address the next word, which "sip" standing alone
        // takes. Two leading blanks give an empty word in between, and that empty word is refused.
        const bool nextWord = text.startsWith(QLatin1Char(' ')) && !text.startsWith(QStringLiteral("  "));
        const bool accepted = row.stored && !text.trimmed().contains(QLatin1Char(' '))
                           && (nextWord || !text.startsWith(QLatin1Char(' ')));
        vl::test::ScriptedMsgBoxes boxes;
        if (!accepted)
            boxes.expect(kInvalidBox);
        CommandLineSwitches switches;
        EXPECT_TRUE(vl::app::ReadCommandLine(
            vl::app::CommandLineText({"vantelo", "sip" + earlier, "sip" + text}), switches));
        EXPECT_TRUE(switches.gblnUseSpecifiedIP);
        EXPECT_EQ(switches.gstrSpecifiedIP, accepted ? QString::fromLatin1(row.stored) : earlier);
    }
}

// Tokens are kept as split, empty ones included. Reading again with empty text replaces the
// earlier list rather than adding to it, since the same switches are reused.
TEST(ReadCommandLine, TokensAreKept)
{
    CommandLineSwitches switches;
    EXPECT_TRUE(vl::app::ReadCommandLine("nrt  x", switches));
    EXPECT_EQ(switches.gastrCommandLine, (QStringList{"nrt", "", "x"}));
    EXPECT_TRUE(vl::app::ReadCommandLine("", switches));
    EXPECT_TRUE(switches.gastrCommandLine.isEmpty());
}

// The help lists each switch with a tab before its meaning and CR LF between lines. "kwo" is not
// among them.
TEST(ReadCommandLine, HelpBoxText)
{
    vl::test::ScriptedMsgBoxes boxes;
    boxes.expect("nrt");
    CommandLineSwitches switches;
    EXPECT_FALSE(vl::app::ReadCommandLine("?", switches));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt,
              "nrt\tNo reset\r\n"
              "nss\tNo splash screen\r\n"
              "nfw\tNo firmware warnings\r\n"
              "dia\tTurn on communication diagnostics\r\n"
              "sip\tUse the specified IP address (sip 10.1.10.180)");
    EXPECT_EQ(boxes.shown()[0].style, vl::vbOKOnly);
}

// The first argument is the program itself and is dropped; with no arguments at all the text is
// empty.
TEST(CommandLineText, ArgumentsAfterTheProgramJoinedByBlanks)
{
    EXPECT_EQ(vl::app::CommandLineText({"vantelo"}), "");
    EXPECT_EQ(vl::app::CommandLineText({"vantelo", "nss", "sip10.0.0.1"}), "nss sip10.0.0.1");
    EXPECT_EQ(vl::app::CommandLineText({}), "");
}

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lockPath = dir.filePath("Vantelo.lock");
        // The path in use before is kept so that TearDown can hand it back to the tests that
        // follow.
        previous = vl::app::SetInstanceLockPath(lockPath);
        // MainStartUpSteps writes these globals, so each test starts and ends with them cleared.
        vl::app::ProgramSwitches() = {};
    }
    void TearDown() override
    {
        vl::app::SetInstanceLockPath(previous);
        vl::app::ProgramSwitches() = {};
    }

    QTemporaryDir dir;
    QString lockPath;
    QString previous;
};

TEST_F(InstanceLockTest, FirstInstanceTakesTheLockAndKeepsIt)
{
    // The process that holds the lock is no previous instance, however often it asks.
    EXPECT_FALSE(vl::app::PreviousInstanceRunning());
    EXPECT_FALSE(vl::app::PreviousInstanceRunning());  // the activation test asks again
    QLockFile other(lockPath);
    EXPECT_FALSE(other.tryLock(0));  // held for the life of the process
}

TEST_F(InstanceLockTest, SecondInstanceGetsOnlyTheBox)
{
    QLockFile running(lockPath);
    ASSERT_TRUE(running.tryLock(0));

    vl::test::ScriptedMsgBoxes boxes;
    boxes.expect("Only one instance of this program may be running at one time!");
    // With the lock held elsewhere, start-up stops at the box: the result is false and nothing
    // else is done.
    EXPECT_FALSE(vl::app::MainStartUpSteps("nss dia"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].style, vl::vbCritical | vl::vbOKOnly);
    EXPECT_EQ(boxes.shown()[0].title, "Vantelo");
    EXPECT_FALSE(vl::app::ProgramSwitches().gblnNoSplash);  // the command line was not read
    EXPECT_TRUE(running.isLocked());                        // the running instance keeps it
}

TEST_F(InstanceLockTest, StartUpReadsTheProgramSwitches)
{
    EXPECT_TRUE(vl::app::MainStartUpSteps("nss sip10.1.10.180"));
    EXPECT_TRUE(vl::app::ProgramSwitches().gblnNoSplash);
    EXPECT_TRUE(vl::app::ProgramSwitches().gblnUseSpecifiedIP);
    EXPECT_EQ(vl::app::ProgramSwitches().gstrSpecifiedIP, "10.1.10.180");
}

TEST_F(InstanceLockTest, LockOfAnInstanceThatDiedIsTaken)
{
    // The child takes the lock and exits without releasing it, which leaves a lock file whose
    // owning process no longer exists.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile crashed(lockPath);
        const bool locked = crashed.tryLock(0);
        _exit(locked ? 0 : 1);  // ends without unlocking, as a crash would
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have taken the lock; otherwise the takeover below would prove nothing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // QLockFile treats the dead process's lock as stale, so this process takes the lock over and
    // then holds it, which the failed tryLock shows.
    EXPECT_FALSE(vl::app::PreviousInstanceRunning());
    QLockFile other(lockPath);
    EXPECT_FALSE(other.tryLock(0));
}

TEST_F(InstanceLockTest, LockThatCannotBeMadeIsNoOtherInstance)
{
    // A lock file that cannot be created counts as no other instance, so start-up is not blocked
    // by it.
    vl::app::SetInstanceLockPath(dir.filePath("missing-folder/Vantelo.lock"));
    EXPECT_FALSE(vl::app::PreviousInstanceRunning());
}

}  // namespace
