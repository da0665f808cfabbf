// A device-list row names its unit by MAC, and a connection made from it reaches that unit only.
// A row whose unit went Offline keeps its address; when another unit now answers there, choosing
// the row takes nothing from that unit and writes nothing into it: the program says so and opens
// the list again, from which the other unit can be chosen by its own row.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "program/ConnectionFlow.h"

#include "controller/frmLogin.h"
#include "sim/Fault.h"

#include "tests/support/AnotherUnit.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsGeneralInformation.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

const QString kSpareMac = QStringLiteral("02:56:58:AA:BB:CC");

class ChosenRowTest : public MainWindowOnSimulator {};

TEST_F(ChosenRowTest, AnOfflineRowWhoseAddressAnotherUnitNowHoldsReachesNoUnit)
{
    AddUnit(1);
    AddUnit(2);
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    ASSERT_NO_FATAL_FAILURE(ListsScanAtTheQuickestRate());
    QByteArray spareFlash;
    bool connectedAtTheNextList = true;
    boxes.expect(QStringLiteral("is not the one chosen in the list"));
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), [&](vl::app::frmSelectVL& list) {
        if (lists->Opened() > 1) {
            // Opened again after the refusal: the unit at the row's address is not connected.
            connectedAtTheNextList = window->gobjVL()->ConnectionState() == vlConnected;
            return;
        }
        if (!EveryDeviceList::WaitUntilListed(list, 2))
            return;
        Unit(2).PowerOff();
        ASSERT_TRUE(WaitUntil([&] { return list.flxVL->TextMatrix(RowOfMAC(*list.flxVL, DeviceMAC(2)), 0) == "Offline"; },
                              20000));
        ASSERT_TRUE(BecomeAnotherUnit(Unit(2), kSpareMac));
        ASSERT_TRUE(Unit(2).PowerOn());
        ASSERT_TRUE(WaitUntil([&] { return RowOfMAC(*list.flxVL, kSpareMac) != 0; }, 20000));
        spareFlash = Unit(2).GetFlash().Bytes();
        Unit(2).ClearLog();
        // The row of unit 2, which still shows the address the spare now holds.
        ClickRowOf(list, 2);
        ASSERT_EQ(list.flxVL->TextMatrix(list.flxVL->Row(), vl::app::kColIPAddress), DeviceIP(2));
        list.cmdSelect->click();
    }));

    ASSERT_TRUE(WaitUntil([this] { return lists->Opened() == 2; }, 30000)) << "the list did not open again";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().prompt,
              QString::fromLatin1(vl::app::kNotTheChosenUnitText).arg(DeviceIP(2), DeviceMAC(2), kSpareMac));
    EXPECT_FALSE(connectedAtTheNextList);
    EXPECT_NE(window->StatusText(2), QStringLiteral("Initialized"));
    const QVector<int> codes = Unit(2).Log().TcpCodes();
    for (const int code : {int(proto::Cmd_EraseBoot), int(proto::Cmd_ErasePar1), int(proto::Cmd_ErasePar2),
                           int(proto::Cmd_EraseMain), int(proto::Cmd_EraseAll), int(proto::Cmd_WritePage),
                           int(proto::Cmd_Reboot)})
        EXPECT_FALSE(codes.contains(code)) << "the other unit received command " << code;
    EXPECT_EQ(Unit(2).GetFlash().Bytes(), spareFlash);
}

// A unit whose records carry password protection, and whose answer to "which parameter set are
// you running" leaves its key out: chosen from the list, the login window asks for its password,
// refuses a wrong one and opens it with the right one.
TEST_F(ChosenRowTest, AProtectedUnitWhoseWhichSetReplyIsOddIsOpenedOnlyWithItsPassword)
{
    const QString password = QStringLiteral("Quay7");
    AddUnit(1, [&password](vl::sim::DeviceConfig& config) {
        config.passwordStatus = 1;
        config.password = password;
    });
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    Unit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("drop-key:cmd=%1,key=which_par").arg(proto::Cmd_ActiveParameterSet)));
    // The login window, answered first with a wrong password, then with the right one.
    QStringList typed{QStringLiteral("wrong"), password};
    int logins = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&typed, &logins] {
        auto* login = qobject_cast<vl::link::frmLogin*>(QApplication::activeModalWidget());
        if (!login || !login->isVisible() || typed.isEmpty())
            return;
        ++logins;
        login->txtPassword->setText(typed.takeFirst());
        login->cmdOK->click();
    });
    answer.start(10);
    boxes.expect(QStringLiteral("Invalid Password, try again!"));
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), EveryDeviceList::Pick(1)));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000));
    EXPECT_EQ(logins, 2) << "the login window did not ask";
    EXPECT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
    EXPECT_TRUE(window->gobjVL()->GeneralInformation()->strWhich_Par().isEmpty());
}

}  // namespace
}  // namespace vl::test
