#pragma once

class QWidget;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// File > Print Configuration: shows the printer dialog and, unless it is cancelled, prints the
// detailed configuration report of the connected device. The report is not built yet: the
// handler prints nothing and shows nothing.
void mnuFilePrintDetailedReport_Click(QWidget* owner, clsEthernetController* gobjVL);

}  // namespace vl::app
