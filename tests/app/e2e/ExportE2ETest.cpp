// The main window in this process against a vexlo-sim process: File > Write Configuration to File
// exports the connected device into the data folder's LogFiles, one header and one line per OK, and
// nothing once the connection it was chosen in has ended.

#include "tests/app/e2e/EditorE2ETest.h"

#include "reports/ConfigurationExport.h"
#include "reports/frmWriteConfigurationFile.h"

#include <vl_link/clsEthernetController.h>

#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

using vl::app::frmWriteConfigurationFile;

class ExportE2ETest : public EditorE2ETest {};

TEST_F(ExportE2ETest, TheMenuItemExportsTheConnectedDeviceUnderItsSerialNumber)
{
    StartSim({});
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());

    for (int exportNumber = 1; exportNumber <= 2; ++exportNumber) {
        SCOPED_TRACE(exportNumber);
        ModalWindowScript script(QStringLiteral("frmWriteConfigurationFile"), [](QWidget& widget) {
            auto& dialog = static_cast<frmWriteConfigurationFile&>(widget);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Write Configuration File"));
            EXPECT_TRUE(dialog.optFileChoice[0]->isChecked());
            EXPECT_TRUE(dialog.chkAppendFile->isChecked());
            dialog.cmdOK->click();
        });
        ChooseMenuItem("mnuFileWriteConfigurationToFile");
        ASSERT_TRUE(script.Ran());
    }

    QFile file(home.FilePath(QStringLiteral("LogFiles/VX00011.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);  // header, two data lines, nothing after the last CR LF
    EXPECT_EQ(lines[0] + '\n', vl::app::ConfigurationExport::FileLine(vl::app::ConfigurationExport::HeaderLine()));
    for (int i : {1, 2}) {
        EXPECT_TRUE(lines[i].contains(",VL-1,VX00011,")) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith('\r')) << lines[i].toStdString();
        EXPECT_EQ(lines[i].count(','), 45) << lines[i].toStdString();
    }
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(Initialized());
}

// The unit drops off while the operator picks the file and the program connects to it again
// before the pick is done: the export was chosen in the earlier connection, and writes nothing.
TEST_F(ExportE2ETest, TheUnitReconnectedInsideTheFileDialogWritesNothingAndSaysSo)
{
    StartSim({});
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());

    const QString chosen = home.FilePath(QStringLiteral("chosen.txt"));
    bool reconnected = false;
    const vl::app::FileOpenPicker previous = vl::app::SetFileOpenPicker([&](QWidget*, const vl::app::FileOpenRequest&) {
        sim->Command(QStringLiteral("stop 1"));
        const bool lost = WaitUntil([&] { return window->gobjVL()->ConnectionState() != vlConnected; }, 10000);
        sim->Command(QStringLiteral("start 1"));
        reconnected = lost && WaitForInitialized();
        return std::optional<QString>(chosen);
    });
    bool closed = false;
    ModalWindowScript script(QStringLiteral("frmWriteConfigurationFile"), [&](QWidget& widget) {
        auto& dialog = static_cast<frmWriteConfigurationFile&>(widget);
        const QPointer<QWidget> guarded(&widget);
        dialog.optFileChoice[1]->click();
        dialog.cmdChooseFileName->click();
        closed = !guarded || !guarded->isVisible();
        // The operator presses OK on a window that is still open.
        if (!closed)
            dialog.cmdOK->click();
    });
    boxes.expect(QStringLiteral("Nothing was written."));
    ChooseMenuItem("mnuFileWriteConfigurationToFile");
    vl::app::SetFileOpenPicker(previous);

    ASSERT_TRUE(script.Ran());
    EXPECT_TRUE(reconnected);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(home.FilePath(QStringLiteral("LogFiles"))));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().back().title, QStringLiteral("Write Configuration File"));
    EXPECT_TRUE(Initialized());
}

}  // namespace
}  // namespace vl::test
