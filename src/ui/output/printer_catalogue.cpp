/*
 * Answers the print dialog's questions about printers through Qt and the lpoptions tool. Configure
 * is the common path: it turns a PrintRun into a ready QPrinter, and both PrintableArea and
 * OpenProperties go through it, so measuring and printing start from the same setup. The page size
 * accepted in OpenProperties is kept in chosen_ and applied by later Configure calls on the same
 * object.
 */
#include "ui/output/printer_catalogue.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/host/host.h"

namespace oravel {

QList<PrinterEntry> SystemPrinters::Printers() {
    QList<PrinterEntry> printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        printers.push_back({info.printerName(), info.location()});
    return printers;
}

QString SystemPrinters::DefaultPrinter() { return QPrinterInfo::defaultPrinterName(); }

// Blocks the caller while the tool runs, for about eleven seconds at the worst: ten for the answer
// and one more after the kill.
QString SystemPrinters::SetDefault(const QString& name) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("lpoptions"));
    if (tool.isEmpty())
        return QStringLiteral(
            "The default printer cannot be set here: the printing system's "
            "tool \"lpoptions\" is not installed.");
    QProcess process;
    process.start(tool, {QStringLiteral("-d"), name});
    // False also covers a tool that failed to start, so that case gives the same message as one
    // that hangs.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return QStringLiteral("The default printer cannot be set: \"lpoptions\" did not answer.");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // One arg() call fills both places, so a "%2" inside the printer's name is not taken for a
        // placeholder.
        return QStringLiteral("\"%1\" could not be made the default printer%2")
            .arg(name, said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said);
    }
    // The tool's word is not enough: the printing system must name it now.
    if (DefaultPrinter() != name)
        return QStringLiteral(
                   "\"%1\" could not be made the default printer: the printing "
                   "system still names \"%2\".")
            .arg(name, DefaultPrinter());
    return {};
}

// An invalid size means nothing was chosen for this name; Configure then leaves the printer's page
// size as it is.
QPageSize SystemPrinters::ChosenSize(const QString& name) const {
    for (const Chosen& c : chosen_)
        if (c.name == name) return c.size;
    return {};
}

bool SystemPrinters::Configure(QPrinter& printer, const PrintRun& run, bool landscape) {
    QString name;
    if (!run.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(run.pdfFile);
    } else {
        // The default is resolved before the size lookup, so a run without a printer name gets the
        // size chosen for the default printer. For a PDF `name` stays empty, which is the key of
        // the PDF's size.
        name = run.printerName.isEmpty() ? DefaultPrinter() : run.printerName;
        if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name)) return false;
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
        if (!printer.isValid()) return false;
    }
    if (const QPageSize size = ChosenSize(name); size.isValid()) printer.setPageSize(size);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(1);
    return true;
}

std::optional<QSizeF> SystemPrinters::PrintableArea(const PrintRun& run, bool landscape) {
    QPrinter printer(QPrinter::HighResolution);
    if (!Configure(printer, run, landscape)) return std::nullopt;
    return printer.pageRect(QPrinter::Inch).size();
}

// True means that the dialog could be shown, not that it was accepted. After a cancel chosen_ is
// unchanged, and after an accept the page size is the one thing kept.
bool SystemPrinters::OpenProperties(Host& host, const QString& name, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    PrintRun run;
    run.printerName = name;
    // Configure takes the PDF branch on a non-empty file name, so some name has to be given here.
    if (name.isEmpty()) run.pdfFile = QStringLiteral("properties.pdf");  // never written
    if (!Configure(printer, run, false)) return false;
    QPageSetupDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterProperties"));
    if (host.ShowModal(dialog, [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return true;
    const QPageSize size = printer.pageLayout().pageSize();
    for (Chosen& c : chosen_)
        if (c.name == name) {
            c.size = size;
            return true;
        }
    chosen_.push_back({name, size});
    return true;
}

}  // namespace oravel
