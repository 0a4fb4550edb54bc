/*
 * Thin wrappers that run engine calls on the open set's files through RetryWhileBusy and hand the
 * engine's code back, so callers need not deal with a busy file themselves. Two go further: one
 * finds the nearest record from a key onwards, the other opens a file set just long enough to read
 * one note.
 */
#include "store/record_ops.h"

namespace oravel {

int GetRecord(CalendarFiles& files, isam::Handle handle, int index, int operation,
              const QString& searchKey, QString& indexKey, QString& primaryKey,
              isam::Fields& record) {
    return RetryWhileBusy(files.host, [&] {
        return files.engine.VMXGet(handle, index, operation, searchKey, indexKey, primaryKey,
                                   record);
    });
}

// With keys "B" and "D", searching for "C" finds no exact record but leaves the position before
// "D", so the Next read returns "D". That read depends on this position, so no other read on the
// handle may come between the two. Codes other than NoRecord, including success, are returned at
// once.
int GetAtOrAfter(CalendarFiles& files, isam::Handle handle, int index, int flags,
                 const QString& searchKey, QString& indexKey, QString& primaryKey,
                 isam::Fields& record) {
    const int result = GetRecord(files, handle, index, isam::op::Exact | flags, searchKey, indexKey,
                                 primaryKey, record);
    if (result != isam::code::NoRecord) return result;
    return GetRecord(files, handle, index, isam::op::Next | flags, {}, indexKey, primaryKey,
                     record);
}

int PutRecord(CalendarFiles& files, isam::Handle handle, const QString& key,
              const isam::Fields& record, int mode) {
    return RetryWhileBusy(files.host,
                          [&] { return files.engine.VMXPut(handle, key, record, mode); });
}

int FlushFile(CalendarFiles& files, isam::Handle handle) {
    return RetryWhileBusy(files.host, [&] { return files.engine.VMXFlush(handle); });
}

int RemoveRecord(CalendarFiles& files, isam::Handle handle, const QString& key) {
    return RetryWhileBusy(files.host, [&] { return files.engine.VMXDelete(handle, key); });
}

// Closing is tried once, without the busy retry.
int CloseFile(CalendarFiles& files, isam::Handle handle) { return files.engine.VMXClose(handle); }

FileSetNote ReadFileSetNote(isam::Engine& engine, Host& host, const QString& path,
                            const QString& name) {
    FileSetNote note;
    isam::Handle handle = isam::kNoHandle;
    // Exclusive mode is tried only after the shared open fails; if both fail, the code of the
    // second attempt is reported.
    for (const int mode : {isam::Read_Only_Shared, isam::Read_Only_Exclusive}) {
        note.code = RetryWhileBusy(host, [&] { return engine.VMXOpen(path, 0, mode, handle); });
        if (note.code == isam::code::Ok) break;
    }
    if (note.code != isam::code::Ok) return note;
    note.code = RetryWhileBusy(host, [&] { return engine.VMXReadNote(handle, name, note.value); });
    // A failed read gives no partial text, yet execution continues so that the handle is still
    // closed.
    if (note.code != isam::code::Ok) note.value.clear();
    note.closeCode = engine.VMXClose(handle);
    return note;
}

}  // namespace oravel
