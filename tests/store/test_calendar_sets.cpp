/*
 * Checks which names a new calendar set may carry, how a set's line splits into name and
 * directory, and how a list of such lines survives a write and a read in a temporary directory.
 */
#include <gtest/gtest.h>

#include "store/calendar_sets.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

TEST(NewSetName, LengthBlanksAndSeparators) {
    struct Case {
        // An empty problem text means the name is accepted. Eight characters pass and nine do not.
        // A slash is refused at the start and in the middle, but a backslash is refused at the
        // start and accepted in "a\b".
        const char* name;
        const char* problem;
    };
    const char* tooLong = "Directory Name is greater than 8 characters";
    const char* invalid = "Directory Name contains invalid characters.";
    const Case cases[] = {
        {"NEWORAVL", ""},    {"a", ""},          {"ann-2026", ""}, {"NEWORAVL1", tooLong},
        {"my set", invalid}, {" lead", invalid}, {"\\x", invalid}, {"/x", invalid},
        {"a/b", invalid},    {"..", invalid},    {".", invalid},   {"a\\b", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NewSetNameProblem(c.name), c.problem) << c.name;
}

TEST(SetLines, NameTabDirectory) {
    EXPECT_EQ(ParseSetLine("Ann's Data\t/srv/sets/ann/").name, "Ann's Data");
    EXPECT_EQ(ParseSetLine("Ann's Data\t/srv/sets/ann/").directory, "/srv/sets/ann/");
    // Without a TAB the whole line is the directory, so the name comes back empty.
    EXPECT_EQ(ParseSetLine("/srv/sets/bob/").name, "");
    EXPECT_EQ(ParseSetLine("/srv/sets/bob/").directory, "/srv/sets/bob/");
    EXPECT_EQ(ParseSetLine("a\tb\tc").directory, "b\tc") << "only the first TAB separates";
    EXPECT_EQ(SetLineText({"Bob", "/b/"}), "Bob\t/b/");
}

TEST(FilterList, RewrittenWholeAndReadBackAsWritten) {
    test::TempDir dir;
    EXPECT_TRUE(ReadFilterList(dir.path()).isEmpty()) << "a missing file is an empty list";
    const QStringList lines = {"Ann's Data\t/srv/sets/ann/", "Café\t/srv/sets/cafe/"};
    ASSERT_TRUE(WriteFilterList(dir.path(), lines));
    EXPECT_EQ(ReadFilterList(dir.path()), lines);
    ASSERT_TRUE(WriteFilterList(dir.path(), {lines[1]}));
    EXPECT_EQ(ReadFilterList(dir.path()), QStringList{lines[1]}) << "replaced, not appended";
}

TEST(FilterList, OldFilesInOtherCaseAndEncoding) {
    test::TempDir dir;
    // The lone byte E9 is not valid UTF-8 and must be read as Latin-1. The blank line at the end
    // yields no entry, and the backslash before the line break stays part of the directory.
    test::WriteAll(dir.file("FILTERS.LST"), "Ann\tC:\\ANN\\\r\nCaf\xe9\t/c/\r\n\r\n");
    EXPECT_EQ(ReadFilterList(dir.path()), QStringList({"Ann\tC:\\ANN\\", "Caf\u00e9\t/c/"}));
    ASSERT_TRUE(WriteFilterList(dir.path(), {"Bob\t/b/"}));
    EXPECT_EQ(test::ReadAll(dir.file("FILTERS.LST")), "Bob\t/b/\n") << "the existing file is kept";
}

}  // namespace
}  // namespace oravel
