#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace vl::app {

class DeviceBinding;
class ReportPage;

// The print-setup dialog over `printer`: the operator picks the printer (or a PDF file), the paper
// and the orientation, which the dialog leaves in `printer`. False when the operator cancelled or
// the dialog could not open.
using PrintSetupDialog = std::function<bool(QPrinter& printer, QWidget* owner)>;

// Puts `dialog` in place of the real print dialog (tests script the operator's choices with it);
// an empty one restores the real dialog. Returns the one in place before.
PrintSetupDialog SetPrintSetupDialog(PrintSetupDialog dialog);

// Readies `printer` for a report before the dialog: the system's default printer, or, on a
// machine without any printer, PDF output to `pdfFileName` in the documents folder (the home
// folder when there is none), which the dialog shows and the operator may change. The system's
// printer settings are never changed.
void PrepareReportPrinter(QPrinter& printer, const QString& pdfFileName);

// Prints `page` on one page of `printer`, scaled to fit its printable area. False when the
// printer could not be opened or the page not finished.
bool PrintReportPage(const ReportPage& page, QPrinter& printer);

// The print of a report of the unit `device` was bound to when the operator asked for it: the
// print-setup dialog first, whose Cancel prints nothing and says nothing. When that connection has
// ended by the time the dialog closes (the same unit reconnected is another connection), nothing
// is printed and a box says so. Otherwise the report form is loaded (`loadForm`, never shown),
// filled by its BuildReport, printed on one page in the orientation chosen in the dialog
// (landscape when landscape was chosen, portrait otherwise) and unloaded. A failed print is not
// reported. Returns whether the page was printed.
bool PrintReport(QWidget* owner, const QString& pdfFileName, const DeviceBinding& device,
                 const std::function<std::unique_ptr<ReportPage>()>& loadForm);

}  // namespace vl::app
