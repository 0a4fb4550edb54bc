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

#include "support/calendar_set.h"
#include "support/dialog_checks.h"
#include "ui/schedule/schedule_context.h"

namespace oravel::test {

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

    // The record under `key` in the file `handle`; false when there is none.
    template <typename Record>
    bool ReadStored(isam::Handle handle, const QString& key, Record& r) {
        isam::Fields fields;
        QString indexKey, found;
        if (engine->VMXGet(handle, 0, isam::op::Exact, key, indexKey, found, fields) != 0)
            return false;
        FromFields(fields, r);
        return true;
    }
    template <typename Record>
    bool IsStored(isam::Handle handle, const QString& key) {
        Record r;
        return ReadStored(handle, key, r);
    }

    // Every dialog page laid out so that no label, button or text box is smaller than it
    // needs at the default font.
    static void ExpectNothingClipped(QDialog& dialog) {
        ForEachShownWidget(dialog, [](int tab, QWidget* w) {
            if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
                ExpectNotClipped(tab, w);
        });
    }

    QDate selected{1996, 1, 5};
    ScheduleContext context{files};
    ScheduleDialogs dialogs;
    int refills = 0;
    QString refillKey;
};

}  // namespace oravel::test
