#pragma once
// The interchange import window (window `InterchangeImport`, caption "Import iCalendar/vCard"):
// shows what an iCalendar or vCard file will add before anything is written, writes it with
// progress and Cancel, and ends with a summary of what was added and skipped and why. Also the
// export commands of the File menu.
//
// Controls (objectName):
//   FileName       the file
//   PlanText       how many records of each kind will be added (and through which day
//                  repeating items are stored)
//   PreviewList    one line per record to be added
//   WarningText    what was read with something changed or left out
//   HorizonDate    calendars: the last day repeating items are stored through; a change
//                  reads the file again
//   ReplaceCheck   cards: "Replace listings of the same name that differ" (off: skipped)
//   ImportButton   "&Import"; CloseButton "&Close"
//   ProgressBar1, CancelButton   while importing

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "interchange/interchange_files.h"
#include "platform/host/host.h"
#include "store/access.h"
#include "ui/dialogs/import_controls.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QListView;
class QPlainTextEdit;
class QStringListModel;

namespace oravel {

// What the window and the export commands use of the main window.
struct InterchangeContext {
    CalendarFiles& files;
    int timeStyle = 0;
    QString phoneCategories;       // given to imported cards without categories of the list
    CategoryFilter phoneFilter;    // the telephone list's filter: an export takes what it shows
    std::function<void()> refill;  // refills the main window's lists after an import
};

inline constexpr char kInterchangeReadOnlyText[] =
    "The calendar set is open read-only; nothing can be imported into it.";

// Reads `path` and shows the window for it; a file that cannot be read or imported is said so
// in a message box instead.
void ShowInterchangeImport(InterchangeContext& context, const QString& path, QWidget* parent);
// File menu: chooses a file and shows the window for it.
void ImportInterchangeCommand(InterchangeContext& context, QWidget* parent);
// File menu: asks for the file (for a calendar first which days and items) and writes it.
void ExportCalendarCommand(InterchangeContext& context, QWidget* parent);
void ExportCardsCommand(InterchangeContext& context, QWidget* parent);

class InterchangeImportWindow : public QDialog {
    Q_OBJECT
  public:
    InterchangeImportWindow(InterchangeContext& context, const QString& path, QByteArray content,
                            InterchangeKind kind, QWidget* parent = nullptr);
    // Whether the file can be imported as it was read (else PlanText says why).
    bool Importable() const;

  public slots:
    void reject() override;

  private:
    void Plan();
    void RunImport();
    void SetBusy(bool busy);

    InterchangeContext& context_;
    QString path_;
    QByteArray content_;
    InterchangeKind kind_;
    CalendarPlan calendar_;
    PhonePlan cards_;

    QLabel* planText_ = nullptr;
    QListView* preview_ = nullptr;
    QStringListModel* previewModel_ = nullptr;
    QPlainTextEdit* warnings_ = nullptr;
    QDateEdit* horizon_ = nullptr;
    QCheckBox* replace_ = nullptr;
    // Made where the window's controls are, so the focus order stays theirs.
    std::optional<ImportControls> controls_;
};

}  // namespace oravel
