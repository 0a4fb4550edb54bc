/*
 * Builds a calendar set for tests and fills it with records. The constructor only settles the
 * paths; the file sets are opened by a separate call, which must come before anything is written,
 * because the writers go through the handles it leaves in the shared `files`. Appointments and
 * to-dos get their derived key field first and then pass through one common write.
 */
#include "support/calendar_set.h"

namespace oravel::test {

CalendarSetTest::CalendarSetTest() {
    files.place.configDir = dir.path() + "/config";
    files.place.dataDir = NormalizeDir(dir.path());
}

void CalendarSetTest::OpenFileSets(bool withPhone) {
    const QString& data = files.place.dataDir;
    // Queued before the first open, so the answer is already waiting if the host is asked to
    // describe the new set.
    host.QueueInput("Test set");
    ASSERT_EQ(OpenOrCreate(files, data + kApptSet, files.appt, kApptFormat), isam::code::Ok);
    ASSERT_EQ(OpenOrCreate(files, data + kTodoSet, files.todo, kTodoFormat), isam::code::Ok);
    // Every set has both books; one that lacks a file is asked about when it is opened.
    ASSERT_EQ(OpenOrCreate(files, data + kPhoneSet, files.phone, kPhoneFormat), isam::code::Ok);
    // The handle is reset as well as closed, so that `files.phone` does not keep a number the
    // engine has already released.
    if (!withPhone) {
        EXPECT_EQ(engine->VMXClose(files.phone), isam::code::Ok);
        files.phone = isam::kNoHandle;
    }
    isam::Handle yellow = isam::kNoHandle;
    ASSERT_EQ(OpenOrCreate(files, data + kYPhoneSet, yellow, kPhoneFormat), isam::code::Ok);
    EXPECT_EQ(engine->VMXClose(yellow), isam::code::Ok);
    host.ClearRecords();
}

// Only handle values are copied, so both structures name the same open files; closing one through
// either leaves the other with a stale handle.
void CalendarSetTest::ShareSet(CalendarFiles& other) const {
    other.place = files.place;
    other.appt = files.appt;
    other.todo = files.todo;
    other.phone = files.phone;
}

ApptRecord CalendarSetTest::Appointment(const QDate& day, const QString& start,
                                        const QString& description) {
    ApptRecord r;
    BlankAppt(r);
    r.Type = ApptType::Appt;
    r.Date = StoredDate(day);
    r.Start_Time = start;
    r.End_Time = start;
    r.Description = description;
    return r;
}

// `r` is a copy: the alarm key is set on it before ToFields, so it is stored, while the caller's
// record stays as it was.
QString CalendarSetTest::WriteAppt(ApptRecord r) {
    r.Alarm_Time = ApptAlarmKey(r);
    return WriteUnder(files.appt, ApptRecordKey(r), ToFields(r));
}

QString CalendarSetTest::WriteTodo(TodoRecord r) {
    r.Date_Index = TodoIndexDate(r);
    return WriteUnder(files.todo, TodoRecordKey(r), ToFields(r));
}

QString CalendarSetTest::WriteUnder(isam::Handle handle, const QString& key,
                                    const isam::Fields& fields) {
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value; the key is returned even after a failure.
    EXPECT_EQ(engine->VMXPut(handle, key, fields, isam::put::Write), isam::code::Ok)
        << key.toStdString();
    return key;
}

void CalendarSetTest::WritePhone(const PhoneRecord& r) {
    ASSERT_EQ(engine->VMXPut(files.phone, r.Name_as_Listed, ToFields(r), isam::put::Write),
              isam::code::Ok)
        << r.Name_as_Listed.toStdString();
}

int CalendarSetTest::RecordCount(isam::Handle handle) {
    isam::FileInfo info;
    EXPECT_EQ(engine->VmxInfo(handle, info), isam::code::Ok);
    return info.Record_Count;
}

}  // namespace oravel::test
