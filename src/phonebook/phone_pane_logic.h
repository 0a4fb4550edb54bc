#pragma once
// What the telephone pane of the main window does with records, without any widget: reading a
// listing of the book shown, deleting listings, moving or copying them into the other book,
// writing a listing's notes back, and the texts taken from a listing. The pane asks first and
// shows the outcome; every failure is shown here, through ShowDbError unless it has a text of
// its own.

#include <QString>
#include <QStringList>

#include "store/access.h"
#include "store/records.h"

namespace oravel {

inline constexpr char kCannotLocateListingText[] = "Cannot Locate Listing in DataBase";
inline constexpr char kUnableToMoveText[] =
    "Unable to move entry!  It may already be in the destination file";

// Reads the listing `name` of the book shown (files.phone) into `record`; true when found. A
// listing that is not there (nor is a name or an open book) is told with
// kCannotLocateListingText when `reportMissing`; a failure of the read is always shown.
[[nodiscard]] bool ReadListing(CalendarFiles& files, const QString& name, PhoneRecord& record,
                               bool reportMissing);

// The number the listing's `Dial_Number` prefers: business when unset.
QString PreferredNumberOf(const PhoneRecord& record);

// What "Copy Address" puts on the clipboard: the primary or secondary address block in the
// address format `format`, lines ended by CR LF, then with `withSalutation` (and a salutation
// stored) a blank line and the salutation with a colon.
QString AddressCopyText(const PhoneRecord& record, bool primary, bool withSalutation, int format);

// Deletes the listings `names` from the book shown and flushes it when one was deleted. Returns
// the names no longer in the book, whose lines go: deleted now, or by someone else before. A
// listing that could not be deleted is shown and stays.
[[nodiscard]] QStringList DeleteListings(CalendarFiles& files, const QStringList& names);

// Moves, or with `copy` copies, the listings `names` of the book shown into book `toBook`
// (kWhitePages or kYellowPages), whole. A listing already in that book stays where it was
// (kUnableToMoveText). The moved listings leave the book shown only once the other book has
// been flushed, so a failure there loses none. Returns the names deleted from the book shown.
[[nodiscard]] QStringList MoveListings(CalendarFiles& files, const QStringList& names, int toBook,
                                       bool copy);

// Writes `notes` into the listing `name` as it is stored now, so that changes another user made
// meanwhile stay; `edited` (the listing as read before editing) is put back with them when the
// listing has been removed meanwhile, rather than the text lost. Notes equal to those of
// `edited` write nothing. The book is flushed. False after a failure, which is shown; a write
// that failed leaves the stored listing as it was.
bool WriteListingNotes(CalendarFiles& files, const QString& name, const PhoneRecord& edited,
                       const QString& notes);

}  // namespace oravel
