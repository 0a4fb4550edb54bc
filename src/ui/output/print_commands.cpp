/*
 * Carries a print command from the main window to the preview and on to the printed pages.
 * Listings and notes become a PrintRequest that Run hands to the layout dialog; the dialog calls
 * back with a finished PrintRun, from which a QPrinter is configured and previewed, and the paint
 * callback ends in PrintOn. Pictures and ready-made pages skip the dialog and go straight to the
 * preview. When the `preview` hook is set, it takes the place of the modal preview on each of
 * these routes.
 */
#include "ui/output/print_commands.h"

#include <QPrinter>
#include <algorithm>

#include "output/listings.h"
#include "output/window_image.h"
#include "store/main_state.h"
#include "ui/dialogs/progress_window.h"
#include "ui/output/print_layout_dialog.h"
#include "ui/output/print_service.h"

namespace oravel {
namespace {

// The progress window of a long listing; Cancel stops it after the page being printed.
class ListingProgress : public PrintProgress {
  public:
    ListingProgress(const QString& title, QWidget* parent)
        : window_(QStringLiteral("Printing %1...").arg(title), "PrintProgress", parent) {}
    bool Continue(int done, int total) override { return window_.Continue(done, total); }

  private:
    ProgressWindow window_;
};

// The clamp keeps the index between 0 and 8: layout 0 takes the first entry, layout 12 the ninth.
const ListingKind& KindOf(int layout) { return kListingKinds[std::clamp(layout, 1, 9) - 1]; }

}  // namespace

void PrintCommands::Print(int layout, const QStringList& profileNames) {
    PrintRequest request;
    request.layout = layout;
    request.start = state_.selected;
    Run(request, profileNames);
}

void PrintCommands::PrintNotes(const QString& text, const QString& caption) {
    PrintRequest request;
    request.layout = 9;
    request.start = state_.selected;
    request.notesText = text;
    request.notesCaption = caption;
    Run(request, {});
}

// `paint` refers to locals of this call, so the preview has to be done with it before it returns.
// The result starts as true: closing the preview without painting is no failure.
bool PrintCommands::PrintImage(const QImage& image, int screenWidth) {
    QPrinter printer(QPrinter::HighResolution);
    // A picture wider than tall turns the page: 1200 by 300 goes landscape, a square one stays
    // portrait.
    printer.setPageOrientation(image.width() > image.height() ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
    bool painted = true;
    const auto paint = [&](QPrinter& target) {
        painted = PrintWindowImage(target, image, screenWidth);
    };
    if (preview)
        preview(printer, paint);
    else
        Preview(printer, paint);
    return painted;
}

void PrintCommands::Run(const PrintRequest& request, const QStringList& profileNames) {
    ShowPrintLayout(
        state_.files.host, state_.files.place, printers_, request,
        [this, profileNames](const PrintRun& run) {
            QPrinter printer(QPrinter::HighResolution);
            const bool landscape = run.settings.orientation == QLatin1String("2");
            // Configured before the preview is built, so a printer that has gone gives a message
            // instead of an empty preview.
            if (!printers_.Configure(printer, run, landscape)) {
                state_.files.host.Message(
                    QStringLiteral("The printer \"%1\" is not available.").arg(run.printerName),
                    MsgStyle::Exclamation);
                return;
            }
            // Draws on the printer it is handed, not on `printer` above. The result is dropped
            // because there is no caller left to use it.
            const auto paint = [this, run, profileNames](QPrinter& target) {
                (void)PrintOn(target, run, profileNames);
            };
            if (preview)
                preview(printer, paint);
            else
                Preview(printer, paint);
        },
        parent_);
}

void PrintCommands::PrinterSetup() {
    ShowPrinterSetup(state_.files.host, state_.files.place, printers_, parent_);
}

void PrintCommands::PreviewPages(bool landscape, const std::function<void(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (preview)
        preview(printer, paint);
    else
        Preview(printer, paint);
}

void PrintCommands::Preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    ShowPrintPreview(state_.files.host, printer, parent_, paint);
}

bool PrintCommands::PrintOn(QPrinter& printer, const PrintRun& run,
                            const QStringList& profileNames) {
    Host& host = state_.files.host;
    ListingSources sources = ListingSources::Of(state_);
    if (run.layout == 2 || run.layout == 3) {
        // Lasts to the end of this block, so the busy pointer is gone before the progress window
        // opens.
        BusyPointer busy(host);
        const int code =
            ReadNamesInRange(state_.files, state_.phoneFilter, run.from, run.to, sources.names);
        if (code != 0) {
            ShowDbError(host, code);
            return false;
        }
    } else if (run.layout == 8) {
        sources.names = profileNames;
    }
    ListingProgress progress(QString::fromLatin1(KindOf(run.layout).title), parent_);
    // `sources` only borrows the progress window, which therefore has to live until PrintListing
    // returns.
    sources.progress = &progress;
    int code = 0;
    const QString refused =
        PaintThroughService(printer, [&] { code = PrintListing(run, sources, printer, host); });
    // Tested before `code`, which is still 0 if the listing never ran and would then pass for
    // success.
    if (!refused.isEmpty()) {
        host.Message(refused, MsgStyle::Exclamation);
        return false;
    }
    if (code == 20) {
        // The painter could not start: a PDF file that cannot be written, or a printer that
        // refused the job.
        host.Message(printer.outputFileName().isEmpty()
                         ? QStringLiteral("The printer \"%1\" did not take the job.")
                               .arg(printer.printerName())
                         : QStringLiteral("The file \"%1\" cannot be written.")
                               .arg(printer.outputFileName()),
                     MsgStyle::Exclamation);
        return false;
    }
    return code == 0;
}

}  // namespace oravel
