// An address typed in Manual IP Selection or given at start with sip that more than one unit could
// hold, through the main window as an ordinary user on a PC with networks of its own
// (tests/lab/CableLab.h): the program connects to none of them, a box says which units answer at
// the address and where, and the device list opens for the operator to choose.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "devicelist/frmManualIP.h"
#include "program/ConnectionFlow.h"

#include "tests/lab/CableLab.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <optional>
#include <vector>

namespace vl::test {
namespace {

struct ConflictRow {
    const char* name;
    TwoUnitsAtOneAddress networks;
    QStringList lines;  // the box's lines between its first and its last, sorted
    bool typed;         // Manual IP Selection; otherwise sip
};

void PrintTo(const ConflictRow& row, std::ostream* out) { *out << row.name; }

class AddressConflictTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<ConflictRow> {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        ASSERT_TRUE(lab.ok());
    }

    void TearDown() override
    {
        ordinaryUser.reset();
        MainWindowOnSimulator::TearDown();
    }

    CableLab lab;
    std::vector<SimProcess*> sims;
    std::optional<NetworkRightsDropped> ordinaryUser;
};

// Chooses Manual IP Selection in the list and types `address` into the dialog once it is up.
void TypeManualAddress(vl::app::frmSelectVL& list, const QString& address)
{
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* dialog = list.findChild<vl::app::frmManualIP*>();
        if (!dialog || !dialog->isVisible())
            return;
        typist.stop();
        QTest::keyClicks(dialog->txtIPAddress, address);
        QTest::keyClick(dialog->txtIPAddress, Qt::Key_Return);
    });
    typist.start(10);
    list.optSelectionMode[2]->setChecked(true);
    EXPECT_FALSE(typist.isActive()) << "the manual address dialog never came";
}

TEST_P(AddressConflictTest, NoUnitIsConnectedTheBoxSaysWhoAnswersWhereAndTheListOpens)
{
    const ConflictRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildNetworks(lab, row.networks.cables, row.networks.pcCommands, &sims));
    ordinaryUser.emplace();
    ASSERT_TRUE(ordinaryUser->dropped());

    const QString address = QString::fromLatin1(row.networks.address);
    boxes.expect(QStringLiteral("More than one Vexlo answers at ") + address);
    std::optional<std::size_t> boxesWhenTheListOpened;
    bool connectedWhenTheListOpened = false;
    const int openings = row.typed ? 2 : 1;
    const QString commandLine = row.typed ? QStringLiteral("nss") : QStringLiteral("nss sip") + address;
    ASSERT_NO_FATAL_FAILURE(StartProgram(commandLine, [&](vl::app::frmSelectVL& list) {
        if (lists->Opened() < openings) {
            TypeManualAddress(list, address);
            return;
        }
        boxesWhenTheListOpened = boxes.shown().size();
        connectedWhenTheListOpened = window->gobjVL()->ConnectionState() == vlConnected;
    }));

    ASSERT_TRUE(WaitUntil([&] { return lists->Opened() == openings && !QApplication::activeModalWidget(); }, 20000))
        << "the list did not open after the box";
    ASSERT_EQ(boxes.shown().size(), 1u);
    const MsgBoxCall& box = boxes.shown().front();
    EXPECT_EQ(box.title, QString::fromLatin1(vl::app::kAddressConflictTitle));
    EXPECT_EQ(box.icon(), vbExclamation);
    QStringList lines = box.prompt.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("More than one Vexlo answers at %1:").arg(address));
    EXPECT_EQ(lines.takeLast(), QStringLiteral("Please choose the Vexlo from the list."));
    lines.sort();
    EXPECT_EQ(lines.join(" | ").toStdString(), row.lines.join(" | ").toStdString());
    EXPECT_EQ(boxesWhenTheListOpened, std::optional<std::size_t>(1)) << "the list opens once the box was answered";
    EXPECT_FALSE(connectedWhenTheListOpened);
    EXPECT_NE(window->gobjVL()->ConnectionState(), vlConnected);
    for (SimProcess* sim : sims)
        EXPECT_TRUE(sim->TcpCodes(1).isEmpty()) << "a unit was asked something";
}

std::vector<ConflictRow> Rows()
{
    const QStringList bothCables = {"02:56:58:0A:0A:01 on c0", "02:56:58:0A:0A:02 on c1"};
    const QStringList lanAndRoute = {"02:56:58:AC:05:01 on lan0", "the routing table: t0"};
    return {
        {"GivenAtStartTwoCables", TwoCablesAFactoryUnitOnEach(), bothCables, false},
        {"TypedTwoCables", TwoCablesAFactoryUnitOnEach(), bothCables, true},
        {"GivenAtStartAUnitInsideAVpnsRoute", AUnitOnTheLanInsideAVpnsRoute(), lanAndRoute, false},
        {"TypedAUnitInsideAVpnsRoute", AUnitOnTheLanInsideAVpnsRoute(), lanAndRoute, true},
    };
}

INSTANTIATE_TEST_SUITE_P(Lab, AddressConflictTest, ::testing::ValuesIn(Rows()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
