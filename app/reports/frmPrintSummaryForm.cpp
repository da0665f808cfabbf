#include "reports/frmPrintSummaryForm.h"

#include "program/DeviceBinding.h"
#include "reports/ReportPrinting.h"

#include <vl_link/clsEthernetController.h>

#include <QPointer>

namespace vl::app {

namespace {

using S = ReportSection;

const ReportGeometry kGeometry{
    {8145, 7920}, {435, 4035}, {1950, 5955}, {615, 4035}, {2205, 5805}, {3135, 7620},
};

// Wireless, Ethernet, Serial Configuration and General Information.
const ReportHeading kHeadings[] = {
    {S::Wireless, 38, 1305}, {S::Ethernet, 5, 2835}, {S::Serial, 41, 3915}, {S::General, 25, 5955},
};

const ReportColumn kColumns[] = {
    {S::Identity, -1, 0, {17}},                       // Vexlo Name
    {S::Identity, 0, 1, {0, 19, 35}},                 // Serial Number, MAC Address, Customer ID
    {S::Identity, 1, 1, {24, 30, 36}},                // Model Name, Firmware Version, Assembly Number
    {S::Wireless, 0, 0, {1, 2, 3, 4, 18}},            // Profile Name, Network Name, Network Type, Channel ID, Partner Name
    {S::Wireless, 1, 0, {32, 34, 37, 40, 43}},        // WEP Status, WEP Key 1 to 4
    {S::Ethernet, 0, 0, {9, 10, 11}},                 // IP Address, Subnet Mask, Gateway
    {S::Serial, 0, 0, {33, 20, 46, 47, 48, 49, 50}},  // Serial 1 Status and Settings, serial addresses and ports
    {S::Serial, 1, 0, {39, 21, 56, 57, 58, 54, 52}},  // Serial 2 Status and Settings, MTU, duration, transport, packets
    {S::General, 0, 0, {22, 13, 14, 119, 51}},        // Antenna Type, Country Code, Which MAC, ACK Timer, PC Card Speed
    {S::General, 1, 0, {77, 67, 23, 15, 118}},        // Pwr Management, Log In Control, Password Status, Password, R/O Password
};

}  // namespace

frmPrintSummaryForm::frmPrintSummaryForm(clsEthernetController* gobjVL)
    : ReportPage(kGeometry, kHeadings, kColumns, gobjVL, ConfigurationValueTexts::ReportWriter::SummaryReport)
{
}

bool PrintSummaryReport(QWidget* owner, clsEthernetController* gobjVL)
{
    const QPointer<clsEthernetController> controller(gobjVL);
    const DeviceBinding device(gobjVL);
    return PrintReport(owner, QStringLiteral("Configuration Summary.pdf"), device,
                       [controller] { return std::make_unique<frmPrintSummaryForm>(controller.data()); });
}

}  // namespace vl::app
