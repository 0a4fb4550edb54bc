// The telephone pane of the main window, driven through its controls and the scripted host, on
// real telephone books in a scratch directory.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "days/item_marks.h"
#include "phonebook/merge_logic.h"
#include "phonebook/phone_list_model.h"
#include "platform/host/scripted_host.h"
#include "store/access.h"
#include "store/calendar_sets.h"
#include "store/main_state.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "support/forwarding_engine.h"
#include "support/hayes_modem.h"
#include "support/widget_actions.h"
#include "ui/main/month_pane.h"
#include "ui/main/phone_pane.h"

namespace oravel {
namespace {

using test::PressKey;

// Builds a record that holds nothing but its key and eighteen "0" category flags. The name fields,
// company and numbers stay empty unless a test fills them, which is why such a listing shows a
// contact text of " \r\n".
PhoneRecord Listing(const QString& name) {
    PhoneRecord r;
    r.Name_as_Listed = name;
    r.Categories = "000000000000000000";
    return r;
}

// Shared ground for the telephone pane tests. Records go into a book through short-lived handles,
// Open() then builds the pane on that book, and the helpers reach its controls by object name.
// Tests fill the books before calling Open(), because the pane lists what is stored at the time of
// the fill.
class PhonePaneTest : public test::CalendarSetTest {
  protected:
    // The pane is destroyed by hand before the book it reads from is closed. Left to the normal
    // order, members go only after this body has run, so the pane would still be alive with its
    // handle already closed. A test that has closed the book itself must set the handle to
    // kNoHandle, or it would be closed twice.
    ~PhonePaneTest() override {
        pane.reset();
        if (files.phone != isam::kNoHandle) {
            EXPECT_EQ(engine->VMXClose(files.phone), isam::code::Ok);
        }
    }

    // Writes listings into a book (opened on its own handle and closed again).
    void PutListings(int book, const QList<PhoneRecord>& records) {
        // A local handle leaves files.phone, the handle the pane works on, as it was, so a book
        // can be written before or while the pane shows it.
        isam::Handle handle = isam::kNoHandle;
        ASSERT_EQ(OpenBookHandle(files, book, handle), 0);
        QList<isam::PutItem> items;
        // The Write mode both adds and replaces: tests call this a second time with the same name
        // to change a stored record.
        for (const PhoneRecord& r : records)
            items.push_back({r.Name_as_Listed, ToFields(r), isam::put::Write});
        QList<int> codes;
        ASSERT_EQ(engine->VMXPutMany(handle, items, codes), 0);
        // The call as a whole can return 0 while single items carry their own codes, so both are
        // checked. A failed assertion leaves this helper but not the test that called it.
        ASSERT_EQ(codes, QList<int>(items.size(), 0));
        EXPECT_EQ(engine->VMXClose(handle), isam::code::Ok);
    }
    // For tests where the names matter and the rest of the record does not.
    void PutNames(int book, const QStringList& names) {
        QList<PhoneRecord> records;
        for (const QString& n : names) records << Listing(n);
        PutListings(book, records);
    }
    // Looks the name up in the file itself rather than in the pane's list, so a test can tell a
    // line that vanished from view from a record that was really removed. A nonzero code of
    // whatever kind counts as "not in the book".
    bool InBook(int book, const QString& name) {
        isam::Handle handle = isam::kNoHandle;
        EXPECT_EQ(OpenBookHandle(files, book, handle), 0);
        QString ix, key;
        isam::Fields record;
        const int code = engine->VMXGet(handle, 0, isam::op::Exact, name, ix, key, record);
        EXPECT_EQ(engine->VMXClose(handle), isam::code::Ok);
        return code == 0;
    }
    // Builds the pane on the White Pages.
    void Open() {
        // The size is fixed before the fill because the number of rows in view depends on it. The
        // pane is not shown here; tests that check visibility or scrolling call show() and process
        // events themselves.
        pane = std::make_unique<PhonePane>(state);
        pane->resize(420, 480);
        pane->ShowWhitePages();
    }
    // Reads the keys from the pane's model, row by row, so the result covers the lines listed so
    // far in their displayed order, whether or not they are scrolled into view.
    QStringList Lines() const {
        QStringList lines;
        for (int row = 0; row < pane->Model()->rowCount(); ++row)
            lines << pane->Model()->KeyAt(row);
        return lines;
    }
    QAbstractItemView* List() const { return pane->findChild<QAbstractItemView*>("PhoneList"); }
    QLineEdit* Search() const { return pane->findChild<QLineEdit*>("QuickSearch"); }
    QLabel* Caption() const { return pane->findChild<QLabel*>("PhoneCaption"); }
    QPushButton* Button(const char* name) const { return pane->findChild<QPushButton*>(name); }
    // Number fields are line edits and their captions are labels, so both kinds are tried. A
    // misspelt name is reported as a failure, since the empty string returned would otherwise pass
    // for an empty field.
    QString Field(const char* name) const {
        if (auto* edit = pane->findChild<QLineEdit*>(name)) return edit->text();
        if (auto* label = pane->findChild<QLabel*>(name)) return label->text();
        ADD_FAILURE() << "no control " << name;
        return {};
    }
    QAction* Action(const char* name) const { return pane->findChild<QAction*>(name); }
    // Selects these lines (several at once, as with Ctrl held).
    void SelectLines(const QStringList& names) {
        // More than one line can stay selected only in extended mode, so it is switched on first.
        // It stays on afterwards, and a test that goes back to single selection must switch it
        // off.
        pane->SetExtendedSelection(true);
        List()->selectionModel()->clearSelection();
        for (const QString& n : names) {
            // Find gives -1 for a name that is not listed, which would make an invalid index
            // below. The assertion ends this helper early, with the names before it already
            // selected.
            const int row = pane->Model()->Find(n);
            ASSERT_GE(row, 0) << n.toStdString();
            // Select adds the row to those already chosen. The current row is then moved with
            // NoUpdate, which leaves the selection alone, so after the loop all the names are
            // selected and the last one is current.
            List()->selectionModel()->select(pane->Model()->index(row),
                                             QItemSelectionModel::Select);
            List()->selectionModel()->setCurrentIndex(pane->Model()->index(row),
                                                      QItemSelectionModel::NoUpdate);
        }
    }
    // The point lies just inside the top left corner of the viewport, so it hits the first line in
    // view. With no line there the index is invalid and the result is -1.
    int TopRow() const { return List()->indexAt(QPoint(2, 2)).row(); }
    // The click lands at the centre of the row as it is laid out now, so the row must be scrolled
    // into view beforehand.
    void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        test::ClickAt(List()->viewport(),
                      List()->visualRect(List()->model()->index(row, 0)).center(), modifiers);
    }

    // Declared before the pane because the pane is built on it: members are destroyed in reverse
    // order, so the state outlives the pane.
    MainState state{files};
    std::unique_ptr<PhonePane> pane;
};

// --- The list's order and lookups ------------------------------------------------------------

// The model keeps lines in the order the book itself keeps its keys, whatever the letter case
// or script, so that a line added later lands where a refill would put it.
TEST_F(PhonePaneTest, InsertedLinesFollowTheBooksOwnOrder) {
    // The names mix letter case, accents, Greek, digits, punctuation and a character beyond the
    // 16-bit range, the places where a plain string comparison and the order of the book could
    // part ways.
    const QStringList names = {"adams",  "Adamson",  "ADAMS, J", "Ärger",    "Zeta",
                               "zebra",  "éclair",   "Eclipse",  "100 Club", "_under",
                               "~tilde", "Ω ohm",    "ω small",  "😀 Smile",  "\uFFFC box",
                               "Straße", "STRASSER", "straße 2"};
    PutNames(kWhitePages, names);
    Open();
    // The order the book returned is the yardstick. No order is spelt out here, so the test checks
    // agreement between the model and the book and not a particular collation.
    const QStringList stored = Lines();
    ASSERT_EQ(stored.size(), names.size());

    QStringList shuffled = names;
    // A fixed seed gives the same shuffle on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    // This model is fed by Insert alone, one name at a time in shuffled order, so its order comes
    // from its own comparison and not from a book.
    PhoneListModel model;
    for (const QString& n : shuffled) model.Insert(n);
    QStringList inserted;
    for (int row = 0; row < model.rowCount(); ++row) inserted << model.KeyAt(row);
    EXPECT_EQ(inserted, stored);

    // Lookups ignore letter case: "ADAMS, J" is found as "adams, j" and "Ω ohm" as "ω ohm", each
    // at the row the book gave it.
    for (const QString& n : names) {
        EXPECT_EQ(model.Find(n.toLower()), stored.indexOf(n)) << n.toStdString();
    }
    // Find wants the whole key. "Adam" begins both "adams" and "Adamson" but equals neither.
    EXPECT_EQ(model.Find("Adam"), -1);
    // A line differing only in letter case is the same key: it is respelled, not doubled.
    const int row = model.Insert("ZETA");
    EXPECT_EQ(model.rowCount(), names.size());
    EXPECT_EQ(model.KeyAt(row), "ZETA");
    // The first call removes the line spelt "ZETA" although asked for "zeta"; the second finds
    // nothing left and says so.
    EXPECT_TRUE(model.Remove("zeta"));
    EXPECT_FALSE(model.Remove("zeta"));
    // "ß" has no capital of its own: it begins no "SS".
    EXPECT_EQ(model.FindPrefix("STRASS"), model.Find("STRASSER"));
    // The lowercase prefix still meets "Straße", which also sorts ahead of "straße 2", the other
    // name beginning with it.
    EXPECT_EQ(model.FindPrefix("straß"), model.Find("Straße"));
}

// --- Quick search ------------------------------------------------------------------------------

class QuickSearchTest : public PhonePaneTest {
  protected:
    // Sixty-seven listings, more than the pane can show at once. In the order of the book they run
    // Adams, the twenty "Name" lines, Sanders to Snow, the forty "Tally" lines, and Wilson last.
    void SetUp() override {
        QStringList names = {"Adams",       "Sanders", "smadley", "SMALL Co",
                             "Smith, Anna", "Snow",    "Wilson"};
        // Two digits with a leading zero make alphabetical order the same as numerical order, so
        // "Name 19" is the line just before "Sanders".
        for (int i = 0; i < 20; ++i) names << QString("Name %1").arg(i, 2, 10, QChar('0'));
        // Enough lines after the S names for them to scroll to the top.
        for (int i = 0; i < 40; ++i) names << QString("Tally %1").arg(i, 2, 10, QChar('0'));
        PutNames(kWhitePages, names);
        Open();
        // isVisible() is true only for a control whose window is shown, and the rows have no final
        // positions until the layout has run, hence the processed events.
        pane->show();
        QApplication::processEvents();
    }
};

// The caption over the list looks like the captions of the day panes, and keeps its text.
TEST_F(PhonePaneTest, CaptionIsBoldAndCentredInARaisedPanelAsOverTheOtherPanes) {
    Open();
    // The parent is declared first so that the month pane is destroyed before it and detaches
    // itself. In the reverse order the parent would delete a child that lives on the stack.
    QWidget other;
    MonthPane month(state, &other);
    auto* dayCaption = month.findChild<QLabel*>("MonthCaption");
    ASSERT_NE(dayCaption, nullptr);
    ASSERT_NE(Caption(), nullptr);
    // The looks are checked twice: against fixed values, and further down against the month
    // caption, so a change made to one pane alone is noticed.
    EXPECT_EQ(Caption()->text(), "Telephone Book");
    EXPECT_TRUE(Caption()->font().bold());
    EXPECT_EQ(Caption()->frameShape(), QFrame::Panel);
    EXPECT_EQ(Caption()->frameShadow(), QFrame::Raised);
    EXPECT_EQ(Caption()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(Caption()->font().bold(), dayCaption->font().bold());
    EXPECT_EQ(Caption()->frameStyle(), dayCaption->frameStyle());
    EXPECT_EQ(Caption()->alignment(), dayCaption->alignment());
}

TEST_F(QuickSearchTest, TypedLettersSelectTheFirstListingBeginningWithThemInAnyCase) {
    // Each call adds its letter to the search text, so the calls in this test search for "s",
    // "sm", "smi" and "smiz" in turn. The search line takes the place of the caption meanwhile.
    pane->StartQuickSearch('s');
    EXPECT_TRUE(Search()->isVisible());
    EXPECT_FALSE(Caption()->isVisible());
    EXPECT_EQ(pane->CurrentListingText(), "Sanders");
    // With letter case ignored, "smadley" comes before "SMALL Co" because d precedes l at the
    // fourth letter.
    pane->StartQuickSearch('m');
    EXPECT_EQ(Search()->text(), "sm");
    EXPECT_EQ(pane->CurrentListingText(), "smadley");
    // The match is scrolled to the top of the list and not merely into view. That works here
    // because the "Tally" lines leave enough rows below it.
    EXPECT_EQ(TopRow(), pane->Model()->Find("smadley"));
    pane->StartQuickSearch('i');
    EXPECT_EQ(pane->CurrentListingText(), "Smith, Anna");
    // Nothing begins with "SMIZ": the selection stays.
    pane->StartQuickSearch('z');
    EXPECT_EQ(pane->CurrentListingText(), "Smith, Anna");

    // Escape goes back to the list and shows the selected listing.
    PressKey(Search(), Qt::Key_Escape);
    EXPECT_FALSE(Search()->isVisible());
    EXPECT_TRUE(Caption()->isVisible());
    EXPECT_EQ(Caption()->text(), "Telephone Book");
    // The text is emptied as well as hidden. Otherwise the next search would begin with the old
    // letters still in front.
    EXPECT_EQ(Search()->text(), "");
    EXPECT_TRUE(host.MessageTexts().isEmpty());
    // The contact text is first name, space, last name, line break, company. With all three empty
    // only the separators remain, which differs from the fully empty text of a pane that has shown
    // no listing yet.
    EXPECT_EQ(pane->ContactText(), " \r\n");
}

TEST_F(QuickSearchTest, UpAndDownMoveOneLineButNotPastTheEnds) {
    struct Case {
        QChar typed;
        int key;
        QString expected;
    };
    // Each case types one letter and then steps from its match. "s" lands on Sanders, whose
    // neighbours are smadley below and Name 19 above; "a" and "w" land on the two ends, where the
    // step has nowhere to go.
    const Case cases[] = {
        {'a', Qt::Key_Up, "Adams"},     // first line
        {'w', Qt::Key_Down, "Wilson"},  // last line
        {'s', Qt::Key_Down, "smadley"},
        {'s', Qt::Key_Up, "Name 19"},
    };
    // One pane serves all the cases, so each depends on the one before having cleared its letter:
    // leftover text would turn the second search into "aw".
    for (const Case& c : cases) {
        pane->StartQuickSearch(c.typed);
        PressKey(Search(), c.key);
        EXPECT_EQ(pane->CurrentListingText(), c.expected) << c.typed.toLatin1();
        EXPECT_TRUE(Search()->isHidden());
        EXPECT_EQ(Search()->text(), "");
        EXPECT_TRUE(Caption()->isVisible());
    }
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(QuickSearchTest, LettersTypedOnTheListStartTheSearch) {
    // The key goes to the list and not to the search line, which is still hidden; the list has to
    // pass the letter on.
    PressKey(List(), Qt::Key_S, Qt::NoModifier, "s");
    EXPECT_EQ(Search()->text(), "s");
    EXPECT_EQ(pane->CurrentListingText(), "Sanders");
    pane->EndQuickSearch();
    EXPECT_TRUE(Search()->isHidden());
    EXPECT_TRUE(Caption()->isVisible());
    // With Ctrl held a letter is no search.
    PressKey(List(), Qt::Key_W, Qt::ControlModifier, "w");
    EXPECT_TRUE(Search()->isHidden());
}

// --- The shown listing -------------------------------------------------------------------------

TEST_F(PhonePaneTest, SelectingAListingShowsItsNumbersLabelsAndPreferredNumber) {
    // The car and other numbers get labels of their own while fax and pager get none, so the test
    // sees both a stored label and the built-in one used when the record's label is empty.
    PhoneRecord r = Listing("Baker, Jo");
    r.First_Name = "Jo";
    r.Last_Name = "Baker";
    r.Company = "Bakery";
    r.Business_Phone = "555-0001";
    r.Home_Phone = "555-0002";
    r.Car_Phone = "555-0003";
    r.Fax_Phone = "555-0004";
    r.Pager_Phone = "555-0005";
    r.Other_Phone = "555-0006";
    r.Car_Label = "Boat";
    r.Other_Label = "Cabin";
    PutListings(kWhitePages, {Listing("Able"), r});
    Open();
    EXPECT_EQ(pane->CurrentListingText(), "Able");  // the first line, numbers not shown yet
    EXPECT_EQ(Field("BusinessPhone"), "");

    // Choosing the line is what reads the record and fills the fields. The fill alone left them
    // empty, as the check above shows.
    ASSERT_TRUE(pane->SelectListingByText("Baker, Jo"));
    EXPECT_EQ(Field("BusinessPhone"), "555-0001");
    EXPECT_EQ(Field("OtherPhone"), "555-0006");
    EXPECT_EQ(Field("CarLabel"), "Boat");
    EXPECT_EQ(Field("FaxLabel"), "Fax");
    EXPECT_EQ(Field("PagerLabel"), "Pager");
    EXPECT_EQ(Field("OtherLabel"), "Cabin");
    EXPECT_EQ(pane->ContactText(), "Jo Baker\r\nBakery");
    EXPECT_EQ(pane->PreferredNumber(), "555-0001");  // Dial_Number 0: business

    // Dial_Number 1 to 6 picks business, home, car, fax, pager or other. Values outside that
    // range, here 7 and -1, fall back to the business number, just as 0 does.
    const std::pair<int, QString> preferred[] = {{1, "555-0001"}, {2, "555-0002"}, {3, "555-0003"},
                                                 {4, "555-0004"}, {5, "555-0005"}, {6, "555-0006"},
                                                 {7, "555-0001"}, {-1, "555-0001"}};
    // The record is rewritten while its line is already current, so selecting it again must read
    // the book afresh: a pane that kept the old record would go on giving the number of the round
    // before. The lowercase name also shows that this lookup ignores case.
    for (const auto& [dial, number] : preferred) {
        r.Dial_Number = dial;
        PutListings(kWhitePages, {r});
        ASSERT_TRUE(pane->SelectListingByText("baker, jo"));
        EXPECT_EQ(pane->PreferredNumber(), number) << dial;
    }

    // A refill clears the fields and resets the labels.
    pane->FillPhoneList();
    EXPECT_EQ(Field("BusinessPhone"), "");
    EXPECT_EQ(Field("CarLabel"), "Car");
    EXPECT_EQ(Field("OtherLabel"), "Other");
    EXPECT_EQ(pane->ContactText(), "");
    // A name that is not listed is answered with false and no message, leaving it to the caller to
    // tell the user.
    EXPECT_FALSE(pane->SelectListingByText("Nobody"));
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(PhonePaneTest, AListingGoneFromTheFileIsReportedAndLeavesTheFieldsEmpty) {
    PhoneRecord r = Listing("Gone");
    r.Business_Phone = "1";
    PutListings(kWhitePages, {Listing("Able"), r});
    Open();
    // The record is deleted behind the pane's back, so its line is still in the list when it is
    // chosen. The row alone therefore does not prove that the record exists.
    ASSERT_EQ(engine->VMXDelete(files.phone, "Gone"), 0);  // removed by someone else
    // Making the row current triggers the read that fails. Exactly one message must follow, even
    // if the selection and the current row both change.
    List()->setCurrentIndex(pane->Model()->index(1));
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "Cannot Locate Listing in DataBase");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::Information);
    EXPECT_EQ(Field("BusinessPhone"), "");
}

TEST_F(PhonePaneTest, ADragCarriesTheBookTheListingAndItsPreferredNumber) {
    // Dial_Number 2 means the home number, and the business number is left empty, so a drag that
    // ignored the preference would carry an empty number.
    PhoneRecord r = Listing("Carter");
    r.Home_Phone = "555-7777";
    r.Dial_Number = 2;
    PutListings(kYellowPages, {r, Listing("Dunn")});
    Open();
    pane->ShowYellowPages();
    // Not shown yet: the number is read from the book.
    std::unique_ptr<QMimeData> data(pane->CreateDragData());
    ASSERT_TRUE(data);
    const DragItem item = DragItem::Decode(data->data(kDragMimeType));
    // The tag says which book the listing comes from: "2" is the Yellow Pages and "1" the White
    // Pages. Whoever receives the drop needs it, since both books may hold the same name.
    EXPECT_EQ(item.tag, "2");
    EXPECT_EQ(item.text, "Carter");
    EXPECT_EQ(item.preferredNumber, "555-7777");
    EXPECT_EQ(List()->property("tag").toString(), "2");

    pane->FillPhoneList();
    pane->ShowWhitePages();
    EXPECT_EQ(std::unique_ptr<QMimeData>(pane->CreateDragData()), nullptr);  // empty book
}

// --- Books and filter --------------------------------------------------------------------------

TEST_F(PhonePaneTest, SwitchingBooksChangesListCaptionsAndColours) {
    PutNames(kWhitePages, {"White One"});
    PutNames(kYellowPages, {"Yellow One", "Yellow Two"});
    Open();
    // Both helpers ask for the palette at each call, so they give the colour after the latest
    // switch and not one remembered from the start.
    auto base = [&] { return List()->palette().color(QPalette::Base); };
    auto filterColour = [&] { return Button("PhoneFilter")->palette().color(QPalette::Button); };
    EXPECT_EQ(Lines(), QStringList{"White One"});
    // The button names the book it would switch to, not the one on view; the same goes for the
    // target in the move button's caption.
    EXPECT_EQ(Button("BookButton")->text(), "&Yellow Pages");
    EXPECT_EQ(Button("MoveButton")->text(), "Move to Yellow");
    EXPECT_EQ(base(), PaletteColor(15));
    EXPECT_EQ(pane->Tag(), "1");

    Button("BookButton")->click();
    EXPECT_EQ(Lines(), (QStringList{"Yellow One", "Yellow Two"}));
    EXPECT_EQ(Button("BookButton")->text(), "&White Pages");
    EXPECT_EQ(Button("MoveButton")->text(), "Move to White");
    EXPECT_EQ(base(), PaletteColor(14));
    EXPECT_EQ(filterColour(), PaletteColor(14));
    EXPECT_EQ(pane->Tag(), "2");
    EXPECT_EQ(List()->property("tag").toString(), "2");
    // The book on view is also kept in the shared place record, outside the pane, and must follow
    // each switch.
    EXPECT_EQ(files.place.shownBook, kYellowPages);
    // After a switch the first line of the new book is current.
    EXPECT_EQ(pane->CurrentListingText(), "Yellow One");

    Button("BookButton")->click();
    EXPECT_EQ(Lines(), QStringList{"White One"});
    EXPECT_EQ(Button("BookButton")->text(), "&Yellow Pages");
    EXPECT_EQ(base(), PaletteColor(15));
    EXPECT_EQ(files.place.shownBook, kWhitePages);
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(PhonePaneTest, AFilterListsOnlyPassingListingsOnLightCyan) {
    // Each character of the category string is one flag, so "11" at the front puts a listing in
    // the first two categories.
    auto with = [](const QString& name, const QString& cats) {
        PhoneRecord r = Listing(name);
        r.Categories = cats;
        return r;
    };
    PutListings(kWhitePages,
                {with("Both", "110000000000000000"), with("First", "100000000000000000"),
                 with("None", "000000000000000000")});
    PutListings(kYellowPages,
                {with("Y First", "100000000000000000"), with("Y Second", "010000000000000000")});
    Open();
    const QColor cyan = PaletteColor(11);
    auto base = [&] { return List()->palette().color(QPalette::Base); };
    struct Case {
        QString mask;
        int logic;
        QStringList expected;
    };
    // With the first two categories in the mask, All needs both flags, Any needs at least one, and
    // NotAll passes what lacks one or both. So "First", flagged 10, fails All but passes Any and
    // NotAll. The None case masks the first category alone, which leaves just the listing without
    // it.
    const Case cases[] = {
        {"110000000000000000", FilterLogic::All, {"Both"}},
        {"110000000000000000", FilterLogic::Any, {"Both", "First"}},
        {"100000000000000000", FilterLogic::None, {"None"}},
        {"110000000000000000", FilterLogic::NotAll, {"First", "None"}},
    };
    for (const Case& c : cases) {
        // Setting the filter changes nothing on screen by itself; the refill is what applies it to
        // the lines and colours.
        state.phoneFilter = CategoryFilter{c.mask, c.logic};
        pane->FillPhoneList();
        EXPECT_EQ(Lines(), c.expected) << c.logic;
        EXPECT_EQ(base(), cyan);
        EXPECT_EQ(Button("PhoneFilter")->palette().color(QPalette::Button), cyan);
    }
    // The filter stays in force in the other book, on cyan as well.
    state.phoneFilter = CategoryFilter{"100000000000000000", FilterLogic::All};
    pane->ShowYellowPages();
    EXPECT_EQ(Lines(), QStringList{"Y First"});
    EXPECT_EQ(base(), cyan);

    // "Filter" opens the dialog on no filter; what is ticked there is listed afterwards.
    host.QueueDialog([](QObject& dialog) {
        EXPECT_EQ(dialog.objectName(), "SubDiv");
        auto* box = dialog.findChild<QCheckBox*>("Check1");
        EXPECT_TRUE(box && !box->isChecked());  // the old filter was cleared first
        auto* second = dialog.findChild<QCheckBox*>("Check2");
        if (second) second->setChecked(true);
        return 1;
    });
    Button("PhoneFilter")->click();
    // The mask now holds the second category alone. Had the old filter been kept, the first flag
    // would be set too and "Y Second" would not pass under the All logic.
    EXPECT_EQ(state.phoneFilter.mask, "010000000000000000");
    EXPECT_EQ(Lines(), QStringList{"Y Second"});
    EXPECT_EQ(base(), cyan);
    // Closed with nothing ticked: every listing is back on the book's colour.
    Button("PhoneFilter")->click();
    // No script was queued for this second opening, so the dialog closes untouched. An empty mask
    // means no filter at all, not a filter that nothing passes.
    EXPECT_FALSE(state.phoneFilter.Active());
    EXPECT_EQ(state.phoneFilter.logic, FilterLogic::All);
    EXPECT_EQ(Lines(), (QStringList{"Y First", "Y Second"}));
    EXPECT_EQ(base(), PaletteColor(14));
}

// --- Delete, move and copy ---------------------------------------------------------------------

TEST_F(PhonePaneTest, CommandsWithNothingSelectedSayWhatToDo) {
    Open();  // an empty book: nothing can be selected
    // Each command has its own wording, and both must stop at the advice without going on to ask
    // for confirmation.
    const std::pair<const char*, QString> cases[] = {
        {"PhoneDelete", "Select a Name - THEN Click Button to Delete"},
        {"MoveButton", "You must highlight one or more Names to MOVE"},
    };
    for (const auto& [button, message] : cases) {
        // Clears what the host has recorded, so the comparison below sees the messages of this
        // round alone.
        host.ClearRecords();
        Button(button)->click();
        EXPECT_EQ(host.MessageTexts(), QStringList{message}) << button;
    }
}

TEST_F(PhonePaneTest, DeleteAsksThenRemovesEverySelectedListing) {
    PutNames(kWhitePages, {"Able", "Baker", "Carter", "Dunn"});
    Open();
    SelectLines({"Baker", "Dunn"});
    // An answer must be queued before the click, since the question is asked and answered within
    // it.
    host.QueueAnswer(Answer::No);
    Button("PhoneDelete")->click();
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "Delete the Selected Records... Are You Sure? ");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::YesNo + MsgStyle::Information);
    EXPECT_EQ(host.Messages()[0].title, "Vantorix");
    // After No the list and the file must both be untouched; the list alone could look right while
    // the records were gone.
    EXPECT_EQ(Lines().size(), 4);
    EXPECT_TRUE(InBook(kWhitePages, "Baker"));

    host.QueueAnswer(Answer::Yes);
    Button("PhoneDelete")->click();
    EXPECT_EQ(Lines(), (QStringList{"Able", "Carter"}));
    EXPECT_FALSE(InBook(kWhitePages, "Baker"));
    EXPECT_FALSE(InBook(kWhitePages, "Dunn"));

    // The Delete key on the list does the same.
    pane->SetExtendedSelection(false);
    pane->SelectListingByText("Carter");
    host.QueueAnswer(Answer::Yes);
    PressKey(List(), Qt::Key_Delete);
    EXPECT_EQ(Lines(), QStringList{"Able"});
    EXPECT_FALSE(InBook(kWhitePages, "Carter"));
    // Confirms that no question came up without an answer queued for it, which would mean the pane
    // had asked more often than expected.
    EXPECT_EQ(host.UnansweredMessages(), 0);
}

TEST_F(PhonePaneTest, MovingAListingAlreadyInTheOtherBookFailsAndKeepsIt) {
    // Two records share the key "Acme" but differ in company, so the end of the test can tell
    // which of them the Yellow Pages hold.
    PhoneRecord acme = Listing("Acme");
    acme.Company = "White Acme";
    PhoneRecord other = Listing("Acme");
    other.Company = "Yellow Acme";
    PhoneRecord bolt = Listing("Bolt");
    bolt.Business_Phone = "555-1234";
    PutListings(kWhitePages, {acme, bolt, Listing("Cole")});
    PutListings(kYellowPages, {other});
    Open();
    SelectLines({"Acme", "Bolt"});
    host.QueueAnswer(Answer::Yes);
    Button("MoveButton")->click();
    // One question covers the whole selection, and the failure is then reported for Acme alone.
    // Bolt still goes across, so one refused listing does not stop the others.
    EXPECT_EQ(host.MessageTexts(),
              (QStringList{"Are you sure you want to MOVE the Selected Records",
                           "Unable to move entry!  It may already be in the destination file"}));
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::YesNo + MsgStyle::Question);
    EXPECT_EQ(Lines(), (QStringList{"Acme", "Cole"}));
    // The source record may be removed only once the other book has accepted it. Acme was refused
    // and so must stay here, or it would be lost.
    EXPECT_TRUE(InBook(kWhitePages, "Acme"));
    EXPECT_FALSE(InBook(kWhitePages, "Bolt"));

    // The Yellow Pages got Bolt whole and kept their own Acme.
    pane->ShowYellowPages();
    EXPECT_EQ(Lines(), (QStringList{"Acme", "Bolt"}));
    pane->SelectListingByText("Bolt");
    // The number shows that the whole record travelled and not just its name.
    EXPECT_EQ(Field("BusinessPhone"), "555-1234");
    pane->SelectListingByText("Acme");
    EXPECT_EQ(pane->ContactText(), " \r\nYellow Acme");
}

TEST_F(PhonePaneTest, CopyingWithCtrlHeldKeepsTheListingInBothBooks) {
    PutNames(kYellowPages, {"Dunn", "Eve"});
    Open();
    pane->ShowYellowPages();
    EXPECT_EQ(Button("MoveButton")->text(), "Move to White");
    SelectLines({"Dunn"});
    // The pane learns of the Ctrl key from the host, so the test sets it there instead of sending
    // a key press. With it held, the same button copies, and the question says COPY instead of
    // MOVE.
    host.SetKeyboardModifiers(Qt::ControlModifier);
    host.QueueAnswer(Answer::Yes);
    Button("MoveButton")->click();
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"Are you sure you want to COPY the Selected Records"});
    EXPECT_EQ(Lines(), (QStringList{"Dunn", "Eve"}));
    EXPECT_TRUE(InBook(kYellowPages, "Dunn"));
    // The listing must now be in both books: the copy is written to the other one and the original
    // is not deleted.
    EXPECT_TRUE(InBook(kWhitePages, "Dunn"));

    // Answering No moves nothing.
    host.SetKeyboardModifiers(Qt::NoModifier);
    SelectLines({"Eve"});
    host.QueueAnswer(Answer::No);
    Button("MoveButton")->click();
    EXPECT_EQ(Lines(), (QStringList{"Dunn", "Eve"}));
    EXPECT_FALSE(InBook(kWhitePages, "Eve"));
}

// --- The "Telephone" pop-up menu ---------------------------------------------------------------

TEST_F(PhonePaneTest, AddressCopiesStartWithTitleOrCompanyWhenNamesAreEmpty) {
    // First and last name are left empty on purpose. The copied address must then begin with the
    // title and not with a blank line or a lone space where the name would stand.
    PhoneRecord r = Listing("Acme Corp");
    r.Title = "Purchasing";
    r.Company = "Acme Corp";
    r.Primary_Address1 = "1 Main St";
    r.Primary_City = "Springfield";
    r.Primary_State = "IL";
    r.Primary_Zip = "62701";
    r.Secondary_Address1 = "PO Box 9";
    r.Secondary_City = "Shelbyville";
    r.Secondary_State = "IL";
    r.Secondary_Zip = "62565";
    r.Salutation = "Dear Buyer";
    PhoneRecord plain = Listing("No Salutation");
    plain.Company = "Plain Inc";
    PutListings(kWhitePages, {r, plain});
    Open();
    pane->SelectListingByText("Acme Corp");

    // The menu actions are triggered directly, without opening the menu, and act on the listing
    // selected above.
    Action("CopyPrimaryWithout")->trigger();
    const QString primary = host.ClipboardText();
    EXPECT_TRUE(primary.startsWith("Purchasing\r\nAcme Corp\r\n1 Main St\r\n"))
        << primary.toStdString();
    EXPECT_TRUE(primary.contains("Springfield")) << primary.toStdString();

    Action("CopyPrimaryWith")->trigger();
    // The copy with salutation is the plain copy, a blank line, then the salutation with a colon
    // and a line break. It is compared with the text copied just before, so the two commands
    // cannot drift apart.
    EXPECT_EQ(host.ClipboardText(), primary + "\r\n\r\nDear Buyer:\r\n");

    Action("CopySecondaryWithout")->trigger();
    const QString secondary = host.ClipboardText();
    // The secondary address starts straight at its street line; title and company belong to the
    // primary one alone.
    EXPECT_TRUE(secondary.startsWith("PO Box 9\r\n")) << secondary.toStdString();
    EXPECT_FALSE(secondary.contains("Acme"));
    Action("CopySecondaryWith")->trigger();
    EXPECT_EQ(host.ClipboardText(), secondary + "\r\n\r\nDear Buyer:\r\n");

    // No salutation: nothing appended.
    pane->SelectListingByText("No Salutation");
    Action("CopyPrimaryWith")->trigger();
    // Company is the one address field filled here, and the copy is that word alone: empty fields
    // leave neither blank lines nor a trailing line break.
    EXPECT_EQ(host.ClipboardText(), "Plain Inc");
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(PhonePaneTest, NotesAreEditedUnderTheListingsNameAndWrittenBack) {
    PhoneRecord r = Listing("Able");
    r.Notes = "old notes";
    r.Business_Phone = "555-0100";
    PutListings(kWhitePages, {r});
    Open();
    // The first listing is already current after Open(), so the notes command can run without
    // selecting anything.
    host.QueueDialog([](QObject& dialog) {
        EXPECT_EQ(dialog.objectName(), "TextEdit");
        EXPECT_EQ(static_cast<QWidget&>(dialog).windowTitle(), "Able");
        auto* text = dialog.findChild<QPlainTextEdit*>("Text1");
        EXPECT_NE(text, nullptr);
        // An EXPECT does not stop the script, so this return keeps the lines below from using a
        // null pointer.
        if (!text) return 0;
        EXPECT_EQ(text->toPlainText(), "old notes");
        text->setPlainText("new notes");
        return 1;
    });
    Action("PhoneNotes")->trigger();
    EXPECT_EQ(host.ShownDialogs(), QStringList{"TextEdit"});
    // The busy flag must be down again once the dialog has closed.
    EXPECT_FALSE(state.busy);
    QString ix, key;
    isam::Fields fields;
    // Read back from the file through the handle the pane uses, to show that the edit was stored
    // and not merely displayed.
    ASSERT_EQ(engine->VMXGet(files.phone, 0, isam::op::Exact, "Able", ix, key, fields), 0);
    PhoneRecord stored;
    FromFields(fields, stored);
    EXPECT_EQ(stored.Notes, "new notes");
    // Saving the notes rewrites the record, so another field is checked to make sure that the rest
    // of it survived.
    EXPECT_EQ(stored.Business_Phone, "555-0100");
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(PhonePaneTest, EnvelopeOpensOnTheCurrentListingsAddress) {
    PhoneRecord r;
    r.Name_as_Listed = "Baker, Bea";
    r.Primary_Address1 = "12 Mill Lane";
    PutListings(kWhitePages, {r});
    Open();
    // Filled inside the script and checked after it, because the dialog and its text field may be
    // gone by the time trigger() returns.
    QString shown;
    host.QueueDialog([&](QObject& d) {
        EXPECT_EQ(d.objectName(), "Envelope");
        shown = test::Find<QPlainTextEdit>(d, "Recipient")->toPlainText();
        return 0;
    });
    Action("PhoneEnvelope")->trigger();
    EXPECT_TRUE(shown.contains("12 Mill Lane")) << shown.toStdString();
    EXPECT_TRUE(host.MessageTexts().isEmpty()) << host.MessageTexts().join('|').toStdString();
}

TEST_F(PhonePaneTest, PrintProfileAsksForTheSelectedListingsOrSaysToSelectOne) {
    PutNames(kWhitePages, {"Able", "Baker", "Cole"});
    Open();
    // The pane does no printing here; it only sends a signal with the names. Collecting every
    // request lets the test count them as well as read them.
    QList<QStringList> requests;
    QObject::connect(pane.get(), &PhonePane::printProfileRequested,
                     [&](const QStringList& names) { requests.push_back(names); });
    // Open() leaves the first line chosen, so the selection has to be cleared to reach the case
    // with nothing selected.
    List()->selectionModel()->clearSelection();
    Action("PrintProfile")->trigger();
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"Select one or more Names - THEN choose Print Profile"});
    SelectLines({"Able", "Cole"});
    Action("PrintProfile")->trigger();
    ASSERT_EQ(requests.size(), 1);
    // Baker lies between the two chosen lines and must not be swept in as part of a range.
    EXPECT_EQ(requests[0], (QStringList{"Able", "Cole"}));
}

TEST_F(PhonePaneTest, LetterOpensTheMergeWindowOnTheSelectedListings) {
    PutNames(kWhitePages, {"Able", "Baker", "Cole"});
    state.viewer = "soffice";
    Open();
    SelectLines({"Able", "Cole"});
    QList<QStringList> merged;
    host.QueueDialog([&](QObject& window) {
        // The name is typed without an extension, and the merge file is then found under the same
        // name with .csv added.
        test::Type(window, "DataFileName", dir.file("chosen"));
        test::Click(window, "CreateMergeFile");
        // If the file cannot be read, the list stays empty and the size check after the dialog
        // fails, so a missing file does not pass unnoticed.
        if (auto data = ReadMergeFile(dir.file("chosen.csv"))) merged = data->records;
        return 0;
    });
    Action("PhoneLetter")->trigger();
    EXPECT_EQ(host.ShownDialogs(), QStringList{"WordPro"});
    // One record for each selected listing, with the listed name as its first column. Baker was
    // not selected and is left out.
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0][0], "Able");
    EXPECT_EQ(merged[1][0], "Cole");
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(PhonePaneTest, LetterAndSearchAreOnAndCompanionItemsFollowTheSetter) {
    PutNames(kWhitePages, {"Able"});
    Open();
    ASSERT_NE(Action("PhoneLetter"), nullptr);
    EXPECT_TRUE(Action("PhoneLetter")->isEnabled()) << "a word processor is set";
    int searches = 0;
    QObject::connect(pane.get(), &PhonePane::searchRequested, [&] { ++searches; });
    Button("PhoneSearch")->click();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(pane->TelephoneMenu()->title(), "Telephone");
    // The two companion items stay hidden until SetAccessoriesVisible(true) is called.
    EXPECT_FALSE(Action("TimeBilling")->isVisible());
    EXPECT_FALSE(Action("ExpenseTracking")->isVisible());
    pane->SetAccessoriesVisible(true);
    EXPECT_TRUE(Action("TimeBilling")->isVisible());

    QStringList requests;
    QObject::connect(
        pane.get(), &PhonePane::companionRequested,
        [&](const QString& mode, const QString& contact) { requests << mode + "|" + contact; });
    // Each item sends a short mode code together with the current listing, here "Bil" and "Exp"
    // with Able, the first line and so current after Open().
    Action("TimeBilling")->trigger();
    Action("ExpenseTracking")->trigger();
    EXPECT_EQ(requests, (QStringList{"Bil|Able", "Exp|Able"}));
}

// --- A book longer than the rows listed at first ----------------------------------------------

class LongBookTest : public PhonePaneTest {
  protected:
    // Seven hundred numbered listings, more than the list takes in at first. Name and number come
    // from the same index, so row 3 is "Name 0003" with "555-0003" and a test can work out what a
    // row must show.
    void SetUp() override {
        QList<PhoneRecord> records;
        for (int i = 0; i < kCount; ++i) {
            records << Listing(QString("Name %1").arg(i, 4, 10, QChar('0')));
            records.back().Business_Phone = QString("555-%1").arg(i, 4, 10, QChar('0'));
        }
        PutListings(kWhitePages, records);
        Open();
        pane->show();
        QApplication::processEvents();
    }
    // Counts the rows the list holds so far, which may be fewer than the book has. ListingCount()
    // on the pane is different: asking it brings in the rest of the book.
    int Rows() const { return List()->model()->rowCount(); }
    static constexpr int kCount = 700;
};

// However the end of the list is reached, it is the end of the book.
TEST_F(LongBookTest, TheEndOfTheListIsTheEndOfTheBook) {
    struct Case {
        const char* how;
        std::function<void()> reach;
        QString current;  // the listing selected afterwards; empty: the first one stays
    };
    // Five ways to get to the end of the book. Afterwards the list must hold all 700 rows, while
    // the current line moves only where the user moved it: scrolling or counting leaves it on the
    // first listing.
    const Case cases[] = {
        {"End key", [&] { PressKey(List(), Qt::Key_End); }, "Name 0699"},
        {"Down key on the last row listed",
         [&] {
             // Puts the current line on the last row listed so far, so the Down key has to go to a
             // row that is not there until more of the book is read.
             List()->setCurrentIndex(List()->model()->index(Rows() - 1, 0));
             PressKey(List(), Qt::Key_Down);
         },
         ""},
        {"scroll bar at its end",
         [&] {
             QScrollBar* bar = List()->verticalScrollBar();
             bar->setValue(bar->maximum());
         },
         "Name 0000"},
        {"a search for the last listing",
         [&] { ASSERT_TRUE(pane->SelectListingByText("name 0699")); }, "Name 0699"},
        {"the dialog's browsing", [&] { EXPECT_EQ(pane->ListingCount(), kCount); }, "Name 0000"},
    };
    for (const Case& c : cases) {
        // The refill takes the list back to its short first part, so that each case starts the
        // same way. The assertion below proves it, for with all rows already present the case
        // would test nothing.
        pane->FillPhoneList();
        QApplication::processEvents();
        ASSERT_LT(Rows(), kCount) << c.how;
        // Noted before the rows grow, because the expected listing of the Down key case is worked
        // out from it.
        const int listed = Rows();
        c.reach();
        QApplication::processEvents();
        EXPECT_EQ(Rows(), kCount) << c.how;
        // An empty name in the table stands for the first listing beyond those listed at the
        // start. If 200 rows were there, the last was "Name 0199" and Down must land on "Name
        // 0200".
        const QString current =
            c.current.isEmpty() ? QString("Name %1").arg(listed, 4, 10, QChar('0')) : c.current;
        EXPECT_EQ(pane->CurrentListingText(), current) << c.how;
    }
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(LongBookTest, KeysAndClicksMoveTheSelectionAsInAnyList) {
    Click(3);
    EXPECT_EQ(pane->CurrentListingText(), "Name 0003");
    EXPECT_EQ(Field("BusinessPhone"), "555-0003");
    struct Case {
        int key;
        int expected;  // -1: a page further down, the line in view
    };
    // The keys run one after another from row 3: Down gives 4, Up gives 3 again, Page Down goes
    // further by an amount that depends on the row height, Home gives 0 and End gives 699.
    const Case cases[] = {
        {Qt::Key_Down, 4}, {Qt::Key_Up, 3},           {Qt::Key_PageDown, -1},
        {Qt::Key_Home, 0}, {Qt::Key_End, kCount - 1},
    };
    for (const Case& c : cases) {
        const int before = pane->CurrentListing();
        PressKey(List(), c.key);
        const int now = pane->CurrentListing();
        if (c.expected >= 0) {
            EXPECT_EQ(now, c.expected) << c.key;
        } else {
            // The exact size of a page depends on font and style, so the test asks only for a jump
            // of more than five rows, with the whole of the new line in view.
            EXPECT_GT(now, before + 5) << c.key;
            EXPECT_TRUE(List()->viewport()->rect().contains(
                List()->visualRect(List()->model()->index(now, 0))))
                << now;
        }
        // The number field has to follow the current line after each key, not just after a click.
        EXPECT_EQ(Field("BusinessPhone"), QString("555-%1").arg(now, 4, 10, QChar('0')));
    }
    // With Ctrl held, clicks add lines to the selection.
    PressKey(List(), Qt::Key_Home);
    pane->SetExtendedSelection(true);
    // The plain click starts a new selection, dropping the line that was current, and the Ctrl
    // click adds to it. Hence rows 2 and 5 but not 0. Both rows are in view because Home has
    // scrolled the list back to the top.
    Click(2);
    Click(5, Qt::ControlModifier);
    QModelIndexList selected = List()->selectionModel()->selectedIndexes();
    QList<int> rows;
    for (const QModelIndex& index : selected) rows << index.row();
    // The selected indexes come in no promised order, so they are sorted before they are compared.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<int>{2, 5}));
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

// Rows are read as they are drawn; a failed read is told once, after the drawing.
TEST_F(LongBookTest, AReadFailingWhileTheListIsDrawnIsToldOnce) {
    // The fixture's own pane and handle are put away first, and the handle is set to kNoHandle so
    // that the destructor does not close it again.
    pane.reset();
    EXPECT_EQ(engine->VMXClose(files.phone), isam::code::Ok);
    files.phone = isam::kNoHandle;
    // Wraps the real engine and can be told to fail its reads, so the same book serves both the
    // working and the failing part of the test.
    test::ReadCountingEngine failing(*engine);
    CalendarFiles failingFiles(failing, host);
    // The second set of files needs the same place settings to find the books written by SetUp.
    failingFiles.place = files.place;
    MainState failingState(failingFiles);
    {
        // The inner block ends the life of this pane before the state, the files and the engine
        // wrapper it was built on.
        PhonePane failingPane(failingState);
        failingPane.resize(420, 480);
        failingPane.show();
        failingPane.ShowWhitePages();
        QApplication::processEvents();
        // Asking for the count lists the whole book while reads still work, so rows 400 and 600
        // exist when the failures begin.
        EXPECT_EQ(failingPane.ListingCount(), kCount);
        failing.failReads = true;
        auto* list = failingPane.findChild<QAbstractItemView*>("PhoneList");
        // Two places far apart are drawn, so reading fails more than once and a pane that reported
        // each failure would be caught. repaint() draws at once, without waiting for the event
        // loop.
        list->scrollTo(list->model()->index(600, 0), QAbstractItemView::PositionAtTop);
        list->viewport()->repaint();
        list->scrollTo(list->model()->index(400, 0), QAbstractItemView::PositionAtTop);
        list->viewport()->repaint();
        EXPECT_TRUE(host.MessageTexts().isEmpty());  // not while drawing
        // The message is held back until the event loop runs; a message box opened in the middle
        // of drawing could set off another drawing of the same list.
        QApplication::processEvents();
        EXPECT_EQ(host.MessageTexts(), QStringList{DbErrorText(isam::code::IoError)});
        failing.failReads = false;
        // This handle belongs to the second set of files, which the fixture's destructor knows
        // nothing about, so it is closed here.
        EXPECT_EQ(failingState.files.engine.VMXClose(failingFiles.phone), isam::code::Ok);
    }
}

TEST_F(PhonePaneTest, AListingAddedByARequestTakesItsRowAndTheSelectionStays) {
    PutNames(kWhitePages, {"Baker", "Carter", "Dunn"});
    Open();
    ASSERT_TRUE(pane->SelectListingByText("Carter"));
    // Counts full rebuilds of the model. A reset would drop the selection and the scroll position,
    // so the new line has to arrive as a single inserted row.
    int resets = 0;
    QObject::connect(pane->Model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    // The record is stored first and the pane told second, the order in which a request from
    // outside reaches it.
    ASSERT_EQ(engine->VMXPut(files.phone, "Able", ToFields(Listing("Able")), isam::put::InsertOnly),
              0);
    pane->ListingAdded("Able");
    EXPECT_EQ(Lines(), (QStringList{"Able", "Baker", "Carter", "Dunn"}));
    EXPECT_EQ(pane->CurrentListingText(), "Carter");
    // The row number moves from 1 to 2 because Able was put in above, while the selected listing
    // stays the same.
    EXPECT_EQ(pane->CurrentListing(), 2);
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

// --- The listing dialog's view of the list -----------------------------------------------------

TEST_F(PhonePaneTest, ANewListingIsSelectedAsTheSixthVisibleLine) {
    QStringList names;
    for (int i = 0; i < 60; ++i) names << QString("Name %1").arg(i, 2, 10, QChar('0'));
    PutNames(kWhitePages, names);
    Open();
    pane->show();
    QApplication::processEvents();
    // The script plays the user: it finds the name field empty, types a name and presses OK, which
    // stores the listing before the dialog closes.
    host.QueueDialog([](QObject& dialog) {
        EXPECT_EQ(dialog.objectName(), "Phone");
        auto* name = dialog.findChild<QLineEdit*>("Name_as_Listed");
        auto* ok = dialog.findChild<QPushButton*>("OK");
        EXPECT_TRUE(name && ok);
        if (!name || !ok) return 0;
        EXPECT_EQ(name->text(), "");
        name->setText("Name 30a");
        ok->click();
        return 1;
    });
    Button("Command3")->click();
    EXPECT_EQ(host.ShownDialogs(), QStringList{"Phone"});
    const int row = pane->Model()->Find("Name 30a");
    // "Name 30a" sorts between "Name 30" in row 30 and "Name 31", so it takes row 31. The
    // assertion guards the scroll check below, which relies on that row.
    ASSERT_EQ(row, 31);
    EXPECT_EQ(pane->CurrentListingText(), "Name 30a");
    // Five lines stay above the new one, so row 26 is at the top. The sixty names leave enough
    // rows below for the list to scroll that far.
    EXPECT_EQ(TopRow(), row - 5);
    EXPECT_TRUE(InBook(kWhitePages, "Name 30a"));
}

TEST_F(PhonePaneTest, DoubleClickAndEnterOpenTheListingAndClearTheQuickSearch) {
    PutNames(kWhitePages, {"Able", "Baker", "Carter"});
    Open();
    QStringList opened;
    // Notes which listing the dialog was opened on and closes it without a change. It is queued
    // again before each opening, since a queued script serves one dialog.
    auto script = [&](QObject& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("Name_as_Listed");
        opened << (name ? name->text() : QString("?"));
        return 0;
    };
    host.QueueDialog(script);
    pane->SelectListingByText("Baker");
    // The signal is sent directly, with the row of the listing already selected, in place of two
    // real mouse clicks.
    emit List()->doubleClicked(pane->Model()->index(1));

    host.QueueDialog(script);
    // The letter selects Carter, and Return then opens that listing and puts the search away.
    pane->StartQuickSearch('c');
    PressKey(Search(), Qt::Key_Return);
    EXPECT_EQ(Search()->text(), "");
    EXPECT_TRUE(Search()->isHidden());

    host.QueueDialog(script);
    pane->SelectListingByText("Able");
    PressKey(List(), Qt::Key_Enter);
    EXPECT_EQ(opened, (QStringList{"Baker", "Carter", "Able"}));
    EXPECT_EQ(host.ShownDialogs(), (QStringList{"Phone", "Phone", "Phone"}));

    // Other programs open a listing by its name; a name not listed opens nothing.
    host.QueueDialog(script);
    EXPECT_TRUE(pane->OpenListing("carter"));
    EXPECT_FALSE(pane->OpenListing("Nobody"));
    EXPECT_EQ(opened.last(), "Carter");
    // Three openings by hand and one by name. The call for "Nobody" must not add a fifth.
    EXPECT_EQ(host.ShownDialogs().size(), 4);
}

TEST_F(PhonePaneTest, TheListingDialogKeepsTheListInStep) {
    PutNames(kWhitePages, {"Able", "Carter"});
    Open();
    // Used through the interface that the listing dialog sees, so the test calls the list in the
    // way the dialog does.
    PhoneListLink& link = *pane;
    // The dialog stores first, then tells the list.
    auto store = [&](const QString& name) {
        ASSERT_EQ(engine->VMXPut(files.phone, name, ToFields(Listing(name)), isam::put::Write), 0);
    };
    store("baker");
    // Adding a line also makes it current, as the check of row 1 shows.
    link.AddListing("baker");
    EXPECT_EQ(Lines(), (QStringList{"Able", "baker", "Carter"}));
    EXPECT_EQ(link.CurrentListing(), 1);
    store("Baker");  // renamed in letter case only
    // "Baker" and "baker" are one key, so the file still holds a single record here. The old line
    // is taken out and the new spelling put in, which must not leave two lines.
    link.RemoveListing("baker");
    link.AddListing("Baker");
    EXPECT_EQ(Lines(), (QStringList{"Able", "Baker", "Carter"}));
    ASSERT_EQ(engine->VMXDelete(files.phone, "Able"), 0);
    // The name is matched without regard to case here too. Two lines remain, Baker and Carter.
    link.RemoveListing("able");
    EXPECT_EQ(link.ListingCount(), 2);
    EXPECT_EQ(link.ListingAt(1), "Carter");
    link.SelectListing(1);
    EXPECT_EQ(pane->CurrentListingText(), "Carter");
    link.SelectListing(5);  // outside the list: nothing changes
    EXPECT_EQ(link.CurrentListing(), 1);
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

// --- Dialing -------------------------------------------------------------------------------

// A click on a number field dials that number with the shown listing's name; an empty field
// dials nothing.
TEST_F(PhonePaneTest, ClickingANumberDialsIt) {
    PhoneRecord r = Listing("Adams, Ann");
    r.Business_Phone = "555 0100";
    r.Custom1 = "42";
    // A failed assertion inside the helper would not end this test by itself; the wrapper stops it
    // before it dials from an empty book.
    ASSERT_NO_FATAL_FAILURE(PutListings(kWhitePages, {r}));
    test::HayesModem modem;
    // Points the dialer at the scripted modem in place of a real port, before the pane and its
    // dialog come into being.
    WriteSetting(files.place, Setting::ComPort, modem.Device());
    WriteSetting(files.place, Setting::ClientCodes, "Front");
    Open();
    ASSERT_TRUE(pane->SelectListingByText("Adams, Ann"));
    ASSERT_EQ(Field("BusinessPhone"), "555 0100");
    QString caption;
    host.QueueDialog([&](QObject& dialog) {
        caption = static_cast<QWidget&>(dialog).windowTitle();
        test::Click(dialog, "DialButton");
        // The command reaches the modem some time after the click, so the script waits for it
        // before closing the dialog, which could otherwise cut the call short.
        EXPECT_TRUE(test::WaitUntil([&] { return modem.DialCommands().size() == 1; }));
        test::Click(dialog, "CloseButton");
        return 0;
    });
    auto* business = pane->findChild<QLineEdit*>("BusinessPhone");
    test::ClickAt(business, business->rect().center());
    EXPECT_EQ(host.ShownDialogs(), QStringList{"Autodialer"});
    EXPECT_EQ(caption, "Adams, Ann");
    // ATDT is the Hayes command for tone dialing. The listing's code "42" from Custom1 comes next,
    // ahead of the number because the ClientCodes setting is "Front", and then "555 0100" with its
    // space kept.
    EXPECT_EQ(modem.DialCommands(), QStringList{"ATDT42 555 0100"});

    auto* home = pane->findChild<QLineEdit*>("HomePhone");
    test::ClickAt(home, home->rect().center());
    // The home number is empty, so the count stays at the one dialog of the business number.
    EXPECT_EQ(host.ShownDialogs().size(), 1);
}

}  // namespace
}  // namespace oravel
