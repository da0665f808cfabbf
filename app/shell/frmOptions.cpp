/*
 * Builds and runs the modal Options dialog, with six tabs of program options and device settings
 * held as working values until Apply copies them into the program's options. Loading reads the
 * stored options into the controls and the connected unit's settings into read-only boxes.
 * Option-button clicks, sliders and check boxes update the working values and enable Apply. The
 * bar-graph and filter flags live in m_flags, which calls back to enable Apply, switch tab, show a
 * refusal or re-sync its boxes. Device values come only through Record, and serial waits convert
 * between milliseconds and units of 4/baud seconds at the unit's rate.
 */
#include "shell/frmOptions.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "program/HeldRecords.h"
#include "widgets/EditorControls.h"
#include "widgets/MainWindowBackground.h"

#include "common/NetworkTypes.h"
#include "platform/Latin1.h"
#include "platform/MsgBox.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace vl::app {

namespace {

// The rate assumed when there is no rate to use (no record, or a reported rate of 0), for the
// serial note, the wait labels and the unit conversions.
constexpr qint32 kDefaultBaud = 9600;
// &H8000000F: the system colour of a button face.
constexpr qint32 kButtonFaceColor = static_cast<qint32>(0x8000000Fu);
// The MTU slider's starting value, and the size used when the stored MTU is 0.
constexpr int kDefaultMTUSize = 5;
// The buffer-wait slider's top, in wait units. Its bottom is set per baud rate at load.
constexpr int kWaitSliderMaximum = 255;

// Shown in every current-setting box when there is no connected unit to read.
const QString kNoVLAttached = QStringLiteral("No VL Attached");
const QString kKeepCurrentSetting = QStringLiteral("Keep Current Setting");
const QString kCurrentSetting = QStringLiteral("Current Setting:");

// Holds the picker that SetColorPicker installs for the whole program. While it tests false,
// cmdBackGround_Click falls back to the standard colour dialog.
ColorPicker& installedColorPicker()
{
    static ColorPicker picker;
    return picker;
}

// The standard dialog returns an invalid colour when the operator cancels. That becomes "no
// choice", so the caller changes nothing.
std::optional<QColor> defaultColorPicker(QWidget* parent, const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, parent);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

// Display text for an Ethernet-mode code from 0 to 7; the same list captions the mode buttons. Any
// other code gives an empty string, which ShowCurrentSettings takes as "leave the box as it was".
QString EthernetModeText(qint32 code)
{
    static const std::array<QString, 8> texts{
        QStringLiteral("Auto Speed - Auto Duplex"), QStringLiteral("100 Mbps - Auto Select"),
        QStringLiteral("100 Mbps - Full Duplex"),   QStringLiteral("100 Mbps - Half Duplex"),
        QStringLiteral("10 Mbps - Auto Select"),    QStringLiteral("10 Mbps - Full Duplex"),
        QStringLiteral("10 Mbps - Half Duplex"),    QStringLiteral("Auto Speed - Half Duplex")};
    return code >= 0 && code < 8 ? texts[static_cast<std::size_t>(code)] : QString();
}

// Codes 0 to 2 name the MAC source. Other codes give an empty string, which leaves the display box
// unchanged.
QString MACSelectionText(qint32 code)
{
    switch (code) {
    case 0: return QStringLiteral("Use Dynamic MAC Address");
    case 1: return QStringLiteral("Use VL MAC Address");
    case 2: return QStringLiteral("Use PC Card MAC Address");
    default: return {};
    }
}

// Codes 0 to 2 only. An empty result leaves the speed box unchanged.
QString PCCardSpeedText(qint32 code)
{
    switch (code) {
    case 0: return QStringLiteral("Auto Speed");
    case 1: return QStringLiteral("1 Mbps");
    case 2: return QStringLiteral("2 Mbps");
    default: return {};
    }
}

// Codes 0 and 1 only. An empty result leaves the antenna box unchanged.
QString AntennaText(qint32 code)
{
    switch (code) {
    case 0: return QStringLiteral("External Antenna");
    case 1: return QStringLiteral("Internal Antenna");
    default: return {};
    }
}

// The working value an option array's click gives: -1 for its last button ("Keep Current
// Setting"), else the index.
qint32 WorkingValue(int index, std::size_t buttons)
{
    // With four MAC buttons, index 3 gives -1 and index 1 gives 1. A stored -1 is out of range at
    // load, so it selects the keep button again.
    return index == static_cast<int>(buttons) - 1 ? -1 : index;
}

// A wait of `units` counts in milliseconds at `baud`; nothing when the rate is 0.
std::optional<double> WaitUnitsToMilliseconds(qint64 units, qint32 baud)
{
    // A rate of 0 gives no defined duration, so each caller chooses its own fallback.
    if (baud == 0)
        return std::nullopt;
    // Each unit lasts 4/baud seconds. For example, 24 units at 9600 baud are 96/9600 s, which is
    // 10 ms.
    return static_cast<double>(units * 4) / baud * 1000.0;
}

// A read-only box with the button-face background that shows a device value.
QLineEdit* currentSettingBox(const char* name, QWidget* parent)
{
    // Read-only with no focus, so Tab skips it and the operator can't edit a device value.
    auto* box = Named(new QLineEdit(parent), Latin1(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette palette = box->palette();
    // Setting Base to the button colour makes the box look like a label rather than an input.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    // Wide enough for the longest serial text that ShowCurrentSettings writes, plus a margin.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("MTU Size = 1460  Wait Time = 1000.5")) + 16);
    return box;
}

QHBoxLayout* currentSettingRow(QLineEdit* box)
{
    // A "Current Setting:" label followed by the box, which takes the spare width.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(kCurrentSetting));
    row->addWidget(box, 1);
    return row;
}

template <std::size_t N>
QButtonGroup* radioGroup(std::array<QRadioButton*, N>& array, const char* name, const std::array<const char*, N>& captions,
                         QWidget* parent)
{
    // Button k gets id k and the object name name_k. The group, parented to the frame, makes the
    // buttons exclusive among themselves. Callers reach the buttons through the array.
    auto* group = new QButtonGroup(parent);
    for (std::size_t k = 0; k < N; ++k) {
        array[k] = Named(new QRadioButton(QString::fromLatin1(captions[k]), parent),
                         QStringLiteral("%1_%2").arg(Latin1(name)).arg(k));
        group->addButton(array[k], static_cast<int>(k));
    }
    return group;
}

template <std::size_t N>
void addRadios(QBoxLayout* layout, const std::array<QRadioButton*, N>& array)
{
    // Null slots, such as the Ethernet array's skipped slot, are left out of the layout.
    for (QRadioButton* button : array)
        if (button)
            layout->addWidget(button);
}

}  // namespace

ColorPicker SetColorPicker(ColorPicker picker)
{
    // Swaps in the new picker and hands back the old one, so a caller can restore it afterwards.
    ColorPicker previous = std::move(installedColorPicker());
    installedColorPicker() = std::move(picker);
    return previous;
}

qint32 MillisecondsToWaitUnits(double ms, qint32 baud)
{
    // A non-positive rate is treated as 9600.
    if (baud <= 0)
        baud = kDefaultBaud;
    // duration(n) is n units in milliseconds, the same formula as WaitUnitsToMilliseconds.
    const auto duration = [baud](qint32 n) { return ((1.0 / baud) * static_cast<double>(4 * n)) * 1000.0; };
    // Start near the answer and walk to the first count that reaches `ms`; the duration grows
    // with the count, so this is the count the search from 0 finds.
    const double estimate = std::floor(ms * baud / 4000.0);
    // Clamped before the cast so that a huge ms or baud can't overflow qint32. A zero or negative
    // estimate starts the walk at 0.
    qint32 n = estimate > 0 ? static_cast<qint32>(std::min(estimate, 500000000.0)) : 0;
    // Steps down while the count below still reaches ms, in case the floored estimate overshot.
    while (n > 0 && duration(n - 1) >= ms)
        --n;
    // Example: 1 ms at 9600 baud estimates 2. duration(2) is 0.83 ms, short of 1, so the walk
    // steps to 3 (1.25 ms), which is the result.
    while (duration(n) < ms && n < 536870911)
        ++n;
    return n;
}

QString WaitTimeText(double ms)
{
    // Rounds to one decimal, then drops a trailing ".0", so 4.1667 gives "4.2" and 10.0 gives
    // "10". A tiny negative that rounds to -0 shows as "0".
    const double rounded = std::nearbyint(ms * 10.0) / 10.0;
    QString text = QString::number(rounded, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// m_flags gets Record as its source of the unit's record, plus four hooks: enable Apply, switch to
// a tab by index (in the order BuildControls adds the tabs), show the refusal for a threshold box,
// and re-sync the flag boxes. The swatch value starts at the button face until the options load.
frmOptions::frmOptions(vl::clsEthernetController* controller, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_controller(controller),
      m_mainWindow(mainWindow),
      m_device(controller),
      m_flags([this] { return Record(); },
              DeviceFlags::Hooks{[this] { EnableApply(); }, [this](int tab) { SSTab1->setCurrentIndex(tab); },
                                 [this](int box) { ShowRefusedBox(TxtBarGraphValue[static_cast<std::size_t>(box)]); },
                                 [this] { SyncDeviceFlagControls(); }}),
      m_picBackColor(kButtonFaceColor)
{
    setObjectName(QStringLiteral("frmOptions"));
    setModal(true);
    setWindowTitle(QStringLiteral("Options"));
    // Order matters here. The controls must exist before the flag sync reads them. Handlers are
    // connected only after BuildControls checks the keep buttons, so those first checks enable
    // nothing.
    BuildControls();
    SyncDeviceFlagControls();
    ConnectHandlers();

    // The dialog sees every key before its controls do.
    installEventFilter(this);
    // Only widgets that exist at this point are filtered. A child added later gets neither the Esc
    // handling nor the upper-casing.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Runs after the handlers are connected, so its slider moves and selections set the working
    // values through them. Form_Load turns Apply off again at its end.
    Form_Load();
    // Once the connection the dialog was loaded in ends, its device part shows nothing of a unit.
    if (m_controller && m_device.StillConnected()) {
        // Set only when a unit was connected at load. TellDeviceConnectionEnded needs it to report
        // a loss, and reports it at most once.
        m_loadedWithDevice = true;
        // A direct connection, so the handler runs in the emitting thread as soon as the
        // connection changes.
        connect(m_controller, &clsEthernetController::ConnectionChanged, this, [this] {
            if (!m_device.StillConnected())
                ShowNoDevice();
        }, Qt::DirectConnection);
    }

    // Sized to its content, then fixed so it can't be resized, and centred over the main window's
    // top-level frame.
    adjustSize();
    setFixedSize(size());
    if (m_mainWindow)
        move(m_mainWindow->window()->frameGeometry().center() - rect().center());
}

frmOptions::~frmOptions() = default;

// ---- Controls --------------------------------------------------------------------------------

void frmOptions::BuildControls()
{
    // Tab indices follow this order, General 0 through Bar Graph 5. m_flags's tab hook switches by
    // these indices.
    SSTab1 = Named(new QTabWidget(this), QStringLiteral("SSTab1"));
    SSTab1->addTab(BuildGeneralTab(), QStringLiteral("General"));
    SSTab1->addTab(BuildEthernetTab(), QStringLiteral("Ethernet"));
    SSTab1->addTab(BuildPCCardTab(), QStringLiteral("PC Card"));
    SSTab1->addTab(BuildSerialTab(), QStringLiteral("Serial"));
    SSTab1->addTab(BuildColorTab(), QStringLiteral("Color"));
    SSTab1->addTab(BuildBarGraphTab(), QStringLiteral("Bar Graph"));

    // Until the options are loaded, each group with a keep button has it selected.
    optMACAddressSelection[3]->setChecked(true);
    optEthernetMode[8]->setChecked(true);
    optAntenna[2]->setChecked(true);
    optPCCardSpeedSelection[3]->setChecked(true);
    optSerialMode[2]->setChecked(true);

    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
    cmdApply = Named(new QPushButton(QStringLiteral("Apply"), this), QStringLiteral("cmdApply"));
    // Apply stays off until some edit calls EnableApply.
    cmdApply->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
}

QWidget* frmOptions::BuildGeneralTab()
{
    auto* tab = new QWidget;
    chkShowDisconnectMessage = Named(new QCheckBox(QStringLiteral("Show Disconnect Message"), tab), QStringLiteral("chkShowDisconnectMessage"));
    chkShow128bitMessage = Named(new QCheckBox(QStringLiteral("Show 128-bit Warnings"), tab), QStringLiteral("chkShow128bitMessage"));
    chkShowIPAddressWarning = Named(new QCheckBox(QStringLiteral("Show IP Address Warnings"), tab), QStringLiteral("chkShowIPAddressWarning"));
    chkShowSmoothedLinkTestResults = Named(new QCheckBox(QStringLiteral("Smoothed Link Test Results"), tab),
                                           QStringLiteral("chkShowSmoothedLinkTestResults"));
    chkUseSoundDuringLinkTest = Named(new QCheckBox(QStringLiteral("Use Sound During Link Test"), tab), QStringLiteral("chkUseSoundDuringLinkTest"));

    // The three device-flag boxes take their captions and tooltips from DeviceFlags. They are
    // keyed by the same Box values that ConnectHandlers and SyncDeviceFlagControls use.
    chkAuto_LT_Reporting = Named(new QCheckBox(DeviceFlags::Caption(DeviceFlags::chkAuto_LT_Reporting), tab),
                                 QStringLiteral("chkAuto_LT_Reporting"));
    chkFilter_ZN_Broadcast = Named(new QCheckBox(DeviceFlags::Caption(DeviceFlags::chkFilter_ZN_Broadcast), tab),
                                   QStringLiteral("chkFilter_ZN_Broadcast"));
    chkFilterDHCP_SVR_BCAST = Named(new QCheckBox(DeviceFlags::Caption(DeviceFlags::chkFilterDHCP_SVR_BCAST), tab),
                                    QStringLiteral("chkFilterDHCP_SVR_BCAST"));
    for (const auto box : {DeviceFlags::chkAuto_LT_Reporting, DeviceFlags::chkFilter_ZN_Broadcast, DeviceFlags::chkFilterDHCP_SVR_BCAST}) {
        // Maps each Box value back to the check box just built for it.
        QCheckBox* check = box == DeviceFlags::chkAuto_LT_Reporting     ? chkAuto_LT_Reporting
                         : box == DeviceFlags::chkFilter_ZN_Broadcast ? chkFilter_ZN_Broadcast
                                                                         : chkFilterDHCP_SVR_BCAST;
        check->setToolTip(DeviceFlags::ToolTip(box));
    }

    auto* frame = Named(new QGroupBox(QStringLiteral("MAC Address Selection"), tab), QStringLiteral("fraMACAddressSelection"));
    radioGroup<4>(optMACAddressSelection, "optMACAddressSelection",
                  {"Use Dynamic MAC Address", "Use VL MAC Address", "Use PC Card MAC Address", "Keep Current Setting"}, frame);
    txtMACAddressCurrentSetting = currentSettingBox("txtMACAddressCurrentSetting", frame);
    auto* frameLayout = new QVBoxLayout(frame);
    addRadios(frameLayout, optMACAddressSelection);
    frameLayout->addLayout(currentSettingRow(txtMACAddressCurrentSetting));

    cmdRestoreOptionsToDefaults = Named(new QPushButton(QStringLiteral("Restore Options to Defaults"), tab),
                                        QStringLiteral("cmdRestoreOptionsToDefaults"));

    auto* messages = new QVBoxLayout;
    for (QCheckBox* check : {chkShowDisconnectMessage, chkShow128bitMessage, chkShowIPAddressWarning,
                             chkShowSmoothedLinkTestResults, chkUseSoundDuringLinkTest})
        messages->addWidget(check);
    auto* deviceFlags = new QVBoxLayout;
    for (QCheckBox* check : {chkAuto_LT_Reporting, chkFilter_ZN_Broadcast, chkFilterDHCP_SVR_BCAST})
        deviceFlags->addWidget(check);
    deviceFlags->addStretch();
    deviceFlags->addWidget(cmdRestoreOptionsToDefaults);

    auto* top = new QHBoxLayout;
    top->addLayout(messages);
    top->addSpacing(16);
    top->addLayout(deviceFlags);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(top);
    layout->addWidget(frame);
    layout->addStretch();
    return tab;
}

QWidget* frmOptions::BuildEthernetTab()
{
    auto* tab = new QWidget;
    auto* frame = Named(new QGroupBox(QStringLiteral("Ethernet Mode"), tab), QStringLiteral("fraEthernetMode"));
    auto* group = new QButtonGroup(frame);
    // Fills slots 0 to 8, with slot 8 as the keep button. Slot 2 gets no button and stays null. A
    // stored Ethernet mode of 2 therefore selects no button at load, because selectButton refuses
    // a null slot, and the working value stays 2.
    for (int k = 0; k <= 8; ++k) {
        if (k == 2)
            continue;
        const QString caption = k == 8 ? kKeepCurrentSetting : EthernetModeText(k);
        auto* button = Named(new QRadioButton(caption, frame), QStringLiteral("optEthernetMode_%1").arg(k));
        optEthernetMode[static_cast<std::size_t>(k)] = button;
        // The button's id equals its slot, matching the index its click handler receives.
        group->addButton(button, k);
    }
    txtEthernetModeCurrentSettings = currentSettingBox("txtEthernetModeCurrentSettings", frame);

    auto* grid = new QGridLayout;
    // Laid out column by column with four rows each: row k % 4, column k / 4. Mode 7, at order
    // position 4, tops the second column, and the keep button ends it.
    const std::array<int, 8> order{0, 1, 3, 4, 7, 5, 6, 8};
    for (std::size_t k = 0; k < order.size(); ++k)
        grid->addWidget(optEthernetMode[static_cast<std::size_t>(order[k])], static_cast<int>(k % 4), static_cast<int>(k / 4));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(grid);
    frameLayout->addLayout(currentSettingRow(txtEthernetModeCurrentSettings));

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    layout->addStretch();
    return tab;
}

QWidget* frmOptions::BuildPCCardTab()
{
    auto* tab = new QWidget;

    auto* antenna = Named(new QGroupBox(QStringLiteral("Antenna Selection"), tab), QStringLiteral("fraAntennaSelection"));
    radioGroup<3>(optAntenna, "optAntenna", {"External Antenna", "Internal Antenna", "Keep Current Setting"}, antenna);
    // External antenna can't be clicked. Loading can still check it from a stored 0, because
    // selectButton ignores the enabled state.
    optAntenna[0]->setEnabled(false);
    txtAntennaSelection = currentSettingBox("txtAntennaSelection", antenna);
    auto* antennaLayout = new QVBoxLayout(antenna);
    addRadios(antennaLayout, optAntenna);
    antennaLayout->addLayout(currentSettingRow(txtAntennaSelection));

    auto* speed = Named(new QGroupBox(QStringLiteral("PC Card Connection Speed"), tab), QStringLiteral("fraPCCardConnectionSpeed"));
    radioGroup<4>(optPCCardSpeedSelection, "optPCCardSpeedSelection", {"Automatic", "1 Mbps", "2 Mbps", "Keep Current Setting"}, speed);
    txtPCCardConnectionSpeed = currentSettingBox("txtPCCardConnectionSpeed", speed);
    // The distance buttons sit inside the speed frame with their own group. Their choice limits
    // the speeds through ApplyDistanceSpeedRule.
    auto* distance = Named(new QGroupBox(QStringLiteral("Distance"), speed), QStringLiteral("fraDistance"));
    radioGroup<3>(optDistance, "optDistance", {"Short", "Medium", "Long"}, distance);
    auto* distanceLayout = new QVBoxLayout(distance);
    addRadios(distanceLayout, optDistance);

    auto* speeds = new QVBoxLayout;
    addRadios(speeds, optPCCardSpeedSelection);
    speeds->addStretch();
    auto* choice = new QHBoxLayout;
    choice->addLayout(speeds, 1);
    choice->addWidget(distance);
    auto* speedLayout = new QVBoxLayout(speed);
    speedLayout->addLayout(choice);
    speedLayout->addLayout(currentSettingRow(txtPCCardConnectionSpeed));

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(antenna);
    layout->addWidget(speed);
    layout->addStretch();
    return tab;
}

QWidget* frmOptions::BuildSerialTab()
{
    auto* tab = new QWidget;
    auto* frame = Named(new QGroupBox(QStringLiteral("Serial Mode"), tab), QStringLiteral("fraSerialMode"));
    radioGroup<3>(optSerialMode, "optSerialMode",
                  {"Use Serial Defaults (Strongly Recommended)", "Use Custom Settings Below :", "Keep Current Setting"}, frame);
    txtSerialCurrentSettings = currentSettingBox("txtSerialCurrentSettings", frame);

    fraMaxMTUSize = Named(new QGroupBox(QStringLiteral("Maximum MTU Size"), frame), QStringLiteral("fraMaxMTUSize"));
    sldMaxMTUSize = Named(new QSlider(Qt::Horizontal, fraMaxMTUSize), QStringLiteral("sldMaxMTUSize"));
    // 1 to 1460 bytes. The slider is disabled with its frame until Custom is chosen
    // (UpdateSerialCustomControls).
    sldMaxMTUSize->setRange(1, 1460);
    sldMaxMTUSize->setValue(kDefaultMTUSize);
    lblMaxMTUSize = Named(new QLabel(QStringLiteral("5 byte(s)"), fraMaxMTUSize), QStringLiteral("lblMaxMTUSize"));
    lblMaxMTUSize->setMinimumWidth(lblMaxMTUSize->fontMetrics().horizontalAdvance(QStringLiteral("1460 byte(s)")) + 4);
    auto* mtu = new QGridLayout(fraMaxMTUSize);
    mtu->addWidget(new QLabel(QStringLiteral("1")), 0, 0);
    mtu->addWidget(sldMaxMTUSize, 0, 1);
    mtu->addWidget(new QLabel(QStringLiteral("1460")), 0, 2);
    auto* mtuValue = new QHBoxLayout;
    mtuValue->addWidget(new QLabel(QStringLiteral("Value:")));
    mtuValue->addWidget(lblMaxMTUSize);
    mtuValue->addStretch();
    mtu->addLayout(mtuValue, 1, 1);
    fraMaxMTUSize->setEnabled(false);

    fraMaxTime = Named(new QGroupBox(QStringLiteral("Buffer Wait Time"), frame), QStringLiteral("fraMaxTime"));
    sldMaxTime = Named(new QSlider(Qt::Horizontal, fraMaxTime), QStringLiteral("sldMaxTime"));
    // 0 to 255 for now. InitBufferWaitSlider raises the bottom to the number of units that make 1
    // ms at the unit's rate.
    sldMaxTime->setRange(0, kWaitSliderMaximum);
    sldMaxTime->setValue(10);
    lblMaxTime = Named(new QLabel(QStringLiteral("10 ms"), fraMaxTime), QStringLiteral("lblMaxTime"));
    lblMaxTime->setMinimumWidth(lblMaxTime->fontMetrics().horizontalAdvance(QStringLiteral("10000.5 ms")) + 4);
    auto* wait = new QGridLayout(fraMaxTime);
    wait->addWidget(new QLabel(QStringLiteral("Shorter")), 0, 0);
    wait->addWidget(sldMaxTime, 0, 1);
    wait->addWidget(new QLabel(QStringLiteral("Longer")), 0, 2);
    auto* waitValue = new QHBoxLayout;
    waitValue->addWidget(new QLabel(QStringLiteral("Value:")));
    waitValue->addWidget(lblMaxTime);
    waitValue->addStretch();
    wait->addLayout(waitValue, 1, 1);
    fraMaxTime->setEnabled(false);

    auto* frameLayout = new QVBoxLayout(frame);
    addRadios(frameLayout, optSerialMode);
    frameLayout->addLayout(currentSettingRow(txtSerialCurrentSettings));
    frameLayout->addWidget(fraMaxMTUSize);
    frameLayout->addWidget(fraMaxTime);

    lblSerialMessage = Named(new QLabel(tab), QStringLiteral("lblSerialMessage"));
    // Wide enough for the note with the largest qint32 rate, so the note's text always fits the
    // fixed-size dialog.
    lblSerialMessage->setMinimumWidth(
        lblSerialMessage->fontMetrics().horizontalAdvance(QStringLiteral("Note: Settings are based on a baudrate of 2147483647.")) + 4);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    layout->addWidget(lblSerialMessage);
    layout->addStretch();
    return tab;
}

QWidget* frmOptions::BuildColorTab()
{
    auto* tab = new QWidget;
    chkUseBackgroundGraphic = Named(new QCheckBox(QStringLiteral("Use Background Graphic"), tab), QStringLiteral("chkUseBackgroundGraphic"));
    // A framed swatch that shows the chosen colour through its Window palette role.
    // autoFillBackground makes that role paint.
    picBackground = Named(new QLabel(tab), QStringLiteral("picBackground"));
    picBackground->setFrameShape(QFrame::Panel);
    picBackground->setFrameShadow(QFrame::Sunken);
    picBackground->setFixedSize(96, 48);
    picBackground->setAutoFillBackground(true);
    cmdBackGround = Named(new QPushButton(QStringLiteral("Background"), tab), QStringLiteral("cmdBackGround"));
    cmdRestoreDefaultColors = Named(new QPushButton(QStringLiteral("Restore Default Colors"), tab), QStringLiteral("cmdRestoreDefaultColors"));
    // Starts at the button face. LoadCurrentSettings replaces it with the stored colour when that
    // colour converts.
    SetPictureColor(kButtonFaceColor);

    auto* colour = new QHBoxLayout;
    colour->addWidget(picBackground);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdBackGround);
    buttons->addWidget(cmdRestoreDefaultColors);
    colour->addLayout(buttons);
    colour->addStretch();

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(chkUseBackgroundGraphic);
    layout->addLayout(colour);
    layout->addStretch();
    return tab;
}

QWidget* frmOptions::BuildBarGraphTab()
{
    auto* tab = new QWidget;
    chkBarGraphMode = Named(new QCheckBox(DeviceFlags::Caption(DeviceFlags::chkBarGraphMode), tab), QStringLiteral("chkBarGraphMode"));

    auto* rows = new QGridLayout;
    // One label, edit box and hint per threshold, with the texts supplied by DeviceFlags.
    // ConnectHandlers forwards each box's text to m_flags.
    for (int k = 0; k < DeviceFlags::kThresholdCount; ++k) {
        auto* box = Named(new QLineEdit(tab), QStringLiteral("TxtBarGraphValue_%1").arg(k));
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
        TxtBarGraphValue[static_cast<std::size_t>(k)] = box;
        rows->addWidget(new QLabel(DeviceFlags::ThresholdLabel(k)), k, 0);
        rows->addWidget(box, k, 1);
        rows->addWidget(new QLabel(DeviceFlags::ThresholdHint(k)), k, 2);
    }
    rows->setColumnStretch(3, 1);

    auto* legend = Named(new QGroupBox(tab), QStringLiteral("fraBarGraphLegend"));
    auto* grid = new QGridLayout(legend);
    grid->addWidget(new QLabel(QStringLiteral("SNR Value")), 0, 1, 1, 3, Qt::AlignHCenter);
    const std::array<const char*, 3> columns{">= X", ">= Y", ">= Z"};
    const std::array<const char*, 3> leds{"LED1:", "LED2:", "LED3:"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(columns[static_cast<std::size_t>(c)])), 1, c + 1, Qt::AlignHCenter);
    // LED r+1 is On in column c when c >= r. So LED1 lights from X up, LED2 from Y up, and LED3
    // only at Z.
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(QString::fromLatin1(leds[static_cast<std::size_t>(r)])), r + 2, 0);
        for (int c = 0; c < 3; ++c)
            grid->addWidget(new QLabel(c >= r ? QStringLiteral("On") : QStringLiteral("Off")), r + 2, c + 1, Qt::AlignHCenter);
    }
    grid->setHorizontalSpacing(18);

    auto* note = new QLabel(QStringLiteral(
        "Please note that the PC Card association logic is not affected by this option. Depending on the entered "
        "values, it is very possible that the PC Card may be associated and exchanging data without any of the "
        "LED's being illuminated."), tab);
    note->setWordWrap(true);

    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(legend);
    legendRow->addStretch();
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(chkBarGraphMode);
    layout->addLayout(rows);
    layout->addLayout(legendRow);
    layout->addWidget(note);
    layout->addStretch();
    return tab;
}

void frmOptions::ConnectHandlers()
{
    for (QCheckBox* check : {chkShowDisconnectMessage, chkShow128bitMessage, chkShowIPAddressWarning,
                             chkShowSmoothedLinkTestResults, chkUseSoundDuringLinkTest})
        connect(check, &QCheckBox::toggled, this, [this] { GeneralBox_Click(); });
    connect(chkUseBackgroundGraphic, &QCheckBox::toggled, this, [this] { chkUseBackgroundGraphic_Click(); });

    // Each button passes its own slot k to its handler, the same index that WorkingValue maps.
    const auto connectArray = [this](auto& array, void (frmOptions::*handler)(int)) {
        for (std::size_t k = 0; k < array.size(); ++k)
            if (array[k])
                connect(array[k], &QRadioButton::clicked, this, [this, handler, k] { (this->*handler)(static_cast<int>(k)); });
    };
    connectArray(optMACAddressSelection, &frmOptions::optMACAddressSelection_Click);
    connectArray(optEthernetMode, &frmOptions::optEthernetMode_Click);
    connectArray(optAntenna, &frmOptions::optAntenna_Click);
    connectArray(optPCCardSpeedSelection, &frmOptions::optPCCardSpeedSelection_Click);
    connectArray(optDistance, &frmOptions::optDistance_Click);
    connectArray(optSerialMode, &frmOptions::optSerialMode_Click);

    connect(sldMaxMTUSize, &QSlider::valueChanged, this, [this] { sldMaxMTUSize_Change(); });
    connect(sldMaxTime, &QSlider::valueChanged, this, [this] { sldMaxTime_Change(); });

    const std::array<std::pair<QCheckBox*, DeviceFlags::Box>, 4> flagBoxes{{
        {chkBarGraphMode, DeviceFlags::chkBarGraphMode},
        {chkFilterDHCP_SVR_BCAST, DeviceFlags::chkFilterDHCP_SVR_BCAST},
        {chkFilter_ZN_Broadcast, DeviceFlags::chkFilter_ZN_Broadcast},
        {chkAuto_LT_Reporting, DeviceFlags::chkAuto_LT_Reporting},
    }};
    // Changes made by SyncDeviceFlagControls are not fed back into m_flags; only the operator's
    // changes reach it.
    for (const auto& [check, box] : flagBoxes)
        connect(check, &QCheckBox::toggled, this, [this, box = box](bool ticked) {
            if (!m_syncingFlags)
                m_flags.SetTicked(box, ticked);
        });
    // Same guard for the threshold text, so a sync's setText doesn't echo back into m_flags.
    for (int k = 0; k < DeviceFlags::kThresholdCount; ++k)
        connect(TxtBarGraphValue[static_cast<std::size_t>(k)], &QLineEdit::textChanged, this, [this, k](const QString& text) {
            if (!m_syncingFlags)
                m_flags.SetThresholdText(k, text);
        });

    connect(cmdBackGround, &QPushButton::clicked, this, &frmOptions::cmdBackGround_Click);
    connect(cmdRestoreDefaultColors, &QPushButton::clicked, this, &frmOptions::cmdRestoreDefaultColors_Click);
    connect(cmdRestoreOptionsToDefaults, &QPushButton::clicked, this, &frmOptions::cmdRestoreOptionsToDefaults_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
}

// The flag boxes and threshold boxes show the device-flag state; their own change signals are
// held while they follow it, so that the state is not fed back.
void frmOptions::SyncDeviceFlagControls()
{
    // Returns while the boxes are not built yet, since m_flags exists before them.
    if (!chkBarGraphMode)
        return;
    m_syncingFlags = true;
    const std::array<std::pair<QCheckBox*, DeviceFlags::Box>, 4> flagBoxes{{
        {chkBarGraphMode, DeviceFlags::chkBarGraphMode},
        {chkFilterDHCP_SVR_BCAST, DeviceFlags::chkFilterDHCP_SVR_BCAST},
        {chkFilter_ZN_Broadcast, DeviceFlags::chkFilter_ZN_Broadcast},
        {chkAuto_LT_Reporting, DeviceFlags::chkAuto_LT_Reporting},
    }};
    for (const auto& [check, box] : flagBoxes) {
        // Both the ticked state and the enabled state come from m_flags.
        check->setChecked(m_flags.Ticked(box));
        check->setEnabled(m_flags.BoxEnabled(box));
    }
    for (int k = 0; k < DeviceFlags::kThresholdCount; ++k) {
        QLineEdit* edit = TxtBarGraphValue[static_cast<std::size_t>(k)];
        // Text is set only when it differs, so a box being typed in keeps its cursor.
        if (edit->text() != m_flags.ThresholdText(k))
            edit->setText(m_flags.ThresholdText(k));
        edit->setEnabled(m_flags.ThresholdBoxesEnabled());
    }
    m_syncingFlags = false;
}

// ---- Loading ---------------------------------------------------------------------------------

void frmOptions::Form_Load()
{
    if (m_mainWindow)
        setWindowIcon(m_mainWindow->window()->windowIcon());
    LoadCurrentSettings();
    SSTab1->setCurrentIndex(0);
    m_flags.LoadBarGraphThresholds();
    // The loading above checks buttons and moves sliders, which enables Apply through the
    // handlers. Turning Apply off last leaves a freshly loaded dialog with nothing to apply.
    cmdApply->setEnabled(false);
}

void frmOptions::LoadCurrentSettings()
{
    // Reads the program-wide options; this method writes none of them.
    const ProgramOptions& options = ProgramState().options;
    if (const std::optional<qint32> colour = ColorValueFromOption(options.gdblFormColor))
        SetPictureColor(*colour);

    // Only 0 or 1 sets a box. Any other stored value leaves the box as built, unticked.
    const auto setBox = [](QCheckBox* check, qint32 value) {
        if (value == 0 || value == 1)
            check->setChecked(value == 1);
    };
    setBox(chkShow128bitMessage, options.glngShow128bitMessage);
    setBox(chkShowDisconnectMessage, options.glngShowDisconnectMessage);
    setBox(chkShowIPAddressWarning, options.glngShowIPAddressMessage);
    setBox(chkShowSmoothedLinkTestResults, options.glngShowAveragedStats);
    setBox(chkUseSoundDuringLinkTest, options.glngUseSound);

    ShowCurrentSettings();

    // The working values start as stored. The Select calls below overwrite the ones that match a
    // button.
    mlngWhichMAC = options.glngWhichMAC;
    mlngEthernetMode = options.glngEthernetMode;
    mlngPCCardDistance = options.glngPCCardDistance;
    mlngAntenna = options.glngAntenna;
    mlngPCCardSpeed = options.glngPCCardSpeed;
    mlngSerialMode = options.glngSerialMode;

    const auto inRange = [](qint32 value, qint32 high) { return value >= 0 && value <= high; };
    // An out-of-range value selects the keep button. For example, a stored MAC of -1 picks button
    // 3, whose click sets mlngWhichMAC back to -1.
    SelectEthernetMode(inRange(options.glngEthernetMode, 7) ? options.glngEthernetMode : 8);
    SelectMACAddressSelection(inRange(options.glngWhichMAC, 2) ? options.glngWhichMAC : 3);
    SelectPCCardSpeed(inRange(options.glngPCCardSpeed, 2) ? options.glngPCCardSpeed : 3);
    // Speed is selected before distance, so the rule can move a speed the distance doesn't allow.
    // An out-of-range distance leaves both alone.
    if (inRange(options.glngPCCardDistance, 2)) {
        SelectDistance(options.glngPCCardDistance);
        ApplyDistanceSpeedRule();
    }
    SelectAntenna(inRange(options.glngAntenna, 1) ? options.glngAntenna : 2);
    SelectSerialMode(inRange(options.glngSerialMode, 1) ? options.glngSerialMode : 2);

    // The slider's minimum depends on the unit's rate, so it is set before the custom controls
    // load the stored wait.
    InitBufferWaitSlider();
    UpdateSerialCustomControls();

    const qint32 baud = BaudRate();
    // With no record, BaudRate is 0 and the note names 9600, the rate the conversions then use.
    lblSerialMessage->setText(QStringLiteral("Note: Settings are based on a baudrate of %1.").arg(baud == 0 ? kDefaultBaud : baud));

    // toggled fires only on a change, so the Background button's enabled state is also set
    // directly below.
    chkUseBackgroundGraphic->setChecked(options.glngBackground != 0);
    cmdBackGround->setEnabled(options.glngBackground == 0);

    // Without the connection the dialog was loaded in there is no unit to edit: the flag boxes
    // show nothing and, disabled as below the flags' build level, take no click.
    m_flags.ShowDeviceFlags(Record() ? ProgramConnectionGlobals().glngFirmwareBuildLevel : 0);

    const std::shared_ptr<clsParameter_1> record = Record();
    // A bridge unit can't use the dynamic MAC. The button is disabled, and a checked one moves to
    // "Use VL MAC Address", which sets the working value to 1.
    if (record && record->lngNetwork_Type() == kNetworkTypeBridge) {
        optMACAddressSelection[0]->setEnabled(false);
        if (optMACAddressSelection[0]->isChecked())
            SelectMACAddressSelection(1);
    } else {
        optMACAddressSelection[0]->setEnabled(true);
    }
}

// The five current-setting boxes from the connected device; a device value outside a box's
// list leaves that box as it was.
void frmOptions::ShowCurrentSettings()
{
    const std::shared_ptr<clsParameter_1> record = Record();
    // Without a unit, every box shows "No VL Attached", and none of the unit's values are read.
    if (!Connected() || !record) {
        for (QLineEdit* box : {txtSerialCurrentSettings, txtMACAddressCurrentSetting, txtEthernetModeCurrentSettings,
                               txtPCCardConnectionSpeed, txtAntennaSelection})
            box->setText(kNoVLAttached);
        return;
    }

    // Shown as read; the reads repair nothing in the record.
    const HeldRecordsLook look(m_controller);
    const qint32 mtu = record->lngSerial_MTU_Size_1();
    const qint32 duration = record->lngSerial_Duration_Time_1();
    // A zero MTU or a zero wait means the unit uses the serial defaults.
    if (mtu == 0 || duration == 0) {
        txtSerialCurrentSettings->setText(QStringLiteral("Use Serial Defaults"));
    } else {
        // A device that reports no baud rate is shown at the rate the serial note assumes.
        const qint32 baud = record->lngBaud_Rate_1();
        // The rate here is never 0, so the optional always holds a value. Example: MTU 1460, wait
        // 24 and rate 9600 show "MTU Size = 1460  Wait Time = 10".
        const double ms = *WaitUnitsToMilliseconds(duration, baud == 0 ? kDefaultBaud : baud);
        txtSerialCurrentSettings->setText(QStringLiteral("MTU Size = %1  Wait Time = %2").arg(mtu).arg(WaitTimeText(ms)));
    }

    const auto show = [](QLineEdit* box, const QString& text) {
        if (!text.isEmpty())
            box->setText(text);
    };
    // A code with no text, such as a MAC code of 5, leaves its box unchanged.
    show(txtMACAddressCurrentSetting, MACSelectionText(record->lngWhich_MAC()));
    show(txtEthernetModeCurrentSettings, EthernetModeText(record->lngEthernet_Mode()));
    show(txtPCCardConnectionSpeed, PCCardSpeedText(record->lngPC_Card_Connection_Speed()));
    show(txtAntennaSelection, AntennaText(record->lngInternal_Antenna()));
}

// ---- Option buttons --------------------------------------------------------------------------

namespace {

template <std::size_t N>
bool selectButton(const std::array<QRadioButton*, N>& array, int index)
{
    // Out-of-range or null slots are refused, and the caller then runs no click handler.
    if (index < 0 || index >= static_cast<int>(N) || !array[static_cast<std::size_t>(index)])
        return false;
    array[static_cast<std::size_t>(index)]->setChecked(true);
    return true;
}

}  // namespace

// setChecked emits toggled but not clicked. Each Select therefore calls the click handler itself,
// to set the working value and enable Apply.
void frmOptions::SelectMACAddressSelection(int index)
{
    if (selectButton(optMACAddressSelection, index))
        optMACAddressSelection_Click(index);
}

void frmOptions::SelectEthernetMode(int index)
{
    if (selectButton(optEthernetMode, index))
        optEthernetMode_Click(index);
}

void frmOptions::SelectAntenna(int index)
{
    if (selectButton(optAntenna, index))
        optAntenna_Click(index);
}

void frmOptions::SelectPCCardSpeed(int index)
{
    if (selectButton(optPCCardSpeedSelection, index))
        optPCCardSpeedSelection_Click(index);
}

void frmOptions::SelectDistance(int index)
{
    if (selectButton(optDistance, index))
        optDistance_Click(index);
}

void frmOptions::SelectSerialMode(int index)
{
    if (selectButton(optSerialMode, index))
        optSerialMode_Click(index);
}

void frmOptions::optMACAddressSelection_Click(int index)
{
    mlngWhichMAC = WorkingValue(index, optMACAddressSelection.size());
    EnableApply();
}

void frmOptions::optEthernetMode_Click(int index)
{
    mlngEthernetMode = WorkingValue(index, optEthernetMode.size());
    EnableApply();
}

void frmOptions::optAntenna_Click(int index)
{
    mlngAntenna = WorkingValue(index, optAntenna.size());
    EnableApply();
}

void frmOptions::optPCCardSpeedSelection_Click(int index)
{
    mlngPCCardSpeed = WorkingValue(index, optPCCardSpeedSelection.size());
    EnableApply();
}

void frmOptions::optDistance_Click(int index)
{
    // Distance has no keep button, so the index is stored as it is.
    mlngPCCardDistance = index;
    EnableApply();
    ApplyDistanceSpeedRule();
}

void frmOptions::optSerialMode_Click(int index)
{
    // Serial mode also switches the custom MTU and wait frames on or off.
    mlngSerialMode = WorkingValue(index, optSerialMode.size());
    UpdateSerialCustomControls();
    EnableApply();
}

// A longer distance allows only the slower speeds; a selection the distance no longer allows
// moves to the fastest one it does. "Keep Current Setting" is never moved.
void frmOptions::ApplyDistanceSpeedRule()
{
    auto& speed = optPCCardSpeedSelection;
    // Short (0) enables all three speeds. Medium (1) disables Automatic and moves a checked
    // Automatic to 2 Mbps. Long (2) leaves only 1 Mbps enabled and moves Automatic or 2 Mbps to
    // it. Any other distance changes nothing.
    switch (mlngPCCardDistance) {
    case 0:
        for (int k = 0; k <= 2; ++k)
            speed[static_cast<std::size_t>(k)]->setEnabled(true);
        break;
    case 1:
        if (speed[0]->isChecked())
            SelectPCCardSpeed(2);
        speed[2]->setEnabled(true);
        speed[1]->setEnabled(true);
        speed[0]->setEnabled(false);
        break;
    case 2:
        if (speed[0]->isChecked() || speed[2]->isChecked())
            SelectPCCardSpeed(1);
        speed[1]->setEnabled(true);
        speed[0]->setEnabled(false);
        speed[2]->setEnabled(false);
        break;
    default:
        break;
    }
}

// ---- Serial timing ---------------------------------------------------------------------------

qint32 frmOptions::MillisecondsToWaitUnits(double ms) const
{
    // Converts at the unit's rate. With no unit that rate is 0, and the free function then uses
    // 9600.
    return vl::app::MillisecondsToWaitUnits(ms, BaudRate());
}

void frmOptions::InitBufferWaitSlider()
{
    // At 9600 baud, 1 ms is 3 units, so the slider runs from 3 to 255.
    sldMaxTime->setMinimum(MillisecondsToWaitUnits(1));
    sldMaxTime->setMaximum(kWaitSliderMaximum);
}

void frmOptions::UpdateSerialCustomControls()
{
    // Only "Use Custom Settings Below" (button 1) opens the frames, and only then are the stored
    // values loaded into the sliders. At 115200 baud, for example, the 10 ms default needs about
    // 288 units and so lands on 255.
    if (!optSerialMode[1]->isChecked()) {
        fraMaxMTUSize->setEnabled(false);
        fraMaxTime->setEnabled(false);
        return;
    }
    fraMaxMTUSize->setEnabled(true);
    fraMaxTime->setEnabled(true);
    const ProgramOptions& options = ProgramState().options;
    // A stored size the slider cannot hold leaves it where it is.
    const qint32 mtu = options.glngSerial_MTUSize == 0 ? kDefaultMTUSize : options.glngSerial_MTUSize;
    // A stored 0 means the default of 5 bytes.
    if (mtu >= sldMaxMTUSize->minimum() && mtu <= sldMaxMTUSize->maximum())
        sldMaxMTUSize->setValue(mtu);
    // A wait beyond the slider's end (the 10 ms default at high rates among them) takes the end.
    sldMaxTime->setValue(options.glngSerial_Time == 0 ? MillisecondsToWaitUnits(10) : options.glngSerial_Time);
}

void frmOptions::sldMaxMTUSize_Change()
{
    // Driven by valueChanged, so programmatic moves enable Apply as well.
    lblMaxMTUSize->setText(QStringLiteral("%1 byte(s)").arg(sldMaxMTUSize->value()));
    EnableApply();
}

void frmOptions::sldMaxTime_Change()
{
    // With no unit the rate is 0 and the label falls back to 9600, where 24 units read "10 ms".
    std::optional<double> ms = WaitUnitsToMilliseconds(sldMaxTime->value(), BaudRate());
    if (!ms)
        ms = WaitUnitsToMilliseconds(sldMaxTime->value(), kDefaultBaud);
    lblMaxTime->setText(WaitTimeText(*ms) + QStringLiteral(" ms"));
    EnableApply();
}

// ---- Check boxes and colours -----------------------------------------------------------------

void frmOptions::GeneralBox_Click() { EnableApply(); }

void frmOptions::chkUseBackgroundGraphic_Click()
{
    // A custom colour can be chosen only while the graphic is off.
    cmdBackGround->setEnabled(!chkUseBackgroundGraphic->isChecked());
    EnableApply();
}

void frmOptions::cmdBackGround_Click()
{
    // A picker installed through SetColorPicker takes precedence over the standard dialog. Both
    // start at the last colour chosen.
    const ColorPicker& installed = installedColorPicker();
    const std::optional<QColor> chosen =
        installed ? installed(this, m_colorDialogColor) : defaultColorPicker(this, m_colorDialogColor);
    if (!chosen || !chosen->isValid())
        return;
    m_colorDialogColor = *chosen;
    // Packed with red in the low byte and blue highest. Pure red (255,0,0) gives 255, and pure
    // blue (0,0,255) gives 16711680.
    SetPictureColor(static_cast<qint32>(chosen->red() | (chosen->green() << 8) | (chosen->blue() << 16)));
    EnableApply();
}

void frmOptions::cmdRestoreDefaultColors_Click()
{
    // setChecked runs the toggled handler only on a change, so the button is disabled here
    // directly.
    chkUseBackgroundGraphic->setChecked(true);
    cmdBackGround->setEnabled(false);
    SetPictureColor(kButtonFaceColor);
    EnableApply();
}

void frmOptions::SetPictureColor(qint32 value)
{
    // A value that ColorFromValue can't convert changes neither the stored value nor the swatch.
    const std::optional<QColor> colour = ColorFromValue(value, palette());
    if (!colour)
        return;
    m_picBackColor = value;
    QPalette pal = picBackground->palette();
    pal.setColor(QPalette::Window, *colour);
    picBackground->setPalette(pal);
}

// ---- Apply, OK, Cancel, Restore --------------------------------------------------------------

void frmOptions::cmdApply_Click()
{
    // Copies the working values and check boxes into the program's options.
    ProgramOptions& options = ProgramState().options;
    options.glngShow128bitMessage = chkShow128bitMessage->isChecked() ? 1 : 0;
    options.glngShowDisconnectMessage = chkShowDisconnectMessage->isChecked() ? 1 : 0;
    options.glngShowIPAddressMessage = chkShowIPAddressWarning->isChecked() ? 1 : 0;
    options.glngShowAveragedStats = chkShowSmoothedLinkTestResults->isChecked() ? 1 : 0;
    options.glngWhichMAC = mlngWhichMAC;
    options.glngUseSound = chkUseSoundDuringLinkTest->isChecked() ? 1 : 0;
    options.glngEthernetMode = mlngEthernetMode;
    options.glngPCCardSpeed = mlngPCCardSpeed;
    options.glngPCCardDistance = mlngPCCardDistance;
    options.glngAntenna = mlngAntenna;
    options.glngSerialMode = mlngSerialMode;
    // Only Custom mode (1) keeps the slider values. Any other mode stores 0 for both, which
    // loading reads as "use the defaults".
    if (options.glngSerialMode != 1) {
        options.glngSerial_MTUSize = 0;
        options.glngSerial_Time = 0;
    } else {
        options.glngSerial_MTUSize = sldMaxMTUSize->value();
        options.glngSerial_Time = sldMaxTime->value();
    }
    options.glngBackground = chkUseBackgroundGraphic->isChecked() ? 1 : 0;
    m_flags.ApplyBarGraphThresholds();
    options.gdblFormColor = m_picBackColor;
    // The main window repaints its background from the options just written.
    if (m_mainWindow)
        ApplyMainWindowBackground(*m_mainWindow);
    cmdApply->setEnabled(false);
    // Runs last, after the options are kept, so a lost connection is reported only once the apply
    // has finished.
    TellDeviceConnectionEnded();
}

void frmOptions::ShowNoDevice()
{
    // What the flags' handlers do to Apply here is no edit of the operator's.
    const bool applyEnabled = cmdApply->isEnabled();
    // With the connection gone, Record gives null, so every current-setting box shows "No VL
    // Attached".
    ShowCurrentSettings();
    m_flags.ShowDeviceFlags(0);
    cmdApply->setEnabled(applyEnabled);
}

void frmOptions::TellDeviceConnectionEnded()
{
    // Reports at most once, and only for a dialog that opened with a unit whose connection has
    // since ended.
    if (!m_loadedWithDevice || m_device.StillConnected() || m_toldConnectionEnded)
        return;
    m_toldConnectionEnded = true;
    MsgBox(QString::fromLatin1(kDeviceConnectionEndedText), vbOKOnly + vbExclamation, windowTitle());
}

void frmOptions::cmdOK_Click()
{
    // OK always applies, even while Apply is disabled, and then closes with accept.
    cmdApply_Click();
    accept();
}

void frmOptions::cmdCancel_Click() { reject(); }

void frmOptions::cmdRestoreOptionsToDefaults_Click()
{
    // Writes the defaults straight into the program's options, not into the working values. The -1
    // device selections make the reload below pick each keep button, and background 1 ticks the
    // graphic.
    ProgramOptions& options = ProgramState().options;
    options.glngShow128bitMessage = 1;
    options.glngShowDisconnectMessage = 1;
    options.glngShowIPAddressMessage = 1;
    options.glngLocalVLsOnly = 0;
    options.glngSortBy = 0;
    options.gdblFormColor = ProgramOptions::kFormColorSystemButtonFace;
    options.glngBackground = 1;
    options.glngPCCardDistance = 0;
    options.glngUseSound = 0;
    options.glngWhichMAC = -1;
    options.glngEthernetMode = -1;
    options.glngPCCardSpeed = -1;
    options.glngAntenna = -1;
    options.glngSerialMode = -1;
    options.glngSerial_MTUSize = 0;
    options.glngSerial_Time = 0;
    EnableApply();
    // The device flags are cleared through m_flags, then the reload shows the new options in the
    // controls.
    m_flags.ClearDeviceFlags();
    LoadCurrentSettings();
}

// ---- Keys ------------------------------------------------------------------------------------

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Filters the dialog and each child present at construction, so key presses reach
    // Form_KeyPress first.
    if (event->type() == QEvent::KeyPress && Form_KeyPress(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Esc closes (asking first while edits are not applied); every other typed character reaches its
// control in upper case. Returns whether the key was dealt with here.
bool frmOptions::Form_KeyPress(QObject* target, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape) {
        // With nothing to apply, Esc cancels at once; otherwise the operator is asked first. Esc
        // is consumed either way, so answering No leaves the dialog open.
        if (!cmdApply->isEnabled() || MsgBox(QStringLiteral("Exit without saving ?"), vbYesNo + vbExclamation) == vbYes)
            cmdCancel_Click();
        return true;
    }
    const QString text = key->text();
    const QString upper = text.toUpper();
    // Text that is already upper case passes through untouched, including digits and the empty
    // text of keys such as arrows. So do chords with Ctrl, Alt or Meta.
    if (text == upper || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    QKeyEvent converted(key->type(), key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                        static_cast<quint16>(key->count()));
    // The converted event passes through this filter again. Its text is already upper case, so it
    // goes through without looping.
    QCoreApplication::sendEvent(target, &converted);
    return true;
}

// ---- The controller --------------------------------------------------------------------------

std::shared_ptr<clsParameter_1> frmOptions::Record() const
{
    // Every device read goes through here. With no controller, or a connection the device check
    // calls ended, the result is null and callers show nothing of a unit.
    return m_controller && m_device.StillConnected() ? m_controller->Parameter_1() : nullptr;
}

bool frmOptions::Connected() const { return m_device.StillConnected(); }

qint32 frmOptions::BaudRate() const
{
    const std::shared_ptr<clsParameter_1> record = Record();
    // 0 when there is no unit; callers substitute 9600.
    return record ? record->lngBaud_Rate_1() : 0;
}

void frmOptions::EnableApply()
{
    // Guarded for calls made before BuildControls has created the button.
    if (cmdApply)
        cmdApply->setEnabled(true);
}

}  // namespace vl::app
