/*
 * Keeps the text list of known calendar sets and moves the open set between its two telephone
 * books. The list is read and replaced as a whole, one set a line, with name and directory divided
 * by a TAB. The book functions share one CalendarFiles: BookPath picks the path, OpenBookHandle
 * opens it, and ShowBook uses both to refill files.phone.
 */
#include "store/calendar_sets.h"

#include <QDir>
#include <QFileInfo>

#include "platform/fs/atomic_file.h"
#include "platform/fs/file_modes.h"
#include "platform/fs/text_files.h"
#include "store/access.h"
#include "store/records.h"
#include "store/settings.h"

namespace oravel {

namespace {

QString FilterListPath(const QString& configDir) {
    const QString dir = NormalizeDir(configDir);
    return FindFileNoCase(dir.isEmpty() ? ConfigDirectory() : dir,
                          QString::fromLatin1(kFilterListFile));
}

}  // namespace

SetLine ParseSetLine(const QString& line) {
    const qsizetype tab = line.indexOf(u'\t');
    // Only the first TAB divides: "Home", TAB, "/a", TAB, "b" gives the name "Home" and keeps the
    // second TAB in the directory.
    if (tab < 0) return {QString(), line};
    return {line.left(tab), line.mid(tab + 1)};
}

QString SetLineText(const SetLine& set) { return set.name + u'\t' + set.directory; }

QStringList ReadFilterList(const QString& configDir) {
    QStringList lines = ReadTextLines(FilterListPath(configDir));
    lines.removeAll(QString());
    return lines;
}

bool WriteFilterList(const QString& configDir, const QStringList& lines) {
    QByteArray content;
    for (QString line : lines) {
        // A line break inside an entry would come back as two entries on the next read.
        line.replace(u'\r', u' ').replace(u'\n', u' ');
        content += line.toUtf8() + '\n';
    }
    const QString path = FilterListPath(configDir);
    MakeDirectories(QFileInfo(path).path());
    return WriteFileAtomically(path, content);
}

QString NewSetNameProblem(const QString& name) {
    // Length is tested first, so a name that is both too long and malformed gets the length
    // message.
    if (name.size() > 8) return QStringLiteral("Directory Name is greater than 8 characters");
    // "/" would make it a path of several directories, "." and ".." are no new directory.
    if (name.contains(u' ') || name.contains(u'/') || name.startsWith(u'\\') || name == u"." ||
        name == u"..")
        return QStringLiteral("Directory Name contains invalid characters.");
    return QString();
}

QString BookPath(const CalendarFiles& files, int book) {
    return book == kYellowPages ? NormalizeDir(files.YellowDir()) + kYPhoneSet
                                : files.place.dataDir + kPhoneSet;
}

int OpenBookHandle(CalendarFiles& files, int book, isam::Handle& handle) {
    return OpenOrCreate(files, BookPath(files, book), handle, kPhoneFormat);
}

int ShowBook(CalendarFiles& files, int book) {
    if (files.phone != isam::kNoHandle) {
        // The book shown is left either way; a failed close is said, the other one still opens.
        const int closed = files.engine.VMXClose(files.phone);
        // Cleared even when the close failed, so CloseCalendarSet does not close the same handle
        // again.
        files.phone = isam::kNoHandle;
        if (closed != isam::code::Ok) ShowDbError(files.host, closed);
    }
    // Any number but kYellowPages counts as the White Pages. The choice is recorded before the
    // open, so it stands even if that fails.
    const int shown = book == kYellowPages ? kYellowPages : kWhitePages;
    files.place.shownBook = shown;
    return OpenBookHandle(files, shown, files.phone);
}

}  // namespace oravel
