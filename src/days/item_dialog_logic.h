#pragma once
// What the appointment and to-do dialogs do without any widget: their texts and lists, the
// start and end times that pull each other along, reading the link list of a telephone book,
// and storing an edited item so that a failed write never loses the stored one.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

#include "days/recurrence.h"
#include "store/access.h"
#include "store/records.h"

namespace oravel {

inline constexpr char kInvalidTimeText[] =
    "Invalid Time Value.  Please Check the Start Times/End Times";
inline constexpr char kBlankDescriptionText[] = "Description Line is Blank";
inline constexpr char kApptTakenText[] = "You already have an appointment on: ";
inline constexpr char kDayTitleTakenText[] = "You already have a DayTitle on: ";
inline constexpr char kApptMissingText[] = "Cannot Locate Record in Database";
inline constexpr char kToDoMissingText[] = "Cannot Locate Todo Item in Database";
inline constexpr char kUnsavedRecordText[] =
    "You have made some changes to this record that have not been saved.  Do you want to save "
    "your changes?";
inline constexpr char kUnsavedNotesText[] =
    "You have made some changes to the NOTES field that have not been saved.  Do you want to "
    "save your changes?";
inline constexpr char kRepeatDaysPrompt[] = "You Have Selected\nEvery 'n' Days\n\nHow Many Days?";
inline constexpr char kLeadTimeExplanation[] =
    "Enter the Time in Minutes that you would like to be notified in advance of this "
    "appointment.  HH:MM";
inline constexpr char kDayTitleExplanation[] =
    "Day Titles are used for events such as Birthdays, Anniversaries and Holidays.  The Color "
    "Highlighting will be reflected on the monthly calendar on the main program screen.";
// Followed by the roll-forward days (with a leading blank) and " days.".
inline constexpr char kToDoExplanation[] =
    "This item will begin displaying on your ToDo list on the date below.  If left incomplete "
    "it will automatically roll forward each day for ";

// The colour names of the colour buttons, in their order.
const QStringList& ApptColorNames();
// The 18 lead times of the alarm list, in their order.
const QStringList& LeadTimes();
// The repeat types of the to-do dialog, in its order (no "Birthdate/Anniversary").
const QStringList& ToDoRepeatTypes();

// The date of a date text; an invalid date when the text holds none.
QDate DateOfText(const QString& text);

// Minutes after midnight (clamped to 0..1439) as a time text of the time style: "HH:MM AM/PM"
// for 0, "HH:MM:SS" for 1.
QString TimeTextOfMinutes(int minutes, int timeStyle);
// Hour × 60 + minute of a time text; nothing when it is not a time.
std::optional<int> MinutesOfTimeText(const QString& text);

// The start and end of an appointment in minutes: moving the start takes the end along to an
// hour later (unless the start is 23:00 or later); moving the end before the start pulls the
// start to an hour before it.
struct TimePair {
    static constexpr int kLastMinute = 1439;
    static constexpr int kLateStart = 1380;  // from 23:00 on the end stays where it is
    int start = 360;
    int end = 420;
    void SetStart(int minutes);
    void SetEnd(int minutes);
};

// The day count the "Every 'n' Days" prompt answer gives: its leading number, 0 when it has
// none (which saving then refuses).
int RepeatDaysOfAnswer(const std::optional<QString>& answer);

// A category mask of 18 "0"/"1" from any stored text (missing positions are "0").
QString CategoryMask(const QString& stored);

// The keys of telephone book `book` (1 White, 2 Yellow Pages) in key order. The book the main
// window shows is read through its own handle; the other one is opened read-only for the
// reading and closed again. A missing book gives an empty list. The engine's code of a failure
// (0 on success).
int ReadBookKeys(CalendarFiles& files, int book, QStringList& keys);

// Stores an appointment from the dialog: for a stored one (`oldKey` not empty) the record under
// `oldKey` is deleted and the series written with put mode 0, and when the first record cannot
// be written the old record is put back. A new one is written insert-only.
SeriesResult StoreAppointment(CalendarFiles& files, const ApptRecord& appt,
                              const QString& repeatType, int n, const QDate& first,
                              const QDate& through, const QTime& start, const QString& oldKey,
                              const ApptRecord& old);

// The same for a to-do item; a failed deletion of the old record is shown (the saving goes on).
SeriesResult StoreToDo(CalendarFiles& files, const TodoRecord& todo, const QString& repeatType,
                       int n, const QDate& first, const QDate& through, const QString& oldKey,
                       const TodoRecord& old);

}  // namespace oravel
