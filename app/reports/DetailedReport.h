#pragma once

class QWidget;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// File > Print Configuration: the print-setup dialog and, unless it is cancelled, the detailed
// configuration report of `gobjVL`'s device (frmPrintDetailForm) on one page of the chosen
// printer, or of a PDF file on a machine without a printer. Cancel prints nothing and says
// nothing; neither does a print that fails. The report is of the connection of the moment the
// operator chose the item: when it has ended by the time the dialog closes, nothing is printed and
// a box says so.
void mnuFilePrintDetailedReport_Click(QWidget* owner, clsEthernetController* gobjVL);

}  // namespace vl::app
