#pragma once
// Categories: the names in "category.lst" and the test of a record's category mask against the
// user's filter.
//
// A mask is 18 characters "1" (member) or "0"; character i stands for category i of the record
// kind's group. "category.lst" holds 54 names, one a line: the telephone-book group (shared by
// both books), then the to-do group, then the appointment group.

#include <QString>
#include <QStringList>

namespace oravel {

inline constexpr char kCategoryFile[] = "category.lst";
inline constexpr int kCategoriesPerGroup = 18;
inline constexpr int kCategoryGroups = 3;
inline constexpr int kCategoryNameCount = kCategoriesPerGroup * kCategoryGroups;

enum class CategoryGroup { Phone = 0, ToDo = 1, Appt = 2 };

// All 54 names of the data directory's "category.lst" (found without regard to letter case).
// A missing file leaves every name empty, a short one the names after its last line. Lines are
// read as UTF-8, or as Latin-1 when a line is not valid UTF-8 (files from the older program).
QStringList ReadCategoryList(const QString& dataDir);
// The 18 names of one group.
QStringList ReadCategoryNames(const QString& dataDir, CategoryGroup group);
// Rewrites "category.lst" whole with 54 names (missing ones empty, extra ones dropped, line
// breaks inside a name turned into blanks); the old file stays intact if the write fails.
bool WriteCategoryNames(const QString& dataDir, const QStringList& names);

// Filter logic values (setting `Start Logic`).
namespace FilterLogic {
constexpr int All = 0;     // every chosen category is present
constexpr int Any = -1;    // at least one chosen category is present
constexpr int None = -2;   // no chosen category is present
constexpr int NotAll = 2;  // at least one chosen category is absent
}  // namespace FilterLogic

bool MatchesCategories(const QString& recordMask, const QString& filterMask, int logic);

// The category filter of one of the main window's lists: the chosen mask ("" = none) and its
// logic.
struct CategoryFilter {
    QString mask;
    int logic = FilterLogic::All;
    // A filter is in force when its mask chooses at least one category.
    bool Active() const { return mask.contains(QLatin1Char('1')); }
    bool Passes(const QString& recordMask) const {
        return MatchesCategories(recordMask, mask, logic);
    }
};

// True when a record with `recordMask` passes `filterMask` under `logic`. A filter that chooses
// nothing (empty, all "0", or no "1" in its first 18 characters) passes every record. A record
// mask shorter than 18 has neither "1" nor "0" at the missing positions. An unknown logic value
// is taken as All.
bool MatchesCategories(const QString& recordMask, const QString& filterMask, int logic);

}  // namespace oravel
