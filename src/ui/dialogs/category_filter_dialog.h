#pragma once
// The category filter dialog (window `SubDiv`, caption "Category Filters") of the main
// window's lists.
//
// Controls (objectName):
//   Check1 .. Check18   the categories of the list's group, captioned from "category.lst"
//   Option1             "AND" (every ticked category must be present)
//   Option2             "OR" (at least one must be present)
//   SaveStart           "Save selection for initial program startup" (telephone book only)
//   CloseButton         "Close"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/host/host.h"
#include "store/categories.h"
#include "store/settings.h"

class QCheckBox;
class QRadioButton;
class QWidget;

namespace oravel {

// Kinds of list the dialog filters.
inline constexpr char kPhoneFilterKind[] = "Phone";
inline constexpr char kTodoFilterKind[] = "Todo";
inline constexpr char kApptFilterKind[] = "Appt";

// The caption of category box `index` (0-based) from the names of "category.lst": the name as
// it stands (an "&" is no shortcut), or "Category n" where the list has none.
QString CategoryBoxCaption(const QStringList& names, int index);

// Shows the dialog modally for `kind`; on close `filter` holds the chosen mask (empty when no
// box is ticked) and logic. For "Phone" the captions come from the Yellow Pages directory while
// the Yellow Pages are shown (`place.shownBook` 2), and the choice can be saved as the start-up
// filter. The caller reloads its list afterwards.
void ShowCategoryFilter(Host& host, const SettingsPlace& place, const QString& kind,
                        CategoryFilter& filter, QWidget* parent);

// The directory whose "category.lst" captions the boxes of `kind`.
QString CategoryDirectory(const SettingsPlace& place, const QString& kind);

class CategoryFilterDialog : public QDialog {
    Q_OBJECT
  public:
    // Shows the names of `kind`'s group and the boxes and logic of `filter`.
    CategoryFilterDialog(const SettingsPlace& place, const QString& kind,
                         const CategoryFilter& filter, QWidget* parent = nullptr);

    // The filter the boxes and option buttons make: the mask is empty when no box is ticked;
    // a logic the option buttons cannot show is kept until one of them is chosen.
    CategoryFilter Filter() const;
    // Writes the start-up filter when the telephone book's box asks for it.
    void SaveStartFilter() const;

  private:
    SettingsPlace place_;
    QString kind_;
    int logic_;
    QList<QCheckBox*> boxes_;
    QRadioButton* andButton_ = nullptr;
    QRadioButton* orButton_ = nullptr;
    QCheckBox* saveStart_ = nullptr;
};

}  // namespace oravel
