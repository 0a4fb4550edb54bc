#pragma once
// Reading the texts of the add and search requests other programs send (and the items other
// calendar sets pass on): "|"-separated fields, each one closed by a "|", in the field orders of
// docs/scripting.md. A request is data only. Every field is checked here before anything is
// stored: a request that cannot be read is refused with a message saying which field is wrong
// and why, so nothing half-read ever reaches a file.
//
// This part needs no file and no window; the fuzz target builds it on its own.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include "store/records.h"

namespace oravel {

// The items of the request interface.
enum class RequestItem { ADDE, TDDE, PDDE, SearchDDE };
inline constexpr char kResultItem[] = "ResultDDE";

// The item of an exact name ("ADDE", "TDDE", "PDDE", "SearchDDE"); false for anything else.
bool RequestItemFromName(const QString& name, RequestItem& item);
QString RequestItemName(RequestItem item);

// Field counts of the requests.
inline constexpr int kApptRequestFields = 12;
inline constexpr int kTodoRequestFields = 9;
inline constexpr int kPhoneRequestFields = 34;
// Longest request text accepted; a request is a record, not a file.
inline constexpr qsizetype kMaxRequestLength = 256 * 1024;
// Longest search result given back; a larger one is refused and the search must be narrowed.
inline constexpr qsizetype kMaxResultLength = 8 * 1024 * 1024;
// A series may run at most this many years past its first date.
inline constexpr int kMaxSeriesYears = 100;
// The result of a search that appended nothing.
inline constexpr char kNothingFound[] = "0";

// What the reader needs besides the text.
struct RequestParseOptions {
    int timeStyle = 0;        // stored time format: 0 "HH:MM AM/PM", 1 "HH:MM:SS"
    QDate today;              // the year of a date given without one
    QStringList repeatTypes;  // the repeat-type captions (RepeatTypes())
};

// An appointment or day title request: the record to store at `first` (Date, Start_Time,
// End_Time, Description, Notes, Linked_Name, Linked_Book, Lead_Time, Categories set; Color
// empty) and the series to store it in.
struct ApptRequest {
    ApptRecord record;
    QDate first;
    QDate through;
    QTime start;
    QString repeatType;  // a caption of RequestParseOptions::repeatTypes
    int writeMode = 0;   // put mode of the first record: 0 write, 1 insert only
    QString key;         // the record's key at `first` (DateTimeKey of first and start)
};

struct TodoRequest {
    TodoRecord record;
    QDate first;
    QDate through;
    QString repeatType;
    int writeMode = 0;
};

// What a search looks in.
enum class SearchIn { Appointments, ToDos, WhitePages, YellowPages };

struct SearchRequest {
    SearchIn in = SearchIn::Appointments;
    int field = 0;        // 0 all text fields, -1 the exact key (appointments, to-dos), else 1..n
    QString text;         // the text looked for, or the key
    QString action;       // "" or for the books "1" (list) and "2" (dial)
    QList<int> returned;  // the numbers of the fields each match gives back
};

// Each reader fills `out` and returns an empty text, or returns why the request is refused
// (and `out` is then not to be used).
QString ParseApptRequest(const QString& text, const RequestParseOptions& options, ApptRequest& out);
QString ParseTodoRequest(const QString& text, const RequestParseOptions& options, TodoRequest& out);
// The listing's Name_as_Listed is filled in as the request's rules say (last name, first name or
// company when it is empty) and has no leading blanks: it is the key.
QString ParsePhoneRequest(const QString& text, PhoneRecord& out);
QString ParseSearchRequest(const QString& text, SearchRequest& out);

// A search compares and gives back the fields of a record as FieldText (store/records.h)
// gives them, numbered from 1; field number 0 compares against JoinedTextFields.
// The number of fields a search may name: 12 appointments, 8 to-dos, 39 listings.
int SearchFieldCount(SearchIn in);

// Whether `value` contains `text`, letter case ignored.
bool SearchMatches(const QString& value, const QString& text);
// One line of a search result: "|" + value for each returned field, then CR LF.
QString SearchResultLine(const QStringList& values);

}  // namespace oravel
