#include "store/categories.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>

#include "platform/fs/atomic_file.h"
#include "store/records.h"

namespace oravel {

namespace {

// The existing "category.lst" of a directory in whatever letter case it was written, else the
// lower-case name to create.
QString CategoryFilePath(const QString& dataDir) {
    const QString normal = NormalizeDir(dataDir);
    const QDir dir(normal.isEmpty() ? QStringLiteral(".") : normal);
    const QString name = QString::fromLatin1(kCategoryFile);
    if (!dir.exists(name)) {
        const QStringList found =
            dir.entryList(QStringList{name}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& entry : found) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0) return normal + entry;
        }
    }
    return normal + name;
}

QString DecodeLine(QByteArray line) {
    if (line.endsWith('\r')) line.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    if (utf8.hasError()) return QString::fromLatin1(line);
    return text;
}

}  // namespace

QStringList ReadCategoryList(const QString& dataDir) {
    QStringList names;
    QFile file(CategoryFilePath(dataDir));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray content = file.readAll();
        qsizetype start = 0;
        while (start < content.size() && names.size() < kCategoryNameCount) {
            qsizetype end = content.indexOf('\n', start);
            if (end < 0) end = content.size();
            names << DecodeLine(content.mid(start, end - start));
            start = end + 1;
        }
        if (!names.isEmpty() && names.first().startsWith(QChar(0xFEFF))) names.first().remove(0, 1);
    }
    while (names.size() < kCategoryNameCount) names << QString();
    return names;
}

QStringList ReadCategoryNames(const QString& dataDir, CategoryGroup group) {
    return ReadCategoryList(dataDir).mid(static_cast<int>(group) * kCategoriesPerGroup,
                                         kCategoriesPerGroup);
}

bool WriteCategoryNames(const QString& dataDir, const QStringList& names) {
    QByteArray content;
    for (int i = 0; i < kCategoryNameCount; ++i) {
        QString name = i < names.size() ? names[i] : QString();
        name.replace(u'\r', u' ').replace(u'\n', u' ');
        content += name.toUtf8();
        content += '\n';
    }
    return WriteFileAtomically(CategoryFilePath(dataDir), content);
}

bool MatchesCategories(const QString& recordMask, const QString& filterMask, int logic) {
    const qsizetype positions = std::min<qsizetype>(filterMask.size(), kCategoriesPerGroup);
    if (!filterMask.left(positions).contains(u'1')) return true;
    for (qsizetype i = 0; i < positions; ++i) {
        if (filterMask[i] != u'1') continue;
        const QChar mark = i < recordMask.size() ? recordMask[i] : QChar();
        switch (logic) {
            case FilterLogic::Any:
                if (mark == u'1') return true;
                break;
            case FilterLogic::None:
                if (mark != u'0') return false;
                break;
            case FilterLogic::NotAll:
                if (mark == u'0') return true;
                break;
            default:  // All
                if (mark != u'1') return false;
                break;
        }
    }
    return logic != FilterLogic::Any && logic != FilterLogic::NotAll;
}

}  // namespace oravel
