#pragma once
// The record operations of the open calendar set, each through the busy retry.

#include <QString>

#include "platform/isam/isam.h"
#include "store/access.h"

namespace oravel {

// VMXGet on `handle`, retried while busy; the engine's code.
int GetRecord(CalendarFiles& files, isam::Handle handle, int index, int operation,
              const QString& searchKey, QString& indexKey, QString& primaryKey,
              isam::Fields& record);
// VMXPut on `handle`, retried while busy; the engine's code.
int PutRecord(CalendarFiles& files, isam::Handle handle, const QString& key,
              const isam::Fields& record, int mode);
// VMXFlush on `handle`, retried while busy; the engine's code.
int FlushFile(CalendarFiles& files, isam::Handle handle);

}  // namespace oravel
