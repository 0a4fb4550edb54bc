/*
 * Prints the listing a PrintRun selects by number and reads the records for it. PrintListing sets
 * up the device and a PrintJob, calls the print function for the layout with a Context that ties
 * run, sources, job and host together, then restores the device and shows any database error.
 * Listings of names go through ListingReader, which keeps the file's position between reads. The
 * functions that collect records clear their output list first and treat the end of the file as
 * success, so another code means the list may be incomplete.
 */
#include "output/listings.h"

#include <QPageLayout>
#include <algorithm>

#include "days/day_lists.h"
#include "output/listings_parts.h"
#include "phonebook/phone_entry_logic.h"
#include "phonebook/phone_list_model.h"
#include "platform/text/datetext.h"
#include "store/record_ops.h"
#include "store/settings.h"

namespace oravel {

namespace code = isam::code;
namespace op = isam::op;

ListingSources ListingSources::Of(MainState& state) {
    ListingSources s(state.files);
    s.apptFilter = state.apptFilter;
    s.todoFilter = state.todoFilter;
    s.book = state.files.place.shownBook;
    s.timeStyle = state.timeStyle;
    const QString dayStart = state.dayStart.trimmed();
    // A blank day start gives 360; any other text becomes a number through TextValue and loses its
    // fraction.
    s.dayStart = dayStart.isEmpty() ? 360 : int(TextValue(dayStart));
    return s;
}

namespace listing {

namespace {

// A read that ended at the end of its range or of the file is a complete read.
int Outcome(int result) { return result == code::NoRecord ? code::Ok : result; }

// The upper-cased first letter of a name; a blank for an empty one.
QChar FirstLetter(const QString& name) {
    // Leading blanks are skipped, so " smith" gives 'S'. The empty case is split off because at(0)
    // needs at least one character.
    const QString trimmed = WithoutLeadingBlanks(name);
    return trimmed.isEmpty() ? QChar(u' ') : trimmed.at(0).toUpper();
}

// Compares character codes, both ends included. A range of A to Z leaves out names that begin with
// a digit, a blank or "Ä", whose code lies beyond Z.
bool InLetterRange(QChar letter, QChar from, QChar to) { return letter >= from && letter <= to; }

// Reads the listings of a list of names from the open book. The telephone list holds the
// book's names in key order, so the next name is mostly the next key: read with "next", which
// the engine reads ahead for, instead of looking each name up. Where names are far apart (a
// filtered list) the look-up serves, and "next" is tried again now and then.
class ListingReader {
  public:
    explicit ListingReader(CalendarFiles& files) : files_(files) {}
    // Code 1 when the listing is gone meanwhile.
    int Read(const QString& name, PhoneRecord& r) {
        QString indexKey, key;
        isam::Fields fields;
        // The counter rises only while the file is positioned and "next" is switched off, so after
        // a miss the sixteenth such read tries it again.
        if (positioned_ && (tryNext_ || ++sinceTry_ >= kRetryAfter)) {
            sinceTry_ = 0;
            const int result =
                GetRecord(files_, files_.phone, 0, op::Next, {}, indexKey, key, fields);
            // A hit needs the key that was reached to be the wanted name. A miss or an error is
            // not returned: the look-up below decides, and it also repairs the position that
            // "next" has moved.
            tryNext_ = result == code::Ok && CompareListingKeys(key, name) == 0;
            if (tryNext_) {
                FromFields(fields, r);
                return result;
            }
        }
        const int result =
            GetRecord(files_, files_.phone, 0, op::Exact, name, indexKey, key, fields);
        // After a failed look-up there is no known place to go on from, so the following call
        // skips "next". `r` is left unchanged in that case.
        positioned_ = result == code::Ok;
        if (result == code::Ok) FromFields(fields, r);
        return result;
    }

  private:
    static constexpr int kRetryAfter = 16;
    CalendarFiles& files_;
    bool positioned_ = false;  // the file stands on the last listing read
    // Whether the last "next" met the wanted name. It starts true, so a list in key order profits
    // from the second read on.
    bool tryNext_ = true;
    // Reads since "next" was last tried.
    int sinceTry_ = 0;
};

// "(" + the label's first letter + ") " + number.
QString LabelledNumber(const QString& label, const QString& number) {
    // "Car" and "555-0100" give "(C) 555-0100"; an empty label gives "() 555-0100".
    return u'(' + label.left(1) + QStringLiteral(") ") + number;
}

// The numbers of a listing in the listings' order, each with its letter; empty ones left out.
QStringList Numbers(const PhoneRecord& r) {
    const std::pair<QString, QString> numbers[] = {{QStringLiteral("B"), r.Business_Phone},
                                                   {QStringLiteral("R"), r.Home_Phone},
                                                   {r.Car_Label, r.Car_Phone},
                                                   {r.Fax_Label, r.Fax_Phone},
                                                   {r.Pager_Label, r.Pager_Phone},
                                                   {r.Other_Label, r.Other_Phone}};
    QStringList out;
    for (const auto& [label, number] : numbers)
        if (!number.trimmed().isEmpty()) out << LabelledNumber(label, number);
    return out;
}

// Unlike Numbers, an empty number stays as an empty text, because its position in the list decides
// the column PrintColumns puts it in.
QString NumberOrEmpty(const QString& label, const QString& number) {
    return number.trimmed().isEmpty() ? QString() : LabelledNumber(label, number);
}

// City, state and zip on one line, empty parts left out.
QString Locality(const QString& city, const QString& state, const QString& zip) {
    // A separator is added only when something stands before it: a city and zip without a state
    // give "Springfield 12345", a state and zip alone "IL 62701".
    QString line = city.trimmed();
    if (!state.trimmed().isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + state.trimmed();
    if (!zip.trimmed().isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + zip.trimmed();
    return line;
}

QString FullName(const PhoneRecord& r) {
    // The outer trim removes the joining blank when either name is missing.
    return (r.First_Name.trimmed() + u' ' + r.Last_Name.trimmed()).trimmed();
}

// The text of `text` that fits `width` inches, cut at its end.
QString Fitted(const PrintJob& job, QString text, double width) {
    while (!text.isEmpty() && job.TextWidth(text) > width) text.chop(1);
    return text;
}

// One row of columns at the current line; nothing when every part is empty.
void PrintColumns(PrintJob& job, const QStringList& parts, double columnWidth) {
    if (std::all_of(parts.begin(), parts.end(),
                    [](const QString& p) { return p.trimmed().isEmpty(); }))
        return;
    // The text is cut 0.05 inch short of the column so that a long one does not touch its
    // neighbour.
    for (int i = 0; i < parts.size(); ++i)
        job.DrawText(i * columnWidth, job.y, Fitted(job, parts[i], columnWidth - 0.05));
    job.NewLine();
}

// The names of the run's letter range, with the index each has in the whole list.
template <typename Print>
int ForEachNameInRange(Context& c, Print&& print) {
    const QStringList& names = c.sources.names;
    ListingReader reader(c.files());
    // Cancelling ends the loop and returns Ok, so the user's own stop is not reported as an error.
    for (int i = 0; i < names.size() && !c.job.Cancelled(); ++i) {
        const QChar letter = FirstLetter(names[i]);
        // Tested before the read, so names outside the range cost no file access. It skips instead
        // of stopping, so the list need not be sorted by first letter.
        if (!InLetterRange(letter, c.run.from.toUpper(), c.run.to.toUpper())) continue;
        // Counts positions in the whole list, so progress jumps over the names outside the range.
        c.job.SetProgress(c.sources.progress, i, int(names.size()));
        PhoneRecord r;
        const int result = reader.Read(names[i], r);
        if (result == code::NoRecord) continue;  // removed since the list was shown
        if (result != code::Ok) return result;
        print(r, letter);
    }
    return code::Ok;
}

}  // namespace

// Each period counts its pages from the start again. Title and page number are set before the page
// is begun, so that they already apply to the first one.
void Context::StartPeriod(const QString& prefix, int index, int total) {
    job.titlePrefix = prefix;
    job.pageNumber = 0;
    job.SetProgress(sources.progress, index, total);
    job.NewPrintPage();
}

QString LongDate(const QDate& day) { return FormatDate(day, QStringLiteral("Long Date")); }

QString ToDoLine(const TodoRecord& r) { return r.Priority + QStringLiteral(" - ") + r.Description; }

int ReadDayRecords(CalendarFiles& files, int firstDay, int lastDay, const CategoryFilter& filter,
                   QList<DayRecord>& out) {
    out.clear();
    if (files.appt == isam::kNoHandle) return code::BadHandle;
    // An exclusive bound: keys of the last day continue after the day number, and comparing with
    // the following day takes in all of them.
    const QString endKey = DayKey(lastDay + 1);
    const bool filtering = filter.Active();
    QString indexKey, key;
    isam::Fields fields;
    int result = GetAtOrAfter(files, files.appt, 0, 0, DayKey(firstDay), indexKey, key, fields);
    while (result == code::Ok && key.compare(endKey) < 0) {
        ApptRecord r;
        FromFields(fields, r);
        // Day notes carry no time in their key and are never printed.
        if (key.contains(u'.') && r.Type != ApptType::DayNotes &&
            (!filtering || filter.Passes(r.Categories)))
            out.append({key, LeadingDay(key), r});
        // Reached for records that were filtered out as well; otherwise the loop would stay on the
        // same record.
        result = GetRecord(files, files.appt, 0, op::Next, {}, indexKey, key, fields);
    }
    return Outcome(result);
}

int ReadToDos(CalendarFiles& files, int lastDay, const CategoryFilter& filter, int doneDay,
              QList<TodoRecord>& out) {
    out.clear();
    if (files.todo == isam::kNoHandle) return code::BadHandle;
    // The reading must reach the later of the two days. With lastDay 7 and doneDay 9 the bound is
    // "00010"; the leading zeros make text order agree with number order.
    const QString endKey = FormatNumber(std::max(lastDay, doneDay) + 1, QStringLiteral("00000"));
    const bool filtering = filter.Active();
    QString indexKey, key;
    isam::Fields fields;
    // Starts at the beginning of the date index, so that open items from before the period are
    // found too.
    int result = GetAtOrAfter(files, files.todo, kTodoDateIndex, 0, QStringLiteral("0"), indexKey,
                              key, fields);
    while (result == code::Ok && indexKey.compare(endKey, Qt::CaseInsensitive) < 0) {
        TodoRecord r;
        FromFields(fields, r);
        const int day = LeadingDay(indexKey);
        // A priority that starts with X, in either case, marks a finished item.
        const bool done = r.Priority.trimmed().left(1).toUpper() == u'X';
        // Finished items appear only for exactly doneDay, without the category filter, and not at
        // all when doneDay is 0. Open ones need a day up to lastDay: with lastDay 100 and doneDay
        // 105, an open item of day 103 is read but left out.
        if (done ? doneDay > 0 && day == doneDay
                 : day <= lastDay && (!filtering || filter.Passes(r.Categories)))
            out.append(r);
        result = GetRecord(files, files.todo, kTodoDateIndex, op::Next, {}, indexKey, key, fields);
    }
    return Outcome(result);
}

// --- Telephone book, address book ---------------------------------------------------------------

int PrintTelephoneBook(Context& c) {
    PrintJob& job = c.job;
    c.StartPeriod(QStringLiteral("Telephone Book"), 0, int(c.sources.names.size()));
    // Starting from the range's first letter avoids a rule above the first name when it begins
    // with that letter.
    QChar previous = c.run.from.toUpper();
    // The page the latest name ended on; -1 until one is printed.
    int pageOfLastName = -1;
    return ForEachNameInRange(c, [&](const PhoneRecord& r, QChar letter) {
        // Asked for before the letter test: if this moves to another page, pageOfLastName no
        // longer matches and the letter change starts no second one.
        job.EnsurePrintLines(5);
        // Once Z has been reached, letters after it get a rule but no page of their own.
        if (letter != previous) {
            // A new letter starts its own page, unless this page holds no name yet.
            if (c.run.alphabeticBreak && previous != u'Z' && pageOfLastName == job.SheetPage())
                job.NewPrintPage();
            job.Rule(job.y);
            job.NewLine();
        }
        previous = letter;
        const double half = job.PanelWidth() / 2;
        // Name and numbers start on the same line, so the top is kept before the name moves job.y.
        const double top = job.y;
        job.PrintWrapped(r.Name_as_Listed, 0.1, half - 0.1, false, 1, false);
        double numbersY = top;
        for (const QString& number : Numbers(r)) {
            job.DrawText(half, numbersY, number);
            numbersY += job.LineHeight();
        }
        // The next entry starts below the longer side: a one-line name with three numbers
        // continues after the third number.
        job.y = std::max(job.y, numbersY);
        job.NewLine();
        pageOfLastName = job.SheetPage();
    });
}

int PrintAddressBook(Context& c) {
    PrintJob& job = c.job;
    c.StartPeriod(QStringLiteral("Address Book"), 0, int(c.sources.names.size()));
    QChar previous;
    // `previous` holds no letter yet for the first name, so this flag keeps it from counting as a
    // change of letter.
    bool first = true;
    int pageOfLastName = -1;
    return ForEachNameInRange(c, [&](const PhoneRecord& r, QChar letter) {
        job.EnsurePrintLines(5);
        if (c.run.alphabeticBreak && !first && letter != previous &&
            pageOfLastName == job.SheetPage())
            job.NewPrintPage();
        first = false;
        previous = letter;
        // Drawn above every entry, unlike the telephone book, where a rule marks a change of
        // letter.
        job.Rule(job.y);
        job.SetBold(true);
        QString name = r.Name_as_Listed;
        // A title goes in brackets after the name, as in "Smith, Ann (Dr.)".
        if (!r.Title.trimmed().isEmpty()) name += QStringLiteral(" (") + r.Title + u')';
        job.PrintWrapped(name, 0, job.PanelWidth(), false, 1, false);
        job.SetBold(false);
        // Each row below takes a line of the primary address, the same line of the secondary one
        // and a number. Rows with all three empty are dropped by PrintColumns, so short entries
        // close up.
        const double column = job.PanelWidth() / 3;
        PrintColumns(job, {r.Company, FullName(r), NumberOrEmpty("B", r.Business_Phone)}, column);
        PrintColumns(job,
                     {r.Primary_Address1, r.Secondary_Address1, NumberOrEmpty("R", r.Home_Phone)},
                     column);
        PrintColumns(
            job,
            {r.Primary_Address2, r.Secondary_Address2, NumberOrEmpty(r.Car_Label, r.Car_Phone)},
            column);
        PrintColumns(job,
                     {Locality(r.Primary_City, r.Primary_State, r.Primary_Zip),
                      Locality(r.Secondary_City, r.Secondary_State, r.Secondary_Zip),
                      NumberOrEmpty(r.Fax_Label, r.Fax_Phone)},
                     column);
        PrintColumns(
            job,
            {r.Primary_Country, r.Secondary_Country, NumberOrEmpty(r.Pager_Label, r.Pager_Phone)},
            column);
        PrintColumns(job, {QString(), QString(), NumberOrEmpty(r.Other_Label, r.Other_Phone)},
                     column);
        pageOfLastName = job.SheetPage();
    });
}

// --- Telephone profile --------------------------------------------------------------------------

int PrintTelephoneProfile(Context& c) {
    PrintJob& job = c.job;
    CalendarFiles& files = c.files();
    const QStringList& names = c.sources.names;
    // Labels and category names are the same for all listings, so they are read once before the
    // loop.
    QStringList labels;
    for (const SettingKey& key : Setting::PLabel)
        labels << ReadSetting(files.place, key.key, QString(), key.selector);
    const QStringList categories = ReadCategoryNames(files.place.dataDir, CategoryGroup::Phone);
    ListingReader reader(files);
    // Prints the whole name list without looking at the letter range, each listing as a period
    // with its own page count.
    for (int i = 0; i < names.size() && !job.Cancelled(); ++i) {
        PhoneRecord r;
        int result = reader.Read(names[i], r);
        if (result == code::NoRecord) continue;
        if (result != code::Ok) return result;
        c.StartPeriod(QStringLiteral("Telephone Profile: ") + r.Name_as_Listed, i,
                      int(names.size()));
        const double half = job.PanelWidth() / 2;
        // Room for the following rows is asked for after each row, so a section can run on to
        // another page without its own check.
        const auto twoColumns = [&](const QString& left, const QString& right) {
            job.DrawText(0, job.y, Fitted(job, left, half - 0.05));
            job.DrawText(half, job.y, Fitted(job, right, half - 0.05));
            job.NewLine();
            job.EnsurePrintLines(2);
        };
        const auto headings = [&](const QString& left, const QString& right) {
            // The underline is switched off again at once, so it covers the heading row alone.
            job.SetUnderline(true);
            twoColumns(left, right);
            job.SetUnderline(false);
        };

        headings(QStringLiteral("Primary Address"), QStringLiteral("Secondary Address"));
        twoColumns(r.Company, FullName(r));
        twoColumns(r.Primary_Address1, r.Secondary_Address1);
        twoColumns(r.Primary_Address2, r.Secondary_Address2);
        twoColumns(Locality(r.Primary_City, r.Primary_State, r.Primary_Zip),
                   Locality(r.Secondary_City, r.Secondary_State, r.Secondary_Zip));
        twoColumns(r.Primary_Country, r.Secondary_Country);
        job.NewLine();

        headings(QStringLiteral("Misc."), QString());
        twoColumns(QStringLiteral("Title:  ") + r.Title, QString());
        twoColumns(QStringLiteral("Birthdate:  ") + r.Birthdate, QString());
        twoColumns(QStringLiteral("Salutation:  ") + r.Salutation, QString());
        twoColumns(QStringLiteral("Spouse:  ") + r.Spouse, QString());
        job.NewLine();

        headings(QStringLiteral("Telephone Numbers"), QStringLiteral("Custom Fields"));
        const QString numbers[] = {QStringLiteral("Business:  ") + r.Business_Phone,
                                   QStringLiteral("Residence:  ") + r.Home_Phone,
                                   r.Car_Label + QStringLiteral(":  ") + r.Car_Phone,
                                   r.Fax_Label + QStringLiteral(":  ") + r.Fax_Phone,
                                   r.Pager_Label + QStringLiteral(":  ") + r.Pager_Phone,
                                   r.Other_Label + QStringLiteral(":  ") + r.Other_Phone};
        const QString customs[] = {r.Custom1, r.Custom2, r.Custom3,
                                   r.Custom4, r.Custom5, r.Custom6};
        // Pairs each number with a custom field, so Setting::PLabel must supply at least six
        // labels.
        for (int k = 0; k < 6; ++k) twoColumns(numbers[k], labels[k] + u' ' + customs[k]);
        job.NewLine();

        headings(QStringLiteral("Categories"), QString());
        const auto category = [&](int k) {
            // Position k of the string is '1' for a member; a string too short to reach k means
            // not a member.
            const bool member = k < r.Categories.size() && r.Categories[k] == u'1';
            return (member ? QStringLiteral("*") : QStringLiteral(" ")) + categories.value(k);
        };
        // The second half of the categories stands beside the first, so the order runs down the
        // left column and then down the right.
        for (int k = 0; k < kCategoriesPerGroup / 2; ++k)
            twoColumns(category(k), category(k + kCategoriesPerGroup / 2));
        job.NewLine();

        headings(QStringLiteral("ToDo Status"), QString());
        QList<LinkedLine> todos;
        result = ReadLinkedToDos(files, r.Name_as_Listed, c.sources.book, todos);
        if (Outcome(result) != code::Ok) return result;
        for (const LinkedLine& line : todos) {
            // Without a valid date, the text of the line's own column 1 is printed instead.
            const QString date = line.date.isValid()
                                     ? FormatDate(line.date, QStringLiteral("Short Date"))
                                     : line.columns.value(1);
            job.PrintWrapped(line.columns.value(0) + QStringLiteral(" (") + date + u')', 0,
                             job.PanelWidth(), false, 2, true);
        }
        job.NewLine();

        headings(QStringLiteral("Appointment History"), QString());
        QList<LinkedLine> appointments;
        result = ReadLinkedAppointments(files, r.Name_as_Listed, c.sources.book,
                                        c.sources.timeStyle, appointments);
        if (Outcome(result) != code::Ok) return result;
        for (const LinkedLine& line : appointments) {
            ApptRecord a;
            // The line supplies key and date; times and description come from the full record. One
            // that is gone by now is skipped, while other errors end the listing.
            result = ReadAppt(files, line.key, a);
            if (result == code::NoRecord) continue;
            if (result != code::Ok) return result;
            const QString date =
                line.date.isValid() ? FormatDate(line.date, QStringLiteral("Short Date")) : a.Date;
            job.PrintWrapped(date + QStringLiteral(" - (") + a.Start_Time + u'-' + a.End_Time +
                                 QStringLiteral(") ") + a.Description,
                             0, job.PanelWidth(), false, 2, true);
        }
        job.NewLine();

        headings(QStringLiteral("Notes:"), QString());
        job.PrintWrapped(r.Notes, 0, job.PanelWidth(), false, 1000, true);
    }
    return code::Ok;
}

// --- Notes -------------------------------------------------------------------------------------

int PrintNotes(Context& c) {
    // The text comes with the run itself, so no file is read and the result is always Ok.
    c.StartPeriod(QString(), 0, 1);
    c.job.PrintWrapped(c.run.notesText, 0.1, c.job.PanelWidth() - 0.1, false, 1000, true);
    return code::Ok;
}

}  // namespace listing

// --- Entry points ------------------------------------------------------------------------------

int PrintListing(const PrintRun& run, ListingSources& sources, QPagedPaintDevice& device,
                 Host& host) {
    BusyPointer busy(host);
    const QPageLayout deviceLayout = device.pageLayout();
    // "2" selects landscape and every other value portrait. It is set before the PrintJob is
    // created, which starts work on the device.
    device.setPageOrientation(run.settings.orientation.trimmed() == u'2' ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
    int result = code::Ok;
    {
        PrintJob job(device, run.settings, run.severalPanels, host);
        // The early return has to restore the layout itself. It shows no database message, so the
        // caller sees the failure by the code alone.
        if (!job.IsActive()) {
            device.setPageLayout(deviceLayout);
            return code::IoError;
        }
        listing::Context c{run, sources, job, host};
        using Print = int (*)(listing::Context&);
        // The position is the layout number less one: 1 is the to-do list, 9 the notes. Reordering
        // the table changes what existing layout numbers print.
        static constexpr Print kPrints[] = {
            listing::PrintToDoList,       listing::PrintTelephoneBook,
            listing::PrintAddressBook,    listing::PrintDailyCalendar,
            listing::PrintWeeklyCalendar, listing::PrintMonthlyCalendar,
            listing::PrintDayPlan,        listing::PrintTelephoneProfile,
            listing::PrintNotes};
        // A number outside the table prints nothing and still returns Ok.
        if (run.layout >= 1 && run.layout <= int(std::size(kPrints)))
            result = kPrints[run.layout - 1](c);
        // Run after a failed listing too; the job is then destroyed at the end of this block,
        // before the layout is put back.
        job.End();
    }
    device.setPageLayout(deviceLayout);
    // Shown once the job is over and the device is as it was before.
    if (result != code::Ok) ShowDbError(host, result);
    return result;
}

int ReadNamesInRange(CalendarFiles& files, const CategoryFilter& filter, QChar from, QChar to,
                     QStringList& out) {
    out.clear();
    if (files.phone == isam::kNoHandle) return code::BadHandle;
    const bool filtering = filter.Active();
    // Record data is needed only to test categories; without an active filter reading the keys
    // alone is enough.
    const int fill = filtering ? op::FillRecord : op::KeysOnly;
    from = from.toUpper();
    to = to.toUpper();
    QString indexKey, key;
    isam::Fields fields;
    int result = GetAtOrAfter(files, files.phone, 0, fill, QString(from), indexKey, key, fields);
    while (result == code::Ok) {
        const QChar letter = listing::FirstLetter(key);
        // Stopping here relies on key order: once a first letter lies past the range, the rest are
        // taken to lie past it too.
        if (letter > to) break;
        PhoneRecord r;
        if (filtering) FromFields(fields, r);
        // The lower end is tested again because FirstLetter skips leading blanks and ignores case,
        // which the start key does not settle.
        if (letter >= from && (!filtering || filter.Passes(r.Categories))) out << key;
        // `fill` goes with each step, as `fields` must be filled anew for every record when
        // filtering.
        result = GetRecord(files, files.phone, 0, op::Next | fill, {}, indexKey, key, fields);
    }
    return listing::Outcome(result);
}

}  // namespace oravel
