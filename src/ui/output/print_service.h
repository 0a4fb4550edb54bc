#pragma once
// Printing through a preview: the pages are shown first and printed from there to the printer
// or PDF file chosen. A job for the print service is checked before and after it is handed over,
// since Qt hands it to CUPS when the painter ends and drops CUPS' answer.

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace oravel {

class Host;

// Shows the preview of the pages `paint` draws on `printer`, modally through `host`.
void ShowPrintPreview(Host& host, QPrinter& printer, QWidget* parent,
                      const std::function<void(QPrinter&)>& paint);

// Runs `paint`, which draws on `printer`. When the pages go to the print service (not to a
// preview or a PDF file), asks first whether the queue takes jobs, and not painting when it does
// not, and afterwards whether it took this one. Returns the message saying why the printer did
// not take the job; empty otherwise.
[[nodiscard]] QString PaintThroughService(QPrinter& printer, const std::function<void()>& paint);

}  // namespace oravel
