/*
 * Carries out record work on the book open as `files.phone` and shows each engine failure to the
 * user as it happens, so callers get only the outcome. Listings are read whole into a
 * `PhoneRecord`, turned back into fields for a write, and found by name. Batch work goes on past a
 * listing that fails, and a flush follows the writes or deletions. A move runs in two passes,
 * writing the other book first and deleting from this one afterwards.
 */
#include "phonebook/phone_pane_logic.h"

#include "phonebook/address_block.h"
#include "phonebook/phone_entry_logic.h"
#include "store/calendar_sets.h"
#include "store/record_ops.h"

namespace oravel {

namespace code = isam::code;

bool ReadListing(CalendarFiles& files, const QString& name, PhoneRecord& record,
                 bool reportMissing) {
    // Read into a local first, so the caller's `record` keeps its old content when the read fails.
    PhoneRecord read;
    const int result = ReadPhoneEntry(files, name, read);
    if (result == code::Ok) {
        record = read;
        return true;
    }
    if (result == code::NoRecord || result == code::BadHandle) {
        if (reportMissing)
            files.host.Message(kCannotLocateListingText, MsgStyle::Ok + MsgStyle::Information);
    } else {
        ShowDbError(files.host, result);
    }
    return false;
}

QString PreferredNumberOf(const PhoneRecord& record) {
    // Values outside 2 to 6, such as 0, 1 or 9, give the business number. The chosen number is
    // returned even when empty, with no fallback to another.
    switch (record.Dial_Number) {
        case 2:
            return record.Home_Phone;
        case 3:
            return record.Car_Phone;
        case 4:
            return record.Fax_Phone;
        case 5:
            return record.Pager_Phone;
        case 6:
            return record.Other_Phone;
        default:
            return record.Business_Phone;
    }
}

QString AddressCopyText(const PhoneRecord& record, bool primary, bool withSalutation, int format) {
    QString text = FormatAddressBlock(record, primary, "\r\n", format);
    if (withSalutation && !record.Salutation.isEmpty())
        text += "\r\n\r\n" + record.Salutation + ":" + "\r\n";
    return text;
}

namespace {

// Flushes `handle`; false, after showing why, when it failed.
bool Flushed(CalendarFiles& files, isam::Handle handle) {
    const int result = FlushFile(files, handle);
    if (result == code::Ok) return true;
    ShowDbError(files.host, result);
    return false;
}

}  // namespace

QStringList DeleteListings(CalendarFiles& files, const QStringList& names) {
    QStringList gone;
    bool deleted = false;
    for (const QString& name : names) {
        const int result = RemoveRecord(files, files.phone, name);
        // A listing someone else removed meanwhile is gone as well.
        if (result == code::Ok || result == code::NoRecord) {
            // Only a real deletion calls for a flush: if each name answers NoRecord, all are
            // returned in `gone` but nothing is flushed.
            deleted = deleted || result == code::Ok;
            gone << name;
        } else {
            ShowDbError(files.host, result);
        }
    }
    if (deleted) Flushed(files, files.phone);
    return gone;
}

QStringList MoveListings(CalendarFiles& files, const QStringList& names, int toBook, bool copy) {
    isam::Handle other = isam::kNoHandle;
    int result = OpenBookHandle(files, toBook, other);
    if (result != code::Ok) {
        ShowDbError(files.host, result);
        return {};
    }
    QStringList written;
    for (const QString& name : names) {
        PhoneRecord record;
        if (!ReadListing(files, name, record, true)) continue;
        // InsertOnly makes the engine refuse a key the other book already holds, so that listing
        // is not overwritten and stays out of `written`.
        result =
            PutRecord(files, other, record.Name_as_Listed, ToFields(record), isam::put::InsertOnly);
        if (result == code::Duplicate)
            files.host.Message(kUnableToMoveText, MsgStyle::Information);
        else if (result != code::Ok)
            ShowDbError(files.host, result);
        else
            written << name;
    }
    const bool safe = Flushed(files, other);
    result = CloseFile(files, other);
    if (result != code::Ok) ShowDbError(files.host, result);
    // A copy returns an empty list even when it succeeds, since no line leaves the book shown.
    if (copy || !safe) return {};

    QStringList moved;
    // Only names written above are deleted: with A, B and C where B was a duplicate, A and C go
    // and B stays.
    for (const QString& name : written) {
        result = RemoveRecord(files, files.phone, name);
        if (result == code::Ok)
            moved << name;
        else
            ShowDbError(files.host, result);
    }
    if (!moved.isEmpty()) Flushed(files, files.phone);
    return moved;
}

bool WriteListingNotes(CalendarFiles& files, const QString& name, const PhoneRecord& edited,
                       const QString& notes) {
    if (notes == edited.Notes) return true;
    // When the listing cannot be read again, the one edited is written: the write that follows
    // tells a failure of the book.
    PhoneRecord record;
    if (ReadPhoneEntry(files, name, record) != code::Ok) record = edited;
    record.Notes = notes;
    const isam::Fields fields = ToFields(record);
    int result =
        PutRecord(files, files.phone, record.Name_as_Listed, fields, isam::put::ReplaceOnly);
    // The listing can be missing here because `record` fell back to `edited`, or because it was
    // removed between the read and this write; ReplaceOnly then finds nothing, and a plain Write
    // stores it.
    if (result == code::NoRecord)
        result = PutRecord(files, files.phone, record.Name_as_Listed, fields, isam::put::Write);
    if (result != code::Ok) {
        ShowDbError(files.host, result);
        return false;
    }
    return Flushed(files, files.phone);
}

}  // namespace oravel
