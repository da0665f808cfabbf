#pragma once

#include "program/DeviceBinding.h"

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

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// What the "..." button asks of the file-open dialog: its title, its filter in Qt's form and the
// file name it starts from (the one chosen last while the export dialog is open).
struct FileOpenRequest {
    QString title;
    QString filter;
    QString fileName;
};

// The file-open dialog behind "...": the chosen path, nothing when cancelled. The default is a
// QFileDialog that also takes the name of a file that does not exist yet. Tests install their own.
using FileOpenPicker = std::function<std::optional<QString>(QWidget* parent, const FileOpenRequest& request)>;
// Installs `picker` for every export dialog (empty: the default); returns the one installed before.
FileOpenPicker SetFileOpenPicker(FileOpenPicker picker);

// "Write Configuration File": appends the connected device's configuration as one line of
// comma-separated text to a file, with a header line when the file is new or empty. The file is
// <serial number>.txt in the LogFiles folder of the data folder, or a file the operator picks.
// Without "Append to file" the file is replaced (through a temporary file, so a failed write
// leaves the old one); with it, a failed write leaves the file as it was (AppendWhole). Modal; OK writes and closes, Cancel closes without writing.
// The window belongs to the connection it was opened in: once that connection has ended (the
// same unit reconnected is another connection), OK and "..." write nothing, say so and close the
// window as Cancel.
class frmWriteConfigurationFile : public QDialog {
    Q_OBJECT
public:
    // `gobjVL` is the program's controller, whose connection of now the window is bound to;
    // without one there is nothing to export, and OK only closes the dialog.
    frmWriteConfigurationFile(clsEthernetController* gobjVL, QWidget* owner);

    void optFileChoice_Click(int index);
    void UpdateFileChoice();
    void cmdChooseFileName_Click();
    // Stores `Path` as the export file and returns its name part (after the last "/"; empty when
    // it holds none).
    QString SetChosenFile(const QString& Path);
    void cmdOK_Click();
    void cmdCancel_Click();
    // Writes the header line when `WriteHeader`, then one data line, to mstrFileName: appended,
    // or replacing the file when "Append to file" was not ticked at OK. True when every line
    // was written and the file closed.
    bool WriteConfigurationRecord(bool WriteHeader);

    // The full path of the export file; empty until a file is chosen or OK names the default one.
    const QString& FileName() const { return mstrFileName; }

    QGroupBox* frmFileChoice = nullptr;
    std::array<QRadioButton*, 2> optFileChoice{};
    QLabel* lblConfigurationFileName = nullptr;
    QLineEdit* txtConfigurationFileName = nullptr;
    QPushButton* cmdChooseFileName = nullptr;
    QCheckBox* chkAppendFile = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void BuildControls();
    void Form_Load(QWidget* owner);
    // Step 1 of OK: names the default file after the serial number; false when that name is refused
    // or the folder cannot be made.
    bool UseSerialNumberFile();
    // When the window's connection has ended: says that nothing was written, closes the window
    // as Cancel and returns true.
    bool ConnectionEnded();

    QPointer<clsEthernetController> m_gobjVL;
    DeviceBinding m_device;
    QString mstrFileName;
    QString m_dialogFileName;  // the file-open dialog's file name, kept from one use to the next
    bool m_replaceFile = false;
};

}  // namespace vl::app
