// Takes the screenshots of the user's manual: the real main window on a calendar set, and every
// window it opens, each captured from the screen as it is shown:
//
//   oravel_help_screens DATA_DIRECTORY IMAGE_DIRECTORY [COLLEAGUE_DIRECTORY ...]
//
// Run it on an X display (scripts/help-screenshots.sh starts Xvfb and a sample set). Each
// window is shown through the Host's ShowModal, captured, and closed as if cancelled, so the
// set is left as it was; a window opened from inside another is taken on the way.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <map>

#include "platform/isam/isam.h"
#include "platform/qthost/qt_host.h"
#include "store/help_pages.h"
#include "store/main_state.h"
#include "store/node_rename.h"
#include "store/settings.h"
#include "ui/main/main_window.h"
#include "ui/main/phone_pane.h"
#include "ui/main/spinning_top.h"
#include "ui/office/event_window.h"
#include "ui/schedule/date_picker.h"
#include "ui/setup/password_prompt.h"
#include "ui/views/alarm_window.h"
#include "ui/views/day_view.h"

using namespace oravel;

namespace {

void Settle(int milliseconds = 400) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The image of a window is named for its page of the manual: "phone-entry.png",
// "calendar-sets-passwords.png".
QString ImageName(const QString& form) {
    const HelpPage page = HelpPageOf(form);
    if (page.file.isEmpty()) return QString();
    QString name = page.file.chopped(5);
    if (!page.anchor.isEmpty()) name += "-" + page.anchor;
    return name + ".png";
}

class ScreenHost : public QtHost {
  public:
    explicit ScreenHost(QString imageDir) : imageDir_(std::move(imageDir)) {}

    // What to do in a window once it is taken (open a window from it); true accepts it.
    std::map<QString, std::function<bool(QWidget&)>> inside;

    void Take(QWidget& window) {
        const QString name = ImageName(window.objectName());
        if (name.isEmpty()) {
            std::fprintf(stderr, "no page for the window %s\n", qPrintable(window.objectName()));
            return;
        }
        Settle();
        const QPixmap shot = window.screen()->grabWindow(window.winId());
        if (!shot.save(imageDir_ + name))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        std::printf("%s\n", qPrintable(name));
    }

    int ShowModal(QObject& dialog, const std::function<int()>&) override {
        auto* window = qobject_cast<QWidget*>(&dialog);
        if (!window) return QDialog::Rejected;
        // A preview has no size of its own to speak of; a page and a half shows what it does.
        if (window->objectName() == "PrintPreview")
            window->resize(860, 760);
        else if (!window->testAttribute(Qt::WA_Resized))
            window->adjustSize();
        const QRect screen = window->screen()->availableGeometry();
        window->move(screen.center() - window->rect().center());
        window->show();
        window->raise();
        window->activateWindow();
        Take(*window);
        bool accept = false;
        if (auto it = inside.find(window->objectName()); it != inside.end())
            accept = it->second(*window);
        window->hide();
        return accept ? QDialog::Accepted : QDialog::Rejected;
    }

    // Nothing waits on a message: questions are answered with the safe answer.
    Answer Message(const QString& text, int style, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        switch (style & 7) {
            case MsgStyle::YesNo:
                return Answer::No;
            case MsgStyle::Ok:
                return Answer::Ok;
            case MsgStyle::AbortRetryIgnore:
                return Answer::Abort;
            default:
                return Answer::Cancel;
        }
    }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override {
        return QStringLiteral("Sample Office");
    }
    bool OpenDocument(const QString&) override { return false; }
    bool StartProgram(const QString&, const QStringList&, const QString&) override { return false; }

  private:
    QString imageDir_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATA_DIRECTORY IMAGE_DIRECTORY\n", argv[0]);
        return 2;
    }
    QApplication::setApplicationName("Oravel");
    QApplication::setWindowIcon(ProgramIcon());
    const QString dataDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString imageDir = NormalizeDir(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    QDir().mkpath(imageDir);

    ScreenHost host(imageDir);
    auto engine = isam::CreateSqliteEngine();
    CalendarFiles files(*engine, host);
    files.place.configDir = ConfigDirectory();
    MainState state(files);
    state.programDir = NormalizeDir(QCoreApplication::applicationDirPath());
    // Colleagues in the office directory (the set's parent), for the time bar.
    const QString nodeDir = NormalizeDir(QFileInfo(dataDir).absolutePath());
    for (int i = 3; i < argc; ++i) {
        const QString colleague =
            NormalizeDir(QDir(QString::fromLocal8Bit(argv[i])).absolutePath());
        const NodePlace place{*engine, host, nodeDir, colleague};
        isam::Handle node = isam::kNoHandle;
        if (OpenNodeFile(place, node) != isam::code::Ok) continue;
        (void)RegisterSet(place, node, QFileInfo(colleague.chopped(1)).fileName());
        (void)engine->VMXClose(node);
    }
    // LibreOffice as the word processor, so the merge window shows all of its tabs.
    WriteSetting(files.place, Setting::Viewer, QStringLiteral("lowriter"));
    MainWindow window(state);
    host.SetParentWindow(&window);
    window.Start(dataDir, nullptr);
    window.resize(1180, 800);
    window.move(20, 20);
    window.show();
    host.Take(window);

    auto click = [&](QWidget& in, const char* name) {
        if (auto* button = in.findChild<QPushButton*>(name)) {
            button->click();
        } else {
            std::fprintf(stderr, "no button %s in %s\n", name, qPrintable(in.objectName()));
        }
    };
    auto trigger = [&](const char* name) {
        if (auto* action = window.findChild<QAction*>(name)) {
            action->trigger();
        } else {
            std::fprintf(stderr, "no command %s\n", name);
        }
    };
    host.inside["Import"] = [&](QWidget& w) {
        click(w, "FileButton");
        return false;
    };
    // Printing from the page layout opens its preview.
    host.inside["LayOut"] = [&](QWidget& w) {
        click(w, "PrintButton");
        return false;
    };
    host.inside["Cal"] = [&](QWidget& w) {
        ShowDayView(state, state.selected, {}, &w);
        return false;
    };
    // The telephone entry's dialer and its letter window.
    host.inside["Phone"] = [&](QWidget& w) {
        click(w, "Dial");
        click(w, "Letter");
        return false;
    };
    host.inside["Entry"] = [&](QWidget& w) {
        (void)PickDate(host, state.selected, &w);
        return false;
    };

    trigger("mnuAbout");
    trigger("mnuOpenSet");
    trigger("mnuPreferences");
    trigger("mnuBackup");
    trigger("mnuImport");
    trigger("mnuPrint2");
    trigger("mnuView");
    trigger("mnuReport");
    trigger("mnuExportCalendar");
    // The time bar is a window of its own beside the main window, not a modal one.
    trigger("mnuTimeBar");
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "TimeBar" && w->isVisible()) {
            if (auto* users = w->findChild<QListWidget*>())
                for (int row = 0; row < users->count(); ++row) users->item(row)->setSelected(true);
            host.Take(*w);
            w->close();
        }
    }
    click(window, "ApptSearch");
    click(window, "DayNotes");
    click(window, "PhoneFilter");
    click(window, "Command1");
    click(window, "Command2");
    // A listing of the book, opened, then its envelope.
    if (auto* list = window.findChild<QAbstractItemView*>("PhoneList"); list && list->model()) {
        const QString name = list->model()->index(2, 0).data().toString();
        auto* pane = window.findChild<PhonePane*>();
        if (!pane || !pane->OpenListing(name))
            std::fprintf(stderr, "cannot open the listing %s\n", qPrintable(name));
        if (auto* envelope = window.findChild<QAction*>("PhoneEnvelope")) envelope->trigger();
    }

    AlarmWindow alert(files, &window);
    alert.SetMessage(
        QStringLiteral("%1\n9:00 AM - 10:00 AM\nStaff meeting")
            .arg(QLocale(QLocale::English).toString(state.selected, "dddd, MMMM d, yyyy")));
    host.ShowModal(alert, {});
    EventWindow note(&window);
    note.ShowSending(QStringLiteral("uNote"), QStringLiteral("Sample Office"),
                     QStringLiteral("Front Desk"), QString());
    host.ShowModal(note, {});
    PasswordPrompt prompt(&window);
    prompt.SetCaption(QStringLiteral("Oravel Access Password"));
    host.ShowModal(prompt, {});

    window.CloseDataFiles(false);
    return 0;
}
