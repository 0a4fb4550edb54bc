/*
 * Looks up a window's form name in a fixed table, finds the manual's directory on disk and has the
 * host show the page. A caller takes a HelpPage from HelpPageOf or HelpIndexPage and passes it to
 * OpenHelpPage, which asks HelpDirectory anew at each call. Only the table is kept between calls.
 */
#include "store/help_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/host/host.h"

namespace oravel {

const std::vector<std::pair<QString, HelpPage>>& HelpPages() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::pair<QString, HelpPage>> pages = {
        {"Vantorix", {"oravel.html", ""}},
        {"About", {"oravel.html", "about"}},
        {"Cal", {"calendar-window.html", ""}},
        {"DayView", {"day-view.html", ""}},
        {"Alert", {"alarm-window.html", ""}},
        {"Setup", {"preferences.html", ""}},
        {"Backup", {"backup.html", ""}},
        {"FileOpen", {"calendar-sets.html", ""}},
        {"PassForm", {"calendar-sets.html", "passwords"}},
        {"TextEdit", {"notes-editor.html", ""}},
        {"SubDiv", {"category-filter.html", ""}},
        {"FileDialog", {"file-chooser.html", ""}},
        {"Phone", {"phone-entry.html", ""}},
        {"Import", {"import.html", ""}},
        {"Entry", {"appointment.html", ""}},
        {"ToDo", {"todo.html", ""}},
        {"frmCalendar", {"date-picker.html", ""}},
        {"LayOut", {"print-layout.html", ""}},
        {"PrintPreview", {"print-layout.html", "preview"}},
        {"Envelope", {"envelope.html", ""}},
        {"ASearch", {"search.html", ""}},
        {"Report", {"report.html", ""}},
        {"Autodialer", {"dialer.html", ""}},
        {"WordPro", {"mail-merge.html", ""}},
        {"Event", {"office.html", "messages"}},
        {"TimeBar", {"office.html", "time-bar"}},
        {"InterchangeImport", {"interchange.html", "import"}},
        {"CalendarExport", {"interchange.html", "export"}},
    };
    return pages;
}

HelpPage HelpPageOf(const QString& formName) {
    // The comparison is case-sensitive and the first match wins, so a second entry under the same
    // name would not be reached.
    for (const auto& [form, page] : HelpPages())
        if (form == formName) return page;
    return {};
}

HelpPage HelpIndexPage() { return HelpPageOf(QStringLiteral("Vantorix")); }

QString HelpDirectory(const QString& programDir) {
    // The name is appended directly, so programDir must already end with "/".
    const QString beside = programDir + QStringLiteral("help/");
    if (QFileInfo(beside).isDir()) return beside;
    // cleanPath folds the ".." and drops a trailing slash, which is why one is put back:
    // "/usr/bin/" gives "/usr/share/oravel/help/".
    const QString installed =
        QDir::cleanPath(programDir + QStringLiteral("../share/oravel/help")) + QLatin1Char('/');
    if (QFileInfo(installed).isDir()) return installed;
    // Neither is there: the message names the place a build puts it.
    return beside;
}

void OpenHelpPage(Host& host, const QString& programDir, const HelpPage& page) {
    const QString file = QDir::toNativeSeparators(HelpDirectory(programDir) + page.file);
    // A section travels as a file address, since a plain path cannot carry one.
    QString address = file;
    if (!page.anchor.isEmpty()) {
        QUrl url = QUrl::fromLocalFile(file);
        // Set apart from the path, so that "#" acts as the section mark: "oravel.html" with
        // "about" ends in "oravel.html#about".
        url.setFragment(page.anchor);
        address = url.toString(QUrl::FullyEncoded);
    }
    // Tests the plain path, because the address may by now be a URL, which QFileInfo would not
    // find.
    if (!QFileInfo::exists(file)) {
        host.Message("The help page could not be opened: it is missing. It belongs at\n" + file,
                     MsgStyle::Exclamation);
    } else if (!host.OpenDocument(address)) {
        host.Message(
            "The help page could not be opened: no web browser was found to show it. "
            "You can open it yourself at\n" +
                file,
            MsgStyle::Exclamation);
    }
}

}  // namespace oravel
