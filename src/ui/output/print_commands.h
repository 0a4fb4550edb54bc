#pragma once
// The print commands of the main window: a listing's print dialog, then a preview of its pages,
// printed from there to the printer or the PDF file chosen; and the printer setup. One
// SystemPrinters serves both, so a page size picked in a printer's properties holds for the
// session.

#include <QString>
#include <QStringList>
#include <functional>

#include "output/print_settings.h"
#include "ui/output/printer_catalogue.h"

class QImage;
class QPrinter;
class QWidget;

namespace oravel {

struct MainState;
struct PrintRequest;

class PrintCommands {
  public:
    PrintCommands(MainState& state, QWidget* parent) : state_(state), parent_(parent) {}

    // The listing of `layout` (1..8) over the main window's day or telephone book; a profile
    // prints `profileNames`.
    void Print(int layout, const QStringList& profileNames = {});
    // The notes editor's text under its caption (layout 9).
    void PrintNotes(const QString& text, const QString& caption);
    void PrinterSetup();
    // Pages `paint` draws, shown in the preview in the orientation asked, from where they go
    // to the printer or a PDF file (the report window's grid).
    void PreviewPages(bool landscape, const std::function<void(QPrinter&)>& paint);
    // A window's picture (the time bar), through the preview; false when it could not be
    // painted.
    bool PrintImage(const QImage& image, int screenWidth);

    // Prints `run` on `printer`, with a progress window that can stop it. False when it was
    // refused or failed; the user has been told why.
    bool PrintOn(QPrinter& printer, const PrintRun& run, const QStringList& profileNames);

    // How the preview is shown: by default modally through the host; tests may print at once.
    std::function<void(QPrinter& printer, const std::function<void(QPrinter&)>& paint)> preview;

  private:
    void Run(const PrintRequest& request, const QStringList& profileNames);
    void Preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint);

    MainState& state_;
    QWidget* parent_;
    SystemPrinters printers_;
};

}  // namespace oravel
