#include "store/access.h"

#include <QDir>
#include <QFileInfo>

#include "store/conversion.h"
#include "store/records.h"

namespace oravel {

isam::Handle* CalendarFiles::HandleOf(const QString& setName) {
    const QString name = setName.toLower();
    if (name == kApptSet) return &appt;
    if (name == kTodoSet) return &todo;
    if (name == kPhoneSet || name == kYPhoneSet) return &phone;
    return nullptr;
}

QString DbErrorText(int code) {
    switch (code) {
        case 1:
            return "Oravel Cannot Retrieve this Record.";
        case 2:
            return "Update Violation!  Check for a Duplicate Record.";
        case 3:
            return "DataBase Access Error!  Check your NETWORK SETUP parameters.";
        case 4:
        case 5:
        case 8:
        case 9:
        case 13:
        case 14:
            return "DataBase Error Opening/Closing Files.";
        case 6:
            return "Invalid Key Value Specified - This record is inaccessable!";
        case 11:
            return "Not Enough Disk Space to Open Files.";
        default:
            return "VIS_OTHER_ERROR!  Try Restarting Windows.";
    }
}

void DeleteMatchingFiles(const QString& directory, const QString& pattern) {
    QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    // Without QDir::CaseSensitive the name filter ignores letter case.
    const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) dir.remove(name);
}

namespace {

// Opens in the current mode; when sharing is refused, lowers the program's mode to exclusive
// read/write once and tries again.
int OpenWithFallback(CalendarFiles& files, const QString& name, isam::Handle& handle) {
    int result = RetryWhileBusy(
        files.host, [&] { return files.engine.VMXOpen(name, 0, files.dbMode, handle); });
    if (result == isam::code::AccessRefused) {
        files.dbMode = isam::Read_Write_Exclusive;
        result = RetryWhileBusy(
            files.host, [&] { return files.engine.VMXOpen(name, 0, files.dbMode, handle); });
    }
    return result;
}

QString DescriptionPrompt(const QString& dataDir) {
    return "Oravel has not located any data files in the directory, " + dataDir.toUpper() +
           "\n\nSo that we may properly create a New Calendar Set, please enter a description "
           "for the data.\n\neg.  John Smith's Data";
}

}  // namespace

int OpenOrCreate(CalendarFiles& files, const QString& name, isam::Handle& handle,
                 const QString& format) {
    handle = isam::kNoHandle;
    int result = OpenWithFallback(files, name, handle);
    if (result == isam::code::Ok) {
        CheckVersion(files, name, handle);
        return result;
    }
    if (result != isam::code::Missing) return result;

    // Only the set's own name decides: a data directory whose path happens to contain
    // "appt" must not make every file set ask for a description.
    const bool isAppointments = QFileInfo(name).fileName().contains(kApptSet, Qt::CaseInsensitive);
    QString description;
    if (isAppointments) {
        const auto answer = files.host.Input(DescriptionPrompt(files.place.dataDir));
        if (!answer || answer->isEmpty()) throw EndProgram("no description for a new calendar set");
        description = *answer;
    }
    result = files.engine.VMXCreate(name, 125, 8192, 0, 0, format);
    if (result != isam::code::Ok) return result;
    DeleteMatchingFiles(files.place.dataDir, "*.isf");

    // The notes are written through a handle of our own: in a read-only database mode the
    // program's handle cannot write, and a set left without its "Version" note would be taken
    // for an old one at the next start.
    auto writeNotes = [&](isam::Handle h) {
        RetryWhileBusy(files.host,
                       [&] { return files.engine.VMXWriteNote(h, kVersionNote, kDataVersion); });
        if (isAppointments) {
            RetryWhileBusy(files.host,
                           [&] { return files.engine.VMXWriteNote(h, kOwnerNote, description); });
        }
    };
    isam::Handle writer = isam::kNoHandle;
    const bool notesWritten =
        isam::IsReadOnlyMode(files.dbMode) &&
        RetryWhileBusy(files.host, [&] {
            return files.engine.VMXOpen(name, 0, isam::Read_Write_Exclusive, writer);
        }) == isam::code::Ok;
    if (notesWritten) {
        writeNotes(writer);
        files.engine.VMXClose(writer);
    }
    result = OpenWithFallback(files, name, handle);
    if (result != isam::code::Ok) return result;
    if (!notesWritten) writeNotes(handle);
    return result;
}

}  // namespace oravel
