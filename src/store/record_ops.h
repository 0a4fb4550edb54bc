#pragma once
// The record operations of the open calendar set, each through the busy retry.

#include <QString>

#include "platform/isam/isam.h"
#include "store/access.h"

namespace oravel {

// VMXGet on `handle`, retried while busy; the engine's code.
[[nodiscard]] int GetRecord(CalendarFiles& files, isam::Handle handle, int index, int operation,
                            const QString& searchKey, QString& indexKey, QString& primaryKey,
                            isam::Fields& record);
// The first record whose `index` key is `searchKey` or after it (an exact read, else the next);
// `flags` are added to both reads (a fill option). The engine's code.
[[nodiscard]] int GetAtOrAfter(CalendarFiles& files, isam::Handle handle, int index, int flags,
                               const QString& searchKey, QString& indexKey, QString& primaryKey,
                               isam::Fields& record);
// VMXPut on `handle`, retried while busy; the engine's code.
[[nodiscard]] int PutRecord(CalendarFiles& files, isam::Handle handle, const QString& key,
                            const isam::Fields& record, int mode);
// VMXFlush on `handle`, retried while busy; the engine's code.
[[nodiscard]] int FlushFile(CalendarFiles& files, isam::Handle handle);

// VMXDelete of `key` on `handle`, retried while busy; the engine's code. The flush is left to
// the caller, so that several deletions share one.
[[nodiscard]] int RemoveRecord(CalendarFiles& files, isam::Handle handle, const QString& key);
// VMXClose of `handle`; the engine's code.
[[nodiscard]] int CloseFile(CalendarFiles& files, isam::Handle handle);

// One note of a file set the program does not hold open (another calendar set's "Owner").
struct FileSetNote {
    int code = isam::code::Ok;       // of the open, else of the read; the value only on 0
    int closeCode = isam::code::Ok;  // of closing the handle again
    QString value;
};
// Reads the note `name` of the file set `path` through a read-only handle of its own (shared,
// else exclusive, for a set someone else holds), closed again at once.
[[nodiscard]] FileSetNote ReadFileSetNote(isam::Engine& engine, Host& host, const QString& path,
                                          const QString& name);

}  // namespace oravel
