// Builds a small office of three calendar sets in a scratch node directory and saves pictures of
// the user directory with a distribution list, the Event Notification window and the time bar:
//
//   oravel_office_screenshots OUTDIR
//
// Run it on a display (Xvfb will do) for the desktop's own style.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "office/node_messages.h"
#include "platform/host/scripted_host.h"
#include "platform/qthost/qt_host.h"
#include "store/access.h"
#include "store/main_state.h"
#include "store/node_rename.h"
#include "store/records.h"
#include "ui/main/main_window.h"
#include "ui/office/event_window.h"
#include "ui/office/time_bar_window.h"
#include "ui/office/user_directory.h"

using namespace oravel;

namespace {

// A set `name` in `nodeDir`/`dir` with appointments on the working days of this month.
void MakeSet(isam::Engine& engine, const QString& nodeDir, const QString& dir, const QString& name,
             int seed) {
    ScriptedHost host;
    CalendarFiles files(engine, host);
    files.place.dataDir = NormalizeDir(nodeDir + dir);
    files.place.configDir = files.place.dataDir;
    QDir().mkpath(files.place.dataDir);
    // The name is queued before the first file is opened, so the answer is ready should creating
    // the set ask for input.
    host.QueueInput(name);
    (void)OpenOrCreate(files, files.place.dataDir + kApptSet, files.appt, kApptFormat);
    (void)OpenOrCreate(files, files.place.dataDir + kTodoSet, files.todo, kTodoFormat);
    (void)OpenOrCreate(files, files.place.dataDir + kPhoneSet, files.phone, kPhoneFormat);
    // This handle is opened and closed at once: the file has to exist in the set, but nothing is
    // written to it here.
    isam::Handle yellow = isam::kNoHandle;
    (void)OpenOrCreate(files, files.place.dataDir + kYPhoneSet, yellow, kPhoneFormat);
    (void)engine.VMXClose(yellow);
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    for (int day = 0; day < first.daysInMonth(); ++day) {
        const QDate date = first.addDays(day);
        // Qt numbers the days from Monday as 1, so 6 and 7 are the weekend and get no
        // appointments.
        if (date.dayOfWeek() > 5) continue;
        for (int k = 0; k < 2; ++k) {
            // The hour runs from 8 to 16. With seed 1 and day 0, k = 0 gives 8 + 5 % 9 = 13 and k
            // = 1 gives 8 + 9 % 9 = 8. The two starts of a day lie four or five hours apart and a
            // meeting lasts two at most, so they never overlap within a set, while the seed shifts
            // the pattern between sets.
            const int hour = 8 + (day * 3 + seed * 5 + k * 4) % 9;
            ApptRecord r;
            BlankAppt(r);
            r.Type = ApptType::Appt;
            r.Date = StoredDate(date);
            r.Start_Time = StoredTime(QTime(hour, (seed * 15) % 60), 0);
            // The length alternates between one and two hours. The latest possible end is hour 18,
            // so the hour given to QTime stays valid.
            r.End_Time = StoredTime(QTime(hour + 1 + (day + k) % 2, (seed * 15) % 60), 0);
            r.Description = "Meeting";
            // The key is worked out from the record itself, so the date and times have to be
            // filled in first.
            r.Alarm_Time = ApptAlarmKey(r);
            (void)engine.VMXPut(files.appt, ApptRecordKey(r), ToFields(r), isam::put::Write);
        }
    }
    const NodePlace place{engine, host, NormalizeDir(nodeDir), files.place.dataDir};
    isam::Handle node = isam::kNoHandle;
    // A set is entered in the node file under its name only when that file opens; otherwise its
    // records stay on disk unregistered.
    if (OpenNodeFile(place, node) == 0) {
        (void)RegisterSet(place, node, name);
        (void)engine.VMXClose(node);
    }
    // The engine outlives this function, so the handles are given back here before main opens the
    // same set through its own CalendarFiles.
    for (isam::Handle h : {files.appt, files.todo, files.phone}) (void)engine.VMXClose(h);
}

// Pending events are handled before the grab so that layout and selection changes are painted.
// grab() renders the widget itself rather than copying the screen, so windows lying over it do not
// show in the picture.
bool Save(QWidget& widget, const QString& file) {
    widget.repaint();
    QApplication::processEvents();
    const bool saved = widget.grab().save(file);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(file));
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // Declared ahead of the engine and the windows, so it is destroyed after them; the directory
    // is then removed with everything written in it.
    QTemporaryDir scratch;
    const QString nodeDir = NormalizeDir(scratch.path());
    auto engine = isam::CreateSqliteEngine();
    MakeSet(*engine, nodeDir, "ann", "Ann", 0);
    MakeSet(*engine, nodeDir, "bob", "Bob", 1);
    MakeSet(*engine, nodeDir, "carol", "Carol", 2);
    MakeSet(*engine, nodeDir, "dave", "Dave", 3);
    ScriptedHost quiet;
    (void)MakeDistributionList({*engine, quiet, nodeDir, nodeDir + "ann/"}, "Team",
                               {"Bob", "Carol"});

    QtHost host;
    CalendarFiles files(*engine, host);
    // The settings directory also lies in the scratch directory, so this run keeps its settings
    // apart from the sets and leaves none behind.
    files.place.configDir = nodeDir + "config/";
    QDir().mkpath(files.place.configDir);
    MainState state(files);
    state.programDir = NormalizeDir(QCoreApplication::applicationDirPath());
    MainWindow window(state);
    host.SetParentWindow(&window);
    window.Start(nodeDir + "ann", nullptr);
    window.resize(1100, 700);
    bool ok = true;

    // The command is triggered before the pane is looked up, so a pane that it creates can be
    // found.
    window.findChild<QAction*>("mnuUserDirectory")->trigger();
    auto* directory = window.findChild<UserDirectoryPane*>();
    for (int i = 0; i < directory->list()->count(); ++i)
        if (directory->list()->item(i)->text() == "[Team]")
            directory->list()->item(i)->setSelected(true);
    // A failed save clears ok but does not stop the run; the remaining pictures are still
    // attempted and the exit code becomes 1.
    ok &= Save(window, out + "/office-user-directory.png");

    // This appointment is never stored in a set. It exists to be packed into the message below,
    // which goes straight to the window without being posted.
    ApptRecord lunch;
    BlankAppt(lunch);
    lunch.Type = ApptType::Appt;
    lunch.Date = StoredDate(QDate::currentDate().addDays(2));
    lunch.Start_Time = "12:30 PM";
    lunch.End_Time = "01:30 PM";
    lunch.Description = "Budget review with the team";
    NetMessage message;
    message.Msg_Kind = MsgKind::Appointment;
    message.Msg_Flag = 1;
    message.Payload = PackAppointment(lunch);
    message.Reply_Text = "Can you make it? The figures are in the shared folder.";
    message.Sender = "Bob";
    message.Recipient = "Ann";
    message.Sent_At = 46000.4;
    EventWindow event(&window);
    event.ShowReceived(ReadMessage(message, 0, QDate::currentDate()), message);
    event.show();
    ok &= Save(event, out + "/office-event-notification.png");
    event.hide();

    TimeBarWindow bar(state, nodeDir, nullptr, &window);
    bar.resize(1100, 700);
    bar.show();
    QListWidget* users = bar.users();
    // Rows are matched by their text: a distribution list appears in brackets, a single set under
    // its plain name. One of each is selected.
    for (int i = 0; i < users->count(); ++i)
        if (users->item(i)->text() == "Ann" || users->item(i)->text() == "[Team]")
            users->item(i)->setSelected(true);
    ok &= Save(bar, out + "/office-time-bar.png");
    window.CloseDataFiles(false);
    return ok ? 0 : 1;
}
