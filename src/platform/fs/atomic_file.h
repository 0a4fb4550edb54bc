#pragma once
// Writing a whole file so that a crash or a full disk never leaves it torn or empty: the new
// content goes to a temporary file beside it, which replaces the old file only when complete.
// The file keeps its access rights; a new one gets those of a new file of its directory
// (platform/fs/file_modes.h).

#include <QByteArray>
#include <QString>

namespace oravel {

// False when the file could not be written; the old file is then unchanged.
bool WriteFileAtomically(const QString& path, const QByteArray& content);

}  // namespace oravel
