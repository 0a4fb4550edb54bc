#pragma once
// Messages between the calendar sets of one node directory: posting into the shared node file,
// the user lists and distribution lists there, packing an item to send, and reading a received
// message for the person. A received message is outside input: anyone who can write the shared
// directory can write it, so it is only ever read with the request checks, never run, and
// nothing in it names a file.

#include <QString>
#include <QStringList>

#include "store/access.h"
#include "store/node_rename.h"
#include "store/records.h"

namespace oravel {

// The kind texts of the Event Notification window ("An appointment", "An uNote", ...); empty for
// a kind that is no message.
QString MessageKindText(int kind);

// Writes `message` into the open node file: `Sent_At` is stamped with the host's clock and the
// key built from it. A key taken by an earlier message of the same moment moves the stamp on by
// the key's least step, so a message is never written over another. The engine's code.
[[nodiscard]] int PostMessage(const NodePlace& place, isam::Handle node, NetMessage& message);

// What sending to several users did.
struct SendResult {
    int posted = 0;             // messages written
    int code = isam::code::Ok;  // the first failure, else 0
};
// Posts a copy of `message` (Sender set to `ownName`) to every name of `users` except `ownName`
// itself (letter case ignored) and the distribution lists ("[...]"), through the node file of
// `place`, opened (created) and flushed here. A failure is shown.
SendResult SendToUsers(const NodePlace& place, const QString& ownName, const QStringList& users,
                       const NetMessage& message);

// The lines of a user list (see ReadUserList): from the node file, or with `Node Filter` "1"
// from "Filters.lst" of the configuration directory.
QStringList UserLines(const CalendarFiles& files, const QString& nodeDir, const QString& ownName,
                      bool leaveOwnOut);

// The member names of a distribution list's member text ("Ann|Bob|"), whole names only.
QStringList ListMembers(const QString& memberText);
// The member text of names: each name followed by "|". A name holding "|" would split into
// two members, so such names are left out.
QString MemberText(const QStringList& names);

// Deletes the directory entries (set names, or "[list]" lines' keys) named; the engine's first
// failure (shown), else 0. Names not there are passed over.
int DeleteDirectoryEntries(const NodePlace& place, const QStringList& keys);
// Writes the distribution list `name` with its members; the engine's code (shown on failure).
int MakeDistributionList(const NodePlace& place, const QString& name, const QStringList& members);

// The payloads of items sent to other sets: the add request texts of the scripting interface,
// each field followed by "|". Dates are written as ISO dates, which every locale reads alike. A
// "|" inside a field would shift every field after it, so it is sent as "/"; control characters
// other than line breaks and tabs in notes are dropped, as the request reader refuses them.
QString PackAppointment(const ApptRecord& r);
QString PackToDo(const TodoRecord& r);
QString PackListing(const PhoneRecord& r);
// The description a sender is asked about ("Copying " + this): the item's first lines.
QString ItemDescription(const ApptRecord& r, int timeStyle);
QString ItemDescription(const TodoRecord& r);
QString ItemDescription(const PhoneRecord& r);

// An item of the open set, read and packed to be sent.
struct PackedItem {
    int kind = 0;  // MsgKind::Appointment, ToDo or Listing; 0 when nothing was read
    QString payload;
    QString description;
};
// Reads the item a drag carries (the source list's tag: "Appt", "Todolist", "1" or "2" for the
// book shown; and its key) from the open set and packs it. A failed read is shown; an item
// that is not there gives kind 0.
PackedItem PackStoredItem(CalendarFiles& files, const QString& tag, const QString& key,
                          int timeStyle);
// Deletes the item sent by a move from the open set; the engine's code (shown on failure).
int RemoveSentItem(CalendarFiles& files, const QString& tag, const QString& key);

// A received message as the Event Notification window shows it.
struct MessageView {
    int kind = 0;
    QString kindText;  // the request line
    QString from;      // sender + " @ " + the moment sent
    QString to;
    QString description;  // empty and hidden for notes, confirmations and rejections
    QString comment;      // Reply_Text
    bool readable = true;
    QString problem;  // why it is unreadable
};
// Longest payload or text of a message read; a message is a record, not a file.
inline constexpr qsizetype kMaxMessageText = 256 * 1024;

// Reads `message` with the request checks of its kind; an unreadable one (unknown kind, too
// long, a payload the checks refuse, a series where a single item is all a sender packs) says
// why in `problem`. A date without a year is of the year of `today`.
MessageView ReadMessage(const NetMessage& message, int timeStyle, const QDate& today);

}  // namespace oravel
