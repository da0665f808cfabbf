/*
 * Fills the four serial line lists, formats the range texts of the timing page, and builds the
 * pages of the two line frames and the timing frame. Each line page shows and stores one device
 * record's baud rate, data bits, stop bits and parity. The first goes to the second line page only
 * for a two-device serial-to-serial run, otherwise straight to the timing page. The timing page
 * derives its MTU and wait-time limits from the baud rates the line pages stored. It then writes
 * either zeros or the checked custom values into both device records and moves on to the finishing
 * frame. The pages are built once, by InstallSerialLinePages, and reach the run through the
 * SerialWizardPage helpers.
 */
#include "wizards/SerialLinePages.h"

#include "program/modGeneral.h"
#include "widgets/EditorControls.h"
#include "wizards/SerialPages.h"
#include "wizards/WizardCodes.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsSerialSettings.h"
#include "wizards/clsWizard.h"

#include "platform/Latin1.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace vl::app {

namespace {

// Item data equals the displayed number, so choosing "9600" stores 9600 in the device record.
constexpr std::array<qint32, 10> kBaudRates = {600, 1200, 2400, 4800, 9600, 19200, 28800, 38400, 57600, 115200};
constexpr std::array<qint32, 2> kDataBits = {7, 8};
constexpr std::array<qint32, 2> kStopBits = {1, 2};
// The stored parity code is the position in this array (None 0 to Space 4), so reordering it
// changes what stored values mean.
constexpr std::array<const char*, 5> kParities = {"None", "Odd", "Even", "Mark", "Space"};

// Each entry shows the number in decimal and carries the same number as item data; a null list is
// ignored.
template <std::size_t N>
void FillNumbers(QComboBox* list, const std::array<qint32, N>& numbers)
{
    if (!list)
        return;
    for (const qint32 number : numbers)
        list->addItem(QString::number(number), number);
    // No entry is selected after filling, so an unchosen list yields no item data and NextStep
    // leaves the stored value as it was.
    list->setCurrentIndex(-1);
}

}  // namespace

void FillBaudRateList(QComboBox* list) { FillNumbers(list, kBaudRates); }

void FillDataBitsList(QComboBox* list) { FillNumbers(list, kDataBits); }

void FillStopBitsList(QComboBox* list) { FillNumbers(list, kStopBits); }

void FillParityList(QComboBox* list)
{
    if (!list)
        return;
    // Counts up with each name, giving the 0 to 4 codes as item data.
    qint32 parity = 0;
    for (const char* name : kParities)
        list->addItem(Latin1(name), parity++);
    list->setCurrentIndex(-1);
}

QString BufferSizeRangeText(qint32 minimum, qint32 maximum)
{
    return QStringLiteral("(%1 to %2 bytes)").arg(minimum).arg(maximum);
}

QString WaitTimeRangeText(qint32 minimum, qint32 maximum)
{
    return QStringLiteral("(%1 to %2 ms)").arg(minimum).arg(maximum);
}

namespace {

// The labels of one device's line page: the heading and the four list captions.
struct LinePageLabels {
    // Each index becomes the object-name suffix of a label, "WZ_lblWizard_<index>".
    int heading;
    int baudRate;
    int dataBits;
    int stopBits;
    int parityBit;
};

// Frames 16 and 17: the line settings of serial port 1 of the first device (list index 0) and of
// the second (index 1).
class SerialLinePage : public SerialWizardPage {
public:
    // Builds the heading, then one grid row per list, then fills the lists; list names take the
    // list index as suffix, such as WZ_cmbBaudRate_0 and WZ_cmbBaudRate_1, so the two pages' lists
    // stay apart.
    SerialLinePage(WizardPanel& panel, qint32 frame, int listIndex, const LinePageLabels& labels)
        : SerialWizardPage(panel, frame), m_listIndex(listIndex)
    {
        // Left empty here: the heading depends on the run's device count and is set on each
        // arrival.
        WZ_lblHeading = AddLabel(labels.heading, QString());
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        WZ_cmbBaudRate = AddRow(grid, labels.baudRate, Latin1("Baud Rate:"), QStringLiteral("WZ_cmbBaudRate"));
        WZ_cmbDataBits = AddRow(grid, labels.dataBits, Latin1("Data Bits:"), QStringLiteral("WZ_cmbDataBits"));
        WZ_cmbStopBits = AddRow(grid, labels.stopBits, Latin1("Stop Bits:"), QStringLiteral("WZ_cmbStopBits"));
        WZ_cmbParityBit = AddRow(grid, labels.parityBit, Latin1("Parity Bit:"), QStringLiteral("WZ_cmbParityBit"));
        // The empty third column takes the spare width, keeping labels and lists at the left.
        grid->setColumnStretch(2, 1);
        Column()->addLayout(grid);
        Column()->addStretch(1);
        FillBaudRateList(WZ_cmbBaudRate);
        FillDataBitsList(WZ_cmbDataBits);
        FillStopBitsList(WZ_cmbStopBits);
        FillParityList(WZ_cmbParityBit);
    }

    // Each arrival selects the device record's stored values in the lists and recomputes the
    // heading, since the device count can change between visits.
    void ArrivalSetUp() override
    {
        AppendPageTitle();
        const std::shared_ptr<clsVL_Wizard> vl = Device();
        SelectComboItemByData(WZ_cmbBaudRate, vl->lngSerial_Baud_Rate(), true);
        SelectComboItemByData(WZ_cmbDataBits, vl->lngSerial_Data_Bits(), true);
        SelectComboItemByData(WZ_cmbParityBit, vl->lngSerial_Parity_Bits(), true);
        SelectComboItemByData(WZ_cmbStopBits, vl->lngSerial_Stop_Bits(), true);
        WZ_lblHeading->setText(Heading());
    }

    void NextStep() override
    {
        // Writes into the record of the device this page belongs to, as chosen by the list index.
        const std::shared_ptr<clsVL_Wizard> vl = Device();
        // A list without a chosen entry leaves its value as it was.
        if (const std::optional<qint32> value = SelectedItemData(WZ_cmbBaudRate))
            vl->set_lngSerial_Baud_Rate(*value);
        if (const std::optional<qint32> value = SelectedItemData(WZ_cmbDataBits))
            vl->set_lngSerial_Data_Bits(*value);
        if (const std::optional<qint32> value = SelectedItemData(WZ_cmbParityBit))
            vl->set_lngSerial_Parity_Bits(*value);
        if (const std::optional<qint32> value = SelectedItemData(WZ_cmbStopBits))
            vl->set_lngSerial_Stop_Bits(*value);
        // GoTo only records the next frame in the run; NextFrame picks it.
        GoTo(NextFrame());
    }

private:
    bool FirstDevice() const { return m_listIndex == 0; }
    // List index 0 uses the first device record; any other index uses the second.
    std::shared_ptr<clsVL_Wizard> Device() const { return FirstDevice() ? VL_1() : VL_2(); }

    // Example: the first page with two devices to configure asks for the first device, with one
    // device for the single device; the second page always names the second device.
    QString Heading() const
    {
        if (!FirstDevice())
            return Latin1("Please select the serial settings for the second Vexlo.");
        if (Run()->lngNumberOfVLsToConfigure() != 1)
            return Latin1("Please select the serial settings for the first Vexlo.");
        return Latin1("Please select the serial settings for the Vexlo.");
    }

    // The second device's page only for a serial-to-serial pair.
    qint32 NextFrame() const
    {
        if (!FirstDevice())
            return kTimingFrame;
        const std::shared_ptr<clsWizard> run = Run();
        const bool pair = run->lngNumberOfVLsToConfigure() != 1 && run->lngTypeOfSerialConfiguration() == kSerialToSerial;
        return pair ? kSecondLineFrame : kTimingFrame;
    }

    // Each call appends a row below the previous ones, so the rows appear in call order: baud
    // rate, data bits, stop bits, parity.
    QComboBox* AddRow(QGridLayout* grid, int labelIndex, const QString& caption, const QString& listName)
    {
        auto* label = Named(new QLabel(caption, Frame()), QStringLiteral("WZ_lblWizard_%1").arg(labelIndex));
        auto* list = Named(new QComboBox(Frame()), QStringLiteral("%1_%2").arg(listName).arg(m_listIndex));
        list->setMinimumWidth(100);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(list, row, 1);
        return list;
    }

    // 0 for the first device, 1 for the second; it selects the device record, the heading text,
    // the next frame and the list name suffixes.
    int m_listIndex;
    QLabel* WZ_lblHeading = nullptr;
    QComboBox* WZ_cmbBaudRate = nullptr;
    QComboBox* WZ_cmbDataBits = nullptr;
    QComboBox* WZ_cmbStopBits = nullptr;
    QComboBox* WZ_cmbParityBit = nullptr;
};

// Positions in WZ_optSerialMode: the defaults option first, the custom option second.
constexpr int kDefaultsMode = 0;
constexpr int kCustomMode = 1;

// Frame 18: the device's serial defaults or a custom maximum MTU size and buffer wait time, within
// the limits of the slower device's baud rate.
class SerialTimingPage : public SerialWizardPage {
public:
    // Builds the two mode options, then a grid of two rows with a caption, an entry box and a
    // range text in each; it starts in the defaults mode with the custom controls disabled.
    explicit SerialTimingPage(WizardPanel& panel) : SerialWizardPage(panel, kTimingFrame)
    {
        QGroupBox* frame = Frame();
        const std::array<const char*, 2> modes = {"Use Serial Defaults (Strongly Recommended)",
                                                  "Use Custom Settings Below :"};
        for (int index = 0; index < 2; ++index) {
            // A reference into the array, so the assignment below fills the slot for this index.
            QRadioButton*& option = WZ_optSerialMode[static_cast<std::size_t>(index)];
            option = Named(new QRadioButton(Latin1(modes[static_cast<std::size_t>(index)]), frame),
                           QStringLiteral("WZ_optSerialMode_%1").arg(index));
            // The lambda keeps the index so one handler serves both options; m_context is the
            // connection's context object.
            QObject::connect(option, &QRadioButton::clicked, &m_context, [this, index] { WZ_optSerialMode_Click(index); });
            Column()->addWidget(option);
        }
        auto* grid = new QGridLayout;
        grid->setContentsMargins(20, 4, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        // The range texts here are only initial; each arrival replaces them with the limits of the
        // current baud rate.
        WZ_lblMTUSize = NewLabel(53, Latin1("Maximum MTU Size:"));
        WZ_txtMaximumMTUSize = NewBox(QStringLiteral("WZ_txtMaximumMTUSize"));
        WZ_lblMTURange = NewLabel(55, Latin1("(1 to 1460 bytes)"));
        WZ_lblWaitTime = NewLabel(54, Latin1("Buffer Wait Time:"));
        WZ_txtBufferWaitTime = NewBox(QStringLiteral("WZ_txtBufferWaitTime"));
        WZ_lblWaitRange = NewLabel(56, Latin1("(1 to 100 ms)"));
        grid->addWidget(WZ_lblMTUSize, 0, 0);
        grid->addWidget(WZ_txtMaximumMTUSize, 0, 1);
        grid->addWidget(WZ_lblMTURange, 0, 2);
        grid->addWidget(WZ_lblWaitTime, 1, 0);
        grid->addWidget(WZ_txtBufferWaitTime, 1, 1);
        grid->addWidget(WZ_lblWaitRange, 1, 2);
        grid->setColumnStretch(3, 1);
        Column()->addLayout(grid);
        Column()->addStretch(1);
        // setChecked does not emit clicked, so the custom controls have to be disabled explicitly
        // to match.
        WZ_optSerialMode[kDefaultsMode]->setChecked(true);
        SetCustomControlsEnabled(false);
    }

    // Sets the limits' baud rate to the first device's and lowers it to the second's for a pair
    // with a slower second line. The range labels then show the limits that follow from it.
    // Example: 115200 and 9600 on a two-device serial-to-serial run give the limits for 9600.
    void ArrivalSetUp() override
    {
        AppendPageTitle();
        clsSerialSettings& limits = Limits();
        const std::shared_ptr<clsWizard> run = Run();
        const qint32 firstBaud = run->VL_1()->lngSerial_Baud_Rate();
        const qint32 secondBaud = run->VL_2()->lngSerial_Baud_Rate();
        limits.set_lngBaudRate(firstBaud);
        // A serial-to-serial pair is limited by the slower of its two lines.
        const bool pair = run->lngNumberOfVLsToConfigure() != 1 && run->lngTypeOfSerialConfiguration() != kSerialToEthernet;
        if (pair && secondBaud < firstBaud)
            limits.set_lngBaudRate(secondBaud);
        WZ_lblMTURange->setText(BufferSizeRangeText(limits.lngMinimumBufferSize(), limits.lngMaximumBufferSize()));
        WZ_lblWaitRange->setText(WaitTimeRangeText(limits.lngMinimumWaitTime_MS(), limits.lngMaximumWaitTime_MS()));
        // Boxes are filled only when empty, so values typed on an earlier visit survive a return
        // to this page.
        if (WZ_txtBufferWaitTime->text().isEmpty())
            WZ_txtBufferWaitTime->setText(QString::number(limits.lngMinimumWaitTime_MS()));
        if (WZ_txtMaximumMTUSize->text().isEmpty())
            WZ_txtMaximumMTUSize->setText(QStringLiteral("1"));
    }

    // The defaults mode stores zeros without reading the boxes. The custom mode checks the MTU
    // size first and then the wait time against the limits, refusing the page with a message and a
    // marked label at the first failure. Example: with limits 1 to 1460, "1500" is refused, while
    // " 512 " is accepted after trimming.
    void NextStep() override
    {
        if (WZ_optSerialMode[kDefaultsMode]->isChecked()) {
            StoreTiming(0, 0);
            GoTo(kFinishingFrame);
            return;
        }
        const clsSerialSettings& limits = Limits();
        const std::optional<qint64> mtu = SerialPageNumber(WZ_txtMaximumMTUSize->text());
        if (!mtu || *mtu > limits.lngMaximumBufferSize() || *mtu < limits.lngMinimumBufferSize()) {
            MsgBox(Latin1("You have selected an invalid Maximum MTU Size!"), vbCritical | vbOKOnly);
            MarkFieldRefused(WZ_lblMTUSize, true);
            Refuse();
            return;
        }
        const std::optional<qint64> wait = SerialPageNumber(WZ_txtBufferWaitTime->text());
        if (!wait || *wait > limits.lngMaximumWaitTime_MS() || *wait < limits.lngMinimumWaitTime_MS()) {
            MsgBox(Latin1("You have selected an invalid Buffer Wait Time!"), vbCritical | vbOKOnly);
            MarkFieldRefused(WZ_lblWaitTime, true);
            Refuse();
            return;
        }
        // Both marks are cleared only once both values have passed, which also removes a mark left
        // from an earlier refusal.
        MarkFieldRefused(WZ_lblMTUSize, false);
        MarkFieldRefused(WZ_lblWaitTime, false);
        // The wait time is stored in the form Get_BufferWaitTimeValue gives for the milliseconds;
        // the MTU size is stored as entered. Both casts are within range because the limits were
        // checked first.
        StoreTiming(limits.Get_BufferWaitTimeValue(static_cast<qint32>(*wait)), static_cast<qint32>(*mtu));
        GoTo(kFinishingFrame);
    }

    // Only the custom option (index 1) enables the boxes and their labels.
    void WZ_optSerialMode_Click(int Index) { SetCustomControlsEnabled(Index == kCustomMode); }

private:
    // The run's timing rules; a run without them (no panel entry yet) has no limits above 0.
    clsSerialSettings& Limits()
    {
        const std::shared_ptr<clsSerialSettings> settings = Engine().mobjSerialSettings();
        return settings ? *settings : m_noSettings;
    }

    // The second record copies the first record's values back through its getters, so both records
    // end up with the same timing, even on a one-device run.
    void StoreTiming(qint32 waitValue, qint32 bufferSize) const
    {
        const std::shared_ptr<clsVL_Wizard> vl1 = VL_1();
        const std::shared_ptr<clsVL_Wizard> vl2 = VL_2();
        vl1->set_lngSerial_Duration_Time(waitValue);
        vl1->set_lngSerial_Max_Buffer_Size(bufferSize);
        vl2->set_lngSerial_Duration_Time(vl1->lngSerial_Duration_Time());
        vl2->set_lngSerial_Max_Buffer_Size(vl1->lngSerial_Max_Buffer_Size());
    }

    void SetCustomControlsEnabled(bool enabled)
    {
        // The captions and range texts are disabled along with the boxes, so the whole custom
        // block greys out together.
        for (QWidget* control : {static_cast<QWidget*>(WZ_txtBufferWaitTime), static_cast<QWidget*>(WZ_txtMaximumMTUSize),
                                 static_cast<QWidget*>(WZ_lblMTUSize), static_cast<QWidget*>(WZ_lblWaitTime),
                                 static_cast<QWidget*>(WZ_lblMTURange), static_cast<QWidget*>(WZ_lblWaitRange)})
            control->setEnabled(enabled);
    }

    // The label's object name takes the given index as suffix.
    QLabel* NewLabel(int index, const QString& caption)
    {
        return Named(new QLabel(caption, Frame()), QStringLiteral("WZ_lblWizard_%1").arg(index));
    }

    // Fixed at 70 pixels wide; AcceptLatin1Only limits what can be typed.
    QLineEdit* NewBox(const QString& name)
    {
        auto* box = Named(new QLineEdit(Frame()), name);
        box->setFixedWidth(70);
        AcceptLatin1Only(box);
        return box;
    }

    std::array<QRadioButton*, 2> WZ_optSerialMode{};
    QLabel* WZ_lblMTUSize = nullptr;   // WZ_lblWizard(53)
    QLabel* WZ_lblWaitTime = nullptr;  // (54)
    QLabel* WZ_lblMTURange = nullptr;  // (55)
    QLabel* WZ_lblWaitRange = nullptr; // (56)
    QLineEdit* WZ_txtMaximumMTUSize = nullptr;
    QLineEdit* WZ_txtBufferWaitTime = nullptr;
    // Fallback target for Limits, so it can always return a reference; arrival then writes the
    // baud rate into this object when the engine has no settings.
    clsSerialSettings m_noSettings;
};

}  // namespace

// Installs the first line page, the second line page and the timing page on their frames in place
// of whatever pages were there.
void InstallSerialLinePages(WizardPanel& panel)
{
    WizardEngine& engine = panel.Engine();
    // The pages build their controls on the frames: a second installation would build them twice.
    if (dynamic_cast<SerialLinePage*>(engine.Page(kFirstLineFrame)))
        return;
    // The two line pages differ only in the list index and in the label indices that name their
    // controls.
    engine.SetPage(kFirstLineFrame, std::make_unique<SerialLinePage>(panel, kFirstLineFrame, 0,
                                                                       LinePageLabels{38, 42, 39, 40, 41}));
    engine.SetPage(kSecondLineFrame, std::make_unique<SerialLinePage>(panel, kSecondLineFrame, 1,
                                                                        LinePageLabels{47, 46, 45, 44, 37}));
    engine.SetPage(kTimingFrame, std::make_unique<SerialTimingPage>(panel));
}

}  // namespace vl::app
