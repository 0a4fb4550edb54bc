// The composition root: the host, the storage engine and the main window, which runs the
// start-up sequence on the calendar set of the data directory.
//
//   oravel [DATA_DIRECTORY] [--import FILE]
//
// --import opens the import window on an iCalendar or vCard file once the window is up (the
// desktop's "Open with" of .ics and .vcf files).
// Without an argument the calendar set is ~/.local/share/oravel/default/. ORAVEL_JOURNAL=rollback
// (or =wal) overrides the choice of journal (docs/storage.md); ORAVEL_CONFIG_DIR moves the
// configuration directory.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include "platform/fs/file_modes.h"
#include "platform/host/instance_lock.h"
#include "platform/isam/isam.h"
#include "platform/qthost/qt_host.h"
#include "store/access.h"
#include "store/main_state.h"
#include "store/settings.h"
#include "ui/main/main_window.h"
#include "ui/main/spinning_top.h"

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

// Ends the program where a window's handler asks for it (a cancelled password prompt on
// switching sets, a refused conversion): the exception must not travel through Qt's event
// loop, so it is caught here and every event loop is left; main() then closes the files.
class Application : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const EndProgram&) {
            QCoreApplication::exit(0);
            return true;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    QApplication::setApplicationName("Oravel");
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName("org.oravel.Oravel");
    QApplication::setWindowIcon(ProgramIcon());
    QtHost host;
    auto engine = isam::CreateSqliteEngine(EngineOptionsFromEnvironment());
    CalendarFiles files(*engine, host);
    files.place.configDir = ConfigDirectory();
    MainState state(files);
    state.programDir = NormalizeDir(QCoreApplication::applicationDirPath());

    QStringList args = QApplication::arguments();
    QString importFile;
    if (const qsizetype i = args.indexOf("--import"); i > 0 && i + 1 < args.size()) {
        importFile = QDir().absoluteFilePath(args[i + 1]);
        args.remove(i, 2);
    }
    const QString dataDir = QDir(args.size() > 1 ? args[1] : DefaultDataDirectory()).absolutePath();
    // A new data directory is private to the user (or shared as its parent is).
    if (!MakeDirectories(dataDir)) {
        host.Message("Cannot create the data directory " + dataDir, MsgStyle::Critical, QString());
        return 1;
    }

    const InstanceLock instanceLock;
    int status = 0;
    MainWindow window(state);
    host.SetParentWindow(&window);
    try {
        window.Start(dataDir, &instanceLock);
        if (!importFile.isEmpty())
            QTimer::singleShot(0, &window,
                               [&window, importFile] { window.ImportInterchangeFile(importFile); });
        status = app.exec();
        window.CloseDataFiles(false);
    } catch (const EndProgram&) {
        window.CloseDataFiles(false);
        status = 0;
    }
    return status;
}
