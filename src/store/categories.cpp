/*
 * Reads and rewrites the fixed list of category names and tests record masks against a filter. A
 * name is known only by its position, so reading pads the list to full length and a group is a
 * slice of it. The mask test keeps no state and stops at the first position that settles the
 * answer.
 */
#include "store/categories.h"

#include <algorithm>

#include "platform/fs/atomic_file.h"
#include "platform/fs/text_files.h"
#include "store/records.h"

namespace oravel {

namespace {

// The existing "category.lst" of a directory in whatever letter case it was written, else the
// name to create.
QString CategoryFilePath(const QString& dataDir) {
    return FindFileNoCase(NormalizeDir(dataDir), QString::fromLatin1(kCategoryFile));
}

}  // namespace

QStringList ReadCategoryList(const QString& dataDir) {
    QStringList names = ReadTextLines(CategoryFilePath(dataDir), kCategoryNameCount);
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
        // A line break here would push every later name into the next category's place.
        name.replace(u'\r', u' ').replace(u'\n', u' ');
        content += name.toUtf8();
        content += '\n';
    }
    return WriteFileAtomically(CategoryFilePath(dataDir), content);
}

bool MatchesCategories(const QString& recordMask, const QString& filterMask, int logic) {
    const qsizetype positions = std::min<qsizetype>(filterMask.size(), kCategoriesPerGroup);
    // Without this test an empty filter would reach the last return and reject every record under
    // Any and NotAll.
    if (!filterMask.left(positions).contains(u'1')) return true;
    for (qsizetype i = 0; i < positions; ++i) {
        if (filterMask[i] != u'1') continue;
        const QChar mark = i < recordMask.size() ? recordMask[i] : QChar();
        // With filter "110" and record "100", Any passes and None fails at position 0, while All
        // fails and NotAll passes at position 1.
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
