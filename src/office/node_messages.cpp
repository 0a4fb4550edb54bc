/*
 * Moves items between calendar sets as records in a node file, and reads such records back for
 * display. On the way out, PackStoredItem reads one stored item and turns it into a payload of
 * fields ended by "|"; SendToUsers then opens the node file once and has PostMessage write a copy
 * per recipient. Node file work that opens the file here goes through WithNodeFile, which handles
 * opening, flushing, closing and showing the failure. On the way in, ReadMessage parses the
 * payload with the request readers, so the Pack functions must keep the field order and
 * single-item form those readers accept.
 */
#include "office/node_messages.h"

#include "days/day_lists.h"
#include "days/recurrence.h"
#include "phonebook/phone_pane_logic.h"
#include "platform/text/datetext.h"
#include "requests/request_text.h"
#include "store/calendar_sets.h"
#include "store/main_state.h"
#include "store/node_directory.h"
#include "store/settings.h"

namespace oravel {

namespace {

// As a fraction of a day this is 0.864 seconds, so a smaller step could leave the key's text
// unchanged and collide again.
constexpr double kKeyStep = 0.00001;  // the least step of "00000.00000"
// Shared by both directions: the Pack functions write it as the repeat type and ReadMessage
// demands it, ignoring letter case. Changing it on one side alone makes each packed appointment or
// to-do item read as a series.
constexpr char kNoRepeat[] = "No Repeat";

// A field as the request reader takes it: no "|", and no control character but line breaks
// and tabs where `multiLine`.
QString Field(const QString& text, bool multiLine = false) {
    // The closing "|" is added even for empty text, since the reader finds fields by position.
    // "A|B" comes out as "A/B|", and empty text as "|".
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'|')
            out += u'/';
        else if (c.category() == QChar::Other_Control) {
            // In a single-line field a line break vanishes without a space in its place: "Main St"
            // CR LF "Floor 2" becomes "Main StFloor 2".
            if (multiLine && (c == u'\n' || c == u'\r' || c == u'\t')) out += c;
        } else
            out += c;
    }
    return out + u'|';
}

// A stored date that does not parse, or holds no date part, is passed on as it stands, leaving it
// to the receiver's checks to accept or refuse it.
QString IsoDate(const QString& storedDate) {
    const auto parsed = ParseDateTime(storedDate);
    return parsed && parsed->date ? parsed->date->toString(Qt::ISODate) : storedDate;
}

// A link's book; none (0) is sent empty, which the reader takes for the White Pages.
QString BookText(int book) {
    // Any number other than the two books is sent empty too, so a stray value in a record never
    // reaches the receiver.
    return book == kWhitePages || book == kYellowPages ? QString::number(book) : QString();
}

// The opening bracket alone marks a list; TimeBarUsers tests for the same character, so the two
// must change together.
bool IsList(const QString& name) { return name.startsWith(u'['); }

// Opens (creating) the node file, runs `write` on it, then flushes and closes it. The first
// failure of the four is shown and returned.
template <typename Write>
int WithNodeFile(const NodePlace& place, Write&& write) {
    // When the open fails there is no handle to release, so `write`, the flush and the close are
    // all skipped and only the open's code is reported.
    isam::Handle node = isam::kNoHandle;
    int result = OpenNodeFile(place, node);
    if (result == isam::code::Ok) {
        result = write(node);
        // Flush and close run even after `write` has failed: messages written before the failure
        // still have to reach the disk, and the handle must be released. Their own codes count
        // only while `result` is still Ok, so a later success or failure cannot hide the first
        // one.
        const int flushed = RetryWhileBusy(place.host, [&] { return place.engine.VMXFlush(node); });
        if (result == isam::code::Ok) result = flushed;
        const int closed = place.engine.VMXClose(node);
        if (result == isam::code::Ok) result = closed;
    }
    // Callers get a code that has already been shown, so showing it again would give the person
    // the same error twice.
    if (result != isam::code::Ok) ShowDbError(place.host, result);
    return result;
}

// Takes the view by value and keeps sender, recipient and comment, so the person still sees whom
// an unreadable message came from. The kind text is replaced only when it is empty.
MessageView Unreadable(MessageView view, const QString& problem) {
    view.readable = false;
    view.problem = problem;
    if (view.kindText.isEmpty()) view.kindText = QStringLiteral("An unreadable message");
    view.description = QStringLiteral("This message cannot be read: ") + problem;
    return view;
}

}  // namespace

// The empty result doubles as a test: ReadMessage refuses a kind without a text. Directory
// entries, which lie in the same node file, have no case here and so are never shown as messages.
// A new kind of message needs a case here before it can be read.
QString MessageKindText(int kind) {
    switch (kind) {
        case MsgKind::Appointment:
            return QStringLiteral("An appointment");
        case MsgKind::ToDo:
            return QStringLiteral("A ToDo Item");
        case MsgKind::Listing:
            return QStringLiteral("A Phone Book Listing");
        case MsgKind::Note:
        case MsgKind::ReplyInProgress:
            return QStringLiteral("An uNote");
        case MsgKind::Confirmation:
            return QStringLiteral("A Confirmation");
        case MsgKind::Rejection:
            return QStringLiteral("A Rejection");
        default:
            return QString();
    }
}

// Works on an open node file and leaves flushing to the caller. `message` is changed: on return
// its Sent_At holds the stamp of the last attempt, which on success is the one in the stored key.
int PostMessage(const NodePlace& place, isam::Handle node, NetMessage& message) {
    message.Sent_At = SerialFromDateTime(place.host.Now());
    // A thousand messages of one kind to one set within 15 minutes is more than any office
    // sends; past that the last answer (taken) is given.
    int written = isam::code::Duplicate;
    // Starting from Duplicate lets the loop run its first attempt; any other code, success or
    // failure, ends it. The 999 possible steps of 0.864 seconds move the stamp by at most about 14
    // minutes 23 seconds.
    for (int attempt = 0; attempt < 1000 && written == isam::code::Duplicate; ++attempt) {
        if (attempt > 0) message.Sent_At += kKeyStep;
        // The key is rebuilt after each step because it is derived from Sent_At; the record
        // written below carries the same moved stamp, so key and contents agree.
        const QString key = NetMessageKey(message);
        written = RetryWhileBusy(place.host, [&] {
            // InsertOnly is what makes a taken key come back as Duplicate rather than replace the
            // earlier message.
            return place.engine.VMXPut(node, key, ToFields(message), isam::put::InsertOnly);
        });
    }
    return written;
}

SendResult SendToUsers(const NodePlace& place, const QString& ownName, const QStringList& users,
                       const NetMessage& message) {
    // `posted` and `code` are independent: with three recipients and a failure on the second,
    // `posted` is 2 and `code` holds that failure. A failed flush or close can also give a code
    // although each copy was written.
    SendResult result;
    // Recipients are gathered first, with repeats dropped regardless of letter case. For the own
    // name "Bob" and the users "Ann", "ann", "[Sales]" and "bob", only "Ann" remains.
    QStringList recipients;
    for (const QString& user : users)
        if (!user.isEmpty() && !IsList(user) && user.compare(ownName, Qt::CaseInsensitive) != 0 &&
            !recipients.contains(user, Qt::CaseInsensitive))
            recipients << user;
    // With nobody left to write to, the node file is neither opened nor created, and the result is
    // 0 posted with code 0.
    if (recipients.isEmpty()) return result;
    result.code = WithNodeFile(place, [&](isam::Handle node) {
        int failed = isam::code::Ok;
        // A failure does not stop the loop, so one recipient's trouble does not keep the message
        // from the others; only the first code is kept.
        for (const QString& recipient : recipients) {
            // A fresh copy for each recipient keeps PostMessage's moved stamp from carrying over
            // to the next one, and leaves the caller's message untouched.
            NetMessage copy = message;
            copy.Sender = ownName;
            copy.Recipient = recipient;
            const int written = PostMessage(place, node, copy);
            if (written == isam::code::Ok)
                ++result.posted;
            else if (failed == isam::code::Ok)
                failed = written;
        }
        return failed;
    });
    return result;
}

QStringList UserLines(const CalendarFiles& files, const QString& nodeDir, const QString& ownName,
                      bool leaveOwnOut) {
    // The filter list is taken without regard to `ownName` or `leaveOwnOut`, so a caller must not
    // count on its own set being absent. SendToUsers skips the own name itself for that reason.
    if (ReadSetting(files.place, Setting::NodeFilter) == u"1")
        return ReadFilterList(files.place.configDir);
    return ReadUserList(files.engine, files.host, nodeDir, ownName, leaveOwnOut);
}

QStringList ListMembers(const QString& memberText) {
    QStringList members;
    // Names of blanks alone are dropped, but the blanks around other names stay: "Ann| |Bob |"
    // gives "Ann" and "Bob ", which does not match a set called "Bob".
    for (const QString& name : memberText.split(u'|', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty()) members << name;
    return members;
}

QString MemberText(const QStringList& names) {
    QString text;
    for (const QString& name : names)
        if (!name.isEmpty() && !name.contains(u'|')) text += name + u'|';
    return text;
}

int DeleteDirectoryEntries(const NodePlace& place, const QStringList& keys) {
    return WithNodeFile(place, [&](isam::Handle node) {
        int failed = isam::code::Ok;
        for (const QString& key : keys) {
            // NoRecord is ignored because the entry is gone either way, and the remaining keys are
            // tried even after a failure.
            const int deleted =
                RetryWhileBusy(place.host, [&] { return place.engine.VMXDelete(node, key); });
            if (failed == isam::code::Ok && deleted != isam::code::NoRecord) failed = deleted;
        }
        return failed;
    });
}

int MakeDistributionList(const NodePlace& place, const QString& name, const QStringList& members) {
    NetMessage list;
    // The list is stored as a NetMessage like the posted messages, told apart by its kind, with
    // the member text in the Recipient field.
    list.Msg_Flag = -1;
    list.Msg_Kind = MsgKind::DirectoryEntry;
    list.Recipient = MemberText(members);
    return WithNodeFile(place, [&](isam::Handle node) {
        // The key comes from the name alone, without a stamp, so there is no stepping to a free
        // key as in PostMessage.
        return RetryWhileBusy(place.host, [&] {
            return place.engine.VMXPut(node, DistributionListKey(name), ToFields(list),
                                       isam::put::Write);
        });
    });
}

QString PackAppointment(const ApptRecord& r) {
    // The date goes out twice, as the item's day and again after the repeat type, because
    // ReadMessage accepts only a request whose first and through days are equal. The order of the
    // fields is the format itself: adding or moving one here breaks reading at the other end.
    const QString date = IsoDate(r.Date);
    return Field(QString::number(r.Type)) + Field(date) + Field(r.Start_Time) + Field(r.End_Time) +
           Field(r.Description) + Field(r.Notes, true) + Field(r.Linked_Name) +
           Field(BookText(r.Linked_Book)) + Field(r.Lead_Time) +
           Field(QString::fromLatin1(kNoRepeat)) + Field(date) + Field(QStringLiteral("1"));
}

QString PackToDo(const TodoRecord& r) {
    // Same scheme as PackAppointment, with the date first and no type or times; the date is again
    // repeated after "No Repeat" to make a single item.
    const QString date = IsoDate(r.Date);
    return Field(date) + Field(r.Description) + Field(r.Priority) + Field(r.Notes, true) +
           Field(r.Linked_Name) + Field(BookText(r.Linked_Book)) +
           Field(QString::fromLatin1(kNoRepeat)) + Field(date) + Field(QStringLiteral("0"));
}

QString PackListing(const PhoneRecord& r) {
    const QString fields[] = {r.Name_as_Listed,
                              r.Company,
                              r.Title,
                              r.Primary_Address1,
                              r.Primary_Address2,
                              r.Primary_City,
                              r.Primary_State,
                              r.Primary_Zip,
                              r.Primary_Country,
                              r.Last_Name,
                              r.First_Name,
                              r.Secondary_Address1,
                              r.Secondary_Address2,
                              r.Secondary_City,
                              r.Secondary_State,
                              r.Secondary_Zip,
                              r.Secondary_Country,
                              r.Business_Phone,
                              r.Home_Phone,
                              r.Car_Phone,
                              r.Fax_Phone,
                              r.Categories,
                              r.Notes,
                              r.Salutation,
                              r.Birthdate,
                              r.Spouse,
                              r.Custom1,
                              r.Custom2,
                              r.Custom3,
                              r.Custom4,
                              r.Custom5,
                              r.Custom6,
                              r.Pager_Phone,
                              r.Other_Phone};
    // Catches a field added or removed here without the reader's count following. It cannot notice
    // two fields swapped, nor that kNotesField no longer points at Notes, so both need checking by
    // hand.
    static_assert(std::size(fields) == kPhoneRequestFields);
    constexpr int kNotesField = 22;  // the one field that may hold line breaks
    QString text;
    for (int i = 0; i < kPhoneRequestFields; ++i) text += Field(fields[i], i == kNotesField);
    return text;
}

QString ItemDescription(const ApptRecord& r, int timeStyle) {
    return r.Date + u' ' + ShownTimeText(r.Start_Time, timeStyle) + u' ' + r.Description;
}

QString ItemDescription(const TodoRecord& r) {
    return r.Date + QStringLiteral(" Priority ") + r.Priority + u' ' + r.Description;
}

QString ItemDescription(const PhoneRecord& r) { return r.Name_as_Listed; }

PackedItem PackStoredItem(CalendarFiles& files, const QString& tag, const QString& key,
                          int timeStyle) {
    // `item` starts with kind 0 and is filled only after a successful read, so an unknown tag, a
    // missing record or an appointment record of another type all give kind 0. Callers must test
    // the kind before sending.
    PackedItem item;
    int read = isam::code::Ok;
    if (tag == QLatin1String(kApptTag)) {
        ApptRecord r;
        read = ReadAppt(files, key, r);
        if (read == isam::code::Ok && r.Type == ApptType::Appt)
            item = {MsgKind::Appointment, PackAppointment(r), ItemDescription(r, timeStyle)};
    } else if (tag == QLatin1String(kTodoTag)) {
        TodoRecord r;
        read = ReadToDo(files, key, r);
        if (read == isam::code::Ok) item = {MsgKind::ToDo, PackToDo(r), ItemDescription(r)};
    } else if (tag == u"1" || tag == u"2") {
        PhoneRecord r;
        if (ReadListing(files, key, r, true))
            item = {MsgKind::Listing, PackListing(r), ItemDescription(r)};
    }
    // A record that is no longer there is an ordinary outcome and stays quiet; the caller sees it
    // as kind 0.
    if (read != isam::code::Ok && read != isam::code::NoRecord) ShowDbError(files.host, read);
    return item;
}

int RemoveSentItem(CalendarFiles& files, const QString& tag, const QString& key) {
    // Both book tags lead to the one phone file, and so does any tag other than the first two;
    // pass only a tag for which PackStoredItem gave an item.
    const isam::Handle handle = tag == QLatin1String(kApptTag)   ? files.appt
                                : tag == QLatin1String(kTodoTag) ? files.todo
                                                                 : files.phone;
    // The deletion cannot be undone here, so for a move it belongs after SendToUsers has reported
    // success.
    const int deleted = DeleteRecord(files, handle, key);
    if (deleted != isam::code::Ok) ShowDbError(files.host, deleted);
    return deleted;
}

MessageView ReadMessage(const NetMessage& message, int timeStyle, const QDate& today) {
    MessageView view;
    view.kind = message.Msg_Kind;
    view.kindText = MessageKindText(message.Msg_Kind);
    view.from = message.Sender + QStringLiteral(" @ ") +
                FormatSerial(message.Sent_At, QStringLiteral("General Date"));
    view.to = message.Recipient;
    view.comment = message.Reply_Text;
    // ReplyInProgress has a kind text but is refused here all the same, since it marks a reply
    // still being written and not a message to show.
    if (view.kindText.isEmpty() || message.Msg_Kind == MsgKind::ReplyInProgress)
        return Unreadable(view, QStringLiteral("it is of no kind this program knows."));
    // The lengths are checked before any parsing, so an oversized payload is turned away without
    // being worked through.
    if (message.Payload.size() > kMaxMessageText || message.Reply_Text.size() > kMaxMessageText ||
        message.Sender.size() > kMaxMessageText)
        return Unreadable(view, QStringLiteral("it is too long."));

    RequestParseOptions options;
    options.timeStyle = timeStyle;
    options.today = today;
    options.repeatTypes = RepeatTypes();
    // A request can describe a whole series, but the Pack functions send one item only. Both
    // conditions are needed: the repeat type must be "No Repeat" and the range must cover a single
    // day.
    const auto single = [](const QString& repeatType, const QDate& first, const QDate& through) {
        return repeatType.compare(QLatin1String(kNoRepeat), Qt::CaseInsensitive) == 0 &&
               first == through;
    };
    // An empty `problem` means success throughout. Each later check runs only while it is empty,
    // so the first reason found is the one shown, and `request` is not used after a failed parse.
    QString problem;
    switch (message.Msg_Kind) {
        case MsgKind::Appointment: {
            ApptRequest request;
            problem = ParseApptRequest(message.Payload, options, request);
            if (problem.isEmpty() && request.record.Type != ApptType::Appt)
                problem = QStringLiteral("it holds no appointment.");
            if (problem.isEmpty() && !single(request.repeatType, request.first, request.through))
                problem = QStringLiteral("it holds a series, not one appointment.");
            // The description is built from the parsed request rather than the raw payload, so the
            // person sees the values as the reader understood them.
            if (problem.isEmpty())
                view.description = FormatDate(request.first, QStringLiteral("Medium Date")) +
                                   QStringLiteral(" from ") + request.record.Start_Time +
                                   QStringLiteral(" to ") + request.record.End_Time +
                                   QStringLiteral("\r\n") + request.record.Description;
            break;
        }
        case MsgKind::ToDo: {
            TodoRequest request;
            problem = ParseTodoRequest(message.Payload, options, request);
            if (problem.isEmpty() && !single(request.repeatType, request.first, request.through))
                problem = QStringLiteral("it holds a series, not one to-do item.");
            if (problem.isEmpty())
                view.description = FormatDate(request.first, QStringLiteral("Medium Date")) +
                                   QStringLiteral(" Priority ") + request.record.Priority +
                                   QStringLiteral("\r\n") + request.record.Description;
            break;
        }
        case MsgKind::Listing: {
            PhoneRecord listing;
            problem = ParsePhoneRequest(message.Payload, listing);
            if (problem.isEmpty()) view.description = listing.Name_as_Listed;
            break;
        }
        default:
            break;  // notes, confirmations and rejections carry their text alone
    }
    return problem.isEmpty() ? view : Unreadable(view, problem);
}

}  // namespace oravel
