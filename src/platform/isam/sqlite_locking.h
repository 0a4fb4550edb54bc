#pragma once
// How the storage engine shares a file set with other handles and programs: the advisory
// lock, the check of a database header before use, the journal mode, and the files found
// damaged.

#include <QString>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>

#include "platform/isam/file_set_files.h"
#include "platform/isam/isam.h"

namespace oravel::isam::detail {

// Takes the advisory lock of a database mode on the set's lock companion: exclusive modes
// lock out everybody, shared modes only exclusive users. flock locks belong to the open file,
// so two handles in one program conflict exactly as two programs do.
int TakeLock(const FileSetPaths& paths, int mode, int& fd);

// Whether the first 100 bytes of a database file, its header, fit a file of `size` bytes;
// otherwise the cause in words. `logged`: a log or journal beside it may still change the
// file, so its size is not held against the header.
QString HeaderProblem(const unsigned char* h, qint64 size, bool logged);

// Whether a file set in `directory` keeps its log ahead of the database (write-ahead) under
// `policy`: on local disks, unless the options say otherwise.
bool WantsWriteAhead(JournalPolicy policy, const QString& directory);

// Files found damaged in this program, by device and inode: no handle writes into them.
using FileId = std::pair<quint64, quint64>;
class DamageList {
  public:
    bool Has(const FileId& file) {
        std::lock_guard<std::mutex> hold(mutex_);
        return files_.count(file) > 0;
    }
    bool Add(const FileId& file) {
        std::lock_guard<std::mutex> hold(mutex_);
        return files_.insert(file).second;
    }
    void Remove(const FileId& file) {
        std::lock_guard<std::mutex> hold(mutex_);
        files_.erase(file);
    }

  private:
    std::mutex mutex_;
    std::set<FileId> files_;
};
DamageList& DamagedFiles();
inline std::atomic<quint64> g_damageStamp{0};

}  // namespace oravel::isam::detail
