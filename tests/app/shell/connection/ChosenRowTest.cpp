// A device-list row names its unit by MAC, and a connection made from it reaches that unit only.
// A row whose unit went Offline keeps its address; when another unit now answers there, choosing
// the row takes nothing from that unit and writes nothing into it: the program says so and opens
// the list again, from which the other unit can be chosen by its own row.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "program/ConnectionFlow.h"

#include "tests/support/AnotherUnit.h"

#include <vl_link/Protocol.h>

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

}  // namespace
}  // namespace vl::test
