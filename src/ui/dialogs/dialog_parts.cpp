/*
 * Builds the buttons and pages that entry dialogs share, and moves data between those widgets and
 * plain texts. BuildCategoryPage fills the CategoryBoxes that the caption and mask functions work
 * on, so it must run before them. In the same way BuildNotesPage creates the text box that
 * ShowNotesColour and EditNotesIn expect. Changes by the user reach the dialog through the
 * callbacks given to the builders.
 */
#include "ui/dialogs/dialog_parts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/dialogs/category_filter_dialog.h"
#include "ui/dialogs/notes_editor.h"

namespace oravel {

QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Inside a dialog Qt makes push buttons auto-default; turning that off keeps Enter from
    // pressing this button just because it has the focus.
    b->setAutoDefault(false);
    return b;
}

QRadioButton* NamedRadio(const QString& name, const QString& text, QWidget* parent) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

// Unlike NamedButton this leaves auto-default alone, so in a dialog Enter presses the button that
// has the focus, for example Cancel.
QPushButton* AddColumnButton(QWidget* owner, QBoxLayout* column, const QString& name,
                             const QString& text) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    column->addWidget(b);
    return b;
}

EntryButtons AddEntryButtons(QWidget* dialog, QBoxLayout* column) {
    EntryButtons b;
    b.ok = AddColumnButton(dialog, column, "OK", "OK");
    // Enter presses OK while no other auto-default button has the focus.
    b.ok->setDefault(true);
    b.cancel = AddColumnButton(dialog, column, "Cancel", "Cancel");
    b.remove = AddColumnButton(dialog, column, "Delete", "Delete");
    b.notes = AddColumnButton(dialog, column, "NotesButton", "Notes");
    return b;
}

void OnF8(QWidget* dialog, std::function<void()> pressed) {
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), dialog);
    // The key works wherever the focus is within the dialog's window.
    f8->setContext(Qt::WindowShortcut);
    QObject::connect(f8, &QShortcut::activated, dialog, std::move(pressed));
}

void PostAltKey(QWidget* window, Qt::Key key, const QString& text) {
    // Posted events are delivered later by the event loop, press before release. Qt deletes them
    // after delivery, so they must be allocated with new.
    QCoreApplication::postEvent(window,
                                new QKeyEvent(QEvent::KeyPress, key, Qt::AltModifier, text));
    QCoreApplication::postEvent(window,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::AltModifier, text));
}

// The page has no parent yet; the caller must place it in a widget that takes ownership. Changes
// made by setPlainText call `changed` as well, not just typing.
QWidget* BuildNotesPage(QPlainTextEdit*& notes, QObject* receiver, std::function<void()> changed) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    notes = new QPlainTextEdit(page);
    notes->setObjectName("Notes");
    layout->addWidget(notes);
    QObject::connect(notes, &QPlainTextEdit::textChanged, receiver, std::move(changed));
    return page;
}

void ShowNotesColour(QPushButton* button, const QPlainTextEdit* notes) {
    // This is a copy, so the colour shows only after setPalette. Text made of blanks alone still
    // counts as notes and turns the caption red.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText,
                     notes->toPlainText().isEmpty() ? QColor(Qt::black) : QColor(Qt::red));
    button->setPalette(palette);
}

bool EditNotesIn(Host& host, const SettingsPlace& place, QPlainTextEdit* notes,
                 const QString& caption, QWidget* parent, bool& loading, bool* typed,
                 const PrintHooks* print) {
    const QString before = notes->toPlainText();
    const QString after = EditNotes(host, place, before, caption, parent, typed, print);
    if (after == before) return false;
    // setPlainText emits textChanged before it returns, so the callback from BuildNotesPage runs
    // while this flag is set and can tell loading from typing.
    loading = true;
    notes->setPlainText(after);
    loading = false;
    return true;
}

QWidget* BuildCategoryPage(CategoryBoxes& boxes, QObject* receiver, std::function<void()> clicked) {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    for (int i = 0; i < kCategoriesPerGroup; ++i) {
        boxes[i] = new QCheckBox(page);
        boxes[i]->setObjectName(QString("Category%1").arg(i + 1));
        // The clicked signal is not emitted by setChecked, so ShowCategoryMask can fill the boxes
        // without reporting a change. Each connection holds its own copy of the callback.
        QObject::connect(boxes[i], &QCheckBox::clicked, receiver, [clicked] { clicked(); });
        layout->addWidget(boxes[i], i % 9, i / 9);
    }
    // The boxes occupy rows 0 to 8; the empty row 9 takes the spare height and keeps them together
    // at the top.
    layout->setRowStretch(9, 1);
    return page;
}

void ShowCategoryCaptions(const CategoryBoxes& boxes, const QStringList& names) {
    for (int i = 0; i < kCategoriesPerGroup; ++i) boxes[i]->setText(CategoryBoxCaption(names, i));
}

// Beyond the end of the mask mid() gives an empty text, so a short or empty mask clears the
// remaining boxes.
void ShowCategoryMask(const CategoryBoxes& boxes, const QString& mask) {
    for (int i = 0; i < kCategoriesPerGroup; ++i)
        boxes[i]->setChecked(mask.mid(i, 1) == QLatin1String("1"));
}

// Gives one digit per box and stays all zeros when nothing is ticked, whereas
// CategoryFilterDialog::Filter() returns an empty mask then.
QString CategoryMaskOf(const CategoryBoxes& boxes) {
    QString mask;
    for (QCheckBox* box : boxes) mask += box->isChecked() ? u'1' : u'0';
    return mask;
}

// Any answer other than Yes returns false without calling `save`.
bool SaveInsteadOfCancel(Host& host, const QString& question, int style,
                         const std::function<bool()>& save) {
    if (host.Message(question, style) != Answer::Yes) return false;
    save();
    return true;
}

}  // namespace oravel
