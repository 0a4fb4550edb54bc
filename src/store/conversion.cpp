#include "store/conversion.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "platform/text/datetext.h"
#include "store/record_ops.h"
#include "store/records.h"

namespace oravel {

namespace {

using isam::Handle;
using isam::kNoHandle;
namespace code = isam::code;

constexpr int kKeySize = 125;
constexpr int kBlockSize = 8192;
constexpr int kYesNoQuestion = MsgStyle::YesNo + MsgStyle::Question;

const QString kCR = QStringLiteral("\r");
const QString kUpdateQuestion = QStringLiteral("May we update these files for you now?");
const QString kInUse =
    QStringLiteral("The Files that we are trying to convert are currently in use.") + kCR +
    QStringLiteral(
        "Please ensure that no other copies of Oravel are running, and/or no other user has "
        "these files currently open.");
const QString kCannotCreate = QStringLiteral("Unable to Create/Open Conversion File.....Ending");

// Scratch sets a conversion leaves behind when it is interrupted.
const QStringList kScratchSets = {QStringLiteral("TEMPFILE"), QStringLiteral("Temp"),
                                  QStringLiteral("TEMP")};
// Only the files our scratch sets consist of: a user's own "temp…" files stay.
const QStringList kScratchPatterns = {"temp*.isd", "temp*.ism", "temp*.isd-wal", "temp*.isd-shm",
                                      "temp*.isd-journal"};

enum class SetKind { Other, Appt, Todo, Phone, YPhone };

// The kind of a file set, told by its own name only: a directory that happens to be called
// "apptdata" must not make every set look like the appointments.
SetKind KindOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    auto is = [&](const char* set) {
        return name.compare(QLatin1String(set), Qt::CaseInsensitive) == 0;
    };
    if (is(kApptSet)) return SetKind::Appt;
    if (is(kTodoSet)) return SetKind::Todo;
    if (is(kPhoneSet)) return SetKind::Phone;
    if (is(kYPhoneSet)) return SetKind::YPhone;
    return SetKind::Other;
}

const char* FormatOf(SetKind kind) {
    switch (kind) {
        case SetKind::Appt:
            return kApptFormat;
        case SetKind::Todo:
            return kTodoFormat;
        default:
            return kPhoneFormat;
    }
}

const char* SetNameOf(SetKind kind) {
    switch (kind) {
        case SetKind::Appt:
            return kApptSet;
        case SetKind::Todo:
            return kTodoSet;
        case SetKind::Phone:
            return kPhoneSet;
        default:
            return kYPhoneSet;
    }
}

// The name the source set is opened under (the lookup ignores letter case).
const char* SourceNameOf(SetKind kind) {
    switch (kind) {
        case SetKind::Appt:
            return "Appt";
        case SetKind::Todo:
            return "TodoList";
        case SetKind::Phone:
            return "PhoneBk";
        default:
            return "YPhonebk";
    }
}

QString Join(const QString& dir, const QString& name) {
    if (dir.isEmpty()) return name;
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

QString DirOf(const QString& path) { return QFileInfo(path).path(); }

bool SameDir(const QString& a, const QString& b) {
    const QString ca = QDir::cleanPath(a.isEmpty() ? QStringLiteral(".") : a);
    const QString cb = QDir::cleanPath(b.isEmpty() ? QStringLiteral(".") : b);
    if (ca.compare(cb, Qt::CaseInsensitive) == 0) return true;
    const QString ra = QFileInfo(ca).canonicalFilePath();
    return !ra.isEmpty() && ra == QFileInfo(cb).canonicalFilePath();
}

// The directory a set of this kind lives in.
QString HomeDir(const CalendarFiles& files, SetKind kind) {
    return kind == SetKind::YPhone ? files.YellowDir() : files.place.dataDir;
}

// A handle this module opened itself; closed on every way out, the ending of the program
// included.
class LocalSet {
  public:
    explicit LocalSet(CalendarFiles& files) : files_(files) {}
    // Left open only on a way out that has already failed and said so.
    ~LocalSet() { (void)Close(); }
    LocalSet(const LocalSet&) = delete;
    LocalSet& operator=(const LocalSet&) = delete;

    // Each one is opened once, into a fresh handle.
    int Open(const QString& name, int mode) {
        return RetryWhileBusy(files_.host,
                              [&] { return files_.engine.VMXOpen(name, 0, mode, handle_); });
    }
    // The engine's code; 0 when nothing was open.
    [[nodiscard]] int Close() {
        const int result = handle_ != kNoHandle ? files_.engine.VMXClose(handle_) : code::Ok;
        handle_ = kNoHandle;
        return result;
    }
    // For the set copied from, which is only read.
    void CloseAfterReading() {
        if (handle_ != kNoHandle) CloseAfterLooking(files_.engine, handle_);
        handle_ = kNoHandle;
    }
    Handle get() const { return handle_; }

  private:
    CalendarFiles& files_;
    Handle handle_ = kNoHandle;
};

// True when `handle` is open on the file set `path`.
bool IsOn(CalendarFiles& files, Handle handle, const QString& path) {
    if (handle == kNoHandle) return false;
    isam::FileInfo info;
    if (RetryWhileBusy(files.host, [&] { return files.engine.VmxInfo(handle, info); }) != code::Ok)
        return false;
    const QFileInfo database(info.Path);
    const QFileInfo set(path);
    return database.completeBaseName().compare(set.fileName(), Qt::CaseInsensitive) == 0 &&
           SameDir(database.absolutePath(), set.absolutePath());
}

// The program's handles on one file set: closed while the set is rebuilt (nothing else may
// hold it then), opened again afterwards in the program's database mode, on the new set or,
// when the rebuild stopped, on the old one, so the program never goes on with a dead handle.
// The telephone-book handle is only taken when it is on this very book.
class ProgramHandles {
  public:
    ProgramHandles(CalendarFiles& files, const QString& path, Handle* given)
        : files_(files), path_(path) {
        for (Handle* slot : {given, files.HandleOf(QFileInfo(path).fileName())}) {
            if (slot && std::find(slots_.begin(), slots_.end(), slot) == slots_.end())
                slots_.push_back(slot);
        }
    }

    // An open program handle on the set, or none.
    Handle Any() const {
        for (Handle* slot : slots_)
            if (IsOn(files_, *slot, path_)) return *slot;
        return kNoHandle;
    }

    void Release() {
        for (Handle* slot : slots_) {
            if (!IsOn(files_, *slot, path_)) continue;
            // The rebuild's own open then fails as the set being in use, which is said too.
            if (const int closed = files_.engine.VMXClose(*slot); closed != code::Ok)
                ShowDbError(files_.host, closed);
            *slot = kNoHandle;
            released_.push_back(slot);
        }
    }

    void Reopen() {
        for (Handle* slot : released_) {
            const int result = RetryWhileBusy(
                files_.host, [&] { return files_.engine.VMXOpen(path_, 0, files_.dbMode, *slot); });
            if (result != code::Ok) ShowDbError(files_.host, result);
        }
        released_.clear();
    }

  private:
    CalendarFiles& files_;
    QString path_;
    std::vector<Handle*> slots_;
    std::vector<Handle*> released_;
};

bool AskYesNo(Host& host, const QString& text) {
    return host.Message(text, kYesNoQuestion) == Answer::Yes;
}

bool AskUpdate(Host& host, const QString& firstLine) {
    return AskYesNo(host, firstLine + kCR + kUpdateQuestion);
}

QString EarlierVersionLine(SetKind kind) {
    switch (kind) {
        case SetKind::Appt:
            return QStringLiteral("These Appointment Files are from an earlier version of Oravel.");
        case SetKind::Todo:
            return QStringLiteral("These ToDo List Files are from an earlier version of Oravel.");
        case SetKind::Phone:
            return QStringLiteral("These White Pages are from an earlier version of Oravel.");
        default:
            return QStringLiteral("These Yellow Pages are from an earlier version of Oravel.");
    }
}

[[noreturn]] void EndWith(Host& host, const QString& message) {
    host.Message(message, MsgStyle::Ok);
    throw EndProgram(message);
}

// A scratch set that will not go makes its creation fail (CreateScratch), which says so: a
// missing one is the usual answer here.
void KillScratch(CalendarFiles& files, const QString& name) { (void)files.engine.VmxKill(name); }

void DeleteScratch(CalendarFiles& files, const QString& dir) {
    for (const QString& set : kScratchSets) KillScratch(files, Join(dir, set));
    for (const QString& pattern : kScratchPatterns) DeleteMatchingFiles(dir, pattern);
}

// Creates and opens (exclusively) a scratch set, or ends the program: a conversion that cannot
// write its result must not go on.
void CreateScratch(CalendarFiles& files, LocalSet& target, const QString& name,
                   const QString& format) {
    if (files.engine.VMXCreate(name, kKeySize, kBlockSize, 0, 0, format) != code::Ok)
        EndWith(files.host, kCannotCreate);
    DeleteMatchingFiles(files.place.dataDir, "*.isf");
    if (target.Open(name, isam::Read_Write_Exclusive) != code::Ok)
        EndWith(files.host, kCannotCreate);
}

int WriteNote(CalendarFiles& files, Handle handle, const QString& name, const QString& value) {
    return RetryWhileBusy(files.host,
                          [&] { return files.engine.VMXWriteNote(handle, name, value); });
}

// Copies the set's protection and owner notes; empty (or missing) ones are not written. The
// engine's code of the first failure, else 0.
int CopySetNotes(CalendarFiles& files, Handle from, Handle to) {
    for (const char* note : {kWritePasswordNote, kReadPasswordNote, kOwnerNote}) {
        QString value;
        int result =
            RetryWhileBusy(files.host, [&] { return files.engine.VMXReadNote(from, note, value); });
        if (result == code::Ok && !value.isEmpty()) result = WriteNote(files, to, note, value);
        if (result != code::Ok && result != code::NoRecord) return result;
    }
    return code::Ok;
}

// The first failure of the steps of a copy, 0 while there is none.
void Note(int& failed, int result) {
    if (failed == code::Ok) failed = result;
}

// Reads the next (or previous) record of a walk: true while there is one. At its end `failed`
// is left alone; a failure to read is kept in it, so a copy is never taken for whole.
bool Step(CalendarFiles& files, Handle handle, int base, QString& key, isam::Fields& record,
          int& failed) {
    QString indexKey;
    const int result = RetryWhileBusy(files.host, [&] {
        return files.engine.VMXGet(handle, 0, base + isam::op::FillRecord, QString(), indexKey, key,
                                   record);
    });
    if (result != code::NoRecord) Note(failed, result);
    return result == code::Ok;
}

int Put(CalendarFiles& files, Handle handle, const QString& key, const isam::Fields& record) {
    return RetryWhileBusy(
        files.host, [&] { return files.engine.VMXPut(handle, key, record, isam::put::Write); });
}

int InfoOf(CalendarFiles& files, Handle handle, isam::FileInfo& info) {
    return RetryWhileBusy(files.host, [&] { return files.engine.VmxInfo(handle, info); });
}

// Copies the set at `sourcePath` record by record into a new set of the current layout. In
// place, the copy is built as "TEMPFILE" beside the source and then takes its place; otherwise
// it is left under the set's own name in `targetDir`. True when the copy went through to the end.
bool Rebuild(CalendarFiles& files, SetKind kind, const QString& sourcePath, bool inPlace,
             const QString& targetDir, Handle* given) {
    BusyPointer busy(files.host);
    const QString dir = inPlace ? DirOf(sourcePath) : targetDir;
    DeleteScratch(files, dir);
    const QString format = QString::fromLatin1(FormatOf(kind));

    ProgramHandles program(files, sourcePath, given);
    program.Release();
    LocalSet source(files);
    if (source.Open(sourcePath, isam::Read_Write_Exclusive) != code::Ok) {
        files.host.Message(kInUse, MsgStyle::Ok);
        program.Reopen();
        return false;
    }

    const QString targetPath =
        Join(dir, inPlace ? QStringLiteral("TEMPFILE") : QString::fromLatin1(SetNameOf(kind)));
    LocalSet target(files);
    CreateScratch(files, target, targetPath, format);
    int failed = CopySetNotes(files, source.get(), target.get());
    Note(failed, WriteNote(files, target.get(), kVersionNote, kDataVersion));

    QString key;
    isam::Fields record;
    if (RetryWhileBusy(files.host, [&] { return files.engine.VmxBof(source.get()); }) == code::Ok) {
        // A record refused is counted below, where a shortfall is asked about.
        while (failed == code::Ok &&
               Step(files, source.get(), isam::op::Next, key, record, failed)) {
            const int put = Put(files, target.get(), key, record);
            if (put != code::Ok && !isam::RefusesRecord(put)) failed = put;
        }
    }
    Note(failed, FlushFile(files, target.get()));
    isam::FileInfo sourceInfo, targetInfo;
    Note(failed, InfoOf(files, source.get(), sourceInfo));
    Note(failed, InfoOf(files, target.get(), targetInfo));
    if (failed != code::Ok) {
        // A copy not known to be whole and on disk never takes the old set's place.
        ShowDbError(files.host, failed);
        (void)target.Close();  // left as a scratch set, deleted by the next conversion
        source.CloseAfterReading();
        program.Reopen();
        return false;
    }

    const int sourceCount = sourceInfo.Record_Count;
    const int targetCount = targetInfo.Record_Count;
    if (sourceCount != targetCount) {
        const QString question = "The Source DataBase has " + QString::number(sourceCount) +
                                 " Records." + kCR + "The Destination DataBase has only " +
                                 QString::number(targetCount) + " Records." + kCR +
                                 "Click 'Yes' to Continue or 'No' to Abort.";
        if (!AskYesNo(files.host, question)) {
            files.host.Message(QStringLiteral("Operation Aborted as Requested."), MsgStyle::Ok);
            (void)target.Close();  // left as a scratch set, deleted by the next conversion
            source.CloseAfterReading();
            program.Reopen();
            return false;
        }
    } else {
        files.host.Message(
            QString::fromLatin1(SetNameOf(kind)).toUpper() + " operation was 100% Successful!",
            MsgStyle::Ok);
    }

    int result = target.Close();
    source.CloseAfterReading();
    if (result == code::Ok && inPlace) {
        // One atomic step: a crash leaves the old set or the new one, never neither.
        result = files.engine.ReplaceFileSet(targetPath, sourcePath);
    }
    if (result != code::Ok) ShowDbError(files.host, result);
    program.Reopen();
    return result == code::Ok;
}

bool IsOldPhoneLayout(const QString& format) {
    QList<isam::FieldFormat> fields;
    if (!isam::ParseFormat(format, fields) || fields.size() != kOldPhoneFieldCount) return false;
    for (const isam::FieldFormat& f : fields) {
        if (f.type != isam::FieldFormat::Text || f.indexWidth >= 0) return false;
    }
    return true;
}

PhoneRecord FromOldLayout(const OldPhoneRecord& old, bool yellow) {
    PhoneRecord p;
    p.Name_as_Listed = old.Name_as_Listed;
    p.Company = old.Company;
    p.Title = old.Title;
    p.Primary_Address1 = old.Primary_Address1;
    p.Primary_Address2 = old.Primary_Address2;
    p.Primary_City = old.Primary_City;
    p.Primary_State = old.Primary_State;
    p.Primary_Zip = old.Primary_Zip;
    p.Last_Name = old.Last_Name;
    p.First_Name = old.First_Name;
    p.Secondary_Address1 = old.Secondary_Address1;
    p.Secondary_Address2 = old.Secondary_Address2;
    p.Secondary_City = old.Secondary_City;
    p.Secondary_State = old.Secondary_State;
    p.Secondary_Zip = old.Secondary_Zip;
    p.Business_Phone = old.Business_Phone;
    p.Home_Phone = old.Home_Phone;
    p.Car_Phone = old.Car_Phone;
    p.Car_Label = old.Car_Label;
    p.Fax_Phone = old.Fax_Phone;
    p.Fax_Label = old.Fax_Label;
    p.Notes = old.Notes;
    p.Dial_Number = 1;
    if (yellow) {
        p.Pager_Label = QStringLiteral("Pager");
        p.Other_Label = QStringLiteral("Other");
    }
    return p;
}

void ConvertOld(CalendarFiles& files, int book, const QString& sourcePath, Handle* given) {
    const bool yellow = book == kYellowPages;
    const SetKind kind = yellow ? SetKind::YPhone : SetKind::Phone;
    ProgramHandles program(files, sourcePath, given);

    QString format;
    {
        LocalSet peek(files);
        Handle handle = program.Any();
        if (handle == kNoHandle) {
            const int result = peek.Open(sourcePath, isam::Read_Only_Shared);
            if (result != code::Ok) {
                ShowDbError(files.host, result);
                return;
            }
            handle = peek.get();
        }
        isam::FileInfo info;
        if (const int result = InfoOf(files, handle, info); result != code::Ok) {
            ShowDbError(files.host, result);
            return;
        }
        format = info.Format_Text;
    }
    if (!IsOldPhoneLayout(format)) {
        // Already in the current layout, only without its version note.
        if (AskUpdate(files.host, EarlierVersionLine(kind)))
            Rebuild(files, kind, sourcePath, true, QString(), given);
        return;
    }

    const QString ask = yellow
                            ? QStringLiteral("Yellow Pages need to be converted. Do this now....?")
                            : QStringLiteral("White Pages need to be converted. Do this now....?");
    // The program cannot work with the old layout, so refusing the conversion ends it.
    if (!AskYesNo(files.host, ask)) throw EndProgram(ask);

    BusyPointer busy(files.host);
    const QString dir = DirOf(sourcePath);
    DeleteScratch(files, dir);
    program.Release();
    LocalSet source(files);
    if (source.Open(sourcePath, isam::Read_Write_Exclusive) != code::Ok)
        EndWith(files.host, kInUse);

    const QString tempPath = Join(dir, QStringLiteral("Temp"));
    LocalSet target(files);
    CreateScratch(files, target, tempPath, QString::fromLatin1(kPhoneFormat));
    int result = WriteNote(files, target.get(), kVersionNote, kDataVersion);

    QString key;
    isam::Fields record;
    if (RetryWhileBusy(files.host, [&] { return files.engine.VmxBof(source.get()); }) == code::Ok) {
        while (result == code::Ok &&
               Step(files, source.get(), isam::op::Next, key, record, result)) {
            OldPhoneRecord old;
            FromFields(record, old);
            // A record the new layout refuses is left out, as it always was.
            const int put = Put(files, target.get(), key, ToFields(FromOldLayout(old, yellow)));
            if (put != code::Ok && !isam::RefusesRecord(put)) result = put;
        }
    }
    // The copy takes the old book's place only whole and on disk.
    Note(result, FlushFile(files, target.get()));
    Note(result, target.Close());
    source.CloseAfterReading();
    if (result == code::Ok) result = files.engine.ReplaceFileSet(tempPath, sourcePath);
    if (result != code::Ok) EndWith(files.host, DbErrorText(result));

    if (yellow) {
        const QString done =
            QStringLiteral("Files have been Successfully Converted. You may now restart Oravel");
        files.host.Message(done, MsgStyle::Information, QStringLiteral("Welcome to Oravel, v4.07"));
        throw EndProgram(done);
    }
    program.Reopen();
}

// What a reindex does with one record: false drops it; otherwise `record` and `key` are what is
// written.
using Rekey = std::function<bool(const QString& oldKey, isam::Fields& record, QString& key)>;

struct ReindexPlan {
    SetKind kind;
    const char* oldVersionLine;
    const char* requestQuestion;
    const char* status;
    const char* success;
    bool backwards;
    bool copyNotes;
    Rekey rekey;
};

void Reindex(CalendarFiles& files, const ReindexPlan& plan, const QString& setName,
             const QString& tempName, int mode, const ReindexProgress& progress) {
    if (mode == kReindexOldVersion) {
        const QString question = QString::fromLatin1(plan.oldVersionLine) + kCR +
                                 "This may take a few minutes. May I update these files now?";
        if (!AskYesNo(files.host, question)) throw EndProgram(question);
    } else if (mode == kReindexOnRequest) {
        const QString question = QString::fromLatin1(plan.requestQuestion);
        if (!AskYesNo(files.host, question)) throw EndProgram(question);
    }

    BusyPointer busy(files.host);
    ProgramHandles program(files, setName, nullptr);
    program.Release();
    LocalSet source(files);
    if (source.Open(setName, isam::Read_Write_Exclusive) != code::Ok) {
        files.host.Message(kInUse, MsgStyle::Ok);
        program.Reopen();
        return;
    }

    KillScratch(files, tempName);
    LocalSet target(files);
    CreateScratch(files, target, tempName, QString::fromLatin1(FormatOf(plan.kind)));
    int failed = WriteNote(files, target.get(), kVersionNote, kDataVersion);
    if (plan.copyNotes) Note(failed, CopySetNotes(files, source.get(), target.get()));

    const QString status = QString::fromLatin1(plan.status);
    if (progress) progress(status);
    int count = 0;
    const Handle from = source.get();
    const int start = RetryWhileBusy(files.host, [&] {
        return plan.backwards ? files.engine.VmxEOF(from) : files.engine.VmxBof(from);
    });
    QString oldKey;
    isam::Fields record;
    const int direction = plan.backwards ? isam::op::Previous : isam::op::Next;
    while (start == code::Ok && failed == code::Ok &&
           Step(files, from, direction, oldKey, record, failed)) {
        QString key;
        if (!plan.rekey(oldKey, record, key)) continue;
        const int put = Put(files, target.get(), key, record);
        if (put != code::Ok) {
            // A record refused is left out; a failed storage ends the copy.
            if (isam::RefusesRecord(put)) continue;
            Note(failed, put);
            break;
        }
        ++count;
        if (progress) progress(status + u' ' + QString::number(count));
    }
    // The copy takes the old set's place only whole and on disk.
    Note(failed, FlushFile(files, target.get()));
    Note(failed, target.Close());
    source.CloseAfterReading();
    if (failed != code::Ok) {
        ShowDbError(files.host, failed);
        program.Reopen();
        return;
    }

    if (mode != kReindexSilent) {
        const int result = files.engine.ReplaceFileSet(tempName, setName);
        if (result != code::Ok) {
            ShowDbError(files.host, result);
            program.Reopen();
            return;
        }
        program.Reopen();
        files.host.Message(QString::fromLatin1(plan.success), MsgStyle::Ok);
        return;
    }
    program.Reopen();
}

bool InYear1899(const QString& key) { return DateFromSerial(TextValue(key)).year() == 1899; }

}  // namespace

void CheckVersion(CalendarFiles& files, const QString& path, isam::Handle& handle) {
    QString note;
    const int read = RetryWhileBusy(
        files.host, [&] { return files.engine.VMXReadNote(handle, kVersionNote, note); });
    // A set without the note is old; one whose note cannot be read is not known to be.
    if (read != code::Ok && read != code::NoRecord) return ShowDbError(files.host, read);
    const double version = TextValue(note);
    const SetKind kind = KindOf(path);
    const QString dir = DirOf(path);
    switch (kind) {
        case SetKind::Appt:
        case SetKind::Todo:
            if (version < 4.7 && AskUpdate(files.host, EarlierVersionLine(kind)))
                Rebuild(files, kind, path, true, dir, &handle);
            break;
        case SetKind::Phone:
        case SetKind::YPhone: {
            if (version == 0) {
                ConvertOld(files, kind == SetKind::YPhone ? kYellowPages : kWhitePages, path,
                           &handle);
            } else if (version > 0 && version < 4.4 &&
                       AskUpdate(files.host, EarlierVersionLine(kind))) {
                if (Rebuild(files, kind, path, true, dir, &handle) && kind == SetKind::YPhone) {
                    const QString done =
                        QStringLiteral("Conversion Routines Completed.  Please Restart Oravel.");
                    files.host.Message(done, MsgStyle::Ok);
                    throw EndProgram(done);
                }
            }
            break;
        }
        case SetKind::Other:
            break;
    }
}

void RebuildFileSet(CalendarFiles& files, const QString& name, const QString& targetDir) {
    const SetKind kind = KindOf(name);
    if (kind == SetKind::Other) return;
    const QString home = HomeDir(files, kind);
    // The Yellow Pages are rebuilt where they live, also when the caller names the data
    // directory.
    const bool inPlace = SameDir(targetDir, home) || SameDir(targetDir, files.place.dataDir);
    Rebuild(files, kind, Join(home, QString::fromLatin1(SourceNameOf(kind))), inPlace, targetDir,
            nullptr);
}

void ConvertOldPhoneBook(CalendarFiles& files, int book) {
    const bool yellow = book == kYellowPages;
    const QString path = yellow ? Join(files.YellowDir(), QStringLiteral("YPhonebk"))
                                : Join(files.place.dataDir, QStringLiteral("Phonebk"));
    ConvertOld(files, yellow ? kYellowPages : kWhitePages, path, nullptr);
}

void ReindexAppointments(CalendarFiles& files, const QString& setName, const QString& tempName,
                         int mode, const ReindexProgress& progress) {
    const ReindexPlan plan{
        SetKind::Appt,
        "Appointment Database is from an earlier version of Oravel.",
        "Appointment Database is about to be ReIndexed.  Is this what you want to do?",
        "Reindexing ...",
        "Appointment Operation Successful",
        true,
        true,
        [](const QString& oldKey, isam::Fields& record, QString& key) {
            ApptRecord r;
            FromFields(record, r);
            if (r.Start_Time == QLatin1String("12:00am")) r.Start_Time = QStringLiteral("12:00 AM");
            if (r.Type == ApptType::DayTitle && r.Description.isEmpty())
                r.Description = QStringLiteral("XXXXXX");
            key = ApptRecordKey(r);
            // A record whose date cannot be read keeps the key it had rather than being lost.
            if (key.isEmpty()) key = oldKey;
            if (InYear1899(key)) return false;
            record = ToFields(r);
            return true;
        },
    };
    Reindex(files, plan, setName, tempName, mode, progress);
}

void ReindexTodos(CalendarFiles& files, const QString& setName, const QString& tempName, int mode,
                  const ReindexProgress& progress) {
    const ReindexPlan plan{
        SetKind::Todo,
        "ToDo Database is from an earlier version of Oravel.",
        "ToDo Database is about to be ReIndexed.  Is this what you want to do?",
        "Reindexing ToDo's",
        "ToDo Operation Successful",
        false,
        false,
        [](const QString&, isam::Fields& record, QString& key) {
            TodoRecord r;
            FromFields(record, r);
            r.Date_Index = TodoIndexDate(r);
            // Unlike a new entry's key, leading blanks of the description are kept.
            key = r.Priority + " - " + r.Description + u'\t' + r.Date;
            record = ToFields(r);
            return true;
        },
    };
    Reindex(files, plan, setName, tempName, mode, progress);
}

void ReindexPhoneBook(CalendarFiles& files, const QString& setName, const QString& tempName,
                      int mode, const ReindexProgress& progress) {
    const ReindexPlan plan{
        SetKind::Phone,
        "White Pages Database is from an earlier version of Oravel.",
        "The Selected Telephone Book is about to be ReIndexed.  Is this what you want to do?",
        "Reindexing ...",
        "Operation Successful",
        false,
        false,
        [](const QString&, isam::Fields& record, QString& key) {
            PhoneRecord r;
            FromFields(record, r);
            r.Name_as_Listed = WithoutLeadingBlanks(r.Name_as_Listed);
            key = PhoneRecordKey(r);
            record = ToFields(r);
            return true;
        },
    };
    Reindex(files, plan, setName, tempName, mode, progress);
}

}  // namespace oravel
