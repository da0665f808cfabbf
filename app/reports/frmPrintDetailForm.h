#pragma once

#include "reports/ReportPage.h"

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The detailed configuration report: one page of the connected device's identity, wireless,
// Ethernet, serial, general and hardware-population settings, 11340 x 9375 twips, three columns
// wide. Never shown; File > Print Configuration prints it. BuildReport reads the records by the
// detailed report's value texts (a WEP key is configured by its key text).
class frmPrintDetailForm : public ReportPage {
public:
    // `gobjVL` is the controller whose records BuildReport reads (none: only the date is filled).
    explicit frmPrintDetailForm(clsEthernetController* gobjVL);
};

}  // namespace vl::app
