#pragma once
// The list of known calendar sets ("Filters.lst" in the configuration directory) and the rules
// for the directory name of a new set.

#include <QString>
#include <QStringList>

#include "platform/isam/isam.h"

namespace oravel {

struct CalendarFiles;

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

// --- The telephone books of the open set ---------------------------------------------------
// The file set of book 1 (White Pages, "phonebk" in the data directory) or 2 (Yellow Pages,
// "yphonebk" in the yellow-pages directory), as a path without extension.
QString BookPath(const CalendarFiles& files, int book);
// Opens (or creates) a book in the set's database mode into `handle`; the engine's code.
int OpenBookHandle(CalendarFiles& files, int book, isam::Handle& handle);
// Makes `book` the one shown: closes the open telephone-book handle, opens the book into
// `files.phone` and records it in `files.place.shownBook`. A failed close is shown. The engine's
// code of the open: on a failure no book is open.
int ShowBook(CalendarFiles& files, int book);

}  // namespace oravel
