// The category filter dialog: captions from "category.lst", the mask and logic it hands back,
// and the start-up filter of the telephone book.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>

#include "platform/host/scripted_host.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "ui/dialogs/category_filter_dialog.h"

namespace oravel {
namespace {

// Boxes are numbered from 1, and box n matches character n of a mask: box 1 is "Check1" and the
// first character.
QCheckBox* Box(QObject& dialog, int n) {
    return dialog.findChild<QCheckBox*>(QStringLiteral("Check%1").arg(n));
}

// 54 lines "<prefix> 1" .. "<prefix> 54".
QByteArray CategoryFile(const QString& prefix) {
    // The 54 lines make three groups of 18, one per kind of filter: telephone book 1 to 18, to-do
    // list 19 to 36, appointments 37 to 54.
    QByteArray text;
    for (int i = 1; i <= 54; ++i) text += (prefix + QString(" %1\r\n").arg(i)).toUtf8();
    return text;
}

// Gives each test two category lists whose prefixes differ, so a caption shows both which
// directory and which line it was read from.
class CategoryFilterDialogTest : public ::testing::Test {
  protected:
    CategoryFilterDialogTest() {
        place.configDir = dir.path() + "/config/";
        place.dataDir = dir.path() + "/data/";
        place.yellowDir = dir.path() + "/yellow/";
        QDir().mkpath(place.dataDir);
        QDir().mkpath(place.yellowDir);
        test::WriteAll(place.dataDir + "category.lst", CategoryFile("Data"));
        // Named in another letter case than the list in the data directory; the "Yellow" captions
        // appear only if the lookup accepts this spelling too.
        test::WriteAll(place.yellowDir + "Category.LST", CategoryFile("Yellow"));
    }
    // Captions of the 18 boxes as the dialog shows them for `kind`.
    QStringList Captions(const QString& kind) {
        QStringList captions;
        // The script runs while ShowCategoryFilter has the dialog up, so `captions` is filled by
        // the time that call returns and can be captured by reference.
        host.QueueDialog([&](QObject& dialog) {
            for (int n = 1; n <= 18; ++n) captions << Box(dialog, n)->text();
            return 0;
        });
        CategoryFilter filter;
        ShowCategoryFilter(host, place, kind, filter, nullptr);
        return captions;
    }
    test::TempDir dir;
    ScriptedHost host;
    SettingsPlace place;
};

TEST_F(CategoryFilterDialogTest, CaptionsComeFromTheKindsGroupAndDirectory) {
    struct Case {
        const char* kind;
        // The book matters for the telephone filter alone: the to-do and appointment cases also
        // set 2 but still expect captions from the data directory.
        int shownBook;
        const char* first;
        const char* last;
    } cases[] = {
        {kPhoneFilterKind, 1, "Data 1", "Data 18"},
        {kPhoneFilterKind, 2, "Yellow 1", "Yellow 18"},
        {kTodoFilterKind, 2, "Data 19", "Data 36"},
        {kApptFilterKind, 2, "Data 37", "Data 54"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " book " + std::to_string(c.shownBook));
        place.shownBook = c.shownBook;
        const QStringList captions = Captions(c.kind);
        ASSERT_EQ(captions.size(), 18);
        EXPECT_EQ(captions.first(), c.first);
        EXPECT_EQ(captions.last(), c.last);
    }
    // Yellow Pages in the data directory.
    place.shownBook = 2;
    // With no directory of their own the Yellow Pages fall back to the data directory, so book 2
    // now shows "Data 1".
    place.yellowDir.clear();
    EXPECT_EQ(Captions(kPhoneFilterKind).first(), "Data 1");
    EXPECT_EQ(host.ShownDialogs().first(), "SubDiv");
}

TEST_F(CategoryFilterDialogTest, MissingOrShortListLeavesCaptionsAsTheyAre) {
    QFile::remove(place.dataDir + "category.lst");
    QStringList captions = Captions(kTodoFilterKind);
    EXPECT_EQ(captions.first(), "Category 1");
    EXPECT_EQ(captions.last(), "Category 18");

    // The empty third line keeps its place: box 3 stays at its default and "Golf" still belongs to
    // box 4. Box 5 lies past the end of the list.
    test::WriteAll(place.dataDir + "category.lst", "Family\nR&D\n\nGolf\n");
    captions = Captions(kPhoneFilterKind);
    EXPECT_EQ(captions[0], "Family");
    EXPECT_EQ(captions[1], "R&&D");  // shown as "R&D", not as a shortcut
    EXPECT_EQ(captions[2], "Category 3");
    EXPECT_EQ(captions[3], "Golf");
    EXPECT_EQ(captions[4], "Category 5");
}

TEST_F(CategoryFilterDialogTest, CloseBuildsMaskAndLogic) {
    struct Case {
        const char* what;
        QList<int> ticks;
        const char* option;
        // One character per box, "1" where ticked: boxes 2, 3 and 10 give "011000000100000000".
        // With nothing ticked the mask is empty, not 18 zeros.
        const char* mask;
        int logic;
    } cases[] = {
        {"AND of two", {1, 18}, "Option1", "100000000000000001", FilterLogic::All},
        {"OR of three", {2, 3, 10}, "Option2", "011000000100000000", FilterLogic::Any},
        {"nothing ticked", {}, "Option2", "", FilterLogic::Any},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.QueueDialog([&](QObject& dialog) {
            for (int n : c.ticks) Box(dialog, n)->setChecked(true);
            dialog.findChild<QRadioButton*>(c.option)->click();
            dialog.findChild<QPushButton*>("CloseButton")->click();
            return 1;
        });
        CategoryFilter filter;
        // Preset so that a logic the dialog failed to write would show up as 7 in the check below.
        filter.logic = 7;
        ShowCategoryFilter(host, place, kApptFilterKind, filter, nullptr);
        EXPECT_EQ(filter.mask, c.mask);
        EXPECT_EQ(filter.logic, c.logic);
    }
}

TEST_F(CategoryFilterDialogTest, OpensShowingTheFilterInForce) {
    // Characters 3 and 17 are set, which are the two boxes the script expects to find ticked.
    CategoryFilter filter{"001000000000000010", FilterLogic::Any};
    host.QueueDialog([&](QObject& dialog) {
        for (int n = 1; n <= 18; ++n) {
            EXPECT_EQ(Box(dialog, n)->isChecked(), n == 3 || n == 17) << n;
        }
        EXPECT_TRUE(dialog.findChild<QRadioButton*>("Option2")->isChecked());
        EXPECT_FALSE(dialog.findChild<QRadioButton*>("Option1")->isChecked());
        // Leaves box 17 alone in force, so the mask must lose its third character although no
        // button is clicked.
        Box(dialog, 3)->setChecked(false);
        return 0;  // closed without "Close": what it shows is still in force
    });
    ShowCategoryFilter(host, place, kTodoFilterKind, filter, nullptr);
    EXPECT_EQ(filter.mask, "000000000000000010");
    EXPECT_EQ(filter.logic, FilterLogic::Any);

    // A logic the option buttons cannot show survives an untouched dialog.
    filter = {"100000000000000000", FilterLogic::None};
    // No script is queued for this call, so nothing touches the controls between opening and
    // closing.
    ShowCategoryFilter(host, place, kTodoFilterKind, filter, nullptr);
    EXPECT_EQ(filter.mask, "100000000000000000");
    EXPECT_EQ(filter.logic, FilterLogic::None);
}

TEST_F(CategoryFilterDialogTest, StartupSelectionIsSavedForThePhoneBookOnly) {
    auto run = [&](const QString& kind, QList<int> ticks, bool save) {
        host.QueueDialog([=](QObject& dialog) {
            auto* saveBox = dialog.findChild<QCheckBox*>("SaveStart");
            // isVisibleTo asks whether the box would show once the dialog does, so the answer does
            // not depend on the dialog being on screen.
            EXPECT_EQ(saveBox->isVisibleTo(static_cast<QWidget*>(&dialog)),
                      kind == kPhoneFilterKind);
            for (int n : ticks) Box(dialog, n)->setChecked(true);
            dialog.findChild<QRadioButton*>("Option2")->click();
            // Ticked even where the box is hidden, which lets the to-do run prove that the tick
            // has no effect there.
            saveBox->setChecked(save);
            dialog.findChild<QPushButton*>("CloseButton")->click();
            return 1;
        });
        CategoryFilter filter;
        ShowCategoryFilter(host, place, kind, filter, nullptr);
    };
    run(kPhoneFilterKind, {2}, false);
    EXPECT_EQ(ReadSetting(place, Setting::StartCats), "");
    // Reading with "unset" as the default tells a missing entry from an empty one; the check above
    // gives "" for both.
    EXPECT_EQ(ReadSetting(place, "Start Cats", "unset", SettingsFile::Oravel), "unset");

    run(kPhoneFilterKind, {2, 4}, true);
    EXPECT_EQ(ReadSetting(place, Setting::StartCats), "010100000000000000");
    EXPECT_EQ(ReadSetting(place, Setting::StartLogic), "-1");

    run(kTodoFilterKind, {5}, true);  // never the to-do list's
    // Still boxes 2 and 4 from the run before; a save by the to-do list would have left a mark at
    // box 5.
    EXPECT_EQ(ReadSetting(place, Setting::StartCats), "010100000000000000");

    run(kPhoneFilterKind, {}, true);
    // The entry now exists but is empty, so the earlier selection is cleared rather than kept.
    EXPECT_EQ(ReadSetting(place, "Start Cats", "unset", SettingsFile::Oravel), "");
    // Option2 was clicked in this run too, yet with nothing ticked the logic is saved as "0"
    // instead of "-1".
    EXPECT_EQ(ReadSetting(place, Setting::StartLogic), "0");
}

TEST_F(CategoryFilterDialogTest, CaptionIsCategoryFilters) {
    // Built directly, without the host: the texts can be read from a dialog that was never shown.
    CategoryFilterDialog dialog(place, kPhoneFilterKind, CategoryFilter{});
    EXPECT_EQ(dialog.windowTitle(), "Category Filters");
    EXPECT_EQ(dialog.findChild<QRadioButton*>("Option1")->text(), "AND");
    EXPECT_EQ(dialog.findChild<QRadioButton*>("Option2")->text(), "OR");
    EXPECT_EQ(dialog.findChild<QCheckBox*>("SaveStart")->text(),
              "Save selection for initial program startup");
    EXPECT_EQ(dialog.findChild<QPushButton*>("CloseButton")->text(), "Close");
}

}  // namespace
}  // namespace oravel
