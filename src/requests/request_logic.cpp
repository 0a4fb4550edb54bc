#include "requests/request_logic.h"

#include <QStringBuilder>

#include "days/recurrence.h"
#include "phonebook/phone_pane_logic.h"
#include "requests/request_batch.h"
#include "store/calendar_sets.h"
#include "store/main_state.h"
#include "store/record_ops.h"

namespace oravel {

namespace {

namespace code = isam::code;
namespace op = isam::op;

// Marks a request as running for as long as it lives.
class RunningFlag {
  public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

  private:
    bool& flag_;
};

RequestOutcome Accepted(int written = 0) {
    RequestOutcome outcome;
    outcome.accepted = true;
    outcome.written = written;
    return outcome;
}

QString ReadOnlyMessage() { return QStringLiteral("The calendar set is open read-only."); }

constexpr char kNoSetOpen[] = "No calendar set is open.";

// Why nothing can be written through `handle`, or empty when it can.
QString WriteRefusal(const CalendarFiles& files, isam::Handle handle, const char* notOpen) {
    if (handle == isam::kNoHandle) return QString::fromLatin1(notOpen);
    if (isam::IsReadOnlyMode(files.dbMode)) return ReadOnlyMessage();
    return {};
}

// What a series write answers; `duplicateMessage`, when given, stands for a first record refused
// as a duplicate.
RequestOutcome SeriesOutcome(const SeriesResult& series, const QString& duplicateMessage) {
    RequestOutcome outcome;
    outcome.written = series.written;
    if (!series.sizeRefusal.isEmpty()) {
        outcome.message = series.sizeRefusal;
        outcome.shown = true;
    } else if (series.refused) {
        outcome.message = QStringLiteral("The repeat type cannot be stored.");
    } else if (!duplicateMessage.isEmpty() && series.firstCode == code::Duplicate) {
        outcome.message = duplicateMessage;
    } else if (series.firstCode != code::Ok) {
        outcome.message = StorageMessage(series.firstCode);
    } else if (series.code != code::Ok) {
        outcome.message = StorageMessage(series.code);
    } else {
        outcome.accepted = true;
    }
    return outcome;
}

// Reads every record of `handle` from its first one (or the one record under `key` when
// `exact`), handing each to `visit`, which returns false to stop. The engine's last code: 0
// or 1 when the walk ended normally.
template <typename Visit>
int WalkFile(CalendarFiles& files, isam::Handle handle, bool exact, const QString& key,
             Visit&& visit) {
    QString indexKey, primaryKey;
    isam::Fields fields;
    if (exact) {
        const int result =
            GetRecord(files, handle, 0, op::Exact, key, indexKey, primaryKey, fields);
        if (result == code::Ok) visit(primaryKey, fields);
        return result;
    }
    int result = RetryWhileBusy(files.host, [&] { return files.engine.VmxBof(handle); });
    if (result != code::Ok) return result;
    while ((result = GetRecord(files, handle, 0, op::Next, {}, indexKey, primaryKey, fields)) ==
           code::Ok) {
        if (!visit(primaryKey, fields)) return code::Ok;
    }
    return result;
}

// The one record of a request for a single day, as SaveAppointmentSeries writes it: the
// parse has made its key, date, alarm key and lead time just so.
isam::PutItem SingleDayItem(const ApptRequest& request) {
    return {request.key, ToFields(request.record), request.writeMode};
}

// Whether an add stores one record: a single day, checked by the engine's own write.
bool IsSingleDay(const ApptRequest& request) {
    return request.repeatType == QLatin1String(Repeat::NoRepeat) ||
           (request.through <= request.first &&
            request.repeatType != QLatin1String(Repeat::EveryNDays));
}

// One record of a request is never over the size a series may write.
static_assert(kMaxRequestLength * 3 + 1024 < kMaxSeriesBytes);

}  // namespace

QString StorageMessage(int result) {
    return DbErrorText(result) + QStringLiteral(" (code %1)").arg(result);
}

RequestLogic::RequestLogic(CalendarFiles& files, const int* timeStyle,
                           const CategoryFilter* phoneFilter, RequestHooks hooks)
    : files_(files),
      timeStyle_(timeStyle),
      phoneFilter_(phoneFilter),
      hooks_(std::move(hooks)),
      // A batch run gives its files the engine that gathers writes; nothing else does.
      gathering_(dynamic_cast<RequestEngine*>(&files.engine)) {}

void RequestLogic::SettleGathered() {
    // A failure is the gathered lines' own: the engine reports it with them.
    if (gathering_) (void)gathering_->Settle();
}

RequestLogic::RequestLogic(MainState& state, RequestHooks hooks)
    : RequestLogic(state.files, &state.timeStyle, &state.phoneFilter, std::move(hooks)) {}

RequestParseOptions RequestLogic::Options() const {
    RequestParseOptions options;
    options.timeStyle = timeStyle_ ? *timeStyle_ : 0;
    options.today = files_.host.Now().date();
    options.repeatTypes = RepeatTypes();
    return options;
}

RequestOutcome RequestLogic::Refuse(const QString& message) {
    RequestOutcome outcome;
    outcome.message = message;
    return outcome;
}

RequestOutcome RequestLogic::Run(RequestItem item, const QString& text) {
    if (item != RequestItem::ADDE) SettleGathered();
    switch (item) {
        case RequestItem::ADDE:
            return AddAppointment(text);
        case RequestItem::TDDE:
            return AddToDo(text);
        case RequestItem::PDDE:
            return AddListing(text);
        case RequestItem::SearchDDE:
            return Search(text);
    }
    return Refuse(QStringLiteral("Unknown item."));
}

RequestOutcome RequestLogic::AddAppointment(const QString& text) {
    if (text.isEmpty()) return Accepted();
    if (running_) return Refuse(QString::fromLatin1(kRequestBusyMessage));
    const RunningFlag running(running_);

    ApptRequest request;
    QString error = ParseApptRequest(text, Options(), request);
    if (error.isEmpty()) error = WriteRefusal(files_, files_.appt, kNoSetOpen);
    const ApptRecord& r = request.record;
    const QString message =
        !error.isEmpty() ? QString()
        : r.Type == ApptType::DayTitle
            ? QStringLiteral("You already have a DayTitle on: ") + r.Date
            : QString(u"You already have an appointment on: " % r.Date % u" at " % r.Start_Time);
    // In a batch, a single day's record waits to be written with the next lines' (there is
    // no window to refresh): the engine's insert-only write refuses a taken slot, a slot an
    // earlier line of the run took included.
    if (error.isEmpty() && gathering_ && !hooks_.appointmentsChanged && IsSingleDay(request) &&
        gathering_->Gathers(files_.appt)) {
        gathering_->Gather(files_.appt, SingleDayItem(request), message);
        RequestOutcome outcome = Accepted();
        outcome.pending = true;
        return outcome;
    }
    SettleGathered();
    if (!error.isEmpty()) return Refuse(error);

    if (request.writeMode == isam::put::InsertOnly &&
        IsTimeSlotTaken(files_, request.first, request.start)) {
        files_.host.Message(message, MsgStyle::Information);
        RequestOutcome outcome = Refuse(message);
        outcome.shown = true;
        return outcome;
    }

    const SeriesResult series =
        SaveAppointmentSeries(files_, r, request.repeatType, 0, request.first, request.through,
                              request.start, request.writeMode);
    if (series.written > 0 && hooks_.appointmentsChanged) hooks_.appointmentsChanged();
    // The first slot may have been taken by another program since the test above.
    return SeriesOutcome(series, message);
}

RequestOutcome RequestLogic::AddToDo(const QString& text) {
    if (text.isEmpty()) return Accepted();
    if (running_) return Refuse(QString::fromLatin1(kRequestBusyMessage));
    const RunningFlag running(running_);

    TodoRequest request;
    if (QString error = ParseTodoRequest(text, Options(), request); !error.isEmpty())
        return Refuse(error);
    if (QString refusal = WriteRefusal(files_, files_.todo, kNoSetOpen); !refusal.isEmpty())
        return Refuse(refusal);

    const SeriesResult series = SaveToDoSeries(files_, request.record, request.repeatType, 0,
                                               request.first, request.through, request.writeMode);
    if (series.written > 0 && hooks_.toDosChanged) hooks_.toDosChanged();
    return SeriesOutcome(
        series, QStringLiteral("You already have this to-do item on: ") + request.record.Date);
}

RequestOutcome RequestLogic::AddListing(const QString& text) {
    if (text.isEmpty()) return Accepted();
    if (running_) return Refuse(QString::fromLatin1(kRequestBusyMessage));
    const RunningFlag running(running_);

    PhoneRecord r;
    if (QString error = ParsePhoneRequest(text, r); !error.isEmpty()) return Refuse(error);
    if (QString refusal = WriteRefusal(files_, files_.phone, "No telephone book is open.");
        !refusal.isEmpty())
        return Refuse(refusal);

    // Insert only: a listing of the same name is somebody's own entry, never overwritten
    // from outside.
    const QString key = PhoneRecordKey(r);
    const int result = PutRecord(files_, files_.phone, key, ToFields(r), isam::put::InsertOnly);
    if (result == code::Duplicate) {
        return Refuse(QStringLiteral("There is already a listing named \"") + key +
                      QStringLiteral("\" in the ") +
                      (files_.place.shownBook == kYellowPages ? QStringLiteral("Yellow Pages.")
                                                              : QStringLiteral("White Pages.")));
    }
    if (result != code::Ok) return Refuse(StorageMessage(result));
    // Stored only once on disk: a failed flush is the write's failure.
    if (const int flushed = FlushFile(files_, files_.phone); flushed != code::Ok)
        return Refuse(StorageMessage(flushed));
    if (hooks_.listingsChanged) hooks_.listingsChanged();
    return Accepted(1);
}

RequestOutcome RequestLogic::Search(const QString& text) {
    if (text.isEmpty()) {
        RequestOutcome outcome = Accepted();
        outcome.result = result_;
        return outcome;
    }
    if (running_) return Refuse(QString::fromLatin1(kRequestBusyMessage));
    const RunningFlag running(running_);

    result_.clear();
    SearchRequest request;
    RequestOutcome outcome;
    if (QString error = ParseSearchRequest(text, request); !error.isEmpty()) {
        outcome = Refuse(error);
    } else if (request.in == SearchIn::Appointments || request.in == SearchIn::ToDos) {
        outcome = SearchRecords(request);
    } else {
        outcome = SearchBook(request);
    }
    // A refused search leaves no result of an earlier one behind.
    if (!outcome.accepted) result_.clear();
    if (result_.isEmpty()) result_ = QString::fromLatin1(kNothingFound);
    outcome.result = result_;
    return outcome;
}

RequestOutcome RequestLogic::SearchRecords(const SearchRequest& request) {
    const bool appts = request.in == SearchIn::Appointments;
    const isam::Handle handle = appts ? files_.appt : files_.todo;
    if (handle == isam::kNoHandle) return Refuse(QString::fromLatin1(kNoSetOpen));

    QString lastKey;
    bool tooLong = false;
    const bool exact = request.field == -1;
    const int result = WalkFile(
        files_, handle, exact, request.text, [&](const QString& key, const isam::Fields& fields) {
            QStringList values;
            bool match = exact;
            // Appointments and to-do items are searched alike, each in its own record type.
            const auto search = [&](auto r) {
                FromFields(fields, r);
                if (!exact) {
                    match = SearchMatches(
                        request.field == 0 ? JoinedTextFields(r) : FieldText(r, request.field),
                        request.text);
                }
                if (match) {
                    for (int n : request.returned) values << FieldText(r, n);
                }
            };
            if (appts)
                search(ApptRecord());
            else
                search(TodoRecord());
            if (!match) return true;
            lastKey = key;
            result_ += SearchResultLine(values);
            tooLong = result_.size() > kMaxResultLength;
            return !tooLong;
        });
    if (tooLong) {
        return Refuse(
            QStringLiteral("The search found more than one result can hold; search for more."));
    }
    if (result != code::Ok && result != code::NoRecord) return Refuse(StorageMessage(result));
    if (request.action.isEmpty() && !lastKey.isEmpty()) {
        const auto& open = appts ? hooks_.openAppointment : hooks_.openToDo;
        if (open) open(lastKey);
    }
    return Accepted();
}

RequestOutcome RequestLogic::SearchBook(const SearchRequest& request) {
    const int book = request.in == SearchIn::YellowPages ? kYellowPages : kWhitePages;
    int shown = code::Ok;
    if (hooks_.showBook) {
        shown = hooks_.showBook(book);
    } else if (files_.place.shownBook != book || files_.phone == isam::kNoHandle) {
        shown = ShowBook(files_, book);
    }
    if (shown != code::Ok) return Refuse(StorageMessage(shown));
    if (files_.phone == isam::kNoHandle)
        return Refuse(QStringLiteral("No telephone book is open."));

    const bool list = request.action == QLatin1String("1");
    const bool filtering = phoneFilter_ && phoneFilter_->Active();
    bool tooLong = false;
    std::optional<PhoneRecord> first;
    const int result =
        WalkFile(files_, files_.phone, false, {}, [&](const QString&, const isam::Fields& fields) {
            PhoneRecord r;
            FromFields(fields, r);
            if (filtering && !phoneFilter_->Passes(r.Categories)) return true;
            if (!SearchMatches(
                    request.field == 0 ? JoinedTextFields(r) : FieldText(r, request.field),
                    request.text)) {
                return true;
            }
            if (!list) {
                first = r;
                return false;
            }
            QStringList values;
            for (int n : request.returned) values << FieldText(r, n);
            result_ += SearchResultLine(values);
            tooLong = result_.size() > kMaxResultLength;
            return !tooLong;
        });
    if (tooLong) {
        return Refuse(
            QStringLiteral("The search found more than one result can hold; search for more."));
    }
    if (result != code::Ok && result != code::NoRecord) return Refuse(StorageMessage(result));
    if (first) {
        if (request.action.isEmpty()) {
            if (hooks_.openListing) hooks_.openListing(first->Name_as_Listed);
        } else {
            const QString number = PreferredNumberOf(*first);
            if (!number.trimmed().isEmpty() && hooks_.dial)
                hooks_.dial(number, first->Name_as_Listed);
        }
    }
    return Accepted();
}

}  // namespace oravel
