// The main window in this process against a vexlo-sim process: the System Details window from the
// Commands menu and from the firmware version box, and the raw command window "Form1" from the
// engineering Commands menu: its reply shown as soon as the unit has sent it, and the restart
// after a link lost while it was open.

#include "tests/app/e2e/EditorE2ETest.h"

#include "shell/GeneralInformationPanel.h"
#include "utilities/frmDetailedSystemInformation.h"
#include "utilities/frmSendCommand.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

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

// Send on a unit that answers: the reply is shown whole and Send is back as soon as the unit has
// sent it, well before the request's wait (10 s) is over.
struct Form1AnswerCase {
    const char* name;
    const char* fault;  // set on the connected unit; nullptr: none
    int withinMs;       // from the click to Send enabled again with the whole reply shown
    bool inPieces;      // the reply reaches the window in pieces, the first shown by itself
};

class Form1AnswerE2ETest : public SystemToolsE2ETest, public ::testing::WithParamInterface<Form1AnswerCase> {};

TEST_P(Form1AnswerE2ETest, ShowsTheWholeReplyAndTakesTheNextCommandAsSoonAsTheUnitHasAnswered)
{
    const Form1AnswerCase& row = GetParam();
    StartSim({QStringLiteral("--firmware"), QStringLiteral("3.14")});
    StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
    ASSERT_TRUE(WaitForInitialized());
    if (row.fault) {
        bool set = false;
        sim->Command(QStringLiteral("fault 1 ") + QLatin1String(row.fault), &set);
        ASSERT_TRUE(set);
    }
    sim->Command(QStringLiteral("clear-log 1"));

    QStringList shownWhileHeld;  // the response box each time it changed while Send was held
    QString shown;
    qint64 elapsed = -1;
    ModalWindowScript script(QStringLiteral("frmSendCommand"), [&](QWidget& widget) {
        auto& form = static_cast<frmSendCommand&>(widget);
        QObject::connect(form.txtResponse, &QPlainTextEdit::textChanged, &form, [&] {
            if (!form.cmdSend->isEnabled())
                shownWhileHeld << form.txtResponse->toPlainText();
        });
        form.txtCommand->setText(QStringLiteral("14"));
        QElapsedTimer clock;
        clock.start();
        form.cmdSend->click();
        // A ceiling only: Send is normally back when the click returns.
        EXPECT_TRUE(WaitUntil([&] { return form.cmdSend->isEnabled(); }, 15000)) << "Send stayed held";
        elapsed = clock.elapsed();
        shown = form.txtResponse->toPlainText();
    });
    ChooseMenuItem("mnuCommandsSendCommand");
    ASSERT_TRUE(script.Ran());

    RecordProperty("send_ms", std::to_string(elapsed));
    EXPECT_LT(elapsed, row.withinMs) << "Send was held " << elapsed << " ms";
    // The whole reply, its last line included.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("general information\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\nnumber: [3.14]\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\nsta_minor: [6]\n"))) << shown.toStdString();
    if (row.inPieces) {
        const bool firstPieceShown = std::any_of(shownWhileHeld.begin(), shownWhileHeld.end(), [&](const QString& t) {
            return !t.isEmpty() && t.size() < shown.size() && shown.startsWith(t);
        });
        EXPECT_TRUE(firstPieceShown) << "shown while Send was held: "
                                     << shownWhileHeld.join(QStringLiteral(" | ")).toStdString();
        bool listed = false;
        EXPECT_TRUE(sim->Command(QStringLiteral("faults 1"), &listed).isEmpty()) << "the reply did not come in pieces";
        EXPECT_TRUE(listed);
    }
    EXPECT_EQ(sim->TcpCodes(1).count(protocol::Cmd_GeneralInformation), 1);
    EXPECT_TRUE(Initialized());
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Units, Form1AnswerE2ETest,
    ::testing::Values(Form1AnswerCase{"AtOnce", nullptr, 1000, false},
                      // In two halves 300 ms apart.
                      Form1AnswerCase{"InTwoPieces300msApart", "split:cmd=20,times=1,value=300", 300 + 1000, true}),
    [](const ::testing::TestParamInfo<Form1AnswerCase>& row) { return std::string(row.param.name); });

// The window stays open while the device is gone, but the status bar says so at once and Send
// says the device is not connected; closing the window tells the loss, then restarts the
// connection.
TEST_F(SystemToolsE2ETest, Form1ClosedAfterTheLinkWasLostRestartsTheConnection)
{
    StartSim({});
    StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
    ASSERT_TRUE(WaitForInitialized());

    ModalWindowScript script(QStringLiteral("frmSendCommand"), [this](QWidget& widget) {
        auto& form = static_cast<frmSendCommand&>(widget);
        ASSERT_TRUE(sim->Command(QStringLiteral("stop 1")).isEmpty());
        ASSERT_TRUE(WaitUntil([this] { return window->gobjVL()->ConnectionState() != vlConnected; }, 10000));
        EXPECT_EQ(window->StatusText(1), QStringLiteral("Not Connected"));
        EXPECT_EQ(window->StatusText(2), QStringLiteral("Not Initialized"));
        form.txtCommand->setText(QStringLiteral("14"));
        boxes.expect(QStringLiteral("The VL is not connected."));
        form.cmdSend->click();
        EXPECT_EQ(boxes.shown().size(), 1u);
        bool on = false;
        sim->Command(QStringLiteral("start 1"), &on);
        EXPECT_TRUE(on);
        boxes.expect(QStringLiteral("VL has been disconnected!"));
    });
    ChooseMenuItem("mnuCommandsSendCommand");
    ASSERT_TRUE(script.Ran());
    // Closing the window told the loss and restarted the connection, which finds the device again.
    EXPECT_EQ(boxes.shown().size(), 2u);
    ASSERT_TRUE(WaitForInitialized());
}

}  // namespace
}  // namespace vl::test
