/*
 * Checks the free functions that set up and query line edits for an editor window. These cover the
 * filters that decide which typed or pasted characters a box takes, a record field's capacity kept
 * apart from the box's own length limit, the locked and refused looks, the data entry error box,
 * and bringing a refused box into view. Most tests walk a table of rows, each on a fresh
 * QLineEdit. Each row enters text by simulated keys and then by the clipboard and paste, and
 * compares the text that remains.
 */
#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace vl::app;
using vl::test::TypeText;

// The filter drops a single character, not the whole entry, and it runs before the length limit.
// In the fourth row the paste "a€bcdef" becomes "abcdef" and only then is cut to four, giving
// "abcd". Cutting first would have left "abc".
TEST(EditorControls, TypedAndPastedTextKeepsOnlyLatin1)
{
    const struct {
        const char* name;
        QString before;
        int maxLength;
        QString typed;
        QString pasted;
        QString after;
    } rows[] = {
        {"typing skips what has no Latin-1 code", "", 32767, QStringLiteral("Caf\u00E9 \u20AC1"), "",
         QStringLiteral("Caf\u00E9 1")},
        {"a paste keeps the rest of its text", "ab", 32767, "", QStringLiteral("x\u20ACy\u4E2Dz"),
         QStringLiteral("abxyz")},
        {"a paste of nothing but foreign text changes nothing", "ab", 32767, "", QStringLiteral("\u20AC\u4E2D"),
         QStringLiteral("ab")},
        {"a paste is cut at the limit after filtering", "", 4, "", QStringLiteral("a\u20ACbcdef"), QStringLiteral("abcd")},
        {"typing stops at the limit", "ab", 3, QStringLiteral("cde"), "", QStringLiteral("abc")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit box;
        // 32767 is QLineEdit's default maximum length, so the rows that use it test the filter
        // alone and only the last two rows test a limit.
        AcceptLatin1Only(&box, row.maxLength);
        box.setText(row.before);
        // The program's text is set before any key is typed, and the cursor goes to its end so
        // that typing and pasting append to it.
        box.setCursorPosition(static_cast<int>(row.before.size()));
        TypeText(&box, row.typed);
        // An empty paste column means the row only types, so the paste is skipped rather than
        // pasting whatever an earlier row left on the clipboard.
        if (!row.pasted.isEmpty()) {
            QApplication::clipboard()->setText(row.pasted);
            box.paste();
        }
        EXPECT_EQ(box.text(), row.after);
    }
}

// What the operator types or pastes into a box of record text comes back from the record as it
// was entered: the box refuses the characters at which the record's text ends (and, for a network
// name, the marker the record drops when the name begins with it). What the program put into the
// box stays as it is.
TEST(EditorControls, RecordTextBoxesRefuseWhatTheRecordCannotGiveBack)
{
    // The character 255 and the marker are built from code points so the rows can join them to
    // plain ASCII strings.
    const QString y = QStringLiteral("\u00FF");
    const QString marker = QStringLiteral("\u00DC");
    const struct {
        const char* name;
        BoxText rule;
        QString before;  // set by the program
        int cursor;      // where the typing starts; -1: at the end
        QString typed;
        QString pasted;
        bool deleteFirst;  // then Home and Delete
        QString after;
    } rows[] = {
        {"typing skips the character 255", BoxText::RecordText, "", -1, "ab" + y + "cd", "", false, "abcd"},
        {"a paste loses it and keeps the rest", BoxText::RecordText, "", -1, "", "ab" + y + "cd", false, "abcd"},
        {"a paste loses control characters", BoxText::RecordText, "", -1, "", QStringLiteral("a\tb\u0001c\u0085d"), false,
         "abcd"},
        {"what the program put in stays", BoxText::RecordText, "x" + y + "y", -1, "z", "", false, "x" + y + "yz"},
        {"other Latin-1 letters are taken", BoxText::RecordText, "", -1, QStringLiteral("\u00E9\u00FE\u00A0"), "", false,
         QStringLiteral("\u00E9\u00FE\u00A0")},
        {"a network name does not begin with the marker", BoxText::NetworkName, "", -1, marker + "net", "", false, "net"},
        {"nor does a pasted one", BoxText::NetworkName, "", -1, "", marker + marker + "net", false, "net"},
        {"typed before a name it is refused too", BoxText::NetworkName, "net", 0, marker, "", false, "net"},
        {"the marker inside a name is a letter", BoxText::NetworkName, "", -1, "a" + marker + "b", "", false,
         "a" + marker + "b"},
        {"a deletion that would leave it first is refused", BoxText::NetworkName, "", -1, "a" + marker + "b", "", true,
         "a" + marker + "b"},
        {"a network name refuses 255 as well", BoxText::NetworkName, "", -1, "n" + y + "et", "", false, "net"},
        {"a box of other text keeps 255", BoxText::Latin1, "", -1, "ab" + y, "", false, "ab" + y},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit box;
        // Each row installs one rule, and the record text and network name rules get no length
        // limit, so only the character rules decide what remains.
        switch (row.rule) {
        case BoxText::Latin1: AcceptLatin1Only(&box); break;
        case BoxText::RecordText: AcceptRecordText(&box, kNoTextLimit); break;
        case BoxText::NetworkName: AcceptNetworkName(&box, kNoTextLimit); break;
        case BoxText::Password: AcceptPasswordText(&box, kNoTextLimit); break;
        }
        // The row "what the program put in stays" expects a 255 set here to survive, so the rules
        // act only on what is typed, pasted or deleted.
        box.setText(row.before);
        // A cursor of -1 means the end of the program's text, and 0 lets a row type in front of
        // it, as the refused marker before "net" does.
        box.setCursorPosition(row.cursor < 0 ? static_cast<int>(row.before.size()) : row.cursor);
        TypeText(&box, row.typed);
        if (!row.pasted.isEmpty()) {
            QApplication::clipboard()->setText(row.pasted);
            box.paste();
        }
        // Home then Delete removes the first character. From "aÜb" that would leave "Üb", which
        // begins with the marker, so the box must refuse the deletion and keep "aÜb".
        if (row.deleteFirst) {
            QTest::keyClick(&box, Qt::Key_Home);
            QTest::keyClick(&box, Qt::Key_Delete);
        }
        EXPECT_EQ(box.text(), row.after);
    }
}

// A masked box shows no character, so it keeps every one entered, typed or pasted: the password
// is the one typed, and whether its record can hold it is the window's check.
TEST(EditorControls, AMaskedBoxKeepsEveryCharacterEnteredAndKnowsWhetherItsRecordHoldsIt)
{
    // The first five rows each hold a character a record cannot keep, and the last two hold only
    // characters it can.
    const struct {
        const char* name;
        QString typed;
        QString pasted;
        bool recordText;
    } rows[] = {
        {"a character outside Latin-1", QStringLiteral("pa\u20ACss"), "", false},
        {"the character 255", QStringLiteral("secret\u00FF"), "", false},
        {"a pasted tab", "pa", QStringLiteral("\tss"), false},
        {"a pasted line end", "pa", QStringLiteral("ss\r\n"), false},
        {"a control character", "", QStringLiteral("a\u0085b"), false},
        {"accented Latin-1", QStringLiteral("p\u00E4ssw\u00F6rd"), "", true},
        {"spaces and punctuation", QStringLiteral(" a b!~"), "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit box;
        box.setEchoMode(QLineEdit::Password);
        // 63 becomes the field capacity reported below, not a cut, since the whole text entered is
        // compared afterwards.
        AcceptPasswordText(&box, 63);
        TypeText(&box, row.typed);
        if (!row.pasted.isEmpty()) {
            QApplication::clipboard()->setText(row.pasted);
            box.paste();
        }
        // Every character typed and pasted must remain, in order. HoldsRecordText then reports
        // false for the euro sign, 255, a tab, a line end and U+0085, and true for accented
        // Latin-1, spaces and punctuation.
        EXPECT_EQ(box.text(), row.typed + row.pasted) << "a character was dropped";
        EXPECT_EQ(HoldsRecordText(box.text()), row.recordText);
        EXPECT_EQ(FieldCapacity(&box), 63);
    }
}

// A box of record text keeps whatever length is entered, so that nothing shorter than typed is
// ever stored: whether it fits is the window's check, against the field's capacity.
TEST(EditorControls, RecordTextBoxesKeepWhatIsEnteredAndKnowWhetherItFits)
{
    // Thirty-one characters fill a capacity of 31 exactly, so one more typed character must be
    // kept in the box yet reported as not fitting.
    const QString longest(31, QLatin1Char('n'));
    for (const BoxText rule : {BoxText::RecordText, BoxText::NetworkName}) {
        QLineEdit box;
        if (rule == BoxText::RecordText)
            AcceptRecordText(&box, 31);
        else
            AcceptNetworkName(&box, 31);
        EXPECT_EQ(FieldCapacity(&box), 31);
        TypeText(&box, longest);
        EXPECT_TRUE(FitsField(&box));
        TypeText(&box, QStringLiteral("x"));
        EXPECT_EQ(box.text(), longest + "x") << "a typed character was dropped";
        EXPECT_FALSE(FitsField(&box));
        box.clear();
        // The clipboard holds 70 characters, more than twice the capacity, and the paste must go
        // in whole instead of being cut to 31.
        QApplication::clipboard()->setText(QString(70, QLatin1Char('p')));
        box.paste();
        EXPECT_EQ(box.text().size(), 70) << "a paste was cut";
        EXPECT_FALSE(FitsField(&box));
        // A network name whose type became a bridge holds one character less.
        box.setText(longest);
        // Lowering the capacity to 30 makes the 31 characters already in the box fail the check
        // without changing the text.
        SetFieldCapacity(&box, 30);
        EXPECT_FALSE(FitsField(&box));
        box.setText(longest.left(30));
        EXPECT_TRUE(FitsField(&box));
    }
    // A plain Latin-1 box has a length limit but no field capacity. FieldCapacity reports -1,
    // SetFieldCapacity leaves its limit of 3 in force, and FitsField stays true.
    QLineEdit plain;
    AcceptLatin1Only(&plain, 3);
    EXPECT_EQ(FieldCapacity(&plain), -1);
    SetFieldCapacity(&plain, 1);
    TypeText(&plain, QStringLiteral("abcd"));
    EXPECT_EQ(plain.text(), QStringLiteral("abc")) << "a plain box lost its limit";
    EXPECT_TRUE(FitsField(&plain));
    // This overload compares a string with a capacity directly: "abc" does not fit 2, and an empty
    // string fits a capacity of 0.
    EXPECT_FALSE(FitsField(QStringLiteral("abc"), 2));
    EXPECT_TRUE(FitsField(QString(), 0));
}

// A locked box is painted with the locked back colour and takes no keys, and unlocking restores
// the editable back colour. A refused label turns red and returns to black when the mark is
// cleared.
TEST(EditorControls, LockedBoxesAndRefusedLabelsShowTheirState)
{
    QLineEdit box;
    SetTextBoxLocked(&box, true);
    EXPECT_TRUE(TextBoxLocked(&box));
    EXPECT_EQ(box.palette().color(QPalette::Base), kLockedBackColor);
    QTest::keyClicks(&box, "x");
    EXPECT_TRUE(box.text().isEmpty()) << "a locked box took input";
    SetTextBoxLocked(&box, false);
    EXPECT_FALSE(TextBoxLocked(&box));
    EXPECT_EQ(box.palette().color(QPalette::Base), EditableBackColor());

    QLabel label;
    MarkFieldRefused(&label, true);
    EXPECT_TRUE(FieldMarkedRefused(&label));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    MarkFieldRefused(&label, false);
    EXPECT_FALSE(FieldMarkedRefused(&label));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

TEST(EditorControls, DataEntryErrorIsOneCriticalBox)
{
    vl::test::ScriptedMsgBoxes boxes;
    // The single message must carry the given text, the title "Data Entry Error" and the critical
    // style, with no second box shown.
    boxes.expect(QString::fromLatin1(kFieldsInRedSetImproperlyText));
    ShowDataEntryError(QString::fromLatin1(kFieldsInRedSetImproperlyText));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Data Entry Error"));
    EXPECT_EQ(boxes.shown()[0].style, vl::vbCritical);
}

// A refused box is shown: whatever page holds it, out of sight when the refusal comes, is made
// current (a tab of a tab widget, tabs within tabs, a stacked page, a scroll area scrolled to it),
// and the box takes the focus with its whole text selected. A box a hidden frame holds is left
// alone: only the window's own switcher may show that frame.
TEST(EditorControls, ARefusedBoxIsShownOnItsPageThenFocusedAndSelected)
{
    // Outer tabs: 0 a plain page with the focus, 1 a page holding inner tabs, 2 a page with a
    // box, a check box and an editable combo, 3 a stack, 4 a scroll area, 5 a hidden frame.
    QWidget window;
    // Each target box sits on a page other than outer tab 0, or deeper within one, so it is out of
    // sight until ShowRefusedBox reveals it.
    auto* tabs = new QTabWidget(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(tabs);
    auto* start = new QLineEdit(QStringLiteral("start"));
    tabs->addTab(start, QStringLiteral("start"));
    auto* inner = new QTabWidget;
    tabs->addTab(inner, QStringLiteral("inner"));
    inner->addTab(new QLabel(QStringLiteral("first")), QStringLiteral("first"));
    auto* innerBox = new QLineEdit(QStringLiteral("inner box"));
    inner->addTab(innerBox, QStringLiteral("second"));
    auto* plain = new QWidget;
    auto* plainBox = new QLineEdit(QStringLiteral("plain"), plain);
    auto* check = new QCheckBox(QStringLiteral("check"), plain);
    auto* combo = new QComboBox(plain);
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("combo text"));
    auto* plainLayout = new QVBoxLayout(plain);
    for (QWidget* control : {static_cast<QWidget*>(plainBox), static_cast<QWidget*>(check), static_cast<QWidget*>(combo)})
        plainLayout->addWidget(control);
    tabs->addTab(plain, QStringLiteral("plain"));
    auto* stack = new QStackedWidget;
    stack->addWidget(new QLabel(QStringLiteral("page 0")));
    auto* stackBox = new QLineEdit(QStringLiteral("stacked"));
    stack->addWidget(stackBox);
    tabs->addTab(stack, QStringLiteral("stack"));
    auto* scroll = new QScrollArea;
    auto* tall = new QWidget;
    // The tall page with its box at y 2900 puts the box far below the 300-pixel window, so it is
    // seen only after the scroll area scrolls.
    tall->setMinimumHeight(3000);
    auto* scrollBox = new QLineEdit(QStringLiteral("far down"), tall);
    scrollBox->move(10, 2900);
    scroll->setWidget(tall);
    tabs->addTab(scroll, QStringLiteral("scroll"));
    auto* framed = new QWidget;
    auto* hiddenFrame = new QGroupBox(framed);
    auto* hiddenBox = new QLineEdit(QStringLiteral("hidden"), hiddenFrame);
    // The group box is hidden on its own, so its box stays hidden even when the framed tab is
    // current.
    hiddenFrame->hide();
    tabs->addTab(framed, QStringLiteral("framed"));
    window.resize(300, 300);
    // The window must be shown for isVisible to be true for any box and for the focus checks to
    // mean anything.
    window.show();

    // True only when the scroll box's whole rectangle, mapped into the viewport's coordinates,
    // lies inside the viewport, so a box scrolled partly into view does not count.
    const std::function<bool()> inView = [&] {
        const QRect shown(scrollBox->mapTo(scroll->viewport(), QPoint(0, 0)), scrollBox->size());
        return scroll->viewport()->rect().contains(shown);
    };
    // tab is the outer tab that must be current afterwards, selected is the text the box must have
    // selected, and more is an optional extra check for nested pages.
    const struct {
        const char* name;
        QWidget* box;
        int tab;
        QString selected;
        std::function<bool()> more;
    } rows[] = {
        {"a box on a tab not on show", plainBox, 2, QStringLiteral("plain"), {}},
        {"a box on an inner tab of a tab not on show", innerBox, 1, QStringLiteral("inner box"),
         [&] { return inner->currentIndex() == 1; }},
        {"a stacked page", stackBox, 3, QStringLiteral("stacked"), [&] { return stack->currentWidget() == stackBox; }},
        {"a box below a scroll area's view", scrollBox, 4, QStringLiteral("far down"), inView},
        {"an editable combo box", combo, 2, QStringLiteral("combo text"), {}},
        {"a check box, focused only", check, 2, QString(), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from one state: outer tab 0, the first inner and stacked pages, the
        // scroll area at the top and the focus on the start box. An earlier row's reveal therefore
        // cannot make a later row pass.
        tabs->setCurrentIndex(0);
        inner->setCurrentIndex(0);
        stack->setCurrentIndex(0);
        scroll->verticalScrollBar()->setValue(0);
        start->setFocus();
        // This checks that the reset really hid the box. Being an ASSERT, it stops the whole test
        // if not.
        ASSERT_FALSE(row.box->isVisible());
        EXPECT_TRUE(ShowRefusedBox(row.box));
        EXPECT_EQ(tabs->currentIndex(), row.tab);
        EXPECT_TRUE(row.box->isVisible());
        // A widget with a focus proxy passes its focus on, so the expected focus widget is the
        // proxy when one is set.
        EXPECT_EQ(window.focusWidget(), row.box->focusProxy() ? row.box->focusProxy() : row.box);
        // Only a line edit has selected text. The combo's text is read from its own line edit, and
        // the check box is checked for focus alone.
        if (const auto* text = qobject_cast<QLineEdit*>(row.box)) {
            EXPECT_EQ(text->selectedText(), row.selected);
        }
        if (combo == row.box) {
            EXPECT_EQ(combo->lineEdit()->selectedText(), row.selected);
        }
        if (row.more) {
            EXPECT_TRUE(row.more());
        }
    }

    // The hidden frame's box is tried from a known state. ShowRefusedBox must return false and
    // leave the tab, the focus and the frame as they were.
    tabs->setCurrentIndex(0);
    start->setFocus();
    EXPECT_FALSE(ShowRefusedBox(hiddenBox));
    EXPECT_EQ(tabs->currentIndex(), 0) << "nothing is changed for a box a frame hides";
    EXPECT_EQ(window.focusWidget(), start);
    EXPECT_TRUE(hiddenFrame->isHidden());
}

}  // namespace
