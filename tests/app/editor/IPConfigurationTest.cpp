// The IP Configuration window over the records of a connected device: its choices by firmware
// build level, the checks of address, mask and gateway with the two questions, what OK writes
// and when it notes a changed address, and the ways out that write nothing.

#include "editor/frmIPConfiguration.h"

#include "editor/EthernetAddressing.h"
#include "widgets/EditorControls.h"

#include "common/IsValidIPAddress.h"

#include "tests/app/editor/EditorOnSimDevice.h"
#include "tests/support/AddressEntryRows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vl::test {
namespace {

using vl::app::FieldMarkedRefused;
using vl::app::frmIPConfiguration;

// The text of the single box OK shows after marking refused fields; it is matched exactly against
// the shown prompt, so it must stay character for character as the window shows it.
const QString kRefusedText = QStringLiteral("Fields in red were set to inproper settings");
// Both questions come from the window's own constants, so these tests follow any change to their
// wording.
const QString kSubnetQuestion = QString::fromLatin1(vl::app::kSubnetMismatchText);
const QString kHostQuestion = QString::fromLatin1(vl::app::kHostAddressChosenText);
const QString kHostIP = QStringLiteral("10.77.0.1");
const QString kMask = QStringLiteral("255.255.255.0");

constexpr int kKeep = -1;  // leave the choice as the window loaded it

// One expected message box: the prompt it must show and the answer the box stub gives back.
struct Box {
    QString text;
    MsgBoxResult answer;
};

class IPConfigurationTest : public EditorOnSimDevice {
protected:
    // Base setup first; it starts the simulated device that every test loads records from.
    void SetUp() override
    {
        EditorOnSimDevice::SetUp();
        // A fatal failure in the base setup would leave no device, so the rest of setup is
        // skipped.
        if (HasFatalFailure())
            return;
        // A solid 16 by 16 pixmap gives the owner an icon of its own, so the window test can tell
        // whether the window took the owner's icon by comparing cache keys.
        QPixmap icon(16, 16);
        icon.fill(Qt::darkCyan);
        owner.setWindowIcon(QIcon(icon));
        owner.show();
        // Level 8 is above the level 6 at which the DHCP choices are offered, so tests that do not
        // set a level see all three choices.
        SetLevel(8);
    }

    void TearDown() override
    {
        // The window is destroyed before the base teardown, because its host asks the fixture for
        // the controller and must not outlive it.
        dialog.reset();
        EditorOnSimDevice::TearDown();
    }

    // The level is program-wide, not per device; tests set it before Open so the window sees it
    // when it loads its choices.
    static void SetLevel(qint32 level) { vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = level; }

    // The device as downloaded (10.77.0.31/24, gateway 10.77.0.1, static) with Ethernet options
    // `options`, then `edit`; the PC at 10.77.0.1/24.
    void LoadDevice(const std::function<void(clsParameter_1&)>& edit = {}, const QString& options = QStringLiteral("1"))
    {
        // The edits run on the records as loaded, so each case starts from the downloaded device
        // with only its own fields changed.
        LoadRecords([&](clsParameter_1& par, clsBoot_Block& boot) {
            boot.set_strEthernet_Options(options);
            if (edit)
                edit(par);
        });
        controller->GeneralInformation()->set_strHostIP(kHostIP);
        controller->GeneralInformation()->set_strHostSubnetMask(kMask);
    }

    // The window as the Ethernet panel opens it, after it loaded `loadedIP` and `loadedMask`.
    frmIPConfiguration& Open(const QString& loadedIP = kDeviceIP, const QString& loadedMask = kMask)
    {
        // The host is what the Ethernet panel passes in; its controller is a function, so each
        // call reads the fixture's controller as it is at that moment, including after a
        // reconnect.
        vl::app::IPConfigurationHost host;
        host.controller = [this] { return controller.get(); };
        host.strLoadedIPAddress = loadedIP;
        host.strLoadedSubnetMask = loadedMask;
        // The window reports a noted address change through this pointer; tests reset the flag
        // before each row, so a true value belongs to that row.
        host.blnIPSettingsChanged = &ipSettingsChanged;
        // Assigning replaces and destroys any earlier window, though the tests reset it themselves
        // at the end of each row.
        dialog = std::make_unique<frmIPConfiguration>(host, &owner);
        dialog->show();
        return *dialog;
    }

    // Only a window that was hidden and accepted counts; a window that closed as Cancel is not
    // Closed here (see ClosedAsCancel).
    bool Closed() const { return !dialog->isVisible() && dialog->result() == QDialog::Accepted; }

    QWidget owner;
    std::unique_ptr<frmIPConfiguration> dialog;
    bool ipSettingsChanged = false;
};

TEST_F(IPConfigurationTest, WindowShowsItsControlsInTheirOrder)
{
    LoadDevice();
    frmIPConfiguration& d = Open();
    EXPECT_EQ(d.windowTitle(), "IP Configuration");
    EXPECT_EQ(d.objectName(), "frmIPConfiguration");
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.windowIcon().cacheKey(), owner.windowIcon().cacheKey());
    // Neither minimize nor maximize may be offered; a fixed size (minimum equal to maximum) rules
    // out resizing by dragging.
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "the window can be resized";

    EXPECT_EQ(d.Label1->text(), "If your network supports dynamic host control protocol (DHCP), you may want to have "
                                "the VL obtain an IP address automatically. ");
    EXPECT_EQ(d.Label2->text(), "You will still need to give the VL static IP information in case of failed "
                                "communication to a DHCP server.");
    EXPECT_EQ(d.optDHCP[0]->text(), "Obtain an IP address from the wireless interface");
    EXPECT_EQ(d.optDHCP[1]->text(), "Obtain an IP address from the Ethernet interface");
    EXPECT_EQ(d.optDHCP[2]->text(), "Use static IP address");
    EXPECT_EQ(d.lblIPAddress->text(), "IP Address:");
    EXPECT_EQ(d.lblSubnetMask->text(), "Subnet Mask:");
    EXPECT_EQ(d.lblGateway->text(), "Gateway:");
    EXPECT_EQ(d.txtIPAddress->toolTip(), "Sets the IP address.");
    EXPECT_EQ(d.txtSubnetMask->toolTip(), "Sets the subnet mask.");
    EXPECT_EQ(d.txtGateway->toolTip(), "Sets the gateway address.");
    EXPECT_EQ(d.WC_cmdOK->text(), "OK");
    EXPECT_EQ(d.WC_cmdCancel->text(), "Cancel");
    EXPECT_LT(d.WC_cmdOK->x(), d.WC_cmdCancel->x());
    // With no default button, Enter in a text box presses nothing; the way-out test relies on this
    // when Enter leaves the window open.
    for (const QPushButton* button : {d.WC_cmdOK, d.WC_cmdCancel}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
    // Top to bottom: the explanations, the three choices, the three rows, the buttons.
    const std::vector<const QWidget*> column{d.Label1, d.Label2, d.optDHCP[0], d.optDHCP[1], d.optDHCP[2],
                                             d.txtIPAddress, d.txtSubnetMask, d.txtGateway, d.WC_cmdOK};
    // Each widget must sit strictly below the one before it; Cancel is left out because it shares
    // OK's row, which the x check above covers.
    for (std::size_t k = 1; k < column.size(); ++k)
        EXPECT_LT(column[k - 1]->y(), column[k]->y()) << column[k]->objectName().toStdString();

    const QList<QWidget*> order{d.optDHCP[0], d.optDHCP[1], d.optDHCP[2], d.txtIPAddress,
                                d.txtSubnetMask, d.txtGateway, d.WC_cmdOK, d.WC_cmdCancel};
    QList<QWidget*> chain;
    // The loop walks the focus chain once round from the first choice back to it. It keeps each
    // listed widget only on its first visit and skips the labels, so the result is the tab order
    // of the eight controls.
    QWidget* w = d.optDHCP[0];
    do {
        if (order.contains(w) && !chain.contains(w))
            chain << w;
        w = w->nextInFocusChain();
    } while (w != d.optDHCP[0]);
    EXPECT_EQ(chain, order);

    // The boxes show what the device record holds, not the loaded values passed in the host.
    EXPECT_EQ(d.txtIPAddress->text(), kDeviceIP);
    EXPECT_EQ(d.txtSubnetMask->text(), kMask);
    EXPECT_EQ(d.txtGateway->text(), "10.77.0.1");
}

// One loaded record: the firmware level, the two DHCP fields as stored, whether the two DHCP
// choices are enabled, and the index in optDHCP that must be checked.
struct LoadCase {
    const char* name;
    qint32 level;
    qint32 dhcpEnabled;
    qint32 dhcpDirection;
    bool dhcpOffered;
    int selected;
};

// Each record shows as one choice; OK with the choice left as loaded writes neither DHCP field,
// so a direction kept while DHCP is off, or an enabled value the choices do not name, stays.
TEST_F(IPConfigurationTest, TheChoiceFollowsTheRecordFromLevelSixAndOKLeavesIt)
{
    // Traced: at level 6 or above, an enabled value of 1 selects by direction: 1 selects wireless,
    // while 2 or 0 select Ethernet. Any other enabled value, or any level below 6, shows static;
    // at level 5 the two DHCP choices are also disabled.
    const LoadCase rows[] = {
        {"static", 8, 0, 0, true, frmIPConfiguration::kStaticAddress},
        {"static, with the direction DHCP had", 8, 0, 1, true, frmIPConfiguration::kStaticAddress},
        {"DHCP on the wireless side", 6, 1, 1, true, frmIPConfiguration::kWirelessDhcp},
        {"DHCP on the Ethernet side", 6, 1, 2, true, frmIPConfiguration::kEthernetDhcp},
        {"DHCP with direction 0 shows the Ethernet side", 6, 1, 0, true, frmIPConfiguration::kEthernetDhcp},
        {"an enabled value other than 1 is static", 8, 2, 1, true, frmIPConfiguration::kStaticAddress},
        {"firmware beyond the table counts as level 6 or more", 65535, 1, 1, true, frmIPConfiguration::kWirelessDhcp},
        {"below level 6 only the static address", 5, 1, 1, false, frmIPConfiguration::kStaticAddress},
    };
    for (const LoadCase& row : rows) {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        LoadDevice([&](clsParameter_1& par) {
            par.set_lngDHCP_Enabled(row.dhcpEnabled);
            par.set_lngDHCP_Direction(row.dhcpDirection);
        });
        frmIPConfiguration& d = Open();
        EXPECT_EQ(d.optDHCP[0]->isEnabled(), row.dhcpOffered);
        EXPECT_EQ(d.optDHCP[1]->isEnabled(), row.dhcpOffered);
        EXPECT_TRUE(d.optDHCP[2]->isEnabled());
        // Exactly one choice is checked, the one the row names.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(d.optDHCP[static_cast<std::size_t>(k)]->isChecked(), k == row.selected) << "choice " << k;
        // OK with every entry as loaded must write no field and leave ParameterChanged false, even
        // where the record holds DHCP values that static does not show.
        d.WC_cmdOK->click();
        EXPECT_TRUE(Closed());
        EXPECT_EQ(ChangedFields(), QStringList());
        EXPECT_FALSE(controller->ParameterChanged());
    }
}

// Below level 6 only the static address is offered; OK writes a changed address and leaves the
// DHCP fields the record holds.
TEST_F(IPConfigurationTest, BelowLevelSixOKWritesTheAddressAndLeavesTheDhcpFields)
{
    SetLevel(5);
    LoadDevice([](clsParameter_1& par) {
        par.set_lngDHCP_Enabled(1);
        par.set_lngDHCP_Direction(1);
    });
    frmIPConfiguration& d = Open();
    d.txtIPAddress->setText(QStringLiteral("10.77.0.40"));
    d.WC_cmdOK->click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(ChangedFields(), QStringList({"strIP_Address"}));
    // The window showed static, yet both DHCP fields keep their loaded value of 1, because below
    // level 6 OK writes only what the boxes hold.
    EXPECT_EQ(Par().lngDHCP_Enabled(), 1);
    EXPECT_EQ(Par().lngDHCP_Direction(), 1);
    EXPECT_TRUE(ipSettingsChanged);
}

// One OK case: the three entries, a choice index or kKeep, and the option value for the subnet
// warning (1 asks, 0 does not). It also gives the expected questions with their answers, whether
// the window closes, which labels are marked, the field names written in order, and whether the
// address change is noted.
struct OkCase {
    const char* name;
    QString address;
    QString mask;
    QString gateway;
    int choice;
    qint32 showIPAddressMessage;
    std::vector<Box> questions;  // in order; a refusal's box comes after them
    bool closes;
    bool addressRefused;
    bool gatewayRefused;
    QStringList written;
    bool addressNoted;  // blnIPSettingsChanged
};

TEST_F(IPConfigurationTest, OKChecksAddressMaskAndGatewayAndAsksBeforeWriting)
{
    const QString ip = kDeviceIP;
    const QString gw = QStringLiteral("10.77.0.1");
    const QString away = QStringLiteral("192.168.5.20");
    const OkCase rows[] = {
        {"OK without a change writes nothing", ip, kMask, gw, kKeep, 1, {}, true, false, false, {}, false},
        {"a new address in the PC's subnet", "10.77.0.40", kMask, gw, kKeep, 1, {}, true, false, false,
         {"strIP_Address"}, true},
        {"a new mask alone", ip, "255.255.0.0", gw, kKeep, 1, {}, true, false, false, {"strSubnet_Mask"}, true},
        {"a host part of all zeros is refused", "10.77.0.0", kMask, gw, kKeep, 1, {}, false, true, false, {}, false},
        {"a host part of all ones is refused", "10.77.0.255", kMask, gw, kKeep, 1, {}, false, true, false, {}, false},
        {"a mask that is not contiguous marks the address", ip, "255.0.255.0", gw, kKeep, 1, {}, false, true, false,
         {}, false},
        {"an address of three numbers is refused", "10.77.0", kMask, gw, kKeep, 1, {}, false, true, false, {}, false},
        {"an address with a fraction is refused", "10.77.0.40.5", kMask, gw, kKeep, 1, {}, false, true, false, {},
         false},
        {"a loopback address is refused", "127.0.0.5", kMask, gw, kKeep, 1, {}, false, true, false, {}, false},
        {"a refused address and gateway: both red, one box", "224.1.1.1", kMask, "10.77.0.0", kKeep, 1, {}, false,
         true, true, {}, false},
        {"an empty gateway is stored as none", ip, kMask, "", kKeep, 1, {}, true, false, false, {"strGateway"}, false},
        {"the gateway 0.0.0.0 is taken unchecked", ip, kMask, "0.0.0.0", kKeep, 1, {}, true, false, false,
         {"strGateway"}, false},
        {"a gateway ending in 0 is refused", ip, kMask, "10.77.0.0", kKeep, 1, {}, false, false, true, {}, false},
        {"a gateway above 223 is refused", ip, kMask, "230.1.1.1", kKeep, 1, {}, false, false, true, {}, false},
        {"a gateway that is not an address is refused", ip, kMask, "router", kKeep, 1, {}, false, false, true, {},
         false},
        {"outside the PC's subnet, Yes writes", away, kMask, "192.168.5.1", kKeep, 1, {{kSubnetQuestion, vbYes}},
         true, false, false, {"strIP_Address", "strGateway"}, true},
        {"outside the PC's subnet, No keeps the window open", away, kMask, gw, kKeep, 1, {{kSubnetQuestion, vbNo}},
         false, false, false, {}, false},
        {"outside the PC's subnet without the warning", away, kMask, gw, kKeep, 0, {}, true, false, false,
         {"strIP_Address"}, true},
        {"the PC's own address, Yes writes", kHostIP, kMask, gw, kKeep, 1, {{kHostQuestion, vbYes}}, true, false,
         false, {"strIP_Address"}, true},
        {"the PC's own address, No keeps the window open", kHostIP, kMask, gw, kKeep, 1, {{kHostQuestion, vbNo}},
         false, false, false, {}, false},
        {"the PC's own address is asked without the warning too", kHostIP, "255.0.0.0", gw, kKeep, 0,
         {{kHostQuestion, vbYes}}, true, false, false, {"strIP_Address", "strSubnet_Mask"}, true},
        {"both questions answered Yes", kHostIP, "255.0.0.0", gw, kKeep, 1,
         {{kSubnetQuestion, vbYes}, {kHostQuestion, vbYes}}, true, false, false, {"strIP_Address", "strSubnet_Mask"},
         true},
        {"No to the first question asks no more", kHostIP, "255.0.0.0", gw, kKeep, 1, {{kSubnetQuestion, vbNo}},
         false, false, false, {}, false},
        {"a refused gateway is still reported after the questions", away, kMask, "10.77.0.0", kKeep, 1,
         {{kSubnetQuestion, vbYes}}, false, false, true, {}, false},
        {"leading zeros are stored in the plain form", "010.077.000.040", kMask, gw, kKeep, 1, {}, true, false, false,
         {"strIP_Address"}, true},
        {"DHCP on the wireless side", ip, kMask, gw, frmIPConfiguration::kWirelessDhcp, 1, {}, true, false, false,
         {"lngDHCP_Enabled", "lngDHCP_Direction"}, false},
        {"DHCP on the Ethernet side", ip, kMask, gw, frmIPConfiguration::kEthernetDhcp, 1, {}, true, false, false,
         {"lngDHCP_Enabled", "lngDHCP_Direction"}, false},
    };
    for (const OkCase& row : rows) {
        SCOPED_TRACE(row.name);
        // The warning option is global and set per row, so a row with 0 does not leak into the
        // next.
        vl::app::ProgramState().options.glngShowIPAddressMessage = row.showIPAddressMessage;
        ipSettingsChanged = false;
        // Each row loads the device afresh and opens a new window, so earlier writes or marks
        // cannot carry over.
        LoadDevice();
        frmIPConfiguration& d = Open();
        d.txtIPAddress->setText(row.address);
        d.txtSubnetMask->setText(row.mask);
        d.txtGateway->setText(row.gateway);
        // kKeep is never used as an index; only real choices are clicked.
        if (row.choice != kKeep)
            d.optDHCP[static_cast<std::size_t>(row.choice)]->click();
        // The boxes are shown inside the OK click, so their answers must be queued before it; a
        // refusal's box is queued last because it comes after the questions.
        for (const Box& question : row.questions)
            boxes.expect(question.text, question.answer);
        const bool refused = row.addressRefused || row.gatewayRefused;
        if (refused)
            boxes.expect(kRefusedText);
        // The list of shown boxes grows across rows, so counting starts from this row's first box.
        const std::size_t shownBefore = boxes.shown().size();

        d.WC_cmdOK->click();

        EXPECT_EQ(Closed(), row.closes);
        EXPECT_EQ(d.isVisible(), !row.closes);
        EXPECT_EQ(FieldMarkedRefused(d.lblIPAddress), row.addressRefused);
        EXPECT_FALSE(FieldMarkedRefused(d.lblSubnetMask));
        EXPECT_EQ(FieldMarkedRefused(d.lblGateway), row.gatewayRefused);
        // An ASSERT, so the indexing below cannot run past the shown boxes.
        ASSERT_EQ(boxes.shown().size(), shownBefore + row.questions.size() + (refused ? 1 : 0));
        for (std::size_t k = 0; k < row.questions.size(); ++k) {
            const MsgBoxCall& shown = boxes.shown()[shownBefore + k];
            EXPECT_EQ(shown.prompt, row.questions[k].text);
            EXPECT_EQ(shown.style, vbYesNo);
            EXPECT_EQ(shown.title, "Vantelo");
        }
        if (refused) {
            // The refusal is always the last box: critical, OK only, titled as a data entry error.
            EXPECT_EQ(boxes.shown().back().style, vbCritical | vbOKOnly);
            EXPECT_EQ(boxes.shown().back().title, "Data Entry Error");
        }
        EXPECT_EQ(ChangedFields(), row.written);
        EXPECT_EQ(ipSettingsChanged, row.addressNoted);
        if (row.closes) {
            EXPECT_EQ(Par().strIP_Address(), vl::CanonicalDottedQuad(row.address).value_or("?"));
            EXPECT_EQ(Par().strGateway(), row.gateway.isEmpty() ? "0.0.0.0" : row.gateway);
        }
        // A DHCP choice writes enabled 1 with direction 1 for wireless and 2 for Ethernet,
        // matching how the load test reads them back.
        if (row.choice == frmIPConfiguration::kWirelessDhcp || row.choice == frmIPConfiguration::kEthernetDhcp) {
            EXPECT_EQ(Par().lngDHCP_Enabled(), 1);
            EXPECT_EQ(Par().lngDHCP_Direction(), row.choice == frmIPConfiguration::kWirelessDhcp ? 1 : 2);
        }
        dialog.reset();
    }
}

// The address with its mask, the gateway and the DHCP choice: a unit's own entries that OK would
// ask about or refuse if typed pass while they are as loaded; once the operator changes one, it
// is checked and asked about as always.
TEST_F(IPConfigurationTest, AUnitsOwnEntriesAreCheckedOnlyOnceTheOperatorChangesThem)
{
    const auto away = [](clsParameter_1& par) {
        par.set_strIP_Address(QStringLiteral("192.168.5.20"));
        par.set_strGateway(QStringLiteral("192.168.5.1"));
    };
    // A gateway ending in 0, which OK refuses when typed.
    const auto networkGateway = [](clsParameter_1& par) { par.set_strGateway(QStringLiteral("10.77.0.0")); };
    const struct {
        const char* name;
        std::function<void(clsParameter_1&)> unit;
        std::function<void(frmIPConfiguration&)> act;
        std::vector<Box> questions;
        bool closes;
        bool gatewayRefused;
        QStringList written;
    } rows[] = {
        {"an address outside the PC's subnet, as loaded", away, {}, {}, true, false, {}},
        {"a gateway ending in 0, as loaded", networkGateway, {}, {}, true, false, {}},
        // Shown as static, kept erased.
        {"the later record fields erased", [](clsParameter_1&) { EraseLaterParameterFields(); }, {}, {}, true, false, {}},
        {"an address outside the PC's subnet, DHCP chosen", away,
         [](frmIPConfiguration& d) { d.optDHCP[frmIPConfiguration::kWirelessDhcp]->click(); }, {}, true, false,
         {"lngDHCP_Enabled", "lngDHCP_Direction"}},
        {"an address outside the PC's subnet, a new mask: asked, No", away,
         [](frmIPConfiguration& d) { d.txtSubnetMask->setText(QStringLiteral("255.255.0.0")); }, {{kSubnetQuestion, vbNo}},
         false, false, {}},
        {"a gateway ending in 0, a new address", networkGateway,
         [](frmIPConfiguration& d) { d.txtIPAddress->setText(QStringLiteral("10.77.0.40")); }, {}, true, false,
         {"strIP_Address"}},
        {"a gateway ending in 0, another gateway refused", networkGateway,
         [](frmIPConfiguration& d) { d.txtGateway->setText(QStringLiteral("10.77.1.0")); }, {}, false, true, {}},
    };
    // The warning is on for every row, so a row that closes without a question shows that an
    // unchanged entry is skipped, not that the warning is off.
    vl::app::ProgramState().options.glngShowIPAddressMessage = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoadDevice(row.unit);
        frmIPConfiguration& d = Open();
        // Rows with no act press OK on the entries exactly as loaded.
        if (row.act)
            row.act(d);
        for (const Box& question : row.questions)
            boxes.expect(question.text, question.answer);
        if (row.gatewayRefused)
            boxes.expect(kRefusedText);
        const std::size_t shownBefore = boxes.shown().size();

        d.WC_cmdOK->click();

        EXPECT_EQ(Closed(), row.closes);
        EXPECT_EQ(boxes.shown().size(), shownBefore + row.questions.size() + (row.gatewayRefused ? 1 : 0));
        EXPECT_FALSE(FieldMarkedRefused(d.lblIPAddress));
        EXPECT_EQ(FieldMarkedRefused(d.lblGateway), row.gatewayRefused);
        EXPECT_EQ(ChangedFields(), row.written);
        // ParameterChanged follows the written fields: true exactly when some field was written.
        EXPECT_EQ(controller->ParameterChanged(), !row.written.isEmpty());
        dialog.reset();
    }
}

// Address, mask and gateway take the shared rows: a refused row marks its field, shows the
// window's refusal and writes nothing; an accepted one is written in its plain form. The mask is
// 255.255.0.0 before, so that an accepted mask row shows.
TEST_F(IPConfigurationTest, AddressMaskAndGatewayTakeTheSharedRows)
{
    // Member pointers let one loop serve all three boxes, each paired with the label a refusal
    // marks and the field it writes.
    struct AddressBox {
        QLineEdit* frmIPConfiguration::*box;
        QLabel* frmIPConfiguration::*marked;  // a bad mask makes the address the refused field
        std::span<const AddressEntryRow> rows;
        const char* field;
    };
    const AddressBox addressBoxes[] = {
        {&frmIPConfiguration::txtIPAddress, &frmIPConfiguration::lblIPAddress, kAddressEntryRows, "strIP_Address"},
        {&frmIPConfiguration::txtSubnetMask, &frmIPConfiguration::lblIPAddress, kMaskEntryRows, "strSubnet_Mask"},
        {&frmIPConfiguration::txtGateway, &frmIPConfiguration::lblGateway, kAddressEntryRows, "strGateway"},
    };
    for (const AddressBox& entry : addressBoxes) {
        for (const AddressEntryRow& row : entry.rows) {
            SCOPED_TRACE(RowTrace(row));
            LoadDevice([](clsParameter_1& par) { par.set_strSubnet_Mask(QString::fromLatin1(kMaskBeforeRow)); });
            frmIPConfiguration& d = Open();
            QLineEdit* box = d.*(entry.box);
            TypeOver(box, QString::fromLatin1(row.text));
            // If the box altered the typed text, the row would fail here, so a later failure
            // points at OK's checks and not at typing.
            ASSERT_EQ(box->text(), QString::fromLatin1(row.text));
            // A row with no stored value is one OK refuses, so the refusal box is expected.
            if (!row.stored)
                boxes.expect(kRefusedText);

            d.WC_cmdOK->click();

            EXPECT_EQ(FieldMarkedRefused(d.*(entry.marked)), !row.stored);
            if (row.stored) {
                EXPECT_TRUE(Closed());
                EXPECT_EQ(ChangedFields(), QStringList({QString::fromLatin1(entry.field)}));
                // The field is read back by name, so the same check serves all three boxes.
                EXPECT_EQ(Par().Property(entry.field).toString(), QString::fromLatin1(row.stored));
            } else {
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(ChangedFields(), QStringList());
            }
            dialog.reset();
        }
    }
}

// One case where the device lacks Ethernet options: the options text and the address the Ethernet
// panel loaded, which decides whether OK notes a changed address.
struct GateCase {
    const char* name;
    QString options;
    QString loadedIP;  // what the Ethernet panel loaded
    bool addressNoted;
};

// Without the Ethernet options, OK closes at once and writes nothing; it still notes an address
// the Ethernet panel did not load. Without a connection it notes nothing either.
TEST_F(IPConfigurationTest, WithoutEthernetOptionsOKWritesNothing)
{
    // Options 0 and empty options both count as without Ethernet options. A loaded address equal
    // to the device's address is not noted; an empty or different one is.
    const GateCase rows[] = {
        {"options 0, the panel loaded this address", QStringLiteral("0"), kDeviceIP, false},
        {"options 0, the panel never loaded this device", QStringLiteral("0"), QString(), true},
        {"no options, another device's address loaded", QString(), QStringLiteral("10.77.0.99"), true},
    };
    for (const GateCase& row : rows) {
        SCOPED_TRACE(row.name);
        ipSettingsChanged = false;
        LoadDevice({}, row.options);
        frmIPConfiguration& d = Open(row.loadedIP);
        // Entries OK would refuse or write if checked, to show that nothing is checked, written or
        // asked.
        d.txtIPAddress->setText(QStringLiteral("not an address"));
        d.optDHCP[frmIPConfiguration::kWirelessDhcp]->click();
        d.WC_cmdOK->click();
        EXPECT_TRUE(Closed());
        EXPECT_TRUE(ChangedFields().isEmpty());
        EXPECT_EQ(ipSettingsChanged, row.addressNoted);
        EXPECT_TRUE(boxes.shown().empty());
        dialog.reset();
    }

    // Opened without a connection: OK closes it as Cancel.
    controller->Disconnect();
    ASSERT_FALSE(Connected());
    LoadDevice();
    ipSettingsChanged = false;
    frmIPConfiguration& d = Open(QString());
    d.txtIPAddress->setText(QStringLiteral("10.77.0.40"));
    d.WC_cmdOK->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(ChangedFields().isEmpty());
    EXPECT_FALSE(ipSettingsChanged);
    EXPECT_TRUE(boxes.shown().empty());
}

struct WayOutCase {
    const char* name;
    std::function<void(frmIPConfiguration&)> act;
    bool closes;
};

// After a refused OK, the ways out leave the record as it was; Escape is no way out.
TEST_F(IPConfigurationTest, CancelAndTheCloseBoxWriteNothing)
{
    // Escape and Enter leave the window open; Enter presses nothing because no button is default.
    const WayOutCase rows[] = {
        {"Cancel", [](frmIPConfiguration& d) { d.WC_cmdCancel->click(); }, true},
        {"the close box", [](frmIPConfiguration& d) { d.close(); }, true},
        {"Escape", [](frmIPConfiguration& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"Enter", [](frmIPConfiguration& d) { QTest::keyClick(d.txtGateway, Qt::Key_Return); }, false},
    };
    for (const WayOutCase& row : rows) {
        SCOPED_TRACE(row.name);
        LoadDevice();
        // The empty loaded address means that, had OK written, it would also have noted the
        // address, so the later flag check covers that too.
        frmIPConfiguration& d = Open(QString());
        d.txtIPAddress->setText(QStringLiteral("10.77.0.0"));
        d.txtGateway->setText(QStringLiteral("10.77.0.2"));
        d.optDHCP[frmIPConfiguration::kEthernetDhcp]->click();
        boxes.expect(kRefusedText);
        d.WC_cmdOK->click();
        ASSERT_TRUE(d.isVisible());

        row.act(d);

        // Closes means hidden; the closing ways must also end as Rejected.
        EXPECT_EQ(!d.isVisible(), row.closes);
        if (row.closes) {
            EXPECT_EQ(d.result(), QDialog::Rejected);
        }
        EXPECT_TRUE(ChangedFields().isEmpty());
        EXPECT_FALSE(ipSettingsChanged);
        dialog.reset();
    }
}

// The window belongs to the device it was opened for.

const QString kSecondDeviceIP = QStringLiteral("10.77.0.32");
// Outside the PC's subnet, so that OK asks before it writes.
const QString kAwayAddress = QStringLiteral("192.168.5.20");

// The counterpart of Closed: hidden and rejected.
bool ClosedAsCancel(const frmIPConfiguration& d) { return !d.isVisible() && d.result() == QDialog::Rejected; }

struct LossCase {
    const char* name;
    bool duringQuestion;  // the link drops while OK's question waits for the answer
};

// The end of its device's connection closes the window as Cancel at once; an answer given to OK's
// question afterwards writes nothing.
TEST_F(IPConfigurationTest, ALostConnectionClosesTheWindowAsCancelAndWritesNothing)
{
    const LossCase rows[] = {{"while the window waits for the operator", false}, {"while OK's question is open", true}};
    for (const LossCase& row : rows) {
        SCOPED_TRACE(row.name);
        // A previous row may have powered the device off, so it is powered on again before
        // reconnecting.
        if (!device->IsOn()) {
            ASSERT_TRUE(device->PowerOn());
        }
        ASSERT_TRUE(ReconnectTo(kDeviceIP));
        ipSettingsChanged = false;
        LoadDevice();
        frmIPConfiguration& d = Open();
        // An address outside the PC's subnet makes OK ask the subnet question, which gives a
        // moment at which to drop the link.
        d.txtIPAddress->setText(kAwayAddress);
        QByteArray atLoss;
        // The link drops, the connection is waited out, and the window must already be closed as
        // Cancel. The record bytes at that moment are the baseline that nothing may change
        // afterwards.
        const auto loseTheLink = [&] {
            device->PowerOff();
            ASSERT_TRUE(WaitUntil([this] { return !Connected(); }));
            EXPECT_TRUE(ClosedAsCancel(d));
            atLoss = Par1RecordBytes();
        };
        if (row.duringQuestion) {
            // The third argument runs while the question is open, so the Yes arrives after the
            // link has dropped and the window has closed.
            boxes.expect(kSubnetQuestion, vbYes, loseTheLink);
            d.WC_cmdOK->click();
        } else {
            loseTheLink();
        }
        EXPECT_TRUE(ClosedAsCancel(d));
        // Compared with the bytes at the loss rather than with the load, so only writes after the
        // loss count.
        EXPECT_EQ(ChangedParameterFields(atLoss, Par1RecordBytes()), QStringList());
        EXPECT_FALSE(ipSettingsChanged);
        dialog.reset();
    }
}

struct OtherDeviceCase {
    const char* name;
    bool duringQuestion;  // device 2 connects while OK's question waits; otherwise before OK
};

// Opened on device 1, the window never writes into device 2, connected while it was open: OK
// writes nothing, leaves the address flag alone and ends as Cancel.
TEST_F(IPConfigurationTest, OKWritesNothingIntoAnotherDeviceConnectedMeanwhile)
{
    const auto second = StartSimDevice(kSecondDeviceIP, 1);
    ASSERT_TRUE(second->IsOn());
    const OtherDeviceCase rows[] = {{"device 2 connected before OK", false},
                                    {"device 2 connected while OK's question is open", true}};
    for (const OtherDeviceCase& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(ReconnectTo(kDeviceIP));
        ipSettingsChanged = false;
        LoadDevice();
        frmIPConfiguration& d = Open();
        d.txtIPAddress->setText(kAwayAddress);
        QByteArray secondRecord;
        // Reconnecting swaps the controller's records. The checks confirm they are device 2's: its
        // address, and a MAC unlike device 1's.
        const auto connectSecond = [&] {
            ASSERT_TRUE(ReconnectTo(kSecondDeviceIP));
            ASSERT_EQ(Par().strIP_Address(), kSecondDeviceIP);
            ASSERT_NE(controller->Boot_Block()->strMac_Address(), device->Record().macAddress);
            // Device 2 would take the entries as device 1 does.
            controller->Boot_Block()->set_strEthernet_Options(QStringLiteral("1"));
            controller->GeneralInformation()->set_strHostIP(kHostIP);
            controller->GeneralInformation()->set_strHostSubnetMask(kMask);
            // Device 2's record as it stood before OK, the baseline that must not change.
            secondRecord = Par1RecordBytes();
        };
        if (row.duringQuestion) {
            // Queued with the question, so device 2 connects between the question and its Yes.
            boxes.expect(kSubnetQuestion, vbYes, connectSecond);
        } else {
            connectSecond();
        }

        d.WC_cmdOK->click();

        // Ending as Cancel with device 2's record and address unchanged shows the entries went
        // nowhere.
        EXPECT_TRUE(ClosedAsCancel(d));
        EXPECT_EQ(ChangedParameterFields(secondRecord, Par1RecordBytes()), QStringList());
        EXPECT_EQ(Par().strIP_Address(), kSecondDeviceIP);
        EXPECT_FALSE(ipSettingsChanged);
        dialog.reset();
    }
}

}  // namespace
}  // namespace vl::test
