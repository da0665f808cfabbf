// "Write Configuration File" over a controller connected to a simulated device in this process.

#include "reports/ConfigurationExport.h"
#include "reports/frmWriteConfigurationFile.h"

#include "tests/support/ControllerOnSim.h"
#include "tests/support/FileSizeLimit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using vl::app::FileOpenRequest;
using vl::app::frmWriteConfigurationFile;
namespace exp = vl::app::ConfigurationExport;

// The expected file contents are built from the same header and line functions the export uses.
// The tests therefore check the order, count and placement of the lines, not their field texts.
const QByteArray kHeaderLine = exp::FileLine(exp::HeaderLine());

// A file that cannot be opened reads as an empty array. A missing file then compares equal to an
// empty one, unless existence is checked separately.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteAll truncates any existing file and returns true only when every byte was written.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The CR LF lines of a file, without their ends.
QList<QByteArray> Lines(const QByteArray& bytes)
{
    // The file is split on LF, and the empty piece after the final LF is dropped. Each remaining
    // line must end in CR, which is checked and then removed. Three CR LF lines therefore give
    // exactly three entries.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        line.chop(1);
    }
    return lines;
}

// The fixture runs a controller against a simulated device and swaps in a scripted file-open
// picker. Each request is recorded, whilePicking runs as if during the dialog, and answers come
// from pickerAnswers in order. An empty queue answers as a cancel.
class WriteConfigurationFileSimTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        ControllerOnSim::SetUp();
        // SetFileOpenPicker returns the picker it replaces. That picker is kept so TearDown can
        // put it back, and later tests do not inherit this fixture's picker.
        m_previousPicker = vl::app::SetFileOpenPicker([this](QWidget*, const FileOpenRequest& request) {
            requests.push_back(request);
            if (whilePicking)
                whilePicking();
            std::optional<QString> answer;
            if (!pickerAnswers.empty()) {
                answer = pickerAnswers.front();
                pickerAnswers.pop_front();
            }
            return answer;
        });
    }

    void TearDown() override
    {
        // The picker is restored before the base TearDown, while the fixture that its lambda
        // captures still exists.
        vl::app::SetFileOpenPicker(m_previousPicker);
        ControllerOnSim::TearDown();
    }

    // An ASSERT inside this helper only returns from the helper. Callers that go on after
    // ConnectTo rely on the test being marked failed.
    void ConnectTo(const QString& serialNumber, const QString& vlName = QStringLiteral("VL-1"))
    {
        StartDevice([&](vl::sim::DeviceConfig& config) {
            config.serialNumber = serialNumber;
            config.vlName = vlName;
        });
        // StartDevice reports failure by a fatal assertion in its own scope, so HasFatalFailure is
        // checked before logging in to a device that never started.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(10000));
    }

    // A dialog over the connected controller, shown as the menu shows it.
    std::unique_ptr<frmWriteConfigurationFile> OpenDialog()
    {
        // The dialog has no parent and is shown. A later isVisible() of false then means that OK
        // or Cancel closed it.
        auto dialog = std::make_unique<frmWriteConfigurationFile>(controller.get(), nullptr);
        dialog->show();
        return dialog;
    }

    // The data line the connected device gives now.
    QByteArray DeviceLine() const
    {
        // The expected data line is rebuilt from the live controller and today's date through the
        // same read path the export uses. Tests can then compare whole files byte for byte without
        // spelling out each field.
        return exp::FileLine(exp::DataLine(exp::ReadExportInputs(*controller, QDate::currentDate())));
    }

    QString LogFile(const QString& name) const { return HomeFile(QStringLiteral("LogFiles/") + name); }

    // pickerAnswers, requests and whilePicking are public to the tests so each one can script the
    // picker between clicks.
    std::deque<std::optional<QString>> pickerAnswers;  // nullopt: the operator cancels
    std::vector<FileOpenRequest> requests;
    std::function<void()> whilePicking;  // what happens while the file-open dialog is open

private:
    vl::app::FileOpenPicker m_previousPicker;
};

// With the serial-number option chosen, the file-name controls start disabled, the name box is
// read-only and no file name is chosen yet.
TEST_F(WriteConfigurationFileSimTest, OpensWithTheSerialNumberFileAndAppendTicked)
{
    ConnectTo(QStringLiteral("123"));
    const auto dialog = OpenDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Write Configuration File"));
    EXPECT_EQ(dialog->frmFileChoice->title(), QStringLiteral("Choose a File"));
    EXPECT_EQ(dialog->optFileChoice[0]->text(), QStringLiteral("Use serial number as filename"));
    EXPECT_EQ(dialog->optFileChoice[1]->text(), QStringLiteral("Use selected file"));
    EXPECT_EQ(dialog->lblConfigurationFileName->text(), QStringLiteral("Configuration file name:"));
    EXPECT_EQ(dialog->txtConfigurationFileName->toolTip(), QStringLiteral("Displays the location of the selected log file."));
    EXPECT_EQ(dialog->cmdChooseFileName->text(), QStringLiteral("..."));
    EXPECT_EQ(dialog->cmdChooseFileName->toolTip(), QStringLiteral("Allows you to select the location of the log file to use."));
    EXPECT_EQ(dialog->chkAppendFile->text(), QStringLiteral("Append to file"));
    EXPECT_TRUE(dialog->optFileChoice[0]->isChecked());
    EXPECT_TRUE(dialog->chkAppendFile->isChecked());
    EXPECT_TRUE(dialog->txtConfigurationFileName->isReadOnly());
    EXPECT_TRUE(dialog->FileName().isEmpty());

    // The file controls follow the option: disabled on the button face, enabled on the window colour.
    const auto fileControlsEnabled = [&d = *dialog](bool enabled) {
        EXPECT_EQ(d.cmdChooseFileName->isEnabled(), enabled);
        EXPECT_EQ(d.txtConfigurationFileName->isEnabled(), enabled);
        EXPECT_EQ(d.lblConfigurationFileName->isEnabled(), enabled);
        const QPalette::ColorRole role = enabled ? QPalette::Base : QPalette::Button;
        EXPECT_EQ(d.txtConfigurationFileName->palette().color(QPalette::Base), QApplication::palette().color(role));
    };
    fileControlsEnabled(false);
    dialog->optFileChoice[1]->click();
    fileControlsEnabled(true);
    dialog->optFileChoice[1]->click();  // clicking the chosen option again changes nothing
    fileControlsEnabled(true);
    dialog->optFileChoice[0]->click();
    fileControlsEnabled(false);
}

// The LogFiles folder does not exist at the start, so the first export creates it. Two exports
// with the defaults give one header followed by one line each.
TEST_F(WriteConfigurationFileSimTest, DefaultsWriteOneHeaderThenOneLinePerExportIntoLogFiles)
{
    ConnectTo(QStringLiteral("123"), QStringLiteral("Lab, \"A\""));
    ASSERT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("LogFiles"))));

    for (int exportNumber = 1; exportNumber <= 2; ++exportNumber) {
        SCOPED_TRACE(exportNumber);
        const auto dialog = OpenDialog();
        dialog->cmdOK->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->FileName(), LogFile(QStringLiteral("123.txt")));
    }
    EXPECT_TRUE(boxes.shown().empty());

    const QByteArray bytes = ReadAll(LogFile(QStringLiteral("123.txt")));
    EXPECT_EQ(bytes, kHeaderLine + DeviceLine() + DeviceLine());
    const QList<QByteArray> lines = Lines(bytes);
    ASSERT_EQ(lines.size(), 3);
    // The device's own values, the name quoted for its comma and quotes.
    const QByteArray today = exp::FileLine(vl::app::ConfigurationValueTexts::ReportDateText(QDate::currentDate()));
    // chopped(2) removes the CR LF that FileLine adds to the date. The device name holds a comma
    // and quotes, so it is quoted with its inner quotes doubled: Lab, "A" becomes "Lab, ""A""".
    // The serial number 123 follows.
    EXPECT_TRUE(lines[1].startsWith(today.chopped(2) + ",\"Lab, \"\"A\"\"\",123,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(",Infrastructure,6,")) << lines[1].toStdString();
}

// With Append unticked, the old three lines are replaced by one header and one line. Listing
// hidden files too shows that only 123.txt remains in the folder.
TEST_F(WriteConfigurationFileSimTest, AppendNotTickedReplacesTheFileWithHeaderAndOneLine)
{
    ConnectTo(QStringLiteral("123"));
    ASSERT_TRUE(QDir().mkpath(HomeFile(QStringLiteral("LogFiles"))));
    ASSERT_TRUE(WriteAll(LogFile(QStringLiteral("123.txt")), "old header\r\nold 1\r\nold 2\r\n"));

    const auto dialog = OpenDialog();
    dialog->chkAppendFile->setChecked(false);
    dialog->cmdOK->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ReadAll(LogFile(QStringLiteral("123.txt"))), kHeaderLine + DeviceLine());
    // No temporary file is left behind.
    EXPECT_EQ(QDir(HomeFile(QStringLiteral("LogFiles"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("123.txt")});
}

// A chosen file gets the header only when it is missing or empty. Existing content is kept and the
// new line follows it. The serial-number file is never created on this path.
TEST_F(WriteConfigurationFileSimTest, ASelectedFileGetsTheHeaderOnlyWhenEmptyOrNew)
{
    ConnectTo(QStringLiteral("123"));
    struct Row {
        const char* name;
        std::optional<QByteArray> before;  // nullopt: no file yet
        bool header;
    };
    const Row rows[] = {
        {"new.txt", std::nullopt, true},
        {"empty.txt", QByteArray(), true},
        {"kept.txt", QByteArray("first\r\n"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = HomeFile(QString::fromLatin1(row.name));
        if (row.before) {
            ASSERT_TRUE(WriteAll(path, *row.before));
        }
        pickerAnswers = {path};
        const auto dialog = OpenDialog();
        dialog->optFileChoice[1]->click();
        dialog->cmdChooseFileName->click();
        // The name box shows only the file name part, while FileName() keeps the full path that
        // will be written.
        EXPECT_EQ(dialog->txtConfigurationFileName->text(), QString::fromLatin1(row.name));
        EXPECT_EQ(dialog->FileName(), path);
        dialog->cmdOK->click();
        EXPECT_FALSE(dialog->isVisible());
        // The expected contents are the earlier content (none for a new file), then the header
        // only where the row asks for it, then the device line.
        EXPECT_EQ(ReadAll(path), row.before.value_or(QByteArray()) + (row.header ? kHeaderLine : QByteArray()) + DeviceLine());
    }
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().title, QStringLiteral("Open"));
    EXPECT_EQ(requests.front().filter, QStringLiteral("Text Files (*.txt)"));
    EXPECT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("LogFiles/123.txt"))));
    EXPECT_TRUE(boxes.shown().empty());
}

// With "Use selected file" and no choice made, OK shows a critical box and the window stays open.
// A cancelled "..." with no earlier choice also leaves nothing chosen.
TEST_F(WriteConfigurationFileSimTest, UseSelectedFileWithoutAChoiceRefusesAndStaysOpen)
{
    ConnectTo(QStringLiteral("123"));
    const auto dialog = OpenDialog();
    dialog->optFileChoice[1]->click();
    boxes.expect(QStringLiteral("No file has been selected!"));
    dialog->cmdOK->click();
    // The "..." dialog cancelled with no earlier choice leaves nothing chosen.
    pickerAnswers = {std::nullopt};
    dialog->cmdChooseFileName->click();
    EXPECT_TRUE(dialog->txtConfigurationFileName->text().isEmpty());
    boxes.expect(QStringLiteral("No file has been selected!"));
    dialog->cmdOK->click();

    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const MsgBoxCall& box : boxes.shown()) {
        EXPECT_EQ(box.prompt, QStringLiteral("No file has been selected!"));
        EXPECT_EQ(box.icon(), vbCritical);
        EXPECT_EQ(box.buttons(), vbOKOnly);
        EXPECT_EQ(box.title, QStringLiteral("Vantelo"));
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("LogFiles"))));

    // A later cancel keeps the file chosen before, which OK then writes.
    const QString path = HomeFile(QStringLiteral("chosen.txt"));
    // The first answer picks the file and the second cancels. The cancel must keep the earlier
    // choice.
    pickerAnswers = {path, std::nullopt};
    dialog->cmdChooseFileName->click();
    dialog->cmdChooseFileName->click();
    // The second picker request starts from the file chosen by the first.
    EXPECT_EQ(requests.back().fileName, path);  // the dialog starts from the earlier choice
    EXPECT_EQ(dialog->txtConfigurationFileName->text(), QStringLiteral("chosen.txt"));
    dialog->cmdOK->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ReadAll(path), kHeaderLine + DeviceLine());
}

// Each '/' in the serial number becomes '_' in the file name, so "../x/y" is written inside
// LogFiles as ".._x_y.txt". The serial number ".." is refused with a critical box and nothing is
// written.
TEST_F(WriteConfigurationFileSimTest, SerialNumbersAreMadeSafeOrRefusedAsFileNames)
{
    struct Row {
        const char* serial;
        const char* file;  // nullptr: refused
    };
    const Row rows[] = {
        {"../x/y", ".._x_y.txt"},
        {"..", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.serial);
        ConnectTo(QString::fromLatin1(row.serial));
        const auto dialog = OpenDialog();
        if (!row.file)
            boxes.expect(QStringLiteral("Error writing the configuration to file!"));
        dialog->cmdOK->click();
        EXPECT_FALSE(dialog->isVisible());
        // Hidden files are listed too, so a leftover dot file or temporary file would show here.
        const QStringList written = QDir(HomeFile(QStringLiteral("LogFiles"))).entryList(QDir::Files | QDir::Hidden);
        if (row.file) {
            EXPECT_EQ(written, QStringList{QString::fromLatin1(row.file)});
            EXPECT_EQ(ReadAll(LogFile(QString::fromLatin1(row.file))), kHeaderLine + DeviceLine());
            QFile::remove(LogFile(QString::fromLatin1(row.file)));
        } else {
            EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
            ASSERT_FALSE(boxes.shown().empty());
            EXPECT_EQ(boxes.shown().back().icon(), vbCritical);
        }
        // Nothing lands outside the folder.
        EXPECT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("x"))));
        // Each row ends its connection fully before the next ConnectTo: the controller goes first,
        // then the wait for the fixture's form to become null, then the device.
        controller.reset();
        WaitUntil([this] { return form.isNull(); }, 3000);
        device.reset();
    }
}

// A folder at the chosen path cannot be appended to or replaced. Both modes report the error box
// and close the window, and the folder is left as it was.
TEST_F(WriteConfigurationFileSimTest, AFileThatCannotBeWrittenIsReportedAndTheDialogCloses)
{
    ConnectTo(QStringLiteral("123"));
    // A folder stands where the file should be: it cannot be opened for appending or replaced.
    const QString path = HomeFile(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(path));
    for (bool append : {true, false}) {
        SCOPED_TRACE(append ? "append" : "replace");
        pickerAnswers = {path};
        const auto dialog = OpenDialog();
        dialog->optFileChoice[1]->click();
        dialog->cmdChooseFileName->click();
        dialog->chkAppendFile->setChecked(append);
        boxes.expect(QStringLiteral("Error writing the configuration to file!"));
        dialog->cmdOK->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(QFileInfo(path).isDir());
    }
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown().back().icon(), vbCritical);
}

// An append stopped midway (a full disk) leaves the file byte for byte as it was, and the next
// export appends one whole line; a file whose last line was cut elsewhere gets its line end first.
TEST_F(WriteConfigurationFileSimTest, AnAppendCutMidwayLeavesTheFileAsItWasAndTheNextLineIsWhole)
{
    ConnectTo(QStringLiteral("123"));
    ASSERT_TRUE(QDir().mkpath(HomeFile(QStringLiteral("LogFiles"))));
    const QString path = LogFile(QStringLiteral("123.txt"));
    const QByteArray before = kHeaderLine + "old 1\r\n";
    ASSERT_TRUE(WriteAll(path, before));
    {
        // Room for a part of the line only.
        const FileSizeLimit full(static_cast<rlim_t>(before.size() + 10));
        // The file size limit leaves room for the old content plus ten bytes, so the append fails
        // partway through. The limit ends when the scope closes.
        ASSERT_TRUE(full.Set());
        const auto dialog = OpenDialog();
        boxes.expect(QStringLiteral("Error writing the configuration to file!"));
        dialog->cmdOK->click();
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_EQ(ReadAll(path), before);

    // The temporary dialog is destroyed at the end of the statement, after OK has written the
    // line.
    OpenDialog()->cmdOK->click();
    EXPECT_EQ(ReadAll(path), before + DeviceLine());

    // A last line without its end, as another program may leave it.
    const QByteArray cut = kHeaderLine + "old 1";
    ASSERT_TRUE(WriteAll(path, cut));
    OpenDialog()->cmdOK->click();
    EXPECT_EQ(ReadAll(path), cut + "\r\n" + DeviceLine());
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// The window writes only the records of the connection it was opened in: once that connection has
// ended, OK and "..." write nothing, say so and close the window as Cancel.
TEST_F(WriteConfigurationFileSimTest, AConnectionEndedSinceTheOpeningWritesNothingAndSaysSo)
{
    // Three rows cover three ways the connection can end: a drop while the picker is open, a drop
    // before OK, and a reconnect to the same unit before OK.
    struct Row {
        const char* name;
        bool selectedFile;  // else the serial-number file
        std::function<void()> whilePicking;
        std::function<void()> beforeOK;
    };
    // Reconnecting the same unit still counts as an ended connection for a window opened earlier.
    const auto drop = [this] { controller->Disconnect(); };
    const auto reconnect = [this] { ASSERT_TRUE(Reconnect(10000)); };
    const Row rows[] = {
        {"the link dropped inside the file dialog", true, drop, {}},
        {"the link dropped before OK", false, {}, drop},
        {"the same unit reconnected before OK", false, {}, reconnect},
    };
    ConnectTo(QStringLiteral("123"));
    const QString chosen = HomeFile(QStringLiteral("chosen.txt"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row leaves the link dropped, so each row connects again before opening its
        // window.
        if (controller->ConnectionState() != vlConnected) {
            ASSERT_TRUE(Reconnect(10000));
        }
        const std::size_t boxesBefore = boxes.shown().size();
        boxes.expect(QStringLiteral("Nothing was written."));
        const auto dialog = OpenDialog();
        if (row.selectedFile) {
            dialog->optFileChoice[1]->click();
            pickerAnswers = {chosen};
            // whilePicking is set only around the "..." click, so the drop happens during the
            // picker and not during any later one.
            whilePicking = row.whilePicking;
            dialog->cmdChooseFileName->click();
            whilePicking = {};
        }
        if (row.beforeOK)
            row.beforeOK();
        // The operator presses OK on a window that is still open.
        if (dialog->isVisible())
            dialog->cmdOK->click();

        // After a drop inside the picker, "..." already closes the window, so OK is pressed only
        // if the window is still visible. Either way it must end closed, rejected as Cancel, with
        // neither file nor folder created.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(QFileInfo::exists(chosen));
        EXPECT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("LogFiles"))));
        ASSERT_EQ(boxes.shown().size(), boxesBefore + 1);
        const MsgBoxCall& box = boxes.shown().back();
        EXPECT_EQ(box.prompt, QStringLiteral("The connection to the VL ended before the configuration was written. Nothing was written."));
        EXPECT_EQ(box.title, QStringLiteral("Write Configuration File"));
        EXPECT_EQ(box.icon(), vbExclamation);
        EXPECT_EQ(box.buttons(), vbOKOnly);
    }
}

// Cancel closes the window as rejected and does not even create the LogFiles folder.
TEST_F(WriteConfigurationFileSimTest, CancelWritesNothing)
{
    ConnectTo(QStringLiteral("123"));
    const auto dialog = OpenDialog();
    dialog->cmdCancel->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("LogFiles"))));
}

// SetChosenFile works without a controller. It stores the path unchanged and returns the part
// after the last '/'. The result is empty when the path ends in '/' or has no '/' at all, as
// "no-folder.txt" shows.
TEST(WriteConfigurationFileTest, SetChosenFileKeepsThePathAndReturnsItsNamePart)
{
    frmWriteConfigurationFile dialog(nullptr, nullptr);
    struct Row {
        const char* path;
        const char* name;
    };
    const Row rows[] = {
        {"/home/op/exports/unit 7.txt", "unit 7.txt"},
        {"/top.txt", "top.txt"},
        {"/home/op/dir/", ""},
        {"no-folder.txt", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(dialog.SetChosenFile(QString::fromLatin1(row.path)), QString::fromLatin1(row.name));
        EXPECT_EQ(dialog.FileName(), QString::fromLatin1(row.path));
    }
}

}  // namespace
}  // namespace vl::test
