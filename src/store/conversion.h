#pragma once
// Bringing file sets written by earlier versions into the current layouts, and rebuilding a
// set with recomputed keys on request ("reindex").

#include <QString>
#include <functional>

#include "store/access.h"

namespace oravel {

// Tests the "Version" note of a freshly opened file set and offers to rebuild old ones.
// `path` is the set's full path without extension, `handle` the program's handle of it (it may
// be replaced when the set is rebuilt). Ends the program (EndProgram) where a conversion
// requires it.
void CheckVersion(CalendarFiles& files, const QString& path, isam::Handle& handle);

// Copies the set `name` ("appt", "todolist", "phonebk" or "yphonebk") record by record into a
// freshly created set of the current layout in `targetDir`; when that is the data directory
// the copy replaces the original.
void RebuildFileSet(CalendarFiles& files, const QString& name, const QString& targetDir);

// Converts a White (book 1) or Yellow (book 2) Pages set of the 22-field layout field by field.
void ConvertOldPhoneBook(CalendarFiles& files, int book);

// How a reindex asks: 1 "from an earlier version", 2 "about to be reindexed", 3 silently,
// leaving the result under the temporary name.
enum ReindexMode { kReindexOldVersion = 1, kReindexOnRequest = 2, kReindexSilent = 3 };

// Running count of a reindex, for the status line of the window that asked for it.
using ReindexProgress = std::function<void(const QString& status)>;

// Rebuild a set with recomputed keys. `setName` is the set's full path without extension,
// `tempName` the scratch set's.
void ReindexAppointments(CalendarFiles& files, const QString& setName, const QString& tempName,
                         int mode, const ReindexProgress& progress = {});
void ReindexTodos(CalendarFiles& files, const QString& setName, const QString& tempName, int mode,
                  const ReindexProgress& progress = {});
void ReindexPhoneBook(CalendarFiles& files, const QString& setName, const QString& tempName,
                      int mode, const ReindexProgress& progress = {});

}  // namespace oravel
