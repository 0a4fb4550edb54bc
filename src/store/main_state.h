#pragma once
// The program-wide state the main window owns for the whole run and lends to its panes and
// dialogs by reference.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

#include "store/access.h"
#include "store/categories.h"
#include "store/schedule_dialogs.h"

namespace oravel {

// What the windows below the main window may print through it; empty until it is built.
struct PrintHooks {
    // The notes editor's text under its caption.
    std::function<void(const QString& text, const QString& caption)> notes;
    std::function<void()> printerSetup;
};

struct MainState {
    explicit MainState(CalendarFiles& f) : files(f) {}

    CalendarFiles& files;  // host, engine, directories, database mode, open handles
    QString programDir;    // directory of the executable, ending with "/"

    QDate selected;         // the day the window shows
    QString owner;          // the set owner (the "Owner" note of the appointment file)
    bool readOnly = false;  // opened with the read-only password
    bool loading = false;   // from the first step of the start-up to its last
    bool busy = false;      // a pop-up command or the day-notes editor is open

    // Settings read at start-up.
    int rollover = 100;            // "Rollover"
    QString earlyRing = "00:00";   // "Early Ring"
    QString alarms = "True";       // "Alarms"
    int addressFormat = 0;         // "Format"
    int timeStyle = 0;             // "Time-Style"
    QString viewer = "write.exe";  // "Viewer"
    int clock = 0;                 // "Clock"
    QString sound;                 // "Sound"
    QString dayStart = "360";      // "Day Start"
    int netRefresh = 0;            // "Net Refresh"

    CategoryFilter apptFilter;
    CategoryFilter todoFilter;
    CategoryFilter phoneFilter;  // starts as "Start Cats" / "Start Logic"

    ScheduleDialogs schedule;  // empty until the scheduling dialogs are built
    PrintHooks print;

    bool IsReadOnlyMode() const { return isam::IsReadOnlyMode(files.dbMode); }
    // Ctrl held now (browsing months without reloading the lists, copying instead of moving).
    bool CtrlHeld() const { return files.host.KeyboardModifiers().testFlag(Qt::ControlModifier); }
};

// Drag and drop between the lists and onto the month grid: the source list's tag ("Appt",
// "Todolist", "1" White Pages, "2" Yellow Pages), the dragged line's text and, for a listing,
// its preferred number.
inline constexpr char kDragMimeType[] = "application/x-oravel-item";
inline constexpr char kApptTag[] = "Appt";
inline constexpr char kTodoTag[] = "Todolist";

struct DragItem {
    QString tag;
    QString text;
    QString preferredNumber;
    QByteArray Encode() const;
    static DragItem Decode(const QByteArray& data);
};

}  // namespace oravel
