#pragma once
// The list of known calendar sets ("Filters.lst" in the configuration directory) and the rules
// for the directory name of a new set.

#include <QString>
#include <QStringList>

namespace oravel {

inline constexpr char kFilterListFile[] = "Filters.lst";

// One line of a user list: the set's name, a TAB, the set's directory.
struct SetLine {
    QString name;
    QString directory;
};
// The parts of a user-list line; a line without a TAB is a directory alone.
SetLine ParseSetLine(const QString& line);
QString SetLineText(const SetLine& set);

// The lines of "Filters.lst" (found without regard to letter case); none when it is missing.
QStringList ReadFilterList(const QString& configDir);
// Replaces "Filters.lst" with these lines; false when it could not be written (the old file is
// then unchanged).
bool WriteFilterList(const QString& configDir, const QStringList& lines);

// Why a directory name for a new calendar set is refused, or empty when it is accepted: at most
// 8 characters, no blank, no "/", no leading "\", not "." or "..".
QString NewSetNameProblem(const QString& name);

}  // namespace oravel
