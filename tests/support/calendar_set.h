#pragma once
// A calendar set in a scratch directory: a real SQLite engine, a scripted host and the set's
// files, the settings under "config" and the data files in the directory itself. Tests derive
// their fixture from it and open the file sets they need.
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/records.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel::test {

class CalendarSetTest : public ::testing::Test {
  protected:
    CalendarSetTest();

    // Opens (creating them) the appointment and to-do sets, and the White Pages when
    // `withPhone`; the two books are created either way, as for every set. A new set is
    // described as "Test set". The host's records are cleared afterwards. Call under
    // ASSERT_NO_FATAL_FAILURE.
    void OpenFileSets(bool withPhone = false);

    // A blank appointment on `day` from `start` to `start`.
    static ApptRecord Appointment(const QDate& day, const QString& start,
                                  const QString& description);

    // Writes a record under its own key (the alarm or date index key is made from it first)
    // and returns the key; a failed write fails the test.
    QString WriteAppt(ApptRecord r);
    QString WriteTodo(TodoRecord r);
    // Writes a listing into the open telephone book under its name.
    void WritePhone(const PhoneRecord& r);
    // Reads a listing straight from the open telephone book; false when it is not there.
    bool GetPhone(const QString& name, PhoneRecord& r) { return ReadStored(files.phone, name, r); }
    // Reads the record under `key` straight from the open file `handle`; false when there is
    // none.
    template <typename Record>
    bool ReadStored(isam::Handle handle, const QString& key, Record& r) {
        isam::Fields fields;
        QString indexKey, found;
        if (engine->VMXGet(handle, 0, isam::op::Exact, key, indexKey, found, fields) !=
            isam::code::Ok)
            return false;
        FromFields(fields, r);
        return true;
    }
    template <typename Record>
    bool IsStored(isam::Handle handle, const QString& key) {
        Record r;
        return ReadStored(handle, key, r);
    }
    // The number of records of an open file.
    int RecordCount(isam::Handle handle);
    // Gives `other` (files through another engine, such as one that fails chosen calls) this
    // set's place and open handles.
    void ShareSet(CalendarFiles& other) const;

    TempDir dir;
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    CalendarFiles files{*engine, host};

  private:
    QString WriteUnder(isam::Handle handle, const QString& key, const isam::Fields& fields);
};

}  // namespace oravel::test
