// The raw command window and the System Details window over a controller connected to a
// simulated device in this process.

#include "utilities/RawCommandText.h"
#include "utilities/frmDetailedSystemInformation.h"
#include "utilities/frmSendCommand.h"

#include "platform/Latin1.h"
#include "platform/SteadyClock.h"
#include "tests/support/ControllerOnSim.h"

#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using vl::app::frmDetailedSystemInformation;
using vl::app::frmSendCommand;
using vl::sim::RequestRecord;
namespace proto = vl::protocol;

// One day of the device's up-time counter (quarter seconds).
constexpr quint32 kDayCount = 86400 * 4;

class SystemToolsSimTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        ControllerOnSim::SetUp();
        // 0x3FFF sets the low 14 bits, which System Details shows as "1 to 14"; the disconnected
        // test's stored 0 reads 2047, 11 bits, shown as "1 to 11". WEP size 64 shows as "64 bit".
        StartDevice([](vl::sim::DeviceConfig& config) {
            config.firmwareVersion = QStringLiteral("3.16");
            config.wepKeySize = 64;
            config.channelList = 0x3FFF;
        });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(10000));
        // Clearing the log drops the requests made while connecting, so each test sees only its
        // own.
        device->ClearLog();
    }

    // The TCP requests the device received since the log was cleared, keep-alive pings aside.
    QVector<RequestRecord> Requests() const
    {
        QVector<RequestRecord> requests;
        // Keep-alive pings arrive at their own times, so they are left out to keep the expected
        // lists exact.
        for (const RequestRecord& r : device->Log().Entries())
            if (r.transport == RequestRecord::Transport::Tcp && r.code != proto::Cmd_Ping)
                requests << r;
        return requests;
    }

    static RequestRecord Request(quint8 code, int payloadLength = 0)
    {
        // Builds the record a single TCP request with this code and payloadLength data bytes
        // leaves in the log; the third field is the same for every request these tests check.
        return {RequestRecord::Transport::Tcp, code, 0xFFFE, payloadLength};
    }
};

// ---- Form1 --------------------------------------------------------------------------------------

enum class Press { SendButton, EnterInCodeBox };

void SendFrom(frmSendCommand& form, Press press)
{
    // Both presses take the same path, so each test can run either one.
    if (press == Press::SendButton)
        form.cmdSend->click();
    else
        QTest::keyClick(form.txtCommand, Qt::Key_Return);
}

TEST_F(SystemToolsSimTest, Form1SendsTheCodeWithTheDataAndShowsTheReply)
{
    // Holding the up-time counter at 7320 fixes the system timer's reply to "sys_time: [7320]".
    device->HoldUpTime(7320);
    struct Row {
        const char* name;
        const char* code;
        const char* data;
        Press press;
        quint8 sent;
        int payloadLength;
        const char* shown;  // the whole response box; nullptr: checked by `check`
    };
    // The code box reads hex: "50" is 0x50, which is 80, the cmd=80 the fault rules below name. "
    // 5a" with a leading space is still taken as 0x5A, and "hello" goes out as a 5-byte payload.
    const Row rows[] = {
        {"general information, Send", "14", "", Press::SendButton, proto::Cmd_GeneralInformation, 0, nullptr},
        {"system timer, Enter", "50", "", Press::EnterInCodeBox, proto::Cmd_SystemTimer, 0,
         "system timer\nsys_time: [7320]\n"},
        {"refused by the device: the box is emptied", " 5a", "hello", Press::EnterInCodeBox, 0x5A, 5, ""},
    };
    frmSendCommand form1(controller.get(), nullptr);
    // Shown, so that a button answering Enter as well would send a second time.
    form1.show();
    // Waiting until the window is exposed makes key events reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        device->ClearLog();
        // The box is filled beforehand so the test sees that a reply replaces it, or that a
        // refusal empties it.
        form1.txtResponse->setPlainText(QStringLiteral("the reply before"));
        form1.txtCommand->setText(QString::fromLatin1(row.code));
        form1.txtData->setText(QString::fromLatin1(row.data));
        SendFrom(form1, row.press);
        EXPECT_EQ(Requests(), QVector<RequestRecord>{Request(row.sent, row.payloadLength)});
        const QString shown = form1.txtResponse->toPlainText();
        if (row.shown) {
            EXPECT_EQ(shown, QString::fromLatin1(row.shown));
        } else {
            // The general information reply is long, so only its first line and the firmware
            // number from the device config are checked.
            EXPECT_TRUE(shown.startsWith(QStringLiteral("general information\n"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("\nnumber: [3.16]\n"))) << shown.toStdString();
        }
        // The boxes keep what was typed.
        EXPECT_EQ(form1.txtCommand->text(), QString::fromLatin1(row.code));
        EXPECT_EQ(form1.txtData->text(), QString::fromLatin1(row.data));
    }
}

// The reply is shown as it arrives, and is everything the unit sent before it answered the ping
// that asks for the reply's end; Send, by its button or by Enter, is held until then, not to the
// end of the request's wait.
TEST_F(SystemToolsSimTest, Form1ShowsTheReplyAsItArrivesAndHoldsSendUntilItIsWhole)
{
    device->HoldUpTime(7320);
    // "system timer" and its line feed are 13 bytes: the key line comes 300 ms later.
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("split:cmd=80,times=1,value=300,at=36")));
    frmSendCommand form1(controller.get(), nullptr);
    form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
    form1.txtCommand->setText(QStringLiteral("50"));
    struct Seen {
        QString shown;
        bool sendEnabled = true;
    };
    std::optional<Seen> whileArriving;
    QTimer look;
    // Polled every 5 ms: the first time the box holds only the first piece, it records whether
    // Send is enabled and presses Enter, which must send nothing.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (whileArriving || form1.txtResponse->toPlainText() != QLatin1String("system timer\n"))
            return;
        whileArriving = Seen{form1.txtResponse->toPlainText(), form1.cmdSend->isEnabled()};
        SendFrom(form1, Press::EnterInCodeBox);  // held: nothing goes out
    });
    look.start(5);
    const std::uint32_t start = TickCount();
    SendFrom(form1, Press::SendButton);
    look.stop();
    // The whole exchange ends before requestWait, so Send was held only until the reply's end, not
    // until the request timed out.
    EXPECT_LT(TicksSince(start), static_cast<std::uint32_t>(timings.requestWait));
    ASSERT_TRUE(whileArriving) << "the first piece was not shown by itself";
    EXPECT_FALSE(whileArriving->sendEnabled);
    EXPECT_EQ(form1.txtResponse->toPlainText(), QStringLiteral("system timer\nsys_time: [7320]\n"));
    EXPECT_TRUE(form1.cmdSend->isEnabled());
    // One request: the Enter pressed while the reply arrived sent nothing.
    EXPECT_EQ(Requests(), QVector<RequestRecord>{Request(proto::Cmd_SystemTimer)});
}

TEST_F(SystemToolsSimTest, Form1ShowsABinaryReplyWithItsControlBytesEscaped)
{
    // The device's pointer at the first page of PAR1, then a page read through the window.
    const QByteArray address("\x01\x00\x40\x00", 4);
    // The controller sends LoadAddress directly and gets an empty text back; the log check
    // confirms that exactly one reached the device.
    ASSERT_EQ(controller->Get_SpecificCommand(proto::Cmd_LoadAddress, FromLatin1Bytes(address)), QString());
    ASSERT_EQ(device->Log().TcpCodes().count(proto::Cmd_LoadAddress), 1);
    // The expected page is read from the simulated flash itself; value_or gives an empty array on
    // a failed read, which the size check then catches.
    const QString page = FromLatin1Bytes(device->GetFlash().Read(proto::kPar1Base, 256).value_or(QByteArray()));
    ASSERT_EQ(page.size(), 256);

    frmSendCommand form1(controller.get(), nullptr);
    form1.txtCommand->setText(QStringLiteral("21"));
    form1.cmdSend->click();
    const QString shown = form1.txtResponse->toPlainText();
    // ResponseDisplayText turns control bytes into escapes such as \x00, so the box holds no raw
    // zero bytes.
    EXPECT_EQ(shown, vl::app::ResponseDisplayText(page));
    // The record begins with the device's name, ended by a zero byte; the rest is not text either.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("VL-1\\x00"))) << shown.left(40).toStdString();
    EXPECT_FALSE(shown.contains(QChar(u'\0')));
}

TEST_F(SystemToolsSimTest, Form1RefusesACodeThatIsNotOneOrTwoHexDigitsAndSendsNothing)
{
    frmSendCommand form1(controller.get(), nullptr);
    // Refused codes: three digits, empty, prefixes such as 0x and &h, an inner space, and non-hex
    // letters.
    const std::pair<const char*, Press> rows[] = {
        {"xyz", Press::SendButton}, {"123", Press::SendButton}, {"", Press::SendButton},
        {"0x14", Press::EnterInCodeBox}, {"1 4", Press::EnterInCodeBox}, {"&h14", Press::SendButton},
    };
    for (const auto& [code, press] : rows) {
        SCOPED_TRACE(code);
        device->ClearLog();
        form1.txtResponse->setPlainText(QStringLiteral("the reply before"));
        form1.txtCommand->setText(QString::fromLatin1(code));
        form1.txtData->setText(QStringLiteral("payload"));
        // Counting boxes first shows that each attempt raises exactly one message box.
        const std::size_t before = boxes.shown().size();
        boxes.expect(QStringLiteral("Invalid Parameter"));
        SendFrom(form1, press);
        ASSERT_EQ(boxes.shown().size(), before + 1);
        const MsgBoxCall& box = boxes.shown().back();
        EXPECT_EQ(box.prompt, QStringLiteral("Invalid Parameter"));
        EXPECT_EQ(box.style, vbOKOnly);  // OK only, no icon
        EXPECT_EQ(box.title, QStringLiteral("Vantelo"));
        // A refused code sends nothing and leaves the response box untouched.
        EXPECT_TRUE(Requests().isEmpty());
        EXPECT_EQ(form1.txtResponse->toPlainText(), QStringLiteral("the reply before"));
    }
}

TEST_F(SystemToolsSimTest, Form1SendsOnlyFromTheCodeBoxAndItsClearButtonsEmptyOneBoxEach)
{
    frmSendCommand form1(controller.get(), nullptr);
    form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
    form1.txtCommand->setText(QStringLiteral("14"));
    form1.txtData->setText(QStringLiteral("abc"));
    form1.txtResponse->setPlainText(QStringLiteral("reply"));

    // Enter in the data box is no Send; Enter on a focused button presses that button alone (Clear
    // here), never Send; Escape does not close the window.
    QTest::keyClick(form1.txtData, Qt::Key_Return);
    EXPECT_EQ(form1.txtData->text(), QStringLiteral("abc"));
    // With the focus on Clear, Enter presses Clear alone, not Send.
    form1.cmdDataClear->setFocus();
    QTest::keyClick(form1.cmdDataClear, Qt::Key_Return);
    EXPECT_EQ(form1.txtData->text(), QString());
    // Escape neither closes the window nor sends.
    QTest::keyClick(&form1, Qt::Key_Escape);
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_TRUE(form1.isVisible());
    EXPECT_EQ(form1.txtResponse->toPlainText(), QStringLiteral("reply"));

    form1.txtData->setText(QStringLiteral("abc"));
    // Each Clear button empties only its own box; the code box keeps "14".
    form1.cmdDataClear->click();
    EXPECT_EQ(form1.txtData->text(), QString());
    EXPECT_EQ(form1.txtResponse->toPlainText(), QStringLiteral("reply"));
    form1.cmdResponseClear->click();
    EXPECT_EQ(form1.txtResponse->toPlainText(), QString());
    EXPECT_EQ(form1.txtCommand->text(), QStringLiteral("14"));
    EXPECT_TRUE(Requests().isEmpty());
}

// ---- System Details -----------------------------------------------------------------------------

QStringList FeatureLines(const frmDetailedSystemInformation& window)
{
    QStringList lines;
    // The five feature labels in display order, to compare with the expected lists.
    for (const QLabel* label : {window.txtDisableFlowThru, window.txtBarGraph, window.txtFilterDHCPBCAST,
                                window.txtFile_ZN_Broadcast, window.lblAuto_LT_Reporting})
        lines << label->text();
    return lines;
}

TEST_F(SystemToolsSimTest, SystemDetailsShowsTheDevicesVersionsUpTimeAndFeatures)
{
    // One day plus 3661 seconds, in quarter seconds, shows as "001:01:01:01"
    // (days:hours:minutes:seconds).
    device->HoldUpTime(kDayCount + (3600 + 60 + 1) * 4);
    // The feature lines come from these stored parameters together with the level given to the
    // window: at 8 all five read Enabled, at 7 only Disable Data Flow Through does.
    controller->Parameter_1()->set_lngPower_Management(0x31596);
    controller->Parameter_1()->set_strPartner_Mac_Address(QStringLiteral("02:05:0A:55:AA:A5"));
    const QStringList allEnabled = {
        QStringLiteral("Enabled  - Disable Data Flow Through"),
        QStringLiteral("Enabled  - LED Bar Graph Display [2, 5, 10]"),
        QStringLiteral("Enabled  - Filter DHCP SVR Broadcast packets"),
        QStringLiteral("Enabled  - Filter all Vantelo Broadcast packets"),
        QStringLiteral("Enabled  - Auto Link Test Reporting (i.e., via the ENET interface)"),
    };
    const QStringList onlyFlowThrough = {
        QStringLiteral("Enabled  - Disable Data Flow Through"),
        QStringLiteral("Disabled - LED Bar Graph Display"),
        QStringLiteral("Disabled - Filter DHCP SVR Broadcast packets"),
        QStringLiteral("Disabled - Filter all Vantelo Broadcast packets"),
        QStringLiteral("Disabled - Auto Link Test Reporting (i.e., via the ENET interface)"),
    };
    const std::pair<qint32, QStringList> rows[] = {{8, allEnabled}, {7, onlyFlowThrough}};
    for (const auto& [level, features] : rows) {
        SCOPED_TRACE(level);
        device->ClearLog();
        // The window reads its figures and asks the device while it is constructed, so nothing
        // needs to be shown.
        frmDetailedSystemInformation window(controller.get(), level, nullptr);
        EXPECT_EQ(window.txtFirmwareVersion->text(), QStringLiteral("3.16"));
        EXPECT_EQ(window.txtPrimaryVersion->text(), QStringLiteral("1.0.7"));
        EXPECT_EQ(window.txtNICVersion->text(), QStringLiteral("1.4.2"));
        EXPECT_EQ(window.txtStationVersion->text(), QStringLiteral("1.5.6"));
        EXPECT_EQ(window.txtWEPSupport->text(), QStringLiteral("64 bit"));
        EXPECT_EQ(window.txtChannelSupport->text(), QStringLiteral("1 to 14"));
        EXPECT_EQ(window.txtSystemUpTime->text(), QStringLiteral("001:01:01:01"));
        EXPECT_EQ(FeatureLines(window), features);
        // The device is asked once, for its up time, when the window opens.
        EXPECT_EQ(Requests(), QVector<RequestRecord>{Request(proto::Cmd_SystemTimer)});
    }
}

TEST_F(SystemToolsSimTest, SystemDetailsWithoutAConnectedDeviceShowsTheEmptyRecords)
{
    controller->Disconnect();
    // The window is built only after the controller reports vlNotConnected.
    ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlNotConnected; }));
    device->ClearLog();
    frmDetailedSystemInformation window(controller.get(), 8, nullptr);
    EXPECT_EQ(window.txtFirmwareVersion->text(), QString());
    EXPECT_EQ(window.txtPrimaryVersion->text(), QString());
    EXPECT_EQ(window.txtWEPSupport->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(window.txtChannelSupport->text(), QStringLiteral("1 to 11"));  // a stored 0 reads 2047
    EXPECT_EQ(window.txtSystemUpTime->text(), QStringLiteral("000:00:00:00"));
    EXPECT_EQ(window.txtBarGraph->text(), QStringLiteral("Disabled - LED Bar Graph Display"));
    // With no connected device the window asks nothing and shows the empty records.
    EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(SystemToolsSimTest, SystemDetailsShowsTheHourglassWhileTheDeviceIsAskedForItsUpTime)
{
    device->HoldUpTime(120);
    // The 300 ms delay on cmd 80 keeps the up-time request waiting long enough for the 10 ms probe
    // to see the cursor.
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=80,value=300")));
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    bool busyWhileAsked = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        busyWhileAsked = busyWhileAsked || (cursor && cursor->shape() == Qt::WaitCursor);
    });
    probe.start(10);
    // Construction waits on the request, and the probe's ticks during that wait record the cursor.
    frmDetailedSystemInformation window(controller.get(), 8, nullptr);
    probe.stop();
    EXPECT_TRUE(busyWhileAsked);
    // 120 quarter seconds is 30 seconds.
    EXPECT_EQ(window.txtSystemUpTime->text(), QStringLiteral("000:00:00:30"));
    // The pointer is back once the answer is in.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace vl::test
