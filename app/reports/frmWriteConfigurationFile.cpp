/*
 * Runs the "Write Configuration File" dialog: it builds the controls, lets the operator choose
 * between the serial-number default file and a picked file, and on OK writes an optional header
 * line and one data line of the controller's configuration. Picking a file goes through a picker
 * installed for the whole process, or through a QFileDialog when none is installed. OK settles the
 * target path in mstrFileName and sets m_replaceFile. WriteConfigurationRecord then either
 * replaces the file through QSaveFile or appends to it with AppendWhole. Before acting, both "..."
 * and OK ask m_device whether the connection bound at construction still stands, and they stop if
 * it has ended.
 */
#include "reports/frmWriteConfigurationFile.h"

#include "program/modGeneral.h"
#include "reports/ConfigurationExport.h"
#include "widgets/EditorControls.h"

#include "platform/DataFolder.h"
#include "platform/MsgBox.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace vl::app {

namespace {

const char* const kNoFileSelectedText = "No file has been selected!";
const char* const kErrorWritingText = "Error writing the configuration to file!";
const char* const kConnectionEndedText =
    "The connection to the VL ended before the configuration was written. Nothing was written.";
const char* const kConnectionEndedTitle = "Write Configuration File";

// The picker is a function-local static, so it is built on first use. An empty function means
// cmdChooseFileName_Click falls back to defaultFileOpenPicker.
FileOpenPicker& installedFileOpenPicker()
{
    static FileOpenPicker picker;
    return picker;
}

std::optional<QString> defaultFileOpenPicker(QWidget* parent, const FileOpenRequest& request)
{
    // The dialog opens in the folder of the request's file name, which is the file picked last
    // while this export dialog is open.
    QFileDialog dialog(parent, request.title, QFileInfo(request.fileName).path(), request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A name typed for a file not there yet starts a new export file.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Cancelling, or accepting with nothing selected, yields nullopt; otherwise only the first
    // selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Writes every line; false when one is short or the data cannot be flushed.
bool WriteLines(QFileDevice& file, const QByteArrayList& lines)
{
    // Stops at the first short write so the caller can discard the partial output; an empty list
    // writes nothing and only flushes.
    for (const QByteArray& line : lines) {
        if (file.write(line) != line.size())
            return false;
    }
    return file.flush();
}

}  // namespace

FileOpenPicker SetFileOpenPicker(FileOpenPicker picker)
{
    // The current picker is moved out before the new one is moved in, so the caller gets the old
    // one back and can reinstall it later.
    FileOpenPicker previous = std::move(installedFileOpenPicker());
    installedFileOpenPicker() = std::move(picker);
    return previous;
}

// m_device binds to the controller's connection of this moment; ConnectionEnded compares against
// that binding for the dialog's whole life.
frmWriteConfigurationFile::frmWriteConfigurationFile(clsEthernetController* gobjVL, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_gobjVL(gobjVL),
      m_device(gobjVL)
{
    setObjectName(QStringLiteral("frmWriteConfigurationFile"));
    setModal(true);
    setWindowTitle(QStringLiteral("Write Configuration File"));
    BuildControls();
    Form_Load(owner);
}

void frmWriteConfigurationFile::BuildControls()
{
    frmFileChoice = Named(new QGroupBox(QStringLiteral("Choose a File"), this), QStringLiteral("frmFileChoice"));
    // Index 0 is the serial-number default and index 1 the picked file; UpdateFileChoice and
    // cmdOK_Click depend on this order.
    const std::array<QString, 2> choices{QStringLiteral("Use serial number as filename"), QStringLiteral("Use selected file")};
    for (std::size_t k = 0; k < optFileChoice.size(); ++k)
        optFileChoice[k] = Named(new QRadioButton(choices[k], frmFileChoice), QStringLiteral("optFileChoice_%1").arg(k));
    lblConfigurationFileName = Named(new QLabel(QStringLiteral("Configuration file name:"), frmFileChoice),
                                     QStringLiteral("lblConfigurationFileName"));
    txtConfigurationFileName = Named(new QLineEdit(frmFileChoice), QStringLiteral("txtConfigurationFileName"));
    txtConfigurationFileName->setReadOnly(true);
    txtConfigurationFileName->setToolTip(QStringLiteral("Displays the location of the selected log file."));
    txtConfigurationFileName->setMinimumWidth(240);
    lblConfigurationFileName->setBuddy(txtConfigurationFileName);
    cmdChooseFileName = Named(new QPushButton(QStringLiteral("..."), frmFileChoice), QStringLiteral("cmdChooseFileName"));
    cmdChooseFileName->setToolTip(QStringLiteral("Allows you to select the location of the log file to use."));
    // The "..." button is as wide as its own height hint, but never narrower than 32 pixels.
    cmdChooseFileName->setFixedWidth(std::max(32, cmdChooseFileName->sizeHint().height()));

    auto* frame = new QGridLayout(frmFileChoice);
    frame->addWidget(optFileChoice[0], 0, 0, 1, 2);
    frame->addWidget(optFileChoice[1], 1, 0, 1, 2);
    frame->addWidget(lblConfigurationFileName, 2, 0, 1, 2);
    frame->addWidget(txtConfigurationFileName, 3, 0);
    frame->addWidget(cmdChooseFileName, 3, 1);
    frame->setColumnStretch(0, 1);

    chkAppendFile = Named(new QCheckBox(QStringLiteral("Append to file"), this), QStringLiteral("chkAppendFile"));
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkAppendFile);
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frmFileChoice);
    layout->addLayout(bottom);
    // SetFixedSize pins the dialog to its layout's size hint, so enabling or disabling the file
    // row never resizes it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(optFileChoice[0], optFileChoice[1]);
    setTabOrder(optFileChoice[1], txtConfigurationFileName);
    setTabOrder(txtConfigurationFileName, cmdChooseFileName);
    setTabOrder(cmdChooseFileName, chkAppendFile);
    setTabOrder(chkAppendFile, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    for (int k = 0; k < 2; ++k)
        connect(optFileChoice[static_cast<std::size_t>(k)], &QRadioButton::clicked, this, [this, k] { optFileChoice_Click(k); });
    connect(cmdChooseFileName, &QPushButton::clicked, this, [this] { cmdChooseFileName_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmWriteConfigurationFile::Form_Load(QWidget* owner)
{
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
    // The dialog starts on the serial-number file in append mode. UpdateFileChoice must run
    // afterwards so the file-name row starts disabled.
    optFileChoice[0]->setChecked(true);
    chkAppendFile->setChecked(true);
    UpdateFileChoice();
}

void frmWriteConfigurationFile::optFileChoice_Click(int /*index*/) { UpdateFileChoice(); }

void frmWriteConfigurationFile::UpdateFileChoice()
{
    // Only the picked-file option enables the name row. Its base colour switches between the
    // editable colour and the button colour, so the read-only box looks inactive when it does not
    // apply.
    const bool chosenFile = optFileChoice[1]->isChecked();
    cmdChooseFileName->setEnabled(chosenFile);
    txtConfigurationFileName->setEnabled(chosenFile);
    lblConfigurationFileName->setEnabled(chosenFile);
    QPalette palette = txtConfigurationFileName->palette();
    palette.setColor(QPalette::Base, chosenFile ? EditableBackColor() : QApplication::palette().color(QPalette::Button));
    txtConfigurationFileName->setPalette(palette);
}

void frmWriteConfigurationFile::cmdChooseFileName_Click()
{
    const FileOpenRequest request{QStringLiteral("Open"), QStringLiteral("Text Files (*.txt)"), m_dialogFileName};
    const FileOpenPicker& installed = installedFileOpenPicker();
    // The picker runs its own event loop. The QPointer shows whether the dialog was deleted in the
    // meantime, and the connection is checked again because it may have ended while the picker was
    // open.
    const QPointer<frmWriteConfigurationFile> self(this);
    const std::optional<QString> chosen = installed ? installed(this, request) : defaultFileOpenPicker(this, request);
    if (!self || ConnectionEnded())
        return;
    if (chosen)
        m_dialogFileName = *chosen;
    // A cancel keeps the file chosen before.
    if (!m_dialogFileName.isEmpty())
        txtConfigurationFileName->setText(SetChosenFile(m_dialogFileName));
}

QString frmWriteConfigurationFile::SetChosenFile(const QString& Path)
{
    mstrFileName = Path;
    // Only "/" is searched for: "C:/logs/unit.txt" gives "unit.txt", and a path with no "/" gives
    // an empty name. mstrFileName keeps the full path either way.
    const qsizetype separator = Path.lastIndexOf(QLatin1Char('/'));
    return separator < 0 ? QString() : Path.mid(separator + 1);
}

bool frmWriteConfigurationFile::UseSerialNumberFile()
{
    // Without a boot block an empty serial number is passed, and an empty name from
    // DefaultFileName makes this return false. This method is reached only after cmdOK_Click has
    // checked m_gobjVL.
    const std::shared_ptr<clsBoot_Block> boot = m_gobjVL->Boot_Block();
    const QString name = ConfigurationExport::DefaultFileName(boot ? boot->strResale_Serial_Number() : QString());
    if (name.isEmpty())
        return false;
    const QString folder = ConfigurationExport::LogFilesFolder();
    if (folder.isEmpty())
        return false;
    // For example, a folder "/data/LogFiles" and the name "1234.txt" give
    // "/data/LogFiles/1234.txt".
    mstrFileName = QDir(folder).filePath(name);
    return true;
}

void frmWriteConfigurationFile::cmdOK_Click()
{
    // Without a controller there is no configuration to write.
    if (!m_gobjVL) {
        accept();
        return;
    }
    // The records are now another connection's, or cleared: none of them is the unit's the
    // operator chose to export.
    if (ConnectionEnded())
        return;
    // The default file is worked out afresh at each OK from the current serial number. If that
    // fails, the error is shown and the dialog closes rather than staying open.
    if (optFileChoice[0]->isChecked() && !UseSerialNumberFile()) {
        MsgBox(QString::fromLatin1(kErrorWritingText), vbOKOnly | vbCritical);
        accept();
        return;
    }
    // This is reached with the picked-file option before any file has been chosen; the dialog
    // stays open so one can still be picked.
    if (mstrFileName.isEmpty()) {
        MsgBox(QString::fromLatin1(kNoFileSelectedText), vbOKOnly | vbCritical);
        return;
    }
    // This must be set before WriteConfigurationRecord runs, because that method decides between
    // replacing and appending by reading it.
    m_replaceFile = !chkAppendFile->isChecked();
    // A file whose length cannot be read counts as missing.
    const bool writeHeader = m_replaceFile || QFileInfo(mstrFileName).size() < 1;
    if (!WriteConfigurationRecord(writeHeader))
        MsgBox(QString::fromLatin1(kErrorWritingText), vbOKOnly | vbCritical);
    // OK closes the dialog whether or not the write succeeded; a failure is reported only by the
    // message box.
    accept();
}

void frmWriteConfigurationFile::cmdCancel_Click() { reject(); }

bool frmWriteConfigurationFile::ConnectionEnded()
{
    // Returns false when there is no controller, leaving that case to cmdOK_Click's own check.
    // CancelIfNotConnected is what closes the window as Cancel when the connection has ended.
    if (!m_gobjVL || !m_device.CancelIfNotConnected(*this))
        return false;
    MsgBox(QString::fromLatin1(kConnectionEndedText), vbOKOnly | vbExclamation, QString::fromLatin1(kConnectionEndedTitle));
    return true;
}

bool frmWriteConfigurationFile::WriteConfigurationRecord(bool WriteHeader)
{
    if (!m_gobjVL || mstrFileName.isEmpty())
        return false;
    QByteArrayList lines;
    if (WriteHeader)
        lines << ConfigurationExport::FileLine(ConfigurationExport::HeaderLine());
    // The inputs are read at the moment of writing, dated today, so the data line reflects the
    // records as they stand at OK.
    const ConfigurationExport::ExportInputs inputs = ConfigurationExport::ReadExportInputs(*m_gobjVL, QDate::currentDate());
    lines << ConfigurationExport::FileLine(ConfigurationExport::DataLine(inputs));

    if (m_replaceFile) {
        // The new file takes the old one's place only once it is written whole.
        QSaveFile file(mstrFileName);
        // A folder that takes no new file still lets the file itself be rewritten.
        file.setDirectWriteFallback(true);
        // When open fails, nothing has replaced the old file and false is returned for the error
        // box.
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (!WriteLines(file, lines)) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    }
    // The lines are joined into one buffer so AppendWhole receives the whole record at once. Per
    // the class comment, a failed append leaves the file as it was.
    return vl::AppendWhole(mstrFileName, lines.join(), QByteArrayLiteral("\r\n"), vl::AppendTarget::ChosenFile);
}

}  // namespace vl::app
