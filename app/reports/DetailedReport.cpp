/*
 * Connects the print-configuration menu command to PrintReport; the controller is held in a
 * QPointer so the form factory, when it runs, gets null if the controller object has been
 * destroyed in the meantime.
 */
#include "reports/DetailedReport.h"

#include "program/DeviceBinding.h"
#include "reports/ReportPrinting.h"
#include "reports/frmPrintDetailForm.h"

#include <vl_link/clsEthernetController.h>

#include <QPointer>

namespace vl::app {

void mnuFilePrintDetailedReport_Click(QWidget* owner, clsEthernetController* gobjVL)
{
    const QPointer<clsEthernetController> controller(gobjVL);
    const DeviceBinding device(gobjVL);
    PrintReport(owner, QStringLiteral("Configuration Report.pdf"), device,
                [controller] { return std::make_unique<frmPrintDetailForm>(controller.data()); });
}

}  // namespace vl::app
