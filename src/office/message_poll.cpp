/*
 * Turns one stored message into one decision a poll: a poll opens the node file, refreshes the
 * set's own directory entry, finds the next message, shows it, then stores, deletes and answers it
 * as the choice requires. Two members carry the state between polls. passedKey_ is the place in
 * the current round, set when a message has to stay in the file and cleared when a round ends;
 * pausedUntil_ holds polls off after a Later choice. The order store, delete, acknowledge matters
 * throughout, because a message whose delete fails comes round again and StoreItem must then
 * recognise what it stored before.
 */
#include "office/message_poll.h"

#include <QFile>
#include <QLockFile>

#include "days/alarm_logic.h"
#include "days/day_lists.h"
#include "days/recurrence.h"
#include "phonebook/phone_pane_logic.h"
#include "platform/fs/atomic_file.h"
#include "platform/text/datetext.h"
#include "requests/request_logic.h"
#include "store/record_ops.h"

namespace oravel {

namespace {

// Messages of one kind to one set differ in their moment only; the widest a round looks at
// before it takes the rest to be someone else's is plenty for a busy office.
constexpr int kMaxForeignRecords = 1000;

// Reads one record through index 0 with the given positioning operation, retrying while the file
// is busy. False covers any code but Ok, so a caller cannot tell the end of the keys from a read
// failure.
bool ReadNodeRecord(const NodePlace& place, isam::Handle node, int operation,
                    const QString& searchKey, QString& key, NetMessage& message) {
    QString indexKey;
    isam::Fields fields;
    if (RetryWhileBusy(place.host, [&] {
            return place.engine.VMXGet(node, 0, operation | isam::op::FillRecord, searchKey,
                                       indexKey, key, fields);
        }) != isam::code::Ok)
        return false;
    // The callers reuse one message across several reads, so it is reset first; otherwise a field
    // absent from this record would keep its value from the one before.
    message = {};
    FromFields(fields, message);
    return true;
}

// Ok means that the delete and the flush both succeeded. The code of a failed delete is passed on
// unchanged, since the claim in Poll tells NoRecord from the other failures.
int DeleteMessage(const NodePlace& place, isam::Handle node, const QString& key) {
    const int deleted =
        RetryWhileBusy(place.host, [&] { return place.engine.VMXDelete(node, key); });
    if (deleted != isam::code::Ok) return deleted;
    return RetryWhileBusy(place.host, [&] { return place.engine.VMXFlush(node); });
}

// SaveReceivedNote recognises a note already kept by searching the file for exactly this text.
// Changing the layout would make a note that is delivered again after the change count as new and
// be appended a second time.
QString NoteBlock(const NetMessage& note) {
    return QStringLiteral("Note from: ") + note.Sender + QStringLiteral(" - ") +
           FormatSerial(note.Sent_At, QStringLiteral("General Date")) + QStringLiteral("\r\n") +
           note.Reply_Text + QStringLiteral("\r\n");
}

// A null timeStyle counts as style 0. Today is taken from the host's clock, the same one the rest
// of the poll uses.
RequestParseOptions ParseOptions(const PollContext& context) {
    RequestParseOptions options;
    options.timeStyle = context.timeStyle ? *context.timeStyle : 0;
    options.today = context.files.host.Now().date();
    options.repeatTypes = RepeatTypes();
    return options;
}

}  // namespace

bool SaveReceivedNote(const QString& dataDir, const NetMessage& note) {
    const QString path = NormalizeDir(dataDir) + QLatin1String(kNotesFile);
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    // Waits up to 10 seconds for another program to finish; a lock older than 30 seconds counts as
    // left over. The lock is held until the function returns, so the file cannot change between
    // the read and the rewrite by another program that takes the same lock.
    if (!lock.tryLock(10000)) return false;
    QByteArray content;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) return false;
        content = existing.readAll();
        existing.close();
    }
    const QByteArray block = NoteBlock(note).toUtf8();
    // A note found whole counts as saved, which lets the caller go on to delete its message.
    // Sender, formatted moment and text must all match.
    if (content.contains(block)) return true;
    return WriteFileAtomically(path, content + block);
}

MessagePoll::MessagePoll(PollContext context, EventShower show)
    : context_(std::move(context)), show_(std::move(show)) {}

// A default QDateTime is invalid, which stands for no pause. The comparison is strict, so polling
// resumes at the very moment the pause ends.
bool MessagePoll::Paused() const {
    return pausedUntil_.isValid() && context_.files.host.Now() < pausedUntil_;
}

// The loop ends because each message shown is deleted, passed over through passedKey_, or followed
// by a pause that makes the next Poll return false.
void MessagePoll::CheckNow() {
    pausedUntil_ = {};
    passedKey_.clear();
    while (Poll()) {
    }
}

bool MessagePoll::NextMessage(const NodePlace& place, isam::Handle node, const QString& name,
                              QString& key, NetMessage& message) {
    // The bracket closes the name: for a set "Ann" the prefix is "Ann[", which a key starting
    // "Annex[" does not match.
    const QString prefix = name + u'[';
    const QString from = passedKey_.isEmpty() ? prefix : passedKey_;
    QString found;
    // The exact read places the position at `from`, or before the first key after it when
    // there is none (the passed message may have gone meanwhile).
    (void)ReadNodeRecord(place, node, isam::op::Exact, from, found, message);
    for (int i = 0; i < kMaxForeignRecords; ++i) {
        // Next moves off the position set by the exact read, so a passed message is not returned
        // again. When the prefix runs out the read fails, and Poll takes that as the end of the
        // round.
        if (!ReadNodeRecord(place, node, isam::op::Next | isam::op::KeyBeginsWith, prefix, found,
                            message))
            return false;
        // A key of this name that holds something else is passed over, never shown.
        if (message.Msg_Kind != MsgKind::DirectoryEntry &&
            message.Recipient.compare(name, Qt::CaseInsensitive) == 0) {
            key = found;
            return true;
        }
    }
    return false;
}

// Yes means that the message may be deleted, either because its item is stored now or was there
// already, or because its kind stores nothing. Poll treats Refused and Failed alike and leaves the
// message in the file.
MessagePoll::Stored MessagePoll::StoreItem(const NetMessage& message, const QString& comment) {
    CalendarFiles& files = context_.files;
    RequestOutcome outcome;
    switch (message.Msg_Kind) {
        case MsgKind::Appointment: {
            ApptRequest request;
            if (!ParseApptRequest(message.Payload, ParseOptions(context_), request).isEmpty())
                return Stored::Refused;
            // Stored already (by this program before it was stopped, or by another copy of
            // this set): the slot holds this very appointment.
            ApptRecord there;
            // Type, end time, description and notes must all agree with the record under the
            // requested key. If one differs, the slot belongs to something else and AddAppointment
            // decides what happens.
            if (ReadAppt(files, request.key, there) == isam::code::Ok &&
                there.Type == request.record.Type && there.End_Time == request.record.End_Time &&
                there.Description == request.record.Description &&
                there.Notes == request.record.Notes)
                return Stored::Yes;
            outcome = context_.requests.AddAppointment(message.Payload);
            break;
        }
        case MsgKind::ToDo:
            // Written under its own key, so a second write replaces the first.
            outcome = context_.requests.AddToDo(message.Payload);
            break;
        case MsgKind::Listing: {
            PhoneRecord listing;
            if (!ParsePhoneRequest(message.Payload, listing).isEmpty()) return Stored::Refused;
            PhoneRecord there;
            if (ReadListing(files, listing.Name_as_Listed, there, false)) {
                // The default number and the four labels are taken from the stored listing before
                // comparing, so a difference in these alone does not make the listing look new.
                // The merged copy serves only the comparison; AddListing is given the original
                // payload.
                listing.Dial_Number = there.Dial_Number;
                listing.Car_Label = there.Car_Label;
                listing.Fax_Label = there.Fax_Label;
                listing.Pager_Label = there.Pager_Label;
                listing.Other_Label = there.Other_Label;
                if (there == listing) return Stored::Yes;
            }
            outcome = context_.requests.AddListing(message.Payload);
            break;
        }
        case MsgKind::Note: {
            NetMessage note = message;
            note.Reply_Text = comment;
            if (SaveReceivedNote(files.place.dataDir, note)) return Stored::Yes;
            files.host.Message(QStringLiteral("The note could not be saved in ") +
                                   QLatin1String(kNotesFile) +
                                   QStringLiteral(".  It stays in the node file for later."),
                               MsgStyle::Exclamation);
            return Stored::Failed;
        }
        default:
            return Stored::Yes;  // confirmations and rejections store nothing
    }
    if (outcome.accepted) return Stored::Yes;
    // Shown only when the request logic has not already told the person itself, so a refusal is
    // not announced twice.
    if (!outcome.shown && !outcome.message.isEmpty())
        files.host.Message(outcome.message, MsgStyle::Information);
    return Stored::Refused;
}

// Handles at most one message. False means nothing was shown, and it ends the loop in CheckNow.
bool MessagePoll::Poll() {
    if (Paused()) return false;
    CalendarFiles& files = context_.files;
    const NodePlace place{files.engine, files.host, NormalizeDir(context_.nodeDir),
                          files.place.dataDir};
    isam::Handle node = isam::kNoHandle;
    if (OpenNodeFile(place, node) != isam::code::Ok) return false;
    // Closes the node file on every return below. It is declared only after the open succeeded,
    // and the file stays open while the person decides in the window.
    struct Closer {
        isam::Engine& engine;
        isam::Handle& node;
        ~Closer() { CloseAfterLooking(engine, node); }
    } closer{files.engine, node};

    const QString name = context_.setName ? context_.setName() : QString();
    if (name.isEmpty()) {
        files.host.Message(
            "Oravel is not set up correctly.  Please go to PREFERENCES SETUP, Click on MORE "
            "OPTIONS and fill in the 'Name to Identify this Calendar Set.  Thank you.");
        return false;
    }

    // Last seen: the own entry's moment, or the entry itself when it is missing.
    const Registration registration = RegisterSet(place, node, name);
    if (registration == Registration::NameTaken || registration == Registration::NoName)
        return false;
    // A failed registration is reported like a failed last-seen write, but the poll still goes on
    // to look for messages.
    int stamped = registration == Registration::Failed ? isam::code::IoError : isam::code::Ok;
    QString found;
    NetMessage entry;
    if (registration == Registration::Present &&
        ReadNodeRecord(place, node, isam::op::Exact, DirectoryEntryKey(name), found, entry)) {
        entry.Sent_At = SerialFromDateTime(files.host.Now());
        stamped = RetryWhileBusy(files.host, [&] {
            return files.engine.VMXPut(node, DirectoryEntryKey(name), ToFields(entry),
                                       isam::put::ReplaceOnly);
        });
    }
    // A node file that takes no writes is said once, not at every poll, until it takes them
    // again.
    if (stamped != isam::code::Ok && !isam::RefusesRecord(stamped) && stamped != stampFailureShown_)
        ShowDbError(files.host, stamped);
    // With IoError at two polls running, the first shows it and stores it here, and the second
    // finds it equal and stays silent. A success in between overwrites it, so the next failure is
    // shown again. Codes for which RefusesRecord holds are neither shown nor remembered.
    stampFailureShown_ = isam::RefusesRecord(stamped) ? stampFailureShown_ : stamped;

    QString key;
    NetMessage message;
    if (!NextMessage(place, node, name, key, message)) {
        passedKey_.clear();  // the round is over; the next starts from the first again
        return false;
    }

    const MessageView view =
        ReadMessage(message, context_.timeStyle ? *context_.timeStyle : 0, files.host.Now().date());
    if (context_.sound) RingAlarmSound(files.host, context_.sound());
    const EventChoice choice = show_(view, message);

    // Leaves the message in the file and makes the next search start after it.
    auto keep = [&] { passedKey_ = key; };
    auto post = [&](NetMessage reply) {
        const int posted = PostMessage(place, node, reply);
        const int flushed =
            posted == isam::code::Ok
                ? RetryWhileBusy(files.host, [&] { return files.engine.VMXFlush(node); })
                : posted;
        if (flushed != isam::code::Ok) ShowDbError(files.host, flushed);
    };
    // Deletes the message; true when this program's delete removed it (the claim).
    auto claim = [&] {
        const int deleted = DeleteMessage(place, node, key);
        // The message is gone already, so there is nothing to pass over and no error to show;
        // returning false leaves the acknowledgement to whoever removed it.
        if (deleted == isam::code::NoRecord) return false;  // another copy settled it
        if (deleted != isam::code::Ok) {
            ShowDbError(files.host, deleted);
            keep();
            return false;
        }
        return true;
    };
    auto acknowledge = [&](int kind, const char* outcome) {
        NetMessage ack;
        ack.Msg_Flag = -1;
        ack.Msg_Kind = kind;
        ack.Reply_Text =
            view.description + QStringLiteral("\r\n\r\n") + view.kindText + QLatin1String(outcome);
        ack.Recipient = message.Sender;
        ack.Sender = name;
        post(ack);
    };

    // Here the button decides only whether the answer is sent: the note is stored and its message
    // deleted in either case.
    if (choice.kind == MsgKind::ReplyInProgress && message.Msg_Kind == MsgKind::Note) {
        // An answered note: the note read is kept in "enotes.txt" either way, then the answer
        // goes back (unless it was cancelled).
        if (StoreItem(message, message.Reply_Text) != Stored::Yes) {
            keep();
            return true;
        }
        if (!claim()) return true;
        if (choice.button == EventChoice::Accept) {
            NetMessage reply;
            reply.Msg_Flag = -1;
            reply.Msg_Kind = MsgKind::Note;
            reply.Reply_Text = choice.comment;
            reply.Recipient = message.Sender;
            reply.Sender = name;
            post(reply);
        }
        return true;
    }

    switch (choice.button) {
        case EventChoice::Accept: {
            if (!view.readable || StoreItem(message, message.Reply_Text) != Stored::Yes) {
                keep();
                return true;
            }
            if (afterStored) afterStored();
            // claim() must stay first in the condition, since it is what deletes the message; with
            // the flag tested first, messages that owe no acknowledgement would stay in the file.
            // Confirmations and rejections are not acknowledged themselves, or two sets could go
            // on answering each other.
            if (claim() && choice.flag == 3 && message.Msg_Kind != MsgKind::Confirmation &&
                message.Msg_Kind != MsgKind::Rejection)
                acknowledge(MsgKind::Confirmation, " was Confirmed!");
            return true;
        }
        case EventChoice::Reject:
            // Rejecting also deletes a message that could not be read, but then no rejection is
            // posted.
            if (claim() && choice.flag == 4 && view.readable)
                acknowledge(MsgKind::Rejection, " was Rejected!");
            return true;
        case EventChoice::Later:
            // After the pause the round starts again from the first message.
            passedKey_.clear();
            // Chosen at 10:00, this holds polls off until 10:30. The message was neither stored
            // nor deleted, so it is still there to be shown again.
            pausedUntil_ = files.host.Now().addSecs(kPauseMinutes * 60);
            return true;
    }
    return true;
}

}  // namespace oravel
