// The main window in this process against a vexlo-sim process: the System Details window from the
// Commands menu and from the firmware version box, and the raw command window "Form1" from the
// engineering Commands menu, with the restart after a link lost while it was open.

#include "tests/app/e2e/EditorE2ETest.h"

#include "shell/GeneralInformationPanel.h"
#include "utilities/frmDetailedSystemInformation.h"
#include "utilities/frmSendCommand.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using vl::app::frmDetailedSystemInformation;
using vl::app::frmSendCommand;

// The program with its own link timings, its menu items chosen as the operator does.
class SystemToolsE2ETest : public EditorE2ETest {};

TEST_F(SystemToolsE2ETest, SystemDetailsShowTheConnectedDeviceFromTheMenuAndTheFirmwareBox)
{
    // Firmware 3.14 is build level 7: of the five features only the data-flow one can be shown on.
    StartSim({QStringLiteral("--firmware"), QStringLiteral("3.14")});
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    const std::shared_ptr<clsParameter_1> record = window->gobjVL()->Parameter_1();
    const qint32 flags = record->lngPower_Management();
    const QString thresholds = record->strPartner_Mac_Address();
    record->set_lngPower_Management(0x31596);
    record->set_strPartner_Mac_Address(QStringLiteral("08:0C:14:55:AA:A5"));

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Commands > Get System Details", [this] { ChooseMenuItem("mnuCommandsGetSystemDetails"); }},
        {"double click on the firmware version",
         [this] { QTest::mouseDClick(window->GeneralInformation()->GI_txtFirmwareVersion, Qt::LeftButton); }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        sim->Command(QStringLiteral("clear-log 1"));
        ModalWindowScript script(QStringLiteral("frmDetailedSystemInformation"), [](QWidget& widget) {
            auto& details = static_cast<frmDetailedSystemInformation&>(widget);
            EXPECT_EQ(details.windowTitle(), QStringLiteral("System Details"));
            EXPECT_EQ(details.txtFirmwareVersion->text(), QStringLiteral("3.14"));
            EXPECT_EQ(details.txtPrimaryVersion->text(), QStringLiteral("1.0.7"));
            EXPECT_EQ(details.txtNICVersion->text(), QStringLiteral("1.4.2"));
            EXPECT_EQ(details.txtStationVersion->text(), QStringLiteral("1.5.6"));
            EXPECT_EQ(details.txtWEPSupport->text(), QStringLiteral("128 bit"));
            EXPECT_EQ(details.txtChannelSupport->text(), QStringLiteral("1 to 11"));
            // The device has been up for seconds.
            const QRegularExpression upTime(QStringLiteral("^000:00:0[0-9]:[0-5][0-9]$"));
            EXPECT_TRUE(upTime.match(details.txtSystemUpTime->text()).hasMatch())
                << details.txtSystemUpTime->text().toStdString();
            EXPECT_EQ(details.txtDisableFlowThru->text(), QStringLiteral("Enabled  - Disable Data Flow Through"));
            EXPECT_EQ(details.txtBarGraph->text(), QStringLiteral("Disabled - LED Bar Graph Display"));
            EXPECT_EQ(details.lblAuto_LT_Reporting->text(),
                      QStringLiteral("Disabled - Auto Link Test Reporting (i.e., via the ENET interface)"));
            details.cmdOK->click();
        });
        open();
        EXPECT_TRUE(script.Ran());
        EXPECT_TRUE(sim->TcpCodes(1).contains(protocol::Cmd_SystemTimer));
    }
    // Nothing of the record was meant to change.
    record->set_lngPower_Management(flags);
    record->set_strPartner_Mac_Address(thresholds);
    blnParameterChanged = false;
}

TEST_F(SystemToolsE2ETest, Form1SendsTheTypedCodeOnEnterAndShowsTheReply)
{
    StartSim({QStringLiteral("--firmware"), QStringLiteral("3.14")});
    StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
    ASSERT_TRUE(WaitForInitialized());
    sim->Command(QStringLiteral("clear-log 1"));

    QString shown;
    ModalWindowScript script(QStringLiteral("frmSendCommand"), [&shown](QWidget& widget) {
        auto& form = static_cast<frmSendCommand&>(widget);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
        QTest::keyClicks(form.txtCommand, QStringLiteral("14"));
        QTest::keyClick(form.txtCommand, Qt::Key_Return);
        shown = form.txtResponse->toPlainText();
    });
    ChooseMenuItem("mnuCommandsSendCommand");
    ASSERT_TRUE(script.Ran());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("general information\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\nnumber: [3.14]\n"))) << shown.toStdString();
    EXPECT_EQ(sim->TcpCodes(1).count(protocol::Cmd_GeneralInformation), 1);
    // The link was kept: no restart.
    EXPECT_TRUE(Initialized());
}

TEST_F(SystemToolsE2ETest, Form1ClosedAfterTheLinkWasLostRestartsTheConnection)
{
    StartSim({});
    StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
    ASSERT_TRUE(WaitForInitialized());

    ModalWindowScript script(QStringLiteral("frmSendCommand"), [this](QWidget& widget) {
        auto& form = static_cast<frmSendCommand&>(widget);
        ASSERT_TRUE(sim->Command(QStringLiteral("stop 1")).isEmpty());
        // The command finds the device gone; the window stays open and the program waits.
        form.txtCommand->setText(QStringLiteral("14"));
        form.cmdSend->click();
        EXPECT_EQ(form.txtResponse->toPlainText(), QString());
        EXPECT_TRUE(WaitUntil([this] { return window->gobjVL()->ConnectionState() != vlConnected; }, 10000));
        EXPECT_EQ(window->StatusText(2), QStringLiteral("Initialized"));
        bool on = false;
        sim->Command(QStringLiteral("start 1"), &on);
        EXPECT_TRUE(on);
    });
    ChooseMenuItem("mnuCommandsSendCommand");
    ASSERT_TRUE(script.Ran());
    // Closing the window restarted the connection, which finds the device again.
    EXPECT_NE(window->StatusText(2), QStringLiteral("Initialized"));
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace vl::test
