#include "store/calendar_set_open.h"

#include "store/calendar_sets.h"
#include "store/records.h"
#include "store/settings.h"

namespace oravel {

namespace {

// The password notes of the appointment file set and whether they could be read at all.
struct Protection {
    bool known = false;
    QString writePassword;
    QString readPassword;
    QString owner;
};

QString ReadNote(CalendarFiles& files, isam::Handle handle, const char* name) {
    QString value;
    const int result = RetryWhileBusy(files.host, [&] {
        value.clear();
        return files.engine.VMXReadNote(handle, QString::fromLatin1(name), value);
    });
    return result == isam::code::Ok ? value : QString();
}

Protection ReadNotes(CalendarFiles& files, isam::Handle handle) {
    return {true, ReadNote(files, handle, kWritePasswordNote),
            ReadNote(files, handle, kReadPasswordNote), ReadNote(files, handle, kOwnerNote)};
}

// Reads the notes through a read-only handle of its own. A set that does not exist yet is
// known to be unprotected; one that cannot be opened now is not known.
Protection ReadProtection(CalendarFiles& files, const QString& apptPath) {
    isam::Handle handle = isam::kNoHandle;
    auto open = [&](int mode) {
        return RetryWhileBusy(files.host,
                              [&] { return files.engine.VMXOpen(apptPath, 0, mode, handle); });
    };
    int result = open(isam::Read_Only_Shared);
    if (result != isam::code::Ok && result != isam::code::Missing)
        result = open(isam::Read_Only_Exclusive);
    if (result == isam::code::Missing) return {true, {}, {}, {}};
    if (result != isam::code::Ok) return {};
    Protection protection = ReadNotes(files, handle);
    CloseAfterLooking(files.engine, handle);
    return protection;
}

// Sets the database mode the passwords allow; true for read-only access.
bool ApplyAccess(CalendarFiles& files, const Protection& protection, const AskPassword& prompt) {
    if (protection.writePassword.isEmpty()) {
        files.dbMode = isam::Read_Write_Shared;
        return false;
    }
    const AccessResult access =
        CheckAccessPassword(files.host, files.place, protection.owner, protection.writePassword,
                            protection.readPassword, prompt);
    files.dbMode =
        access == AccessResult::ReadOnly ? isam::Read_Only_Shared : isam::Read_Write_Shared;
    return access == AccessResult::ReadOnly;
}

int CloseHandle(CalendarFiles& files, isam::Handle& handle) {
    if (handle == isam::kNoHandle) return isam::code::Ok;
    const int result = files.engine.VMXClose(handle);
    handle = isam::kNoHandle;
    return result;
}

OpenedSet OpenFiles(CalendarFiles& files, const AskPassword& prompt) {
    OpenedSet opened;
    const QString yellow = NormalizeDir(ReadSetting(files.place, Setting::YPhone));
    files.place.yellowDir = yellow.isEmpty() ? files.place.dataDir : yellow;
    const bool yellowShown = ReadSetting(files.place, Setting::Pages) == u"Yellow";

    const QString apptPath = files.place.dataDir + kApptSet;
    const Protection protection = ReadProtection(files, apptPath);
    opened.readOnly = ApplyAccess(files, protection, prompt);

    // A read-only password must never end in a writable mode, not even through the sharing
    // fallback of a refused open.
    auto opensAsAllowed = [&](int result) {
        if (result == isam::code::Ok && opened.readOnly && !isam::IsReadOnlyMode(files.dbMode))
            return isam::code::AccessRefused;
        return result;
    };

    int result = opensAsAllowed(OpenOrCreate(files, apptPath, files.appt, kApptFormat));
    if (result == isam::code::Ok && !protection.known) {
        // The notes could not be read before the set was opened: read them now, so a set that
        // was briefly locked is never taken for an unprotected one.
        const Protection late = ReadNotes(files, files.appt);
        if (!late.writePassword.isEmpty()) {
            CloseHandle(files, files.appt);
            opened.readOnly = ApplyAccess(files, late, prompt);
            result = opensAsAllowed(OpenOrCreate(files, apptPath, files.appt, kApptFormat));
        }
    }
    if (result == isam::code::Ok) {
        result = opensAsAllowed(
            OpenOrCreate(files, files.place.dataDir + kTodoSet, files.todo, kTodoFormat));
    }
    if (result == isam::code::Ok) {
        result = opensAsAllowed(
            OpenOrCreate(files, files.place.dataDir + kPhoneSet, files.phone, kPhoneFormat));
        CloseHandle(files, files.phone);
    }
    if (result == isam::code::Ok) {
        // Both books must exist, whichever is shown.
        isam::Handle yellowBook = isam::kNoHandle;
        result = opensAsAllowed(
            OpenOrCreate(files, files.place.yellowDir + kYPhoneSet, yellowBook, kPhoneFormat));
        CloseHandle(files, yellowBook);
    }
    if (result == isam::code::Ok) {
        result = opensAsAllowed(ShowBook(files, yellowShown ? kYellowPages : kWhitePages));
    }
    if (result != isam::code::Ok) {
        CloseCalendarSet(files);
        ShowDbError(files.host, result);
        opened.code = result;
        opened.owner.clear();
        return opened;
    }
    opened.owner = ReadNote(files, files.appt, kOwnerNote);
    opened.shownBook = files.place.shownBook;
    return opened;
}

}  // namespace

OpenedSet OpenCalendarSet(CalendarFiles& files, const QString& directory,
                          const AskPassword& prompt) {
    CloseCalendarSet(files);
    files.place.dataDir = NormalizeDir(directory);
    files.creatingSet = false;
    try {
        OpenedSet opened = OpenFiles(files, prompt);
        // Made or not, the set is complete now: a file missing later is asked about.
        files.creatingSet = false;
        return opened;
    } catch (...) {
        files.creatingSet = false;
        CloseCalendarSet(files);
        throw;
    }
}

ClosedSet CloseCalendarSet(CalendarFiles& files) {
    ClosedSet closed;
    closed.appt = CloseHandle(files, files.appt);
    closed.todo = CloseHandle(files, files.todo);
    closed.phone = CloseHandle(files, files.phone);
    return closed;
}

}  // namespace oravel
