// The composition root: the host, the storage engine and the calendar set of the data directory,
// then the main window.
//
//   oravel [DATA_DIRECTORY]
//
// Without an argument the calendar set is ~/.local/share/oravel/default/. ORAVEL_JOURNAL=rollback
// (or =wal) overrides the choice of journal (docs/storage.md); ORAVEL_CONFIG_DIR moves the
// configuration directory.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "platform/isam/isam.h"
#include "platform/qthost/qt_host.h"
#include "shell/vantorix.h"
#include "store/access.h"
#include "store/records.h"
#include "store/settings.h"

using namespace oravel;

namespace {

QString DefaultDataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/oravel/default";
}

isam::EngineOptions EngineOptionsFromEnvironment() {
    isam::EngineOptions options;
    const QByteArray journal = qgetenv("ORAVEL_JOURNAL").toLower();
    if (journal == "rollback") options.journal = isam::JournalPolicy::Rollback;
    if (journal == "wal") options.journal = isam::JournalPolicy::WriteAhead;
    return options;
}

void CloseAll(CalendarFiles& files) {
    for (isam::Handle* h : {&files.appt, &files.todo, &files.phone}) {
        if (*h != isam::kNoHandle) files.engine.VMXClose(*h);
        *h = isam::kNoHandle;
    }
}

// Opens the four file sets of the calendar set; false after telling the user why not.
bool OpenCalendarFiles(CalendarFiles& files) {
    struct Set {
        QString path;
        const char* format;
        isam::Handle* handle;
    };
    isam::Handle yellow = isam::kNoHandle;
    const Set sets[] = {
        {files.place.dataDir + kApptSet, kApptFormat, &files.appt},
        {files.place.dataDir + kTodoSet, kTodoFormat, &files.todo},
        {files.YellowDir() + kYPhoneSet, kPhoneFormat, &yellow},
        {files.place.dataDir + kPhoneSet, kPhoneFormat, &files.phone},
    };
    for (const Set& set : sets) {
        const int result = OpenOrCreate(files, set.path, *set.handle, set.format);
        if (result != isam::code::Ok) {
            files.host.Message(DbErrorText(result), MsgStyle::Information, QString());
            return false;
        }
    }
    // The White Pages are shown at start; the Yellow Pages were only checked.
    files.engine.VMXClose(yellow);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Oravel");
    QtHost host;
    auto engine = isam::CreateSqliteEngine(EngineOptionsFromEnvironment());
    CalendarFiles files(*engine, host);

    const QStringList args = QApplication::arguments();
    QString dataDir = args.size() > 1 ? args[1] : DefaultDataDirectory();
    dataDir = QDir(dataDir).absolutePath();
    if (!QDir().mkpath(dataDir)) {
        host.Message("Cannot create the data directory " + dataDir, MsgStyle::Critical, QString());
        return 1;
    }
    files.place.dataDir = NormalizeDir(dataDir);
    DeleteMatchingFiles(files.place.dataDir, "*.isf");

    files.place.configDir = ConfigDirectory();
    files.place.yellowDir = NormalizeDir(ReadSetting(files.place, Setting::YPhone));

    int status = 0;
    try {
        if (!OpenCalendarFiles(files)) {
            CloseAll(files);
            return 1;
        }
        QString owner;
        files.engine.VMXReadNote(files.appt, kOwnerNote, owner);
        Vantorix window(files);
        host.SetParentWindow(&window);
        window.SetOwner(owner);
        window.show();
        status = app.exec();
    } catch (const EndProgram&) {
        status = 0;
    }
    CloseAll(files);
    return status;
}
