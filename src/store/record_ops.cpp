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

int PutRecord(CalendarFiles& files, isam::Handle handle, const QString& key,
              const isam::Fields& record, int mode) {
    return RetryWhileBusy(files.host,
                          [&] { return files.engine.VMXPut(handle, key, record, mode); });
}

int FlushFile(CalendarFiles& files, isam::Handle handle) {
    return RetryWhileBusy(files.host, [&] { return files.engine.VMXFlush(handle); });
}

}  // namespace oravel
