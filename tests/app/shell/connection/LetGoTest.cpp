// What the program owes a unit when it lets go of it (constant transmit off, the reset a network
// scan asked for) reaches the unit when the let-go comes while another request waits on the wire:
// a link test of the Diagnostic Utility or the General Information panel's status poll whose reply
// is slow. The real main window in this process over a simulated unit; each way of letting go is
// chosen from inside that request's wait, as the operator's click, the window's close or a signal
// arrive there. Every row: the unit gets the "off", then what is owed (the reset), and nothing
// after them. The last table: what settles the reset a network scan owes a unit.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"
#include "tests/support/TerminationRequests.h"

#include "editor/WirelessPanel.h"
#include "program/ConnectionFlow.h"
#include "program/FirmwareBuildLevel.h"
#include "shell/MainMenus.h"
#include "shell/NavigationStrip.h"
#include "utilities/DiagnosticPanel.h"
#include "utilities/FirmwarePanel.h"
#include "utilities/frmSendCommand.h"

#include "platform/MsgBox.h"
#include "sim/Fault.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ModalOperator.h"

#include "controller/frmLogin.h"

#include <vl_link/Protocol.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <optional>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

enum class Path { WindowClose, FileExit, Sigterm, ScanMenu, ScanButton, ScanInsideABox, ResetVL };
enum class Outstanding { LinkTest, StatusPoll };

const char* PathName(Path path)
{
    switch (path) {
    case Path::WindowClose: return "WindowClose";
    case Path::FileExit: return "FileExit";
    case Path::Sigterm: return "Sigterm";
    case Path::ScanMenu: return "ScanMenu";
    case Path::ScanButton: return "ScanButton";
    case Path::ScanInsideABox: return "ScanInsideABox";
    case Path::ResetVL: return "ResetVL";
    }
    return "";
}

bool Ends(Path path) { return path == Path::WindowClose || path == Path::FileExit || path == Path::Sigterm; }

const QString kBoxOverTheWait = QStringLiteral("A box opened over the wait");

// The unit's reply to the request on the wire comes this late, well within that request's own
// time: the let-go (the end's tenth refused close included) comes while it still waits.
constexpr int kSlowReplyMs = 3000;
constexpr int kOuterWaitMs = 4000;

class LetGoTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<std::tuple<Path, Outstanding>> {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        vl::link::LinkTimings timings = ShortLinkTimings();
        timings.statusWait = kOuterWaitMs;
        // A reset the unit never answers gives up soon.
        timings.rebootRounds = 3;
        vl::link::SetTimings(timings);
        termination.emplace(window);
    }

    void TearDown() override
    {
        termination.reset();
        MainWindowOnSimulator::TearDown();
    }

    void LetGo(Path path)
    {
        switch (path) {
        case Path::WindowClose: window->close(); break;
        case Path::FileExit: Choose("mnuFileExit"); break;
        case Path::Sigterm: std::raise(SIGTERM); break;
        case Path::ScanMenu: Choose("mnuFileScanForVLs"); break;
        case Path::ScanButton: {
            vl::app::NavImage* scan = window->Navigation()->picScan();
            QTest::mousePress(scan, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseRelease(scan, Qt::LeftButton, {}, QPoint(3, 3));
            break;
        }
        case Path::ScanInsideABox:
            boxes.expect(kBoxOverTheWait, vbOK, [this] { Choose("mnuFileScanForVLs"); });
            MsgBox(kBoxOverTheWait, vbOKOnly);
            break;
        case Path::ResetVL: Choose("mnuCommandsResetVL"); break;
        }
    }

    // The let-go has ended its work: the window gone, the device list open, or the reset returned
    // with the unit reconnected.
    bool LetGoDone(Path path)
    {
        if (Ends(path))
            return !window->isVisible();
        if (path == Path::ResetVL)
            return ConnectedTo(1) && Unit(1).Boots() > 1;
        return lists->Opened() > 0;
    }

    std::optional<TerminationRequestsTo> termination;
};

TEST_P(LetGoTest, TheUnitGetsTheOffAndTheOwedResetAfterTheRequestOnTheWire)
{
    const auto [path, outstanding] = GetParam();
    AddUnit(1);
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    // The device list, when the Scan opens it, is closed without a choice.
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss kwo sip") + DeviceIP(1), [](vl::app::frmSelectVL&) {}));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
    Choose("mnuCommandsConstantTransmit");
    ASSERT_TRUE(Unit(1).Radio().constantTransmit);
    // As the Diagnostic Utility's or the Wireless panel's Scan leaves it.
    window->Flow()->mblnResetOnLeave = true;

    const int outerCode = outstanding == Outstanding::LinkTest ? proto::Cmd_LinkTest : proto::Cmd_Status;
    if (outstanding == Outstanding::LinkTest) {
        Choose("mnuViewDiagnosticsUtility");
        window->Diagnostic()->DU_cmbSampleTime->setCurrentIndex(2);  // "4.0 sec.": the link test's wait
        ASSERT_EQ(window->Diagnostic()->DU_cmbSampleTime->currentText(), QStringLiteral("4.0 sec."));
    }
    Unit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=%1,times=1,value=%2").arg(outerCode).arg(kSlowReplyMs)));
    Unit(1).ClearLog();
    bool asked = false;
    QObject::connect(&Unit(1), &vl::sim::Device::RequestReceived, &Unit(1), [&](const vl::sim::RequestRecord& r) {
        if (r.code != outerCode || asked)
            return;
        asked = true;
        // Inside the program's wait for this request's reply.
        QTimer::singleShot(0, [this, path = path] { LetGo(path); });
    });

    ASSERT_TRUE(WaitUntil([&] { return asked && LetGoDone(path); }, 30000)) << "the let-go did not end";
    // A close refused while a status poll waits below it waits for the poll's wire first, so its
    // next try goes ahead once the poll has its reply; a link test's sampler is refused until the
    // tenth close, which goes ahead while the link test still waits. Either way the let-go comes
    // after the request on the wire.
    if (Ends(path) && outstanding == Outstanding::LinkTest) {
        EXPECT_EQ(window->RefusedCloses(), vl::app::kMaxRefusedCloses) << "the tenth close went ahead while it waited";
    }
    ASSERT_TRUE(WaitUntil([this] { return Unit(1).Boots() == 2 && Unit(1).IsOn(); }, 10000)) << "the unit was not reset";
    EXPECT_FALSE(Unit(1).Radio().constantTransmit) << "left transmitting";
    const QVector<int> codes = Unit(1).Log().TcpCodes();
    const qsizetype outer = codes.indexOf(outerCode);
    ASSERT_GE(outer, 0);
    const QVector<int> owed{proto::Cmd_TestSubCommand, proto::Cmd_Reboot};
    if (path == Path::ResetVL)
        EXPECT_EQ(codes.mid(outer + 1, owed.size()), owed) << "the unit reconnects afterwards";
    else
        EXPECT_EQ(codes.mid(outer + 1), owed) << "the off and the owed reset, and nothing after them";
    EXPECT_FALSE(window->Flow()->mblnResetOnLeave);
}

INSTANTIATE_TEST_SUITE_P(
    PathsAndWaits, LetGoTest,
    ::testing::Combine(::testing::Values(Path::WindowClose, Path::FileExit, Path::Sigterm, Path::ScanMenu,
                                         Path::ScanButton, Path::ScanInsideABox, Path::ResetVL),
                       ::testing::Values(Outstanding::LinkTest, Outstanding::StatusPoll)),
    [](const ::testing::TestParamInfo<std::tuple<Path, Outstanding>>& p) {
        return std::string(PathName(std::get<0>(p.param)))
             + (std::get<1>(p.param) == Outstanding::LinkTest ? "_LinkTest" : "_StatusPoll");
    });

// Commands > Send Command with the test sub-command (code 5F) and the data "9" or "A" switches the
// unit as Commands > Constant Transmit does: the program's mark follows, and the end turns off a
// unit left in the mode.
class SendCommandTest : public MainWindowOnSimulator {
public:
    // Send Command chosen, code 5F and `data` sent, the window closed.
    void SendTestSubCommand(const QString& data)
    {
        bool sent = false;
        QTimer::singleShot(0, [&] {
            auto* form1 = qobject_cast<vl::app::frmSendCommand*>(QApplication::activeModalWidget());
            ASSERT_NE(form1, nullptr) << "Send Command did not open";
            form1->txtCommand->setText(QStringLiteral("5F"));
            form1->txtData->setText(data);
            form1->cmdSend->click();
            sent = true;
            form1->close();
        });
        Choose("mnuCommandsSendCommand");
        ASSERT_TRUE(sent);
    }

    bool Marked() const { return window->Menus()->mnuCommandsConstantTransmit->isChecked(); }
};

TEST_F(SendCommandTest, TheTestSubCommandIsNotedAsTheMenusAndTheEndTurnsItOff)
{
    AddUnit(1);
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss kwo sip") + DeviceIP(1)));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));

    ASSERT_NO_FATAL_FAILURE(SendTestSubCommand(QStringLiteral("9")));
    EXPECT_TRUE(Unit(1).Radio().constantTransmit);
    EXPECT_TRUE(Marked());
    ASSERT_NO_FATAL_FAILURE(SendTestSubCommand(QStringLiteral("A")));
    EXPECT_FALSE(Unit(1).Radio().constantTransmit);
    EXPECT_FALSE(Marked()) << "the off forgets it";

    ASSERT_NO_FATAL_FAILURE(SendTestSubCommand(QStringLiteral("9")));
    ASSERT_TRUE(Marked());
    Unit(1).ClearLog();
    window->close();
    ASSERT_TRUE(WaitUntil([this] { return !window->isVisible(); }, 10000));
    EXPECT_FALSE(Unit(1).Radio().constantTransmit) << "left transmitting";
    EXPECT_EQ(Unit(1).Log().TcpCodes().value(Unit(1).Log().TcpCodes().size() - 1), proto::Cmd_TestSubCommand);
}

// The reset a network scan owes the unit it ran on, through the real main window over a simulated
// unit: the scan is the Wireless panel's (Add, Scan Networks, Cancel), the writes are the
// operator's. What reached the unit (restarted it, or may have changed its flash) settles the
// reset; what was refused or stopped before anything reached the unit leaves it owed, and Scan for
// VL's then sends it.
class OwedResetTest : public MainWindowOnSimulator {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        vl::link::LinkTimings timings = ShortLinkTimings();
        timings.rebootRounds = kRebootRounds;
        vl::link::SetTimings(timings);
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
    }

    static constexpr int kRebootRounds = 2;

    void WriteImage(qint64 mainBytes)
    {
        ASSERT_TRUE(WriteFile(home.FilePath(QStringLiteral("ImageData/VL_315A.mem")), ImageFileBytes(mainBytes)));
    }

    void Fault(const QString& rule) { Unit(1).SetFault(*vl::sim::ParseFaultRule(rule)); }

    // The one unit's connection is complete (its current records may read erased).
    bool Connected() const
    {
        return window->gobjVL()->ConnectionState() == vlConnected && window->StatusText(2) == QLatin1String("Initialized");
    }

    // The unit connected through the device list, then scanned from the Wireless panel.
    void ConnectAndScanNetworks()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
        ASSERT_TRUE(WaitUntil([this] { return Connected(); }, 20000));
        ASSERT_FALSE(window->Flow()->mblnResetOnLeave);
        Choose("mnuViewWirelessConfiguration");
        vl::app::WirelessPanel* wireless = window->Wireless();
        ASSERT_TRUE(wireless->WC_cmdAdd->isEnabled());
        wireless->WC_cmdAdd->click();
        // The list is closed without a pick once the unit has been asked for its scan.
        ModalOperator networks("frmSelectNetwork", [this](QWidget&) {
            WaitUntil([this] { return Unit(1).Log().TcpCodes().contains(proto::Cmd_NetworkScan); }, 5000);
        });
        wireless->WC_cmdScanNetworks->click();
        ASSERT_EQ(networks.Opened(), 1);
        wireless->WC_cmdCancel->click();
        ASSERT_TRUE(Unit(1).Log().TcpCodes().contains(proto::Cmd_NetworkScan));
        ASSERT_TRUE(window->Flow()->mblnResetOnLeave);
    }

    // Scan for VL's, its list closed without a choice: whether the unit got a reboot request.
    bool ScanForVLsResets()
    {
        Unit(1).ClearLog();
        AnswerTheListWith([](vl::app::frmSelectVL&) {});
        Choose("mnuFileScanForVLs");
        EXPECT_TRUE(WaitUntil([this] { return lists->Opened() == 1; }, 20000)) << "the device list did not open";
        return Unit(1).Log().TcpCodes().contains(proto::Cmd_Reboot);
    }

    void UpdateFirmware()
    {
        Choose("mnuViewFlashUtility");
        ASSERT_TRUE(window->Firmware()->FU_cmdUpdateFlash->isEnabled());
        window->Firmware()->FU_cmdUpdateFlash->click();
    }

    // Types `password` into the login window whenever the download opens it.
    void AnswerLoginsWith(const QString& password)
    {
        m_typist.emplace();
        QObject::connect(&*m_typist, &QTimer::timeout, [password] {
            auto* login = qobject_cast<vl::link::frmLogin*>(QApplication::activeModalWidget());
            if (!login || !login->isVisible())
                return;
            login->txtPassword->setText(password);
            login->cmdOK->click();
        });
        m_typist->start(10);
    }

private:
    std::optional<QTimer> m_typist;
};

struct OwedResetRow {
    const char* name;
    std::function<void(vl::sim::DeviceConfig&)> unit;
    std::function<void(OwedResetTest&)> arrange;  // before the program starts
    std::function<void(OwedResetTest&)> write;    // the operator's write, its boxes answered
    bool owed;
};

void PrintTo(const OwedResetRow& row, std::ostream* os) { *os << row.name; }

const QString kFileError = QStringLiteral("An error has occured opening the flash file!");
const QString kOldFirmwareQuestion = QStringLiteral("over a wireless connection can cause catastrophic results!");

const OwedResetRow kOwedResetRows[] = {
    // Refused or stopped before anything reached the unit.
    {"AnImageFileThatCannotBeRead", {}, [](OwedResetTest& t) { t.WriteImage(0); },
     [](OwedResetTest& t) {
         t.boxes.expect(kFileError);
         t.UpdateFirmware();
     },
     true},
    {"NoToTheOldFirmwareQuestion",
     [](vl::sim::DeviceConfig& c) {
         c.firmwareVersion = QStringLiteral("2.10");
         c.direction = QStringLiteral("wireless");
     },
     [](OwedResetTest& t) {
         t.WriteImage(3 * 256);
         t.boxes.expect(QString::fromLatin1(vl::app::kOlderFirmwareText));
     },
     [](OwedResetTest& t) {
         t.boxes.expect(kOldFirmwareQuestion, vbNo);
         t.UpdateFirmware();
     },
     true},
    {"ASaveOfAReadOnlyLogin",
     [](vl::sim::DeviceConfig& c) {
         c.passwordStatus = 1;
         c.password = QStringLiteral("RwPass");
         c.readOnlyPassword = QStringLiteral("RoPass");
     },
     [](OwedResetTest& t) { t.AnswerLoginsWith(QStringLiteral("RoPass")); },
     [](OwedResetTest& t) {
         ASSERT_EQ(t.window->gobjVL()->Get_LogInMode(), Read_Only);
         t.boxes.expect(QStringLiteral("You are not logged in with write access!"));
         t.Choose("mnuCommandsSaveSettings");
     },
     true},
    {"ASaveRefusedForAUnitOnItsBackupSet", {},
     [](OwedResetTest& t) {
         ASSERT_TRUE(t.Unit(1).GetFlash().Erase(proto::Area_Par1));
         t.Unit(1).Reboot();
         ASSERT_TRUE(WaitUntil([&t] { return t.Unit(1).IsOn(); }, 5000));
         ASSERT_TRUE(t.Unit(1).Record().runsFromBackup);
         t.boxes.expect(QString::fromLatin1(vl::app::kMemoryFaultText));
     },
     [](OwedResetTest& t) {
         t.boxes.expect(QString::fromLatin1(vl::app::kMemoryFaultText));
         t.Choose("mnuCommandsSaveSettings");
     },
     true},
    // The scan's own reset, refused: owed to the unit, which the list connects again.
    {"AScanForVLsWhoseResetTheUnitRefused", {}, {},
     [](OwedResetTest& t) {
         t.Fault(QStringLiteral("nak:cmd=31,times=%1").arg(OwedResetTest::kRebootRounds));
         t.Choose("mnuFileScanForVLs");
         EXPECT_EQ(t.Unit(1).Boots(), 1);
     },
     true},
    {"AResetVLTheUnitRefused", {}, {},
     [](OwedResetTest& t) {
         t.Fault(QStringLiteral("nak:cmd=31,times=%1").arg(OwedResetTest::kRebootRounds));
         t.boxes.expect(QStringLiteral("An error has occured during the flash up process!"));
         t.Choose("mnuCommandsResetVL");
     },
     true},
    // Reached the unit.
    {"AFirmwareUpdate", {}, [](OwedResetTest& t) { t.WriteImage(3 * 256); },
     [](OwedResetTest& t) { t.UpdateFirmware(); }, false},
    {"ASaveCutAfterItsErases", {}, {},
     [](OwedResetTest& t) {
         t.Fault(QStringLiteral("cut-write:times=1"));
         t.boxes.expect(QStringLiteral("An error has occured during the flash up process!"));
         t.boxes.expect(QString::fromLatin1(vl::app::kInterruptedWriteText));
         t.Choose("mnuCommandsSaveSettings");
     },
     false},
    {"AResetVL", {}, {}, [](OwedResetTest& t) { t.Choose("mnuCommandsResetVL"); }, false},
    // The scan's own reset, acknowledged by a unit that went on running past the rounds: the
    // unit was not restarted, and the reset stays owed.
    {"AScanForVLsWhoseResetTheUnitAcknowledgedAndKeptRunning", {}, {},
     [](OwedResetTest& t) {
         t.Fault(QStringLiteral("ping-after-reboot:times=%1").arg(OwedResetTest::kRebootRounds));
         t.Choose("mnuFileScanForVLs");
         EXPECT_TRUE(t.Unit(1).Log().TcpCodes().contains(proto::Cmd_Reboot));
         EXPECT_EQ(t.Unit(1).Boots(), 1);
     },
     true},
};

class OwedResetRowTest : public OwedResetTest, public ::testing::WithParamInterface<OwedResetRow> {};

TEST_P(OwedResetRowTest, OnlyAWriteThatReachedTheUnitSettlesTheResetAScanOwesIt)
{
    const OwedResetRow& row = GetParam();
    AddUnit(1, row.unit);
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    if (row.arrange) {
        ASSERT_NO_FATAL_FAILURE(row.arrange(*this));
    }
    ASSERT_NO_FATAL_FAILURE(ConnectAndScanNetworks());

    ASSERT_NO_FATAL_FAILURE(row.write(*this));

    EXPECT_EQ(window->Flow()->mblnResetOnLeave, row.owed);
    // A write that restarted or cut the link: the device list picks the unit again.
    ASSERT_TRUE(WaitUntil([this] { return Connected(); }, 20000)) << "the unit did not come back";
    const int boots = Unit(1).Boots();
    EXPECT_EQ(ScanForVLsResets(), row.owed);
    if (row.owed) {
        EXPECT_TRUE(WaitUntil([&] { return Unit(1).Boots() == boots + 1; }, 5000)) << "the owed reset was not done";
    }
    EXPECT_FALSE(window->Flow()->mblnResetOnLeave);
}

INSTANTIATE_TEST_SUITE_P(Writes, OwedResetRowTest, ::testing::ValuesIn(kOwedResetRows),
                         [](const ::testing::TestParamInfo<OwedResetRow>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
