#pragma once

#include "program/DeviceBinding.h"
#include "program/DeviceFlags.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace vl {
class clsEthernetController;
class clsParameter_1;
}

namespace vl::app {

// The colour picker behind the Background button: the chosen colour, nothing on Cancel. The
// default is a QColorDialog starting from `initial`. Tests install their own.
using ColorPicker = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;
// Installs `picker` for every options dialog (empty: the default); returns the one installed before.
ColorPicker SetColorPicker(ColorPicker picker);

// The serial buffer wait time is counted in units of 4 bit times at serial port 1's baud rate.
// The first count n whose duration ((1 / baud) * (4 * n)) * 1000 reaches `ms`; a rate at or
// below 0 counts at 9600.
qint32 MillisecondsToWaitUnits(double ms, qint32 baud);
// A duration in milliseconds as the wait-time label writes it: one decimal, halves to the even
// digit, no trailing zeros ("10", "10.4").
QString WaitTimeText(double ms);

// The Options dialog: the program-wide options (copied into ProgramState().options by Apply or
// OK; Restore Options to Defaults writes its defaults at once) and the device flags and bar-graph
// thresholds of the controller's parameter record (flag edits go into the record at once, the
// thresholds at Apply). Modal, centred on the main window, with its icon. Each opening is a fresh
// dialog: construct it, then exec().
//
// The device part (the current-setting boxes, the serial note's baud rate, the bridge rule, the
// device flags and the bar-graph thresholds) belongs to the connection the dialog was loaded in.
// Loaded while no connection is complete, it shows nothing of a unit ("No VL Attached", the flag
// boxes unticked and disabled) and writes nothing; a connection made while it is open changes
// nothing in it. When the connection it was loaded in ends while it is open, the device part
// shows nothing from then on, and Apply (or OK) applies the program options and says in a box
// that the device part cannot be stored (kDeviceConnectionEndedText). A loss of the connection
// is left to the main window's dialog guard.
//
// Apply's check of the bar-graph thresholds shows a refused threshold box (ShowRefusedBox: the
// Bar Graph tab current, the box focused, its text selected) before it says what is wrong.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kDeviceConnectionEndedText =
        "The connection to the VL ended while Options was open, so the VL's device flags and bar graph\r\n"
        "thresholds cannot be stored. The other options have been applied.";

    // `controller` is the program's controller (may be null); `mainWindow` is the window whose
    // background Apply repaints and whose icon the dialog takes (may be null).
    frmOptions(vl::clsEthernetController* controller, QWidget* mainWindow);
    ~frmOptions() override;

    // Controls, by the names the rest of the program uses for them.
    QTabWidget* SSTab1 = nullptr;
    QCheckBox* chkShowDisconnectMessage = nullptr;
    QCheckBox* chkShow128bitMessage = nullptr;
    QCheckBox* chkShowIPAddressWarning = nullptr;
    QCheckBox* chkShowSmoothedLinkTestResults = nullptr;
    QCheckBox* chkUseSoundDuringLinkTest = nullptr;
    std::array<QRadioButton*, 4> optMACAddressSelection{};
    QLineEdit* txtMACAddressCurrentSetting = nullptr;
    QPushButton* cmdRestoreOptionsToDefaults = nullptr;
    QCheckBox* chkAuto_LT_Reporting = nullptr;
    QCheckBox* chkFilter_ZN_Broadcast = nullptr;
    QCheckBox* chkFilterDHCP_SVR_BCAST = nullptr;
    // Index 2 has no button (that mode is only ever shown as the current setting).
    std::array<QRadioButton*, 9> optEthernetMode{};
    QLineEdit* txtEthernetModeCurrentSettings = nullptr;
    std::array<QRadioButton*, 3> optAntenna{};
    QLineEdit* txtAntennaSelection = nullptr;
    std::array<QRadioButton*, 4> optPCCardSpeedSelection{};
    QLineEdit* txtPCCardConnectionSpeed = nullptr;
    std::array<QRadioButton*, 3> optDistance{};
    std::array<QRadioButton*, 3> optSerialMode{};
    QLineEdit* txtSerialCurrentSettings = nullptr;
    QGroupBox* fraMaxMTUSize = nullptr;
    QSlider* sldMaxMTUSize = nullptr;
    QLabel* lblMaxMTUSize = nullptr;
    QGroupBox* fraMaxTime = nullptr;
    QSlider* sldMaxTime = nullptr;
    QLabel* lblMaxTime = nullptr;
    QLabel* lblSerialMessage = nullptr;
    QCheckBox* chkUseBackgroundGraphic = nullptr;
    QLabel* picBackground = nullptr;
    QPushButton* cmdBackGround = nullptr;
    QPushButton* cmdRestoreDefaultColors = nullptr;
    QCheckBox* chkBarGraphMode = nullptr;
    std::array<QLineEdit*, 3> TxtBarGraphValue{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    // The working fields the option groups edit.
    qint32 mlngWhichMAC = 0;
    qint32 mlngEthernetMode = 0;
    qint32 mlngPCCardSpeed = 0;
    qint32 mlngPCCardDistance = 0;
    qint32 mlngAntenna = 0;
    qint32 mlngSerialMode = 0;

    // The colour box's colour as a stored colour value (&H00BBGGRR or a system colour).
    qint32 PictureColorValue() const { return m_picBackColor; }
    const DeviceFlags& Flags() const { return m_flags; }

    // Selects option button `index` of an array as the code does: the button's click reaction
    // runs even when it was already selected. An index without a button changes nothing.
    void SelectMACAddressSelection(int index);
    void SelectEthernetMode(int index);
    void SelectAntenna(int index);
    void SelectPCCardSpeed(int index);
    void SelectDistance(int index);
    void SelectSerialMode(int index);

    // Handlers.
    void optMACAddressSelection_Click(int index);
    void optEthernetMode_Click(int index);
    void optAntenna_Click(int index);
    void optPCCardSpeedSelection_Click(int index);
    void optDistance_Click(int index);
    void optSerialMode_Click(int index);
    void sldMaxMTUSize_Change();
    void sldMaxTime_Change();
    void GeneralBox_Click();
    void chkUseBackgroundGraphic_Click();
    void cmdBackGround_Click();
    void cmdRestoreDefaultColors_Click();
    void cmdRestoreOptionsToDefaults_Click();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The dialog's steps.
    void LoadCurrentSettings();
    void ApplyDistanceSpeedRule();
    void InitBufferWaitSlider();
    void UpdateSerialCustomControls();
    qint32 MillisecondsToWaitUnits(double ms) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildGeneralTab();
    QWidget* BuildEthernetTab();
    QWidget* BuildPCCardTab();
    QWidget* BuildSerialTab();
    QWidget* BuildColorTab();
    QWidget* BuildBarGraphTab();
    void ConnectHandlers();
    void Form_Load();
    bool Form_KeyPress(QObject* target, QKeyEvent* key);

    // The record of the connection the dialog was loaded in; none once it has ended or when none
    // was complete.
    std::shared_ptr<clsParameter_1> Record() const;
    bool Connected() const;
    // The connection the dialog was loaded in has ended: the device part shows nothing of a unit.
    void ShowNoDevice();
    // Apply's box when the device part was loaded from a connection that has ended (once).
    void TellDeviceConnectionEnded();
    qint32 BaudRate() const;  // lngBaud_Rate_1; 0 without a record
    void ShowCurrentSettings();
    void SetPictureColor(qint32 value);
    void EnableApply();
    void SyncDeviceFlagControls();

    QPointer<vl::clsEthernetController> m_controller;
    QPointer<QWidget> m_mainWindow;
    DeviceBinding m_device;
    DeviceFlags m_flags;
    qint32 m_picBackColor;
    QColor m_colorDialogColor{Qt::black};
    bool m_syncingFlags = false;
    bool m_loadedWithDevice = false;
    bool m_toldConnectionEnded = false;
};

}  // namespace vl::app
