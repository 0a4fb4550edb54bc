#pragma once
// The telephone entry dialog (window `Phone`, caption "Telephone Entry"): enters, changes,
// deletes and browses the entries of the telephone book the main window shows.

#include <QDate>
#include <QString>
#include <functional>

#include "schedule/schedule_dialogs.h"
#include "store/access.h"

class QWidget;

namespace oravel {

// The list the dialog was opened from (the main window's telephone list or the search
// results): the dialog adds, removes and selects lines in it and browses along it.
class PhoneListLink {
  public:
    virtual ~PhoneListLink() = default;
    // Adds the line of a new or renamed entry and selects it.
    virtual void AddListing(const QString& name) = 0;
    virtual void RemoveListing(const QString& name) = 0;
    virtual int ListingCount() const = 0;
    // The selected line, -1 when none.
    virtual int CurrentListing() const = 0;
    virtual QString ListingAt(int row) const = 0;
    virtual void SelectListing(int row) = 0;
};

// What the dialog uses of the main window.
struct PhoneContext {
    CalendarFiles& files;  // `phone` is the book shown; `place.shownBook` tells which
    ScheduleDialogs& schedule;
    // The main window's selected date, moved while an appointment opened from the "Appt's" tab
    // is edited, and how to refill the day lists afterwards.
    QDate& selectedDate;
    std::function<void()> reloadDayLists;
};

// Where the dialog was opened from.
inline constexpr char kPhoneOriginMain[] = "Main";
inline constexpr char kPhoneOriginSearch[] = "Search";

// Opens the dialog modally on the stored entry `name` ("Cannot locate listing in Database"
// when there is none) and returns when it closes.
void EditPhone(PhoneContext& context, PhoneListLink& list, const QString& origin,
               const QString& name, QWidget* parent);
// Opens the dialog modally on a new, blank entry.
void NewPhone(PhoneContext& context, PhoneListLink& list, QWidget* parent);

}  // namespace oravel
