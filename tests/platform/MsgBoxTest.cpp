#include "platform/MsgBox.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShownMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TEST(MsgBox, ResponderAnswersAndSeesTheDefaultTitle)
{
    vl::test::ScriptedMsgBoxes boxes;
    boxes.expect("Save changes", vl::vbNo).expect("Device says", vl::vbOK);
    EXPECT_EQ(vl::MsgBox("Save changes?", vl::vbYesNoCancel + vl::vbQuestion), vl::vbNo);
    EXPECT_EQ(vl::MsgBox("Device says <b>hi</b>", vl::vbCritical, "Memory Fault Error"), vl::vbOK);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].title, "Vantelo");
    EXPECT_EQ(boxes.shown()[0].buttons(), vl::vbYesNoCancel);
    EXPECT_EQ(boxes.shown()[0].icon(), vl::vbQuestion);
    EXPECT_EQ(boxes.shown()[1].title, "Memory Fault Error");
}

TEST(MsgBox, ResponderIsRestoredWhenTheScriptEnds)
{
    int calls = 0;
    auto previous = vl::SetMsgBoxResponder([&](const vl::MsgBoxCall&) { ++calls; return vl::vbRetry; });
    {
        vl::test::ScriptedMsgBoxes boxes;
        boxes.expect("inner", vl::vbYes);
        EXPECT_EQ(vl::MsgBox("inner", vl::vbYesNo), vl::vbYes);
    }
    EXPECT_EQ(vl::MsgBox("outer", vl::vbRetryCancel), vl::vbRetry);
    EXPECT_EQ(calls, 1);
    vl::SetMsgBoxResponder(previous);
}

struct DefaultCase {
    int style;
    vl::MsgBoxResult expected;
};

TEST(MsgBox, DefaultButtonFollowsTheStyle)
{
    const DefaultCase cases[] = {
        {vl::vbOKOnly, vl::vbOK},
        {vl::vbYesNo, vl::vbYes},
        {vl::vbYesNo + vl::vbDefaultButton2, vl::vbNo},
        {vl::vbYesNoCancel + vl::vbDefaultButton3, vl::vbCancel},
        {vl::vbAbortRetryIgnore + vl::vbDefaultButton2, vl::vbRetry},
        {vl::vbOKCancel + vl::vbDefaultButton3, vl::vbOK},  // no third button: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(vl::DefaultMsgBoxResult(c.style), c.expected) << "style " << c.style;
}

// The boxes of the program's end: each button set and the answer that writes nothing. The
// default button differs from it wherever the set allows, so that neither the default nor the
// escape button passes for it.
struct EndingCase {
    const char* name;
    int style;
    vl::MsgBoxResult expected;
};

const EndingCase kEndingCases[] = {
    {"OKOnly", vl::vbOKOnly + vl::vbCritical, vl::vbOK},
    {"OKCancel", vl::vbOKCancel + vl::vbQuestion, vl::vbCancel},
    {"AbortRetryIgnore", vl::vbAbortRetryIgnore + vl::vbDefaultButton3, vl::vbAbort},
    {"YesNoCancel", vl::vbYesNoCancel + vl::vbExclamation, vl::vbNo},
    {"YesNo", vl::vbYesNo + vl::vbInformation, vl::vbNo},
    {"RetryCancel", vl::vbRetryCancel + vl::vbSystemModal, vl::vbCancel},
};

// A message box on the screen (with `text`, when given), found as the operator sees it.
QMessageBox* VisibleBox(const QString& text = {})
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->isVisible() && (text.isEmpty() || box->text() == text))
            return box;
    }
    return nullptr;
}

// Runs `act` from the event loop every 2 ms until it returns true.
class Poll {
public:
    explicit Poll(std::function<bool()> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_act())
                m_timer.stop();
        });
        m_timer.start(2);
    }

private:
    std::function<bool()> m_act;
    QTimer m_timer;
};

// A box still open 2 s after this object was made is closed here, so that a failing test ends.
class StuckBoxRescue {
public:
    StuckBoxRescue()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (++m_ticks < 100)
                return;
            if (QMessageBox* box = VisibleBox()) {
                ++rescued;
                box->done(0);
            }
        });
        m_timer.start(20);
    }
    int rescued = 0;

private:
    QTimer m_timer;
    int m_ticks = 0;
};

class MsgBoxEnding : public ::testing::Test {
protected:
    void TearDown() override { vl::SetMsgBoxesAnsweredWithoutWriting(false); }
};

TEST_F(MsgBoxEnding, EachButtonSetHasTheAnswerThatWritesNothing)
{
    for (const EndingCase& c : kEndingCases)
        EXPECT_EQ(vl::NonWritingMsgBoxResult(c.style), c.expected) << c.name;
}

TEST_F(MsgBoxEnding, AnOpenBoxClosesWithTheAnswerThatWritesNothing)
{
    for (const EndingCase& c : kEndingCases) {
        SCOPED_TRACE(c.name);
        vl::SetMsgBoxesAnsweredWithoutWriting(false);
        StuckBoxRescue rescue;
        bool wasShown = false;
        Poll end([&] {
            if (!VisibleBox())
                return false;
            wasShown = true;
            vl::SetMsgBoxesAnsweredWithoutWriting(true);
            return true;
        });
        EXPECT_EQ(vl::MsgBox(QStringLiteral("Write the settings?"), c.style), c.expected);
        EXPECT_TRUE(wasShown);
        EXPECT_EQ(rescue.rescued, 0);
    }
}

// A box raised inside another's loop: both close, each with its own answer.
TEST_F(MsgBoxEnding, NestedOpenBoxesCloseEachWithItsAnswer)
{
    StuckBoxRescue rescue;
    vl::MsgBoxResult inner = vl::vbOK;
    bool innerShown = false;
    Poll openInner([&] {
        if (!VisibleBox())
            return false;
        Poll end([&] {
            if (!VisibleBox(QStringLiteral("inner")))
                return false;
            innerShown = true;
            vl::SetMsgBoxesAnsweredWithoutWriting(true);
            return true;
        });
        inner = vl::MsgBox(QStringLiteral("inner"), vl::vbRetryCancel);
        return true;
    });
    EXPECT_EQ(vl::MsgBox(QStringLiteral("outer"), vl::vbYesNoCancel), vl::vbNo);
    EXPECT_TRUE(innerShown);
    EXPECT_EQ(inner, vl::vbCancel);
    EXPECT_EQ(rescue.rescued, 0);
}

// After the request a box is neither shown nor given to the responder: it returns at once. A
// watcher in the event loop would find a box that was shown, and close it.
TEST_F(MsgBoxEnding, ABoxRaisedAfterTheRequestReturnsAtOnceUnshown)
{
    int responderCalls = 0;
    const auto previous = vl::SetMsgBoxResponder([&](const vl::MsgBoxCall&) { ++responderCalls; return vl::vbYes; });
    vl::SetMsgBoxesAnsweredWithoutWriting(true);
    EXPECT_EQ(vl::MsgBox(QStringLiteral("Save changes?"), vl::vbYesNoCancel), vl::vbNo);
    EXPECT_EQ(responderCalls, 0);
    vl::SetMsgBoxResponder({});

    for (const EndingCase& c : kEndingCases) {
        bool shown = false;
        Poll watcher([&] {
            if (QPointer<QMessageBox> box = VisibleBox()) {
                shown = true;
                box->done(0);
            }
            return false;
        });
        EXPECT_EQ(vl::MsgBox(QStringLiteral("Write the settings?"), c.style), c.expected) << c.name;
        EXPECT_FALSE(shown) << c.name;
    }
    vl::SetMsgBoxResponder(previous);
}

// Each line of a box's text is shown whole, whatever its caller broke it into: the box grows to its
// longest line, up to the screen; only a line wider than the screen is broken, in a box that stays
// on the screen.
TEST(MsgBox, EachLineIsShownWholeUpToTheScreen)
{
    const QString line = QStringLiteral("Please try reflashing the VL again before unplugging or restarting the VL!");
    const struct {
        const char* name;
        QString text;
        bool whole;
    } rows[] = {
        {"one short line", QStringLiteral("VL has been disconnected!"), true},
        {"lines wider than a box makes itself", line + "\r\n" + line + QStringLiteral(" And more.\r\n") + line, true},
        {"a line nearly as wide as the screen", line + QStringLiteral(" ") + line.left(25), true},
        {"a line wider than the screen", (line + QStringLiteral(" ")).repeated(4), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const vl::test::ShownMessageBox box = vl::test::ShowMessageBox(row.text, vl::vbOKOnly + vl::vbCritical);
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.linesWhole, row.whole);
        EXPECT_TRUE(box.onScreen);
    }
}

}  // namespace
