#pragma once
// The Report window ("Oravel Report Writer"): builds a table over appointments, to-dos or a
// telephone book from a field catalogue, a record selection and a page layout, saves it by
// name in "Reports.isr", executes it into a grid that can be sorted, rearranged, printed and
// exported.
//
// Controls (objectName): database0..database3 (the sources), VSIndexTab1 (the four tabs),
// RptName, DeleteReport, FieldsList, SelectedList, AddAllFields, AddField, RemoveField,
// RemoveAll, MoveUp, MoveDown, SortByList; CompareField, FromStringVal, ThruStringVal, EqualVal,
// ContainsVal, FromDate, ThruDate, Category1..Category18, AndLogic, OrLogic; PortraitVal,
// Landscapeval, OutputLength, OutputWidth, TopMargin, LeftMargin, FontName, FontSize, Measure;
// Grid, StatusText, PrintButton, ExportAscii, ExcelExport, CloseButton; the menus mnuFile,
// mnuEdit, mnuColumnSort and their actions.

#include <QDialog>
#include <QTemporaryDir>
#include <functional>

#include "output/report_logic.h"
#include "output/report_print.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/output/print_commands.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace oravel {

struct MainState;

class ReportWindow : public QDialog {
    Q_OBJECT
  public:
    // `showBook` makes the main window show telephone book 1 or 2; false when it could not.
    ReportWindow(MainState& state, std::function<bool(int book)> showBook,
                 QWidget* parent = nullptr);
    ~ReportWindow() override;

    void ChooseSource(ReportSource source);
    // Runs the report as selecting the "E&xecute Report" tab does.
    void Execute();
    const ReportGrid& Grid() const;
    QString Status() const;
    // The definition as the controls hold it.
    ReportDef Definition() const;
    void LoadReport(const QString& name);
    void DeleteReport();

    // The exports; `path` empty asks with the file dialog.
    void ExportAscii(const QString& path = {});
    void SaveTextFile(const QString& path = {});
    void SaveWorksheet(const QString& path = {});
    void ExportWorkbook();
    void PrintReport();
    void SortColumn(int column, ColumnSort how);
    void HideColumn(int column);
    // Moves data column `from` to position `to`, as dragging its header does.
    void MoveColumn(int from, int to);
    // Alt+F12: the re-index of the source's data file.
    void Reindex();

    // The folder the spreadsheet export writes its workbooks in; by default the user's cache.
    QString workbookDir;
    PrintCommands& Printing() { return print_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void BuildControls();
    void BuildMenus();
    void FillLists();
    void FillReportNames();
    void SetPageDefaults(bool portrait);
    void AddFieldAt(int row);
    void RemoveFieldAt(int row);
    void RemoveAllFields();
    void MoveSelected(int step);
    bool CheckDate(QLineEdit* box);
    ReportRun RunOf() const;
    void SaveCurrent();
    std::optional<QString> NotesOfRow(int rowNumber);
    QString AskPath(const QString& caption);
    // Writes the file `content` makes (which may add a note to the message) at `chosen`, or
    // where the file dialog `caption` says; "%path" in `success` names it.
    void ExportFile(const QString& caption, const QString& chosen,
                    const std::function<QByteArray(QString& note)>& content,
                    const QString& success);
    void Finish(bool written, const QString& problem, const QString& success, int rows);
    void CopyToClipboard(bool all);
    ReportPage Page() const;

    MainState& state_;
    Host& host_;
    std::function<bool(int)> showBook_;
    PrintCommands print_;
    ReportSource source_ = ReportSource::Appt;
    ReportSource executed_ = ReportSource::Appt;
    double factor_ = 1;
    QStringList labels_;
    QTemporaryDir scratch_;
    NotesKeyFile keys_;
    ReportGridModel model_;
    bool loading_ = false;
    QHash<QObject*, QString> hints_;

    QButtonGroup* sources_;
    QTabWidget* tabs_;
    QComboBox* reportName_;
    QListWidget* available_;
    QListWidget* selected_;
    QComboBox* sortBy_;
    QComboBox* compareField_;
    QLineEdit *fromValue_, *thruValue_, *equalsValue_, *containsValue_;
    QLineEdit *fromDate_, *thruDate_;
    CategoryBoxes categories_{};
    QRadioButton *andLogic_, *orLogic_;
    QRadioButton *portrait_, *landscape_;
    QLineEdit *length_, *width_, *top_, *left_;
    QComboBox* fontName_;
    QLineEdit* fontSize_;
    QLabel* measure_;
    QTableView* grid_;
    QLabel* status_;
    QPushButton *printButton_, *exportAscii_, *excel_;
};

}  // namespace oravel
