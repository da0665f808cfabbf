// Windows of the menus chosen while the program is still connecting to a unit: the real main
// window over a simulated unit whose download is slowed, so that the operator's choice comes
// while the connection is at vlConnecting, or at vlInitializing with the download's waits on the
// stack. A dialog that edits the unit's record opens over the completed connection and what the
// operator does there reaches the unit with the next save, exactly; a window opened from a menu
// during the download's page reads does not hold the download, whose login keeps its mode.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "program/ConnectionFlow.h"
#include "security/frmSetPassword.h"
#include "shell/MainMenus.h"
#include "shell/frmOptions.h"

#include "sim/RecordScope.h"
#include "tests/support/ModalOperator.h"
#include "tests/support/ParameterRecordChanges.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::app::frmOptions;
using vl::app::frmSetPassword;

constexpr int kParameterArea = 2;  // PAR1 in the unit's flash
constexpr int kRecordPages = 3;    // the parameter record's pages

class MenuWindowsWhileConnectingTest : public MainWindowOnSimulator {
protected:
    void TearDown() override
    {
        QObject::disconnect(watch);
        MainWindowOnSimulator::TearDown();
    }

    // Unit 1 with `fault`, started, and the program started with the unit's address: it connects
    // to it at once, without the device list.
    void StartWithSlowUnit(const vl::sim::FaultRule& fault)
    {
        AddUnit(1);
        Unit(1).SetFault(fault);
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        recordBefore = UnitRecordBytes();
        ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss sip") + DeviceIP(1)));
    }

    // The operator chooses `item` the first time the connection reaches `state`, from the event
    // loop, as a key press would reach it; chosenIn notes the state it was chosen in.
    void ChooseWhenTheConnectionIs(ConnectionState state, const char* item)
    {
        watch = QObject::connect(window->gobjVL(), &clsEthernetController::ConnectionChanged, window.get(),
                                 [this, state, item](ConnectionState now) {
                                     if (now != state || chosen)
                                         return;
                                     chosen = true;
                                     QTimer::singleShot(0, window.get(), [this, item] {
                                         chosenIn = window->gobjVL()->ConnectionState();
                                         Choose(item);
                                     });
                                 });
    }

    // The parameter record as the unit's flash holds it now.
    QByteArray UnitRecordBytes() { return Unit(1).GetFlash().Area(kParameterArea).left(kRecordPages * kImagePageSize); }

    // A property of the unit's parameter record, read as the record class reads it.
    QVariant UnitParameter(const char* property)
    {
        const QByteArray bytes = Unit(1).GetFlash().Area(kParameterArea);
        const vl::sim::RecordScope scope;
        for (std::size_t page = 0; page < bytPar1Image.size(); ++page) {
            const auto from = static_cast<qsizetype>(page) * kImagePageSize;
            std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()) + from, kImagePageSize, bytPar1Image[page].begin());
        }
        return clsParameter_1().Property(QLatin1String(property));
    }

    QMetaObject::Connection watch;
    bool chosen = false;
    ConnectionState chosenIn = vlNotConnected;
    QByteArray recordBefore;
};

// A dialog that edits the unit's record, chosen while the connection is being made, then edited by
// the operator and saved: the unit's record afterwards is its record before plus the edit.
struct EarlyDialogRow {
    const char* name;
    ConnectionState chosenIn;
    const char* item;
    const char* window;
    std::function<void(QWidget&)> edit;  // the operator's edit, ending with OK
    std::vector<std::pair<const char*, QVariant>> written;  // every field the save changes
};

class EarlyDialogTest : public MenuWindowsWhileConnectingTest, public ::testing::WithParamInterface<EarlyDialogRow> {};

void PrintTo(const EarlyDialogRow& row, std::ostream* os) { *os << row.name; }

// Protection switched on with both passwords typed.
void ProtectWithTypedPasswords(QWidget& window)
{
    auto& d = static_cast<frmSetPassword&>(window);
    d.chkEnablePassword->click();
    d.txtNewPassword[frmSetPassword::kReadWrite]->setText(QStringLiteral("Typed-RW"));
    d.txtConfirmPassword[frmSetPassword::kReadWrite]->setText(QStringLiteral("Typed-RW"));
    d.txtNewPassword[frmSetPassword::kReadOnly]->setText(QStringLiteral("Typed-RO"));
    d.txtConfirmPassword[frmSetPassword::kReadOnly]->setText(QStringLiteral("Typed-RO"));
    d.cmdOK->click();
}

// The DHCP server filter ticked. The bar graph's mode stays off, so OK leaves the partner MAC
// field as the unit holds it.
void TickTheDhcpFilter(QWidget& window)
{
    auto& d = static_cast<frmOptions&>(window);
    d.chkFilterDHCP_SVR_BCAST->click();
    d.cmdOK->click();
}

TEST_P(EarlyDialogTest, OpensOverTheCompletedConnectionAndTheSaveWritesExactlyTheEdit)
{
    const EarlyDialogRow& row = GetParam();
    // The radio-card reply, the download's last step, comes late once: the connection stays at
    // vlInitializing for a while.
    vl::sim::FaultRule slowRadioCard;
    slowRadioCard.fault = vl::sim::Fault::Delay;
    slowRadioCard.command = proto::Cmd_RadioCard;
    slowRadioCard.value = 1500;
    slowRadioCard.times = 1;
    ASSERT_NO_FATAL_FAILURE(StartWithSlowUnit(slowRadioCard));
    ChooseWhenTheConnectionIs(row.chosenIn, row.item);

    ConnectionState shownIn = vlNotConnected;
    const ModalOperator operatorAtTheDialog(row.window, [&](QWidget& dialog) {
        shownIn = window->gobjVL()->ConnectionState();
        row.edit(dialog);
    });
    ASSERT_TRUE(WaitUntil([&] { return operatorAtTheDialog.Opened() == 1 && ConnectedTo(1); }, 20000))
        << "the dialog opened " << operatorAtTheDialog.Opened() << " times";
    EXPECT_EQ(chosenIn, row.chosenIn);
    EXPECT_EQ(shownIn, vlConnected) << "the dialog opened before the connection was complete";

    Choose("mnuCommandsSaveSettings");
    QStringList changed = ChangedParameterFields(recordBefore, UnitRecordBytes());
    // Behind its last field the simulator's record holds erased bytes, which a save writes as the
    // program's image holds them: no field of the unit's.
    changed.removeAll(QStringLiteral("bytes after the record"));
    changed.sort();
    QStringList expected;
    for (const auto& [field, value] : row.written) {
        expected << QString::fromLatin1(field);
        EXPECT_EQ(UnitParameter(field).toString().toStdString(), value.toString().toStdString()) << field;
    }
    expected.sort();
    EXPECT_EQ(changed.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EarlyDialogTest,
    ::testing::Values(
        EarlyDialogRow{"SecurityFeaturesChosenWhileConnecting", vlConnecting, "mnuToolsSetPassword", "frmSetPassword",
                       ProtectWithTypedPasswords,
                       {{"lngPassword_Status", 1}, {"strPassword", QStringLiteral("Typed-RW")},
                        {"strPassword_Read_Only", QStringLiteral("Typed-RO")}}},
        EarlyDialogRow{"SecurityFeaturesChosenWhileInitializing", vlInitializing, "mnuToolsSetPassword",
                       "frmSetPassword", ProtectWithTypedPasswords,
                       {{"lngPassword_Status", 1}, {"strPassword", QStringLiteral("Typed-RW")},
                        {"strPassword_Read_Only", QStringLiteral("Typed-RO")}}},
        EarlyDialogRow{"OptionsChosenWhileConnecting", vlConnecting, "mnuToolsOptions", "frmOptions", TickTheDhcpFilter,
                       {{"lngPower_Management", 0x500}}},
        EarlyDialogRow{"OptionsChosenWhileInitializing", vlInitializing, "mnuToolsOptions", "frmOptions",
                       TickTheDhcpFilter,
                       {{"lngPower_Management", 0x500}}}),
    [](const ::testing::TestParamInfo<EarlyDialogRow>& row) { return std::string(row.param.name); });

// The About box chosen while the download reads the unit's pages, and read by the operator until
// the unit has connected (or longer than a download may take): the download is not held by it,
// so the unit connects with its own login mode, and the box opens once the download has returned.
TEST_F(MenuWindowsWhileConnectingTest, AWindowChosenDuringThePageReadsOpensAfterTheDownloadWhoseLoginKeepsItsMode)
{
    vl::link::LinkTimings timings = ShortLinkTimings();
    timings.slowDownload = 4000;
    vl::link::SetTimings(timings);
    vl::sim::FaultRule slowPages;
    slowPages.fault = vl::sim::Fault::SlowDownload;
    slowPages.value = 20;
    ASSERT_NO_FATAL_FAILURE(StartWithSlowUnit(slowPages));

    // The choice comes once the first page has been asked for.
    QTimer choice;
    choice.setInterval(2);
    QObject::connect(&choice, &QTimer::timeout, [&] {
        if (window->gobjVL()->ConnectionState() != vlInitializing || !Unit(1).Log().TcpCodes().contains(proto::Cmd_ReadPage))
            return;
        choice.stop();
        chosenIn = vlInitializing;
        Choose("mnuHelpAbout");
    });
    choice.start();

    ConnectionState shownIn = vlNotConnected;
    LoginMode modeWhenShown = No_Login;
    const ModalOperator reader("frmAbout", [&](QWidget&) {
        shownIn = window->gobjVL()->ConnectionState();
        modeWhenShown = window->gobjVL()->Get_LogInMode();
        WaitUntil([this] { return ConnectedTo(1); }, timings.slowDownload + 1000);
    });
    ASSERT_TRUE(WaitUntil([&] { return reader.Opened() == 1 && ConnectedTo(1); }, 20000))
        << "the About box opened " << reader.Opened() << " times";
    EXPECT_EQ(chosenIn, vlInitializing);
    EXPECT_EQ(shownIn, vlConnected) << "the About box opened inside the download";
    EXPECT_EQ(modeWhenShown, Read_Write);
    EXPECT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
    EXPECT_TRUE(window->Menus()->mnuToolsSetPassword->isEnabled()) << "the write menus follow the login mode";
}

}  // namespace
}  // namespace vl::test
