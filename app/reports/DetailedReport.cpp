#include "reports/DetailedReport.h"

namespace vl::app {

void mnuFilePrintDetailedReport_Click(QWidget* /*owner*/, clsEthernetController* /*gobjVL*/) {}

}  // namespace vl::app
