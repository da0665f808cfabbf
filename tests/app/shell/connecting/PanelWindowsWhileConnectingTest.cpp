// Windows the operator opens from a panel's controls while the program downloads a unit's pages:
// the real main window over a simulated unit whose replies are a little late, so that the window
// opens over the download's waits, and is held there longer than a download may take. The window
// holds the download until it closes; the unit, which answered in time, still connects with its
// own login mode, and a save afterwards reaches it. Also: a command of the menus chosen while
// connecting is not carried out, and a box says so, when a profile edit locks the views at the end.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"
#include "tests/support/TypeText.h"

#include "editor/EthernetPanel.h"
#include "editor/WirelessPanel.h"
#include "program/Panels.h"
#include "reports/frmParameterList.h"
#include "shell/MainMenus.h"
#include "utilities/FirmwarePanel.h"

#include "common/Delay.h"
#include "sim/Fault.h"
#include "sim/RecordScope.h"
#include "tests/support/ModalOperator.h"
#include "tests/support/ParameterRecordChanges.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

constexpr int kParameterArea = 2;  // PAR1 in the unit's flash
constexpr int kRecordPages = 3;    // the parameter record's pages
constexpr int kReplyDelayMs = 10;  // each download reply that late: the download lasts a few hundred ms
constexpr int kSlowLoginMs = 1500;  // a download longer than this logs in with Login_Timeout
constexpr int kHoldMs = 2500;  // how long the operator keeps the window open: past the limit

const QString kNotCarriedOut =
    QStringLiteral("Save Settings was not carried out: it was chosen while the connection to the VL was being made.\r\n"
                   "The connection made does not offer it now.");

class PanelWindowsWhileConnectingTest : public MainWindowOnSimulator {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        vl::link::LinkTimings timings = ShortLinkTimings();
        timings.slowDownload = kSlowLoginMs;
        vl::link::SetTimings(timings);
    }

    // Unit 1, every download reply a little late, and the program started on its address with the
    // engineering menus: it connects to it at once, without the device list.
    void StartOnTheUnit()
    {
        vl::sim::FaultRule late;
        late.fault = vl::sim::Fault::SlowDownload;
        late.value = kReplyDelayMs;
        AddUnit(1).SetFault(late);
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        recordBefore = UnitRecord();
        ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss kwo sip") + DeviceIP(1)));
    }

    // Runs `act` from the event loop once the download has asked for its first page, as the
    // operator's key or click reaches the program inside the download's wait.
    void DuringThePageReads(std::function<void()> act)
    {
        auto* poll = new QTimer(window.get());
        poll->setInterval(2);
        QObject::connect(poll, &QTimer::timeout, [this, poll, act = std::move(act)] {
            if (State() != vlInitializing || !Unit(1).Log().TcpCodes().contains(proto::Cmd_ReadPage))
                return;
            poll->stop();
            actedIn = State();
            act();
        });
        poll->start();
    }

    vl::ConnectionState State() const { return window->gobjVL()->ConnectionState(); }

    // The operator keeps the window open past the slow-login limit; notes the connection's state
    // when it opened and when it is let go.
    void HoldTheWindow()
    {
        shownIn = State();
        Delay(kHoldMs);
        closedIn = State();
    }

    void Key(Qt::Key key) { QTest::keyClick(window.get(), key, Qt::ControlModifier); }

    static void Type(QLineEdit* box, const QString& text) { ReplaceByTyping(box, text); }

    vl::app::WirelessPanel& Wireless() { return *window->Wireless(); }

    // Add on the wireless panel, opened first.
    void AddAProfile()
    {
        Key(Qt::Key_W);
        ASSERT_EQ(window->mlngCurrentPanel(), vl::app::kWirelessPanel);
        ASSERT_TRUE(Wireless().WC_cmdAdd->isEnabled());
        Wireless().WC_cmdAdd->click();
    }

    // The open parameter list, if any.
    static vl::app::frmParameterList* ParameterList()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<vl::app::frmParameterList*>(top); list && list->isVisible())
                return list;
        return nullptr;
    }

    // The parameter record as the unit's flash holds it now.
    QByteArray UnitRecord() { return Unit(1).GetFlash().Area(kParameterArea).left(kRecordPages * kImagePageSize); }

    QVariant UnitParameter(const char* property)
    {
        const QByteArray bytes = UnitRecord();
        const vl::sim::RecordScope scope;
        for (int page = 0; page < kRecordPages; ++page)
            std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()) + page * kImagePageSize, kImagePageSize,
                        bytPar1Image[static_cast<std::size_t>(page)].begin());
        return clsParameter_1().Property(QLatin1String(property));
    }

    // The fields the save changed in the unit's record. Behind its last field the simulator's
    // record holds erased bytes, which a save writes as the program's image holds them.
    QStringList ChangedSinceTheStart()
    {
        QStringList changed = ChangedParameterFields(recordBefore, UnitRecord());
        changed.removeAll(QStringLiteral("bytes after the record"));
        return changed;
    }

    QByteArray recordBefore;
    std::optional<vl::ConnectionState> actedIn;
    std::optional<vl::ConnectionState> shownIn;
    std::optional<vl::ConnectionState> closedIn;
};

using Step = std::function<void(PanelWindowsWhileConnectingTest&)>;

// A window a panel control opens, what opens it and how the operator ends with it.
struct HeldWindowRow {
    const char* name;
    // The operator's steps up to the control that opens the window, taken during the page reads.
    Step open;
    // The box's text, with the button that answers it; or, for a dialog, its name (closed as
    // with its close box).
    const char* boxText;
    MsgBoxResult answer;
    const char* dialog;
    // Once connected: the operator ends the work the window came from, so the views are free.
    Step finish;
};

void PrintTo(const HeldWindowRow& row, std::ostream* os) { *os << row.name; }

class HeldWindowTest : public PanelWindowsWhileConnectingTest, public ::testing::WithParamInterface<HeldWindowRow> {};

// An image in the program's image folder newer than the program itself.
void PutANewerImage(PanelWindowsWhileConnectingTest& t)
{
    ASSERT_TRUE(QDir(t.home.Path()).mkpath(QStringLiteral("ImageData")));
    QFile image(t.home.FilePath(QStringLiteral("ImageData/VL_320A.mem")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("image");
}

void CancelTheAdd(PanelWindowsWhileConnectingTest& t)
{
    ASSERT_TRUE(t.Wireless().WC_cmdCancel->isEnabled());
    t.Wireless().WC_cmdCancel->click();
}

void Nothing(PanelWindowsWhileConnectingTest&) {}

const HeldWindowRow kHeldWindows[] = {
    {"NewerImageNoticeAtTheFirmwareUtility",
     [](PanelWindowsWhileConnectingTest& t) {
         ASSERT_NO_FATAL_FAILURE(PutANewerImage(t));
         t.Key(Qt::Key_F);
     },
     vl::app::kNewerFirmwareImageText, vbOK, nullptr, Nothing},
    {"ProfileAddedWithEmptyFields",
     [](PanelWindowsWhileConnectingTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.AddAProfile());
         t.Wireless().WC_cmdOK->click();
     },
     "Fields in red require data", vbOK, nullptr, CancelTheAdd},
    {"WepKeyOfAProfileBeingAdded",
     [](PanelWindowsWhileConnectingTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.AddAProfile());
         t.Wireless().WC_chkEncryptionEnabled->click();
         ASSERT_TRUE(t.Wireless().WC_cmdConfigure[0]->isEnabled());
         t.Wireless().WC_cmdConfigure[0]->click();
     },
     nullptr, vbOK, "frmConfigureKeys", CancelTheAdd},
    {"ProfileDeleteQuestion",
     [](PanelWindowsWhileConnectingTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.AddAProfile());
         PanelWindowsWhileConnectingTest::Type(t.Wireless().WC_txtProfileName, QStringLiteral("Typed"));
         QTest::keyClicks(t.Wireless().WC_cboNetworkName->lineEdit(), QStringLiteral("TypedNet"));
         t.Wireless().WC_cmdOK->click();
         ASSERT_TRUE(t.Wireless().WC_cmdDelete->isEnabled()) << "the profile was not stored";
         t.Wireless().WC_cmdDelete->click();
     },
     "Are you sure you want to delete this profile?", vbNo, nullptr, Nothing},
    {"ParameterListSaveAllRefused",
     [](PanelWindowsWhileConnectingTest& t) {
         t.Choose("mnuToolsParameterList");
         vl::app::frmParameterList* list = PanelWindowsWhileConnectingTest::ParameterList();
         ASSERT_NE(list, nullptr);
         list->cmdSaveAllSettings->click();
     },
     "There are invalid settings!", vbOK, nullptr,
     [](PanelWindowsWhileConnectingTest&) {
         vl::app::frmParameterList* list = PanelWindowsWhileConnectingTest::ParameterList();
         ASSERT_NE(list, nullptr);
         list->cmdOK->click();
     }},
};

TEST_P(HeldWindowTest, TheUnitConnectsWithItsOwnLoginAndASaveReachesIt)
{
    const HeldWindowRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOnTheUnit());
    std::optional<ModalOperator> atTheDialog;
    if (row.dialog)
        atTheDialog.emplace(row.dialog, [this](QWidget&) { HoldTheWindow(); });
    else
        boxes.expect(QString::fromLatin1(row.boxText), row.answer, [this] { HoldTheWindow(); });
    DuringThePageReads([this, &row] { row.open(*this); });

    ASSERT_TRUE(WaitUntil([this] { return closedIn.has_value() && ConnectedTo(1); }, 20000))
        << "the window was " << (closedIn ? "" : "not ") << "held; the unit did " << (ConnectedTo(1) ? "" : "not ")
        << "connect";
    EXPECT_EQ(actedIn, vlInitializing);
    EXPECT_EQ(shownIn, vlInitializing) << "the window did not open over the download";
    EXPECT_EQ(closedIn, vlInitializing) << "the download went on under the window";
    EXPECT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
    EXPECT_TRUE(window->Menus()->mnuToolsSetPassword->isEnabled()) << "the write menus follow the login mode";
    ASSERT_NO_FATAL_FAILURE(row.finish(*this));

    // The operator names the unit on the Ethernet panel and saves.
    Key(Qt::Key_E);
    ASSERT_EQ(window->mlngCurrentPanel(), vl::app::kEthernetPanel);
    Type(window->Ethernet()->VL_txtVLName, QStringLiteral("Held-Window"));
    Choose("mnuCommandsSaveSettings");
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000)) << "the unit did not come back";
    EXPECT_EQ(UnitParameter("strVL_Name").toString(), QStringLiteral("Held-Window"));
    EXPECT_EQ(ChangedSinceTheStart(), QStringList({QStringLiteral("strVL_Name")}));
    EXPECT_EQ(boxes.shown().size(), row.dialog ? 0u : 1u) << "a box besides the window's own";
}

INSTANTIATE_TEST_SUITE_P(Windows, HeldWindowTest, ::testing::ValuesIn(kHeldWindows),
                         [](const auto& p) { return std::string(p.param.name); });

// Save Settings chosen while the download runs, then a profile added before the connection is
// complete: the add keeps the views locked, the Commands menu with them, when the connection
// completes, so the save is not carried out and the box says the connection does not offer it.
// Nothing was written.
TEST_F(PanelWindowsWhileConnectingTest, ASaveChosenWhileConnectingIsToldNotCarriedOutWhileAProfileAddLocksTheViews)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheUnit());
    bool locked = false;
    DuringThePageReads([this, &locked] {
        Key(Qt::Key_S);
        ASSERT_NO_FATAL_FAILURE(AddAProfile());
        locked = !window->Menus()->mnuCommands->menuAction()->isEnabled();
    });
    boxes.expect(kNotCarriedOut);

    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1) && !boxes.shown().empty(); }, 20000))
        << "the unit did " << (ConnectedTo(1) ? "" : "not ") << "connect; no note";
    EXPECT_EQ(actedIn, vlInitializing);
    EXPECT_TRUE(locked) << "the add did not lock the views";
    EXPECT_TRUE(Wireless().WC_cmdCancel->isEnabled()) << "the add ended before the note";
    ASSERT_NO_FATAL_FAILURE(CancelTheAdd(*this));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(Unit(1).Log().TcpCodes().contains(proto::Cmd_WritePage)) << "the save was carried out";
}

}  // namespace
}  // namespace vl::test
