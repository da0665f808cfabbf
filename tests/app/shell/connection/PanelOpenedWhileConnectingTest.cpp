// A configuration panel opened while the program is still making its connection to a unit (the
// link being opened, or the unit's records being read), then edited and saved once the unit is
// connected: the unit gets exactly what the operator typed and nothing else. The unit's
// radio-card reply is held back, so that reading its records lasts long enough to open a panel
// meanwhile, as a slow unit or a wireless link gives in the field; the link's open is slowed too.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"
#include "tests/support/TypeText.h"

#include "editor/EthernetPanel.h"
#include "utilities/DiagnosticPanel.h"
#include "editor/SerialPanel.h"
#include "editor/WirelessPanel.h"
#include "editor/WirelessPanelValues.h"
#include "program/Panels.h"
#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include "sim/Fault.h"
#include "sim/RecordScope.h"
#include "tests/support/ParameterRecordChanges.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsParameter_1.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <utility>

// Texts in failure messages as text.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using vl::app::TextBoxLocked;

constexpr int kRadioCardDelayMs = 1500;
constexpr int kLinkOpenMs = 1000;
constexpr int kOperatorAfterMs = 200;  // the operator's keys, that long into the phase
constexpr int kPar1Area = 2;
constexpr int kRecordPages = 3;

// Where the panel is opened: while the link is being opened, or while the unit's records are read.
enum class Phase { Connecting, Initializing };

class PanelOpenedWhileConnectingTest;
using Step = std::function<void(PanelOpenedWhileConnectingTest&)>;

struct PanelRow {
    const char* name;
    Phase phase;
    const char* viewItem;  // chosen from the View menu, or its shortcut Ctrl+`key` when given
    Qt::Key key;
    Step whileConnecting;  // more of the operator's work in the phase
    Step showsTheUnit;     // once connected, before any edit: the panel shows the unit's values
    Step edit;             // the operator's edit once connected, up to the save
    std::function<void(clsParameter_1&)> typed;  // what the edit puts into the unit's record
};

void PrintTo(const PanelRow& row, std::ostream* os) { *os << row.name; }

// The unit's parameter record as its flash holds it.
QByteArray UnitRecord(vl::sim::Device& unit)
{
    return unit.GetFlash().Area(kPar1Area).left(kRecordPages * kImagePageSize);
}

// `record` with `edit` made to it through the record class.
QByteArray WithEdit(const QByteArray& record, const std::function<void(clsParameter_1&)>& edit)
{
    vl::sim::RecordScope scope;
    for (int page = 0; page < kRecordPages; ++page)
        std::copy_n(reinterpret_cast<const quint8*>(record.constData()) + page * kImagePageSize, kImagePageSize,
                    bytPar1Image[static_cast<std::size_t>(page)].begin());
    clsParameter_1 par;
    if (edit)
        edit(par);
    return Par1RecordBytes();
}

class PanelOpenedWhileConnectingTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<PanelRow> {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        vl::link::LinkTimings timings = ShortLinkTimings();
        timings.requestWait = kRadioCardDelayMs * 3;
        timings.tcpWhileClosed = kLinkOpenMs;
        vl::link::SetTimings(timings);
        unit = &AddUnit(1);
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        unit->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=83,value=%1").arg(kRadioCardDelayMs)));
    }

    vl::ConnectionState State() const
    {
        const clsEthernetController* vl = window ? window->gobjVL() : nullptr;
        return vl ? vl->ConnectionState() : vlNotConnected;
    }

    // The operator opens the row's panel, and does the row's work before the unit is connected,
    // while the connection is in the row's phase. The unit's records are read inside the link's
    // own waits, so the operator's keys come from a timer, which runs inside them as typing does.
    void OpenDuring(const PanelRow& row)
    {
        const vl::ConnectionState phase = row.phase == Phase::Connecting ? vlConnecting : vlInitializing;
        bool armed = false;
        bool done = false;
        bool inPhase = false;
        QObject context;
        const auto arm = [&](vl::ConnectionState state) {
            if (state != phase || std::exchange(armed, true))
                return;
            QTimer::singleShot(kOperatorAfterMs, &context, [&] {
                Open(row);
                if (row.whileConnecting)
                    row.whileConnecting(*this);
                inPhase = State() == phase;
                done = true;
            });
        };
        QObject::connect(window->gobjVL(), &clsEthernetController::ConnectionChanged, &context, arm);
        arm(State());
        ASSERT_TRUE(WaitUntil([&] { return done; }, 15000)) << "the phase never came";
        EXPECT_TRUE(inPhase) << "the operator's work did not fall into the phase";
    }

    void Open(const PanelRow& row)
    {
        if (row.key != Qt::Key_unknown) {
            QTest::keyClick(window.get(), row.key, Qt::ControlModifier);
        } else {
            Choose(row.viewItem);
        }
        EXPECT_EQ(window->mlngCurrentPanel(), ViewItemPanel(row.viewItem));
    }

    static qint32 ViewItemPanel(const char* item)
    {
        const QString name = QString::fromLatin1(item);
        if (name == QLatin1String("mnuViewEthernetConfiguration"))
            return vl::app::kEthernetPanel;
        if (name == QLatin1String("mnuViewSerialConfiguration"))
            return vl::app::kSerialPanel;
        if (name == QLatin1String("mnuViewDiagnosticsUtility"))
            return vl::app::kDiagnosticUtilityPanel;
        return vl::app::kWirelessPanel;
    }

    void Save()
    {
        Choose("mnuCommandsSaveSettings");
        ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000)) << "the unit did not come back";
    }

    // The operator replaces a box's text by typing.
    static void Type(QLineEdit* box, const QString& text) { ReplaceByTyping(box, text); }

    vl::app::EthernetPanel& Ethernet() { return *window->Ethernet(); }
    vl::app::SerialPanel& Serial() { return *window->Serial(); }
    vl::app::WirelessPanel& Wireless() { return *window->Wireless(); }

    // A profile entered after Add: an infrastructure network, as a new profile starts.
    void EnterTypedProfile()
    {
        vl::app::WirelessPanel& panel = Wireless();
        ASSERT_TRUE(panel.WC_cmdAdd->isEnabled());
        panel.WC_cmdAdd->click();
        Type(panel.WC_txtProfileName, QStringLiteral("Typed"));
        panel.WC_cboNetworkName->setFocus();
        panel.WC_cboNetworkName->lineEdit()->selectAll();
        QTest::keyClicks(panel.WC_cboNetworkName->lineEdit(), QStringLiteral("TypedNet"));
    }

    vl::sim::Device* unit = nullptr;
};

const auto kNoStep = Step();

// What the typed profile puts into the record: an infrastructure profile runs on channel 3 with
// the normal-range timer.
void TypedProfile(clsParameter_1& par)
{
    par.set_lngChannel_ID(3);
    par.set_strProfile_Name(QStringLiteral("Typed"));
    par.set_lngACKTimer(vl::app::kAckTimerNormalRange);
    par.set_strNetwork_Name(QStringLiteral("TypedNet"));
}

void ShowsTheUnitsName(PanelOpenedWhileConnectingTest& t)
{
    EXPECT_EQ(t.Ethernet().VL_txtVLName->text(), t.window->gobjVL()->Parameter_1()->strVL_Name());
    EXPECT_FALSE(TextBoxLocked(t.Ethernet().VL_txtVLName));
}

void ShowsTheUnitsPortEnabled(PanelOpenedWhileConnectingTest& t)
{
    EXPECT_TRUE(t.Serial().SC_chkPortEnabled->isEnabled());
    EXPECT_TRUE(t.Serial().SC_chkPortEnabled->isChecked());
    EXPECT_EQ(t.Serial().SC_cboBaudRate->currentText(), QStringLiteral("9600"));
}

void ShowsTheUnitsProfile(PanelOpenedWhileConnectingTest& t)
{
    EXPECT_EQ(t.Wireless().WC_cboCurrentProfile->currentText(), t.window->gobjVL()->Parameter_1()->strProfile_Name());
    EXPECT_EQ(t.Wireless().WC_txtNetworkName->text(), QStringLiteral("Office"));
}

// The sampler runs and its controls are open, as on a visit made while connected.
void SamplesTheUnit(PanelOpenedWhileConnectingTest& t)
{
    vl::app::DiagnosticPanel& panel = *t.window->Diagnostic();
    EXPECT_TRUE(panel.trmDiagnostic().Enabled());
    EXPECT_TRUE(panel.DU_cmdClear->isEnabled());
    EXPECT_FALSE(vl::app::ComboLocked(panel.DU_cmbSampleTime));
}

void TypeAName(PanelOpenedWhileConnectingTest& t)
{
    PanelOpenedWhileConnectingTest::Type(t.Ethernet().VL_txtVLName, QStringLiteral("Typed-Name"));
}

void PickABaudRate(PanelOpenedWhileConnectingTest& t)
{
    QComboBox* rates = t.Serial().SC_cboBaudRate;
    rates->setCurrentIndex(rates->findText(QStringLiteral("38400")));
}

void AddAProfile(PanelOpenedWhileConnectingTest& t)
{
    t.EnterTypedProfile();
    t.Wireless().WC_cmdOK->click();
    EXPECT_EQ(t.Wireless().WC_cboCurrentProfile->currentText(), QStringLiteral("Typed"));
}

const PanelRow kRows[] = {
    {"EthernetWhileConnecting", Phase::Connecting, "mnuViewEthernetConfiguration", Qt::Key_E, kNoStep,
     ShowsTheUnitsName, TypeAName, [](clsParameter_1& par) { par.set_strVL_Name(QStringLiteral("Typed-Name")); }},
    {"EthernetWhileInitializing", Phase::Initializing, "mnuViewEthernetConfiguration", Qt::Key_unknown, kNoStep,
     ShowsTheUnitsName, TypeAName, [](clsParameter_1& par) { par.set_strVL_Name(QStringLiteral("Typed-Name")); }},
    // Measured: the save switched the unit's serial port off.
    {"SerialWhileConnecting", Phase::Connecting, "mnuViewSerialConfiguration", Qt::Key_O, kNoStep,
     ShowsTheUnitsPortEnabled, PickABaudRate, [](clsParameter_1& par) { par.set_lngBaud_Rate_1(38400); }},
    {"SerialWhileInitializing", Phase::Initializing, "mnuViewSerialConfiguration", Qt::Key_unknown, kNoStep,
     ShowsTheUnitsPortEnabled, PickABaudRate, [](clsParameter_1& par) { par.set_lngBaud_Rate_1(38400); }},
    // Measured: a plain panel switch counted the record as changed, and a save then wrote it.
    {"SerialWhileConnectingThenAPlainSwitch", Phase::Connecting, "mnuViewSerialConfiguration", Qt::Key_unknown, kNoStep,
     ShowsTheUnitsPortEnabled,
     [](PanelOpenedWhileConnectingTest& t) {
         t.Choose("mnuViewGeneralInformation");
         EXPECT_FALSE(t.window->gobjVL()->ParameterChanged()) << "a switch with nothing edited";
     },
     {}},
    // Measured: the profile added and chosen was not written, and the save reported success.
    {"WirelessWhileConnecting", Phase::Connecting, "mnuViewWirelessConfiguration", Qt::Key_W, kNoStep,
     ShowsTheUnitsProfile, AddAProfile, TypedProfile},
    {"WirelessWhileInitializing", Phase::Initializing, "mnuViewWirelessConfiguration", Qt::Key_unknown, kNoStep,
     ShowsTheUnitsProfile, AddAProfile, TypedProfile},
    // A profile added while connecting and stored once connected: the panel then shows the unit's
    // profile, and the operator's choice of the new one is what the save writes.
    {"WirelessAddOpenWhileConnecting", Phase::Connecting, "mnuViewWirelessConfiguration", Qt::Key_unknown,
     [](PanelOpenedWhileConnectingTest& t) { t.EnterTypedProfile(); },
     [](PanelOpenedWhileConnectingTest& t) {
         t.Wireless().WC_cmdOK->click();
         ShowsTheUnitsProfile(t);
     },
     [](PanelOpenedWhileConnectingTest& t) {
         QComboBox* profiles = t.Wireless().WC_cboCurrentProfile;
         profiles->setCurrentIndex(profiles->findText(QStringLiteral("Typed")));
         emit profiles->activated(profiles->currentIndex());
     },
     TypedProfile},
    // No record is edited here: the unit samples, and a save writes nothing it did not hold.
    {"DiagnosticWhileConnecting", Phase::Connecting, "mnuViewDiagnosticsUtility", Qt::Key_D, kNoStep, SamplesTheUnit,
     [](PanelOpenedWhileConnectingTest&) {}, {}},
};

TEST_P(PanelOpenedWhileConnectingTest, TheUnitGetsWhatWasTypedAndNothingElse)
{
    const PanelRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss sip") + DeviceIP(1)));
    window->activateWindow();
    ASSERT_NO_FATAL_FAILURE(OpenDuring(row));
    ASSERT_TRUE(WaitUntil([this] { return ConnectedTo(1); }, 20000)) << "the unit did not connect";
    const QByteArray before = UnitRecord(*unit);

    ASSERT_NO_FATAL_FAILURE(row.showsTheUnit(*this));
    ASSERT_NO_FATAL_FAILURE(row.edit(*this));
    ASSERT_NO_FATAL_FAILURE(Save());

    // The fields in which the unit's record differs from its record before plus the edit. The
    // bytes past the last field hold no setting (the simulator leaves them erased; a save writes
    // them as the program's images hold them).
    QStringList differing = ChangedParameterFields(WithEdit(before, row.typed), UnitRecord(*unit));
    differing.removeAll(QStringLiteral("bytes after the record"));
    EXPECT_EQ(differing, QStringList());
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelOpenedWhileConnectingTest, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
