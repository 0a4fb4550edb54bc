#pragma once
// Opening a calendar set: its access passwords, its four file sets (made for a new set) and the
// telephone book shown first; and closing it again.

#include <QString>

#include "store/access.h"
#include "store/passwords.h"

namespace oravel {

// What opening a set gave.
struct OpenedSet {
    // The engine's code: 0 when the set is open. On a failure its DbErrorText has been shown
    // and no handle of the set is open.
    int code = 0;
    QString owner;          // the "Owner" note of the appointment file set
    bool readOnly = false;  // opened with the read-only password (database mode 2)
    int shownBook = 1;      // 1 White Pages, 2 Yellow Pages
};

// Makes `directory` the open set of `files`:
// - the data directory becomes `directory` (normalised); the yellow-pages directory comes from
//   the setting `YPHONE` (empty: the data directory); `Pages` tells which book is shown;
// - a protected set (a "WPass" note that is not empty) asks for its password through `prompt`
//   (CheckAccessPassword): the write or master password opens it in Read_Write_Shared, the
//   read-only password in Read_Only_Shared; an unprotected or missing set opens in
//   Read_Write_Shared;
// - "appt", "todolist" and "phonebk" of the data directory and "yphonebk" of the yellow-pages
//   directory are opened; a missing "appt" makes a new set (it asks for the set's
//   description and the other three are created with it), while a file missing from an
//   existing set is asked about first (OpenOrCreate); the shown book ends up in `files.phone`.
// Handles still open in `files` are closed first. Throws EndProgram where the program must end
// (a cancelled prompt, five wrong passwords, no description for a new set); no handle of the
// set is left open then.
OpenedSet OpenCalendarSet(CalendarFiles& files, const QString& directory,
                          const AskPassword& prompt);

// The codes of closing the open set's handles; 0 for a handle that was not open.
struct ClosedSet {
    int appt = 0;
    int todo = 0;
    int phone = 0;
    bool ok() const { return appt == 0 && todo == 0 && phone == 0; }
};

// Closes the appointment, to-do and telephone-book handles of `files` and marks them closed.
ClosedSet CloseCalendarSet(CalendarFiles& files);

}  // namespace oravel
