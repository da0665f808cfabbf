#include "reports/frmPrintDetailForm.h"

namespace vl::app {

namespace {

using S = ReportSection;

const ReportGeometry kGeometry{
    {11340, 9375}, {420, 4020, 7665}, {1950, 5955, 9435}, {600, 4020, 7680}, {2190, 5800, 9435}, {4560, 8790},
};

// Wireless, Ethernet, Serial, General and Population Information.
const ReportHeading kHeadings[] = {
    {S::Wireless, 38, 1320}, {S::Ethernet, 5, 2850}, {S::Serial, 41, 3930}, {S::General, 25, 5970}, {S::Population, 97, 7335},
};

const ReportColumn kColumns[] = {
    {S::Identity, -1, 0, {17}},             // Vexlo Name
    {S::Identity, 0, 1, {0, 19, 35}},       // Serial Number, MAC Address, Customer ID
    {S::Identity, 1, 1, {24, 30, 36}},      // Model Name, Firmware Version, Assembly Number
    {S::Identity, 2, 1, {16, 26, 27}},      // Man. Date, Firmware Date, PCB Number
    {S::Wireless, 0, 0, {1, 2, 3, 4, 18}},  // Profile Name, Network Name, Network Type, Channel ID, Partner Name
    {S::Wireless, 1, 0, {32, 34, 37, 40, 43}},  // WEP Status, WEP Key 1 to 4
    {S::Wireless, 2, 0, {29, 31, 42}},          // Primary, Station and NIC Firmware
    {S::Ethernet, 0, 0, {9, 10, 11}},           // IP Address, Subnet Mask, Gateway
    {S::Ethernet, 1, 0, {28, 12, 8}},           // Ethernet Mode, Ethernet LED 1 and 2
    {S::Serial, 0, 0, {33, 20, 46, 47, 48, 49, 50}},  // Serial 1 Status and Settings, serial addresses and ports
    {S::Serial, 1, 0, {39, 21, 56, 57, 58, 54, 52}},  // Serial 2 Status and Settings, MTU, duration, transport, packets
    {S::Serial, 2, 0, {63, 7, 6, 66}},                // Serial 1 and 2 Type, Serial 1 and 2 Options
    {S::General, 0, 0, {22, 13, 14, 119}},            // Antenna Type, Country Code, Which MAC, ACK Timer
    {S::General, 1, 0, {73, 77, 67, 51}},             // Model Options, Pwr Management, Log In Control, PC Card Speed
    {S::General, 2, 0, {23, 15, 118}},                // Password Status, Password, R/O Password
    {S::Population, 0, 0, {96, 95, 94, 92}},          // LEDs, RS232 Chip, Serial Jack 1 and 2
    {S::Population, 1, 0, {87, 88, 89, 91}},          // Reset Switch, RJ45 Jack, Power Jack, 2 x 5 Header
    {S::Population, 2, 0, {86, 85, 84, 90}},          // 3v Card, 5v Card, PCMCIA Socket, 3v 5v Header
};

}  // namespace

frmPrintDetailForm::frmPrintDetailForm(clsEthernetController* gobjVL)
    : ReportPage(kGeometry, kHeadings, kColumns, gobjVL, ConfigurationValueTexts::ReportWriter::DetailedReport)
{
}

}  // namespace vl::app
