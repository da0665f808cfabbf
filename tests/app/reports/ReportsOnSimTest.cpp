// The detailed and the summary report filled from a controller connected to a simulated device,
// whose records the fixture then sets to known values, and both printed to PDF through a scripted
// print dialog.

#include "program/DeviceBinding.h"
#include "reports/ConfigurationValueTexts.h"
#include "reports/DetailedReport.h"
#include "reports/ReportPrinting.h"
#include "reports/frmPrintDetailForm.h"
#include "reports/frmPrintSummaryForm.h"
#include "shell/MainMenus.h"

#include "tests/support/ControllerOnSim.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// Lets googletest print a QString in a failed expectation as quoted text rather than as raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using namespace vl::app;

// The values every label of the detailed page shows for the fixture's records.
const std::map<QString, QString> kDetailedTexts = {
    {"lblVLName", "Plant Floor VL"},
    {"lblSerialNumber", "VX00011"},
    {"lblMACAddress", "02:56:58:00:00:0B"},
    {"lblCustomerID", "4711"},
    {"lblModelName", "VL-2400"},
    {"lblFirmwareVersion", "3.15"},
    {"lblAssemblyNumber", "ASM-100-2"},
    {"lblManDate", "11/5/2002"},
    {"lblFirmwareDate", "03/14/2003"},
    {"lblPCBNumber", "PCB-77"},
    {"lblProfileName", "Line 3"},
    {"lblNetworkName", "Any"},
    {"lblNetworkType", "Wireless Bridge"},
    {"lblChannelId", "11"},
    {"lblPartnerName", "VL-Partner"},
    {"lblWEPStatus", "Enabled"},
    {"lblWEPKey(0)", "Configured"},
    {"lblWEPKey(1)", "Not Configured"},
    {"lblWEPKey(2)", "Enabled"},
    {"lblWEPKey(3)", "Configured"},
    {"lblPrimaryFirmware", "1.01.0"},
    {"lblStationFirmware", "1.3.6"},
    {"lblNICFirmware", "1.0.7"},
    {"lblIPAddress", "10.77.0.11"},
    {"lblSubnetMask", "255.255.255.0"},
    {"lblGateway", "10.77.0.1"},
    {"lblEthernetMode", "100 Mbps, Full Duplex"},
    {"lblEthernetLED1", "100 Mbps Link Detected"},
    {"lblEthernetLED2", "8 - Unknown"},
    {"lblSerialStatus(0)", "Unavailable"},
    {"lblSerialSettings(0)", "9600,8,n,1"},
    {"lblSerialIPAddress", "10.77.0.50"},
    {"lblSerialSubnetMask", "255.255.0.0"},
    {"lblSerialGateway", "10.77.0.1"},
    {"lblSerialDestPort", "10001"},
    {"lblSerialSourcePort", "10002"},
    {"lblSerialStatus(1)", "Disabled"},
    {"lblSerialSettings(1)", "19200,7,e,2"},
    {"lblSerialMTUSize", "Auto Select"},
    {"lblSerialDurationTime", "250"},
    {"lblSerialTransportType", "Broadcast"},
    {"lblSerialTransportRole", "Client"},
    {"lblSerialPacketType", "Raw Data"},
    {"lblSerialType(0)", "1"},
    {"lblSerialType(1)", "2"},
    {"lblSerialOptions(0)", "RS232"},
    {"lblSerialOptions(1)", "RS485"},
    {"lblAntennaType", "Internal Antenna"},
    {"lblCountryCode", "USA"},
    {"lblWhichMAC", "Use Dynamic MAC Address"},
    {"lblACKTimer", "2500 - Extended Range"},
    {"lblModelOptions", "Standard"},
    {"lblPwrManagement", "202134"},
    {"lblLogInControl", "Wireless / Ethernet"},
    {"lblPCCardSpeed", "2 Mbps"},
    {"lblPasswordStatus", "Enabled"},
    {"lblPassword", "Not Configured"},
    {"lblROPassword", "Configured"},
    {"lblLEDs", "11011110000123"},
    {"lblRS232Chip", "1"},
    {"lblSerialJack1", "0"},
    {"lblSerialJack2", "1"},
    {"lblResetSwitch", "2"},
    {"lblRJ45Jack", "1"},
    {"lblPowerJack", "3"},
    {"lbl2x5Header", "0"},
    {"lbl3vCard", "1"},
    {"lbl5vCard", "0"},
    {"lblPCMCIASocket", "1"},
    {"lbl3v5vHeader", "4"},
};

// Where the summary page reads differently: the bridge's name, and key states told by length.
const std::map<QString, QString> kSummaryDifferences = {
    {"lblNetworkType", "Wireless Link"},
    {"lblWEPKey(1)", "Configured"},      // length 13, key text of code 0
    {"lblWEPKey(3)", "Not Configured"},  // length 0, key text set
};

// Builds the text the lblDate label is expected to show, so each check follows the clock of the
// run instead of a fixed day.
QString Today() { return QStringLiteral("Report Date: ") + ConfigurationValueTexts::ReportDateText(QDate::currentDate()); }

// The print dialog as a test's operator answers it: OK with a PDF file and an orientation, or
// Cancel. It notes what the printer offered when the dialog opened.
class ScriptedPrintDialog {
public:
    // Installs the scripted answer as the print setup hook and keeps whatever hook was there
    // before, so the destructor can put it back when the dialog object leaves scope.
    ScriptedPrintDialog()
    {
        // The lambda captures `this`, which is why copying is deleted below: a copy would share a
        // hook that reads and writes the original object's fields.
        m_previous = SetPrintSetupDialog([this](QPrinter& printer, QWidget*) {
            // Counted before anything else, so a test can check the dialog opened exactly once
            // even when it was cancelled.
            ++shown;
            if (whileShown)
                whileShown();
            // Read after whileShown has run, so these record what the printer offered once any
            // connection change made inside the dialog has taken place.
            offeredFormat = printer.outputFormat();
            offeredFile = printer.outputFileName();
            // A cancel leaves the printer untouched and returns false, so no file is written.
            if (!accept)
                return false;
            // Accepting always redirects output to the test's PDF path, whatever format and file
            // the printer offered.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageOrientation(orientation);
            return true;
        });
    }
    // Restores the previous hook, so a dialog made for one test row does not answer the next row's
    // print.
    ~ScriptedPrintDialog() { SetPrintSetupDialog(std::move(m_previous)); }
    ScriptedPrintDialog(const ScriptedPrintDialog&) = delete;
    ScriptedPrintDialog& operator=(const ScriptedPrintDialog&) = delete;

    bool accept = true;
    QString pdf;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int shown = 0;
    QPrinter::OutputFormat offeredFormat = QPrinter::NativeFormat;
    QString offeredFile;
    // Runs inside the hook before the offered format and file are read, for example to drop the
    // connection while the dialog is open.
    std::function<void()> whileShown;  // what happens while the dialog is open

private:
    PrintSetupDialog m_previous;
};

// The pages of a PDF file and the size of its first page, in points.
struct PdfPages {
    int count = 0;
    QSizeF firstPage;
};

// Reads the PDF as Latin-1 text and counts page objects with a regular expression. A file that
// cannot be opened gives a count of 0 and an empty size, which the callers' checks then report.
PdfPages ReadPdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString pdf = QString::fromLatin1(file.readAll());
    PdfPages pages;
    // The lookahead keeps "/Type /Pages", the page tree node, out of the count; only single page
    // objects such as "/Type /Page" or "/Type/Page" are counted.
    pages.count = static_cast<int>(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
    // Takes the first MediaBox whose origin is 0 0; for example "[0 0 595 842]" gives a width of
    // 595 and a height of 842, which reads as portrait.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]")).match(pdf);
    if (box.hasMatch())
        pages.firstPage = QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble());
    return pages;
}

class ReportsOnSimTest : public ControllerOnSim {
protected:
    // Each step depends on the one before it: the device must run before logging in, and the
    // connection must be up before its records can be overwritten.
    void SetUp() override
    {
        ControllerOnSim::SetUp();
        StartDevice();
        // An ASSERT inside StartDevice only returns from StartDevice, so the fatal failure is
        // checked here to stop SetUp too.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(10000));
        // Overwrites the records after connecting, so the reports read the fixture's values
        // instead of whatever the device sent.
        SetFixtureRecords();
        // VL_REPORT_PDF_DIR keeps the printed reports for looking at them.
        const QString keep = qEnvironmentVariable("VL_REPORT_PDF_DIR");
        // Without the variable, the PDFs go into the temporary directory and are deleted with the
        // fixture.
        m_pdfFolder = keep.isEmpty() ? m_pdfs.path() : keep;
        // Creates the kept folder if it is missing; the temporary directory already exists.
        QDir().mkpath(m_pdfFolder);
    }

    // A device whose every reported field has a value of its own.
    void SetFixtureRecords()
    {
        const auto p = controller->Parameter_1();
        // Network type 6 is printed as "Wireless Bridge" on the detailed page and as "Wireless
        // Link" on the summary.
        p->set_lngNetwork_Type(6);
        // An empty network name is printed as "Any".
        p->set_strNetwork_Name(QString());
        p->set_strVL_Name(QStringLiteral("Plant Floor VL"));
        p->set_strProfile_Name(QStringLiteral("Line 3"));
        p->set_lngChannel_ID(11);
        p->set_strPartner_Name(QStringLiteral("VL-Partner"));
        // WEP on, and key index 2 in use, so that key reads "Enabled" on both pages.
        SetWEP(1, 2);
        // Key text and key length are set to disagree, so the pages can be told apart. The
        // detailed page uses the text (key 1 empty gives "Not Configured"); the summary uses the
        // length (key 1, length 13, gives "Configured"; key 3, length 0, gives "Not Configured").
        const std::pair<QString, qint32> keys[] = {
            {QStringLiteral("0123456789abc"), 13}, {QString(), 13}, {QStringLiteral("abcde"), 5}, {QStringLiteral("zyxwv"), 0}};
        for (qint32 i = 0; i < 4; ++i) {
            p->set_strWEP_Key(i, keys[i].first);
            p->set_lngWEP_Length(i, keys[i].second);
        }
        p->set_strIP_Address(QStringLiteral("10.77.0.11"));
        p->set_strSubnet_Mask(QStringLiteral("255.255.255.0"));
        p->set_strGateway(QStringLiteral("10.77.0.1"));
        // Mode 2 is printed as "100 Mbps, Full Duplex". LED 1 value 5 gives "100 Mbps Link
        // Detected", and LED 2 value 8 falls through to "8 - Unknown".
        p->set_lngEthernet_Mode(2);
        p->set_lngEthernet_LED_1(5);
        p->set_lngEthernet_LED_2(8);
        // Port 1 is enabled, but its status still reads "Unavailable" because serial jack 1 is set
        // to 0 further down.
        p->set_lngPort_Enabled_1(1);
        p->set_lngBaud_Rate_1(9600);
        p->set_lngData_Bits_1(8);
        // Parity 0 is printed as "n" and parity 2 as "e", as in "9600,8,n,1" and "19200,7,e,2".
        p->set_lngParity_Bit_1(0);
        p->set_lngStop_Bits_1(1);
        p->set_lngPort_Enabled_2(0);
        p->set_lngBaud_Rate_2(19200);
        p->set_lngData_Bits_2(7);
        p->set_lngParity_Bit_2(2);
        p->set_lngStop_Bits_2(2);
        p->set_strSerial_IP_1(QStringLiteral("10.77.0.50"));
        p->set_strSerial_Mask_1(QStringLiteral("255.255.0.0"));
        p->set_strSerial_Gateway_1(QStringLiteral("10.77.0.1"));
        p->set_lngSerial_Destination_Port_1(10001);
        p->set_lngSerial_Source_Port_1(10002);
        // An MTU size of 0 is printed as "Auto Select".
        p->set_lngSerial_MTU_Size_1(0);
        p->set_lngSerial_Duration_Time_1(250);
        p->set_lngSerial_Transport_Type_1(2);
        p->set_lngSerial_Transport_Role_1(1);
        p->set_lngSerial_Packet_Type_In_1(0);
        p->set_lngInternal_Antenna(1);
        p->set_lngCountry_Code(1);
        p->set_lngWhich_MAC(0);
        p->set_lngACKTimer(2500);
        // Printed as the decimal number: 0x31596 is 202134.
        p->set_lngPower_Management(0x31596);
        p->set_lngLogin_Dialog_Control(3);
        p->set_lngPC_Card_Connection_Speed(2);
        p->set_lngPassword_Status(1);
        // An empty password reads "Not Configured", while the set read-only password reads
        // "Configured".
        p->set_strPassword(QString());
        p->set_strPassword_Read_Only(QStringLiteral("ro-pass"));

        const auto b = controller->Boot_Block();
        b->set_strResale_Serial_Number(QStringLiteral("VX00011"));
        b->set_strMac_Address(QStringLiteral("02:56:58:00:00:0B"));
        b->set_lngCustomer_Number(4711);
        b->set_strModel_Name(QStringLiteral("VL-2400"));
        b->set_strAssembly_Number(QStringLiteral("ASM-100-2"));
        // Month, day and year are joined without zero padding, giving "11/5/2002".
        b->set_lngMan_Month(11);
        b->set_lngMan_Day(5);
        b->set_lngMan_Year(2002);
        b->set_strPart_Number_PCB(QStringLiteral("PCB-77"));
        b->set_lngSerial_Type_1(1);
        b->set_lngSerial_Type_2(2);
        b->set_strSerial_Options_1(QStringLiteral("RS232"));
        b->set_strSerial_Options_2(QStringLiteral("RS485"));
        b->set_strModel_Options(QStringLiteral("Standard"));
        // The fourteen values are printed one after another as the LEDs text "11011110000123", in
        // the order of LED 3 to LED 16.
        const qint32 leds[] = {1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 2, 3};
        b->set_lngPop_LED_3(leds[0]);
        b->set_lngPop_LED_4(leds[1]);
        b->set_lngPop_LED_5(leds[2]);
        b->set_lngPop_LED_6(leds[3]);
        b->set_lngPop_LED_7(leds[4]);
        b->set_lngPop_LED_8(leds[5]);
        b->set_lngPop_LED_9(leds[6]);
        b->set_lngPop_LED_10(leds[7]);
        b->set_lngPop_LED_11(leds[8]);
        b->set_lngPop_LED_12(leds[9]);
        b->set_lngPop_LED_13(leds[10]);
        b->set_lngPop_LED_14(leds[11]);
        b->set_lngPop_LED_15(leds[12]);
        b->set_lngPop_LED_16(leds[13]);
        b->set_lngPop_RS232_Chip(1);
        // Jack 0 is what makes serial status 0 read "Unavailable" despite the port being enabled.
        b->set_lngPop_Serial_Jack_1(0);
        b->set_lngPop_Serial_Jack_2(1);
        b->set_lngPop_Reset_Switch_Type(2);
        b->set_lngPop_RJ45_Jack(1);
        b->set_lngPop_Power_Jack(3);
        b->set_lngPop_2_by_5_Header(0);
        b->set_lngPop_Solder_3V_Card(1);
        b->set_lngPop_Solder_5V_Card(0);
        b->set_lngPop_PCCard_Socket(1);
        b->set_lngPop_Header_3V_5V_Card(4);

        const auto g = controller->GeneralInformation();
        g->set_strFirmware_Version(QStringLiteral("3.15"));
        g->set_strFirmware_Date(QStringLiteral("03/14/2003"));
        g->set_strPrimaryCardFirmwareVersion(QStringLiteral("1.01.0"));
        g->set_strStationCardFirmwareVersion(QStringLiteral("1.3.6"));
        g->set_strNICFirmwareVersion(QStringLiteral("1.0.7"));
    }

    // Shared by the fixture and the WEP test, which resets status and index for each of its rows
    // on top of the same key records.
    void SetWEP(qint32 status, qint32 index)
    {
        controller->Parameter_1()->set_lngWEP_Status(status);
        controller->Parameter_1()->set_lngWEP_Index(index);
    }

    // Every printed file goes into the one folder chosen in SetUp.
    QString Pdf(const QString& name) const { return QDir(m_pdfFolder).filePath(name); }

    // Every value label of `page` shows the text `expected` gives for it, and `expected` names no
    // label the page lacks.
    static void ExpectTexts(const ReportPage& page, std::map<QString, QString> expected)
    {
        // The report date is added here because it changes from day to day, so the fixed tables do
        // not carry it.
        expected[QStringLiteral("lblDate")] = Today();
        for (const ReportLabel* label : page.ValueLabels()) {
            const auto text = expected.find(label->name());
            // An ASSERT here returns only from ExpectTexts, so an unknown label stops this page's
            // check but not the rest of the test.
            ASSERT_NE(text, expected.end()) << label->name().toStdString();
            EXPECT_EQ(label->text(), text->second) << label->name().toStdString();
            // A text is counted as cut when its drawn width, scaled by the label's condense
            // factor, is wider than the label; the extra 0.5 allows for rounding.
            EXPECT_LE(label->TextWidth() * label->Condense(), label->Twips().width() + 0.5)
                << label->name().toStdString() << " is cut";
            expected.erase(text);
        }
        for (const auto& [name, text] : expected)
            ADD_FAILURE() << name.toStdString() << " is not on the page";
    }

private:
    QTemporaryDir m_pdfs;
    QString m_pdfFolder;
};

// The detailed page must show every entry of kDetailedTexts, with none left over.
TEST_F(ReportsOnSimTest, DetailedReportShowsTheDeviceRecordsThroughTheValueTexts)
{
    frmPrintDetailForm report(controller.get());
    report.BuildReport();
    ExpectTexts(report, kDetailedTexts);
}

// Starts from the detailed texts and overrides the entries where the summary differs, then checks
// only the labels the summary actually has.
TEST_F(ReportsOnSimTest, SummaryReportShowsItsFieldsWithTheBridgeAsWirelessLinkAndKeysByLength)
{
    std::map<QString, QString> expected;
    for (const auto& [name, text] : kDetailedTexts)
        expected[name] = text;
    for (const auto& [name, text] : kSummaryDifferences) {
        // Makes sure every difference really differs, so the table cannot hold an entry that
        // changes nothing.
        ASSERT_NE(expected[name], text) << name.toStdString();
        expected[name] = text;
    }
    frmPrintSummaryForm report(controller.get());
    report.BuildReport();
    // The summary's labels are a subset of the detailed page's.
    std::map<QString, QString> onSummary;
    for (const ReportLabel* label : report.ValueLabels())
        if (label->name() != QStringLiteral("lblDate"))
            onSummary[label->name()] = expected[label->name()];
    // 44 value labels besides the date; a label added or dropped on the summary changes this
    // count.
    EXPECT_EQ(onSummary.size(), 44u);
    ExpectTexts(report, onSummary);
}

TEST_F(ReportsOnSimTest, TheKeyInUseReadsEnabledOnBothPagesOnlyWhileWEPIsOn)
{
    // The fixture's key states: by key text on the detailed page, by length on the summary.
    const QString C = QStringLiteral("Configured"), N = QStringLiteral("Not Configured"), E = QStringLiteral("Enabled");
    struct Row {
        const char* name;
        qint32 status;
        qint32 index;
        QString wepStatus;
        std::array<QString, 4> detailed;
        std::array<QString, 4> summary;
    };
    // The expected key texts are traced from the fixture records. In the first row, key 0 has text
    // and a length of 13 and is in use, so it reads "Enabled" on both pages; key 3 keeps text
    // "zyxwv" with length 0, so it reads "Configured" on the detailed page and "Not Configured" on
    // the summary.
    const Row rows[] = {
        {"status 1, index 0: WEP Key 1", 1, 0, E, {E, N, C, C}, {E, C, C, N}},
        {"status 1, index 3: WEP Key 4", 1, 3, E, {C, N, C, E}, {C, C, C, E}},
        {"status 1, index 4 marks no key", 1, 4, E, {C, N, C, C}, {C, C, C, N}},
        {"status 0 marks no key", 0, 1, QStringLiteral("Disabled"), {C, N, C, C}, {C, C, C, N}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only status and index change between rows; the key texts and lengths stay as the fixture
        // set them.
        SetWEP(row.status, row.index);
        // Fresh forms for each row, so nothing built for an earlier row can carry over.
        frmPrintDetailForm detailed(controller.get());
        frmPrintSummaryForm summary(controller.get());
        detailed.BuildReport();
        summary.BuildReport();
        EXPECT_EQ(detailed.Value(QStringLiteral("lblWEPStatus"))->text(), row.wepStatus);
        EXPECT_EQ(summary.Value(QStringLiteral("lblWEPStatus"))->text(), row.wepStatus);
        for (int i = 0; i < 4; ++i) {
            const QString key = QStringLiteral("lblWEPKey(%1)").arg(i);
            EXPECT_EQ(detailed.Value(key)->text(), row.detailed[static_cast<std::size_t>(i)]) << key.toStdString();
            EXPECT_EQ(summary.Value(key)->text(), row.summary[static_cast<std::size_t>(i)]) << key.toStdString();
        }
    }
}

// A second BuildReport on the same form must show records changed after the first call, not the
// texts from that first call.
TEST_F(ReportsOnSimTest, BuildReportReadsTheRecordsAsTheyAreNow)
{
    frmPrintDetailForm report(controller.get());
    report.BuildReport();
    controller->Parameter_1()->set_strVL_Name(QStringLiteral("Renamed"));
    controller->Parameter_1()->set_lngNetwork_Type(4);
    controller->Boot_Block()->set_lngPop_Serial_Jack_1(1);
    report.BuildReport();
    EXPECT_EQ(report.Value(QStringLiteral("lblVLName"))->text(), QStringLiteral("Renamed"));
    // Network type 4 is printed as "Infrastructure".
    EXPECT_EQ(report.Value(QStringLiteral("lblNetworkType"))->text(), QStringLiteral("Infrastructure"));
    // With jack 1 present and port 1 enabled by the fixture, serial status 0 changes from
    // "Unavailable" to "Enabled".
    EXPECT_EQ(report.Value(QStringLiteral("lblSerialStatus(0)"))->text(), QStringLiteral("Enabled"));
}

TEST_F(ReportsOnSimTest, AnAcceptedDialogPrintsOnePageInTheChosenOrientation)
{
    enum class Report { DetailedFromTheMenu, Summary };
    struct Row {
        const char* name;
        Report report;
        QPageLayout::Orientation orientation;
        const char* file;
        const char* offered;
    };
    const Row rows[] = {
        {"detailed, portrait", Report::DetailedFromTheMenu, QPageLayout::Portrait, "detailed-portrait.pdf", "Configuration Report.pdf"},
        {"detailed, landscape", Report::DetailedFromTheMenu, QPageLayout::Landscape, "detailed-landscape.pdf", "Configuration Report.pdf"},
        {"summary, portrait", Report::Summary, QPageLayout::Portrait, "summary-portrait.pdf", "Configuration Summary.pdf"},
        {"summary, landscape", Report::Summary, QPageLayout::Landscape, "summary-landscape.pdf", "Configuration Summary.pdf"},
    };
    // The print item's handler as the main window's menus reach it.
    MainMenusHost host;
    // The detailed report is printed through the handler the menu wiring installs; the summary
    // goes through PrintSummaryReport directly.
    UseStandardMenuWindows(host, {nullptr, [this] { return controller.get(); }, {}});
    ASSERT_TRUE(host.mnuFilePrintDetailedReport_Click);
    // Checked once for all rows: the offered format and file name are only predictable when the
    // system has no printer.
    const bool noPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPrintDialog dialog;
        dialog.pdf = Pdf(QString::fromLatin1(row.file));
        // Removes a file left by an earlier run, so the page count below reads this print's
        // output.
        QFile::remove(dialog.pdf);
        dialog.orientation = row.orientation;
        if (row.report == Report::Summary)
            EXPECT_TRUE(PrintSummaryReport(nullptr, controller.get()));
        else
            host.mnuFilePrintDetailedReport_Click();
        EXPECT_EQ(dialog.shown, 1);
        // With a printer installed, the dialog may offer a native printer, so these checks are
        // skipped there.
        if (noPrinter) {
            // Without a printer the dialog offers a PDF file, which the operator may rename.
            EXPECT_EQ(dialog.offeredFormat, QPrinter::PdfFormat);
            EXPECT_EQ(QFileInfo(dialog.offeredFile).fileName(), QString::fromLatin1(row.offered));
            EXPECT_TRUE(QFileInfo(dialog.offeredFile).dir().exists()) << dialog.offeredFile.toStdString();
        }
        const PdfPages pages = ReadPdfPages(dialog.pdf);
        // Both forms must fit on one page in either orientation.
        EXPECT_EQ(pages.count, 1);
        ASSERT_FALSE(pages.firstPage.isEmpty());
        // A landscape page is wider than it is tall, and a portrait page taller than it is wide.
        if (row.orientation == QPageLayout::Landscape)
            EXPECT_GT(pages.firstPage.width(), pages.firstPage.height());
        else
            EXPECT_LT(pages.firstPage.width(), pages.firstPage.height());
    }
}

// Each attempt opens the dialog three times: once for the menu handler, once for the summary, and
// once for PrintReport. Two attempts make six, and a second attempt checks that a cancel leaves
// nothing behind that changes the next print.
TEST_F(ReportsOnSimTest, CancelPrintsNothingAndLoadsNoForm)
{
    ScriptedPrintDialog dialog;
    dialog.accept = false;
    dialog.pdf = Pdf(QStringLiteral("cancelled.pdf"));
    QFile::remove(dialog.pdf);
    int loaded = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        mnuFilePrintDetailedReport_Click(nullptr, controller.get());
        EXPECT_FALSE(PrintSummaryReport(nullptr, controller.get()));
        // The form factory passed to PrintReport must not run after a cancel, which the `loaded`
        // count checks.
        EXPECT_FALSE(PrintReport(nullptr, QStringLiteral("x.pdf"), DeviceBinding(controller.get()), [&loaded, this] {
            ++loaded;
            return std::make_unique<frmPrintDetailForm>(controller.get());
        }));
    }
    EXPECT_EQ(dialog.shown, 6);
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(QFileInfo::exists(dialog.pdf));
    // No message box came (the fixture's boxes fail on any), and the device stays connected.
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
}

// A print is of the connection the operator asked it in: when that connection ends inside the
// dialog, the records are cleared or another connection's, and nothing is printed.
TEST_F(ReportsOnSimTest, AConnectionEndedInsideTheDialogPrintsNothingAndSaysSo)
{
    enum class Report { DetailedFromTheMenu, Summary };
    struct Row {
        const char* name;
        Report report;
        bool reconnect;  // else the link stays down
    };
    const Row rows[] = {
        {"detailed, the link dropped", Report::DetailedFromTheMenu, false},
        {"detailed, the same unit reconnected", Report::DetailedFromTheMenu, true},
        {"summary, the link dropped", Report::Summary, false},
    };
    MainMenusHost host;
    UseStandardMenuWindows(host, {nullptr, [this] { return controller.get(); }, {}});
    // Each row begins connected; a row that left the link down is reconnected first.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (controller->ConnectionState() != vlConnected) {
            ASSERT_TRUE(Reconnect(10000));
        }
        ScriptedPrintDialog dialog;
        dialog.pdf = Pdf(QStringLiteral("ended.pdf"));
        QFile::remove(dialog.pdf);
        // The connection ends while the dialog is open. An ASSERT inside this lambda only returns
        // from the lambda, and the missing PDF and the message box checks below still apply.
        dialog.whileShown = [this, &row] {
            controller->Disconnect();
            if (row.reconnect) {
                ASSERT_TRUE(ConnectAndWait(10000));
            }
        };
        const std::size_t boxesBefore = boxes.shown().size();
        // Registers the expected message box; the fixture fails on any box it was not told to
        // expect.
        boxes.expect(QStringLiteral("Nothing was printed."));
        if (row.report == Report::Summary)
            EXPECT_FALSE(PrintSummaryReport(nullptr, controller.get()));
        else
            host.mnuFilePrintDetailedReport_Click();

        EXPECT_EQ(dialog.shown, 1);
        EXPECT_FALSE(QFileInfo::exists(dialog.pdf));
        // Exactly one new box, read back below for its text, title, icon and buttons.
        ASSERT_EQ(boxes.shown().size(), boxesBefore + 1);
        const MsgBoxCall& box = boxes.shown().back();
        EXPECT_EQ(box.prompt, QStringLiteral("The connection to the VL ended before the configuration was printed. Nothing was printed."));
        EXPECT_EQ(box.title, QStringLiteral("Print Configuration"));
        EXPECT_EQ(box.icon(), vbExclamation);
        EXPECT_EQ(box.buttons(), vbOKOnly);
    }
}

TEST_F(ReportsOnSimTest, ThePrintedPageCarriesTheFilledForm)
{
    // pdftotext turns the printed page into text, so the test can check what was really drawn and
    // not only the form's labels.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils, scripts/deps) is not installed";
    struct Row {
        const char* file;
        std::function<void()> print;
        QStringList shown;
        QStringList absent;
    };
    // Each report lists texts it must show and texts that belong only to the other report's page,
    // for example "Wireless Bridge" on the detailed page against "Wireless Link" on the summary.
    const Row rows[] = {
        {"detailed.pdf", [this] { mnuFilePrintDetailedReport_Click(nullptr, controller.get()); },
         {"Vexlo Name:", "Plant Floor VL", "Station FIrmware:", "Wireless Bridge", "Unavailable", "9600,8,n,1",
          "Population Information", "11011110000123", Today()},
         {"Wireless Link"}},
        {"summary.pdf", [this] { PrintSummaryReport(nullptr, controller.get()); },
         {"Vexlo Name:", "Plant Floor VL", "Wireless Link", "Unavailable", "19200,7,e,2", "R/O Password:", Today()},
         {"Wireless Bridge", "Population Information", "Station FIrmware:", "Man. Date:"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        ScriptedPrintDialog dialog;
        dialog.pdf = Pdf(QString::fromLatin1(row.file));
        row.print();
        QProcess extract;
        // "-layout" keeps the page's columns in the text, and "-" sends the text to standard
        // output instead of a file.
        extract.start(pdftotext, {QStringLiteral("-layout"), dialog.pdf, QStringLiteral("-")});
        ASSERT_TRUE(extract.waitForFinished(10000));
        const QString text = QString::fromUtf8(extract.readAllStandardOutput());
        for (const QString& part : row.shown)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " missing in:\n" << text.toStdString();
        for (const QString& part : row.absent)
            EXPECT_FALSE(text.contains(part)) << part.toStdString();
    }
}

}  // namespace
}  // namespace vl::test
