#pragma once

#include "program/DeviceBinding.h"
#include "program/HeldRecords.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace vl {
class clsBoot_Block;
class clsEthernetController;
class clsParameter_1;
}

namespace vl::app {

// What the serial configuration panel needs of the main window. An empty callback is skipped, as a
// statement with nothing to act on (an absent level counts as 0, an absent address as empty).
struct SerialPanelHost {
    // gobjVL, in every connection state (its binding notes the connection); null before it exists.
    std::function<clsEthernetController*()> controller;
    std::function<qint32()> glngFirmwareBuildLevel;
    std::function<QString()> selectedVLIP;  // gudtSelectedVL.IP, the address the program connected to
};

// The serial port counts as fitted when either jack is populated, or, from build level 5, when
// the board's part number contains "502".
bool SerialPortFitted(const clsBoot_Block& boot, qint32 buildLevel);

// Panel 2, "Serial Configuration", in its frame of the main window: serial port 1 of the connected
// device, its enable, line settings and how the device carries its data over the network. It
// edits Parameter_1 only; the save carries the record to the device.
//
// A setting is editable only where the apply step writes it: a device that fails the apply
// condition (connected, port 1 of serial type 1 with its jack populated) shows its values with
// every control locked, and below build level 1 the transport settings stay locked and the enable
// box only shows the record's value, which the panel then never writes.
//
// The controls hold the values of the connection they were loaded in, or of none: loaded while
// no connection is complete (one being made, or none at all), the panel shows nothing of a unit
// (the enable box disabled, everything else empty and locked as the last leave left it) and its
// apply writes nothing. The main window loads it again when a connection completes while it is
// shown.
//
// The loader writes nothing (its reads repair nothing, HeldRecords.h), and the apply step checks
// and writes only what the operator changed, each of three groups only when one of its controls
// holds something else than loaded: the enable box, the four line lists, the transport settings
// (type, role, packet type, address and port boxes). So a unit's own source and destination
// ports, its packet type for each direction, a role the list cannot show, a baud rate or
// transport type without a list entry, or a reserved port (0 included) stay as they are, with no
// question and no refusal, until the operator changes that group, which is then checked as
// always (the reserved-port question included) and written as the panel shows it.
class SerialPanel : public QWidget {
    Q_OBJECT
public:
    explicit SerialPanel(SerialPanelHost host, QWidget* parent = nullptr);

    // The panel switch's enter, leave and validate-and-write-back procedures. The last leaves
    // `ok` False when a field was refused (its label red: a line list, transport type, role or
    // packet type without a selection is refused too, before anything is written); the panel
    // switch then shows the "Data Entry Error" box.
    void SC_LoadSettings();
    void SC_LeavePanel();
    void SC_ApplySettings(bool& ok);

    // Locks and unlocks the address and port boxes by transport type and role.
    void SC_UpdateTransportFields();
    // The handlers of the check box and of the two transport lists; a change from code runs them
    // as the operator's does.
    void SC_chkPortEnabled_Click();
    void SC_cboTransportType_Click();
    void SC_cboTransportRole_Click();

    // The controls, under the names the main window and tests use; SC_lbl[7] does not exist.
    QCheckBox* SC_chkPortEnabled = nullptr;
    QComboBox* SC_cboTransportType = nullptr;
    QComboBox* SC_cboTransportRole = nullptr;
    QComboBox* SC_cboPacketType = nullptr;
    QLineEdit* SC_txtSourceIPAddress = nullptr;
    QLineEdit* SC_txtSourcePortNumber = nullptr;
    QLineEdit* SC_txtDestinationIPAddress = nullptr;
    QLineEdit* SC_txtDestinationPortNumber = nullptr;
    QComboBox* SC_cboBaudRate = nullptr;
    QComboBox* SC_cboDataBits = nullptr;
    QComboBox* SC_cboStopBits = nullptr;
    QComboBox* SC_cboParityBit = nullptr;
    std::array<QLabel*, 12> SC_lbl{};
    std::array<QGroupBox*, 4> SC_frmSerialSettings{};
    QGroupBox* frmConfigure = nullptr;  // the panel's frame, "Serial Configuration"

private:
    void BuildControls();
    // The frame SC_frmSerialSettings(index), and one labelled row of it; a list's row also gives
    // the list its design state.
    QGroupBox* AddFrame(std::size_t index, const QString& caption);
    void AddRow(QGroupBox* frame, std::size_t label, const QString& caption, QWidget* control);
    QGroupBox* BuildTransportFrame();
    QGroupBox* BuildAddressFrame(std::size_t index, std::size_t addressLabel, std::size_t portLabel, QLineEdit*& address,
                                 QLineEdit*& port);
    QGroupBox* BuildLineFrame();

    // The controller while it is connected; null otherwise.
    clsEthernetController* Controller() const;
    qint32 BuildLevel() const;
    // Whether the apply step writes the line settings, and the transport settings as well.
    bool ApplyConditionHolds() const;
    bool TransportSettingsApply() const;

    void LoadTransportSettings(clsParameter_1& par);
    void LoadLineSettings(clsParameter_1& par);
    // The first entries of the transport type, role and packet type lists where they do not show
    // the record.
    void SelectFirstEntriesWhereNone(bool transportShown);
    void LockWhatTheApplyStepWouldNotWrite();
    // The address the record holds for the destination address box.
    QString RecordDestinationAddress() const;

    // The baud rate, data bits, parity and stop bits chosen, in the order they are written;
    // nothing when a list has no selection (its label is drawn red).
    using LineValues = std::array<qint32, 4>;
    std::optional<LineValues> ChosenLineSettings();
    // Whether the transport type, role and packet type lists have a selection; a label without is
    // drawn red.
    bool TransportListsChosen();
    static void WriteLineSettings(clsParameter_1& par, const LineValues& values);
    // The checks of the transport fields; the port number to write, or nothing when one failed.
    std::optional<qint32> CheckTransportFields();
    void WriteTransportSettings(clsParameter_1& par, qint32 port);
    // The port rule on one box (plain digits, 0 to 65535), with the reserved-port question below
    // 1024, 0 included: Yes keeps the value, so a unit's own port 0 can stay. The number, or nothing.
    std::optional<qint32> CheckPortBox(const QLineEdit* box) const;

    // The controls of the line settings and of the transport settings, each written as a group.
    std::vector<const QWidget*> LineControls() const;
    std::vector<const QWidget*> TransportControls() const;

    void SetTransportControlsEditable(bool editable);
    void SetLineListsEditable(bool editable);
    void MarkFieldsAccepted();
    bool TcpServerSelected() const;

    SerialPanelHost m_host;
    // The connection the controls were loaded in, and what they showed of it.
    DeviceBinding m_loaded{nullptr};
    ControlsAsLoaded m_shown;
};

}  // namespace vl::app
