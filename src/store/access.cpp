#include "store/access.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <utility>
#include <vector>

#include "platform/fs/file_modes.h"
#include "platform/fs/text_files.h"
#include "platform/isam/file_set_files.h"
#include "store/conversion.h"
#include "store/record_ops.h"
#include "store/records.h"

namespace oravel {

isam::Handle* CalendarFiles::HandleOf(const QString& setName) {
    const QString name = setName.toLower();
    if (name == kApptSet) return &appt;
    if (name == kTodoSet) return &todo;
    if (name == kPhoneSet || name == kYPhoneSet) return &phone;
    return nullptr;
}

namespace {

QString FixedDbErrorText(int code) {
    switch (code) {
        case 1:
            return "Oravel Cannot Retrieve this Record.";
        case 2:
            return "Update Violation!  Check for a Duplicate Record.";
        case 3:
            return "DataBase Access Error!  Check your NETWORK SETUP parameters.";
        case 4:
        case 5:
        case 8:
        case 9:
        case 13:
        case 14:
            return "DataBase Error Opening/Closing Files.";
        case 6:
            return "Invalid Key Value Specified - This record is inaccessable!";
        case 11:
            return "Not Enough Disk Space to Open Files.";
        default:
            return "VIS_OTHER_ERROR!  Try Restarting Windows.";
    }
}

}  // namespace

QString DbErrorText(int code) {
    // The fixed texts say what failed; the engine's words say which file and why (the disk is
    // full, the medium is read-only, the file is damaged), which is what the user can act on.
    const QString fixed = FixedDbErrorText(code);
    const QString detail = isam::LastFailureDetail(code);
    return detail.isEmpty() ? fixed : fixed + u'\n' + detail;
}

void ShowDbError(Host& host, int code, int style) { host.Message(DbErrorText(code), style); }

int FlushAfterWrite(CalendarFiles& files, isam::Handle handle, int written) {
    if (written != isam::code::Ok) return written;
    return FlushFile(files, handle);
}

void CloseAfterLooking(isam::Engine& engine, isam::Handle handle) { (void)engine.VMXClose(handle); }

void DeleteMatchingFiles(const QString& directory, const QString& pattern) {
    QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    // Without QDir::CaseSensitive the name filter ignores letter case.
    const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) dir.remove(name);
}

namespace {

// Opens in the current mode; when sharing is refused, lowers the program's mode to exclusive
// read/write once and tries again.
int OpenWithFallback(CalendarFiles& files, const QString& name, isam::Handle& handle) {
    int result = RetryWhileBusy(
        files.host, [&] { return files.engine.VMXOpen(name, 0, files.dbMode, handle); });
    if (result == isam::code::AccessRefused) {
        files.dbMode = isam::Read_Write_Exclusive;
        result = RetryWhileBusy(
            files.host, [&] { return files.engine.VMXOpen(name, 0, files.dbMode, handle); });
    }
    return result;
}

QString DescriptionPrompt(const QString& dataDir) {
    // The directory as it is: on a case-sensitive file system a capitalised path names a
    // directory that does not exist.
    return "Oravel has not located any data files in the directory, " + dataDir +
           "\n\nSo that we may properly create a New Calendar Set, please enter a description "
           "for the data.\n\neg.  John Smith's Data";
}

// Asks until a description is given; Cancel ends the program, saying so.
QString AskDescription(CalendarFiles& files) {
    for (;;) {
        const std::optional<QString> answer =
            files.host.Input(DescriptionPrompt(files.place.dataDir));
        if (!answer) {
            files.host.Message("No calendar set was created in " + files.place.dataDir +
                                   ", as it was given no description. Oravel ends.",
                               MsgStyle::Information);
            throw EndProgram("no description for a new calendar set");
        }
        if (!answer->trimmed().isEmpty()) return *answer;
        files.host.Message(
            "Please enter a description: it names the new calendar set in the title bar and in "
            "the list of calendar sets.",
            MsgStyle::Information);
    }
}

// The file sets every calendar set has besides its appointments, and what the person calls
// them. Others (the documents) may be missing from a set that never needed them.
QString EverySetFileKind(const QString& setName) {
    if (setName.compare(kTodoSet, Qt::CaseInsensitive) == 0) return QStringLiteral("to-do file");
    if (setName.compare(kPhoneSet, Qt::CaseInsensitive) == 0)
        return QStringLiteral("White Pages file");
    if (setName.compare(kYPhoneSet, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Yellow Pages file");
    return QString();
}

// A set is new while its appointment file is being made, and a directory without one holds no
// set yet.
bool IsNewSet(CalendarFiles& files) {
    return files.creatingSet || !files.engine.FileSetExists(files.place.dataDir + kApptSet);
}

// Whether the missing file `kind` of an existing set may be created empty: asked, with No as
// the default (oravel-cli, which cannot ask, takes it); never with read-only access.
bool MayCreateMissing(CalendarFiles& files, const QString& name, const QString& kind) {
    const QString file = isam::LocateFileSet(name).database;
    if (isam::IsReadOnlyMode(files.dbMode)) {
        files.host.Message("The " + kind + " " + file +
                               " of this calendar set is missing. With read-only access it "
                               "cannot be created.",
                           MsgStyle::Exclamation);
        return false;
    }
    const Answer answer = files.host.Message(
        "The " + kind + " " + file +
            " of this calendar set is missing. If it was moved away or lies on a drive that is "
            "not connected, answer No and bring it back first.\n\nCreate it empty?",
        MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2);
    return answer == Answer::Yes;
}

// The file of the file set `name` that is a symbolic link pointing nowhere, or empty.
QString DanglingLinkOf(const QString& name) {
    const isam::FileSetPaths paths = isam::LocateFileSet(name);
    const QString dir = paths.directory + u'/';
    for (const QString& file : {paths.database, paths.lock}) {
        const QString found = FindFileNoCase(dir, QFileInfo(file).fileName());
        if (IsDanglingLink(found)) return found;
    }
    return QString();
}

// Runs the version check. A set it rebuilds is a new file in the old one's place, made with
// the engine's default rights; it gets the old file's rights back, also when the check ends
// the program.
class KeptModes {
  public:
    KeptModes(isam::Engine& engine, const QString& name) : engine_(engine), name_(name) {
        for (const QString& file : engine_.FileSetFiles(name_)) {
            if (const std::optional<unsigned> mode = FileMode(file))
                modes_.push_back({file, *mode});
        }
    }
    ~KeptModes() {
        if (modes_.empty()) return;
        for (const QString& file : engine_.FileSetFiles(name_)) {
            unsigned wanted = modes_.front().second;  // a new side file follows the database
            for (const auto& [known, mode] : modes_)
                if (known == file) wanted = mode;
            const std::optional<unsigned> now = FileMode(file);
            if (now && *now != wanted) SetFileMode(file, wanted);
        }
    }
    KeptModes(const KeptModes&) = delete;
    KeptModes& operator=(const KeptModes&) = delete;

  private:
    isam::Engine& engine_;
    QString name_;
    std::vector<std::pair<QString, unsigned>> modes_;
};

}  // namespace

int CreateFileSet(isam::Engine& engine, const QString& name, int keySize, int blockSize,
                  const QString& format) {
    if (!DanglingLinkOf(name).isEmpty()) return isam::code::OpenFailed;
    const int result = engine.VMXCreate(name, keySize, blockSize, 0, 0, format);
    if (result == isam::code::Ok) {
        // Made with the engine's default rights; nothing is in them yet.
        for (const QString& file : engine.FileSetFiles(name)) GiveNewFileMode(file);
    }
    return result;
}

int OpenOrCreate(CalendarFiles& files, const QString& name, isam::Handle& handle,
                 const QString& format) {
    handle = isam::kNoHandle;
    int result = OpenWithFallback(files, name, handle);
    if (result == isam::code::Ok) {
        const KeptModes kept(files.engine, name);
        CheckVersion(files, name, handle);
        return result;
    }
    // An engine may take a link that points nowhere for a missing set or refuse to open it;
    // either way the person learns which file it is, and it stays as it is.
    if (result == isam::code::Missing || result == isam::code::OpenFailed) {
        if (const QString link = DanglingLinkOf(name); !link.isEmpty()) {
            files.host.Message(link + " is a symbolic link to " + QFileInfo(link).symLinkTarget() +
                                   ", which is not there (a drive that is not connected?). "
                                   "Oravel leaves the link as it is.",
                               MsgStyle::Exclamation);
            return isam::code::Missing;
        }
    }
    if (result != isam::code::Missing) return result;

    // Only the set's own name decides: a data directory whose path happens to contain
    // "appt" must not make every file set ask for a description.
    const QString setName = QFileInfo(name).fileName();
    const bool isAppointments = setName.contains(kApptSet, Qt::CaseInsensitive);
    const QString kind = EverySetFileKind(setName);
    if (!kind.isEmpty() && !IsNewSet(files) && !MayCreateMissing(files, name, kind))
        return isam::code::Missing;
    QString description;
    if (isAppointments) description = AskDescription(files);
    result = CreateFileSet(files.engine, name, 125, 8192, format);
    if (result != isam::code::Ok) return result;
    if (isAppointments) files.creatingSet = true;
    DeleteMatchingFiles(files.place.dataDir, "*.isf");

    // The notes are written through a handle of our own: in a read-only database mode the
    // program's handle cannot write, and a set left without its "Version" note would be taken
    // for an old one at the next start.
    auto writeNotes = [&](isam::Handle h) {
        int written = RetryWhileBusy(
            files.host, [&] { return files.engine.VMXWriteNote(h, kVersionNote, kDataVersion); });
        if (written == isam::code::Ok && isAppointments) {
            written = RetryWhileBusy(
                files.host, [&] { return files.engine.VMXWriteNote(h, kOwnerNote, description); });
        }
        return written;
    };
    isam::Handle writer = isam::kNoHandle;
    const bool ownWriter =
        isam::IsReadOnlyMode(files.dbMode) &&
        RetryWhileBusy(files.host, [&] {
            return files.engine.VMXOpen(name, 0, isam::Read_Write_Exclusive, writer);
        }) == isam::code::Ok;
    if (ownWriter) {
        result = writeNotes(writer);
        const int closed = files.engine.VMXClose(writer);
        if (result == isam::code::Ok) result = closed;
        if (result != isam::code::Ok) return result;
    }
    result = OpenWithFallback(files, name, handle);
    if (result != isam::code::Ok || ownWriter) return result;
    result = writeNotes(handle);
    if (result != isam::code::Ok) {
        // The caller gets no handle on a failure; the note's failure is the one to show, a
        // failed close as well would tell the person nothing more.
        (void)files.engine.VMXClose(handle);
        handle = isam::kNoHandle;
    }
    return result;
}

}  // namespace oravel
