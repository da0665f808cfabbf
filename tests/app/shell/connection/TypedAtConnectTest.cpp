// What the operator types into a configuration panel in the first moments of a connection to a
// unit that answers its status late, through the main window over a simulated unit: the panel is
// opened as soon as the status bar says the unit is initialized, and the operator types as soon as
// the panel takes input, then stays on the page until the unit has answered the status it owed.
// What was typed stays on the page and is what Save Settings writes.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"
#include "tests/support/TypeText.h"

#include "editor/EthernetPanel.h"
#include "editor/SerialPanel.h"
#include "editor/WirelessPanel.h"
#include "program/Panels.h"

#include "sim/Fault.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsParameter_1.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <string>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

class TypedAtConnectTest;

struct TypedRow {
    const char* name;
    int statusLateMs;      // how late the unit answers every status request
    const char* viewItem;  // the panel, from the View menu
    QWidget* (*field)(TypedAtConnectTest&);         // what the operator waits for to take input
    void (*type)(TypedAtConnectTest&);              // the operator's edit
    bool (*shown)(TypedAtConnectTest&);             // the panel still shows the edit
    bool (*saved)(const clsParameter_1&);           // the unit's records hold the edit
};

void PrintTo(const TypedRow& row, std::ostream* os) { *os << row.name; }

class TypedAtConnectTest : public MainWindowOnSimulator, public ::testing::WithParamInterface<TypedRow> {
public:
    vl::app::EthernetPanel& Ethernet() { return *window->Ethernet(); }
    vl::app::SerialPanel& Serial() { return *window->Serial(); }
    vl::app::WirelessPanel& Wireless() { return *window->Wireless(); }
};

const QString kTypedName = QStringLiteral("Typed-Name");
const QString kTypedRate = QStringLiteral("38400");
const QString kTypedProfile = QStringLiteral("Typed");

QWidget* NameBox(TypedAtConnectTest& t) { return t.Ethernet().VL_txtVLName; }
void TypeAName(TypedAtConnectTest& t) { ReplaceByTyping(t.Ethernet().VL_txtVLName, kTypedName); }
bool ShowsTheName(TypedAtConnectTest& t) { return t.Ethernet().VL_txtVLName->text() == kTypedName; }
bool HoldsTheName(const clsParameter_1& par) { return par.strVL_Name() == kTypedName; }

QWidget* RateList(TypedAtConnectTest& t) { return t.Serial().SC_cboBaudRate; }
void PickARate(TypedAtConnectTest& t)
{
    QComboBox* rates = t.Serial().SC_cboBaudRate;
    rates->setFocus();
    rates->setCurrentIndex(rates->findText(kTypedRate));
    emit rates->activated(rates->currentIndex());
}
bool ShowsTheRate(TypedAtConnectTest& t) { return t.Serial().SC_cboBaudRate->currentText() == kTypedRate; }
bool HoldsTheRate(const clsParameter_1& par) { return par.lngBaud_Rate_1() == kTypedRate.toInt(); }

QWidget* AddButton(TypedAtConnectTest& t) { return t.Wireless().WC_cmdAdd; }
// A profile added and kept: its name and network typed, then OK.
void AddAProfile(TypedAtConnectTest& t)
{
    vl::app::WirelessPanel& panel = t.Wireless();
    panel.WC_cmdAdd->click();
    ReplaceByTyping(panel.WC_txtProfileName, kTypedProfile);
    panel.WC_cboNetworkName->setFocus();
    panel.WC_cboNetworkName->lineEdit()->selectAll();
    QTest::keyClicks(panel.WC_cboNetworkName->lineEdit(), QStringLiteral("TypedNet"));
    panel.WC_cmdOK->click();
}
bool ShowsTheProfile(TypedAtConnectTest& t) { return t.Wireless().WC_cboCurrentProfile->currentText() == kTypedProfile; }
bool HoldsTheProfile(const clsParameter_1& par)
{
    return par.strProfile_Name() == kTypedProfile && par.strNetwork_Name() == QStringLiteral("TypedNet");
}

TEST_P(TypedAtConnectTest, WhatWasTypedStaysAndIsSaved)
{
    const TypedRow& row = GetParam();
    AddUnit(1, [](vl::sim::DeviceConfig& config) { config.rebootMs = 300; });
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    Unit(1).SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=%1,value=%2").arg(proto::Cmd_Status).arg(row.statusLateMs)));
    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss sip") + DeviceIP(1)));
    window->activateWindow();

    // The operator opens the panel as soon as the unit shows as initialized, and types as soon
    // as the field takes input. The connection's set-up waits for the unit with the events
    // running, so the operator's hands are a timer, which runs inside those waits as typing does.
    bool opened = false;
    bool typed = false;
    QTimer hands;
    QObject::connect(&hands, &QTimer::timeout, [&] {
        if (!opened && window->StatusText(2) == QLatin1String("Initialized")) {
            opened = true;
            Choose(row.viewItem);
        }
        if (opened && !typed && row.field(*this)->isEnabled() && row.field(*this)->isVisible()) {
            typed = true;
            hands.stop();
            row.type(*this);
            EXPECT_TRUE(row.shown(*this)) << "the edit did not take";
        }
    });
    hands.start(10);
    ASSERT_TRUE(WaitUntil([&] { return typed; }, 20000)) << "the panel never took input";
    hands.stop();

    // The operator stays on the page until the status the unit owed has come, and a while more.
    QTest::qWait(row.statusLateMs + 1500);
    EXPECT_TRUE(row.shown(*this)) << "the panel was filled again under the operator's hands";

    Choose("mnuCommandsSaveSettings");
    ASSERT_TRUE(WaitUntil([this] { return Unit(1).Boots() == 2 && ConnectedTo(1); }, 30000)) << "the unit did not come back";
    EXPECT_TRUE(row.saved(*window->gobjVL()->Parameter_1())) << "the save did not write what was typed";
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
}

const TypedRow kRows[] = {
    {"EthernetStatusTwoSecondsLate", 2000, "mnuViewEthernetConfiguration", NameBox, TypeAName, ShowsTheName, HoldsTheName},
    {"EthernetStatusSixSecondsLate", 6000, "mnuViewEthernetConfiguration", NameBox, TypeAName, ShowsTheName, HoldsTheName},
    {"SerialStatusTwoSecondsLate", 2000, "mnuViewSerialConfiguration", RateList, PickARate, ShowsTheRate, HoldsTheRate},
    {"SerialStatusSixSecondsLate", 6000, "mnuViewSerialConfiguration", RateList, PickARate, ShowsTheRate, HoldsTheRate},
    {"WirelessStatusTwoSecondsLate", 2000, "mnuViewWirelessConfiguration", AddButton, AddAProfile, ShowsTheProfile,
     HoldsTheProfile},
    {"WirelessStatusSixSecondsLate", 6000, "mnuViewWirelessConfiguration", AddButton, AddAProfile, ShowsTheProfile,
     HoldsTheProfile},
};

INSTANTIATE_TEST_SUITE_P(Panels, TypedAtConnectTest, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
