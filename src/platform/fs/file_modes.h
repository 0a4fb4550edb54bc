#pragma once
// The access rights of what the program creates. Records, notes and password hashes are no one
// else's business: new directories are 0700 and new files 0600, whatever the umask. The one
// exception is a directory shared with a group (group-writable or set-group-ID, as an office
// share is, but not open to everyone like /tmp): what is made inside it takes on that
// directory's group access and no more, so colleagues can open a set created there. Others
// never get any access.

#include <QString>
#include <optional>

namespace oravel {

// The mode a new directory inside `parent` gets: 0700, or for a shared parent 0700 plus the
// parent's group bits (and its set-group-ID bit, so the group carries on downwards).
unsigned NewDirectoryMode(const QString& parent);
// The mode a new file inside `directory` gets: 0600, or for a shared directory 0600 plus the
// directory's group read and write bits.
unsigned NewFileMode(const QString& directory);

// Creates `path` and each missing directory above it, each with NewDirectoryMode of the one
// above. Existing directories are left as they are. True when `path` is a directory afterwards.
bool MakeDirectories(const QString& path);

// The permission bits (with set-user/group-ID and sticky) of `path`, a symbolic link not
// followed; nothing when it does not exist.
std::optional<unsigned> FileMode(const QString& path);
// Gives the file `path` exactly the permission bits `mode`; a symbolic link is not followed
// (and refused). True on success.
bool SetFileMode(const QString& path, unsigned mode);
// Gives `path` the mode a new file in its directory gets (NewFileMode).
bool GiveNewFileMode(const QString& path);

// True when `path` is a symbolic link whose target does not exist (a drive not mounted, a
// moved file): creating a file in its place would replace the link.
bool IsDanglingLink(const QString& path);

}  // namespace oravel
