#include "ui/dialogs/font_list.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QSignalBlocker>

namespace oravel {

void FillFontList(QComboBox* list) {
    if (!list) return;
    const QString current = list->currentText();
    // Filling is not a choice of the person: no change signals while the list is rebuilt.
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(QFontDatabase::families());
    // A font named in the settings but not installed stays the current choice.
    if (!current.isEmpty() && list->findText(current, Qt::MatchFixedString) < 0) {
        list->insertItem(0, current);
    }
    list->setCurrentIndex(current.isEmpty() ? -1 : list->findText(current, Qt::MatchFixedString));
}

}  // namespace oravel
