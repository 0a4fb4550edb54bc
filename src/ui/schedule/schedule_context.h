#pragma once
// What the appointment and to-do dialogs need of the main window: the open calendar set, the
// day it shows, the settings it read at start-up, the category masks new items start with and
// a way to refill the day lists after a change. The main window fills one and keeps it alive
// for as long as the hooks installed by InstallScheduleDialogs can be called.

#include <QDate>
#include <QString>
#include <functional>

#include "store/access.h"
#include "store/schedule_dialogs.h"

class QWidget;

namespace oravel {

struct PrintHooks;

struct ScheduleContext {
    explicit ScheduleContext(CalendarFiles& f) : files(f) {}

    CalendarFiles& files;

    // The day the main window shows; read each time a dialog opens or saves (a to-do marked
    // done is dated on it).
    std::function<QDate()> selectedDate;

    // Settings read at start-up.
    QString earlyRing = "00:00";  // "Early Ring": lead time of a new appointment
    QString dayStart = "360";     // "Day Start": minutes after midnight
    QString pages = "White";      // "Pages": "Yellow" links new items to the Yellow Pages
    int timeStyle = 0;            // "Time-Style": 0 "HH:MM AM/PM", 1 "HH:MM:SS"
    int rollover = 100;           // "Rollover": days an unfinished to-do item rolls forward

    // Category masks new items start with (the lists' filters); an empty mask is stored as
    // eighteen "0".
    std::function<QString()> apptCategories;
    std::function<QString()> todoCategories;

    // Called after a dialog wrote or deleted records: repaint the month grid and refill the
    // lists of the shown day. `todoKey` is the key last written by a to-do save ("" for an
    // appointment or a deletion), so the list can select it.
    std::function<void(const QString& todoKey)> refill;
    // How the notes editor of a dialog prints; none: it does not.
    const PrintHooks* print = nullptr;

    QDate SelectedDate() const;
    QString ApptCategories() const;
    QString TodoCategories() const;
    // Starting minute of a new appointment from "Day Start" (360 when empty), clamped to
    // 0..1439.
    int DayStartMinutes() const;
    // Book of new links: 2 when "Pages" is "Yellow", else 1.
    int DefaultBook() const;
    void Refill(const QString& todoKey = {}) const;
};

// Fills the four hooks of `dialogs` so they open `Entry` and `ToDo` modally over `parent`.
// `context` must outlive every call of the hooks.
void InstallScheduleDialogs(ScheduleDialogs& dialogs, ScheduleContext& context, QWidget* parent);

}  // namespace oravel
