// The main window in this process and a vexlo-sim device whose radio-card reply reaches the PC
// in pieces: a unit on channel 13 whose card allows channels 1-13 (mask 8191), its channel list
// line coming last and late, as a unit that asks its radio for the list last sends it. The
// program reads the list, so it repairs nothing, asks nothing and saves channel 13 back.
// A unit that leaves keys out of its replies, or follows their text with a byte of no key, is
// connected about as soon as one that sends every key: the program asks such a reply's end of the
// unit instead of waiting for more.

#include "tests/app/e2e/EditorE2ETest.h"

#include "shell/GeneralInformationPanel.h"

#include "tests/support/WaitUntil.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QElapsedTimer>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

namespace vl::test {
namespace {

class SplitRadioCardE2ETest : public EditorE2ETest, public ::testing::WithParamInterface<int> {};

TEST_P(SplitRadioCardE2ETest, TheChannelListCountsHoweverLateItsLineComes)
{
    const int gapMs = GetParam();
    // "channel_list: [8191]" and its line feed are the reply's last 21 bytes.
    StartSimWithParameters(
        [](clsParameter_1& par) {
            par.set_lngNetwork_Type(4);
            par.set_lngChannel_ID(13);
        },
        {QStringLiteral("--channel-list"), QStringLiteral("8191"), QStringLiteral("--reboot-ms"), QStringLiteral("500"),
         QStringLiteral("--fault"), QStringLiteral("split:cmd=83,times=1,at=-21,value=%1").arg(gapMs)});
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_TRUE(boxes.shown().empty()) << "a box: " << boxes.shown().front().prompt.toStdString();
    EXPECT_EQ(window->gobjVL()->GeneralInformation()->lngChannelList(), 8191);
    EXPECT_EQ(window->gobjVL()->Parameter_1()->lngChannel_ID(), 13);

    const int boots = sim->Boots(1);
    ChooseMenuItem("mnuCommandsSaveSettings");
    ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) > boots; }, 15000)) << "the device did not restart";
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_EQ(FlashParameter(1, 2, "lngChannel_ID").toInt(), 13) << "the save wrote another channel";
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Gaps, SplitRadioCardE2ETest, ::testing::Values(25, 300),
                         [](const auto& row) { return std::to_string(row.param) + "ms"; });

// A unit whose replies are not whole for their readers, and how the window shows it.
struct IncompleteUnitCase {
    const char* name;
    QStringList faults;  // vexlo-sim --fault switches; one with a count must bite that often
};

class IncompleteReplyConnectE2ETest : public EditorE2ETest, public ::testing::WithParamInterface<IncompleteUnitCase> {
protected:
    // Starts a vexlo-sim unit (firmware 3.14) with these faults and the program against it, and
    // sets `ms` to the time from the program's start to its connected window, which must show the
    // unit with no box; the window is then closed and the unit stopped.
    void ConnectAndTime(const QStringList& faults, qint64* ms)
    {
        QStringList arguments = {QStringLiteral("--firmware"), QStringLiteral("3.14")};
        for (const QString& fault : faults)
            arguments << QStringLiteral("--fault") << fault;
        StartSim(arguments);
        ASSERT_FALSE(HasFatalFailure());
        QElapsedTimer clock;
        clock.start();
        StartProgram(QStringLiteral("nss sip10.77.0.11"));
        ASSERT_TRUE(WaitForInitialized());
        *ms = clock.elapsed();

        EXPECT_TRUE(boxes.shown().empty()) << "a box: " << boxes.shown().front().prompt.toStdString();
        const vl::app::GeneralInformationPanel& panel = *window->GeneralInformation();
        EXPECT_EQ(panel.GI_txtSerialNumber->text().toStdString(), "VX00011");
        EXPECT_EQ(panel.GI_txtModelName->text().toStdString(), "VL-2400");
        EXPECT_EQ(panel.GI_txtFirmwareVersion->text().toStdString(), "3.14");
        EXPECT_EQ(panel.GC_txtInformation[2]->text().toStdString(), "VL-1");
        // The unit did leave out what it was meant to: every counted fault has bitten.
        bool listed = false;
        for (const QString& rule : sim->Command(QStringLiteral("faults 1"), &listed))
            EXPECT_FALSE(rule.contains(QLatin1String("times="))) << "never bit: " << rule.toStdString();
        EXPECT_TRUE(listed);

        window.reset();
        EXPECT_FALSE(sim->Stop()) << "vexlo-sim did not end on SIGTERM";
        sim.reset();
    }
};

TEST_P(IncompleteReplyConnectE2ETest, ConnectsAsSoonAsAUnitThatSendsEveryKey)
{
    const IncompleteUnitCase& row = GetParam();
    qint64 plainMs = 0;
    ConnectAndTime({}, &plainMs);
    ASSERT_FALSE(HasFatalFailure());
    qint64 incompleteMs = 0;
    ConnectAndTime(row.faults, &incompleteMs);
    ASSERT_FALSE(HasFatalFailure());
    RecordProperty("plain_ms", std::to_string(plainMs));
    RecordProperty("incomplete_ms", std::to_string(incompleteMs));
    // Waiting out a request's wait for a key the unit never sends costs 10 s a reply.
    EXPECT_LT(incompleteMs, plainMs + 1000) << "connected in " << incompleteMs << " ms; a unit sending every key in "
                                            << plainMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Units, IncompleteReplyConnectE2ETest,
    ::testing::Values(
        // No channel list in the radio-card reply and no card versions in the general information
        // the program reads when it connects.
        IncompleteUnitCase{"WithoutChannelListAndCardVersions",
                           {QStringLiteral("drop-key:cmd=83,times=1,key=channel_list"),
                            QStringLiteral("drop-key:cmd=20,times=1,key=pri_var/pri_major/pri_minor/nic_var/"
                                           "nic_major/nic_minor/sta_var/sta_major/sta_minor")}},
        // A NUL after the text of every text reply.
        IncompleteUnitCase{"NulAfterEveryText", {QStringLiteral("trailer:value=0")}}),
    [](const ::testing::TestParamInfo<IncompleteUnitCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
