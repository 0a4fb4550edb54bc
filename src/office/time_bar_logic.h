#pragma once
// The time bar's logic: the users it offers and their colours, selecting a distribution list's
// members, reading each selected colleague's appointments of a month from the colleague's own
// appointment file by key range, and where the chart draws them.

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "store/access.h"

namespace oravel {

struct TimeBarUser {
    QString name;       // a set's name, or a list's "[name]"
    QString directory;  // a set's data directory (ending with "/"); a list's member text
    bool isList = false;
    bool selectable = true;  // a set whose directory holds an appointment file
    int color = 0;           // palette index (PaletteColor)
};

// The users of the lines of a user list (see UserLines), coloured in list order: palette 9 to
// 14, then 1 to 14 over and over. A set is selectable when `engine` finds its appointment file.
QList<TimeBarUser> TimeBarUsers(isam::Engine& engine, const QStringList& lines);
int UserColor(int position);

// The positions of the users that a distribution list `listMembers` (its member text) names:
// whole names compared ignoring letter case, so "JoAnn|Bob|" selects neither "Ann" nor "Bo".
// Lists and unselectable sets are never among them.
QList<int> ListMemberPositions(const QList<TimeBarUser>& users, const QString& listMembers);

// An appointment of a month as the chart draws it.
struct DayBar {
    int day = 0;          // of the month, from 1
    int startMinute = 0;  // after midnight
    int minutes = 0;      // its length; 0 when it ends where (or before) it starts
    bool operator==(const DayBar&) const = default;
};

// What reading one colleague's month gave: the bars, or why there are none to show. An empty
// month of a file that was read is code 0 with no bars; a file that could not be read is never
// an empty month.
struct MonthBars {
    int code = isam::code::Ok;
    QString problem;  // for the person, when code is not 0
    QList<DayBar> bars;
};

// Reads the appointments (type 1) of `month` from the appointment file of `directory`, through
// a read-only handle of its own, or through `ownHandle` when it is the open set's. Only the
// month's keys are read. A "," in a key is read as ".".
MonthBars ReadMonthBars(isam::Engine& engine, Host& host, const QString& directory,
                        const QDate& month, isam::Handle ownHandle = isam::kNoHandle);

// The keys of the open set's appointments of `day` (through `appt`) or of its to-do items dated
// `day` (through `todo`, by their date index), in key order; a failed read gives what was read
// before it. The time bar compares them before and after the appointment or to-do dialog to
// send what a group add stored.
QStringList DayAppointmentKeys(isam::Engine& engine, Host& host, isam::Handle appt,
                               const QDate& day);
QStringList DayToDoKeys(isam::Engine& engine, Host& host, isam::Handle todo, const QDate& day);

// The chart's geometry: the hour axis runs 0 to 1500 minutes (a minute m of the day at m + 30),
// four label columns and then one column per day.
inline constexpr int kChartMinutes = 1500;
inline constexpr int kChartTopMinutes = 30;
inline constexpr int kLabelColumns = 4;
double DayColumnWidth(const QSizeF& chart, int daysInMonth);
QRectF DayColumn(const QSizeF& chart, int daysInMonth, int day);
QRectF BarRect(const QSizeF& chart, int daysInMonth, const DayBar& bar);
// The day of the column under `x`, from 1; 0 over the label columns or right of the last day.
// A point on the line between two columns belongs to the right one.
int DayAt(const QSizeF& chart, int daysInMonth, double x);

}  // namespace oravel
