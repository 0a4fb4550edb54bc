#pragma once
// Small text files of a calendar set or of the configuration: found without regard to letter
// case, read line by line whatever line ends and encoding an older program gave them.

#include <QString>
#include <QStringList>

namespace oravel {

// The file `name` of `dir` ("" or ending with "/") as it exists in whatever letter case, else
// `dir` + `name` for a new file.
QString FindFileNoCase(const QString& dir, const QString& name);

// The lines of a text file (LF or CR LF; a byte-order mark dropped), each read as UTF-8 or, where
// that fails, Latin-1; at most `maxLines` when it is not negative. None when it is missing.
QStringList ReadTextLines(const QString& path, int maxLines = -1);

}  // namespace oravel
