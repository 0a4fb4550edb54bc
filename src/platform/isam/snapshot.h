#pragma once
// Copies and checks of a file set's database that stay outside the engine's handles: the
// backup's snapshot of a database that other programs may be writing, the integrity check of a
// copy, and one note read from a database that is not open (a backup's "Owner").
//
// Each of these opens its own SQLite connection. Closing a second descriptor of a database file
// drops the POSIX locks this process holds on it, so they are only for files this process has
// not opened through the engine: the caller closes its handles of a set first.

#include <QString>
#include <functional>
#include <optional>

namespace oravel::isam {

// How a copy or a check went. `error` is the errno of a failure of the file systems (ELOOP for
// a symbolic link, ENOENT for a missing file, ENOSPC for a full medium…); `damaged` says that the
// database, or its copy, is not a sound database of this program.
struct SnapshotResult {
    int error = 0;
    bool damaged = false;
    bool busy = false;  // another program holds the database for a moment: try again
    QString detail;     // what was wrong, in SQLite's words (the first problem found)
    bool ok() const { return error == 0 && !damaged && !busy; }
};

// Copies the database `from` to the new file `to` (which must not exist) as one consistent
// snapshot, while other programs may go on writing it: SQLite's online backup from a read-only
// connection that holds one read transaction for the whole copy. The copy is a plain
// self-contained database in the rollback-journal mode (no log beside it; the engine chooses the
// journal again when it opens the file), created with exactly the permission bits `mode`,
// checked with `PRAGMA integrity_check` and synced before this returns. `tick` is called now
// and then. A symbolic link or anything but a regular file at `from` is refused (ELOOP, EINVAL).
// On a failure `to` may be left behind: the caller removes it.
[[nodiscard]] SnapshotResult SnapshotDatabase(const QString& from, const QString& to, unsigned mode,
                                              const std::function<void()>& tick);

// How deep a check reads: `Quick` reads every page and record (`PRAGMA quick_check`, about a
// third of the time), `Full` also matches every index against its table (`integrity_check`).
enum class CheckDepth { Quick, Full };

// Checks the database `path`, read-only. A file on a medium that cannot be written is read as
// it stands.
[[nodiscard]] SnapshotResult CheckDatabase(const QString& path, const std::function<void()>& tick,
                                           CheckDepth depth = CheckDepth::Full);

// The note `name` of the file set database `path`, read-only; nothing when the file is missing,
// a link, not a database of this program or has no such note.
[[nodiscard]] std::optional<QString> ReadDatabaseNote(const QString& path, const QString& name);

}  // namespace oravel::isam
