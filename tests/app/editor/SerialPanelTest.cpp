// The serial panel over the records of a controller connected to a simulated device, the records
// shaped by each case and the connection as the main window gives it: which controls a device
// and build level make usable, the four transport cases, the port and address checks with the
// reserved-port question, what the apply step writes, and that a visit that edits nothing changes
// nothing.

#include "editor/SerialPanel.h"

#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include "tests/app/editor/EditorOnSimDevice.h"
#include "tests/support/AddressEntryRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace vl::test {
namespace {

using vl::app::ComboLocked;
using vl::app::FieldMarkedRefused;
using vl::app::SerialPanel;
using vl::app::TextBoxLocked;

const QString kReservedPort = QStringLiteral("Port numbers between 0 and 1024 are reserved for various protocols.");

enum Transport : qint32 { Tcp = 0, Udp = 1, Broadcast = 2 };
enum Role : qint32 { Server = 0, Client = 1 };

// The device as its download leaves the records: its board, its firmware's build level and port
// 1's settings; and whether the main window counts it as connected.
struct DeviceRecords {
    bool connected = true;
    qint32 level = 8;
    qint32 jack1 = 1;
    qint32 jack2 = 0;
    QString partNumber = QStringLiteral("VL-PCB-400");
    qint32 serialType = 1;
    qint32 enabled = 1;
    qint32 baud = 9600;
    qint32 dataBits = 8;
    qint32 stopBits = 1;
    qint32 parity = 0;
    qint32 type = Tcp;
    qint32 role = Server;
    qint32 packet = 0;
    std::optional<qint32> packetOut;  // none: the same as `packet`
    qint32 sourcePort = 5000;
    qint32 destinationPort = 5000;
    QString address = QStringLiteral("10.0.0.5");
    // The record's fields after its end tag read erased flash (a unit written by older firmware).
    bool laterFieldsErased = false;
};

DeviceRecords With(const std::function<void(DeviceRecords&)>& change)
{
    DeviceRecords records;
    change(records);
    return records;
}

// What the operator can use on the panel.
struct Usable {
    bool checkBox;
    bool lineLists;
    bool transportLists;
    friend bool operator==(const Usable&, const Usable&) = default;
};

void PrintTo(const Usable& u, std::ostream* out)
{
    *out << "{checkBox " << u.checkBox << ", lineLists " << u.lineLists << ", transportLists " << u.transportLists << "}";
}

class SerialPanelTest : public EditorOnSimDevice {
protected:
    void SetUp() override
    {
        EditorOnSimDevice::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        vl::app::SerialPanelHost host;
        // As the main window gives it: the controller in every state; a row's "not connected" and
        // the old wiring (nothing unless connected) give none.
        host.controller = [this]() -> clsEthernetController* {
            if (!records.connected || (!controllerWhileNotConnected && !Connected()))
                return nullptr;
            return controller.get();
        };
        host.glngFirmwareBuildLevel = [this] { return records.level; };
        host.selectedVLIP = [] { return kDeviceIP; };
        panel = std::make_unique<SerialPanel>(host);
        panel->show();
    }

    void TearDown() override
    {
        panel.reset();
        EditorOnSimDevice::TearDown();
    }

    // The records as the download left them, then shaped by `d`; nothing counts as changed yet.
    void Load(const DeviceRecords& d)
    {
        records = d;
        LoadRecords([&d](clsParameter_1& par, clsBoot_Block& boot) {
            boot.set_lngPop_Serial_Jack_1(d.jack1);
            boot.set_lngPop_Serial_Jack_2(d.jack2);
            boot.set_strPart_Number_PCB(d.partNumber);
            boot.set_lngSerial_Type_1(d.serialType);
            par.set_lngPort_Enabled_1(d.enabled);
            par.set_lngBaud_Rate_1(d.baud);
            par.set_lngData_Bits_1(d.dataBits);
            par.set_lngStop_Bits_1(d.stopBits);
            par.set_lngParity_Bit_1(d.parity);
            par.set_lngSerial_Transport_Type_1(d.type);
            par.set_lngSerial_Transport_Role_1(d.role);
            par.set_lngSerial_Packet_Type_In_1(d.packet);
            par.set_lngSerial_Packet_Type_Out_1(d.packetOut.value_or(d.packet));
            par.set_lngSerial_Source_Port_1(d.sourcePort);
            par.set_lngSerial_Destination_Port_1(d.destinationPort);
            par.set_strSerial_IP_1(d.address);
            if (d.laterFieldsErased)
                EraseLaterParameterFields();
        });
    }

    // The panel switch entering the panel.
    void Enter(const DeviceRecords& d)
    {
        Load(d);
        panel->SC_LoadSettings();
    }

    bool Apply()
    {
        bool ok = false;
        panel->SC_ApplySettings(ok);
        return ok;
    }

    // The destination address the record holds, from its bytes: looking at it repairs nothing.
    QString StoredDestinationAddress() const
    {
        const FieldDescriptor* field = Par().FindField("strSerial_IP_1");
        if (Par1RecordBytes().mid(field->offset, 4) == QByteArray(4, '\xFF'))
            return QStringLiteral("255.255.255.255");
        return Par().strSerial_IP_1();
    }

    Usable WhatIsUsable() const
    {
        const SerialPanel& p = *panel;
        const bool lines = !ComboLocked(p.SC_cboBaudRate) && !ComboLocked(p.SC_cboDataBits) &&
                           !ComboLocked(p.SC_cboStopBits) && !ComboLocked(p.SC_cboParityBit);
        const bool transport = !ComboLocked(p.SC_cboTransportType) && !ComboLocked(p.SC_cboTransportRole) &&
                               !ComboLocked(p.SC_cboPacketType);
        return {p.SC_chkPortEnabled->isEnabled(), lines, transport};
    }

    // Every box that takes typing, by name.
    QStringList UnlockedBoxes() const
    {
        QStringList names;
        for (const QLineEdit* box : {panel->SC_txtSourceIPAddress, panel->SC_txtSourcePortNumber,
                                     panel->SC_txtDestinationIPAddress, panel->SC_txtDestinationPortNumber})
            if (!TextBoxLocked(box))
                names << box->objectName();
        return names;
    }

    // The operator's typing replaces the box's text.
    static void Type(QLineEdit* box, const QString& text)
    {
        ASSERT_FALSE(TextBoxLocked(box)) << box->objectName().toStdString() << " is locked";
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        ASSERT_EQ(box->text(), text);
    }

    // The operator's choice of an entry.
    static void Pick(QComboBox* list, const QString& entry)
    {
        ASSERT_FALSE(ComboLocked(list)) << list->objectName().toStdString() << " is locked";
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
    }

    QString RedLabels() const
    {
        QStringList red;
        for (const std::size_t index : {1U, 2U, 3U, 4U, 5U, 6U, 8U, 9U, 10U, 11U})
            if (FieldMarkedRefused(panel->SC_lbl[index]))
                red << QStringLiteral("SC_lbl(%1)").arg(index);
        return red.join(u' ');
    }

    std::unique_ptr<SerialPanel> panel;
    DeviceRecords records;
    bool controllerWhileNotConnected = true;
};

TEST_F(SerialPanelTest, TheDeviceAndItsBuildLevelDecideWhatCanBeEdited)
{
    const struct {
        const char* name;
        DeviceRecords device;
        Usable usable;
        bool checked;
        qint32 enableAfterLoad;
        QStringList writtenByApply = {};
    } rows[] = {
        {"not connected: nothing", With([](DeviceRecords& d) { d.connected = false; }), {false, false, false}, false, 1},
        // A port not fitted is shown switched off; its record keeps the unit's own enable.
        {"no port fitted: shown switched off",
         With([](DeviceRecords& d) { d.jack1 = 0; }), {false, false, false}, false, 1},
        {"erased jack fields count as not fitted", With([](DeviceRecords& d) { d.jack1 = d.jack2 = -1; }), {false, false, false}, false, 1},
        {"a 502 board below level 5 has no port",
         With([](DeviceRecords& d) { d.jack1 = 0; d.partNumber = QStringLiteral("PCB-502-A"); d.level = 4; }),
         {false, false, false}, false, 1},
        {"a 502 board at level 5 has one, but jack 1 is not fitted: shown, all locked",
         With([](DeviceRecords& d) { d.jack1 = 0; d.partNumber = QStringLiteral("PCB-502-A"); d.level = 5; }),
         {false, false, false}, true, 1},
        {"only jack 2 fitted: shown, all locked", With([](DeviceRecords& d) { d.jack1 = 0; d.jack2 = 1; }),
         {false, false, false}, true, 1},
        {"port 1 of another serial type: shown, all locked", With([](DeviceRecords& d) { d.serialType = 2; }),
         {false, false, false}, true, 1},
        {"level 0, port enabled: line settings only", With([](DeviceRecords& d) { d.level = 0; }), {false, true, false}, true, 1},
        {"level 0, port disabled: nothing", With([](DeviceRecords& d) { d.level = 0; d.enabled = 0; }), {false, false, false}, false, 0},
        {"level 1, port enabled: everything", With([](DeviceRecords& d) { d.level = 1; }), {true, true, true}, true, 1},
        {"level 8, port disabled: only the check box", With([](DeviceRecords& d) { d.enabled = 0; }), {true, false, false}, false, 0},
        {"firmware outside the table passes every level", With([](DeviceRecords& d) { d.level = 65535; }), {true, true, true}, true, 1},
        {"an erased enable shows the port disabled and stays as it is", With([](DeviceRecords& d) { d.enabled = -1; }),
         {true, false, false}, false, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        panel->SC_LeavePanel();
        Enter(row.device);
        EXPECT_EQ(WhatIsUsable(), row.usable);
        EXPECT_EQ(panel->SC_chkPortEnabled->isChecked(), row.checked);
        EXPECT_EQ(Par().lngPort_Enabled_1(), row.enableAfterLoad);
        if (!row.usable.transportLists) {
            EXPECT_EQ(UnlockedBoxes(), QStringList());
        }
        // What is shown is what the record holds, wherever the panel shows it.
        if (row.device.connected && row.checked && row.device.level >= 1) {
            EXPECT_EQ(panel->SC_cboBaudRate->currentText(), QStringLiteral("9600"));
        }

        // Whatever cannot be edited is not written either.
        before = Par1RecordBytes();
        EXPECT_TRUE(Apply());
        EXPECT_EQ(ChangedFields(), row.writtenByApply);
    }
}

TEST_F(SerialPanelTest, BelowLevelOneTheLineSettingsAreWrittenAndTheEnableNever)
{
    Enter(With([](DeviceRecords& d) { d.level = 0; }));
    Pick(panel->SC_cboBaudRate, QStringLiteral("19200"));
    Pick(panel->SC_cboParityBit, QStringLiteral("Even"));
    EXPECT_TRUE(Apply());
    EXPECT_EQ(ChangedFields(), (QStringList{QStringLiteral("lngBaud_Rate_1"), QStringLiteral("lngParity_Bit_1")}));
    EXPECT_EQ(Par().lngBaud_Rate_1(), 19200);
    EXPECT_EQ(Par().lngParity_Bit_1(), 2);

    // A value other than 0 or 1 stays as the device has it.
    panel->SC_LeavePanel();
    Enter(With([](DeviceRecords& d) { d.level = 0; d.enabled = 2; }));
    EXPECT_TRUE(Apply());
    EXPECT_EQ(Par().lngPort_Enabled_1(), 2);
    EXPECT_FALSE(controller->ParameterChanged());
}

TEST_F(SerialPanelTest, EachTransportCaseOffersItsFieldsAndWritesThem)
{
    const struct {
        const char* name;
        qint32 type;
        qint32 role;
        QStringList roles;
        QString selectedRole;
        QStringList unlocked;
        QString shownAddress;
        // The operator's entries; an empty text leaves the box as loaded.
        QString sourcePort;
        QString destinationAddress;
        QString destinationPort;
        // What the apply step writes.
        qint32 writtenPort;
        QString writtenAddress;
        qint32 writtenRole;
    } rows[] = {
        {"TCP server listens on the source port", Tcp, Server, {"Server", "Client"}, "Server",
         {"SC_txtSourcePortNumber"}, "10.0.0.5", "6000", "", "", 6000, "10.0.0.5", Server},
        {"TCP client connects to the destination", Tcp, Client, {"Server", "Client"}, "Client",
         {"SC_txtDestinationIPAddress", "SC_txtDestinationPortNumber"}, "10.0.0.5", "", "10.0.0.9", "7000", 7000,
         "10.0.0.9", Client},
        {"UDP sends to the destination, always as client", Udp, Server, {"Client"}, "Client",
         {"SC_txtDestinationIPAddress", "SC_txtDestinationPortNumber"}, "10.0.0.5", "", "10.0.0.7", "7001", 7001,
         "10.0.0.7", Client},
        {"broadcast sends to everyone on the destination port", Broadcast, Server, {"Client"}, "Client",
         {"SC_txtDestinationPortNumber"}, "255.255.255.255", "", "", "7002", 7002, "255.255.255.255", Client},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        panel->SC_LeavePanel();
        Enter(With([&](DeviceRecords& d) {
            d.type = row.type;
            d.role = row.role;
        }));
        QStringList roles;
        for (int i = 0; i < panel->SC_cboTransportRole->count(); ++i)
            roles << panel->SC_cboTransportRole->itemText(i);
        EXPECT_EQ(roles, row.roles);
        EXPECT_EQ(panel->SC_cboTransportRole->currentText(), row.selectedRole);
        EXPECT_EQ(UnlockedBoxes(), row.unlocked);
        EXPECT_EQ(panel->SC_txtDestinationIPAddress->text(), row.shownAddress);
        EXPECT_EQ(panel->SC_txtSourceIPAddress->text(), kDeviceIP);
        EXPECT_TRUE(TextBoxLocked(panel->SC_txtSourceIPAddress));

        if (!row.sourcePort.isEmpty())
            Type(panel->SC_txtSourcePortNumber, row.sourcePort);
        if (!row.destinationAddress.isEmpty())
            Type(panel->SC_txtDestinationIPAddress, row.destinationAddress);
        if (!row.destinationPort.isEmpty())
            Type(panel->SC_txtDestinationPortNumber, row.destinationPort);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(Apply());
        EXPECT_EQ(RedLabels(), QString());
        EXPECT_EQ(Par().lngSerial_Source_Port_1(), row.writtenPort);
        EXPECT_EQ(Par().lngSerial_Destination_Port_1(), row.writtenPort);
        EXPECT_EQ(StoredDestinationAddress(), row.writtenAddress);
        EXPECT_EQ(Par().lngSerial_Transport_Role_1(), row.writtenRole);
        EXPECT_EQ(Par().lngSerial_Transport_Type_1(), row.type);
        EXPECT_EQ(Par().lngPort_Enabled_1(), 1);
    }
}

// The panel's port rule: plain digits, 0 to 65535, a port below 1024 (0 included) asked for; what
// is checked is what is written.
TEST_F(SerialPanelTest, APortIsPlainDigitsFrom0To65535AndAReservedOneIsAskedFor)
{
    const struct {
        const char* name;
        QString text;
        std::optional<MsgBoxResult> question;  // the answer to the reserved-port question, when asked
        std::optional<qint32> written;         // nothing: the box is refused
    } rows[] = {
        {"1 is reserved: Yes", "1", vbYes, 1},
        {"80 is reserved: Yes", "80", vbYes, 80},
        {"1023 is reserved: Yes", "1023", vbYes, 1023},
        {"a reserved port answered No is refused", "80", vbNo, std::nullopt},
        {"1024 is the first free port", "1024", std::nullopt, 1024},
        {"65535 is the last port", "65535", std::nullopt, 65535},
        {"0 is reserved: Yes keeps it", "0", vbYes, 0},
        {"0 answered No is refused", "0", vbNo, std::nullopt},
        {"65536 is too large", "65536", std::nullopt, std::nullopt},
        {"-1 is no port", "-1", std::nullopt, std::nullopt},
        {"letters are no number", "abc", std::nullopt, std::nullopt},
        {"an empty box is no number", "", std::nullopt, std::nullopt},
        {"a fraction is refused, not rounded", "1023.6", std::nullopt, std::nullopt},
        {"an exponent is refused", "1e3", std::nullopt, std::nullopt},
        {"a blank before the digits is refused", " 80", std::nullopt, std::nullopt},
        {"a plus sign is refused", "+80", std::nullopt, std::nullopt},
        {"a hexadecimal prefix is refused", "&H50", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        panel->SC_LeavePanel();
        Enter(DeviceRecords{});
        Pick(panel->SC_cboBaudRate, QStringLiteral("38400"));
        Type(panel->SC_txtSourcePortNumber, row.text);
        ASSERT_FALSE(HasFatalFailure());
        const std::size_t shownBefore = boxes.shown().size();
        if (row.question)
            boxes.expect(kReservedPort, *row.question);
        EXPECT_EQ(Apply(), row.written.has_value());
        ASSERT_EQ(boxes.shown().size(), shownBefore + (row.question ? 1 : 0));
        if (row.question) {
            const MsgBoxCall& asked = boxes.shown().back();
            EXPECT_EQ(asked.prompt, kReservedPort + QStringLiteral("\r\nAre you sure you want to continue?"));
            EXPECT_EQ(asked.style, vbYesNo | vbDefaultButton1);  // no icon, Yes the default
            EXPECT_EQ(asked.title, QStringLiteral("Vantelo"));
        }
        // The line settings are written before the checks; the transport fields only after them.
        EXPECT_EQ(Par().lngBaud_Rate_1(), 38400);
        EXPECT_EQ(RedLabels(), row.written ? QString() : QStringLiteral("SC_lbl(1)"));
        EXPECT_EQ(Par().lngSerial_Source_Port_1(), row.written.value_or(5000));
        EXPECT_EQ(Par().lngSerial_Destination_Port_1(), row.written.value_or(5000));
    }
}

// A unit's own reserved port (0 included, what an erased port reads as) passes with no question
// while the transport settings are as loaded; once the operator changes one of them, the port
// is checked with its question as always: Yes keeps it, No keeps the panel.
TEST_F(SerialPanelTest, AUnitsOwnReservedPortIsAskedForOnlyOnceItsTransportSettingsChange)
{
    const DeviceRecords server0 = With([](DeviceRecords& d) { d.sourcePort = 0; d.destinationPort = 0; });
    const DeviceRecords client0 = With([](DeviceRecords& d) { d.role = Client; d.sourcePort = 0; d.destinationPort = 0; });
    const struct {
        const char* name;
        DeviceRecords device;
        bool pickClient;                       // the operator changes the role to Client
        std::optional<MsgBoxResult> question;  // asked, and answered so
        bool left;
        QStringList written;
        QString red = {};
    } rows[] = {
        {"a server listening on port 0, as loaded", server0, false, std::nullopt, true, {}},
        {"a client sending to port 0, as loaded", client0, false, std::nullopt, true, {}},
        {"a server listening on port 80, as loaded", With([](DeviceRecords& d) { d.sourcePort = 80; d.destinationPort = 80; }),
         false, std::nullopt, true, {}},
        {"a server on port 0 made a client: Yes keeps the port", server0, true, vbYes, true,
         {"lngSerial_Transport_Role_1"}},
        {"a server on port 0 made a client: No keeps the panel", server0, true, vbNo, false, {}, "SC_lbl(3)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        panel->SC_LeavePanel();
        Enter(row.device);
        if (row.pickClient)
            Pick(panel->SC_cboTransportRole, QStringLiteral("Client"));
        ASSERT_FALSE(HasFatalFailure());
        const std::size_t shownBefore = boxes.shown().size();
        if (row.question)
            boxes.expect(kReservedPort, *row.question);
        EXPECT_EQ(Apply(), row.left);
        EXPECT_EQ(boxes.shown().size(), shownBefore + (row.question ? 1 : 0));
        EXPECT_EQ(RedLabels(), row.red);
        EXPECT_EQ(ChangedFields(), row.written);
        EXPECT_EQ(Par().lngSerial_Source_Port_1(), row.device.sourcePort);
        EXPECT_EQ(Par().lngPort_Enabled_1(), 1);
    }
}

// Loaded while the unit's connection was still being made, the panel shows nothing of it and
// writes nothing into it once connected, whether its host gives the controller (as the main window
// does) or, as before, none until connected.
TEST_F(SerialPanelTest, LoadedBeforeTheConnectionCompletedItWritesNothingIntoIt)
{
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "the controller given while not connected" : "no controller until connected");
        controllerWhileNotConnected = given;
        panel->SC_LeavePanel();
        controller->Disconnect();
        ASSERT_FALSE(Connected());
        panel->SC_LoadSettings();
        EXPECT_EQ(WhatIsUsable(), (Usable{false, false, false}));
        EXPECT_FALSE(panel->SC_chkPortEnabled->isChecked());
        EXPECT_EQ(UnlockedBoxes(), QStringList());

        ASSERT_TRUE(ReconnectTo(kDeviceIP));
        Load(DeviceRecords{});
        EXPECT_TRUE(Apply());
        EXPECT_EQ(ChangedFields(), QStringList());
        EXPECT_EQ(Par().lngPort_Enabled_1(), 1);
    }
}

TEST_F(SerialPanelTest, AClientsDestinationMustBeAUsableHostAndItsPortIsCheckedAnyway)
{
    const struct {
        const char* name;
        QString address;
        QString port;
        bool portAsked;
        QString red;
        QString written;  // empty: nothing written
    } rows[] = {
        {"a host address passes", "10.0.0.5", "6000", false, "", "10.0.0.5"},
        {"loopback is refused", "127.0.0.1", "6000", false, "SC_lbl(2)", ""},
        {"multicast is refused", "224.0.0.1", "6000", false, "SC_lbl(2)", ""},
        {"a last number of 0 is refused", "10.0.0.0", "6000", false, "SC_lbl(2)", ""},
        {"three numbers are refused", "10.0.0", "6000", false, "SC_lbl(2)", ""},
        {"a bad port is marked as well", "127.0.0.1", "abc", false, "SC_lbl(2) SC_lbl(3)", ""},
        {"a reserved port is still asked for", "127.0.0.1", "23", true, "SC_lbl(2)", ""},
        {"a fifth part is refused", "10.0.0.5.5", "6000", false, "SC_lbl(2)", ""},
        {"an exponent is refused", "10.0.0.1e2", "6000", false, "SC_lbl(2)", ""},
        {"a hexadecimal part is refused", "10.0.0.&HA", "6000", false, "SC_lbl(2)", ""},
        {"a blank inside is refused", "10.0.0. 9", "6000", false, "SC_lbl(2)", ""},
        {"blanks around and leading zeros are stored plain", " 010.0.0.09 ", "6000", false, "", "10.0.0.9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        panel->SC_LeavePanel();
        Enter(With([](DeviceRecords& d) {
            d.role = Client;
            d.address = QStringLiteral("10.1.1.1");
        }));
        Type(panel->SC_txtDestinationIPAddress, row.address);
        Type(panel->SC_txtDestinationPortNumber, row.port);
        ASSERT_FALSE(HasFatalFailure());
        if (row.portAsked)
            boxes.expect(kReservedPort, vbYes);
        EXPECT_EQ(Apply(), row.red.isEmpty());
        EXPECT_EQ(RedLabels(), row.red);
        EXPECT_EQ(Par().strSerial_IP_1(), row.written.isEmpty() ? QStringLiteral("10.1.1.1") : row.written);
    }
}

TEST_F(SerialPanelTest, AClientsDestinationTakesTheSharedAddressRows)
{
    for (const AddressEntryRow& row : kAddressEntryRows) {
        SCOPED_TRACE(RowTrace(row));
        panel->SC_LeavePanel();
        Enter(With([](DeviceRecords& d) {
            d.role = Client;
            d.address = QString::fromLatin1(kAddressBeforeRow);
        }));
        TypeOver(panel->SC_txtDestinationIPAddress, QString::fromLatin1(row.text));
        Type(panel->SC_txtDestinationPortNumber, QStringLiteral("6000"));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Apply(), row.stored != nullptr);
        EXPECT_EQ(RedLabels(), row.stored ? QString() : QStringLiteral("SC_lbl(2)"));
        EXPECT_EQ(Par().strSerial_IP_1(), QString::fromLatin1(row.stored ? row.stored : kAddressBeforeRow));
    }
}

TEST_F(SerialPanelTest, AVisitThatEditsNothingChangesNothing)
{
    const struct {
        const char* name;
        DeviceRecords device;
    } rows[] = {
        {"TCP server", DeviceRecords{}},
        {"TCP client", With([](DeviceRecords& d) { d.role = Client; })},
        {"UDP", With([](DeviceRecords& d) { d.type = Udp; d.role = Client; })},
        // The record holds the broadcast address, which reading keeps as it is.
        {"broadcast", With([](DeviceRecords& d) { d.type = Broadcast; d.role = Client; d.address = QStringLiteral("255.255.255.255"); })},
        {"port disabled", With([](DeviceRecords& d) { d.enabled = 0; })},
        {"port disabled, a baud rate without an entry", With([](DeviceRecords& d) { d.enabled = 0; d.baud = 14400; })},
        {"level 0", With([](DeviceRecords& d) { d.level = 0; })},
        {"every control locked", With([](DeviceRecords& d) { d.serialType = 0; })},
        // One box shows both ports, one list both packet types, and UDP's list only "Client".
        {"UDP with a port of its own on each end",
         With([](DeviceRecords& d) { d.type = Udp; d.role = Client; d.sourcePort = 4001; d.destinationPort = 4002; })},
        {"TCP server with a port of its own on each end",
         With([](DeviceRecords& d) { d.sourcePort = 4001; d.destinationPort = 4002; })},
        {"another packet type out than in", With([](DeviceRecords& d) { d.packetOut = 1; })},
        {"UDP with the server role in the record", With([](DeviceRecords& d) { d.type = Udp; d.role = Server; })},
        {"port not fitted, enabled in the record", With([](DeviceRecords& d) { d.jack1 = 0; })},
        // Values the panel would refuse or ask about if they were typed: the unit keeps them.
        {"port enabled, a baud rate without an entry", With([](DeviceRecords& d) { d.baud = 14400; })},
        {"a transport type without an entry", With([](DeviceRecords& d) { d.type = 3; })},
        {"a server on port 0", With([](DeviceRecords& d) { d.sourcePort = 0; d.destinationPort = 0; })},
        {"a client sending to port 0", With([](DeviceRecords& d) { d.role = Client; d.sourcePort = 0; d.destinationPort = 0; })},
        // Shown repaired (port 0, a TCP server, 0.0.0.0), kept erased.
        {"the later record fields erased", With([](DeviceRecords& d) { d.laterFieldsErased = true; })},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        panel->SC_LeavePanel();
        Enter(row.device);
        // Leaving, and the save's apply-leave-load of the panel shown.
        for (int visit = 0; visit < 2; ++visit) {
            EXPECT_TRUE(Apply());
            panel->SC_LeavePanel();
            panel->SC_LoadSettings();
        }
        EXPECT_EQ(ChangedFields(), QStringList());
        EXPECT_FALSE(controller->ParameterChanged());
    }
}

TEST_F(SerialPanelTest, UncheckingTheBoxWritesOnlyTheEnable)
{
    Enter(DeviceRecords{});
    Pick(panel->SC_cboBaudRate, QStringLiteral("57600"));
    Type(panel->SC_txtSourcePortNumber, QStringLiteral("80"));
    panel->SC_chkPortEnabled->setFocus();
    QTest::keyClick(panel->SC_chkPortEnabled, Qt::Key_Space);
    ASSERT_FALSE(panel->SC_chkPortEnabled->isChecked());
    EXPECT_EQ(WhatIsUsable(), (Usable{true, false, false}));
    EXPECT_EQ(UnlockedBoxes(), QStringList());
    EXPECT_TRUE(Apply());
    EXPECT_EQ(ChangedFields(), QStringList{QStringLiteral("lngPort_Enabled_1")});
    EXPECT_EQ(Par().lngPort_Enabled_1(), 0);
}

TEST_F(SerialPanelTest, ChangingTheTypeOrRoleBringsBackTheRecordsAddress)
{
    Enter(With([](DeviceRecords& d) { d.role = Client; }));
    Type(panel->SC_txtDestinationIPAddress, QStringLiteral("10.9.9.9"));
    Pick(panel->SC_cboTransportType, QStringLiteral("UDP"));
    EXPECT_EQ(panel->SC_cboTransportRole->count(), 1);
    EXPECT_EQ(panel->SC_txtDestinationIPAddress->text(), QStringLiteral("10.0.0.5"));

    // Back to TCP: the roles are rebuilt and the first, Server, is chosen.
    Pick(panel->SC_cboTransportType, QStringLiteral("TCP"));
    EXPECT_EQ(panel->SC_cboTransportRole->currentText(), QStringLiteral("Server"));
    EXPECT_EQ(UnlockedBoxes(), QStringList{QStringLiteral("SC_txtSourcePortNumber")});
    Pick(panel->SC_cboTransportRole, QStringLiteral("Client"));
    Type(panel->SC_txtDestinationIPAddress, QStringLiteral("10.9.9.9"));
    Pick(panel->SC_cboTransportRole, QStringLiteral("Server"));
    EXPECT_EQ(panel->SC_txtDestinationIPAddress->text(), QStringLiteral("10.0.0.5"));

    // From broadcast, the record's address is the broadcast address, which no client may keep.
    panel->SC_LeavePanel();
    Enter(With([](DeviceRecords& d) { d.type = Broadcast; d.address = QStringLiteral("255.255.255.255"); }));
    Pick(panel->SC_cboTransportType, QStringLiteral("UDP"));
    EXPECT_EQ(panel->SC_txtDestinationIPAddress->text(), QStringLiteral("255.255.255.255"));
    EXPECT_FALSE(controller->ParameterChanged());
    EXPECT_FALSE(Apply());
    EXPECT_EQ(RedLabels(), QStringLiteral("SC_lbl(2)"));
    EXPECT_EQ(ChangedFields(), QStringList());
}

// Device A is visited and left first; device B holds a line or transport value its list has no
// entry for. B's panel shows no entry there (not A's choice, nor the list's first) on every visit;
// while the list's group is as loaded the unit keeps its value, with no refusal. Once the operator
// changes another control of that group, the apply step refuses the list with its label red and
// writes nothing, until the operator picks an entry.
TEST_F(SerialPanelTest, AListValueWithoutAnEntryIsNeverAnotherVisitsChoice)
{
    const DeviceRecords deviceA = With([](DeviceRecords& d) {
        d.baud = 38400;
        d.dataBits = 7;
        d.stopBits = 2;
        d.parity = 1;
        d.type = Udp;
        d.role = Client;
    });
    // The operator's change of another control of the list's group.
    struct Nudge {
        QComboBox* SerialPanel::*list = nullptr;  // picks `entry` here
        QLineEdit* SerialPanel::*box = nullptr;   // or types `entry` here
        QString entry;
        QStringList written;  // the fields that change with it
    };
    const Nudge dataBits7{&SerialPanel::SC_cboDataBits, nullptr, "7", {"lngData_Bits_1"}};
    const Nudge sourcePort{nullptr, &SerialPanel::SC_txtSourcePortNumber, "5001",
                           {"lngSerial_Destination_Port_1", "lngSerial_Source_Port_1"}};
    const Nudge destinationPort{nullptr, &SerialPanel::SC_txtDestinationPortNumber, "5001",
                                {"lngSerial_Destination_Port_1", "lngSerial_Source_Port_1"}};
    const struct {
        const char* name;
        DeviceRecords deviceB;
        QComboBox* SerialPanel::*list;
        QString red;
        Nudge nudge;
        QString pick;
        const char* field;
        qint32 written;
        const char* sameField = nullptr;  // a second field the list writes with the same value
    } rows[] = {
        {"a baud rate the list does not hold", With([](DeviceRecords& d) { d.baud = 14400; }), &SerialPanel::SC_cboBaudRate,
         "SC_lbl(11)", dataBits7, "19200", "lngBaud_Rate_1", 19200},
        {"data bits the list does not hold", With([](DeviceRecords& d) { d.dataBits = 6; }), &SerialPanel::SC_cboDataBits,
         "SC_lbl(10)", {&SerialPanel::SC_cboBaudRate, nullptr, "19200", {"lngBaud_Rate_1"}}, "7", "lngData_Bits_1", 7},
        {"erased stop bits", With([](DeviceRecords& d) { d.stopBits = -1; }), &SerialPanel::SC_cboStopBits, "SC_lbl(9)",
         dataBits7, "1", "lngStop_Bits_1", 1},
        {"a parity the list does not hold", With([](DeviceRecords& d) { d.parity = 7; }), &SerialPanel::SC_cboParityBit,
         "SC_lbl(8)", dataBits7, "Even", "lngParity_Bit_1", 2},
        {"erased parity is not None", With([](DeviceRecords& d) { d.parity = -1; }), &SerialPanel::SC_cboParityBit,
         "SC_lbl(8)", dataBits7, "None", "lngParity_Bit_1", 0},
        {"level 0 refuses the same", With([](DeviceRecords& d) { d.level = 0; d.baud = 14400; }), &SerialPanel::SC_cboBaudRate,
         "SC_lbl(11)", dataBits7, "600", "lngBaud_Rate_1", 600},
        {"a transport type the list does not hold", With([](DeviceRecords& d) { d.type = 3; }),
         &SerialPanel::SC_cboTransportType, "SC_lbl(5)", sourcePort, "TCP", "lngSerial_Transport_Type_1", Tcp},
        {"a TCP role that names none", With([](DeviceRecords& d) { d.role = 5; }), &SerialPanel::SC_cboTransportRole,
         "SC_lbl(4)", destinationPort, "Client", "lngSerial_Transport_Role_1", Client},
        {"a UDP role that names none", With([](DeviceRecords& d) { d.type = Udp; d.role = 5; }),
         &SerialPanel::SC_cboTransportRole, "SC_lbl(4)", destinationPort, "Client", "lngSerial_Transport_Role_1", Client},
        {"a packet type the list does not hold", With([](DeviceRecords& d) { d.packet = 2; }),
         &SerialPanel::SC_cboPacketType, "SC_lbl(6)", sourcePort, "Raw Data", "lngSerial_Packet_Type_In_1", 0,
         "lngSerial_Packet_Type_Out_1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QComboBox* list = panel.get()->*row.list;
        panel->SC_LeavePanel();
        Enter(deviceA);
        EXPECT_TRUE(Apply());
        panel->SC_LeavePanel();

        Enter(row.deviceB);
        // This visit and the next, after leaving as a connection change leaves the panel.
        for (int visit = 0; visit < 2; ++visit) {
            EXPECT_EQ(list->currentIndex(), -1);
            EXPECT_FALSE(ComboLocked(list));
            EXPECT_TRUE(Apply());
            EXPECT_EQ(RedLabels(), QString());
            EXPECT_EQ(ChangedFields(), QStringList());
            panel->SC_LeavePanel();
            panel->SC_LoadSettings();
        }

        if (row.nudge.list)
            Pick(panel.get()->*row.nudge.list, row.nudge.entry);
        else
            Type(panel.get()->*row.nudge.box, row.nudge.entry);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(Apply());
        EXPECT_EQ(RedLabels(), row.red);
        EXPECT_EQ(ChangedFields(), QStringList());

        Pick(list, row.pick);
        EXPECT_TRUE(Apply());
        EXPECT_EQ(RedLabels(), QString());
        QStringList written = row.nudge.written;
        written << QString::fromLatin1(row.field);
        if (row.sameField)
            written << QString::fromLatin1(row.sameField);
        written.sort();
        QStringList changed = ChangedFields();
        changed.sort();
        EXPECT_EQ(changed, written);
        EXPECT_EQ(Par().Property(QString::fromLatin1(row.field)), row.written);
        if (row.sameField) {
            EXPECT_EQ(Par().Property(QString::fromLatin1(row.sameField)), row.written);
        }
    }
}

TEST_F(SerialPanelTest, ThePanelIsFramedAsSerialConfiguration)
{
    EXPECT_EQ(panel->frmConfigure->title(), QStringLiteral("Serial Configuration"));
    EXPECT_TRUE(panel->frmConfigure->isVisible());
    for (const QWidget* control : std::initializer_list<const QWidget*>{panel->SC_chkPortEnabled, panel->SC_frmSerialSettings[2],
                                                                        panel->SC_frmSerialSettings[3]})
        EXPECT_TRUE(panel->frmConfigure->isAncestorOf(control)) << control->objectName().toStdString();
}

TEST_F(SerialPanelTest, LeavingEmptiesAndLocksThePanelAndKeepsTheRedLabels)
{
    Enter(DeviceRecords{});
    Type(panel->SC_txtSourcePortNumber, QStringLiteral("70000"));
    EXPECT_FALSE(Apply());
    panel->SC_LeavePanel();
    EXPECT_EQ(RedLabels(), QStringLiteral("SC_lbl(1)"));
    EXPECT_FALSE(panel->SC_chkPortEnabled->isChecked());
    EXPECT_EQ(WhatIsUsable().lineLists, false);
    EXPECT_EQ(WhatIsUsable().transportLists, false);
    EXPECT_EQ(UnlockedBoxes(), QStringList());
    for (const QLineEdit* box : {panel->SC_txtSourceIPAddress, panel->SC_txtSourcePortNumber,
                                 panel->SC_txtDestinationIPAddress, panel->SC_txtDestinationPortNumber})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(panel->SC_cboTransportType->currentText(), QStringLiteral("TCP"));
    // No line list keeps this device's value for the next visit.
    for (const QComboBox* list : {panel->SC_cboBaudRate, panel->SC_cboDataBits, panel->SC_cboStopBits, panel->SC_cboParityBit})
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
    // The next check draws them black again.
    panel->SC_LoadSettings();
    EXPECT_TRUE(Apply());
    EXPECT_EQ(RedLabels(), QString());
}

}  // namespace
}  // namespace vl::test
