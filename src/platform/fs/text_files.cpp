/*
 * Finds a file whatever the letter case of its name and splits text, read whole, into lines
 * decoded one by one, so a single Latin-1 line does not change how its neighbours are read.
 */
#include "platform/fs/text_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace oravel {

QString FindFileNoCase(const QString& dir, const QString& name) {
    const QString exact = dir + name;
    if (QFileInfo::exists(exact)) return exact;
    // Name filters of QDir compare without regard to case.
    const QStringList found =
        QDir(dir.isEmpty() ? QStringLiteral(".") : dir)
            .entryList(QStringList{name}, QDir::Files | QDir::Hidden | QDir::System);
    // The filter takes `name` as a wildcard pattern, so a hit counts only when the whole name
    // agrees: a search for "a?.txt" passes over a listed "ab.txt".
    for (const QString& entry : found) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir + entry;
    }
    return exact;
}

namespace {

QString DecodeLine(QByteArray line) {
    if (line.endsWith('\r')) line.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    if (utf8.hasError()) return QString::fromLatin1(line);
    return text;
}

}  // namespace

QStringList ReadTextLines(const QString& path, int maxLines) {
    QStringList lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    const QByteArray content = file.readAll();
    qsizetype start = 0;
    // An empty line counts, but the break that ends the content adds none: "a\n\n" gives "a" and
    // "".
    while (start < content.size() && (maxLines < 0 || lines.size() < maxLines)) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0) end = content.size();
        lines << DecodeLine(content.mid(start, end - start));
        start = end + 1;
    }
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF))) lines.first().remove(0, 1);
    return lines;
}

}  // namespace oravel
