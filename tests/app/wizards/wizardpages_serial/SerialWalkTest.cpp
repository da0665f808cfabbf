#include "SerialPagesFixture.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QTest>

#include <vector>

namespace vl::app {
namespace {

// The panel as the main window holds it: the panel frame's size and font.
constexpr QSize kPanelFrameSize{467, 371};
constexpr int kPanelFontPointSize = 8;

// Frames 11 to 18 walked with the keyboard only: Tab to a page's controls, arrows to choose,
// typing into boxes, Space on the focused Next.
class SerialWalkTest : public SerialPagesFixture {
protected:
    SerialWalkTest()
    {
        QFont font = panel.font();
        font.setPointSize(kPanelFontPointSize);
        panel.setFont(font);
        panel.setFixedSize(kPanelFrameSize);
        panel.show();
        panel.activateWindow();
    }

    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowActive(&panel)); }

    QWidget* Focus() const { return QApplication::focusWidget(); }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(Focus(), nullptr);
        QTest::keyClick(Focus(), key, modifiers);
    }

    // Tabs until `target` has the focus; fails when a whole round of the panel does not reach it.
    void TabTo(QWidget* target)
    {
        for (int presses = 0; presses < 40 && Focus() != target; ++presses) {
            Key(Qt::Key_Tab);
        }
        ASSERT_EQ(Focus(), target) << target->objectName().toStdString();
    }

    // Tab stops at one option of a group; the arrows move through the group (choosing the next
    // option when the focused one is chosen) and Space chooses the focused one.
    void ChooseByKeys(QRadioButton* target)
    {
        const auto inGroup = [&] { return Focus() && Focus()->parent() == target->parent() && qobject_cast<QRadioButton*>(Focus()); };
        for (int round = 0; round < 6 && Focus() != target; ++round) {
            for (int presses = 0; presses < 40 && !inGroup(); ++presses)
                Key(Qt::Key_Tab);
            const Qt::Key direction = round % 2 == 0 ? Qt::Key_Down : Qt::Key_Up;
            for (int presses = 0; presses < 4 && inGroup() && Focus() != target; ++presses)
                Key(direction);
        }
        ASSERT_EQ(Focus(), target) << target->objectName().toStdString();
        if (!target->isChecked())
            Key(Qt::Key_Space);
        ASSERT_TRUE(target->isChecked()) << target->objectName().toStdString();
    }

    // Space on Next, which must have the focus already or be tabbed to.
    qint32 PressNext()
    {
        TabTo(panel.WZ_cmdNext);
        Key(Qt::Key_Space);
        return Current();
    }

    void TypeInto(QLineEdit* box, const char* text)
    {
        TabTo(box);
        Key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(text));
    }

    // Walks the pass-through pages from frame 0 to `frame` with Next, with the answers of the earlier
    // pages already in the run.
    void WalkTo(qint32 frame)
    {
        while (Current() < frame) {
            const qint32 before = Current();
            ASSERT_GT(PressNext(), before);
        }
        ASSERT_EQ(Current(), frame);
    }

    void Screenshot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("VL_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QApplication::processEvents();
        EXPECT_TRUE(panel.grab().save(QDir(folder).filePath(QStringLiteral("wizard-serial-%1.png").arg(name))));
    }

    // Every label and option of the frame lies whole inside it, and a wrapped text has the height
    // it needs at its width.
    void ExpectTextsWhole(qint32 frame)
    {
        QGroupBox* page = panel.WZ_frmMain(frame);
        // The area the frame's layout manages: below the caption, inside the border.
        const QRect inside = page->layout()->geometry();
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isHidden())
                continue;
            EXPECT_TRUE(inside.contains(w->geometry())) << frame << " " << w->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(w)) {
                const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                EXPECT_GE(label->height(), needed) << frame << " " << label->objectName().toStdString();
                if (!label->wordWrap()) {
                    EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
                }
            }
            if (auto* option = qobject_cast<QRadioButton*>(w)) {
                EXPECT_GE(option->width(), option->sizeHint().width()) << option->objectName().toStdString();
            }
        }
    }

    void Look(qint32 frame, const QString& name)
    {
        QApplication::processEvents();
        ExpectTextsWhole(frame);
        Screenshot(name);
    }
};

TEST_F(SerialWalkTest, UniversalWizardSerialToEthernetUdp)
{
    // What frames 0 to 10 leave: universal wizard, one device, no serial arrangement yet.
    Answers(0, 1, kNoSerialConfiguration);
    WalkTo(11);
    Look(11, QStringLiteral("11"));
    // "No" is chosen; Up chooses "Yes" and hands the focus to Next.
    ChooseByKeys(Option(19));
    EXPECT_EQ(Focus(), panel.WZ_cmdNext);
    EXPECT_EQ(PressNext(), 12);

    // One device: only serial-to-Ethernet can be chosen.
    EXPECT_FALSE(Option(21)->isEnabled());
    EXPECT_TRUE(Option(22)->isChecked());
    Look(12, QStringLiteral("12"));
    EXPECT_EQ(PressNext(), 13);
    EXPECT_EQ(Run().lngTypeOfSerialConfiguration(), kSerialToEthernet);

    Look(13, QStringLiteral("13"));
    ChooseByKeys(Option(24));
    EXPECT_EQ(PressNext(), 15);

    Look(15, QStringLiteral("15-udp"));
    TypeInto(Box("WZ_txtPortNumber"), "4001");
    TypeInto(Box("WZ_txtServerIPAddress"), "10.1.10.77");
    TypeInto(Box("WZ_txtServerSubnet"), "255.255.255.0");
    EXPECT_EQ(PressNext(), 16);
    EXPECT_EQ(VL1().strSerial_IP_Address(), QStringLiteral("10.1.10.77"));
    EXPECT_EQ(VL2().lngSerial_Destination_Port(), 4001);

    Look(16, QStringLiteral("16"));
    TabTo(List("WZ_cmbBaudRate", 0));
    Key(Qt::Key_Down);  // 9600 -> 19200
    EXPECT_EQ(PressNext(), 18);
    EXPECT_EQ(VL1().lngSerial_Baud_Rate(), 19200);

    Look(18, QStringLiteral("18-defaults"));
    ChooseByKeys(SerialMode(1));
    EXPECT_TRUE(Box("WZ_txtBufferWaitTime")->isEnabled());
    TypeInto(Box("WZ_txtMaximumMTUSize"), "512");
    TypeInto(Box("WZ_txtBufferWaitTime"), "53");
    Look(18, QStringLiteral("18-custom"));
    EXPECT_EQ(PressNext(), 19);
    EXPECT_EQ(VL1().lngSerial_Max_Buffer_Size(), 512);
    EXPECT_EQ(VL1().lngSerial_Duration_Time(), 255);
    EXPECT_EQ(VL2().lngSerial_Duration_Time(), 255);
    EXPECT_EQ(panel.WZ_cmdNext->text(), QStringLiteral("Finish"));
}

TEST_F(SerialWalkTest, SerialWizardSerialToSerialAndServerRole)
{
    // The serial wizard's frame 0 leads to frame 12 with two devices serial-to-serial; here the
    // pass-through pages lead through 11, which the walk answers with Yes.
    Answers(1, 2, kSerialToSerial);
    WalkTo(11);
    EXPECT_TRUE(Option(19)->isChecked());
    EXPECT_EQ(PressNext(), 12);
    // The serial wizard keeps the option chosen last; Down picks serial-to-Ethernet.
    ChooseByKeys(Option(22));
    EXPECT_EQ(PressNext(), 13);
    EXPECT_EQ(Run().lngNumberOfVLsToConfigure(), 1);
    // TCP for one device asks for the role.
    EXPECT_EQ(PressNext(), 14);
    Look(14, QStringLiteral("14"));
    ChooseByKeys(Option(26));
    EXPECT_EQ(PressNext(), 15);
    Look(15, QStringLiteral("15-client"));
    // A reserved port asks first; the address lies outside the device's subnet.
    TypeInto(Box("WZ_txtPortNumber"), "80");
    TypeInto(Box("WZ_txtServerIPAddress"), "192.168.0.9");
    boxes.expect(QStringLiteral("reserved"), vbYes).expect(QStringLiteral("does not match"), vbYes);
    EXPECT_EQ(PressNext(), 16);
    EXPECT_EQ(VL1().lngSerial_Source_Port(), 80);
    EXPECT_EQ(VL1().lngSerial_Transport_Role(), kRoleClient);
    EXPECT_EQ(PressNext(), 18);

    // Back to frame 12 by keyboard, then serial-to-serial: frame 14 is skipped and 17 visited.
    // (An answer page's arrival hands the focus to Next, so Back is tabbed to each time.)
    for (const qint32 expected : {16, 15, 14, 13, 12}) {
        TabTo(panel.WZ_cmdBack);
        Key(Qt::Key_Space);
        ASSERT_EQ(Current(), expected);
    }
    ChooseByKeys(Option(21));
    EXPECT_EQ(PressNext(), 13);
    EXPECT_EQ(Run().lngNumberOfVLsToConfigure(), 2);
    ChooseByKeys(Option(27));
    // The broadcast option keeps the focus.
    EXPECT_EQ(Focus(), Option(27));
    EXPECT_EQ(PressNext(), 15);
    Look(15, QStringLiteral("15-broadcast"));
    // The stored reserved port is asked about again.
    EXPECT_EQ(Box("WZ_txtPortNumber")->text(), QStringLiteral("80"));
    boxes.expect(QStringLiteral("reserved"), vbYes);
    EXPECT_EQ(PressNext(), 16);
    EXPECT_EQ(VL1().strSerial_IP_Address(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(PressNext(), 17);
    Look(17, QStringLiteral("17"));
    TabTo(List("WZ_cmbBaudRate", 1));
    Key(Qt::Key_Up);  // 9600 -> 4800
    EXPECT_EQ(PressNext(), 18);
    EXPECT_EQ(VL2().lngSerial_Baud_Rate(), 4800);
    EXPECT_EQ(Label(56)->text(), QStringLiteral("(2 to 213 ms)"));
    EXPECT_EQ(PressNext(), 19);
    EXPECT_EQ(VL1().lngSerial_Duration_Time(), 0);
}

TEST_F(SerialWalkTest, ServerPortPageLooksWhole)
{
    Answers(0, 2, kSerialToSerial);
    ArriveAt(15);
    Look(15, QStringLiteral("15-server"));
    Answers(0, 2, kSerialToSerial);
    ArriveAt(16);
    Look(16, QStringLiteral("16-first"));
}

}  // namespace
}  // namespace vl::app
