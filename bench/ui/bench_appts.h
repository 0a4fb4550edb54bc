#pragma once
// The appointments the window benchmarks fill their calendar sets with.

#include <QDate>
#include <QTime>

#include "platform/text/datetext.h"
#include "store/records.h"

namespace oravel::bench {

// Appointment `n`, half an hour from `minutes` after midnight on `day`, with notes on every
// fourth. No alarm key: the caller sets it once the record is complete.
inline ApptRecord Appointment(const QDate& day, int minutes, int n) {
    ApptRecord r;
    BlankAppt(r);
    r.Type = ApptType::Appt;
    r.Date = StoredDate(day);
    r.Start_Time = StoredTime(QTime(minutes / 60, minutes % 60), 0);
    r.End_Time = StoredTime(QTime(minutes / 60, minutes % 60).addSecs(1800), 0);
    r.Description = QStringLiteral("Appointment %1 with a description of some length").arg(n);
    r.Notes = n % 4 == 0 ? QStringLiteral("notes of the appointment, a line or two of text") : "";
    return r;
}

}  // namespace oravel::bench
