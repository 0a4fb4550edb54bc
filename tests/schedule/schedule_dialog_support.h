#pragma once
// What the tests of the appointment and to-do dialogs share: control lookups and a calendar
// set with the scheduling dialogs installed over it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>

#include "schedule/schedule_context.h"
#include "support/calendar_set.h"

namespace oravel::test {

template <typename T>
T* Find(QObject& dialog, const QString& name) {
    T* found = dialog.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

inline void Click(QObject& dialog, const QString& name) {
    Find<QAbstractButton>(dialog, name)->click();
}

// Typing into a field and leaving it.
inline void Type(QObject& dialog, const QString& name, const QString& text) {
    QLineEdit* edit = Find<QLineEdit>(dialog, name);
    edit->setText(text);
    edit->setModified(true);
    emit edit->textEdited(text);
    emit edit->editingFinished();
}

inline QString LabelText(QObject& dialog, const QString& name) {
    return Find<QLabel>(dialog, name)->text();
}

inline void Choose(QObject& dialog, const QString& name, const QString& item) {
    QComboBox* box = Find<QComboBox>(dialog, name);
    const int row = box->findText(item);
    ASSERT_GE(row, 0) << item.toStdString();
    box->setCurrentIndex(row);
}

class ScheduleDialogTest : public CalendarSetTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        context.selectedDate = [this] { return selected; };
        context.refill = [this](const QString& key) {
            ++refills;
            refillKey = key;
        };
        InstallScheduleDialogs(dialogs, context, nullptr);
    }

    // Runs the next dialog with `script`; returns the code it finished with, or -1 when it
    // stayed open.
    int Run(const std::function<void(QDialog&)>& script, const std::function<void()>& open) {
        int finished = -1;
        host.QueueDialog([&](QObject& d) {
            auto& dialog = static_cast<QDialog&>(d);
            QObject::connect(&dialog, &QDialog::finished, [&](int r) { finished = r; });
            script(dialog);
            return dialog.result();
        });
        open();
        return finished;
    }

    // Every dialog page laid out so that no label, button or text box is smaller than it
    // needs at the default font.
    static void ExpectNothingClipped(QDialog& dialog) {
        dialog.show();
        QTabWidget* tabs = dialog.findChild<QTabWidget*>("tabs");
        ASSERT_NE(tabs, nullptr);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            for (QWidget* w : dialog.findChildren<QWidget*>()) {
                if (!w->isVisible()) continue;
                if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) &&
                    !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w))
                    continue;
                const QSize need = w->minimumSizeHint();
                EXPECT_GE(w->width(), need.width())
                    << "tab " << tab << " " << w->metaObject()->className() << " "
                    << w->objectName().toStdString();
                EXPECT_GE(w->height(), need.height())
                    << "tab " << tab << " " << w->objectName().toStdString();
                if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) {
                    EXPECT_GE(label->width(), label->sizeHint().width())
                        << label->text().toStdString();
                }
            }
        }
        dialog.hide();
    }

    QDate selected{1996, 1, 5};
    ScheduleContext context{files};
    ScheduleDialogs dialogs;
    int refills = 0;
    QString refillKey;
};

}  // namespace oravel::test
