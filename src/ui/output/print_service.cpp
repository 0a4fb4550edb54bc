/*
 * Wraps Qt's print preview and watches over jobs sent to a print queue. PaintThroughService paints
 * at once for a preview or a PDF file; for a queue it asks QueueRefusal, paints, then asks
 * LastJobRefusal. The callback must end its painter before it returns, because the second question
 * is about the job handed over at that moment.
 */
#include "ui/output/print_service.h"

#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/host/host.h"
#include "platform/printer/cups_queue.h"

namespace oravel {
namespace {

// A preview draws on a picture engine and a PDF file has a file name; only a printer's own
// engine hands the pages to the print service.
bool GoesToPrintService(QPrinter& printer) {
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty() &&
           printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Pdf;
}

// Trailing full stops are cut because the sentence adds its own: "Out of paper." ends the message
// as "Out of paper.", not with two stops.
QString NotTaken(const QPrinter& printer, QString why) {
    while (why.endsWith(u'.')) why.chop(1);
    return QStringLiteral("The printer \"%1\" did not take the job: %2.")
        .arg(printer.printerName(), why);
}

}  // namespace

void ShowPrintPreview(Host& host, QPrinter& printer, QWidget* parent,
                      const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName("PrintPreview");
    // Capturing `paint` by reference holds because the modal call below returns before the
    // reference goes out of scope.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(*target); });
    host.ShowModal(dialog, [&dialog] { return dialog.exec(); });
}

QString PaintThroughService(QPrinter& printer, const std::function<void()>& paint) {
    if (!GoesToPrintService(printer)) {
        paint();
        return {};
    }
    if (const QString refusal = QueueRefusal(printer.printerName()); !refusal.isEmpty())
        return NotTaken(printer, refusal);
    paint();
    if (const QString refusal = LastJobRefusal(); !refusal.isEmpty())
        return NotTaken(printer, refusal);
    return {};
}

}  // namespace oravel
