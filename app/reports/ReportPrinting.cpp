#include "reports/ReportPrinting.h"

#include "program/DeviceBinding.h"
#include "reports/ReportPage.h"

#include "platform/MsgBox.h"

#include <QAbstractPrintDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace vl::app {

namespace {

const char* const kConnectionEndedText =
    "The connection to the VL ended before the configuration was printed. Nothing was printed.";
const char* const kConnectionEndedTitle = "Print Configuration";

// The print-setup form of the dialog: printer or file, paper and orientation; no page range.
bool ShowPrintDialog(QPrinter& printer, QWidget* owner)
{
    const QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, owner);
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The dialog went with its owner when the owner was destroyed meanwhile.
    if (dialog.isNull())
        return false;
    delete dialog.data();
    return accepted;
}

PrintSetupDialog& InstalledDialog()
{
    static PrintSetupDialog dialog;
    return dialog;
}

bool ShowPrintSetup(QPrinter& printer, QWidget* owner)
{
    const PrintSetupDialog& scripted = InstalledDialog();
    return scripted ? scripted(printer, owner) : ShowPrintDialog(printer, owner);
}

QString ReportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// The printer takes the orientation the operator chose: landscape, or portrait for any other.
void UseChosenOrientation(QPrinter& printer)
{
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

}  // namespace

PrintSetupDialog SetPrintSetupDialog(PrintSetupDialog dialog)
{
    PrintSetupDialog before = std::move(InstalledDialog());
    InstalledDialog() = std::move(dialog);
    return before;
}

void PrepareReportPrinter(QPrinter& printer, const QString& pdfFileName)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(ReportFolder()).filePath(pdfFileName));
}

bool PrintReportPage(const ReportPage& page, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The painter's origin is the printable area's top left corner.
    page.Draw(painter, QRectF(0, 0, printer.width(), printer.height()));
    return painter.end();
}

bool PrintReport(QWidget* owner, const QString& pdfFileName, const DeviceBinding& device,
                 const std::function<std::unique_ptr<ReportPage>()>& loadForm)
{
    QPrinter printer(QPrinter::HighResolution);
    PrepareReportPrinter(printer, pdfFileName);
    if (!ShowPrintSetup(printer, owner))
        return false;
    // Connection changes run inside the dialog: the records may now be cleared or another
    // connection's, and no unit holds what they would print.
    if (!device.StillConnected()) {
        MsgBox(QString::fromLatin1(kConnectionEndedText), vbOKOnly | vbExclamation, QString::fromLatin1(kConnectionEndedTitle));
        return false;
    }
    const std::unique_ptr<ReportPage> form = loadForm ? loadForm() : nullptr;
    if (!form)
        return false;
    form->BuildReport();
    UseChosenOrientation(printer);
    return PrintReportPage(*form, printer);
}

}  // namespace vl::app
