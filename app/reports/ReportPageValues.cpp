/*
 * Gathers the text of every report value label, keyed by label name, from the controller's
 * parameter, boot-block and general-information records. ReportValueTexts always sets the date.
 * When there is a controller, it takes each record once and passes it to one helper per report
 * block. Each helper writes only the texts whose records are present, so a missing record leaves
 * its keys out, and the page labels keep the text they had. The keys match the value-label names
 * in the report pages' caption table, with array elements written as name(index).
 */
#include "reports/ReportPageValues.h"

#include "program/HeldRecords.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <array>

namespace vl::app {

namespace {

using namespace ConfigurationValueTexts;
using Texts = QHash<QString, QString>;

// Element("lblWEPKey", 2) gives lblWEPKey(2), the form the caption table uses for array elements.
QString Element(const char* array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

// Any of the three record pointers may be null; each null record leaves its own keys out.
void AddIdentity(Texts& t, const clsParameter_1* p, const clsBoot_Block* b, const clsGeneralInformation* g)
{
    // The name comes from the parameter record, the hardware identity from the boot block and the
    // firmware fields from general information.
    if (p)
        t[QStringLiteral("lblVLName")] = p->strVL_Name();
    if (b) {
        t[QStringLiteral("lblSerialNumber")] = b->strResale_Serial_Number();
        t[QStringLiteral("lblMACAddress")] = b->strMac_Address();
        t[QStringLiteral("lblCustomerID")] = DecimalText(b->lngCustomer_Number());
        t[QStringLiteral("lblModelName")] = b->strModel_Name();
        t[QStringLiteral("lblAssemblyNumber")] = b->strAssembly_Number();
        // Month, day and year are stored as three separate fields and combined into one text here.
        t[QStringLiteral("lblManDate")] = ManufacturingDateText(b->lngMan_Month(), b->lngMan_Day(), b->lngMan_Year());
        t[QStringLiteral("lblPCBNumber")] = b->strPart_Number_PCB();
    }
    if (g) {
        t[QStringLiteral("lblFirmwareVersion")] = g->strFirmware_Version();
        t[QStringLiteral("lblFirmwareDate")] = g->strFirmware_Date();
    }
}

void AddWireless(Texts& t, const clsParameter_1* p, const clsGeneralInformation* g, ReportWriter writer)
{
    if (p) {
        t[QStringLiteral("lblProfileName")] = p->strProfile_Name();
        t[QStringLiteral("lblNetworkName")] = NetworkNameText(p->strNetwork_Name());
        t[QStringLiteral("lblNetworkType")] = NetworkTypeText(p->lngNetwork_Type(), writer);
        t[QStringLiteral("lblChannelId")] = DecimalText(p->lngChannel_ID());
        t[QStringLiteral("lblPartnerName")] = p->strPartner_Name();
        // The four WEP entries go to WEPKeyTexts together, each key with its own length, along
        // with the status and index. The result gives the status text and the four key texts.
        std::array<WEPKeyInput, 4> keys;
        for (int i = 0; i < 4; ++i)
            keys[static_cast<std::size_t>(i)] = {p->strWEP_Key(i), p->lngWEP_Length(i)};
        const WEPTexts wep = WEPKeyTexts(keys, p->lngWEP_Status(), p->lngWEP_Index(), writer);
        t[QStringLiteral("lblWEPStatus")] = wep.status;
        // Entries 0 to 3 fill lblWEPKey(0) to lblWEPKey(3), which are captioned WEP Key 1 to WEP
        // Key 4.
        for (int i = 0; i < 4; ++i)
            t[Element("lblWEPKey", i)] = wep.keys[static_cast<std::size_t>(i)];
    }
    if (g) {
        t[QStringLiteral("lblPrimaryFirmware")] = g->strPrimaryCardFirmwareVersion();
        t[QStringLiteral("lblStationFirmware")] = g->strStationCardFirmwareVersion();
        t[QStringLiteral("lblNICFirmware")] = g->strNICFirmwareVersion();
    }
}

void AddEthernet(Texts& t, const clsParameter_1* p)
{
    if (!p)
        return;
    t[QStringLiteral("lblIPAddress")] = p->strIP_Address();
    t[QStringLiteral("lblSubnetMask")] = p->strSubnet_Mask();
    t[QStringLiteral("lblGateway")] = p->strGateway();
    t[QStringLiteral("lblEthernetMode")] = EthernetModeText(p->lngEthernet_Mode());
    t[QStringLiteral("lblEthernetLED1")] = EthernetLEDText(p->lngEthernet_LED_1());
    t[QStringLiteral("lblEthernetLED2")] = EthernetLEDText(p->lngEthernet_LED_2());
}

void AddSerial(Texts& t, const clsParameter_1* p, const clsBoot_Block* b, ReportWriter writer)
{
    // A port's status needs both records: the boot block's jack population and the parameter
    // record's port-enabled value. Without either record, neither status is set.
    if (p && b) {
        t[Element("lblSerialStatus", 0)] = SerialPortStatusText(b->lngPop_Serial_Jack_1(), p->lngPort_Enabled_1());
        t[Element("lblSerialStatus", 1)] = SerialPortStatusText(b->lngPop_Serial_Jack_2(), p->lngPort_Enabled_2());
    }
    if (p) {
        // Each port's baud rate, data bits, parity and stop bits are combined into one settings
        // text.
        t[Element("lblSerialSettings", 0)] =
            SerialLineSettingsText(p->lngBaud_Rate_1(), p->lngData_Bits_1(), p->lngParity_Bit_1(), p->lngStop_Bits_1(), writer);
        t[Element("lblSerialSettings", 1)] =
            SerialLineSettingsText(p->lngBaud_Rate_2(), p->lngData_Bits_2(), p->lngParity_Bit_2(), p->lngStop_Bits_2(), writer);
        // The serial network fields all come from the first port's fields.
        t[QStringLiteral("lblSerialIPAddress")] = p->strSerial_IP_1();
        t[QStringLiteral("lblSerialSubnetMask")] = p->strSerial_Mask_1();
        t[QStringLiteral("lblSerialGateway")] = p->strSerial_Gateway_1();
        t[QStringLiteral("lblSerialDestPort")] = DecimalText(p->lngSerial_Destination_Port_1());
        t[QStringLiteral("lblSerialSourcePort")] = DecimalText(p->lngSerial_Source_Port_1());
        t[QStringLiteral("lblSerialMTUSize")] = SerialMTUSizeText(p->lngSerial_MTU_Size_1());
        t[QStringLiteral("lblSerialDurationTime")] = SerialDurationTimeText(p->lngSerial_Duration_Time_1());
        t[QStringLiteral("lblSerialTransportType")] = SerialTransportTypeText(p->lngSerial_Transport_Type_1());
        t[QStringLiteral("lblSerialTransportRole")] = SerialTransportRoleText(p->lngSerial_Transport_Role_1());
        t[QStringLiteral("lblSerialPacketType")] = SerialPacketTypeText(p->lngSerial_Packet_Type_In_1());
    }
    // Types and options come from the boot block alone, so they are set even without a parameter
    // record.
    if (b) {
        t[Element("lblSerialType", 0)] = DecimalText(b->lngSerial_Type_1());
        t[Element("lblSerialType", 1)] = DecimalText(b->lngSerial_Type_2());
        t[Element("lblSerialOptions", 0)] = b->strSerial_Options_1();
        t[Element("lblSerialOptions", 1)] = b->strSerial_Options_2();
    }
}

void AddGeneral(Texts& t, const clsParameter_1* p, const clsBoot_Block* b)
{
    if (p) {
        t[QStringLiteral("lblAntennaType")] = AntennaText(p->lngInternal_Antenna());
        t[QStringLiteral("lblCountryCode")] = CountryText(p->lngCountry_Code());
        t[QStringLiteral("lblWhichMAC")] = WhichMACText(p->lngWhich_MAC());
        t[QStringLiteral("lblACKTimer")] = ACKTimerText(p->lngACKTimer());
        t[QStringLiteral("lblPwrManagement")] = DecimalText(p->lngPower_Management());
        t[QStringLiteral("lblLogInControl")] = LoginControlText(p->lngLogin_Dialog_Control());
        t[QStringLiteral("lblPCCardSpeed")] = PCCardSpeedText(p->lngPC_Card_Connection_Speed());
        t[QStringLiteral("lblPasswordStatus")] = PasswordStatusText(p->lngPassword_Status());
        // The stored password strings go to PasswordPresenceText rather than into the table
        // directly.
        t[QStringLiteral("lblPassword")] = PasswordPresenceText(p->strPassword());
        t[QStringLiteral("lblROPassword")] = PasswordPresenceText(p->strPassword_Read_Only());
    }
    // Model options are shown in the General section but come from the boot block.
    if (b)
        t[QStringLiteral("lblModelOptions")] = b->strModel_Options();
}

void AddPopulation(Texts& t, const clsBoot_Block* b)
{
    if (!b)
        return;
    // LEDs 3 to 16, fourteen values in order, are combined into the single lblLEDs text.
    const std::array<qint32, 14> leds{b->lngPop_LED_3(),  b->lngPop_LED_4(),  b->lngPop_LED_5(),  b->lngPop_LED_6(),
                                      b->lngPop_LED_7(),  b->lngPop_LED_8(),  b->lngPop_LED_9(),  b->lngPop_LED_10(),
                                      b->lngPop_LED_11(), b->lngPop_LED_12(), b->lngPop_LED_13(), b->lngPop_LED_14(),
                                      b->lngPop_LED_15(), b->lngPop_LED_16()};
    t[QStringLiteral("lblLEDs")] = LEDPopulationText(leds);
    // The other population fields are shown in plain decimal.
    t[QStringLiteral("lblRS232Chip")] = DecimalText(b->lngPop_RS232_Chip());
    t[QStringLiteral("lblSerialJack1")] = DecimalText(b->lngPop_Serial_Jack_1());
    t[QStringLiteral("lblSerialJack2")] = DecimalText(b->lngPop_Serial_Jack_2());
    t[QStringLiteral("lblResetSwitch")] = DecimalText(b->lngPop_Reset_Switch_Type());
    t[QStringLiteral("lblRJ45Jack")] = DecimalText(b->lngPop_RJ45_Jack());
    t[QStringLiteral("lblPowerJack")] = DecimalText(b->lngPop_Power_Jack());
    t[QStringLiteral("lbl2x5Header")] = DecimalText(b->lngPop_2_by_5_Header());
    t[QStringLiteral("lbl3vCard")] = DecimalText(b->lngPop_Solder_3V_Card());
    t[QStringLiteral("lbl5vCard")] = DecimalText(b->lngPop_Solder_5V_Card());
    t[QStringLiteral("lblPCMCIASocket")] = DecimalText(b->lngPop_PCCard_Socket());
    t[QStringLiteral("lbl3v5vHeader")] = DecimalText(b->lngPop_Header_3V_5V_Card());
}

}  // namespace

QHash<QString, QString> ReportValueTexts(const clsEthernetController* gobjVL, ReportWriter writer, const QDate& reportDate)
{
    Texts texts;
    // Set before the controller check, so even a page with no controller gets its date. The date
    // is the one the caller passes; BuildReport passes today's.
    texts[QStringLiteral("lblDate")] = QStringLiteral("Report Date: ") + ReportDateText(reportDate);
    if (!gobjVL)
        return texts;
    // A report shows the fields as read; it repairs nothing in the records.
    const HeldRecordsLook look(gobjVL);
    // Each record is taken once and held by its shared_ptr until return, so every helper reads the
    // same record objects. Any of the three may be null.
    const std::shared_ptr<clsParameter_1> parameters = gobjVL->Parameter_1();
    const std::shared_ptr<clsBoot_Block> boot = gobjVL->Boot_Block();
    const std::shared_ptr<clsGeneralInformation> general = gobjVL->GeneralInformation();
    AddIdentity(texts, parameters.get(), boot.get(), general.get());
    AddWireless(texts, parameters.get(), general.get(), writer);
    AddEthernet(texts, parameters.get());
    AddSerial(texts, parameters.get(), boot.get(), writer);
    AddGeneral(texts, parameters.get(), boot.get());
    AddPopulation(texts, boot.get());
    return texts;
}

}  // namespace vl::app
