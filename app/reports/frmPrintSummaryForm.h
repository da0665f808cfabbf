#pragma once

#include "reports/ReportPage.h"

class QWidget;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The summary configuration report: a smaller page of the connected device's
// configuration, 8145 x 7920 twips, two columns wide, without the manufacturing data, card
// firmware, Ethernet mode and LEDs, serial hardware, model options and hardware population of the
// detailed report. BuildReport reads the records by the summary's value texts: a wireless bridge
// reads "Wireless Link", and a WEP key is configured by its length. No menu prints it;
// PrintSummaryReport does, as the detailed report is printed.
class frmPrintSummaryForm : public ReportPage {
public:
    // `gobjVL` is the controller whose records BuildReport reads (none: only the date is filled).
    explicit frmPrintSummaryForm(clsEthernetController* gobjVL);
};

// Prints the summary report of `gobjVL`'s device after the print-setup dialog, as File > Print
// Configuration prints the detailed one (bound to the connection of the call). Returns whether the
// page was printed.
bool PrintSummaryReport(QWidget* owner, clsEthernetController* gobjVL);

}  // namespace vl::app
