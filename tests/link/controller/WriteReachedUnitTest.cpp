// Whether the controller's last write reached the unit: a request that may change or restart it
// (an erase, a page write, a reboot request) went out and the unit did not refuse it; a reset
// reached it only when it restarted it. One
// controller against one simulated unit, each row a fresh connection and one write.

#include "tests/support/ControllerOnSim.h"

#include "controller/ComponentState.h"

#include "sim/Fault.h"

#include <vl_link/clsGeneralInformation.h>

#include <optional>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

constexpr qint64 kMainBytes = 3 * 256 + 40;

class WriteReachedUnitTest : public ControllerOnSim {
protected:
    void SetUp() override
    {
        timings.eraseWait = 1000;
        timings.settingsPingWait = 300;
        timings.firmwarePingWait = 300;
        timings.rebootPingWait = 200;
        timings.rebootRounds = 2;
        ASSERT_NO_FATAL_FAILURE(ControllerOnSim::SetUp());
    }

    QVector<int> Codes() const { return device->Log().TcpCodes(); }

public:
    // What the rows of the table reach.
    using ControllerOnSim::boxes;
    using ControllerOnSim::controller;
    using ControllerOnSim::device;
    using ControllerOnSim::ImageFile;
    using ControllerOnSim::Reconnect;

    void Fault(const QString& rule) { device->SetFault(*vl::sim::ParseFaultRule(rule)); }
    QString GoodImage() const { return ImageFile(ImageFileBytes(kMainBytes)); }
};

struct ReachedRow {
    const char* name;
    std::function<void(WriteReachedUnitTest&)> arrange;  // after the connection
    std::function<FlashResults(WriteReachedUnitTest&)> write;
    FlashResults result;
    bool reached;
    int sentCode;  // a request the unit received from the write (0: it received nothing)
};

FlashResults WriteSettings(WriteReachedUnitTest& t) { return t.controller->Write_Settings(); }
FlashResults Reset(WriteReachedUnitTest& t) { return t.controller->Write_ResetVL(true); }
FlashResults Flash(WriteReachedUnitTest& t, const QString& path) { return t.controller->Write_Flash(false, path, false); }

const ReachedRow kRows[] = {
    {"SettingsWriteComplete", {}, WriteSettings, No_Errors, true, proto::Cmd_Reboot},
    {"FirmwareWriteComplete", {}, [](WriteReachedUnitTest& t) { return Flash(t, t.GoodImage()); }, No_Errors, true,
     proto::Cmd_Reboot},
    {"ResetDone", {}, Reset, No_Errors, true, proto::Cmd_Reboot},
    // The unit acknowledged the reboot request and went on answering: it was not restarted.
    {"ResetAcknowledgedByAUnitThatKeptAnswering", [](WriteReachedUnitTest& t) { t.Fault("ping-after-reboot"); },
     Reset, Flash_Error, false, proto::Cmd_Reboot},
    {"ResetRefusedByTheUnit", [](WriteReachedUnitTest& t) { t.Fault("nak:cmd=31"); }, Reset, Flash_Error, false,
     proto::Cmd_Reboot},
    // Every erase refused: the requests went out and the unit changed nothing.
    {"SettingsWriteWhoseErasesTheUnitRefused", [](WriteReachedUnitTest& t) { t.Fault("refuse-erase"); },
     WriteSettings, Flash_Error, false, proto::Cmd_ErasePar1},
    // The erases were carried out, every page write refused: the records may be gone.
    {"SettingsWriteWhosePageWritesTheUnitRefused", [](WriteReachedUnitTest& t) { t.Fault("nak:cmd=34"); },
     WriteSettings, Flash_Error, true, proto::Cmd_WritePage},
    {"SettingsWriteCutAtAPageWrite", [](WriteReachedUnitTest& t) { t.Fault("cut-write"); }, WriteSettings,
     Flash_Error, true, proto::Cmd_WritePage},
    {"ImageFileThatCannotBeRead",
     {},
     [](WriteReachedUnitTest& t) { return Flash(t, t.ImageFile(ImageFileBytes(0))); },
     Cannot_Open_File, false, 0},
    {"OldFirmwareQuestionAnsweredNo",
     [](WriteReachedUnitTest& t) {
         t.controller->GeneralInformation()->set_strFirmware_Version(QStringLiteral("2.10"));
         t.controller->GeneralInformation()->set_lngDirection(1);
         t.boxes.expect(QStringLiteral("over a wireless connection can cause catastrophic results!"), vbNo);
     },
     [](WriteReachedUnitTest& t) { return Flash(t, t.GoodImage()); }, User_Stopped, false, 0},
    {"ReadOnlyLogin", [](WriteReachedUnitTest&) { vl::link::lngLoginMode = Read_Only; }, WriteSettings,
     Incorrect_Permissions, false, 0},
    // A unit on its backup set would not run the records written: refused, nothing sent.
    {"SettingsWriteToAUnitOnItsBackupSet",
     [](WriteReachedUnitTest& t) {
         t.device->GetFlash().Erase(proto::Area_Par1);
         ASSERT_TRUE(t.Reconnect(15000));
     },
     WriteSettings, Flash_Error, false, 0},
};

class ReachedRowTest : public WriteReachedUnitTest, public ::testing::WithParamInterface<ReachedRow> {};

TEST_P(ReachedRowTest, TellsWhetherTheLastWriteReachedTheUnit)
{
    const ReachedRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(ConnectAndWait(15000));
    // The write before reached the unit; the row's write starts afresh.
    ASSERT_EQ(Reset(*this), No_Errors);
    ASSERT_TRUE(controller->WriteReachedUnit());
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn() && !device->IsRebooting(); }, 5000));
    ASSERT_TRUE(ConnectAndWait(15000));
    if (row.arrange) {
        ASSERT_NO_FATAL_FAILURE(row.arrange(*this));
    }
    device->ClearLog();

    EXPECT_EQ(row.write(*this), row.result);

    EXPECT_EQ(controller->WriteReachedUnit(), row.reached);
    if (row.sentCode) {
        EXPECT_TRUE(Codes().contains(row.sentCode));
    } else {
        EXPECT_TRUE(Codes().isEmpty()) << "nothing sent";
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, ReachedRowTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ReachedRow>& row) { return std::string(row.param.name); });

// While a write runs the answer is already there when the write ends the link, and a write
// called from inside that one (refused, nothing sent) leaves it alone.
TEST_F(WriteReachedUnitTest, TheAnswerHoldsWhileTheWriteRunsAndANestedWriteLeavesIt)
{
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(ConnectAndWait(15000));
    std::optional<bool> reachedAtTheEnd;
    std::optional<FlashResults> nested;
    onState = [&](ConnectionState s) {
        if (s != vlNotConnected || !controller->WriteRunning() || reachedAtTheEnd)
            return;
        reachedAtTheEnd = controller->WriteReachedUnit();
        nested = controller->Write_Settings();
    };

    ASSERT_EQ(controller->Write_Settings(), No_Errors);

    ASSERT_TRUE(reachedAtTheEnd.has_value()) << "the write did not end the link";
    EXPECT_TRUE(*reachedAtTheEnd);
    EXPECT_EQ(nested, Flash_Error);
    EXPECT_TRUE(controller->WriteReachedUnit());
}

}  // namespace
}  // namespace vl::test
