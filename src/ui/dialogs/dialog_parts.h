#pragma once
// Pieces the entry dialogs (telephone book entry, appointment, to-do item) build and use
// alike: the button column, F8, the notes button, the category boxes and the question about
// unsaved changes.

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/host/host.h"
#include "store/categories.h"
#include "store/settings.h"

class QBoxLayout;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace oravel {

struct PrintHooks;
// A push button named `name` that Enter in a box does not press; an option button named `name`.
QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent);
QRadioButton* NamedRadio(const QString& name, const QString& text, QWidget* parent);

// A push button named `name` at the end of the button column `column`.
QPushButton* AddColumnButton(QWidget* owner, QBoxLayout* column, const QString& name,
                             const QString& text);

// OK (the default button), Cancel, Delete and Notes at the top of the button column.
struct EntryButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* notes = nullptr;
};
EntryButtons AddEntryButtons(QWidget* dialog, QBoxLayout* column);

// F8 anywhere in `dialog` runs `pressed`.
void OnF8(QWidget* dialog, std::function<void()> pressed);
// Alt+`key` pressed and released in `window`, as if typed: after F8 it opens the next new item.
void PostAltKey(QWidget* window, Qt::Key key, const QString& text);

// The notes tab: the text Notes filling the page; each change of the text runs `changed`.
QWidget* BuildNotesPage(QPlainTextEdit*& notes, QObject* receiver, std::function<void()> changed);
// The Notes button is red while there are notes, black otherwise.
void ShowNotesColour(QPushButton* button, const QPlainTextEdit* notes);
// The notes editor on the text of `notes`; what it hands back is written back with `loading`
// set, so the text's own change handler stays quiet. True when the notes changed. With
// `print`, the editor prints through its hooks.
bool EditNotesIn(Host& host, const SettingsPlace& place, QPlainTextEdit* notes,
                 const QString& caption, QWidget* parent, bool& loading, bool* typed = nullptr,
                 const PrintHooks* print = nullptr);

using CategoryBoxes = QCheckBox* [kCategoriesPerGroup];
// The categories tab: Category1 .. Category18 in two columns of nine; a click runs `clicked`.
QWidget* BuildCategoryPage(CategoryBoxes& boxes, QObject* receiver, std::function<void()> clicked);
void ShowCategoryCaptions(const CategoryBoxes& boxes, const QStringList& names);
// Checks the boxes whose position in `mask` is "1".
void ShowCategoryMask(const CategoryBoxes& boxes, const QString& mask);
// "1" for each checked box, "0" for the others.
QString CategoryMaskOf(const CategoryBoxes& boxes);

// Cancel with unsaved changes asks `question`; Yes saves instead (a save closes the dialog, a
// refused one keeps it open with everything typed). True when it saved or tried to, and the
// dialog must then not be closed as cancelled.
bool SaveInsteadOfCancel(Host& host, const QString& question, int style,
                         const std::function<bool()>& save);

}  // namespace oravel
