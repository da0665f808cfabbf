// The main window's write paths when the connection changes while one of their questions waits
// for the operator: the unit the window was working on stops while the box is open, and then
// either the operator picks another unit in the device list or the same unit comes back (the
// program connects again by itself). What the window held was read in the first connection and is
// written into neither: the other unit receives no write at all, and the unit that came back keeps
// its flash as it was. Every question box of a write path is a row: the Serial panel's reserved
// port, the Wireless panel's network-type change and 64-bit card, the save question before a
// rescan, and the apply of a plain panel switch.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "editor/EthernetPanel.h"
#include "editor/SerialPanel.h"
#include "editor/SerialPortNumbers.h"
#include "editor/WirelessPanel.h"
#include "program/ConnectionFlow.h"
#include "program/clsWirelessProfile.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsGeneralInformation.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::app::clsWirelessProfile;

const QString kTypeChangeQuestion = QStringLiteral("Reconfiguring the network type while configuring the VL wirelessly");
const QString k64BitQuestion = QStringLiteral("One of your encryption keys is configured for a 128-bit card");
const QString kSaveQuestion = QStringLiteral("Would you like to save the settings to the VL?");

// How the connection changes while the question waits.
enum class Change {
    AnotherUnit,  // the unit stops; the operator picks the other unit in the device list
    SameUnit,     // the unit stops and comes back; the program connects to it again by itself
};

class ConnectionChangeTest : public MainWindowOnSimulator {
protected:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        first = &AddUnit(1, [](vl::sim::DeviceConfig& config) { config.wepKeySize = 64; });
        second = &AddUnit(2);
        ASSERT_NO_FATAL_FAILURE(StartUnits());
    }

    // The program started as the operator starts it: with the first unit's address when it comes
    // back by itself, else through the device list, where the first unit is picked.
    void Start(Change change)
    {
        if (change == Change::SameUnit) {
            ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss sip") + DeviceIP(1)));
        } else {
            ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
        }
        ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000)) << "the first unit did not connect";
        // From now on the list, whenever it opens, takes the second unit; with the first unit's
        // address the program never opens it.
        AnswerTheListWith(change == Change::AnotherUnit ? EveryDeviceList::Pick(2)
                                                        : std::function<void(vl::app::frmSelectVL&)>());
        firstFlash = first->GetFlash().Bytes();
        secondFlash = second->GetFlash().Bytes();
        second->ClearLog();
    }

    // What happens while the box is open: the first unit stops, and the connection changes as the
    // row says. The waits give a program that connects inside the box the time to do it.
    std::function<void()> WhileTheBoxIsOpen(Change change)
    {
        return [this, change] {
            // A scripted box holds no window modal: the loss is also told in its own box.
            boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
            first->PowerOff();
            ASSERT_TRUE(WaitUntil([this] { return window->gobjVL()->ConnectionState() != vlConnected; }, 10000));
            if (change == Change::SameUnit) {
                ASSERT_TRUE(first->PowerOn());
                WaitUntil([this] { return ConnectedTo(1); }, 3000);
            } else {
                WaitUntil([this] { return ConnectedTo(2); }, 3000);
            }
        };
    }

    // After the question: the program ends connected as the row says, and no write reached either
    // unit that the operator did not make.
    void ExpectNothingWritten(Change change)
    {
        const int n = change == Change::SameUnit ? 1 : 2;
        ASSERT_TRUE(WaitUntil([&] { return ConnectedTo(n); }, 20000)) << "unit " << n << " did not connect";
        const QVector<int> codes = second->Log().TcpCodes();
        for (const int code : {int(proto::Cmd_ErasePar1), int(proto::Cmd_ErasePar2), int(proto::Cmd_EraseAll),
                               int(proto::Cmd_WritePage)})
            EXPECT_FALSE(codes.contains(code)) << "the second unit received command " << code;
        EXPECT_EQ(second->GetFlash().Bytes(), secondFlash) << "the second unit's flash";
        EXPECT_EQ(first->GetFlash().Bytes(), firstFlash) << "the first unit's flash";
    }

    // The Serial panel of the first unit, port 1 listening on a reserved port.
    void TypeAReservedPort()
    {
        Choose("mnuViewSerialConfiguration");
        vl::app::SerialPanel& panel = *window->Serial();
        ASSERT_EQ(window->mlngCurrentPanel(), 2);
        if (!panel.SC_chkPortEnabled->isChecked())
            panel.SC_chkPortEnabled->click();
        panel.SC_cboTransportType->setCurrentIndex(0);  // TCP
        panel.SC_cboTransportRole->setCurrentIndex(panel.SC_cboTransportRole->findText(QStringLiteral("Server")));
        panel.SC_txtSourcePortNumber->setText(QStringLiteral("80"));
    }

    // The Wireless panel of the first unit with a profile whose choice asks `question`.
    void ChooseAProfileThatAsks(const QString& question)
    {
        clsWirelessProfile profile;
        profile.set_strProfile_Name(QStringLiteral("Asks"));
        profile.set_strNetwork_Name(QStringLiteral("Elsewhere"));
        profile.set_lngChannel_ID(6);
        if (question == kTypeChangeQuestion) {
            profile.set_lngNetwork_Type(3);  // the unit runs infrastructure (4)
            window->gobjVL()->GeneralInformation()->set_lngDirection(1);  // reached over the radio
        } else {
            profile.set_lngNetwork_Type(4);
            profile.set_lngWEP_Status(1);
            profile.set_lngWEP_Length(0, 13);  // a 128-bit key; the card takes 64-bit keys only
            profile.set_strWEP_Key(0, QStringLiteral("0123456789abc"));
        }
        vl::app::ProgramConnectionGlobals().gcolProfiles.Replace(profile);
        Choose("mnuViewWirelessConfiguration");
        ASSERT_EQ(window->mlngCurrentPanel(), 3);
        QComboBox* profiles = window->Wireless()->WC_cboCurrentProfile;
        // The operator's pick, which is what the apply step writes.
        profiles->setCurrentIndex(profiles->findText(QStringLiteral("Asks")));
        ASSERT_EQ(profiles->currentText(), QStringLiteral("Asks"));
        emit profiles->activated(profiles->currentIndex());
    }

    vl::sim::Device* first = nullptr;
    vl::sim::Device* second = nullptr;
    QByteArray firstFlash;
    QByteArray secondFlash;
};

struct QuestionRow {
    const char* name;
    Change change;
};

class QuestionInAWritePathTest : public ConnectionChangeTest, public ::testing::WithParamInterface<QuestionRow> {};

const QuestionRow kChanges[] = {{"AnotherUnitChosen", Change::AnotherUnit}, {"SameUnitBack", Change::SameUnit}};

void PrintTo(const QuestionRow& row, std::ostream* os) { *os << row.name; }

TEST_P(QuestionInAWritePathTest, SaveWithTheSerialPanelsReservedPortQuestion)
{
    const Change change = GetParam().change;
    ASSERT_NO_FATAL_FAILURE(Start(change));
    ASSERT_NO_FATAL_FAILURE(TypeAReservedPort());
    boxes.expect(QString::fromLatin1(vl::app::kReservedPortQuestion).left(40), vbYes, WhileTheBoxIsOpen(change));
    Choose("mnuCommandsSaveSettings");
    ExpectNothingWritten(change);
}

TEST_P(QuestionInAWritePathTest, SaveWithTheWirelessPanelsTypeChangeQuestion)
{
    const Change change = GetParam().change;
    ASSERT_NO_FATAL_FAILURE(Start(change));
    ASSERT_NO_FATAL_FAILURE(ChooseAProfileThatAsks(kTypeChangeQuestion));
    boxes.expect(kTypeChangeQuestion, vbYes, WhileTheBoxIsOpen(change));
    Choose("mnuCommandsSaveSettings");
    ExpectNothingWritten(change);
}

TEST_P(QuestionInAWritePathTest, SaveWithTheWirelessPanels64BitCardQuestion)
{
    const Change change = GetParam().change;
    ASSERT_NO_FATAL_FAILURE(Start(change));
    ASSERT_NO_FATAL_FAILURE(ChooseAProfileThatAsks(k64BitQuestion));
    boxes.expect(k64BitQuestion, vbYes, WhileTheBoxIsOpen(change));
    Choose("mnuCommandsSaveSettings");
    ExpectNothingWritten(change);
}

// An edit waits unsaved when the operator asks for a rescan; Yes saves it.
TEST_P(QuestionInAWritePathTest, TheSaveQuestionBeforeARescanAnsweredYes)
{
    const Change change = GetParam().change;
    ASSERT_NO_FATAL_FAILURE(Start(change));
    Choose("mnuViewEthernetConfiguration");
    ASSERT_EQ(window->mlngCurrentPanel(), 1);
    window->Ethernet()->VL_txtVLName->setText(QStringLiteral("Typed for the first"));
    boxes.expect(kSaveQuestion, vbYes, WhileTheBoxIsOpen(change));
    Choose("mnuFileScanForVLs");
    ExpectNothingWritten(change);
}

// A plain panel switch applies the Serial panel, whose question lets the connection change; a
// save the operator makes afterwards writes the unit's own settings, not the port typed before.
TEST_P(QuestionInAWritePathTest, APanelSwitchWithTheReservedPortQuestionThenASave)
{
    const Change change = GetParam().change;
    ASSERT_NO_FATAL_FAILURE(Start(change));
    ASSERT_NO_FATAL_FAILURE(TypeAReservedPort());
    boxes.expect(QString::fromLatin1(vl::app::kReservedPortQuestion).left(40), vbYes, WhileTheBoxIsOpen(change));
    Choose("mnuViewGeneralInformation");
    const int n = change == Change::SameUnit ? 1 : 2;
    ASSERT_TRUE(WaitUntil([&] { return ConnectedTo(n); }, 20000));
    EXPECT_NE(window->gobjVL()->Parameter_1()->lngSerial_Source_Port_1(), 80) << "the typed port in the records";
    EXPECT_FALSE(window->gobjVL()->ParameterChanged()) << "nothing of the first connection's panel";
}

INSTANTIATE_TEST_SUITE_P(Changes, QuestionInAWritePathTest, ::testing::ValuesIn(kChanges),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
