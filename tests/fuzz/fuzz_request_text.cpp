// Feeds arbitrary bytes to the readers of the add and search requests other programs send. A
// request either gives a reason for refusing it or yields a record that can be stored: a key
// that is not empty, dates in range, no control characters outside the notes, field numbers
// a search can give back.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The fuzz build has no shell library: the readers need only the store and text modules, so
// they are compiled in here.
#include "requests/request_text.h"
#include "store/categories.h"

namespace {

using namespace oravel;

void Require(bool condition) {
    if (!condition) std::abort();
}

bool OneLine(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) return false;
    }
    return true;
}

const QStringList& Captions() {
    static const QStringList captions = {"No Repeat",
                                         "Birthdate/Anniversary",
                                         "Every Day",
                                         "Every Weekday",
                                         "Every Week",
                                         "Every Month",
                                         "Every Year",
                                         "Same WeekDay Each Month",
                                         "Every Two Weeks",
                                         "Every 'n' Days",
                                         "Last Date of Every Month",
                                         "Last Weekday of Every Month",
                                         "First Weekday of Every Month"};
    return captions;
}

void Check(const QString& text, int timeStyle) {
    RequestParseOptions options;
    options.timeStyle = timeStyle;
    options.today = QDate(1996, 1, 5);
    options.repeatTypes = Captions();

    ApptRequest appt;
    if (ParseApptRequest(text, options, appt).isEmpty()) {
        const ApptRecord& r = appt.record;
        Require(!ApptRecordKey(r).isEmpty());
        Require(!r.Alarm_Time.isEmpty());
        Require(appt.first.isValid() && appt.through.isValid());
        Require(appt.through <= appt.first.addYears(kMaxSeriesYears));
        Require(Captions().contains(appt.repeatType) && appt.repeatType != "Every 'n' Days");
        Require(r.Linked_Book == 1 || r.Linked_Book == 2);
        Require(appt.writeMode == 0 || appt.writeMode == 1);
        Require(OneLine(r.Description) && OneLine(r.Linked_Name) && OneLine(r.Start_Time));
        (void)JoinedTextFields(r);
    }

    TodoRequest todo;
    if (ParseTodoRequest(text, options, todo).isEmpty()) {
        const TodoRecord& r = todo.record;
        Require(!TodoRecordKey(r).isEmpty() && !r.Date_Index.isEmpty());
        Require(OneLine(r.Description) && OneLine(r.Priority));
        Require(todo.through <= todo.first.addYears(kMaxSeriesYears));
        (void)JoinedTextFields(r);
    }

    PhoneRecord phone;
    if (ParsePhoneRequest(text, phone).isEmpty()) {
        const QString key = PhoneRecordKey(phone);
        Require(!key.trimmed().isEmpty() && !key.startsWith(u' '));
        Require(phone.Categories.size() == kCategoriesPerGroup);
        Require(phone.Dial_Number >= 1 && phone.Dial_Number <= 6);
        Require(OneLine(key));
        (void)JoinedTextFields(phone);
    }

    SearchRequest search;
    if (ParseSearchRequest(text, search).isEmpty()) {
        const int count = SearchFieldCount(search.in);
        Require(search.field >= -1 && search.field <= count);
        for (int n : search.returned) Require(n >= 1 && n <= count);
        // Every field a search may name has a text, on records empty or not.
        for (int n : search.returned) {
            (void)FieldText(appt.record, n);
            (void)FieldText(todo.record, n);
            (void)FieldText(phone, n);
        }
        Require(SearchResultLine({search.text}).endsWith(QStringLiteral("\r\n")));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int timeStyle = size > 0 && (data[0] & 1) ? 1 : 0;
    Check(QString::fromUtf8(bytes), timeStyle);
    Check(QString::fromLatin1(bytes), timeStyle);
    return 0;
}
