// F1 in a window opens that window's page of the manual; a window without a page of its own
// opens its parent's, and other keys open nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

#include "store/help_pages.h"
#include "store/main_state.h"
#include "support/calendar_set.h"
#include "support/widget_actions.h"
#include "ui/dialogs/help_key.h"
#include "ui/schedule/date_picker.h"
#include "ui/setup/password_prompt.h"

namespace oravel {
namespace {

class HelpKeyTest : public test::CalendarSetTest {
  protected:
    HelpKeyTest() {
        state_.programDir = NormalizeDir(dir.file("program"));
        QDir().mkpath(state_.programDir + "help");
        for (const auto& entry : HelpPages())
            test::WriteAll(state_.programDir + "help/" + entry.second.file, "<h1>Page</h1>");
        qApp->installEventFilter(&helpKey_);
    }
    // The page the host was asked to open, as a path with "#section" when there is one.
    QStringList Opened() const {
        QStringList pages;
        for (const QString& document : host.OpenedDocuments()) {
            const QUrl url =
                document.startsWith("file:") ? QUrl(document) : QUrl::fromLocalFile(document);
            QString page = url.toLocalFile().mid(state_.programDir.size());
            if (url.hasFragment()) page += "#" + url.fragment();
            pages << page;
        }
        return pages;
    }

    MainState state_{files};
    HelpKey helpKey_{state_};
};

TEST_F(HelpKeyTest, F1OpensThePageOfTheWindowPressedIn) {
    PasswordPrompt prompt;
    DatePicker picker(QDate(1996, 1, 5), QDate(1996, 1, 5));
    // A message box of the date picker has no page: its owner's page is the one wanted.
    QMessageBox box(QMessageBox::Information, "Oravel", "Text", QMessageBox::Ok, &picker);
    QWidget stranger;  // a window the manual does not know
    struct Case {
        QWidget* window;
        const char* page;
    };
    const Case cases[] = {
        {&prompt, "help/calendar-sets.html#passwords"},
        {&picker, "help/date-picker.html"},
        {&box, "help/date-picker.html"},
        {&stranger, "help/oravel.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        host.ClearRecords();
        c.window->show();
        QWidget* target = c.window->focusWidget() ? c.window->focusWidget() : c.window;
        test::PressKey(target, Qt::Key_F1);
        EXPECT_EQ(Opened(), QStringList{c.page});
        EXPECT_TRUE(host.MessageTexts().isEmpty());
        c.window->hide();
    }
}

TEST_F(HelpKeyTest, OtherKeysAndF1WithAModifierOpenNothing) {
    DatePicker picker(QDate(1996, 1, 5), QDate(1996, 1, 5));
    picker.show();
    test::PressKey(&picker, Qt::Key_F2);
    test::PressKey(&picker, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(host.OpenedDocuments().isEmpty());
}

}  // namespace
}  // namespace oravel
