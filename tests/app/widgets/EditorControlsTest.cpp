#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace vl::app;

// Types each character as a key press carrying its text (QTest's key clicks take ASCII only).
void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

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
        AcceptLatin1Only(&box, row.maxLength);
        box.setText(row.before);
        box.setCursorPosition(static_cast<int>(row.before.size()));
        TypeText(&box, row.typed);
        if (!row.pasted.isEmpty()) {
            QApplication::clipboard()->setText(row.pasted);
            box.paste();
        }
        EXPECT_EQ(box.text(), row.after);
    }
}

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
    boxes.expect(QString::fromLatin1(kFieldsInRedSetImproperlyText));
    ShowDataEntryError(QString::fromLatin1(kFieldsInRedSetImproperlyText));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Data Entry Error"));
    EXPECT_EQ(boxes.shown()[0].style, vl::vbCritical);
}

}  // namespace
