// A fill of the records held for the connected unit: what it puts back and when. Exactly the
// bytes and the changed flag there were when it opened (fields that read repaired, a panel's
// apply and all three records included), unless its save succeeded; every fill open at once,
// the first one's contents last; and never into another connection's records. Save Settings'
// own copy into the records is such a fill. A look puts back what reads repaired, the same way.

#include "program/HeldRecords.h"

#include "editor/SaveSettings.h"
#include "program/AppState.h"

#include "sim/Fault.h"
#include "sim/RecordScope.h"

#include "tests/app/editor/EditorOnSimDevice.h"

#include <vl_link/clsDefaults.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace vl::test {
namespace {

using vl::app::HeldRecordsFill;

const QString kSecondDeviceIP = QStringLiteral("10.77.0.32");

// Every byte of the three images and the changed flag.
struct HeldState {
    BootImage boot;
    ParImage par1;
    ParImage par2;
    bool changed;

    static HeldState Now() { return {bytBootImage, bytPar1Image, bytPar2Image, blnParameterChanged}; }
    bool operator==(const HeldState&) const = default;
};

class HeldRecordsTest : public EditorOnSimDevice {
protected:
    // A fill's writes: one field of each record, among them a serial destination whose bytes read
    // erased (shown repaired), so that only a byte copy gives them back.
    void Fill(const QString& name)
    {
        Par().set_strVL_Name(name);
        Par().set_strSerial_IP_1(QStringLiteral("10.9.9.9"));
        controller->Boot_Block()->set_strModel_Name(name);
        controller->Defaults()->set_strGateway(QStringLiteral("10.9.9.1"));
    }

    // The records as read, with an erased serial destination and a panel's apply of the name.
    void LoadAppliedRecords(bool changed)
    {
        LoadRecords([](clsParameter_1& par, clsBoot_Block&) {
            for (qint32 byte = 0; byte < 4; ++byte)
                *ImageByte(Which_Par1, 1, 476 - kImagePageSize + byte) = 0xFF;
            par.set_strVL_Name(QStringLiteral("Applied On A Panel"));
        });
        blnParameterChanged = changed;
    }
};

TEST_F(HeldRecordsTest, APutBackLeavesEveryByteAndTheChangedFlagAsTheyWere)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed before the fill" : "nothing changed before the fill");
        LoadAppliedRecords(changed);
        const HeldState held = HeldState::Now();
        HeldRecordsFill fill(controller.get());
        Fill(QStringLiteral("Nobody Chose This"));
        ASSERT_TRUE(blnParameterChanged);

        fill.PutBack();

        EXPECT_TRUE(HeldState::Now() == held) << "fields changed: " << ChangedFields().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(controller->ParameterChanged(), changed);
        EXPECT_EQ(*ImageByte(Which_Par1, 1, 476 - kImagePageSize), 0xFF) << "the erased destination";
        EXPECT_EQ(Par().strVL_Name(), QStringLiteral("Applied On A Panel"));
    }
}

// A look shows what the reads give (fields that read erased, repaired) and leaves every byte and the
// changed flag as they were when it opened; looks nest, and a look inside a fill leaves the fill's
// writes to the fill.
TEST_F(HeldRecordsTest, ALookShowsRepairedValuesAndLeavesTheRecordsAsTheyWere)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed before the look" : "nothing changed before the look");
        LoadRecords([](clsParameter_1& par, clsBoot_Block&) {
            EraseLaterParameterFields();
            par.set_strVL_Name(QStringLiteral("Applied On A Panel"));
        });
        blnParameterChanged = changed;
        const HeldState held = HeldState::Now();
        {
            const vl::app::HeldRecordsLook look(controller.get());
            EXPECT_EQ(Par().strSerial_Mask_1(), QStringLiteral("255.255.255.0"));
            EXPECT_TRUE(blnParameterChanged) << "the record's repair";
            {
                const vl::app::HeldRecordsLook inner(controller.get());
                EXPECT_EQ(Par().lngACKTimer(), 324);
            }
            EXPECT_EQ(Par().lngACKTimer(), 324) << "the inner look put back only its own reads";
        }
        EXPECT_TRUE(HeldState::Now() == held) << "fields changed: " << ChangedFields().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(controller->ParameterChanged(), changed);
    }

    LoadRecords([](clsParameter_1&, clsBoot_Block&) { EraseLaterParameterFields(); });
    const HeldState held = HeldState::Now();
    HeldRecordsFill fill(controller.get());
    Fill(QStringLiteral("The Save's Own"));
    const HeldState filled = HeldState::Now();
    {
        const vl::app::HeldRecordsLook look(controller.get());
        EXPECT_EQ(Par().strSerial_Mask_1(), QStringLiteral("255.255.255.0"));
        EXPECT_FALSE(HeldState::Now() == filled) << "the read repaired";
    }
    EXPECT_TRUE(HeldState::Now() == filled);
    fill.PutBack();
    EXPECT_TRUE(HeldState::Now() == held);
}

// How a fill ends: by its flow's word, or by going out of scope.
struct EndCase {
    const char* name;
    std::function<void(HeldRecordsFill&)> end;
    bool putBack;
};

TEST_F(HeldRecordsTest, OnlyASaveThatSucceededKeepsTheFill)
{
    const EndCase rows[] = {
        {"put back", [](HeldRecordsFill& fill) { fill.PutBack(); }, true},
        {"abandoned", [](HeldRecordsFill&) {}, true},
        {"saved", [](HeldRecordsFill& fill) { fill.Saved(); }, false},
        {"saved, then put back", [](HeldRecordsFill& fill) { fill.Saved(); fill.PutBack(); }, false},
    };
    for (const EndCase& row : rows) {
        SCOPED_TRACE(row.name);
        LoadAppliedRecords(false);
        const HeldState held = HeldState::Now();
        std::optional<HeldState> filled;
        {
            HeldRecordsFill fill(controller.get());
            Fill(QStringLiteral("Saved Name"));
            filled = HeldState::Now();
            row.end(fill);
        }
        EXPECT_TRUE(HeldState::Now() == (row.putBack ? held : *filled));
    }
}

// Finish fills, then the save fills its own: the save's put-back brings back what was there before
// the first fill at once; each fill puts back once.
TEST_F(HeldRecordsTest, APutBackPutsBackEveryFillOpenTheFirstOnesContentsLast)
{
    LoadAppliedRecords(false);
    const HeldState held = HeldState::Now();
    HeldRecordsFill outer(controller.get());
    Fill(QStringLiteral("The Wizard's Name"));
    {
        HeldRecordsFill inner(controller.get());
        Par().set_lngWhich_MAC(0);
        inner.PutBack();
        EXPECT_TRUE(HeldState::Now() == held);
    }
    EXPECT_TRUE(HeldState::Now() == held);
    Par().set_strVL_Name(QStringLiteral("Applied Afterwards"));
    const HeldState afterwards = HeldState::Now();
    outer.PutBack();
    EXPECT_TRUE(HeldState::Now() == afterwards);
}

// The connection a fill opened in ended before its put-back: what the records hold then is
// another connection's, or no unit's, and stays as it is.
class HeldRecordsConnectionTest : public HeldRecordsTest {
public:
    bool Reconnect(const QString& ip) { return ReconnectTo(ip); }
    bool Disconnect()
    {
        controller->Disconnect();
        return !Connected();
    }

protected:
    void SetUp() override
    {
        HeldRecordsTest::SetUp();
        if (HasFatalFailure())
            return;
        second = StartSimDevice(kSecondDeviceIP, 1);
        ASSERT_TRUE(second->IsOn());
    }

    void TearDown() override
    {
        HeldRecordsTest::TearDown();
        second.reset();
    }

    std::unique_ptr<vl::sim::Device> second;
};

TEST_F(HeldRecordsConnectionTest, NothingIsPutBackIntoAnotherConnectionsRecords)
{
    using T = HeldRecordsConnectionTest;
    const struct {
        const char* name;
        bool openedConnected;
        std::function<bool(T&)> then;  // false: the situation could not be made
    } rows[] = {
        {"the same unit connected again", true, [](T& t) { return t.Reconnect(kDeviceIP); }},
        {"another unit connected", true, [](T& t) { return t.Reconnect(kSecondDeviceIP); }},
        {"the link lost", true, [](T& t) { return t.Disconnect(); }},
        {"opened with no connection, a unit connected since", false, [](T& t) { return t.Reconnect(kDeviceIP); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.openedConnected)
            ASSERT_TRUE(Connected() || Reconnect(kDeviceIP));
        else
            ASSERT_TRUE(Disconnect());
        HeldRecordsFill fill(controller.get());
        Fill(QStringLiteral("Another Connection's"));
        ASSERT_TRUE(row.then(*this));
        // What the new connection holds, an edit of its own included.
        if (Connected())
            Par().set_strGateway(QStringLiteral("10.8.8.8"));
        const HeldState now = HeldState::Now();

        fill.PutBack();

        EXPECT_TRUE(HeldState::Now() == now);
    }
}

// A look over a connection that ended before it closed puts nothing into the next one.
TEST_F(HeldRecordsConnectionTest, ALookPutsNothingIntoAnotherConnectionsRecords)
{
    std::optional<vl::app::HeldRecordsLook> look;
    look.emplace(controller.get());
    ASSERT_TRUE(Reconnect(kSecondDeviceIP));
    Par().set_strGateway(QStringLiteral("10.8.8.8"));
    const HeldState now = HeldState::Now();

    look.reset();

    EXPECT_TRUE(HeldState::Now() == now);
}

// Save Settings copies the device-related options into the record and clears the WEP keys when
// WEP is off, only for its write: a write that fails leaves the record as the save found it,
// already when its box says so; the next save that succeeds copies them again.
TEST_F(HeldRecordsTest, SaveSettingsPutsBackItsOwnCopyWhenItsWriteFails)
{
    vl::app::ProgramOptions& options = vl::app::ProgramState().options;
    options.glngWhichMAC = 2;
    options.glngEthernetMode = 3;
    options.glngAntenna = 1;
    options.glngSerialMode = 0;
    LoadRecords([](clsParameter_1& par, clsBoot_Block&) {
        par.set_lngWEP_Status(0);
        par.set_lngWEP_Length(1, 5);
        par.set_strWEP_Key(1, QStringLiteral("abcde"));
        par.set_lngSerial_MTU_Size_1(256);
        par.set_lngEthernet_Mode(0);
    });
    const HeldState held = HeldState::Now();
    vl::app::SettingsHost host;
    host.controller = [this] { return controller.get(); };
    vl::app::SettingsActions settings(host);
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("refuse-erase")));
    // Every erase refused: the box says the save could not start (it warned of factory defaults
    // before).
    boxes.expect(QStringLiteral("The save could not start: nothing was erased or written."), vbOK,
                 [&held] { EXPECT_TRUE(HeldState::Now() == held) << "inside the save's box"; });

    EXPECT_FALSE(settings.SaveSettings());

    EXPECT_TRUE(HeldState::Now() == held) << "fields changed: " << ChangedFields().join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(controller->ParameterChanged());
    ASSERT_TRUE(Connected());

    device->ClearFaults();
    EXPECT_TRUE(settings.SaveSettings());
    const QByteArray flash = device->GetFlash().Area(2);
    vl::sim::RecordScope scope;
    for (std::size_t page = 0; page < 3; ++page)
        std::copy_n(reinterpret_cast<const quint8*>(flash.constData()) + page * kImagePageSize, kImagePageSize,
                    bytPar1Image[page].begin());
    const clsParameter_1 written;
    EXPECT_EQ(written.lngWhich_MAC(), 2);
    EXPECT_EQ(written.lngEthernet_Mode(), 3);
    EXPECT_EQ(written.lngInternal_Antenna(), 1);
    EXPECT_EQ(written.lngSerial_MTU_Size_1(), 0);
    EXPECT_EQ(written.lngWEP_Length(1), 0);
}

// A value the record holds already is not written again, so it marks nothing changed: a MAC
// address text too, which the field writer would count as a change every time.
TEST_F(HeldRecordsTest, AValueTheRecordHoldsIsNotWrittenAgain)
{
    const struct {
        const char* name;
        const char* property;
        QVariant value;
        bool written;
    } rows[] = {
        {"the MAC address the field holds", "strPartner_Mac_Address", QStringLiteral("00:A0:F8:12:34:56"), false},
        {"another MAC address", "strPartner_Mac_Address", QStringLiteral("08:0C:14:55:AA:A5"), true},
        {"the number the field holds", "lngDHCP_Direction", 1, false},
        {"another number", "lngDHCP_Direction", 2, true},
        {"the text the field holds", "strVL_Name", QStringLiteral("Held"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoadRecords([](clsParameter_1& par, clsBoot_Block&) {
            par.set_strPartner_Mac_Address(QStringLiteral("00:A0:F8:12:34:56"));
            par.set_lngDHCP_Direction(1);
            par.set_strVL_Name(QStringLiteral("Held"));
        });
        EXPECT_EQ(vl::app::WriteHeldField(Par(), row.property, row.value), row.written);
        EXPECT_EQ(Par().Property(QLatin1String(row.property)).toString(), row.value.toString());
        EXPECT_EQ(ChangedFields(), row.written ? QStringList{QString::fromLatin1(row.property)} : QStringList{});
        EXPECT_EQ(controller->ParameterChanged(), row.written);
    }
}

// A control counts as changed when its value differs from the one it had when the window last
// loaded it, whatever happened in between; every control counts as changed before a load.
TEST(ControlsAsLoadedTest, AControlIsChangedWhenItsValueDiffersFromTheLoadedOne)
{
    QWidget window;
    auto* box = new QLineEdit(QStringLiteral("OfficeNet"), &window);
    auto* list = new QComboBox(&window);
    list->addItems({QStringLiteral("Client"), QStringLiteral("Server")});
    auto* check = new QCheckBox(&window);
    check->setTristate(true);
    check->setCheckState(Qt::PartiallyChecked);
    auto* option = new QRadioButton(&window);
    auto* other = new QLineEdit(&window);
    vl::app::ControlsAsLoaded shown({box, list, check, option});
    EXPECT_TRUE(shown.Changed()) << "nothing loaded yet";
    shown.Loaded();
    EXPECT_FALSE(shown.Changed());
    EXPECT_TRUE(shown.Changed({other})) << "a control the window did not name";

    const struct {
        const char* name;
        QWidget* control;
        std::function<void()> change;
        std::function<void()> back;
    } rows[] = {
        {"a box's text", box, [&] { box->setText(QStringLiteral("Yard")); }, [&] { box->setText(QStringLiteral("OfficeNet")); }},
        {"another text at the same entry of a list", list, [&] { list->setItemText(0, QStringLiteral("UDP")); },
         [&] { list->setItemText(0, QStringLiteral("Client")); }},
        {"another entry of a list", list, [&] { list->setCurrentIndex(1); }, [&] { list->setCurrentIndex(0); }},
        {"a check box's third state left", check, [&] { check->setCheckState(Qt::Checked); },
         [&] { check->setCheckState(Qt::PartiallyChecked); }},
        {"an option button", option, [&] { option->setChecked(true); }, [&] { option->setChecked(false); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        EXPECT_TRUE(shown.Changed());
        EXPECT_TRUE(shown.Changed({row.control}));
        EXPECT_FALSE(shown.Changed({row.control == box ? static_cast<QWidget*>(list) : box}));
        row.back();
        EXPECT_FALSE(shown.Changed()) << "changed and changed back";
    }
}

}  // namespace
}  // namespace vl::test
