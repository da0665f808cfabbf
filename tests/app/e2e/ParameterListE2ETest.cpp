// The main window in this process against a vexlo-sim process, started with the engineering
// switch: Tools > Parameter List edits a field, Save All re-flashes the device with the chosen
// image, the device restarts with the edited records and the program connects to it again; and
// a connection lost while the list is open closes it and gives the main window back.

#include "tests/app/e2e/EditorE2ETest.h"

#include "reports/frmParameterList.h"
#include "shell/frmMain.h"

#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using vl::app::frmParameterList;

// The program with the link's own timings (EditorE2ETest), so that the device's restart after
// the flash is met as the operator's program meets it.
class ParameterListE2ETest : public EditorE2ETest {
protected:
    // The device name in device 1's current parameter record, as its flash holds it now.
    QString FlashedName()
    {
        const QByteArray field = FlashParameterBytes(1, 2, "strVL_Name");
        return QString::fromLatin1(field.left(field.indexOf('\0')));
    }
};

TEST_F(ParameterListE2ETest, SaveAllReflashesTheDeviceWhichComesBackWithTheEditedField)
{
    WriteFirmwareImage(QStringLiteral("VL_316A.mem"));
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
