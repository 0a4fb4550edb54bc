#pragma once
// Writing a whole file so that a crash or a full disk never leaves it torn or empty: the new
// content goes to a temporary file beside it, which replaces the old file only when complete.

#include <QByteArray>
#include <QString>

namespace oravel {

// False when the file could not be written; the old file is then unchanged.
bool WriteFileAtomically(const QString& path, const QByteArray& content);

}  // namespace oravel
