#include "utilities/FirmwarePanel.h"

#include "program/AppState.h"
#include "program/BulkUpdateLog.h"
#include "program/ConnectionFlow.h"
#include "program/modGeneral.h"
#include "utilities/FirmwareImageList.h"

#include "common/MasterLoginPassPhrase.h"
#include "sim/Device.h"
#include "sim/Fault.h"
#include "sim/FlashRecords.h"
#include "tests/support/ImageFiles.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/SimDevices.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/UnitChangingCodes.h"
#include "tests/support/UnitNotIdentified.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

using vl::app::FirmwarePanel;
using vl::app::FirmwarePanelHost;

const QString kDeviceIP = QStringLiteral("10.77.0.21");
const QString kSecondIP = QStringLiteral("10.77.0.22");
constexpr qint64 kMainBytes = 3 * 256 + 40;

// The main-window flags the panel reaches, when no connection flow holds them.
struct Flags {
    bool blnSuspendPolling = false;
    bool mblnExpectDisconnect = false;
    bool mblnSkipVLInitialize = false;
    bool mblnResetOnLeave = false;
    bool mblnSuppressRestoreWarning = false;
    bool blnIPSettingsChanged = false;
};

// The controller (unlocked) against simulated devices, images in a private data folder, and the
// panel with a host that records what the main window would do.
class FirmwareUpdateTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("VANTELO_HOME", QFile::encodeName(home.path()));
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("ImageData")));
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("LogFiles")));
        vl::link::LinkTimings t = ShortLinkTimings();
        t.requestWait = 500;
        t.eraseWait = 1000;
        t.firmwarePingWait = 500;
        vl::link::SetTimings(t);
        ProgramTestHome::ResetGlobals();
        controller = std::make_unique<clsEthernetController>();
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
    }

    void TearDown() override
    {
        flow.reset();
        panel.reset();
        controller.reset();
        devices.clear();
        ProgramTestHome::ResetGlobals();
        vl::link::ResetTimings();
        ClearVLImages();
        blnUnlocked = false;
        qunsetenv("VANTELO_HOME");
    }

    vl::sim::Device& StartDevice(const QString& ip, const std::function<void(vl::sim::DeviceConfig&)>& adjust = {})
    {
        devices.push_back(StartSimDevice(ip, static_cast<int>(devices.size()), [&](vl::sim::DeviceConfig& config) {
            config.rebootMs = 100;
            if (adjust)
                adjust(config);
        }));
        return *devices.back();
    }

    void ConnectTo(const QString& ip)
    {
        ASSERT_TRUE(controller->Connect(ip, QString(), QString()));
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 10000));
    }

    QByteArray WriteImage(const char* name, qint64 mainBytes = kMainBytes, int seed = 0)
    {
        const QByteArray bytes = ImageFileBytes(mainBytes, seed);
        EXPECT_TRUE(WriteFile(home.filePath(QStringLiteral("ImageData/") + QString::fromLatin1(name)), bytes));
        return bytes;
    }

    // The panel's host: flags from `flags` (or the flow's, once it exists), the rest recorded.
    FirmwarePanelHost Host()
    {
        FirmwarePanelHost host;
        host.controller = [this] { return controller.get(); };
        host.setActivityText = [this](const QString& text) { activity << text; };
        host.setWindowEnabled = [this](bool enabled) { windowEnabled.push_back(enabled); };
        host.setBusyCursor = [this](bool busy) { busyCursor.push_back(busy); };
        host.RestartVL = [this](bool noReconnect, bool noWait) {
            restarts.emplace_back(noReconnect, noWait);
            return flow ? flow->RestartVL(noReconnect, noWait) : true;
        };
        host.blnSuspendPolling = &flags.blnSuspendPolling;
        host.mblnExpectDisconnect = &flags.mblnExpectDisconnect;
        host.mblnSkipVLInitialize = &flags.mblnSkipVLInitialize;
        // As the main window's flow settles it, for the flags here.
        host.settleOwedReset = [this] { vl::app::SettleOwedReset(flags.mblnResetOnLeave, *controller); };
        host.mblnSuppressRestoreWarning = &flags.mblnSuppressRestoreWarning;
        host.blnIPSettingsChanged = &flags.blnIPSettingsChanged;
        return host;
    }

    void CreatePanel() { panel = std::make_unique<FirmwarePanel>(Host()); }

    // The panel's host with the flags of the connection flow `flow`, as the main window wires it.
    FirmwarePanelHost FlowHost()
    {
        FirmwarePanelHost host = Host();
        host.blnSuspendPolling = &flow->blnSuspendPolling;
        host.mblnExpectDisconnect = &flow->mblnExpectDisconnect;
        host.mblnSkipVLInitialize = &flow->mblnSkipVLInitialize;
        host.settleOwedReset = [this] { flow->SettleOwedReset(); };
        host.mblnSuppressRestoreWarning = &flow->mblnSuppressRestoreWarning;
        host.blnIPSettingsChanged = &flow->blnIPSettingsChanged;
        return host;
    }

    // Bulk-update log lines without their time stamps.
    QStringList LogLines() const
    {
        QFile log(vl::app::BFUState().gstrBFULogFile);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString& line : QString::fromLatin1(log.readAll()).split(u'\n', Qt::SkipEmptyParts))
            lines << line.mid(11);
        return lines;
    }

    // A bulk run of the image file `image` in the image folder, as the device list starts it.
    void StartBulkRun(const char* image = "VL_315A.mem")
    {
        vl::app::BulkUpdateState& bfu = vl::app::BFUState();
        bfu.gblnBFURunning = true;
        const QString file = QString::fromLatin1(image);
        bfu.gstrBFUFirmwareImage = vl::app::FirmwareImageDisplayText(file.section(u'.', 0, 0));
        bfu.gstrBFUFirmwareImagePath = home.filePath(QStringLiteral("ImageData/") + file);
        bfu.gstrBFULogFile = home.filePath(QStringLiteral("LogFiles/BFU_test.txt"));
    }

    // The device's flash page at `base` + `page` pages.
    static ImagePage DevicePage(const vl::sim::Device& device, quint32 base, int page = 0)
    {
        ImagePage bytes{};
        const auto read = device.GetFlash().Read(base + static_cast<quint32>(page) * 256, 256);
        if (read)
            std::copy(read->begin(), read->end(), bytes.begin());
        return bytes;
    }

    QTemporaryDir home;
    ScriptedMsgBoxes boxes;
    std::vector<std::unique_ptr<vl::sim::Device>> devices;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<vl::app::ConnectionFlow> flow;
    std::unique_ptr<FirmwarePanel> panel;
    Flags flags;
    QStringList activity;
    std::vector<bool> windowEnabled;
    std::vector<bool> busyCursor;
    std::vector<std::pair<bool, bool>> restarts;
};

TEST_F(FirmwareUpdateTest, EnteringWhileConnectedUnlocksTheListAndOffersTheUpdateOnlyWithAnImage)
{
    StartDevice(kDeviceIP);
    ConnectTo(kDeviceIP);
    CreatePanel();

    panel->FU_EnterPanel();
    EXPECT_FALSE(vl::app::ComboLocked(panel->FU_cboFirmwareImage));
    EXPECT_EQ(panel->FU_cboFirmwareImage->palette().color(QPalette::Base), vl::app::EditableBackColor());
    EXPECT_TRUE(panel->FU_chkRestoreFactoryDefaults->isEnabled());
    EXPECT_FALSE(panel->FU_cmdUpdateFlash->isEnabled());  // the image folder is empty
    panel->FU_LeavePanel();

    WriteImage("VL_315A.mem");
    panel->FU_EnterPanel();
    EXPECT_EQ(panel->FU_cboFirmwareImage->currentText(), "VL 3.15A");
    EXPECT_TRUE(panel->FU_cmdUpdateFlash->isEnabled());

    panel->FU_LeavePanel();
    EXPECT_TRUE(vl::app::ComboLocked(panel->FU_cboFirmwareImage));
    EXPECT_EQ(panel->FU_cboFirmwareImage->palette().color(QPalette::Base), vl::app::kLockedBackColor);
    EXPECT_FALSE(panel->FU_cmdUpdateFlash->isEnabled());
    EXPECT_FALSE(panel->FU_chkRestoreFactoryDefaults->isEnabled());
    EXPECT_EQ(panel->FU_cboFirmwareImage->count(), 0);
}

// The program's own tick of the restore box (a memory fault) is made on the shown panel, with
// its warning skipped once; asked for while the panel is not shown, it waits for the panel's
// entry in the same connection, and a connection made since (the same unit's again included)
// drops it.
TEST_F(FirmwareUpdateTest, TheProgramsTickIsMadeOnlyOnTheShownPanelOfItsConnection)
{
    StartDevice(kDeviceIP);
    ConnectTo(kDeviceIP);
    CreatePanel();
    QCheckBox* box = panel->FU_chkRestoreFactoryDefaults;

    EXPECT_FALSE(panel->TickRestoreFactoryDefaults());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(flags.mblnSuppressRestoreWarning);
    panel->FU_EnterPanel();
    EXPECT_TRUE(box->isChecked()) << "at the entry in the same connection";
    EXPECT_FALSE(flags.mblnSuppressRestoreWarning);
    panel->FU_LeavePanel();
    EXPECT_FALSE(box->isChecked());

    panel->FU_EnterPanel();
    EXPECT_FALSE(box->isChecked()) << "made once";
    EXPECT_TRUE(panel->TickRestoreFactoryDefaults());
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(flags.mblnSuppressRestoreWarning);
    panel->FU_LeavePanel();

    EXPECT_FALSE(panel->TickRestoreFactoryDefaults());
    controller->Disconnect();
    ConnectTo(kDeviceIP);
    panel->FU_EnterPanel();
    EXPECT_FALSE(box->isChecked()) << "in a later connection";
    EXPECT_FALSE(panel->RestoreTickWaiting());
    EXPECT_TRUE(boxes.shown().empty());
}

// One way an update ends, with what the operator sees outside a bulk update and what the log
// gets inside one.
struct ResultCase {
    const char* name;
    std::function<void(FirmwareUpdateTest&)> arrange;       // before the connection
    std::function<void(FirmwareUpdateTest&)> afterConnect;  // may be empty
    bool connect;
    bool succeeds;
    const char* boxTitle;  // nullptr: no result box
    const char* boxText;
    std::vector<const char*> bulkLines;
    // Outside a bulk update the program lets go of the unit afterwards: a failed update that
    // reached it. One that left the unit as it was keeps the connection.
    bool restartsAfterwards;
    // The reset a network scan owes the unit is still owed afterwards: nothing reached the unit.
    bool owed;
};

class UpdateResultTest : public FirmwareUpdateTest,
                         public ::testing::WithParamInterface<std::tuple<ResultCase, bool>> {};

TEST_P(UpdateResultTest, ShowsABoxOutsideABulkUpdateAndLogsInsideOne)
{
    const auto& [c, bulk] = GetParam();
    StartDevice(kDeviceIP);
    c.arrange(*this);
    if (c.connect)
        ConnectTo(kDeviceIP);
    if (c.afterConnect)
        c.afterConnect(*this);
    if (bulk)
        StartBulkRun();
    CreatePanel();
    panel->FU_EnterPanel();
    flags.mblnResetOnLeave = true;
    flags.mblnSkipVLInitialize = true;
    if (!bulk && c.boxTitle)
        boxes.expect(QString::fromLatin1(c.boxText));
    const QByteArray flashBefore = devices.back()->GetFlash().Bytes();
    const int bootsBefore = devices.back()->Boots();

    panel->FU_cmdUpdateFlash_Click();

    EXPECT_EQ(activity, QStringList({"Downloading new firmware..."}));
    EXPECT_EQ(windowEnabled, std::vector<bool>({false, true}));
    EXPECT_EQ(busyCursor, std::vector<bool>({true, false}));
    EXPECT_FALSE(flags.blnSuspendPolling);
    EXPECT_EQ(flags.mblnResetOnLeave, c.owed);
    EXPECT_FALSE(flags.blnIPSettingsChanged);
    EXPECT_FALSE(panel->FU_chkRestoreFactoryDefaults->isChecked());
    EXPECT_TRUE(panel->FU_cmdUpdateFlash->isEnabled());
    EXPECT_FALSE(panel->UpdateRunning());
    if (c.owed) {
        EXPECT_EQ(devices.back()->GetFlash().Bytes(), flashBefore) << "the unit was changed";
        EXPECT_EQ(devices.back()->Boots(), bootsBefore) << "the unit was restarted";
    }

    if (bulk) {
        QStringList expected;
        for (const char* line : c.bulkLines)
            expected << QString::fromLatin1(line);
        EXPECT_EQ(LogLines(), expected);
        EXPECT_TRUE(restarts.empty());
        EXPECT_FALSE(flags.mblnSkipVLInitialize);
        // A target the update did not finish is let go, so that the run can go on; the drop
        // was expected (no second line), and only that drop: the next target's loss is a loss.
        EXPECT_NE(controller->ConnectionState(), vlConnected);
        EXPECT_FALSE(flags.mblnExpectDisconnect);
        return;
    }
    EXPECT_FALSE(flags.mblnExpectDisconnect);
    EXPECT_TRUE(LogLines().empty());
    if (c.boxTitle) {
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().title, QString::fromLatin1(c.boxTitle));
        EXPECT_EQ(boxes.shown().back().prompt, QString::fromLatin1(c.boxText));
        EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbCritical);
    }
    EXPECT_EQ(flags.mblnSkipVLInitialize, c.restartsAfterwards);
    using Restarts = std::vector<std::pair<bool, bool>>;
    const Restarts expectedRestarts = c.restartsAfterwards ? Restarts{{true, true}} : Restarts{};
    EXPECT_EQ(restarts, expectedRestarts);
    // A failed update the program does not let go of leaves the unit connected.
    if (c.connect && !c.succeeds && !c.restartsAfterwards) {
        EXPECT_EQ(controller->ConnectionState(), vlConnected);
    }
}

const char* const kAttemptLine = "Attempting to download firmware - VL_315A.mem";
const char* const kFirmwareFlashErrorText =
    "An error has occured during the flash up process!\r\n"
    "Please try reflashing the VL again before unplugging or restarting the VL!\r\n"
    "Failing to do so will require the return of the VL to the factory for repair!";
const char* const kFirmwareNotStartedText =
    "An error has occured during the flash up process!\r\n"
    "The update could not start: nothing was erased or written.\r\n"
    "The VL is unchanged and keeps its firmware and settings.";
const char* const kNotStartedLine =
    "Not flashed: the update could not start; nothing was erased or written and the unit is unchanged - "
    "VL_315A.mem";

void WriteGoodImage(FirmwareUpdateTest& t)
{
    t.WriteImage("VL_315A.mem");
}

const ResultCase kResultCases[] = {
    {"Success", WriteGoodImage, {}, true, true, nullptr, nullptr,
     {kAttemptLine, "Download successful - VL_315A.mem"}, false, false},
    // Every erase refused: the unit changed nothing, and the box and the line say so (they
    // warned of a return for repair, and the program let go of the unit, before).
    {"FlashError",
     [](FirmwareUpdateTest& t) {
         WriteGoodImage(t);
         vl::sim::FaultRule refuse;
         refuse.fault = vl::sim::Fault::RefuseErase;
         t.devices.back()->SetFault(refuse);
     },
     {}, true, false, "Flash Error", kFirmwareNotStartedText, {kAttemptLine, kNotStartedLine}, false, true},
    // The connection check that starts each pass is never answered: nothing goes out after it.
    {"ConnectionCheckNeverAnswered", WriteGoodImage,
     [](FirmwareUpdateTest& t) { t.devices.back()->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("no-reply:cmd=19"))); },
     true, false, "Flash Error", kFirmwareNotStartedText, {kAttemptLine, kNotStartedLine}, false, true},
    // The erase carried out, every page write refused: cut after it reached the unit.
    {"FlashErrorAfterTheErase",
     [](FirmwareUpdateTest& t) {
         WriteGoodImage(t);
         t.devices.back()->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("nak:cmd=34")));
     },
     {}, true, false, "Flash Error", kFirmwareFlashErrorText,
     {kAttemptLine, "Error occurred during download of firmware - VL_315A.mem (Flash Error)"}, true, false},
    // A unit on neither parameter set: the device link refuses to write its erased records. Nothing
    // was sent, so the program keeps the connection (it let go of the unit before).
    {"ErasedRecords",
     [](FirmwareUpdateTest& t) {
         WriteGoodImage(t);
         t.devices.back()->GetFlash().Erase(vl::protocol::Area_Par1);
         t.devices.back()->GetFlash().Erase(vl::protocol::Area_Par2);
     },
     {}, true, false, vl::app::kMemoryFaultTitle, vl::app::kMemoryFaultText,
     {kAttemptLine, "Not flashed: memory fault, the unit has no valid parameter set and needs its factory defaults - "
                    "VL_315A.mem"},
     false, true},
    // Two units at one address with cut updates; the unit connected cannot be identified and one
    // of the copies kept could be its own: never the memory fault's factory defaults. Refused with
    // nothing sent: the connection is kept, as above.
    {"UnitNotIdentified",
     [](FirmwareUpdateTest& t) {
         WriteGoodImage(t);
         vl::sim::Device& y = *t.devices.back();
         CutTwoUnitsAtOneAddress(
             *t.controller, kDeviceIP, t.home.filePath(QStringLiteral("ImageData/VL_315A.mem")), y,
             [&t]() -> vl::sim::Device& { return t.StartDevice(kDeviceIP); }, false);
     },
     {}, true, false, "Identification Error",
     "The firmware was not updated: this VL has no valid\r\n"
     "settings or runs from its backup settings, and the\r\n"
     "settings that may be kept for it from an interrupted\r\n"
     "write cannot be used while it cannot be identified.\r\n"
     "First repeat the interrupted firmware update of each\r\n"
     "other VL listed when this VL was connected, while that\r\n"
     "VL shows its MAC address: this VL may then be\r\n"
     "identified and restored whole, with its MAC address,\r\n"
     "serial number and its own settings. A firmware update\r\n"
     "with the Factory Defaults is the last resort: it\r\n"
     "replaces the settings kept for this VL.",
     {kAttemptLine, "Not flashed: the unit cannot be identified and an interrupted write kept for its address may be "
                    "its own; complete the other units' interrupted updates first (factory defaults are the last "
                    "resort) - VL_315A.mem"},
     false, true},
    {"NoImage", [](FirmwareUpdateTest&) {}, {}, true, false, "File Error",
     "An error has occured opening the flash file!\r\nPlease try again.",
     {kAttemptLine, "Error occurred during download of firmware - VL_315A.mem (File Error)"}, false, true},
    {"NotConnected", WriteGoodImage, {}, false, false, "Initialization Error",
     "The Ethernet Controller has not been initialized!",
     {kAttemptLine, "Error occurred during download of firmware - VL_315A.mem (Initialization Error)"}, false, true},
    {"ComponentLocked",
     [](FirmwareUpdateTest& t) {
         WriteGoodImage(t);
         blnUnlocked = false;
     },
     {}, true, false, "DLL Error", "Dll Error!",
     {kAttemptLine, "Error occurred during download of firmware - VL_315A.mem (DLL Error)"}, false, true},
    // Old firmware reached over the radio: the device link's own warning, answered No.
    {"OperatorStopped", WriteGoodImage,
     [](FirmwareUpdateTest& t) {
         t.controller->GeneralInformation()->set_strFirmware_Version(QStringLiteral("2.10"));
         t.controller->GeneralInformation()->set_lngDirection(1);
         t.boxes.expect(QStringLiteral("over a wireless connection can cause catastrophic results!"), vbNo);
     },
     true, false, nullptr, nullptr,
     {kAttemptLine, "Not flashed: the unit's firmware is older than 3.0x and it was found over a wireless link - "
                    "VL_315A.mem"},
     false, true},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateResultTest, ::testing::Combine(::testing::ValuesIn(kResultCases), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ResultCase, bool>>& row) {
        return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) ? "InABulkUpdate" : "");
    });

struct RestoreCase {
    const char* name;
    bool restoreDefaults;
};

class RestoreDefaultsTest : public FirmwareUpdateTest, public ::testing::WithParamInterface<RestoreCase> {};

// With the ticked box both parameter areas get the image file's factory defaults; otherwise the
// record as edited here goes back into the device.
TEST_P(RestoreDefaultsTest, FlashesTheFactoryRecordOnlyWhenTicked)
{
    const RestoreCase& c = GetParam();
    vl::sim::Device& device = StartDevice(kDeviceIP);
    const QByteArray image = WriteImage("VL_315A.mem");
    ConnectTo(kDeviceIP);
    controller->Parameter_1()->set_strVL_Name(QStringLiteral("Edited Name"));
    CreatePanel();
    panel->FU_EnterPanel();
    if (c.restoreDefaults) {
        boxes.expect(QString::fromLatin1(vl::app::kRestoreFactoryDefaultsText));
        panel->FU_chkRestoreFactoryDefaults->click();
        ASSERT_TRUE(panel->FU_chkRestoreFactoryDefaults->isChecked());
    }

    panel->FU_cmdUpdateFlash_Click();

    if (c.restoreDefaults) {
        EXPECT_EQ(DevicePage(device, vl::protocol::kPar1Base), FilePage(image, kFilePar1Offset));
        EXPECT_EQ(DevicePage(device, vl::protocol::kPar2Base), FilePage(image, kFilePar1Offset));
    } else {
        EXPECT_EQ(vl::sim::FlashRecords::Read(device.GetFlash()).vlName, "Edited Name");
    }
    EXPECT_EQ(DevicePage(device, vl::protocol::kMainBase), FilePage(image, kFileMainOffset));
    EXPECT_EQ(flags.blnIPSettingsChanged, c.restoreDefaults);
    EXPECT_FALSE(panel->FU_chkRestoreFactoryDefaults->isChecked());
    EXPECT_EQ(boxes.shown().size(), c.restoreDefaults ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreDefaultsTest,
                         ::testing::Values(RestoreCase{"Ticked", true}, RestoreCase{"Unticked", false}),
                         [](const ::testing::TestParamInfo<RestoreCase>& row) { return std::string(row.param.name); });

struct DhcpOfferCase {
    const char* name;
    bool bulk;
    std::optional<MsgBoxResult> answer;  // nullopt: no question
};

class DhcpOfferTest : public FirmwareUpdateTest, public ::testing::WithParamInterface<DhcpOfferCase> {};

// A device on 3.09 still at its factory address, updated to 3.12: the question, and on Yes the
// IP configuration dialog, before the update goes on. The image here is too short to flash, so
// the update ends with the file error.
TEST_P(DhcpOfferTest, AsksBeforeTheUpdateOutsideABulkUpdate)
{
    const DhcpOfferCase& c = GetParam();
    StartDevice(kDeviceIP, [](vl::sim::DeviceConfig& config) { config.firmwareVersion = QStringLiteral("3.09"); });
    WriteImage("VL_312A.mem", 0);
    ConnectTo(kDeviceIP);
    controller->Parameter_1()->set_strIP_Address(QStringLiteral("10.1.10.180"));
    if (c.bulk)
        StartBulkRun("VL_312A.mem");
    CreatePanel();
    panel->FU_EnterPanel();
    ASSERT_EQ(panel->FU_cboFirmwareImage->currentText(), "VL 3.12A");

    QStringList dialogs;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogs << dialog->objectName() + "|" + dialog->windowTitle();
            dialog->findChild<QPushButton*>(QStringLiteral("WC_cmdCancel"))->click();
        }
    });
    closer.start(5);
    if (c.answer)
        boxes.expect(QString::fromLatin1(vl::app::kDhcpOfferText), *c.answer);
    if (!c.bulk)
        boxes.expect(QStringLiteral("An error has occured opening the flash file!"));

    panel->FU_cmdUpdateFlash_Click();

    if (c.answer) {
        EXPECT_EQ(boxes.shown().front().style, vbYesNo);
        EXPECT_EQ(boxes.shown().front().title, "Vantelo");
    }
    EXPECT_EQ(dialogs, c.answer == vbYes ? QStringList({"frmIPConfiguration|IP Configuration"}) : QStringList());
    if (c.bulk) {
        EXPECT_EQ(LogLines(), QStringList({"Attempting to download firmware - VL_312A.mem",
                                           "Error occurred during download of firmware - VL_312A.mem (File Error)"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DhcpOfferTest,
                         ::testing::Values(DhcpOfferCase{"AnsweredYes", false, vbYes},
                                           DhcpOfferCase{"AnsweredNo", false, vbNo},
                                           DhcpOfferCase{"NeverInABulkUpdate", true, std::nullopt}),
                         [](const ::testing::TestParamInfo<DhcpOfferCase>& row) { return std::string(row.param.name); });

// The offer's question runs the connection flow: when another device has connected by the time
// it is answered, the image chosen for the first is not flashed into the second.
TEST_F(FirmwareUpdateTest, AnotherDeviceConnectedDuringTheOfferIsNotFlashed)
{
    StartDevice(kDeviceIP, [](vl::sim::DeviceConfig& config) { config.firmwareVersion = QStringLiteral("3.09"); });
    const vl::sim::Device& other = StartDevice(QStringLiteral("10.77.0.12"));
    WriteImage("VL_312A.mem");
    ConnectTo(kDeviceIP);
    controller->Parameter_1()->set_strIP_Address(QStringLiteral("10.1.10.180"));
    CreatePanel();
    panel->FU_EnterPanel();
    ASSERT_EQ(panel->FU_cboFirmwareImage->currentText(), "VL 3.12A");
    const ImagePage mainBefore = DevicePage(other, vl::protocol::kMainBase);
    boxes.expect(QString::fromLatin1(vl::app::kDhcpOfferText), vbNo, [this] {
        controller->Disconnect();
        ConnectTo(QStringLiteral("10.77.0.12"));
    });

    panel->FU_cmdUpdateFlash_Click();

    EXPECT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
    EXPECT_EQ(DevicePage(other, vl::protocol::kMainBase), mainBefore);
    EXPECT_TRUE(restarts.empty());
}

// An update whose connection check the unit refuses in every pass sends nothing after it: the
// box says the update could not start, the unit keeps its flash and is not restarted, and the
// program, as the main window wires it, keeps the connection: no restart, no device list, the
// panel usable, and its next update goes ahead.
TEST_F(FirmwareUpdateTest, AnUpdateThatSentNothingKeepsTheConnectionAndThePanel)
{
    vl::sim::Device& device = StartDevice(kDeviceIP);
    const QByteArray image = WriteImage("VL_315A.mem");
    int listOpened = 0;
    vl::app::ConnectionHost flowHost;
    flowHost.showSelectVL = [&listOpened](const QString&) { ++listOpened; };
    flow = std::make_unique<vl::app::ConnectionFlow>(*controller, flowHost);
    FirmwarePanelHost panelHost = FlowHost();
    bool enabled = true;
    panelHost.setWindowEnabled = [&enabled](bool value) { enabled = value; };
    panel = std::make_unique<FirmwarePanel>(panelHost);
    ConnectTo(kDeviceIP);
    panel->FU_EnterPanel();
    device.SetFault(*vl::sim::ParseFaultRule(QStringLiteral("nak:cmd=19")));
    device.ClearLog();
    const QByteArray flashBefore = device.GetFlash().Bytes();
    // The unit accepts the checks again once the operator reads the box.
    boxes.expect(QString::fromLatin1(kFirmwareNotStartedText), vbOK, [&device] { device.ClearFaults(); });

    panel->FU_cmdUpdateFlash_Click();

    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Flash Error"));
    EXPECT_EQ(boxes.shown()[0].prompt.toStdString(), std::string(kFirmwareNotStartedText));
    EXPECT_TRUE(device.Log().TcpCodes().contains(vl::protocol::Cmd_Ping));
    EXPECT_EQ(UnitChangingCodes(device.Log().TcpCodes()), QList<int>{});
    EXPECT_EQ(device.GetFlash().Bytes(), flashBefore);
    EXPECT_EQ(device.Boots(), 1);
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
    EXPECT_TRUE(restarts.empty());
    EXPECT_FALSE(flow->mblnSkipVLInitialize);
    EXPECT_FALSE(flow->mblnExpectDisconnect);
    EXPECT_FALSE(flow->blnSuspendPolling);
    EXPECT_FALSE(flow->trmVLInitialize().Enabled()) << "the connect sequencer was armed";
    EXPECT_EQ(listOpened, 0);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(vl::app::ComboLocked(panel->FU_cboFirmwareImage));
    EXPECT_TRUE(panel->FU_cmdUpdateFlash->isEnabled());

    panel->FU_cmdUpdateFlash_Click();

    EXPECT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(DevicePage(device, vl::protocol::kMainBase), FilePage(image, kFileMainOffset));
}

// The whole chain as the main window wires it: the connection flow connects each target, shows
// this panel, selects the run's image and calls the update, which logs. The run over `targets`
// with the image file `image` starts when the sequencer first opens the device list.
class BulkChainTest : public FirmwareUpdateTest {
public:
    void CreateChain(const QStringList& targets, const char* image)
    {
        vl::app::ConnectionHost host;
        host.ShowPanel = [this](qint32 index, bool) {
            if (currentPanel == 5)
                panel->FU_LeavePanel();
            currentPanel = index;
            if (index == 5)
                panel->FU_EnterPanel();
        };
        host.showSelectVL = [this, targets, image](const QString&) {
            if (++deviceListOpened > 1)
                return;
            vl::app::BulkUpdateState& bfu = vl::app::BFUState();
            bfu.gcolBFUTargets.clear();
            for (const QString& ip : targets)
                bfu.gcolBFUTargets.emplace_back(ip, QString());
            bfu.glngBFUIndex = 1;
            StartBulkRun(image);
        };
        host.setFirmwareImage = [this](const QString& text, const QString& path) {
            panel->SetFirmwareImage(text, path);
            shownImages << panel->FU_cboFirmwareImage->currentText();
        };
        host.tickRestoreFactoryDefaults = [this] { return panel->TickRestoreFactoryDefaults(); };
        host.FU_cmdUpdateFlash_Click = [this] { panel->FU_cmdUpdateFlash_Click(); };
        host.isEnabled = [this] { return enabled; };
        host.isMinimized = [this] { return minimized; };
        host.flashWindow = [] { ADD_FAILURE() << "the window asked for attention"; };
        flow = std::make_unique<vl::app::ConnectionFlow>(*controller, host);

        FirmwarePanelHost panelHost = FlowHost();
        panelHost.setWindowEnabled = [this](bool value) { enabled = value; };
        panel = std::make_unique<FirmwarePanel>(panelHost);
    }

    // Runs the chain until its completion box, the one box a run shows.
    void RunToCompletion()
    {
        boxes.expect("The Bulk Firmware Update Utility has completed!");
        flow->ArmSequencer();
        ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 1; }, 30000)) << LogLines().join(" / ").toStdString();
        EXPECT_FALSE(flow->mblnSuppressRestoreWarning);
        EXPECT_FALSE(flow->blnSuspendPolling);
        EXPECT_TRUE(enabled);
    }

    static QStringList Updated(const QString& ip, const QString& image)
    {
        return {"Attempting connection -  " + ip, "Connect to Address - " + ip + " - Successful",
                "Attempting to download firmware - " + image, "Download successful - " + image};
    }

    qint32 currentPanel = 0;
    bool enabled = true;
    bool minimized = false;
    int deviceListOpened = 0;
    QStringList shownImages;  // the panel's text once the run's image was set
};

// A target whose update fails is let go and the run goes on to its end.
TEST_F(BulkChainTest, BulkRunUpdatesEachTargetThroughThePanel)
{
    vl::sim::Device& first = StartDevice(kDeviceIP);
    vl::sim::Device& second = StartDevice(kSecondIP);
    vl::sim::FaultRule refuse;
    refuse.fault = vl::sim::Fault::RefuseErase;
    second.SetFault(refuse);
    WriteImage("VL_315A.mem", kMainBytes, 1);
    const QByteArray chosen = WriteImage("VL_314A.mem", kMainBytes, 2);
    CreateChain({kDeviceIP, kSecondIP}, "VL_314A.mem");

    RunToCompletion();

    EXPECT_EQ(LogLines(), Updated(kDeviceIP, "VL_314A.mem")
                              + QStringList({
                                  "Attempting connection -  " + kSecondIP,
                                  "Connect to Address - " + kSecondIP + " - Successful",
                                  "Attempting to download firmware - VL_314A.mem",
                                  // Every erase refused: nothing was flashed (this line read
                                  // "Error occurred during download of firmware" before).
                                  "Not flashed: the update could not start; nothing was erased or written and "
                                  "the unit is unchanged - VL_314A.mem",
                                  "BFU Complete",
                              }));
    EXPECT_EQ(DevicePage(first, vl::protocol::kMainBase), FilePage(chosen, kFileMainOffset));
    EXPECT_EQ(shownImages, QStringList({"VL 3.14A", "VL 3.14A"}));
}

// One image chosen for a run, as the device list keeps it, and what became of its file.
struct ChosenImageCase {
    const char* name;
    const char* chosen;
    const char* renamedTo;  // nullptr: the file is still there when the run reaches the target
    const char* shown;      // the panel's text during the update
};

class ChosenImageTest : public BulkChainTest, public ::testing::WithParamInterface<ChosenImageCase> {};

// The run flashes the file chosen in the device list and no other: also one the panel's own list
// leaves out (its version digits do not read). When that file is gone, nothing is written and the
// log names the file that could not be opened.
TEST_P(ChosenImageTest, BulkRunFlashesTheChosenFileOrNothing)
{
    const ChosenImageCase& c = GetParam();
    vl::sim::Device& device = StartDevice(kDeviceIP);
    const ImagePage mainBefore = DevicePage(device, vl::protocol::kMainBase);
    const QByteArray newest = WriteImage("VL_315A.mem", kMainBytes, 1);
    const QByteArray chosen = WriteImage(c.chosen, kMainBytes, 2);
    if (c.renamedTo) {
        ASSERT_TRUE(QFile::rename(home.filePath(QStringLiteral("ImageData/") + c.chosen),
                                  home.filePath(QStringLiteral("ImageData/") + c.renamedTo)));
    }
    CreateChain({kDeviceIP}, c.chosen);

    RunToCompletion();

    const QString file = QString::fromLatin1(c.chosen);
    if (c.renamedTo) {
        EXPECT_EQ(LogLines(), QStringList({
                                  "Attempting connection -  " + kDeviceIP,
                                  "Connect to Address - " + kDeviceIP + " - Successful",
                                  "Attempting to download firmware - " + file,
                                  "Error occurred during download of firmware - " + file + " (File Error)",
                                  "BFU Complete",
                              }));
        EXPECT_EQ(DevicePage(device, vl::protocol::kMainBase), mainBefore);
    } else {
        EXPECT_EQ(LogLines(), Updated(kDeviceIP, file) + QStringList({"BFU Complete"}));
        EXPECT_EQ(DevicePage(device, vl::protocol::kMainBase), FilePage(chosen, kFileMainOffset));
    }
    EXPECT_NE(DevicePage(device, vl::protocol::kMainBase), FilePage(newest, kFileMainOffset));
    EXPECT_EQ(shownImages, QStringList({QString::fromLatin1(c.shown)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChosenImageTest,
                         ::testing::Values(ChosenImageCase{"ListedByThePanel", "VL_314A.mem", nullptr, "VL 3.14A"},
                                           ChosenImageCase{"LeftOutOfThePanelsList", "VL_X09A.mem", nullptr, "VL X.09A"},
                                           ChosenImageCase{"RenamedSinceTheListWasFilled", "VL_313A.mem", "VL_313B.mem",
                                                           "VL 3.13A"}),
                         [](const ::testing::TestParamInfo<ChosenImageCase>& row) { return std::string(row.param.name); });

// An unattended run over three devices, the window minimized, with an image in the folder newer
// than the program and one unit whose login times out: every notice is a log line, the newer-image
// one once, and the run reaches its completion box without any other box.
TEST_F(BulkChainTest, UnattendedRunShowsNoBoxUntilItCompletes)
{
    vl::link::LinkTimings timings = vl::link::Timings();
    timings.slowDownload = 1000;
    vl::link::SetTimings(timings);
    const QString third = QStringLiteral("10.77.0.23");
    vl::sim::Device& first = StartDevice(kDeviceIP);
    vl::sim::Device& slow = StartDevice(kSecondIP);
    vl::sim::Device& last = StartDevice(third);
    vl::sim::FaultRule late;
    late.fault = vl::sim::Fault::SlowDownload;
    late.value = 100;
    slow.SetFault(late);
    const ImagePage slowBefore = DevicePage(slow, vl::protocol::kMainBase);
    WriteImage("VL_400A.mem", kMainBytes, 1);
    const QByteArray chosen = WriteImage("VL_X09A.mem", kMainBytes, 2);
    minimized = true;
    CreateChain({kDeviceIP, kSecondIP, third}, "VL_X09A.mem");

    RunToCompletion();

    const QString image = QStringLiteral("VL_X09A.mem");
    const QString newer = QString::fromLatin1(vl::app::kNewerFirmwareImageText).replace("\r\n", " ");
    QStringList expected = Updated(kDeviceIP, image);
    expected.insert(2, newer);
    expected += QStringList({
        "Attempting connection -  " + kSecondIP,
        "The log-in process exceeded the preferred timeout limit.",
        "Connect to Address - " + kSecondIP + " - Successful",
        "Attempting to download firmware - " + image,
        "Error occurred during download of firmware - " + image + " (Permissions Error)",
    });
    expected += Updated(third, image);
    expected << "BFU Complete";
    EXPECT_EQ(LogLines(), expected);
    EXPECT_EQ(DevicePage(first, vl::protocol::kMainBase), FilePage(chosen, kFileMainOffset));
    EXPECT_EQ(DevicePage(slow, vl::protocol::kMainBase), slowBefore);
    EXPECT_EQ(DevicePage(last, vl::protocol::kMainBase), FilePage(chosen, kFileMainOffset));
    EXPECT_EQ(boxes.shown().size(), 1U);
}

}  // namespace
}  // namespace vl::test
