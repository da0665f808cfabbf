#pragma once

#include "reports/ParameterListFields.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <vl_link/Enums.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vl {
class ImageRecord;
class clsEthernetController;
}

namespace vl::app {

// What the parameter list needs of the main window.
struct ParameterListHost {
    QPointer<QWidget> mainWindow;                        // frmMain
    std::function<void(bool suspended)> setSuspendPolling;  // frmMain.blnSuspendPolling
    // Save All's write has returned: the reset owed on leaving the unit is settled
    // (ConnectionFlow::SettleOwedReset).
    std::function<void()> settleOwedReset = {};
};

// The "Parameter List" window, the engineering editor of the connected device's raw flash
// records: every field of the boot block, of the current parameters and of the factory defaults
// in a text box of its own, stored back and flashed into the device with "Save All".
//
// It is shown modeless, yet behaves like a modal window over the main window: while it is open
// the main window is disabled, shows the hourglass and its polling is suspended; every way of
// closing it gives the main window back. A loss of the connection closes it, except during a
// save, whose flash drops the connection before it returns; while a save runs the window cannot
// be closed at all. It is a top-level window of its own, since a child of the main window would
// be disabled with it.
//
// The boxes follow one table per tab (ParameterListFields.h), read and written by property name;
// the firmware build level (ProgramConnectionGlobals) decides which rows are shown and stored.
// Save All checks every box before it writes anything and refuses one box at a time: first a
// masked box holding a character its record cannot store (kPasswordCharactersText), then any
// other refused value ("There are invalid settings!"). A refused box it names (a masked box, a
// text that does not fit its field) is then shown on its tab, focused, its text selected.
class frmParameterList : public QWidget {
    Q_OBJECT
public:
    // `controller` is gobjVL, whose records the window shows and whose ConnectionChanged it
    // follows while it is open (it may be null before the controller exists).
    frmParameterList(ParameterListHost host, clsEthernetController* controller);
    ~frmParameterList() override;

    // Save All is running: from its checks through the flash and the flash's result box.
    bool Saving() const { return mblnSaving; }

    // Tab indexes of SSTab1; the tab a box lies on also names the record it shows.
    static constexpr int kBootBlockTab = 0;
    static constexpr int kParameter1Tab = 1;
    static constexpr int kDefaultsTab = 2;

    // The box of a row: boot-block rows by their box name, parameter rows by box name and element
    // (0 "Parameter 1", 1 "Defaults in Boot Block"), WEP boxes by column box name and number 0-7.
    QLineEdit* BootBox(const char* box) const;
    QLineEdit* ParameterBox(const char* box, int element) const;
    QLineEdit* WepBox(const char* box, int number) const;

    QTabWidget* SSTab1 = nullptr;
    QLabel* lblBootBlock = nullptr;
    QPushButton* cmdRefresh = nullptr;          // "Refresh"
    QLabel* FU_lblFileName = nullptr;           // "Firmware Image File:"
    QComboBox* FU_cboFirmwareImage = nullptr;   // the images, each entry holding its file's path
    QPushButton* cmdSaveAllSettings = nullptr;  // "Save All"
    QPushButton* cmdOK = nullptr;               // "Exit"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // One box and the row it shows: the tab it lies on names its record; `index` is the WEP
    // table entry (0 for the other rows).
    struct FieldBox {
        const ParameterListField* field;
        int tab;
        qint32 index;
        QLineEdit* box;
        QString shown = {};    // the text the box was filled with from its record
        QVariant filled = {};  // the record's value behind that text
    };

    // One write of the store: a record property, the entry for the WEP table, the value.
    struct ParameterWrite {
        std::shared_ptr<ImageRecord> record;
        const char* property;
        qint32 index;
        QVariant value;
    };
    using ParameterWrites = std::vector<ParameterWrite>;

    void BuildControls();
    QWidget* BuildBootBlockTab();
    QWidget* BuildParameterTab(int element);
    QLineEdit* AddBox(const ParameterListField& field, int tab, qint32 index, const QString& name,
                      QList<FieldBox>& boxes);

    void Form_Load(clsEthernetController* controller);
    void Form_Unload();
    void cmdRefresh_Click();
    void cmdOK_Click();
    void tmpVL_ConnectionChanged(vl::ConnectionState pConnectionStatus);
    void ClearAllFields();
    void ShowAllParameters();
    std::optional<ParameterWrites> ConvertAllParameters() const;
    bool StoreAllParameters(const ParameterWrites& writes);
    void cmdSaveAllSettings_Click();
    void FillFirmwareImageList();
    bool FlashSelectedImage();

    bool Connected() const;
    std::shared_ptr<ImageRecord> RecordOf(const FieldBox& entry) const;
    const FieldBox* SiblingEntry(const FieldBox& entry, const char* property) const;
    bool FitsItsField(const FieldBox& entry) const;
    static bool Edited(const FieldBox& entry);
    static bool HoldsItsText(const FieldBox& entry);
    QLineEdit* FirstStoredBoxRefused(const std::function<bool(const FieldBox&)>& passes) const;
    QLineEdit* FirstBoxNotFitting() const;
    QLineEdit* FirstMaskedBoxNotRecordText() const;
    // A box of the WEP key table.
    bool IsWepKeyBox(const QLineEdit* box) const;
    static qint32 FirmwareBuildLevel();

    ParameterListHost m_host;
    QPointer<clsEthernetController> gobjVL;
    QPointer<clsEthernetController> tmpVL;
    QMetaObject::Connection m_connectionChanged;
    bool m_unloaded = false;
    bool mblnSaving = false;

    QList<FieldBox> m_bootBoxes;                      // BootBlockFields() order
    std::array<QList<FieldBox>, 2> m_parameterBoxes;  // ParameterFields() order, per element
    QList<FieldBox> m_wepBoxes;                       // Parameter_1 entries 0-3, then Defaults 0-3
};

}  // namespace vl::app
