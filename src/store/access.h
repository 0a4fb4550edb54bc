#pragma once
// How the program uses the storage engine: the busy retry every shared read and write goes
// through, the fixed texts of failures, and opening (or creating) the file sets of the open
// calendar set.

#include <QString>
#include <utility>

#include "platform/host/host.h"
#include "platform/isam/isam.h"
#include "store/settings.h"

namespace oravel {

// The open calendar set as the store procedures see it: where its files are, the database
// mode every open uses, and the program's handles of its file sets. The main window owns one
// and passes it by reference.
struct CalendarFiles {
    CalendarFiles(isam::Engine& e, Host& h) : engine(e), host(h) {}

    isam::Engine& engine;
    Host& host;
    // The configuration, data and yellow-pages directories (ending with "/"; an empty
    // yellow-pages directory means the data directory) and the book shown.
    SettingsPlace place;
    int dbMode = isam::Read_Write_Shared;
    isam::Handle appt = isam::kNoHandle;
    isam::Handle todo = isam::kNoHandle;
    isam::Handle phone = isam::kNoHandle;  // the telephone book shown (White or Yellow Pages)
    // Set when OpenOrCreate has just made the appointment file of a new set: the set's other
    // files are then made without a question. OpenCalendarSet clears it when it is done, so a
    // file that goes missing later is asked about.
    bool creatingSet = false;

    // The directory of the Yellow Pages.
    QString YellowDir() const {
        return place.yellowDir.isEmpty() ? place.dataDir : place.yellowDir;
    }
    // The program's handle of a file set, by its name ("appt", "todolist", "phonebk",
    // "yphonebk"; any letter case); nullptr for other sets.
    isam::Handle* HandleOf(const QString& setName);
};

// The text shown for a failed storage operation: the code's fixed text, then on a line of its
// own the engine's words on the file and the cause of the last such failure, when it left any.
QString DbErrorText(int code);
// Shows DbErrorText(code) in a message box: the one way a storage failure reaches the user.
// Another `style` (MsgStyle) only for a graver kind, such as damage found in a file.
void ShowDbError(Host& host, int code, int style = MsgStyle::Information);

// Calls `operation` until it answers something other than busy, letting window events run
// between attempts under the four-arrow pointer. There is no limit: another user's lock is
// always short, and the user keeps a live window meanwhile.
template <typename Operation>
[[nodiscard]] int RetryWhileBusy(Host& host, Operation&& operation) {
    int result = operation();
    while (result == isam::code::Busy) {
        host.ProcessEventsFor(2);
        host.SetPointer(Pointer::FourArrow);
        result = operation();
        host.SetPointer(Pointer::Default);
    }
    return result;
}

// Flushes `handle` after a write through it that answered `written`: the write's code when it
// failed (nothing to flush then), else the flush's, retried while busy. A change is made only
// once it is on disk, so a failed flush is the write's failure, to be shown like any other.
[[nodiscard]] int FlushAfterWrite(CalendarFiles& files, isam::Handle handle, int written);

// Closes a handle opened only to look at a file set, that wrote nothing: a failed close loses
// nothing then, and is not worth a word to the person.
void CloseAfterLooking(isam::Engine& engine, isam::Handle handle);

// Opens the file set `name` (a full path without extension) in the current database mode,
// falling back to exclusive read/write once when sharing is refused. Every successful open of
// an existing set runs the version check; a set rebuilt by it keeps its files' access rights.
// A missing set:
// - "appt" starts a new calendar set: its description is asked until one is given (Cancel
//   ends the program);
// - "todolist", "phonebk" or "yphonebk" of a new set (see `creatingSet`; or of a directory
//   that holds no appointment file yet) is created without a word; of an existing set it is
//   named and the person asked whether to create it empty (default No; with read-only access
//   it is refused) - a moved file or an unmounted drive must not turn into an empty file;
// - any other set (the documents, "infodocs") is created without a word;
// - a symbolic link in its place that points nowhere is named and never replaced.
// A refusal is code 13 with nothing created. Returns the engine's code (for a new set, also of
// writing its notes); `handle` is valid only on code 0.
int OpenOrCreate(CalendarFiles& files, const QString& name, isam::Handle& handle,
                 const QString& format);

// Creates the file set `name` and gives its files the rights of new files of their directory
// (platform/fs/file_modes.h). A symbolic link pointing nowhere in place of one of its files is
// never replaced: code 4 then. The engine's code otherwise.
int CreateFileSet(isam::Engine& engine, const QString& name, int keySize, int blockSize,
                  const QString& format);

// Deletes the files of `directory` matching a wildcard pattern such as "*.isf", without regard
// to letter case.
void DeleteMatchingFiles(const QString& directory, const QString& pattern);

}  // namespace oravel
