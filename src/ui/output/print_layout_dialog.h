#pragma once
// LayOut: the print dialog ("Print " + the listing's title), which is also the printer setup
// ("Printer Setup"): the page layout of one kind of listing, the print options and the printer.
//
// Controls (objectName):
//   tabs           the tabs (QTabWidget): "Page La&yout", "Print &Options", "Printer &Setup"
//   Page layout:   PLength, PWidth, PTop, PLeft (lengths in the unit of "Measures"),
//                  MeasureLabel, POrient ("Portrait"/"Landscape"), combo3 (font name, refilled
//                  with the installed fonts whenever it takes the focus), FontNote (the face a
//                  font that is not installed prints in), PFontSize, HeaderText, HeaderSize,
//                  Standard0 .. Standard3 ("Se&nior", "&Junior", "&FiloFax", "&Pocket")
//   Print options: OptimizeYes, OptimizeNo, OptimizeText, Qty, QtyText, QtyUnit (the period:
//                  "Days", "Weeks", "Months"), BreakTrue, BreakFalse, LetterFrom, LetterTo
//   Printer setup: PrinterList (the printers, then "Print to PDF file"), DefaultPrinter (check
//                  box), CurrentPrinter (the default printer, or "NO DEFAULT PRINTER"),
//                  PdfFile (the PDF file's name), BrowsePdf
//   Status, SaveLayout ("Sa&ve Page Layout"), PrintButton ("&Print"), CancelButton

#include <QDate>
#include <QDialog>
#include <functional>

#include "output/print_layouts.h"
#include "output/print_settings.h"
#include "platform/host/host.h"
#include "store/settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace oravel {

class PrinterCatalogue;

// What a print dialog is opened for.
struct PrintRequest {
    int layout = 1;     // 1..9, kListingKinds
    QDate start;        // the main window's selected day
    QString notesText;  // layout 9: the notes editor's text and caption
    QString notesCaption;
};

using PrintHandler = std::function<void(const PrintRun&)>;

class PrintLayoutDialog : public QDialog {
    Q_OBJECT
  public:
    // The print dialog for `request`; "&Print" hands the run to `print`.
    PrintLayoutDialog(Host& host, const SettingsPlace& place, PrinterCatalogue& printers,
                      const PrintRequest& request, PrintHandler print, QWidget* parent = nullptr);
    // The printer setup: opens on the printer tab; nothing is printed or saved.
    PrintLayoutDialog(Host& host, const SettingsPlace& place, PrinterCatalogue& printers,
                      QWidget* parent = nullptr);

    // Shows the dialog modally through the host.
    int Run();

    // The layout as the page-layout tab holds it now, in stored inches.
    PrintPageSettings ShownSettings() const;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Build();
    QWidget* BuildLayoutTab();
    QWidget* BuildOptionsTab();
    QWidget* BuildPrinterTab();
    void Load();
    void Show(const PrintPageSettings& settings);
    void ShowFontNote();
    void SwapLengthAndWidth();
    void ApplyStandard(int index);
    void Save();
    void Print();
    void ShowPrinters();
    void PrinterClicked(QListWidgetItem* item);
    void PrinterDoubleClicked(QListWidgetItem* item);
    void DefaultToggled(bool on);
    void BrowsePdf();
    bool IsPdfItem(const QListWidgetItem* item) const;
    QString SelectedPrinter() const;
    bool PdfChosen() const;

    Host& host_;
    SettingsPlace place_;
    PrinterCatalogue& printers_;
    PrintRequest request_;
    PrintHandler print_;
    bool setupRole_ = false;
    Measure measure_;
    int orientIndex_ = 0;
    bool showingPrinters_ = false;

    QTabWidget* tabs_ = nullptr;
    QLineEdit* length_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* top_ = nullptr;
    QLineEdit* left_ = nullptr;
    QLabel* measureLabel_ = nullptr;
    QComboBox* orient_ = nullptr;
    QComboBox* font_ = nullptr;
    QLabel* fontNote_ = nullptr;
    QLineEdit* fontSize_ = nullptr;
    QLineEdit* header_ = nullptr;
    QLineEdit* headerSize_ = nullptr;
    QRadioButton* optimizeYes_ = nullptr;
    QRadioButton* optimizeNo_ = nullptr;
    QLabel* optimizeText_ = nullptr;
    QLineEdit* qty_ = nullptr;
    QLabel* qtyText_ = nullptr;
    QLabel* qtyUnit_ = nullptr;
    QRadioButton* breakTrue_ = nullptr;
    QRadioButton* breakFalse_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QListWidget* printerList_ = nullptr;
    QCheckBox* defaultPrinter_ = nullptr;
    QLabel* currentPrinter_ = nullptr;
    QLineEdit* pdfFile_ = nullptr;
    QPushButton* browsePdf_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The print dialog for `request`, shown modally; "&Print" hands the run to `print`.
void ShowPrintLayout(Host& host, const SettingsPlace& place, PrinterCatalogue& printers,
                     const PrintRequest& request, PrintHandler print, QWidget* parent = nullptr);
// The printer setup of the "Printer Setup" menus.
void ShowPrinterSetup(Host& host, const SettingsPlace& place, PrinterCatalogue& printers,
                      QWidget* parent = nullptr);

}  // namespace oravel
