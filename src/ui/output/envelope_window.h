#pragma once
// The Envelope window ("Envelope Printer"): one #10 envelope for a telephone entry, with a
// return address kept in the data directory, the entry's primary or secondary address, an
// extra line, a font for each area, the paper and print offsets; printed through a preview.

#include <QDialog>
#include <functional>

#include "output/envelope.h"
#include "ui/output/printer_catalogue.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace oravel {

class Host;

class EnvelopeWindow : public QDialog {
    Q_OBJECT
  public:
    EnvelopeWindow(Host& host, const SettingsPlace& place, const PhoneRecord& entry,
                   QWidget* parent = nullptr);

    // The envelope as the window shows it now.
    EnvelopeContent Content() const;

    // How the preview is shown: by default modally through the host; tests may print at once.
    std::function<void(QPrinter& printer, const std::function<void(QPrinter&)>& paint)> preview;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class EditCommand { Cut, Copy, Paste, Delete };
    // The Edit menu's commands on the selected text of the area that last had the focus.
    void Edit(EditCommand command);
    void ShowAddress(bool primary);
    void LoadReturnAddress(int which);  // 0 none, 1 primary, 2 secondary
    void SaveReturn();
    void ShowAreaFont();
    void ApplyFont();
    void AdjustPosition();
    void Print();

    Host& host_;
    SettingsPlace place_;
    PhoneRecord entry_;
    SystemPrinters printers_;
    EnvelopeArea area_ = EnvelopeArea::Recipient;  // that last had the focus
    std::array<EnvelopeFont, 3> fonts_;
    double xOffset_ = 0, yOffset_ = 0;
    bool filling_ = false;

    QPlainTextEdit* returnAddress_;
    QPlainTextEdit* recipient_;
    QLineEdit* extraLine_;
    QPushButton* primaryAddress_;
    QPushButton* secondaryAddress_;
    QRadioButton* primaryReturn_;
    QRadioButton* secondaryReturn_;
    QRadioButton* noReturn_;
    QComboBox* fontName_;
    QComboBox* fontSize_;
    QRadioButton* landscape_;
    QRadioButton* portrait_;
    QComboBox* paperSource_;
};

// Paper sources in menu order; the stored "ETray" number is the position + 1.
inline constexpr const char* kPaperSources[] = {
    "Upper", "Lower",   "Middle",       "Manual Feed",  "Envelope",      "Envelope Manual",
    "Auto",  "Tractor", "Small Format", "Large Format", "Large Capacity"};

}  // namespace oravel
