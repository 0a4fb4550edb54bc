#pragma once
// The printers the print dialog offers and what it asks of them: the list, the default
// printer, setting it, the printable area of a page and the printer's own properties. The
// program uses the system's printers through Qt (CUPS); tests give a catalogue of their own.

#include <QList>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <optional>

#include "output/print_settings.h"

class QPrinter;
class QWidget;

namespace oravel {

class Host;

struct PrinterEntry {
    QString name;
    QString location;  // where it is, or how it is reached; may be empty
};

class PrinterCatalogue {
  public:
    virtual ~PrinterCatalogue() = default;
    virtual QList<PrinterEntry> Printers() = 0;
    // The default printer's name; empty when there is none.
    virtual QString DefaultPrinter() = 0;
    // Makes `name` the default printer; empty when done, else why it could not be.
    virtual QString SetDefault(const QString& name) = 0;
    // The printable area in inches of a page of `run`'s destination in `landscape`; nothing
    // when the printer is not there (any more).
    virtual std::optional<QSizeF> PrintableArea(const PrintRun& run, bool landscape) = 0;
    // Opens the properties of the printer `name` (empty: the PDF file) modally through `host`;
    // what is chosen there holds for the rest of the session. False when the printer is not
    // there (any more).
    virtual bool OpenProperties(Host& host, const QString& name, QWidget* parent) = 0;
};

// The system's printers through QPrinterInfo; the default printer is set with CUPS'
// "lpoptions -d", where that tool is installed.
class SystemPrinters : public PrinterCatalogue {
  public:
    QList<PrinterEntry> Printers() override;
    QString DefaultPrinter() override;
    QString SetDefault(const QString& name) override;
    std::optional<QSizeF> PrintableArea(const PrintRun& run, bool landscape) override;
    bool OpenProperties(Host& host, const QString& name, QWidget* parent) override;

    // Sets `printer` up for `run`: the destination (printer or PDF file), the page size chosen
    // in the properties, the orientation of its layout and one copy. False when the printer
    // is not there (any more).
    bool Configure(QPrinter& printer, const PrintRun& run, bool landscape);

  private:
    struct Chosen {
        QString name;
        QPageSize size;
    };
    QList<Chosen> chosen_;  // page sizes picked in the properties, by printer ("" the PDF)
    QPageSize ChosenSize(const QString& name) const;
};

}  // namespace oravel
