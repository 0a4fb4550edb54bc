// Category names in "category.lst" and the category filter.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "store/categories.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

// Readable failure messages for texts.
namespace oravel {
namespace {

using test::ReadAll;
using test::WriteAll;

// The list has a fixed length whatever is on disk: three groups of 18 names make 54. Callers can
// therefore index it without looking at the file first.
TEST(CategoryList, MissingFileGivesEmptyNames) {
    test::TempDir dir;
    const QStringList all = ReadCategoryList(dir.path());
    ASSERT_EQ(all.size(), 54);
    for (const QString& name : all) EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(ReadCategoryNames(dir.path(), CategoryGroup::Appt), QStringList(18, QString()));
}

TEST(CategoryList, ShortFileWithWindowsLinesAndOldEncoding) {
    test::TempDir dir;
    // Three lines, CRLF, the third in Latin-1 and without a final line break.
    WriteAll(dir.file("category.lst"), "Family\r\nCaf\xc3\xa9s\r\nCaf\xe9");
    // The encoding is decided line by line. The second line is valid UTF-8 and the third is not,
    // yet both give the same accented letter; reading the whole file as Latin-1 would spoil the
    // second.
    const QStringList phone = ReadCategoryNames(dir.path(), CategoryGroup::Phone);
    ASSERT_EQ(phone.size(), 18);
    EXPECT_EQ(phone[0], "Family");
    EXPECT_EQ(phone[1], QString::fromUtf8("Caf\xc3\xa9s"));
    EXPECT_EQ(phone[2], QString::fromUtf8("Caf\xc3\xa9"));
    for (int i = 3; i < 18; ++i) EXPECT_EQ(phone[i], "") << i;
    EXPECT_EQ(ReadCategoryNames(dir.path(), CategoryGroup::ToDo), QStringList(18, QString()));
}

TEST(CategoryList, GroupsAreConsecutiveBlocksOfEighteenLines) {
    test::TempDir dir;
    QByteArray content;
    for (int line = 1; line <= 60; ++line) content += "name " + QByteArray::number(line) + "\n";
    WriteAll(dir.file("CATEGORY.LST"), content);  // written by an older program
    const QString path = dir.path();              // no trailing "/"
    EXPECT_EQ(ReadCategoryNames(path, CategoryGroup::Phone).first(), "name 1");
    EXPECT_EQ(ReadCategoryNames(path, CategoryGroup::Phone).last(), "name 18");
    EXPECT_EQ(ReadCategoryNames(path, CategoryGroup::ToDo).first(), "name 19");
    EXPECT_EQ(ReadCategoryNames(path, CategoryGroup::Appt).first(), "name 37");
    EXPECT_EQ(ReadCategoryNames(path, CategoryGroup::Appt).last(), "name 54");
    EXPECT_EQ(ReadCategoryList(path).size(), 54);
}

TEST(CategoryList, WriteRewritesAll54LinesAndReadsBack) {
    test::TempDir dir;
    WriteAll(dir.file("category.lst"), "old\nold\nold\n");
    QStringList names(54, QString());
    names[0] = QString::fromUtf8("Kunden M\xc3\xbcnchen");
    names[18] = "Two\nlines";
    names[53] = "last";
    // The directory is given with a trailing "/" here and without one when reading; both must lead
    // to the same file.
    ASSERT_TRUE(WriteCategoryNames(dir.path() + "/", names));
    const QStringList back = ReadCategoryList(dir.path());
    EXPECT_EQ(back[0], names[0]);
    EXPECT_EQ(back[1], "");
    EXPECT_EQ(back[18], "Two lines");
    EXPECT_EQ(back[53], "last");
    EXPECT_EQ(ReadAll(dir.file("category.lst")).count('\n'), 54);

    // Too few names: the rest are written empty.
    ASSERT_TRUE(WriteCategoryNames(dir.path(), {"only"}));
    // One name gives "only", its line break and 53 empty lines, which makes 54 line breaks in
    // total.
    EXPECT_EQ(ReadAll(dir.file("category.lst")), "only" + QByteArray(54, '\n'));
}

TEST(CategoryList, WriteKeepsTheExistingFilesLetterCase) {
    test::TempDir dir;
    WriteAll(dir.file("Category.LST"), "old\n");
    ASSERT_TRUE(WriteCategoryNames(dir.path(), {"new"}));
    // Where the file system tells letter case apart, writing to a fixed lower-case name would
    // leave a second file beside the old one, and this listing would show both.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Category.LST"});
    EXPECT_EQ(ReadCategoryList(dir.path()).first(), "new");
}

TEST(CategoryList, WriteIntoAMissingDirectoryFails) {
    test::TempDir dir;
    EXPECT_FALSE(WriteCategoryNames(dir.file("nowhere"), QStringList(54, "x")));
}

// All needs "1" at both chosen positions, Any needs "1" at one of them, None needs "0" at both and
// NotAll needs "0" at one. None and NotAll are not plain negations of Any and All: a missing or
// foreign character counts as neither "1" nor "0", so the empty record fails under all four.
TEST(MatchesCategories, AllFourLogicsOverATableOfMasks) {
    using namespace FilterLogic;
    const QString filter = "110000000000000000";  // categories 1 and 2 chosen
    const struct {
        QString record;
        bool all, any, none, notAll;
    } cases[] = {
        {"110000000000000000", true, true, false, false},
        {"111111111111111111", true, true, false, false},
        {"100000000000000000", false, true, false, true},
        {"010000000000000000", false, true, false, true},
        {"001111111111111111", false, false, true, true},
        {"000000000000000000", false, false, true, true},
        {"", false, false, false, false},  // neither "1" nor "0" anywhere
        {"1", false, true, false, false},  // position 2 missing
        {"0", false, false, false, true},
        {"01", false, true, false, true},
        {"x1", false, true, false, false},  // not "0" either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        EXPECT_EQ(MatchesCategories(c.record, filter, All), c.all);
        EXPECT_EQ(MatchesCategories(c.record, filter, Any), c.any);
        EXPECT_EQ(MatchesCategories(c.record, filter, None), c.none);
        EXPECT_EQ(MatchesCategories(c.record, filter, NotAll), c.notAll);
    }
}

TEST(MatchesCategories, AFilterThatChoosesNothingPassesEverything) {
    // The last filter has its "1" beyond position 18, so it chooses nothing either. The empty
    // record, which fails under all four logics once a category is chosen, passes here.
    for (const QString& filter : {QString(), QString("000000000000000000"), QString("0"),
                                  QString("00000000000000000001")}) {
        for (const int logic :
             {FilterLogic::All, FilterLogic::Any, FilterLogic::None, FilterLogic::NotAll}) {
            EXPECT_TRUE(MatchesCategories("", filter, logic))
                << filter.toStdString() << " " << logic;
            EXPECT_TRUE(MatchesCategories("111111111111111111", filter, logic))
                << filter.toStdString() << " " << logic;
        }
    }
}

TEST(MatchesCategories, OnlyTheFirstEighteenPositionsAndTheChosenOnesCount) {
    // Category 18 chosen; a 19th character in either mask is ignored.
    const QString filter = "0000000000000000011";
    EXPECT_TRUE(MatchesCategories("0000000000000000010", filter, FilterLogic::All));
    // The "1" stands at position 19, as in the filter, but position 18 holds "0" and decides.
    EXPECT_FALSE(MatchesCategories("0000000000000000001", filter, FilterLogic::All));
    // Unchosen positions never decide, whatever the record holds there.
    EXPECT_TRUE(MatchesCategories("1111111111111111100", "000000000000000001", FilterLogic::None));
    // The record has 17 ones and then "0" at position 18, the chosen one, so None passes and Any
    // fails.
    EXPECT_FALSE(MatchesCategories("1111111111111111100", "000000000000000001", FilterLogic::Any));
    // An unknown logic value filters like All.
    EXPECT_TRUE(MatchesCategories("110000000000000000", "110000000000000000", 7));
    // Any would accept this record because category 1 is set, so the refusal shows that the value
    // 7 is handled as All.
    EXPECT_FALSE(MatchesCategories("100000000000000000", "110000000000000000", 7));
}

}  // namespace
}  // namespace oravel
