#pragma once
// The user's manual: where its pages are and which page belongs to which window, found by the
// window's form name (its objectName).

#include <QString>
#include <utility>
#include <vector>

namespace oravel {

class Host;

struct HelpPage {
    QString file;    // in the manual's directory, e.g. "phone-entry.html"
    QString anchor;  // a section of the page, or empty for its top
};

// Every window with a page of its own, by form name.
const std::vector<std::pair<QString, HelpPage>>& HelpPages();
// The page of the window with this form name; nothing known gives an empty file.
HelpPage HelpPageOf(const QString& formName);
// The manual's first page: the main window and the table of contents.
HelpPage HelpIndexPage();

// The manual's directory, ending with "/": help/ beside the program (a build tree) when it is
// there, else share/oravel/help/ of the installation the program runs from.
QString HelpDirectory(const QString& programDir);

// Opens the page in the browser. When the page is missing or no browser is found the user is
// told where the page is, so pressing F1 never does nothing.
void OpenHelpPage(Host& host, const QString& programDir, const HelpPage& page);

}  // namespace oravel
