#pragma once
// A calendar set with the scheduling dialogs installed over it, for the tests of the
// appointment and to-do dialogs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "support/calendar_set.h"
#include "support/dialog_checks.h"
#include "support/widget_actions.h"
#include "ui/schedule/schedule_context.h"

namespace oravel::test {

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
