// The main window in this process against a vexlo-sim process, started with the engineering
// switch: Tools > Parameter List edits a field, Save All re-flashes the device with the chosen
// image, the device restarts with the edited records and the program connects to it again; and
// a connection lost while the list is open closes it and gives the main window back.

#include "tests/app/e2e/ProgramE2ETest.h"

#include "reports/frmParameterList.h"
#include "shell/frmMain.h"

#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using vl::app::frmParameterList;

// Where the current parameter record lies in a saved flash file, and its name field's width.
constexpr qint64 kFilePar1Offset = 16384;
constexpr qint64 kNameFieldSize = 32;

// The program with the link's own timings, so that the device's restart after the flash is met
// as the operator's program meets it.
class ParameterListE2ETest : public ProgramE2ETest {
protected:
    void SetUp() override
    {
        ProgramE2ETest::SetUp();
        vl::link::ResetTimings();
    }

    // A firmware image made by the simulator, in the program's image folder.
    void WriteImage(const QString& name)
    {
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
        const QString path = home.FilePath(QStringLiteral("ImageData/") + name);
        ASSERT_EQ(QProcess::execute(QStringLiteral(VL_E2E_SIM), {QStringLiteral("--write-image"), path}), 0);
        ASSERT_TRUE(QFile::exists(path));
    }

    // Opens the list from the Tools menu, as the operator does.
    frmParameterList* OpenParameterList()
    {
        auto* item = window->findChild<QAction*>(QStringLiteral("mnuToolsParameterList"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<frmParameterList*>(w); list && list->isVisible())
                return list;
        return nullptr;
    }

    // The device name in device 1's current parameter record, as its flash holds it now.
    QString FlashedName()
    {
        const QString path = home.FilePath(QStringLiteral("flash-1.mem"));
        bool ok = false;
        sim->Command(QStringLiteral("save 1 %1").arg(path), &ok);
        EXPECT_TRUE(ok) << "the simulator did not save the flash";
        QFile file(path);
        if (!ok || !file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray field = file.readAll().mid(kFilePar1Offset, kNameFieldSize);
        return QString::fromLatin1(field.left(field.indexOf('\0')));
    }
};

TEST_F(ParameterListE2ETest, SaveAllReflashesTheDeviceWhichComesBackWithTheEditedField)
{
    WriteImage(QStringLiteral("VL_316A.mem"));
    StartSim({});
    StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
    ASSERT_TRUE(WaitForInitialized());
    const int boots = sim->Boots(1);

    const QPointer<frmParameterList> list = OpenParameterList();
    ASSERT_TRUE(list);
    EXPECT_FALSE(window->isEnabled());
    EXPECT_EQ(list->FU_cboFirmwareImage->currentText(), QStringLiteral("VL 3.16A"));
    QLineEdit* name = list->ParameterBox("txtVLName", 0);
    ASSERT_EQ(name->text(), QStringLiteral("VL-1"));
    name->setText(QStringLiteral("VL-Reflashed"));

    list->cmdSaveAllSettings->click();
    EXPECT_TRUE(!list || !list->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(FlashedName(), QStringLiteral("VL-Reflashed"));

    // The device restarts; the program finds it again at its address and reads the new name.
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_GT(sim->Boots(1), boots);
    EXPECT_EQ(window->gobjVL()->Parameter_1()->strVL_Name(), QStringLiteral("VL-Reflashed"));
}

TEST_F(ParameterListE2ETest, ALostConnectionClosesTheListAndGivesTheMainWindowBack)
{
    StartSim({});
    StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
    ASSERT_TRUE(WaitForInitialized());
    const QPointer<frmParameterList> list = OpenParameterList();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->ParameterBox("txtVLName", 0)->text().isEmpty());

    ASSERT_TRUE(sim->Command(QStringLiteral("stop 1")).isEmpty());
    EXPECT_TRUE(WaitUntil([&list] { return !list || !list->isVisible(); }, kConnectLimitMs))
        << "status: " << window->StatusText(1).toStdString();
    EXPECT_TRUE(window->isEnabled());
}

}  // namespace
}  // namespace vl::test
