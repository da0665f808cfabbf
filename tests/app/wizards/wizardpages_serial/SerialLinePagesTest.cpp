/*
 * Tests the serial line pages. Frames 16 and 17 load and store baud rate, data bits, stop bits and
 * parity for the first and second device. Frame 18 chooses between the serial defaults and a
 * custom MTU size and buffer wait time. Each test sets the earlier pages' answers through the
 * fixture, shows a frame with ArriveAt, presses Next, and reads back the frame the engine moved to
 * and the fields written on VL1 and VL2. Every message box a refused page raises is announced on
 * `boxes` before Next. TimingPageTest adds helpers that reach frame 18 for one serial-to-Ethernet
 * device at a chosen baud rate and fill the custom boxes.
 */
#include "SerialPagesFixture.h"

#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include <vector>

namespace vl::app {
namespace {

// Reads a combo box as pairs of shown text and item data, in list order, so one comparison checks
// both what the operator sees and the number the page stores for that entry.
std::vector<std::pair<QString, qint32>> Entries(const QComboBox* list)
{
    std::vector<std::pair<QString, qint32>> entries;
    for (int i = 0; i < list->count(); ++i)
        entries.emplace_back(list->itemText(i), list->itemData(i).toInt());
    return entries;
}

// Builds the expected pairs for lists whose text is the number itself; for example {7, 8} gives
// ("7", 7) and ("8", 8).
std::vector<std::pair<QString, qint32>> NumberEntries(std::initializer_list<qint32> numbers)
{
    std::vector<std::pair<QString, qint32>> entries;
    for (const qint32 n : numbers)
        entries.emplace_back(QString::number(n), n);
    return entries;
}

// Frame 16 uses the list suffix _0 and frame 17 the suffix _1. Each frame has its own set of four
// lists, and both sets must hold the same entries in the same order.
TEST_F(SerialPagesFixture, LineListsHoldTheSameEntriesOnBothPages)
{
    const std::vector<std::pair<QString, qint32>> parity = {
        {QStringLiteral("None"), 0}, {QStringLiteral("Odd"), 1}, {QStringLiteral("Even"), 2},
        {QStringLiteral("Mark"), 3}, {QStringLiteral("Space"), 4}};
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Entries(List("WZ_cmbBaudRate", index)),
                  NumberEntries({600, 1200, 2400, 4800, 9600, 19200, 28800, 38400, 57600, 115200}));
        EXPECT_EQ(Entries(List("WZ_cmbDataBits", index)), NumberEntries({7, 8}));
        EXPECT_EQ(Entries(List("WZ_cmbStopBits", index)), NumberEntries({1, 2}));
        EXPECT_EQ(Entries(List("WZ_cmbParityBit", index)), parity);
    }
    EXPECT_EQ(Label(42)->text(), QStringLiteral("Baud Rate:"));
    EXPECT_EQ(Label(37)->text(), QStringLiteral("Parity Bit:"));

    // Installing again keeps the pages and their one set of controls.
    WizardPage* const first = panel.Engine().Page(11);
    WizardPage* const timing = panel.Engine().Page(18);
    // Installing a second time must reuse what is registered. The page objects at frames 11 and 18
    // stay the same objects, and frames 13 and 16 still hold exactly 3 options and 4 lists rather
    // than doubled sets.
    InstallSerialPages(panel);
    InstallSerialLinePages(panel);
    EXPECT_EQ(panel.Engine().Page(11), first);
    EXPECT_EQ(panel.Engine().Page(18), timing);
    EXPECT_EQ(panel.WZ_frmMain(13)->findChildren<QRadioButton*>().size(), 3);
    EXPECT_EQ(panel.WZ_frmMain(16)->findChildren<QComboBox*>().size(), 4);
}

// The stored numbers select the entry whose item data matches them, not a position in the list, so
// parity 3 shows Mark and baud 57600 shows "57600".
TEST_F(SerialPagesFixture, Frame16LoadsAndStoresTheFirstDevice)
{
    Answers(1, 1, kSerialToEthernet);
    VL1().set_lngSerial_Baud_Rate(57600);
    VL1().set_lngSerial_Data_Bits(7);
    VL1().set_lngSerial_Stop_Bits(2);
    VL1().set_lngSerial_Parity_Bits(3);
    ArriveAt(16);
    EXPECT_EQ(panel.WZ_frmMain(16)->title(), QStringLiteral("Serial Configuration Wizard - Serial Configuration "));
    EXPECT_EQ(Label(38)->text(), QStringLiteral("Please select the serial settings for the Vexlo."));
    EXPECT_EQ(List("WZ_cmbBaudRate", 0)->currentText(), QStringLiteral("57600"));
    EXPECT_EQ(List("WZ_cmbDataBits", 0)->currentText(), QStringLiteral("7"));
    EXPECT_EQ(List("WZ_cmbStopBits", 0)->currentText(), QStringLiteral("2"));
    EXPECT_EQ(List("WZ_cmbParityBit", 0)->currentText(), QStringLiteral("Mark"));
    EXPECT_FALSE(ComboLocked(List("WZ_cmbBaudRate", 0)));

    // Baud index 1 is 1200, data bits index 1 is 8, stop bits index 0 is 1, and parity index 2 is
    // Even, which carries 2. Next writes these item data values, not the indexes.
    List("WZ_cmbBaudRate", 0)->setCurrentIndex(1);
    List("WZ_cmbDataBits", 0)->setCurrentIndex(1);
    List("WZ_cmbStopBits", 0)->setCurrentIndex(0);
    List("WZ_cmbParityBit", 0)->setCurrentIndex(2);
    // One serial-to-Ethernet device is not a serial-to-serial pair, so Next skips frame 17 and
    // goes straight to 18.
    EXPECT_EQ(Next(), 18);
    EXPECT_EQ(VL1().lngSerial_Baud_Rate(), 1200);
    EXPECT_EQ(VL1().lngSerial_Data_Bits(), 8);
    EXPECT_EQ(VL1().lngSerial_Stop_Bits(), 1);
    EXPECT_EQ(VL1().lngSerial_Parity_Bits(), 2);
    // Frame 16 writes the first device only, so VL2 keeps the 9600 it started with.
    EXPECT_EQ(VL2().lngSerial_Baud_Rate(), 9600);

    // A stored value that no entry carries leaves that list as it was.
    VL1().set_lngSerial_Baud_Rate(1234);
    // The stored 1234 matches no entry, so the baud list keeps the 1200 chosen above. With two
    // devices, label 38's heading names the first Vexlo.
    Answers(0, 2, kSerialToSerial);
    ArriveAt(16);
    EXPECT_EQ(List("WZ_cmbBaudRate", 0)->currentText(), QStringLiteral("1200"));
    EXPECT_EQ(Label(38)->text(), QStringLiteral("Please select the serial settings for the first Vexlo."));
}

// Frame 17 is reached only with two devices in a serial-to-serial arrangement. Every other
// combination of device count and arrangement goes from 16 straight to 18.
TEST_F(SerialPagesFixture, Frame17OnlyForASerialToSerialPair)
{
    struct Case {
        const char* what;
        qint32 devices;
        qint32 configuration;
        qint32 next;
    };
    const std::vector<Case> cases = {
        {"pair, serial-to-serial", 2, kSerialToSerial, 17},
        {"pair, serial-to-Ethernet", 2, kSerialToEthernet, 18},
        {"one device", 1, kSerialToSerial, 18},
        {"one device, serial-to-Ethernet", 1, kSerialToEthernet, 18},
    };
    // The cases share one panel. Answers and ArriveAt set again the state that decides the branch,
    // so each case starts from frame 16.
    for (const Case& c : cases) {
        Answers(1, c.devices, c.configuration);
        ArriveAt(16);
        EXPECT_EQ(Next(), c.next) << c.what;
    }
}

// Frame 17 reads and writes the second device. Baud index 9 is 115200 and stop bits index 1 is 2.
// The data bits list is left alone and stores the 8 it shows. VL1 is not touched.
TEST_F(SerialPagesFixture, Frame17LoadsAndStoresTheSecondDevice)
{
    Answers(0, 2, kSerialToSerial);
    VL2().set_lngSerial_Baud_Rate(2400);
    VL2().set_lngSerial_Parity_Bits(4);
    ArriveAt(17);
    EXPECT_EQ(Label(47)->text(), QStringLiteral("Please select the serial settings for the second Vexlo."));
    EXPECT_EQ(List("WZ_cmbBaudRate", 1)->currentText(), QStringLiteral("2400"));
    EXPECT_EQ(List("WZ_cmbParityBit", 1)->currentText(), QStringLiteral("Space"));
    List("WZ_cmbBaudRate", 1)->setCurrentIndex(9);
    List("WZ_cmbStopBits", 1)->setCurrentIndex(1);
    EXPECT_EQ(Next(), 18);
    EXPECT_EQ(VL2().lngSerial_Baud_Rate(), 115200);
    EXPECT_EQ(VL2().lngSerial_Stop_Bits(), 2);
    EXPECT_EQ(VL2().lngSerial_Data_Bits(), 8);
    EXPECT_EQ(VL1().lngSerial_Baud_Rate(), 9600);
}

// ---- frame 18 ----

class TimingPageTest : public SerialPagesFixture {
protected:
    // Uses wizard 1 with one serial-to-Ethernet device, so the wait limits depend on VL1's baud
    // rate alone.
    void ArriveAtBaud(qint32 baud)
    {
        Answers(1, 1, kSerialToEthernet);
        VL1().set_lngSerial_Baud_Rate(baud);
        ArriveAt(18);
    }
    // Picks the custom mode first, which enables the boxes, then types both texts exactly as
    // given, blanks included.
    void Custom(const QString& mtu, const QString& wait)
    {
        SerialMode(1)->click();
        Box("WZ_txtMaximumMTUSize")->setText(mtu);
        Box("WZ_txtBufferWaitTime")->setText(wait);
    }
    // Returns VL1's duration and buffer size, then VL2's. Frame 18 writes the same pair to both
    // devices, so an accepted page gives two equal halves.
    std::vector<qint32> Timing()
    {
        return {VL1().lngSerial_Duration_Time(), VL1().lngSerial_Max_Buffer_Size(), VL2().lngSerial_Duration_Time(),
                VL2().lngSerial_Max_Buffer_Size()};
    }
};

// The defaults mode starts checked and keeps both boxes and labels 53 to 56 disabled. Clicking the
// custom option enables all six, and clicking defaults disables them again.
TEST_F(TimingPageTest, DesignAndModeClicks)
{
    EXPECT_TRUE(SerialMode(0)->isChecked());
    EXPECT_EQ(SerialMode(0)->text(), QStringLiteral("Use Serial Defaults (Strongly Recommended)"));
    EXPECT_EQ(SerialMode(1)->text(), QStringLiteral("Use Custom Settings Below :"));
    const std::vector<QWidget*> custom = {Box("WZ_txtMaximumMTUSize"), Box("WZ_txtBufferWaitTime"), Label(53),
                                          Label(54), Label(55), Label(56)};
    // Before any arrival, label 56 shows the design range of 1 to 100 ms. Arrival replaces it with
    // the limits for the current baud rate.
    EXPECT_EQ(Label(55)->text(), QStringLiteral("(1 to 1460 bytes)"));
    EXPECT_EQ(Label(56)->text(), QStringLiteral("(1 to 100 ms)"));
    for (QWidget* w : custom)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    SerialMode(1)->click();
    for (QWidget* w : custom)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Arrival leaves the mode and the enabling alone.
    ArriveAtBaud(9600);
    // Arriving again keeps the custom choice checked and its widgets enabled.
    EXPECT_TRUE(SerialMode(1)->isChecked());
    EXPECT_TRUE(Label(53)->isEnabled());
    SerialMode(0)->click();
    for (QWidget* w : custom)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

// At 9600 the wait range becomes 1 to 106 ms, and arrival fills each empty box with 1.
TEST_F(TimingPageTest, OneDeviceAt9600FillsEmptyBoxes)
{
    ArriveAtBaud(9600);
    EXPECT_EQ(panel.WZ_frmMain(18)->title(), QStringLiteral("Serial Configuration Wizard - Serial Configuration "));
    EXPECT_EQ(Label(53)->text(), QStringLiteral("Maximum MTU Size:"));
    EXPECT_EQ(Label(55)->text(), QStringLiteral("(1 to 1460 bytes)"));
    EXPECT_EQ(Label(56)->text(), QStringLiteral("(1 to 106 ms)"));
    EXPECT_EQ(Box("WZ_txtMaximumMTUSize")->text(), QStringLiteral("1"));
    EXPECT_EQ(Box("WZ_txtBufferWaitTime")->text(), QStringLiteral("1"));
    // A box that holds anything keeps it.
    Box("WZ_txtMaximumMTUSize")->setText(QStringLiteral("x"));
    Box("WZ_txtBufferWaitTime")->setText(QStringLiteral(" "));
    // A box holding any text, even a single blank or a non-number, is not filled again on arrival.
    ArriveAtBaud(600);
    EXPECT_EQ(Box("WZ_txtMaximumMTUSize")->text(), QStringLiteral("x"));
    EXPECT_EQ(Box("WZ_txtBufferWaitTime")->text(), QStringLiteral(" "));
    Box("WZ_txtBufferWaitTime")->clear();
    ArriveAtBaud(600);
    // Once the wait box is emptied, arrival fills it with the minimum for the new baud rate: 7 ms
    // at 600.
    EXPECT_EQ(Box("WZ_txtBufferWaitTime")->text(), QStringLiteral("7"));
}

// For each baud rate, label 56 shows that rate's limits. One past either end is refused with a box
// and keeps frame 18. Both limits are accepted. The duration stored at each limit comes from the
// row, not from a formula in the test.
TEST_F(TimingPageTest, WaitLimitsAtEveryBaudRate)
{
    struct Row {
        qint32 baud;
        qint32 minimumMs;
        qint32 maximumMs;
        qint32 valueAtMaximum;
        qint32 valueAtMinimum;
    };
    // The maximum halves as the baud rate doubles: 1700 ms at 600, 850 at 1200, 425 at 2400. The
    // minimum falls to 1 ms from 9600 upward.
    const std::vector<Row> rows = {
        {600, 7, 1700, 255, 2},    {1200, 3, 850, 255, 1},   {2400, 2, 425, 255, 2},  {4800, 2, 213, 256, 3},
        {9600, 1, 106, 255, 3},    {19200, 1, 53, 255, 5},   {28800, 1, 35, 252, 8},  {38400, 1, 27, 260, 10},
        {57600, 1, 18, 260, 15},   {115200, 1, 9, 260, 29},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.baud);
        ArriveAtBaud(row.baud);
        EXPECT_EQ(Label(56)->text(), QStringLiteral("(%1 to %2 ms)").arg(row.minimumMs).arg(row.maximumMs));
        // At 9600 the refused values are 107 and 0.
        for (const qint32 refused : {row.maximumMs + 1, row.minimumMs - 1}) {
            Custom(QStringLiteral("100"), QString::number(refused));
            boxes.expect(QStringLiteral("You have selected an invalid Buffer Wait Time!"));
            EXPECT_EQ(Next(), 18) << refused;
        }
        Custom(QStringLiteral("100"), QString::number(row.maximumMs));
        EXPECT_EQ(Next(), 19);
        // An MTU of 100 is stored as the buffer size of both devices. The wait is stored as a
        // duration of valueAtMaximum, for example 255 at 9600.
        EXPECT_EQ(Timing(), (std::vector<qint32>{row.valueAtMaximum, 100, row.valueAtMaximum, 100}));
        // The accepted Next moved on to frame 19, so the page is reached again before checking the
        // lower limit.
        ArriveAtBaud(row.baud);
        Custom(QStringLiteral("100"), QString::number(row.minimumMs));
        EXPECT_EQ(Next(), 19);
        EXPECT_EQ(VL1().lngSerial_Duration_Time(), row.valueAtMinimum);
    }
}

// The MTU is checked before the wait. A refused MTU leaves the wait unexamined and its label
// unmarked. A label marked as refused stays marked until an accepted Next clears it.
TEST_F(TimingPageTest, MtuLimitsAndMarkedLabels)
{
    struct Case {
        const char* mtu;
        const char* wait;
        const char* box;  // null: accepted
        bool mtuRed;
        bool waitRed;
    };
    // An MTU of 0, empty or 12.5 is refused. " +1 " with blanks and a sign is accepted, as are
    // 1460 and a wait of 106, the 9600 upper limit.
    const std::vector<Case> cases = {
        {"1461", "abc", "invalid Maximum MTU Size!", true, false},  // the wait box is not examined
        {"0", "10", "invalid Maximum MTU Size!", true, false},
        {"", "10", "invalid Maximum MTU Size!", true, false},
        {"12.5", "10", "invalid Maximum MTU Size!", true, false},
        {"1460", "107", "invalid Buffer Wait Time!", true, true},  // red stays red until accepted
        {"1460", "", "invalid Buffer Wait Time!", true, true},
        {"1460", "10", nullptr, false, false},
        {"1", "-5", "invalid Buffer Wait Time!", false, true},
        {" +1 ", "106", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mtu) + " / " + c.wait);
        ArriveAtBaud(9600);
        Custom(QString::fromLatin1(c.mtu), QString::fromLatin1(c.wait));
        if (c.box)
            boxes.expect(QString::fromLatin1(c.box));
        EXPECT_EQ(Next(), c.box ? 18 : 19);
        EXPECT_EQ(FieldMarkedRefused(Label(53)), c.mtuRed);
        EXPECT_EQ(FieldMarkedRefused(Label(54)), c.waitRed);
        if (c.box) {
            // Every refusal on this page uses a critical box with only an OK button.
            EXPECT_EQ(boxes.shown().back().style, vbCritical | vbOKOnly);
            // A refused page keeps the refused text; an empty box is filled again.
            EXPECT_EQ(Box("WZ_txtMaximumMTUSize")->text(), *c.mtu ? QString::fromLatin1(c.mtu) : QStringLiteral("1"));
        }
    }
    // The last accepted case, " +1 " with 106, stores a duration of 255 and a buffer size of 1 in
    // both devices.
    EXPECT_EQ(Timing(), (std::vector<qint32>{255, 1, 255, 1}));
    // The first box shown comes from the 1461 case.
    EXPECT_EQ(boxes.shown().front().prompt, QStringLiteral("You have selected an invalid Maximum MTU Size!"));
}

// The defaults mode stores 0 in both timing fields of both devices. This holds whatever the boxes
// hold and whatever was stored before, here 9.
TEST_F(TimingPageTest, DefaultsStoreZeroWhateverTheBoxesHold)
{
    VL1().set_lngSerial_Duration_Time(9);
    VL2().set_lngSerial_Max_Buffer_Size(9);
    ArriveAtBaud(9600);
    Custom(QStringLiteral("junk"), QStringLiteral("9999"));
    SerialMode(0)->click();
    EXPECT_EQ(Next(), 19);
    EXPECT_EQ(Timing(), std::vector<qint32>(4, 0));
}

// A serial-to-serial pair uses the slower of the two baud rates, in either order.
// Serial-to-Ethernet, or a single device, uses VL1's rate alone.
TEST_F(TimingPageTest, APairIsLimitedByItsSlowerLine)
{
    struct Case {
        const char* what;
        qint32 devices;
        qint32 configuration;
        qint32 baud1;
        qint32 baud2;
        const char* range;
    };
    const std::vector<Case> cases = {
        {"second slower", 2, kSerialToSerial, 115200, 9600, "(1 to 106 ms)"},
        {"first slower", 2, kSerialToSerial, 9600, 115200, "(1 to 106 ms)"},
        {"serial-to-Ethernet follows the first", 2, kSerialToEthernet, 115200, 9600, "(1 to 9 ms)"},
        {"one device follows the first", 1, kSerialToSerial, 115200, 600, "(1 to 9 ms)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answers(0, c.devices, c.configuration);
        VL1().set_lngSerial_Baud_Rate(c.baud1);
        VL2().set_lngSerial_Baud_Rate(c.baud2);
        ArriveAt(18);
        EXPECT_EQ(Label(56)->text(), QString::fromLatin1(c.range));
    }
    // 106 ms at the pair's 9600 baud is the largest wait value.
    Custom(QStringLiteral("1460"), QStringLiteral("106"));
    // The last case left 115200 for one device. Arriving for the pair makes 106 ms acceptable
    // again, and at 9600 it stores 255, as in the 9600 row of WaitLimitsAtEveryBaudRate.
    Answers(0, 2, kSerialToSerial);
    VL1().set_lngSerial_Baud_Rate(115200);
    VL2().set_lngSerial_Baud_Rate(9600);
    ArriveAt(18);
    EXPECT_EQ(Next(), 19);
    EXPECT_EQ(Timing(), (std::vector<qint32>{255, 1460, 255, 1460}));
}

TEST_F(TimingPageTest, BackToAFasterLineNarrowsTheAcceptedWait)
{
    // Path 16, 18 as the engine walked it.
    Answers(1, 1, kSerialToEthernet);
    // Frame 16 is reached and left through Next, so the engine's own path, not ArriveAt alone,
    // leads to 18.
    ArriveAt(16);
    EXPECT_EQ(Next(), 18);
    Custom(QStringLiteral("1460"), QStringLiteral("106"));
    // An accepted custom Next would leave for 19; refuse nothing yet: go back first.
    panel.WZ_cmdBack_Click();
    // Back returns to frame 16.
    ASSERT_EQ(Current(), 16);
    List("WZ_cmbBaudRate", 0)->setCurrentIndex(9);
    EXPECT_EQ(Next(), 18);
    // The box keeps 106 because it is not empty, but the range for 115200 is now 1 to 9 ms, so the
    // next Next refuses it.
    EXPECT_EQ(Box("WZ_txtBufferWaitTime")->text(), QStringLiteral("106"));
    EXPECT_EQ(Label(56)->text(), QStringLiteral("(1 to 9 ms)"));
    boxes.expect(QStringLiteral("You have selected an invalid Buffer Wait Time!"));
    EXPECT_EQ(Next(), 18);
    Box("WZ_txtBufferWaitTime")->setText(QStringLiteral("9"));
    EXPECT_EQ(Next(), 19);
    // 9 ms at 115200 stores 260 for both devices, matching the 115200 row.
    EXPECT_EQ(VL1().lngSerial_Duration_Time(), 260);
    EXPECT_EQ(VL2().lngSerial_Duration_Time(), 260);
}

}  // namespace
}  // namespace vl::app
