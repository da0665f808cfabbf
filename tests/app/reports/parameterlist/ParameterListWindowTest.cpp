// The Parameter List window over a controller connected to an in-process vexlo-sim device: the
// boxes filled from the records, the store of Save All (without an image file the flash refuses
// after the store, so the records show what was stored and nothing reaches the device), the
// boot-block question, the re-flash and the window's reaction to the connection.

#include "reports/frmParameterList.h"

#include "program/ConnectionFlow.h"
#include "widgets/EditorControls.h"

#include "controller/frmLogin.h"

#include "common/MasterLoginPassPhrase.h"
#include "sim/Device.h"
#include "sim/Fault.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/support/AddressEntryRows.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ParameterRecordChanges.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/SimDevices.h"
#include "tests/support/TypeText.h"
#include "tests/support/UnitChangingCodes.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <span>

// Texts in failure messages as text.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using vl::app::frmParameterList;

const QString kDeviceIP = QStringLiteral("10.77.0.11");
constexpr qint32 kEveryLevel = 65535;
constexpr qint64 kMainBytes = 3 * 256 + 40;

const char* const kInvalidSettings = "There are invalid settings!";
const char* const kFileError = "An error has occured opening the flash file!\r\nPlease try again.";
const char* const kBootBlockLocked = "Boot Block has been locked!\r\nAny changes to the boot block will not be saved!";
// A Save All that sent the unit nothing that changes it.
const char* const kSaveAllNotStartedText =
    "An error has occured during the flash up process!\r\n"
    "Save All could not start: nothing was erased or written.\r\n"
    "The VL is unchanged and keeps its firmware and settings.";

// The component's record images as they stand.
struct RecordImages {
    BootImage boot = bytBootImage;
    ParImage par1 = bytPar1Image;
};

// Whether the images equal an earlier copy; a difference names its first changed byte.
::testing::AssertionResult Unchanged(const RecordImages& before)
{
    const RecordImages now;
    const std::pair<const char*, std::pair<std::span<const ImagePage>, std::span<const ImagePage>>> areas[] = {
        {"BOOT", {before.boot, now.boot}}, {"PAR1", {before.par1, now.par1}}};
    for (const auto& [name, pages] : areas)
        for (std::size_t p = 0; p < pages.first.size(); ++p)
            for (std::size_t b = 0; b < kImagePageSize; ++b)
                if (pages.first[p][b] != pages.second[p][b])
                    return ::testing::AssertionFailure() << name << " page " << p << " byte " << b << " changed from "
                                                         << int(pages.first[p][b]) << " to " << int(pages.second[p][b]);
    return ::testing::AssertionSuccess();
}

class ParameterListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
        // The device answers every request these tests make, and runs in this process: it answers
        // only when the process runs, which a loaded machine holds for hundreds of milliseconds at
        // a time (the flash's progress window paints for the first time inside the flash's first
        // wait). So the waits for its replies are the program's own: no test here waits for one to
        // run out.
        vl::link::LinkTimings t = ShortLinkTimings();
        const vl::link::LinkTimings program;
        t.requestWait = program.requestWait;
        vl::link::SetTimings(t);
        controller = std::make_unique<clsEthernetController>();
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        SetBuildLevel(kEveryLevel);
    }

    void TearDown() override
    {
        delete window.data();
        controller.reset();
        device.reset();
        blnUnlocked = false;
    }

    static void SetBuildLevel(qint32 level) { vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel = level; }

    void StartDevice(const std::function<void(vl::sim::DeviceConfig&)>& adjust = {})
    {
        device = StartSimDevice(kDeviceIP, 0, [&adjust](vl::sim::DeviceConfig& config) {
            config.rebootMs = 100;
            if (adjust)
                adjust(config);
        });
    }

    void Connect()
    {
        ASSERT_TRUE(controller->Connect(kDeviceIP, QString(), QString()));
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 10000));
    }

    // The window as the Tools menu opens it, over a stand-in for the main window.
    void Open()
    {
        // The reset a network scan owes the unit, settled as the main window's flow settles it.
        const auto settle = [this] { vl::app::SettleOwedReset(resetOnLeave, *controller); };
        auto* list = new frmParameterList(
            vl::app::ParameterListHost{&mainWindow, [this](bool on) { suspended = on; }, settle}, controller.get());
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->show();
        window = list;
    }

    bool Closed() const { return !window || !window->isVisible(); }

public:
    QLineEdit* Boot(const char* box) const { return window->BootBox(box); }
    QLineEdit* Par(const char* box, int element) const { return window->ParameterBox(box, element); }
    QLineEdit* Wep(const char* box, int number) const { return window->WepBox(box, number); }

protected:
    // Save All while the image folder is empty: the boxes are stored, then the flash refuses.
    void SaveAllWithoutImage()
    {
        boxes.expect(QString::fromLatin1(kFileError));
        window->cmdSaveAllSettings->click();
    }

    // Save All with an image in the folder: the store and the flash, after which the window
    // closes and the device restarts from its new flash.
    void SaveAllAndFlash()
    {
        const std::size_t shownBefore = boxes.shown().size();
        window->cmdSaveAllSettings->click();
        EXPECT_EQ(boxes.shown().size(), shownBefore);
        EXPECT_TRUE(Closed());
        ASSERT_TRUE(WaitUntil([this] { return device->IsOn() && !device->IsRebooting(); }, 5000));
    }

    // A fresh connection to a protected unit, whose login window gets `typed`; the mode it gave.
    LoginMode ConnectTyping(const QString& typed)
    {
        controller->Disconnect();
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [&typed] {
            auto* login = qobject_cast<vl::link::frmLogin*>(QApplication::activeModalWidget());
            if (login && login->isVisible()) {
                login->txtPassword->setText(typed);
                login->cmdOK->click();
            }
        });
        typist.start(10);
        controller->Connect(kDeviceIP, QString(), QString());
        WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 10000);
        return controller->Get_LogInMode();
    }

    // The tab of SSTab1 that holds `box`.
    int TabOf(const QWidget* box) const
    {
        for (int tab = 0; tab < window->SSTab1->count(); ++tab)
            if (window->SSTab1->widget(tab)->isAncestorOf(box))
                return tab;
        return -1;
    }

    // Save All, pressed from `from` (by default the tab after the box's), refuses the settings
    // with the window's box `refusal`: nothing is written into the records or flashed, and `box`
    // keeps its text and is shown on its own tab, focused, its whole text selected.
    void ExpectRefused(QLineEdit* box, const char* refusal = kInvalidSettings, int from = -1)
    {
        const RecordImages before;
        const QByteArray flashBefore = device->GetFlash().Bytes();
        const QString text = box->text();
        const int tab = TabOf(box);
        ASSERT_GE(tab, 0);
        window->SSTab1->setCurrentIndex(from >= 0 ? from : (tab + 1) % window->SSTab1->count());
        ASSERT_EQ(box->isVisible(), window->SSTab1->currentIndex() == tab);
        const std::size_t shownBefore = boxes.shown().size();
        boxes.expect(QString::fromLatin1(refusal));
        window->cmdSaveAllSettings->click();
        ASSERT_FALSE(Closed());
        ASSERT_EQ(boxes.shown().size(), shownBefore + 1);
        EXPECT_EQ(boxes.shown().back().prompt, QString::fromLatin1(refusal));
        EXPECT_EQ(boxes.shown().back().style, vbOKOnly);
        EXPECT_TRUE(Unchanged(before));
        EXPECT_EQ(device->GetFlash().Bytes(), flashBefore);
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(window->SSTab1->currentIndex(), tab) << "the refused box's tab is shown";
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(window->focusWidget(), box);
        EXPECT_EQ(box->selectedText(), text);
    }

    // A text property of the record the tab `tab` shows, as the controller now holds it.
    QString RecordText(int tab, const char* property) const
    {
        const std::shared_ptr<ImageRecord> records[] = {controller->Boot_Block(), controller->Parameter_1(),
                                                        controller->Defaults()};
        return records[tab]->Property(QString::fromLatin1(property)).toString();
    }

    QByteArray WriteImage(const char* name)
    {
        const QByteArray bytes = ImageFileBytes(kMainBytes);
        EXPECT_TRUE(WriteFile(home.FilePath(QStringLiteral("ImageData/") + QString::fromLatin1(name)), bytes));
        return bytes;
    }

    ProgramTestHome home;
    ScriptedMsgBoxes boxes;
    QWidget mainWindow;
    bool suspended = false;
    bool resetOnLeave = true;  // a network scan ran on the unit
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<vl::sim::Device> device;
    QPointer<frmParameterList> window;
};

TEST_F(ParameterListWindowTest, ShowsEveryRecordInItsFormatOverTheDisabledMainWindow)
{
    StartDevice();
    Connect();
    const auto boot = controller->Boot_Block();
    boot->set_lngFlash_Base_Address(0);
    boot->set_lngEthernet_Base_Address(16777216);
    boot->set_lngPCMCIA_Base_Address(-1);
    boot->set_lngMPU_Speed(-5);
    boot->set_lngMan_Month(3);
    controller->Defaults()->set_strVL_Name(QStringLiteral("Factory"));
    controller->Parameter_1()->set_strWEP_Key(1, QStringLiteral("current1"));
    controller->Parameter_1()->set_lngWEP_Length(1, 8);
    controller->Defaults()->set_strWEP_Key(1, QStringLiteral("default1"));
    controller->Defaults()->set_lngWEP_Length(1, 8);
    controller->Defaults()->set_lngWEP_Length(2, 13);

    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Parameter List"));
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_EQ(mainWindow.cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(suspended);
    ASSERT_EQ(window->SSTab1->count(), 3);
    EXPECT_EQ(window->SSTab1->tabText(0), QStringLiteral("Boot Block"));
    EXPECT_EQ(window->SSTab1->tabText(1), QStringLiteral("Parameter 1"));
    EXPECT_EQ(window->SSTab1->tabText(2), QStringLiteral("Defaults in Boot Block"));
    EXPECT_EQ(window->SSTab1->currentIndex(), frmParameterList::kParameter1Tab);

    struct Shown {
        QLineEdit* box;
        const char* text;
    };
    const Shown shown[] = {
        {Boot("txtFlashBaseAddress"), "0"},
        {Boot("txtEthernetBaseAddress"), "1000000"},
        {Boot("txtPCMCIABaseAddress"), "FFFFFFFF"},
        {Boot("txtMPUSpeed"), "-5"},
        {Boot("txtManMonth"), "3"},
        {Boot("txtModelName"), "VL-2400"},
        {Boot("txtFirmwareVersion"), "3.15"},
        {Boot("txtFirmwareDate"), "03/14/2003"},
        {Par("txtVLName", 0), "VL-1"},
        {Par("txtVLName", 1), "Factory"},
        {Par("txtIPAddress", 0), "10.77.0.11"},
        {Par("txtNetworkType", 0), "4"},
        {Wep("txtWEP_Key", 5), "default1"},
        {Wep("txtWEP_Length", 6), "13"},
    };
    for (const Shown& s : shown) {
        ASSERT_NE(s.box, nullptr) << s.text;
        EXPECT_EQ(s.box->text(), QString::fromLatin1(s.text)) << s.box->objectName().toStdString();
    }
    EXPECT_EQ(Boot("txtMacAddress")->text(), device->Record().macAddress);
    // The current record keeps its key as 31 characters; the box shows the key's own.
    ASSERT_EQ(controller->Parameter_1()->strWEP_Key(1), QStringLiteral("current1") + QString(23, QChar(0)));
    EXPECT_EQ(Wep("txtWEP_Key", 1)->text(), QStringLiteral("current1"));
    EXPECT_EQ(window->lblBootBlock->text(), QStringLiteral("Unlocked"));

    EXPECT_TRUE(vl::app::TextBoxLocked(Boot("txtFirmwareVersion")));
    EXPECT_TRUE(vl::app::TextBoxLocked(Boot("txtFirmwareDate")));
    EXPECT_FALSE(vl::app::TextBoxLocked(Boot("txtModelName")));
    for (QLineEdit* masked : {Boot("txtMasterPassword"), Par("txtPassword", 0), Par("txtReadOnlyPassword", 1),
                              Wep("txtWEP_Key", 0), Wep("txtWEP_Key", 7)})
        EXPECT_EQ(masked->echoMode(), QLineEdit::Password) << masked->objectName().toStdString();
    EXPECT_EQ(Par("txtVLName", 0)->echoMode(), QLineEdit::Normal);

    window->cmdOK->click();
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_FALSE(suspended);
}

TEST_F(ParameterListWindowTest, BuildLevelGatesTheSerialAndDhcpBoxesOnBothTabs)
{
    StartDevice();
    Connect();
    struct Case {
        qint32 level;
        bool serial;  // the serial, PC-card and ACK-timer boxes
        bool dhcp;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {5, true, false}, {6, true, true}, {kEveryLevel, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetBuildLevel(c.level);
        Open();
        for (int element = 0; element < 2; ++element) {
            EXPECT_FALSE(Par("txtVLName", element)->text().isEmpty());
            EXPECT_FALSE(Par("txtPartnerMacAddress", element)->text().isEmpty());
            for (const char* box : {"txtSerialIP", "txtSerialDestinationPort", "txtPCCardConnectionSpeed", "txtACKTimer"})
                EXPECT_EQ(Par(box, element)->text().isEmpty(), !c.serial) << box << element;
            for (const char* box : {"txtDHCPEnabled", "txtDHCPDirection"})
                EXPECT_EQ(Par(box, element)->text().isEmpty(), !c.dhcp) << box << element;
        }
        window->cmdOK->click();
        ASSERT_TRUE(Closed());
    }
}

TEST_F(ParameterListWindowTest, LockedBootBlockShowsLockedAfterEveryFillAndRefreshDropsEdits)
{
    StartDevice([](vl::sim::DeviceConfig& config) { config.bootLocked = true; });
    Connect();
    Open();
    EXPECT_EQ(window->lblBootBlock->text(), QStringLiteral("Locked"));

    Par("txtVLName", 0)->setText(QStringLiteral("Typed"));
    window->cmdRefresh->click();
    EXPECT_EQ(Par("txtVLName", 0)->text(), QStringLiteral("VL-1"));
    EXPECT_EQ(window->lblBootBlock->text(), QStringLiteral("Locked"));
}

TEST_F(ParameterListWindowTest, AnUneditedStoreWritesEveryFieldBackAsItWas)
{
    StartDevice();
    Connect();
    controller->Parameter_1()->set_lngNetwork_Type(6);  // a bridge name keeps its marker
    controller->Parameter_1()->set_strNetwork_Name(QStringLiteral("Bridge"));
    controller->Parameter_1()->set_strWEP_Key(2, QStringLiteral("key2"));
    Open();
    const RecordImages before;
    const QByteArray par1Before = Par1RecordBytes();

    SaveAllWithoutImage();
    EXPECT_TRUE(Unchanged(before));
    EXPECT_EQ(ChangedParameterFields(par1Before, Par1RecordBytes()), QStringList());
    // The refused flash leaves the window open with the boxes as they were.
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(Par("txtNetworkName", 0)->text(), QStringLiteral("Bridge"));
}

TEST_F(ParameterListWindowTest, ARefusedBoxStopsTheStoreBeforeAnythingIsWritten)
{
    StartDevice();
    Connect();
    Open();
    struct Case {
        const char* what;
        std::function<QLineEdit*(ParameterListWindowTest&)> box;
        const char* text;
    };
    const Case cases[] = {
        {"letters in a number box", [](auto& t) { return t.Par("txtChannelID", 0); }, "6a"},
        {"an empty number box", [](auto& t) { return t.Boot("txtMPUType"); }, ""},
        {"a number beyond 32 bits", [](auto& t) { return t.Par("txtSerial1Baud", 1); }, "2147483648"},
        {"a 16-bit hexadecimal all ones", [](auto& t) { return t.Par("txtChannelID", 1); }, "&HFFFF"},
        {"a 16-bit hexadecimal sign bit", [](auto& t) { return t.Boot("txtMPUSpeed"); }, "&H8000"},
        {"an exponent", [](auto& t) { return t.Par("txtPowerManagement", 0); }, "1e3"},
        {"a fraction", [](auto& t) { return t.Wep("txtWEP_Key_Type", 2); }, "12.5"},
        {"port 0", [](auto& t) { return t.Par("txtSerialDestinationPort", 0); }, "0"},
        {"a port above 65535", [](auto& t) { return t.Par("txtSerialSourcePort", 1); }, "65536"},
        {"a negative port", [](auto& t) { return t.Par("txtSerialSourcePort", 0); }, "-1"},
        {"a port written in hexadecimal", [](auto& t) { return t.Par("txtSerialDestinationPort", 1); }, "&HFFFF"},
        {"a port after a blank", [](auto& t) { return t.Par("txtSerialSourcePort", 0); }, " 80"},
        {"a port with a plus sign", [](auto& t) { return t.Par("txtSerialDestinationPort", 0); }, "+80"},
        {"nine hexadecimal digits", [](auto& t) { return t.Boot("txtFlashBaseAddress"); }, "123456789"},
        {"letters in a WEP length", [](auto& t) { return t.Wep("txtWEP_Length", 6); }, "x"},
        {"an address of three parts", [](auto& t) { return t.Par("txtIPAddress", 1); }, "10.1.10"},
        {"a gateway of three parts", [](auto& t) { return t.Par("txtGateway", 0); }, "10.1.10"},
        {"a serial mask of two parts", [](auto& t) { return t.Par("txtSerialMask", 0); }, "255.255"},
        {"a partner MAC of five pairs", [](auto& t) { return t.Par("txtPartnerMacAddress", 1); }, "00:11:22:33:44"},
        {"an empty boot-block MAC", [](auto& t) { return t.Boot("txtMacAddress"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordImages before;
        // Edits in boxes stored before the refused one are not written either.
        Boot("txtModelName")->setText(QStringLiteral("Edited"));
        Par("txtVLName", 0)->setText(QStringLiteral("Edited"));
        c.box(*this)->setText(QString::fromLatin1(c.text));
        boxes.expect(QString::fromLatin1(kInvalidSettings));
        window->cmdSaveAllSettings->click();
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().prompt, QString::fromLatin1(kInvalidSettings));
        EXPECT_EQ(boxes.shown().back().style, vbOKOnly);
        EXPECT_EQ(boxes.shown().back().title, QStringLiteral("Vantelo"));
        EXPECT_TRUE(Unchanged(before));
        EXPECT_EQ(c.box(*this)->text(), QString::fromLatin1(c.text));  // the operator's text stays
        EXPECT_FALSE(Closed());
        window->cmdRefresh->click();
    }
}

// Every address, mask and gateway box of both parameter tabs takes the shared rows: a refused row
// stops Save All with the window's refusal before any byte is written; an accepted one is stored
// in its plain form.
TEST_F(ParameterListWindowTest, AddressBoxesOfBothTabsTakeTheSharedRows)
{
    StartDevice();
    Connect();
    Open();
    struct AddressBox {
        const char* box;
        const char* property;
        std::span<const AddressEntryRow> rows;
        const char* before;
    };
    const AddressBox addressBoxes[] = {
        {"txtIPAddress", "strIP_Address", kAddressEntryRows, kAddressBeforeRow},
        {"txtSubnetMask", "strSubnet_Mask", kMaskEntryRows, kMaskBeforeRow},
        {"txtGateway", "strGateway", kAddressEntryRows, kAddressBeforeRow},
        {"txtSerialIP", "strSerial_IP_1", kAddressEntryRows, kAddressBeforeRow},
        {"txtSerialMask", "strSerial_Mask_1", kMaskEntryRows, kMaskBeforeRow},
        {"txtSerialGateway", "strSerial_Gateway_1", kAddressEntryRows, kAddressBeforeRow},
    };
    const std::shared_ptr<ImageRecord> records[] = {controller->Parameter_1(), controller->Defaults()};
    const char* const tabs[] = {"Parameter 1", "Defaults in Boot Block"};
    for (int tab = 0; tab < 2; ++tab) {
        for (const AddressBox& entry : addressBoxes) {
            for (const AddressEntryRow& row : entry.rows) {
                SCOPED_TRACE(testing::Message() << tabs[tab] << ", " << entry.box << ", " << RowTrace(row));
                ImageRecord& record = *records[tab];
                ASSERT_TRUE(record.SetProperty(entry.property, QString::fromLatin1(entry.before)));
                window->cmdRefresh->click();
                const RecordImages before;
                TypeOver(Par(entry.box, tab), QString::fromLatin1(row.text));
                ASSERT_EQ(Par(entry.box, tab)->text(), QString::fromLatin1(row.text));
                if (row.stored) {
                    SaveAllWithoutImage();
                    EXPECT_EQ(record.Property(entry.property).toString(), QString::fromLatin1(row.stored));
                } else {
                    boxes.expect(QString::fromLatin1(kInvalidSettings));
                    window->cmdSaveAllSettings->click();
                    EXPECT_TRUE(Unchanged(before));
                    EXPECT_EQ(record.Property(entry.property).toString(), QString::fromLatin1(entry.before));
                }
                EXPECT_FALSE(Closed());
            }
        }
    }
}

TEST_F(ParameterListWindowTest, StoresEachBoxByItsFormatAndLeavesTheAckTimer)
{
    StartDevice();
    Connect();
    const auto par = controller->Parameter_1();
    const auto defaults = controller->Defaults();
    const auto boot = controller->Boot_Block();
    par->set_lngNetwork_Type(6);
    par->set_strNetwork_Name(QStringLiteral("Bridge"));
    const qint32 ackTimer = par->lngACKTimer();
    Open();

    Boot("txtFlashBaseAddress")->setText(QStringLiteral("8000"));
    Boot("txtEthernetBaseAddress")->setText(QStringLiteral("ffffffff"));
    Boot("txtPCMCIABaseAddress")->clear();
    Boot("txtMPUSpeed")->setText(QStringLiteral("-5"));
    Boot("txtMPUType")->setText(QStringLiteral("014"));
    Boot("txtModelName")->setText(QStringLiteral("VL-9000"));
    Boot("txtPopLED_16")->setText(QStringLiteral("7"));
    // Leaving the bridge: the name is stored after the new type, so it loses its marker.
    Par("txtNetworkType", 0)->setText(QStringLiteral("4"));
    Par("txtNetworkName", 0)->setText(QStringLiteral("Office"));
    Par("txtACKTimer", 0)->setText(QStringLiteral("2500"));
    Par("txtACKTimer", 1)->setText(QStringLiteral("2000"));
    Par("txtSubnetMask", 0)->setText(QStringLiteral("255.255.255.1"));
    Par("txtPartnerMacAddress", 1)->clear();
    Par("txtDHCPDirection", 1)->setText(QStringLiteral("2"));
    Wep("txtWEP_Length", 6)->setText(QStringLiteral("13"));
    Wep("txtWEP_Key", 6)->setText(QStringLiteral("thirteen-char"));
    Wep("txtWEP_Length", 3)->setText(QStringLiteral("4"));
    Wep("txtWEP_Key", 3)->setText(QStringLiteral("key3"));
    // A port of either record, reserved ones without a question.
    Par("txtSerialDestinationPort", 0)->setText(QStringLiteral("80"));
    Par("txtSerialSourcePort", 0)->setText(QStringLiteral("80"));
    Par("txtSerialSourcePort", 1)->setText(QStringLiteral("65535"));
    SaveAllWithoutImage();

    EXPECT_EQ(boot->lngFlash_Base_Address(), 32768);
    EXPECT_EQ(boot->lngEthernet_Base_Address(), -1);
    EXPECT_EQ(boot->lngPCMCIA_Base_Address(), 0);
    EXPECT_EQ(boot->lngMPU_Speed(), -5);
    EXPECT_EQ(boot->lngMPU_Type(), 14);
    EXPECT_EQ(boot->strModel_Name(), QStringLiteral("VL-9000"));
    EXPECT_EQ(boot->lngPop_LED_16(), 7);
    EXPECT_EQ(par->lngNetwork_Type(), 4);
    EXPECT_EQ(par->strNetwork_Name(), QStringLiteral("Office"));
    EXPECT_EQ(bytPar1Image[0][64], 'O');  // no bridge marker before the name
    EXPECT_EQ(par->lngACKTimer(), ackTimer);
    EXPECT_EQ(defaults->lngACKTimer(), 324);
    EXPECT_EQ(par->strSubnet_Mask(), QStringLiteral("255.255.255.1"));
    EXPECT_EQ(defaults->strPartner_Mac_Address(), QStringLiteral("00:00:00:00:00:00"));
    EXPECT_EQ(defaults->lngDHCP_Direction(), 2);
    EXPECT_EQ(defaults->lngWEP_Length(2), 13);
    EXPECT_EQ(defaults->strWEP_Key(2), QStringLiteral("thirteen-char"));
    EXPECT_EQ(par->lngWEP_Length(2), 0);
    EXPECT_EQ(par->lngWEP_Length(3), 4);
    EXPECT_EQ(par->strWEP_Key(3), QStringLiteral("key3") + QString(27, QChar(0)));
    EXPECT_EQ(par->lngSerial_Destination_Port_1(), 80);
    EXPECT_EQ(par->lngSerial_Source_Port_1(), 80);
    EXPECT_EQ(defaults->lngSerial_Source_Port_1(), 65535);
}

// A port box still showing the record's own value is no port the operator typed: Save All writes
// it back as it is, also when the record holds no port there (erased fields, a unit never set up).
TEST_F(ParameterListWindowTest, AnUntouchedPortBoxKeepsTheRecordsValueWhateverItIs)
{
    StartDevice();
    Connect();
    controller->Parameter_1()->set_lngSerial_Destination_Port_1(0);
    controller->Parameter_1()->set_lngSerial_Source_Port_1(0);
    controller->Defaults()->set_lngSerial_Destination_Port_1(-1);
    Open();
    ASSERT_EQ(Par("txtSerialDestinationPort", 0)->text(), QStringLiteral("0"));
    ASSERT_EQ(Par("txtSerialDestinationPort", 1)->text(), QStringLiteral("-1"));
    const RecordImages before;
    SaveAllWithoutImage();
    EXPECT_TRUE(Unchanged(before));
}

// Text the operator types into a visible box of record text is what the record gives back: the
// character 255, at which a record's text ends, is refused as it is typed; so is the
// wireless-bridge marker at the start of a network name. (A masked box keeps what is typed: see
// the password tests below.)
TEST_F(ParameterListWindowTest, TypedTextIsTextTheRecordGivesBack)
{
    StartDevice();
    Connect();
    const auto par = controller->Parameter_1();
    par->set_lngNetwork_Type(6);
    Open();
    const QString marker = QStringLiteral("\u00DC");
    const struct {
        QLineEdit* box;
        QString typed;
        const char* property;
        QString stored;
    } rows[] = {
        {Par("txtVLName", 0), QStringLiteral("VL\u00FF-7"), "strVL_Name", QStringLiteral("VL-7")},
        {Par("txtNetworkName", 0), marker + QStringLiteral("Bridge"), "strNetwork_Name", QStringLiteral("Bridge")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        row.box->setFocus();
        row.box->selectAll();
        QTest::keyClick(row.box, Qt::Key_Delete);
        TypeText(row.box, row.typed);
        EXPECT_EQ(row.box->text(), row.stored);
    }
    SaveAllWithoutImage();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        EXPECT_EQ(par->Property(QString::fromLatin1(row.property)).toString(), row.stored);
    }
}

// Text of `length` printable characters, different for each `seed`.
QString FillText(int seed, int length)
{
    QString text;
    for (int k = 0; k < length; ++k)
        text += QChar(u'!' + (seed * 7 + k) % 90);
    return text;
}

// Every box of the three tabs that feeds a record text field, from the field tables: the longest
// text its field gives back is stored and read back by a fresh connection after the flash; one
// character more, or a 70-character password, is kept in the box and refused by Save All before
// anything is written or flashed. The typed passwords of 63 characters open the unit.
TEST_F(ParameterListWindowTest, EveryRecordTextBoxStoresWhatItsFieldHoldsAndRefusesMore)
{
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    Open();
    struct Row {
        QLineEdit* box;
        int tab;  // the record: boot block, Parameter_1, Defaults
        const char* property;
        int capacity;
    };
    std::vector<Row> rows;
    for (const vl::app::ParameterListField& field : vl::app::BootBlockFields())
        if (vl::app::TextCapacityOf(field) >= 0)
            rows.push_back({Boot(field.box), frmParameterList::kBootBlockTab, field.property, vl::app::TextCapacityOf(field)});
    for (const vl::app::ParameterListField& field : vl::app::ParameterFields()) {
        if (vl::app::TextCapacityOf(field) < 0)
            continue;
        rows.push_back({Par(field.box, 0), frmParameterList::kParameter1Tab, field.property, vl::app::TextCapacityOf(field)});
        rows.push_back({Par(field.box, 1), frmParameterList::kDefaultsTab, field.property, vl::app::TextCapacityOf(field)});
    }
    ASSERT_EQ(rows.size(), 16u + 2 * 6u);
    const QStringList passwords = {QStringLiteral("strMaster_Password"), QStringLiteral("strPassword"), QStringLiteral("strPassword_Read_Only")};
    int passwordRows = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.box->objectName().toStdString());
        const bool password = passwords.contains(QString::fromLatin1(row.property));
        passwordRows += password ? 1 : 0;
        EXPECT_EQ(row.capacity, password || row.tab == frmParameterList::kBootBlockTab ? 63 : 31);
        for (const int refused : {row.capacity + 1, password ? 70 : 0}) {
            if (refused == 0)
                continue;
            TypeOver(row.box, FillText(static_cast<int>(i), refused));
            ASSERT_NO_FATAL_FAILURE(ExpectRefused(row.box));
        }
        TypeOver(row.box, FillText(static_cast<int>(i), row.capacity));
    }
    ASSERT_EQ(passwordRows, 5);
    TypeOver(Par("txtPasswordStatus", 0), QStringLiteral("1"));
    SaveAllAndFlash();

    auto typed = [&rows](const char* property, int tab) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].tab == tab && qstrcmp(rows[i].property, property) == 0)
                return FillText(static_cast<int>(i), rows[i].capacity);
        return QString();
    };
    EXPECT_EQ(ConnectTyping(typed("strPassword", frmParameterList::kParameter1Tab)), Read_Write);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.box->objectName().toStdString());
        EXPECT_EQ(RecordText(row.tab, row.property), typed(row.property, row.tab));
    }
    EXPECT_EQ(ConnectTyping(typed("strPassword_Read_Only", frmParameterList::kParameter1Tab)), Read_Only);
    EXPECT_EQ(ConnectTyping(typed("strMaster_Password", frmParameterList::kBootBlockTab)), Master);
}

// Empties `box` and enters `typed` key by key, then `pasted` with Ctrl+V, as the operator does.
void EnterText(QLineEdit* box, const QString& typed, const QString& pasted = QString())
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    TypeText(box, typed);
    if (pasted.isEmpty())
        return;
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// A masked box shows no character, so it drops none: every masked box of the three tabs (from the
// field tables) keeps a character its record cannot store, typed or pasted, and Save All refuses
// it with the box that says which characters a password may use, before anything is written or
// flashed.
TEST_F(ParameterListWindowTest, AMaskedBoxKeepsACharacterItsRecordCannotStoreAndSaveAllRefusesIt)
{
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    Open();
    // Each masked box with the text its refusal shows: a password's, or a WEP key's.
    std::vector<std::pair<QLineEdit*, const char*>> masked;
    for (const vl::app::ParameterListField& field : vl::app::BootBlockFields())
        if (field.masked)
            masked.emplace_back(Boot(field.box), vl::app::kPasswordCharactersText);
    for (const vl::app::ParameterListField& field : vl::app::ParameterFields())
        if (field.masked)
            for (const int tab : {0, 1})
                masked.emplace_back(Par(field.box, tab), vl::app::kPasswordCharactersText);
    for (const vl::app::ParameterListField& field : vl::app::WepTableFields())
        for (int number = 0; field.masked && number < 2 * vl::app::kWepEntries; ++number)
            masked.emplace_back(Wep(field.box, number), vl::app::kKeyCharactersText);
    ASSERT_EQ(masked.size(), 1u + 4u + 8u);

    const struct {
        const char* what;
        QString typed;
        QString pasted;
    } rows[] = {
        {"a character outside Latin-1, typed", QStringLiteral("ab\u20ACcd"), QString()},
        {"the character 255, typed", QStringLiteral("ab\u00FFcd"), QString()},
        {"a pasted tab", QStringLiteral("ab"), QStringLiteral("\tcd")},
        {"a pasted line end", QStringLiteral("ab"), QStringLiteral("c\nd")},
    };
    for (const auto& [box, refusal] : masked) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << box->objectName().toStdString() << ": " << row.what);
            ASSERT_EQ(box->echoMode(), QLineEdit::Password);
            EnterText(box, row.typed, row.pasted);
            ASSERT_EQ(box->text(), row.typed + row.pasted);
            ASSERT_NO_FATAL_FAILURE(ExpectRefused(box, refusal));
            window->cmdRefresh->click();
        }
    }
}

// A refused box is shown: Save All pressed from any other tab refuses a box on each of the three
// tabs, whichever refusal names it (a password's characters, a masked WEP key's characters, a text
// its field cannot hold), and then the box's own tab is current and the box focused with its text
// selected; nothing reaches the records or the unit, though an image is there to flash.
TEST_F(ParameterListWindowTest, SaveAllShowsTheRefusedBoxOnItsTabFromEveryOtherTab)
{
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    Open();
    device->ClearLog();
    const QString euro = QStringLiteral("pa\u20ACss");
    const struct {
        QLineEdit* box;
        int tab;
        QString typed;
        const char* refusal;
    } rows[] = {
        {Boot("txtMasterPassword"), frmParameterList::kBootBlockTab, euro, vl::app::kPasswordCharactersText},
        {Boot("txtAssemblyNumber"), frmParameterList::kBootBlockTab, FillText(1, 64), kInvalidSettings},
        {Par("txtPassword", 0), frmParameterList::kParameter1Tab, euro, vl::app::kPasswordCharactersText},
        {Wep("txtWEP_Key", 2), frmParameterList::kParameter1Tab, QStringLiteral("ab\u20ACcd"), vl::app::kKeyCharactersText},
        {Par("txtVLName", 0), frmParameterList::kParameter1Tab, FillText(2, 32), kInvalidSettings},
        {Par("txtPassword", 1), frmParameterList::kDefaultsTab, euro, vl::app::kPasswordCharactersText},
        {Par("txtReadOnlyPassword", 1), frmParameterList::kDefaultsTab, FillText(3, 64), kInvalidSettings},
        {Wep("txtWEP_Key", 7), frmParameterList::kDefaultsTab, QStringLiteral("ab\u20ACcd"), vl::app::kKeyCharactersText},
        {Par("txtNetworkName", 1), frmParameterList::kDefaultsTab, FillText(4, 32), kInvalidSettings},
    };
    for (const auto& row : rows) {
        for (int from = 0; from < window->SSTab1->count(); ++from) {
            if (from == row.tab)
                continue;
            SCOPED_TRACE(testing::Message() << row.box->objectName().toStdString() << " from tab " << from);
            ASSERT_EQ(TabOf(row.box), row.tab);
            EnterText(row.box, row.typed);
            ASSERT_EQ(row.box->text(), row.typed);
            ASSERT_NO_FATAL_FAILURE(ExpectRefused(row.box, row.refusal, from));
            // With VL_SCREENSHOT_DIR set, the window as the refusal leaves it, one picture a box.
            const QString folder = qEnvironmentVariable("VL_SCREENSHOT_DIR");
            if (!folder.isEmpty() && from == (row.tab + 1) % window->SSTab1->count()) {
                EXPECT_TRUE(window->grab().save(
                    QDir(folder).filePath(QStringLiteral("parameter-list-refused-%1.png").arg(row.box->objectName()))));
            }
            window->cmdRefresh->click();
        }
    }
    // The unit was asked to erase or write nothing.
    const QVector<int> sent = device->Log().TcpCodes();
    for (int code = vl::protocol::Cmd_EraseBoot; code <= vl::protocol::Cmd_EraseAll; ++code)
        EXPECT_EQ(sent.count(code), 0) << code;
    EXPECT_EQ(sent.count(vl::protocol::Cmd_WritePage), 0);
}

// Latin-1 letters beyond ASCII are characters a record stores: passwords typed with them are
// stored as typed, flashed, read back by a fresh connection and open the unit.
TEST_F(ParameterListWindowTest, AnAccentedPasswordIsStoredAsTypedAndOpensTheUnit)
{
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    Open();
    const struct {
        QLineEdit* box;
        int tab;  // the record: boot block, Parameter_1, Defaults
        const char* property;
        QString typed;
    } rows[] = {
        {Par("txtPassword", 0), frmParameterList::kParameter1Tab, "strPassword", QStringLiteral("p\u00E4ssw\u00F6rd")},
        {Par("txtReadOnlyPassword", 0), frmParameterList::kParameter1Tab, "strPassword_Read_Only",
         QStringLiteral("l\u00E9sen \u00BFs\u00ED?")},
        {Par("txtPassword", 1), frmParameterList::kDefaultsTab, "strPassword", QStringLiteral("d\u00E9faut")},
        {Par("txtReadOnlyPassword", 1), frmParameterList::kDefaultsTab, "strPassword_Read_Only",
         QStringLiteral("\u00C6gir \u00A7 \u00FE")},
        {Boot("txtMasterPassword"), frmParameterList::kBootBlockTab, "strMaster_Password", QStringLiteral("m\u00E4ster-\u00F1")},
    };
    for (const auto& row : rows) {
        EnterText(row.box, row.typed);
        ASSERT_EQ(row.box->text(), row.typed) << row.property;
    }
    TypeOver(Par("txtPasswordStatus", 0), QStringLiteral("1"));
    SaveAllAndFlash();

    EXPECT_EQ(ConnectTyping(rows[0].typed), Read_Write);
    for (const auto& row : rows)
        EXPECT_EQ(RecordText(row.tab, row.property), row.typed) << row.property;
    EXPECT_EQ(ConnectTyping(rows[1].typed), Read_Only);
    EXPECT_EQ(ConnectTyping(rows[4].typed), Master);
}

// Save All refuses one box at a time. A masked box holding a character its record cannot store is
// refused first, before its length or any other box, since the box shows nothing that would tell
// the operator what is wrong; once it holds record text, the window's other refusals follow. A
// masked box left as it was filled from its record goes back as it was, whatever it holds.
TEST_F(ParameterListWindowTest, APasswordsCharactersAreRefusedFirstAndOnlyWhenEntered)
{
    StartDevice();
    Connect();
    const QString recordsOwn = QStringLiteral("ro\tkey");
    controller->Defaults()->set_strPassword_Read_Only(recordsOwn);
    Open();
    ASSERT_EQ(Par("txtReadOnlyPassword", 1)->text(), recordsOwn);
    TypeOver(Par("txtChannelID", 0), QStringLiteral("6a"));
    QLineEdit* password = Par("txtPassword", 1);

    EnterText(password, FillText(3, 69) + QStringLiteral("\u20AC"));
    ASSERT_EQ(password->text().size(), 70);
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(password, vl::app::kPasswordCharactersText));
    TypeOver(password, FillText(3, 70));
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(password));
    TypeOver(password, FillText(3, 63));
    const RecordImages before;
    boxes.expect(QString::fromLatin1(kInvalidSettings));
    window->cmdSaveAllSettings->click();
    EXPECT_TRUE(Unchanged(before));

    TypeOver(Par("txtChannelID", 0), QStringLiteral("6"));
    SaveAllWithoutImage();
    EXPECT_EQ(controller->Defaults()->strPassword(), FillText(3, 63));
    EXPECT_EQ(controller->Defaults()->strPassword_Read_Only(), recordsOwn);
}

// A bridge's network name shares its field with the marker: with the network type 6 typed
// beside it, 31 characters are refused and 30 are stored and reach the device.
TEST_F(ParameterListWindowTest, ABridgeNetworkNameHoldsThirtyCharacters)
{
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    Open();
    TypeOver(Par("txtNetworkName", 0), FillText(1, 31));
    TypeOver(Par("txtNetworkType", 0), QStringLiteral("6"));
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(Par("txtNetworkName", 0)));

    TypeOver(Par("txtNetworkName", 0), FillText(1, 30));
    SaveAllAndFlash();
    EXPECT_EQ(device->Record().networkType, 6);
    EXPECT_EQ(device->Record().networkName, FillText(1, 30));
}

// A WEP key box shows the key's own characters, as many as its entry's length, and an edited key
// is stored as typed: the unit then uses it. A key box left alone writes the record's own key
// back, its padding and whatever follows the key included.
TEST_F(ParameterListWindowTest, AWepKeyBoxShowsAndStoresTheKeyAtItsLength)
{
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    const auto par = controller->Parameter_1();
    par->set_strWEP_Key(0, QStringLiteral("abcde"));
    par->set_lngWEP_Length(0, 5);
    par->set_strWEP_Key(1, QStringLiteral("0123456789ABCDEFGHIJ"));
    par->set_lngWEP_Length(1, 3);
    controller->Defaults()->set_strWEP_Key(0, QStringLiteral("fghij"));
    controller->Defaults()->set_lngWEP_Length(0, 5);
    const QString untouched = par->strWEP_Key(1);
    ASSERT_EQ(untouched.size(), 31);
    Open();
    EXPECT_EQ(Wep("txtWEP_Key", 0)->text(), QStringLiteral("abcde"));
    EXPECT_EQ(Wep("txtWEP_Key", 1)->text(), QStringLiteral("012"));
    EXPECT_EQ(Wep("txtWEP_Key", 4)->text(), QStringLiteral("fghij"));

    // An edited key must be exactly as long as its entry's length box says, 0 to 31.
    const struct {
        int number;
        const char* length;
        QString key;
    } refused[] = {
        {0, "5", QStringLiteral("vwxy")},
        {0, "5", QStringLiteral("vwxyz1")},
        {0, "4", QStringLiteral("vwxyz")},
        {4, "32", FillText(4, 32)},
        {4, "-1", QString()},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(testing::Message() << row.number << " " << row.length << " " << row.key.toStdString());
        QLineEdit* key = Wep("txtWEP_Key", row.number);
        QLineEdit* length = Wep("txtWEP_Length", row.number);
        const QString shownKey = key->text(), shownLength = length->text();
        TypeOver(length, QString::fromLatin1(row.length));
        TypeOver(key, row.key);
        ASSERT_NO_FATAL_FAILURE(ExpectRefused(key));
        TypeOver(length, shownLength);
        TypeOver(key, shownKey);
    }
    // A length edited under a key left as shown would have the unit take the padding as key.
    TypeOver(Wep("txtWEP_Length", 0), QStringLiteral("13"));
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(Wep("txtWEP_Key", 0)));
    TypeOver(Wep("txtWEP_Length", 0), QStringLiteral("5"));

    // An edit from the end of the key, as the operator makes it.
    QLineEdit* key = Wep("txtWEP_Key", 0);
    key->setFocus();
    QTest::keyClick(key, Qt::Key_End);
    for (int k = 0; k < 5; ++k)
        QTest::keyClick(key, Qt::Key_Backspace);
    QTest::keyClicks(key, QStringLiteral("vwxyz"));
    ASSERT_EQ(key->text(), QStringLiteral("vwxyz"));
    SaveAllAndFlash();

    Connect();
    EXPECT_EQ(controller->Parameter_1()->strWEP_Key(0), QStringLiteral("vwxyz") + QString(26, QChar(0)));
    EXPECT_EQ(controller->Parameter_1()->lngWEP_Length(0), 5);
    EXPECT_EQ(controller->Parameter_1()->strWEP_Key(1), untouched);
    EXPECT_EQ(controller->Defaults()->strWEP_Key(0), QStringLiteral("fghij"));
}

TEST_F(ParameterListWindowTest, BelowLevelOneTheSerialBoxesAreNeitherCheckedNorStored)
{
    StartDevice();
    Connect();
    SetBuildLevel(0);
    Open();
    const QString serialIP = controller->Parameter_1()->strSerial_IP_1();
    Par("txtSerialIP", 0)->setText(QStringLiteral("nonsense"));
    Par("txtDHCPEnabled", 1)->setText(QStringLiteral("letters"));
    Par("txtVLName", 0)->setText(QStringLiteral("Stored"));
    SaveAllWithoutImage();
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), QStringLiteral("Stored"));
    EXPECT_EQ(controller->Parameter_1()->strSerial_IP_1(), serialIP);
}

TEST_F(ParameterListWindowTest, LockedBootBlockIsAskedAboutBeforeAnythingIsWritten)
{
    StartDevice([](vl::sim::DeviceConfig& config) { config.bootLocked = true; });
    Connect();
    Open();
    Par("txtVLName", 0)->setText(QStringLiteral("Edited"));
    Boot("txtModelName")->setText(QStringLiteral("Edited"));

    const RecordImages before;
    boxes.expect(QString::fromLatin1(kBootBlockLocked), vbCancel);
    window->cmdSaveAllSettings->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(boxes.shown()[0].style, vbOKCancel);
    EXPECT_TRUE(Unchanged(before));
    EXPECT_FALSE(Closed());
    EXPECT_EQ(Par("txtVLName", 0)->text(), QStringLiteral("Edited"));

    // OK goes on: the store, then the flash (refused here, there is no image).
    boxes.expect(QString::fromLatin1(kBootBlockLocked), vbOK);
    SaveAllWithoutImage();
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), QStringLiteral("Edited"));
}

// The link drops while the locked-boot-block question is open: OK then writes nothing and the
// window closes as it does for any lost connection.
TEST_F(ParameterListWindowTest, ALinkLostDuringTheLockedBootBlockQuestionClosesTheWindowWithoutAWrite)
{
    StartDevice([](vl::sim::DeviceConfig& config) { config.bootLocked = true; });
    Connect();
    Open();
    Par("txtVLName", 0)->setText(QStringLiteral("Edited"));

    boxes.expect(QString::fromLatin1(kBootBlockLocked), vbOK, [this] { controller->Disconnect(); });
    window->cmdSaveAllSettings->click();
    ASSERT_EQ(boxes.shown().size(), 1u) << "no other box: no flash was tried";
    EXPECT_TRUE(Closed());
    EXPECT_NE(controller->Parameter_1()->strVL_Name(), QStringLiteral("Edited"));
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(ParameterListWindowTest, OnlyALostConnectionClosesTheWindow)
{
    StartDevice();
    Connect();
    Open();
    Par("txtVLName", 0)->setText(QStringLiteral("Typed"));
    for (const ConnectionState state : {vlConnecting, vlInitializing, vlConnectionAttemptFailed}) {
        SCOPED_TRACE(state);
        emit controller->ConnectionChanged(state);
        EXPECT_FALSE(Closed());
        EXPECT_EQ(Par("txtVLName", 0)->text(), QStringLiteral("Typed"));
    }

    controller->Disconnect();
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(mainWindow.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(suspended);
}

TEST_F(ParameterListWindowTest, OpenedWithoutADeviceShowsNothingUntilTheDeviceConnects)
{
    WriteImage("VL_309A.mem");
    WriteImage("VL_312B.MEM");
    StartDevice();
    Open();
    EXPECT_TRUE(Par("txtVLName", 0)->text().isEmpty());
    EXPECT_TRUE(Boot("txtMacAddress")->text().isEmpty());
    EXPECT_TRUE(window->lblBootBlock->text().isEmpty());
    ASSERT_EQ(window->FU_cboFirmwareImage->count(), 2);
    EXPECT_EQ(window->FU_cboFirmwareImage->currentIndex(), 0);
    EXPECT_EQ(window->FU_cboFirmwareImage->itemText(0), QStringLiteral("VL 3.12B"));
    EXPECT_EQ(window->FU_cboFirmwareImage->itemText(1), QStringLiteral("VL 3.09A"));
    EXPECT_FALSE(window->FU_cboFirmwareImage->isEditable());

    // Refresh without a device changes nothing, not even typed text.
    Par("txtVLName", 0)->setText(QStringLiteral("Typed"));
    window->cmdRefresh->click();
    EXPECT_EQ(Par("txtVLName", 0)->text(), QStringLiteral("Typed"));

    Connect();
    EXPECT_EQ(Par("txtVLName", 0)->text(), QStringLiteral("VL-1"));
    EXPECT_EQ(Boot("txtMacAddress")->text(), device->Record().macAddress);
    EXPECT_EQ(window->lblBootBlock->text(), QStringLiteral("Unlocked"));
    EXPECT_EQ(window->FU_cboFirmwareImage->count(), 2);
}

TEST_F(ParameterListWindowTest, SaveAllReflashesTheDeviceWhichRestartsWithTheEditsAndTheWindowCloses)
{
    StartDevice();
    const QByteArray image = WriteImage("VL_316A.MEM");  // the entry's own file, whatever its case
    Connect();
    Open();
    ASSERT_EQ(window->FU_cboFirmwareImage->currentText(), QStringLiteral("VL 3.16A"));
    Par("txtVLName", 0)->setText(QStringLiteral("VL-Saved"));
    Par("txtChannelID", 0)->setText(QStringLiteral("11"));
    Boot("txtModelName")->setText(QStringLiteral("VL-9000"));

    window->cmdSaveAllSettings->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_FALSE(suspended);
    EXPECT_NE(controller->ConnectionState(), vlConnected);
    EXPECT_FALSE(resetOnLeave) << "the flash restarted the unit";

    // The device restarts with the flashed records and firmware.
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn() && !device->IsRebooting(); }, 5000));
    EXPECT_EQ(device->Record().vlName, QStringLiteral("VL-Saved"));
    EXPECT_EQ(device->Record().channel, 11);
    EXPECT_EQ(device->GetFlash().Read(vl::protocol::kMainBase, 256), image.mid(kFileMainOffset, 256));
    Connect();
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), QStringLiteral("VL-Saved"));
    EXPECT_EQ(controller->Boot_Block()->strModel_Name(), QStringLiteral("VL-9000"));
}

// The window is not modal, so its close box works while Save All's flash runs. That close is
// refused (the main window stays disabled and its polling suspended until the flash is done), and
// the save closes the window when it has succeeded.
TEST_F(ParameterListWindowTest, ACloseDuringSaveAllsFlashIsRefusedAndTheSaveClosesTheWindow)
{
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    Open();
    Par("txtVLName", 0)->setText(QStringLiteral("VL-Saved"));
    struct {
        bool tried = false;
        bool duringFlash = false;
        bool stayedOpen = false;
        bool mainStayedDisabled = false;
        bool pollingStayedSuspended = false;
    } seen;
    // Runs in the first wait of the save, which is the flash's.
    QTimer::singleShot(0, window.data(), [this, &seen] {
        seen.tried = true;
        seen.duringFlash = !window->isEnabled();
        window->close();
        seen.stayedOpen = window && window->isVisible();
        seen.mainStayedDisabled = !mainWindow.isEnabled();
        seen.pollingStayedSuspended = suspended;
    });

    window->cmdSaveAllSettings->click();

    ASSERT_TRUE(seen.tried);
    EXPECT_TRUE(seen.duringFlash);
    EXPECT_TRUE(seen.stayedOpen);
    EXPECT_TRUE(seen.mainStayedDisabled);
    EXPECT_TRUE(seen.pollingStayedSuspended);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_FALSE(suspended);
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn() && !device->IsRebooting(); }, 5000));
    EXPECT_EQ(device->Record().vlName, QStringLiteral("VL-Saved"));
}

// An accepted row whose text is not yet plain, through the whole path: typed, stored, flashed,
// and read back by the device from its own flash after it restarts.
TEST_F(ParameterListWindowTest, ATypedGatewayReachesTheDevicesOwnRecordInItsPlainForm)
{
    const AddressEntryRow* row =
        std::find_if(std::begin(kAddressEntryRows), std::end(kAddressEntryRows), [](const AddressEntryRow& r) {
            return r.stored && QString::fromLatin1(r.text) != QString::fromLatin1(r.stored);
        });
    ASSERT_NE(row, std::end(kAddressEntryRows));
    SCOPED_TRACE(RowTrace(*row));
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    ASSERT_NE(device->Record().gateway, QString::fromLatin1(row->stored));
    Open();
    TypeOver(Par("txtGateway", 0), QString::fromLatin1(row->text));

    window->cmdSaveAllSettings->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(Closed());
    ASSERT_TRUE(WaitUntil([this] { return device->IsOn() && !device->IsRebooting(); }, 5000));
    EXPECT_EQ(device->Record().gateway, QString::fromLatin1(row->stored));
}

TEST_F(ParameterListWindowTest, AFailedFlashKeepsTheWindowAndItsTextUntilTheConnectionIsLost)
{
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    vl::sim::FaultRule refuse;
    refuse.fault = vl::sim::Fault::RefuseErase;
    device->SetFault(refuse);
    Open();
    Par("txtVLName", 0)->setText(QStringLiteral("Kept"));

    // Every erase refused: nothing was flashed, and the box says so (it warned of a return for
    // repair before).
    boxes.expect(QString::fromLatin1(kSaveAllNotStartedText));
    window->cmdSaveAllSettings->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Flash Error"));
    EXPECT_EQ(boxes.shown()[0].prompt, QString::fromLatin1(kSaveAllNotStartedText));
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(Par("txtVLName", 0)->text(), QStringLiteral("Kept"));
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_TRUE(resetOnLeave) << "every erase was refused: nothing reached the unit";

    // The save is over: a loss of the connection closes the window again.
    controller->Disconnect();
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(mainWindow.isEnabled());
}

// A Save All whose flash fails warns of a return for repair only when something was erased or
// written; one that sent nothing that changes the unit says it could not start. Either way the
// window stays with its text over the connection, which the failure leaves as it was.
struct FailedFlashRow {
    const char* name;
    const char* fault;
    const char* text;
    bool changesTheUnit;
};

void PrintTo(const FailedFlashRow& row, std::ostream* out) { *out << row.name; }

class FailedFlashTest : public ParameterListWindowTest, public ::testing::WithParamInterface<FailedFlashRow> {};

TEST_P(FailedFlashTest, TheBoxSaysWhetherTheUnitWasTouched)
{
    const FailedFlashRow& row = GetParam();
    // Six unanswered connection checks end quickly.
    vl::link::LinkTimings t = vl::link::Timings();
    t.firmwarePingWait = 300;
    vl::link::SetTimings(t);
    StartDevice();
    WriteImage("VL_316A.mem");
    Connect();
    Open();
    Par("txtVLName", 0)->setText(QStringLiteral("Kept"));
    device->SetFault(*vl::sim::ParseFaultRule(QString::fromLatin1(row.fault)));
    device->ClearLog();
    const QByteArray flashBefore = device->GetFlash().Bytes();

    boxes.expect(QString::fromLatin1(row.text));
    window->cmdSaveAllSettings->click();

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Flash Error"));
    EXPECT_EQ(boxes.shown()[0].prompt, QString::fromLatin1(row.text));
    EXPECT_EQ(boxes.shown()[0].style, vbOKOnly + vbCritical);
    EXPECT_EQ(!UnitChangingCodes(device->Log().TcpCodes()).isEmpty(), row.changesTheUnit);
    EXPECT_EQ(device->GetFlash().Bytes() != flashBefore, row.changesTheUnit);
    EXPECT_EQ(resetOnLeave, !row.changesTheUnit);
    EXPECT_EQ(device->Boots(), 1);
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(Par("txtVLName", 0)->text(), QStringLiteral("Kept"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedFlashTest,
    ::testing::Values(FailedFlashRow{"ConnectionCheckNeverAnswered", "no-reply:cmd=19", kSaveAllNotStartedText, false},
                      FailedFlashRow{"PageWritesRefusedAfterTheErase", "nak:cmd=34",
                                     "An error has occured during the flash up process!\r\n"
                                     "Please try reflashing the VL again before unplugging or restarting the VL!\r\n"
                                     "Failing to do so will require the return of the VL to the factory for repair!",
                                     true}),
    [](const ::testing::TestParamInfo<FailedFlashRow>& row) { return std::string(row.param.name); });

TEST_F(ParameterListWindowTest, AFlashRefusedForErasedRecordsShowsTheMemoryFault)
{
    StartDevice();
    device->GetFlash().Erase(vl::protocol::Area_Par1);
    device->GetFlash().Erase(vl::protocol::Area_Par2);
    WriteImage("VL_316A.mem");
    Connect();
    Open();
    const QByteArray flashBefore = device->GetFlash().Bytes();

    boxes.expect(QString::fromLatin1(vl::app::kMemoryFaultText));
    window->cmdSaveAllSettings->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Memory Fault Error"));
    EXPECT_FALSE(Closed());
    EXPECT_EQ(device->GetFlash().Bytes(), flashBefore);
    EXPECT_TRUE(resetOnLeave) << "nothing reached the unit";
}

}  // namespace
}  // namespace vl::test
