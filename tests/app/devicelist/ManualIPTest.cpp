/*
 * Checks frmManualIP, the dialog that takes a typed device address. An accepted address is stored
 * as the selected device's IP and closes the dialog; a refused one empties the box and keeps the
 * dialog open. Cancel and the close box store nothing. The tests also check the dialog's layout
 * and that it takes its icon from the main window. The fixture resets the connection globals and
 * notes a MAC as the last chosen device, so a test can see that an accepted address clears it and
 * a refused one keeps it.
 */
#include "devicelist/frmManualIP.h"

#include "program/ConnectionFlow.h"

#include "tests/support/AddressEntryRows.h"
#include "tests/support/ScriptedMsgBoxes.h"

#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vl::app {
namespace {

// The device list has emptied the address and keeps the MAC of the device chosen last.
class ManualIPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramConnectionGlobals() = {};
        Selected().MAC = QStringLiteral("02:56:58:00:00:0B");
        // A result of -1 matches neither Accepted nor Rejected, so a row cannot pass on a result
        // left by the row before it.
        dialog.setResult(-1);
        dialog.show();
    }
    void TearDown() override { ProgramConnectionGlobals() = {}; }

    static VL_Block& Selected() { return ProgramConnectionGlobals().gudtSelectedVL; }

    frmManualIP dialog;
};

TEST_F(ManualIPTest, TypedAddressIsAcceptedByEnterOrOKAndRefusedByEmptyingTheBox)
{
    struct Row {
        const char* name;
        const char* typed;
        bool byEnter;
        bool accepted;
    };
    const Row rows[] = {
        {"valid address, Enter", "10.1.10.180", true, true},
        {"valid address, OK", "10.1.10.180", false, true},
        {"three parts", "10.1.10", true, false},
        {"part above 255", "10.1.10.256", false, false},
        {"letters", "ten.one", true, false},
        {"empty", "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same dialog serves every row, so each row reopens it and resets the globals and the
        // noted MAC first.
        SetUp();
        dialog.txtIPAddress->clear();
        // Keys are typed rather than set, so the text passes through the box's own input handling;
        // the assert then confirms that nothing was filtered.
        QTest::keyClicks(dialog.txtIPAddress, QString::fromLatin1(row.typed));
        ASSERT_EQ(dialog.txtIPAddress->text(), QString::fromLatin1(row.typed)) << "typed keys reach the box unchanged";
        if (row.byEnter)
            QTest::keyClick(dialog.txtIPAddress, Qt::Key_Return);
        else
            dialog.cmdOK->click();

        EXPECT_EQ(Selected().IP, row.accepted ? QString::fromLatin1(row.typed) : QString());
        // An accepted address closes the dialog; a refused one leaves it open with the box
        // emptied.
        EXPECT_EQ(dialog.isVisible(), !row.accepted);
        if (row.accepted)
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        else
            EXPECT_TRUE(dialog.txtIPAddress->text().isEmpty());
        // A typed address names no row: the earlier row's unit is not what the connection is
        // checked against. A refused one changes nothing.
        EXPECT_EQ(Selected().MAC, row.accepted ? QString() : QStringLiteral("02:56:58:00:00:0B"));
    }
}

// The shared rows: an accepted one goes to the connection in its plain form and closes the
// dialog; a refused one empties the box, shows no message and leaves the address empty.
TEST_F(ManualIPTest, TakesTheSharedAddressRows)
{
    vl::test::ScriptedMsgBoxes boxes;
    for (const vl::test::AddressEntryRow& row : vl::test::kAddressEntryRows) {
        SCOPED_TRACE(vl::test::RowTrace(row));
        SetUp();
        vl::test::TypeOver(dialog.txtIPAddress, QString::fromLatin1(row.text));
        ASSERT_EQ(dialog.txtIPAddress->text(), QString::fromLatin1(row.text));
        dialog.cmdOK->click();

        // A row with no stored text is one the dialog refuses.
        EXPECT_EQ(Selected().IP, row.stored ? QString::fromLatin1(row.stored) : QString());
        EXPECT_EQ(dialog.isVisible(), !row.stored);
        if (row.stored)
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        else
            EXPECT_TRUE(dialog.txtIPAddress->text().isEmpty());
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ManualIPTest, CancelAndTheCloseBoxLeaveTheAddressEmpty)
{
    // Both closings must reject, even with a valid address in the box.
    for (const bool byCloseBox : {false, true}) {
        SCOPED_TRACE(byCloseBox ? "close box" : "Cancel");
        SetUp();
        dialog.txtIPAddress->setText(QStringLiteral("10.1.10.180"));
        if (byCloseBox)
            dialog.close();
        else
            dialog.cmdCancel->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(Selected().IP.isEmpty());
    }
}

TEST_F(ManualIPTest, ControlsStandAtTheirPlacesUnclipped)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter IP Address"));
    EXPECT_EQ(dialog.size(), QSize(138, 59));
    EXPECT_EQ(dialog.txtIPAddress->geometry(), QRect(6, 8, 124, 19));
    EXPECT_EQ(dialog.cmdOK->geometry(), QRect(7, 35, 54, 20));
    EXPECT_EQ(dialog.cmdCancel->geometry(), QRect(75, 35, 54, 20));
    // Each caption must fit 8 pixels inside its button: at width 54, its text may take at most 46
    // pixels.
    for (QPushButton* button : {dialog.cmdOK, dialog.cmdCancel})
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8) << button->text().toStdString();
    const QString path = qEnvironmentVariable("VL_SCREENSHOT_DIR");
    if (!path.isEmpty())
        dialog.grab().save(path + QStringLiteral("/frmManualIP.png"));
}

TEST(ManualIPIcon, TakesTheMainWindowIconThroughTheDeviceList)
{
    QWidget mainWindow;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    mainWindow.setWindowIcon(QIcon(pixmap));
    // The device list sets no icon of its own, so the dialog's icon comes through it from the main
    // window.
    QWidget deviceList(&mainWindow, Qt::Dialog);
    frmManualIP dialog(&deviceList);
    EXPECT_EQ(dialog.windowIcon().pixmap(16).toImage(), pixmap.toImage());
}

}  // namespace
}  // namespace vl::app
